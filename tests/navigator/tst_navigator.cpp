#include "NavTestHost.h"

#include "../model/EditProject.h"

#include "model/AttachItem.h"
#include "model/ChangeNotices.h"
#include "model/Container.h"
#include "model/EditHistory.h"
#include "model/Errors.h"
#include "model/LinkItem.h"
#include "model/NoteItem.h"
#include "navigator/Navigator.h"
#include "platform/DialogService.h"
#include "platform/Settings.h"
#include "platform/ShellService.h"
#include "properties/AttachmentProp.h"
#include "properties/CaptionProp.h"
#include "properties/ContainerProp.h"
#include "properties/NotePoolProp.h"
#include "properties/NoteProp.h"
#include "properties/PropertyForm.h"
#include "properties/SheetProp.h"
#include "widgets/DragObjects.h"
#include "widgets/NavIcons.h"
#include "widgets/RichEdit.h"

#include <algorithm>
#include <functional>
#include <map>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using Answer = DialogService::Answer;

class TestNavigator : public QObject
{
    Q_OBJECT

    QTemporaryDir *m_dir = nullptr;
    // Lives as long as the test object, so init clears what the previous test left. A test queues
    // replies with answer() and reads the questions back through messages() and shown().
    ScriptedDialogService m_dialogs;
    RecordingShellService m_shell;
    std::unique_ptr<FakeNavHost> m_host;
    std::unique_ptr<TNavForm> m_nav;
    std::unique_ptr<TContainer> m_project;
    // Made by the first call of saved() and removed in cleanup, so tests that save nothing create
    // no folder.
    std::unique_ptr<TempFolder> m_saves;

    TNavTree &tree() { return *m_nav->Tree; }
    /** The whole tree, as it shows with every node opened. */
    QStringList dump()
    {
        FillWholeTree(tree());
        return DumpTree(m_nav->TV_Container->invisibleRootItem());
    }
    void select(TNavTreeNode *node)
    {
        QVERIFY(node);
        m_nav->TV_Container->setCurrentItem(node);
        m_nav->Refresh(nullptr, false);
    }
    TNavTreeNode *sheetNode(const char *name)
    {
        return at(("Sheets/" + std::string(name)).c_str());
    }
    TNavTreeNode *noteNode(const char *name) { return at(("Notes/" + std::string(name)).c_str()); }
    void openFixture()
    {
        m_project = OpenFixture(m_host.get());
        m_nav->SetProject(m_project.get());
        FillWholeTree(tree());
    }
    void openEmpty()
    {
        m_project = std::make_unique<TContainer>();
        m_project->Observer = m_host.get();
        m_nav->SetProject(m_project.get());
    }

    /** What a save of the project writes (into a folder of the test's own). */
    ProjectState saved()
    {
        if (!m_saves)
            m_saves = std::make_unique<TempFolder>();
        return stateOf(*m_project, *m_saves / "Ideas.brx");
    }
    TNavTreeNode *at(const char *path)
    {
        TNavTreeNode *node = tree().RootNode;
        // Each node on the way is filled, as opening it would.
        for (const QString &part : QString::fromUtf8(path).split(QLatin1Char('/'))) {
            if (node)
                tree().FillNode(static_cast<TNavTreeNode *>(node));
            node = node ? ChildNamed(node, part.toUtf8().constData()) : nullptr;
        }
        return static_cast<TNavTreeNode *>(node);
    }
    void select(const char *path)
    {
        TNavTreeNode *node = at(path);
        QVERIFY2(node, path);
        m_nav->TV_Container->setCurrentItem(node);
        m_nav->Refresh(nullptr, false);
    }
    void click(const char *button)
    {
        auto *tool = m_nav->findChild<QToolButton *>(QString::fromLatin1(button));
        QVERIFY(tool);
        QVERIFY(tool->isEnabled());
        QTest::mouseClick(tool, Qt::LeftButton);
    }
    void key(Qt::Key key) { QTest::keyClick(m_nav->TV_Container, key); }
    /** Closes the caption editor a new item opens for naming, without a new name. */
    void leaveEditor()
    {
        if (auto *editor = m_nav->TV_Container->findChild<QLineEdit *>())
            if (editor->isVisible())
                QTest::keyClick(editor, Qt::Key_Escape);
    }
    void drop(QMimeData *data, const char *target)
    {
        TNavTreeNode *node = at(target);
        QVERIFY(node);
        TNavItemView *view = m_nav->TV_Container;
        for (TNavTreeNode *up = node->parent(); up; up = up->parent())
            up->setExpanded(true);
        view->scrollToItem(node);
        view->doItemsLayout();
        const QPointF pos = view->visualItemRect(node).center();
        struct Access : TNavTreeView
        {
            using TNavTreeView::dropEvent;
        };
        QDropEvent event(pos, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        TNavTreeView *tv = m_nav->TV_Container;
        (tv->*(&Access::dropEvent))(&event);
        QVERIFY(event.isAccepted());
    }

private slots:
    void initTestCase() { quietOffscreenPlatform(); }
    void init()
    {
        m_dir = new QTemporaryDir;
        setUpNavigator(
            m_dir->filePath(QStringLiteral("Brix.ini")), m_dialogs, m_shell, m_host, m_nav);
        TNavForm::SortMode = 0;
    }
    void cleanup()
    {
        QCOMPARE(m_dialogs.unanswered(), 0);
        QVERIFY(m_dialogs.allAnswersUsed());
        tearDownNavigator(m_host, m_nav, m_project);
        m_saves.reset();
        delete m_dir;
    }

    // The number after the slash is the node's image: 0 for the project, 1 for sheets, 2 for notes
    // and 3 for attachments. With no note or sheet selected there is nothing to attach to, open or
    // delete, so those actions are off.
    void emptyProjectShowsStatistics()
    {
        openEmpty();
        QCOMPARE(dump(), Lines({ "Noname.brx/0", "  Attachments/3", "  Notes/2", "  Sheets/1" }));
        QCOMPARE(m_nav->PC_Property->currentIndex(), 0);
        QCOMPARE(m_nav->ProjectPage->LB_NumNotes->text(), QStringLiteral("0"));
        QVERIFY(!m_nav->TB_NewAttach->isEnabled());
        QVERIFY(!m_nav->TB_OpenActiveSheet->isEnabled());
        QVERIFY(!m_nav->MI_Delete->isVisible());
        QVERIFY(!m_nav->MI_Open->isVisible());
    }

    void pagesButtonsAndMenuFollowTheSelection_data()
    {
        QTest::addColumn<QString>("path"); // group/child/grandchild
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("shownCaption");
        QTest::addColumn<bool>("newAttach");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("deleteVisible");
        QTest::newRow("project") << "" << 0 << "" << false << false << false;
        QTest::newRow("sheets") << "Sheets" << 1 << "" << false << false << false;
        QTest::newRow("notes") << "Notes" << 2 << "" << false << false << false;
        QTest::newRow("attachments") << "Attachments" << 3 << "" << false << false << false;
        QTest::newRow("sheet") << "Sheets/Plan" << 4 << "Plan" << false << true << true;
        QTest::newRow("aggregation note") << "Notes/Ideas" << 4 << "Ideas" << true << false << true;
        QTest::newRow("note") << "Notes/Alpha" << 5 << "Alpha" << true << false << true;
        QTest::newRow("note on a sheet")
            << "Sheets/Plan/Delta" << 5 << "Delta" << true << false << true;
        QTest::newRow("attachment of a note")
            << "Notes/Alpha/Minutes" << 6 << "Minutes" << true << false << true;
        QTest::newRow("attachment in its group")
            << "Attachments/Minutes" << 6 << "Minutes" << false << false << true;
    }
    void pagesButtonsAndMenuFollowTheSelection()
    {
        QFETCH(QString, path);
        QFETCH(int, page);
        QFETCH(QString, shownCaption);
        QFETCH(bool, newAttach);
        QFETCH(bool, open);
        QFETCH(bool, deleteVisible);
        openFixture();
        TNavTreeNode *node = tree().RootNode;
        for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
            node = ChildNamed(node, part.toUtf8().constData());
        select(node);
        QCOMPARE(m_nav->PC_Property->currentIndex(), page);
        QCOMPARE(m_nav->LastShown, static_cast<TNavTreeNode *>(node)->Data());
        if (page >= 4)
            QCOMPARE(m_nav->Page(page)->ED_Caption->text(), shownCaption);
        QCOMPARE(m_nav->TB_NewSheet->isEnabled(), true);
        QCOMPARE(m_nav->TB_NewNote->isEnabled(), true);
        QCOMPARE(m_nav->TB_NewAttach->isEnabled(), newAttach);
        QCOMPARE(m_nav->TB_OpenActiveSheet->isEnabled(), open);
        QCOMPARE(m_nav->MI_Open->isVisible(), open);
        QCOMPARE(m_nav->MI_Delete->isVisible(), deleteVisible);
        QCOMPARE(m_nav->MI_OpenSeparator->isVisible(), deleteVisible);
    }

    // One page serves both kinds of attachment. Going from a web address to a file checks that the
    // choice and the field are filled again for the second item and not kept from the first.
    void anAttachmentNodeShowsTheAttachmentWindow()
    {
        openFixture();
        select(ChildNamed(tree().AttachmentsNode, "Website"));
        QCOMPARE(m_nav->PC_Property->currentIndex(), 6);
        QCOMPARE(m_nav->AttachPage->ED_AttachURL->text(), QStringLiteral("https://example.org/"));
        QVERIFY(m_nav->AttachPage->UrlChosen());
        select(ChildNamed(tree().AttachmentsNode, "Minutes"));
        QCOMPARE(m_nav->AttachPage->ED_AttachFile->text(), QStringLiteral("minutes.txt"));
        QVERIFY(m_nav->AttachPage->FileChosen());
    }

    void aPoolShownLastKeepsItsPage()
    {
        openFixture();
        select(tree().NotesNode);
        TPoolListView *list = m_nav->NotePoolPage->LV_Contents;
        QCOMPARE(list->EntryCount(), 4);
        list->SetEntrySelected(1, true);
        TPoolItem *chosen = TPoolPrp::EntryItem(list->Entry(1));
        // The list is not loaded again for the same pool (which would drop the selection): the
        // new note reaches it as a new row.
        m_project->NewNote(DefaultNote);
        m_nav->Refresh(nullptr, false);
        QCOMPARE(list->EntryCount(), 5);
        QCOMPARE(m_nav->NotePoolPage->SelectedItems(), std::vector<TPoolItem *>({ chosen }));
        select(tree().RootNode);
        select(tree().NotesNode);
        QCOMPARE(list->EntryCount(), 5);
        QVERIFY(m_nav->NotePoolPage->SelectedItems().empty()); // shown again: loaded again
    }

    // The host's sync counter is the witness: a commit that writes a page is followed by one
    // SyncSheetWindows call, a commit with nothing to write by none.
    void commitWritesTheSelectedPage()
    {
        openFixture();
        select(tree().RootNode);
        m_nav->CommitProperties();
        QCOMPARE(m_host->syncs, 0); // the project page has nothing to write
        select(noteNode("Alpha"));
        m_nav->CommitProperties();
        QCOMPARE(m_host->syncs, 1);
        // Leaving the note page commits it once more; an aggregation note commits the sheet page.
        select(noteNode("Ideas"));
        // Taken after the move to Ideas, because that move commits the note page and raises the
        // counter by itself. The last check then measures the sheet page's commit alone.
        const int beforeSheet = m_host->syncs;
        m_nav->CommitProperties();
        QCOMPARE(m_host->syncs, beforeSheet + 1);
    }

    void nodesAreMadeWhenOpenedInTheView()
    {
        m_project = OpenFixture(m_host.get());
        m_nav->SetProject(m_project.get());
        TNavItemView *view = m_nav->TV_Container;
        QCOMPARE(DumpTree(view->invisibleRootItem()),
            Lines({ "Ideas.brx/0", "  Attachments/3", "  Notes/2", "  Sheets/1" }));
        QCOMPARE(m_project->SheetNodes().Count() + m_project->NoteNodes().Count()
                + m_project->PosNodes().Count() + m_project->AttachNodes().Count(),
            0);
        // Opening a node in the view, as a click on its button does, makes its children only.
        tree().SheetsNode->setExpanded(true);
        QCOMPARE(DumpTree(tree().SheetsNode), Lines({ "Plan/1", "Ideas/1" }));
        QCOMPARE(m_project->PosNodes().Count(), 0);
        TNavTreeNode *plan = ChildNamed(tree().SheetsNode, "Plan");
        QCOMPARE(plan->childIndicatorPolicy(), TNavTreeNode::ShowIndicator);
        plan->setExpanded(true);
        QCOMPARE(DumpTree(plan), Lines({ "Delta/4", "Alpha/4", "Ideas/1" }));
        QCOMPARE(m_project->PosNodes().Count(), 3);
        QCOMPARE(m_project->NoteNodes().Count(), 0);
    }

    void commandsOnAnUnopenedTreeShowTheirNewNode_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("expected"); // the selected node's path afterwards
        QTest::newRow("new sheet") << "sheet"
                                   << "Sheets/New Sheet";
        QTest::newRow("new note") << "note"
                                  << "Notes/New Note";
        QTest::newRow("new note on a closed sheet") << "note on Ideas"
                                                    << "Sheets/Ideas/New Note";
        QTest::newRow("new attachment of a closed note") << "attachment of Alpha"
                                                         << "Notes/Alpha/New Attachment";
    }
    void commandsOnAnUnopenedTreeShowTheirNewNode()
    {
        QFETCH(QString, command);
        QFETCH(QString, expected);
        m_project = OpenFixture(m_host.get());
        m_nav->SetProject(m_project.get());
        if (command == QStringLiteral("note on Ideas")) {
            tree().FillNode(tree().SheetsNode);
            select(ChildNamed(tree().SheetsNode, "Ideas"));
        } else if (command == QStringLiteral("attachment of Alpha")) {
            tree().FillNode(tree().NotesNode);
            select(ChildNamed(tree().NotesNode, "Alpha"));
        }
        if (command == QStringLiteral("sheet"))
            m_nav->TB_NewSheetClick();
        else if (command.startsWith(QStringLiteral("note")))
            m_nav->TB_NewNoteClick();
        else
            m_nav->TB_NewAttachClick();
        leaveEditor();
        // The group (and the closed parent) got all their nodes, the new one last, selected.
        QCOMPARE(m_nav->SelectedNode(), at(expected.toUtf8().constData()));
        QCOMPARE(m_nav->SelectedNode()->parent()->child(
                     m_nav->SelectedNode()->parent()->childCount() - 1),
            m_nav->SelectedNode());
        const int siblings = m_nav->SelectedNode()->parent()->childCount();
        if (command == QStringLiteral("sheet"))
            QCOMPARE(siblings, 3);
        else if (command == QStringLiteral("note"))
            QCOMPARE(siblings, 5);
        else if (command == QStringLiteral("note on Ideas"))
            QCOMPARE(siblings, 3);
        else
            QCOMPARE(siblings, 2);
    }

    void newNoteGoesWhereTheSelectionSays_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("sheet"); // where the new note also shows, or empty
        QTest::newRow("sheets group") << "Sheets"
                                      << "";
        QTest::newRow("project") << ""
                                 << "";
        QTest::newRow("sheet") << "Sheets/Ideas"
                               << "Ideas";
        QTest::newRow("note on a sheet") << "Sheets/Plan/Alpha"
                                         << "Plan";
        QTest::newRow("note") << "Notes/Alpha"
                              << "";
    }
    void newNoteGoesWhereTheSelectionSays()
    {
        QFETCH(QString, path);
        QFETCH(QString, sheet);
        openFixture();
        TNavTreeNode *node = tree().RootNode;
        for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
            node = ChildNamed(node, part.toUtf8().constData());
        select(node);
        m_nav->TB_NewNoteClick();
        QCOMPARE(m_project->NoteCount(), 5);
        TNoteItem *note = m_project->Note(4);
        QCOMPARE(noteNode("New Note")->Data(), TItemRef(note));
        QCOMPARE(dump().filter(QStringLiteral("New Note")).size(), sheet.isEmpty() ? 1 : 2);
        if (!sheet.isEmpty()) {
            TNavTreeNode *onSheet = ChildNamed(sheetNode(sheet.toUtf8().constData()), "New Note");
            QVERIFY(onSheet);
            QCOMPARE(onSheet->ImageIndex(), NavIcons::Note);
            QCOMPARE(m_nav->SelectedNode(), onSheet);
            QCOMPARE(m_project
                         ->PositionOf(note,
                             onSheet->parent() == sheetNode("Plan") ? m_project->Sheet(0)
                                                                    : m_project->Sheet(1))
                         ->X(),
                -1);
        } else {
            QCOMPARE(m_nav->SelectedNode(), noteNode("New Note"));
        }
        QVERIFY(m_nav->TV_Container->IsEditing()); // opened for naming
    }

    // With a sheet selected the click changes nothing and the count stays 2. With an attachment
    // selected the new one goes to the same note, here Charlie, and not below the attachment. It
    // then has two nodes, one under the note and one in the Attachments group, and the one under
    // the note is selected.
    void newAttachmentNeedsANote()
    {
        openFixture();
        select(sheetNode("Plan"));
        m_nav->TB_NewAttachClick();
        QCOMPARE(m_project->AttachmentCount(), 2);
        select(ChildNamed(noteNode("Charlie"), "Website"));
        m_nav->TB_NewAttachClick();
        QCOMPARE(m_project->AttachmentCount(), 3);
        QCOMPARE(m_project->Attachment(2)->Note(), m_project->Note(2));
        TNavTreeNode *added = ChildNamed(noteNode("Charlie"), "New Attachment");
        QCOMPARE(m_nav->SelectedNode(), added);
        QVERIFY(ChildNamed(tree().AttachmentsNode, "New Attachment"));
    }

    // The first click creates a sheet, opens its window, fits it and brings it to the front. The
    // host now reports that sheet as open, so the second click creates none: SheetCount stays 1
    // while opened grows to 2 with the same sheet. Drawing is suspended and resumed once over both
    // clicks.
    void newSheetOpensAWindow()
    {
        openEmpty();
        m_nav->TB_NewSheetClick();
        QCOMPARE(m_project->SheetCount(), 1);
        QCOMPARE(m_host->opened.size(), size_t(1));
        QCOMPARE(m_host->fits, 1);
        QCOMPARE(m_host->fronted.size(), 1);
        QCOMPARE(m_nav->SelectedNode(), sheetNode("New Sheet"));
        QCOMPARE(m_nav->PC_Property->currentIndex(), 4);

        // A window of a sheet named "New Sheet" is open: another window on that sheet instead.
        m_nav->TB_NewSheetClick();
        QCOMPARE(m_project->SheetCount(), 1);
        QCOMPARE(m_host->opened.size(), size_t(2));
        QCOMPARE(m_host->opened[1], m_project->Sheet(0));
        QCOMPARE(m_host->suspends, 1);
        QCOMPARE(m_host->resumes, 1);
    }

    // The first call opens a window, the second finds the sheet open and brings its windows
    // forward instead. Matching goes by window title without regard to case: "Plan" and "PLAN (2)"
    // are taken, "Overlap" is not.
    void openBringsOpenWindowsForward()
    {
        openFixture();
        select(sheetNode("Plan"));
        m_nav->OpenSelected();
        QCOMPARE(m_host->opened.size(), size_t(1));
        QCOMPARE(m_host->suspends, 1);
        QCOMPARE(m_host->resumes, 1);
        m_host->AddChild(QStringLiteral("Overlap"));
        m_host->AddChild(QStringLiteral("PLAN (2)"));
        m_nav->OpenSelected();
        QCOMPARE(m_host->opened.size(), size_t(1));
        QCOMPARE(m_host->fronted.size(), 2); // "Plan" and "PLAN (2)", in child order
        QCOMPARE(m_host->fronted[1]->windowTitle(), QStringLiteral("PLAN (2)"));

        select(noteNode("Alpha")); // not a sheet: nothing
        m_nav->OpenSelected();
        QCOMPARE(m_host->opened.size(), size_t(1));
    }

    // The host's runtime_error must end in a message box and not leave OpenSelected. The resume
    // count shows that drawing is switched on again on the failing path too; without it the
    // windows would stay frozen.
    void openFailureReportsMemory()
    {
        openFixture();
        m_host->failOpen = true;
        select(sheetNode("Ideas"));
        m_dialogs.answer(Answer::Ok);
        m_nav->OpenSelected();
        QCOMPARE(m_dialogs.messages(),
            QStringList({ QStringLiteral("Your system is too low on memory to open another "
                                         "sheet.\rClose one or more sheets.") }));
        QCOMPARE(m_dialogs.shown().back().icon, DialogService::Icon::Error);
        QCOMPARE(m_host->resumes, 1);
    }

    // A fault of the program is no full memory: it is not reported as one, nor swallowed, and
    // drawing still resumes.
    void aBrokenSheetWindowIsNotReportedAsMemory()
    {
        openFixture();
        m_host->breakOpen = true;
        select(sheetNode("Ideas"));
        // EInternalError has to pass through to the caller, in contrast to the runtime_error of
        // openFailureReportsMemory. The suspend and resume counts are read before the second
        // attempt, so they belong to this call alone.
        QVERIFY_THROWS_EXCEPTION(EInternalError, m_nav->OpenSelected());
        QCOMPARE(m_host->suspends, 1);
        QCOMPARE(m_host->resumes, 1);
        QVERIFY_THROWS_EXCEPTION(EInternalError, m_nav->TB_NewSheetClick());
        QCOMPARE(m_dialogs.shown().size(), size_t(0));
    }

    // Runs three deletions on one project. Answering No leaves both sheets. Answering Yes removes
    // Ideas and the aggregation note standing for it, so notes fall from 4 to 3. Deleting Plan,
    // the last sheet, also closes the sheet windows, and its ordinary notes stay in the project.
    void deleteSheetAsks()
    {
        openFixture();
        select(sheetNode("Ideas"));
        m_dialogs.answer(Answer::No);
        m_nav->Delete();
        QCOMPARE(m_project->SheetCount(), 2);
        QCOMPARE(m_dialogs.messages().constFirst(),
            QStringLiteral(
                "You are deleting Sheet [Ideas] including all its Notes and Relations between the "
                "Notes from this Sheet. Notes will still be available, but Relations are "
                "permanently removed from the project.\r\rYou cannot undo this action. Are you "
                "sure?"));
        QCOMPARE(m_dialogs.shown().back().buttons, DialogService::Buttons::YesNo);
        QCOMPARE(m_dialogs.shown().back().icon, DialogService::Icon::Information);

        // The refused deletion left Ideas selected, so Delete can be called again without a new
        // select.
        m_dialogs.answer(Answer::Yes);
        // Selecting nodes may sync as well, so the counter is read just before the deletion and
        // compared by difference.
        const int syncs = m_host->syncs;
        m_nav->Delete();
        QCOMPARE(m_project->SheetCount(), 1);
        // The aggregation note that stood for the sheet went everywhere.
        QCOMPARE(m_project->NoteCount(), 3);
        QVERIFY(!noteNode("Ideas"));
        QVERIFY(!ChildNamed(sheetNode("Plan"), "Ideas"));
        QCOMPARE(m_host->syncs, syncs + 1);
        QCOMPARE(m_host->closeAll, 0); // a sheet is left

        select(sheetNode("Plan"));
        m_dialogs.answer(Answer::Yes);
        m_nav->Delete();
        QCOMPARE(m_project->SheetCount(), 0);
        QCOMPARE(m_host->closeAll, 1); // the only sheet went: every sheet window closes
        QCOMPARE(m_project->NoteCount(), 3); // notes stay
    }

    // Alpha has three nodes: under Notes, on Plan and on Ideas. Yes removes the note itself,
    // leaving 3 notes and no node. No takes it off Plan, leaving 4 notes and 2 nodes. Cancel keeps
    // 4 and 3.
    void deleteNoteFromSheetAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("notes");
        QTest::addColumn<int>("alphaNodes"); // nodes showing Alpha afterwards
        QTest::newRow("yes: everywhere") << int(Answer::Yes) << 3 << 0;
        QTest::newRow("no: only this sheet") << int(Answer::No) << 4 << 2;
        QTest::newRow("cancel") << int(Answer::Cancel) << 4 << 3;
    }
    void deleteNoteFromSheetAsks()
    {
        QFETCH(int, answer);
        QFETCH(int, notes);
        QFETCH(int, alphaNodes);
        openFixture();
        select(ChildNamed(sheetNode("Plan"), "Alpha"));
        m_dialogs.answer(Answer(answer));
        m_nav->Delete();
        QCOMPARE(m_dialogs.messages().constFirst(),
            QStringLiteral("You are deleting the Note [Alpha] only from the Sheet.\rDo you want "
                           "to remove it from all other places too?"));
        QCOMPARE(m_dialogs.shown().back().buttons, DialogService::Buttons::YesNoCancel);
        QCOMPARE(m_project->NoteCount(), notes);
        // The pattern allows leading spaces and then needs the caption up to the slash, so a node
        // counts at whatever depth it stands, while captions that merely contain the word do not.
        QCOMPARE(dump().filter(QRegularExpression(QStringLiteral("^ *Alpha/"))).size(), alphaNodes);
        if (Answer(answer) == Answer::No) {
            // Only the position on Plan may go. The one on Ideas is a separate position and has to
            // survive.
            QVERIFY(!m_project->PositionOf(m_project->Note(1), m_project->Sheet(0)));
            QVERIFY(m_project->PositionOf(m_project->Note(1), m_project->Sheet(1)));
        }
    }

    void deletePermanentlyAsks_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("attachments");
        QTest::addColumn<int>("notes");
        QTest::newRow("note") << "Notes/Alpha"
                              << "Are you sure you want to permanently delete Note [Alpha]?" << 1
                              << 3;
        QTest::newRow("attachment in its group")
            << "Attachments/Website"
            << "Are you sure you want to permanently delete Attachment [Website]?" << 1 << 4;
        QTest::newRow("attachment of a note")
            << "Notes/Alpha/Minutes"
            << "Are you sure you want to permanently delete Attachment [Minutes]?" << 1 << 4;
    }
    void deletePermanentlyAsks()
    {
        QFETCH(QString, path);
        QFETCH(QString, question);
        QFETCH(int, attachments);
        QFETCH(int, notes);
        for (Answer answer : { Answer::No, Answer::Cancel, Answer::Yes }) {
            if (answer == Answer::No)
                openFixture();
            TNavTreeNode *node = tree().RootNode;
            for (const QString &part : path.split(QLatin1Char('/')))
                node = ChildNamed(node, part.toUtf8().constData());
            select(node);
            m_dialogs.clear();
            m_dialogs.answer(answer);
            m_nav->Delete();
            QCOMPARE(m_dialogs.messages(), QStringList({ question }));
            QCOMPARE(m_dialogs.shown().back().buttons, DialogService::Buttons::YesNoCancel);
            const bool deleted = answer == Answer::Yes;
            QCOMPARE(m_project->AttachmentCount(), deleted ? attachments : 2);
            QCOMPARE(m_project->NoteCount(), deleted ? notes : 4);
        }
        // The attachment's other node went too.
        if (path.contains(QStringLiteral("Minutes")))
            QVERIFY(!ChildNamed(tree().AttachmentsNode, "Minutes"));
    }

    // Tries the Delete key and the menu's way in, DeleteSelected, on the four fixed nodes. No
    // question may appear. The 19 lines are the untouched fixture tree: the project, its three
    // groups and 15 nodes for items.
    void deleteOnRootOrGroupDoesNothing()
    {
        openFixture();
        for (TNavTreeNode *node :
            { tree().RootNode, tree().NotesNode, tree().SheetsNode, tree().AttachmentsNode }) {
            select(node);
            QTest::keyClick(m_nav->TV_Container, Qt::Key_Delete);
            m_nav->DeleteSelected();
        }
        QCOMPARE(m_dialogs.shown().size(), size_t(0));
        QCOMPARE(m_project->NoteCount(), 4);
        QCOMPARE(dump().size(), 19);
    }

    void dropsOnTheTree_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("notes on a sheet") << "notes"
                                          << "Sheets/Plan" << true;
        QTest::newRow("notes on a note") << "notes"
                                         << "Notes/Alpha" << false;
        QTest::newRow("notes on a group") << "notes"
                                          << "Sheets" << false;
        QTest::newRow("attachments on a note") << "attach"
                                               << "Notes/Delta" << true;
        QTest::newRow("attachments on a note on a sheet") << "attach"
                                                          << "Sheets/Plan/Delta" << true;
        QTest::newRow("attachments on a sheet") << "attach"
                                                << "Sheets/Plan" << false;
        QTest::newRow("sheets on a sheet") << "sheets"
                                           << "Sheets/Ideas" << true;
        QTest::newRow("sheets on a note") << "sheets"
                                          << "Notes/Delta" << false;
        QTest::newRow("new note on a sheet") << "newnote"
                                             << "Sheets/Plan" << false;
        QTest::newRow("foreign data") << "foreign"
                                      << "Sheets/Plan" << false;
    }
    void dropsOnTheTree()
    {
        QFETCH(QString, kind);
        QFETCH(QString, target);
        QFETCH(bool, accepted);
        openFixture();
        TNavTreeNode *node = tree().RootNode;
        for (const QString &part : target.split(QLatin1Char('/')))
            node = ChildNamed(node, part.toUtf8().constData());
        std::unique_ptr<QMimeData> data;
        if (kind == QLatin1String("notes"))
            data = std::make_unique<TDragNotes>(nullptr);
        else if (kind == QLatin1String("attach"))
            data = std::make_unique<TDragAttach>(nullptr);
        else if (kind == QLatin1String("sheets"))
            data = std::make_unique<TDragSheets>(nullptr);
        else if (kind == QLatin1String("newnote"))
            data = std::make_unique<TDragNewNote>();
        else
            data = std::make_unique<QMimeData>();
        QCOMPARE(m_nav->AcceptsDrop(data.get(), static_cast<TNavTreeNode *>(node)), accepted);

        // The same answer through Qt's drag events.
        TNavItemView *view = m_nav->TV_Container;
        for (TNavTreeNode *up = node->parent(); up; up = up->parent())
            up->setExpanded(true);
        view->scrollToItem(node);
        view->doItemsLayout();
        const QPoint pos = view->visualItemRect(node).center();
        // Straight to the handlers: without a real drag the application has no drag manager.
        struct Access : TNavTreeView
        {
            using TNavTreeView::dragEnterEvent;
            using TNavTreeView::dragMoveEvent;
        };
        TNavTreeView *tv = m_nav->TV_Container;
        QDragEnterEvent enter(pos, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        enter.ignore();
        (tv->*(&Access::dragEnterEvent))(&enter);
        QCOMPARE(enter.isAccepted(), kind != QLatin1String("foreign"));
        QDragMoveEvent move(pos, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        move.ignore();
        (tv->*(&Access::dragMoveEvent))(&move);
        QCOMPARE(view->itemAt(pos), node);
        QCOMPARE(move.isAccepted(), accepted);
    }

    // One drop with two notes, of which one cannot be placed. Delta produces a message and is
    // skipped, Charlie is placed with X -1 and the plain Note image, and the windows are synced
    // once for the drop as a whole, not once per note.
    void dropNotesOnASheet()
    {
        openFixture();
        TNoteItem *delta = m_project->Note(0);
        TNoteItem *charlie = m_project->Note(2);
        TDragNotes drag(nullptr);
        drag.Assign({ delta, charlie });
        m_dialogs.answer(Answer::Ok);
        const int syncs = m_host->syncs;
        m_nav->DropOn(&drag, sheetNode("Plan"));
        // Delta is on Plan already; Charlie still goes on.
        QCOMPARE(m_dialogs.messages(),
            QStringList({ QStringLiteral("Delta is already positioned on Plan ...") }));
        QCOMPARE(m_dialogs.shown().back().icon, DialogService::Icon::Error);
        TPosItem *position = m_project->PositionOf(charlie, m_project->Sheet(0));
        QVERIFY(position);
        QCOMPARE(position->X(), -1);
        QCOMPARE(ChildNamed(sheetNode("Plan"), "Charlie")->ImageIndex(), NavIcons::Note);
        QCOMPARE(m_host->syncs, syncs + 1);
    }

    // Dropping attachments copies them: the count goes from 2 to 3, the copy belongs to Delta and
    // points to the same target, and Charlie keeps the dragged one.
    void dropAttachmentsOnANote()
    {
        openFixture();
        TAttachItem *website = m_project->Attachment(1);
        TDragAttach drag(nullptr);
        drag.Add(website);
        m_nav->DropOn(&drag, noteNode("Delta"));
        QCOMPARE(m_project->AttachmentCount(), 3);
        TAttachItem *copy = m_project->Attachment(2);
        QCOMPARE(copy->Note(), m_project->Note(0));
        QCOMPARE(copy->Target(), website->Target());
        QCOMPARE(website->Note(), m_project->Note(2)); // the dragged one stays
        QVERIFY(ChildNamed(noteNode("Delta"), "Website"));
    }

    // A dropped sheet becomes an aggregation note that takes the sheet's caption and colour. Plan
    // dropped on itself is allowed, which gives a node Plan below the sheet Plan. Its nodes use
    // the sheet image both there and under Notes. A second drop finds such a note already present,
    // reports it and leaves the count at 5.
    void dropSheetsMakesAggregationNotes()
    {
        openFixture();
        TSheetItem *plan = m_project->Sheet(0);
        TDragSheets drag(nullptr);
        drag.Add(plan);
        // DropOn is called directly, without asking AcceptsDrop or building an event, so this
        // covers the effect of a drop and dropsOnTheTree its permission.
        m_nav->DropOn(&drag, sheetNode("Plan")); // a sheet onto itself
        QCOMPARE(m_project->NoteCount(), 5);
        TNoteItem *note = m_project->Note(4);
        QVERIFY(note->IsAggregation());
        QCOMPARE(note->Sheet(), plan);
        QCOMPARE(note->Caption(), std::string("Plan"));
        QCOMPARE(note->Color(), plan->Color());
        QVERIFY(m_project->PositionOf(note, plan));
        QCOMPARE(ChildNamed(sheetNode("Plan"), "Plan")->ImageIndex(), NavIcons::Sheet);
        QCOMPARE(noteNode("Plan")->ImageIndex(), NavIcons::Sheet);

        m_dialogs.answer(Answer::Ok);
        m_nav->DropOn(&drag, sheetNode("Plan"));
        QCOMPARE(m_dialogs.messages(),
            QStringList({ QStringLiteral("Plan is already positioned on Plan as an aggregation "
                                         "note...") }));
        QCOMPARE(m_project->NoteCount(), 5);
    }

    // The kind of the selected node decides the class of the drag object: note, sheet or
    // attachment. From gives null for data of another class, so a non-null result proves the kind.
    // A group has nothing to drag and yields null.
    void dragStartsCarryTheSelectedItem()
    {
        openFixture();
        select(ChildNamed(sheetNode("Plan"), "Alpha"));
        // The caller owns the object; each reset below frees the previous one.
        std::unique_ptr<QMimeData> data(m_nav->TV_Container->CreateDragObject());
        auto *notes = TDragObject::From<TDragNotes>(data.get());
        QVERIFY(notes);
        QCOMPARE(notes->Count(), 1);
        QCOMPARE(notes->Item(0), m_project->Note(1));
        QCOMPARE(notes->SourceForm, m_nav.get());
        select(sheetNode("Ideas"));
        data.reset(m_nav->TV_Container->CreateDragObject());
        QVERIFY(TDragObject::From<TDragSheets>(data.get()));
        select(tree().AttachmentsNode->child(0));
        data.reset(m_nav->TV_Container->CreateDragObject());
        QVERIFY(TDragObject::From<TDragAttach>(data.get()));
        select(tree().NotesNode);
        data.reset(m_nav->TV_Container->CreateDragObject());
        QVERIFY(!data);
    }

    // The note is renamed through one of its three nodes, and the new caption has to appear on all
    // three, since they show the same note.
    void renameInPlace()
    {
        openFixture();
        select(ChildNamed(sheetNode("Plan"), "Alpha"));
        m_nav->ChangeName();
        QVERIFY(m_nav->TV_Container->IsEditing());
        // The inline editor is a line edit that the view creates as its child, so it can be found
        // after ChangeName has opened it.
        auto *editor = m_nav->TV_Container->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->setText(QStringLiteral("Omega"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor commits once it has seen the key
        QCOMPARE(m_project->Note(1)->Caption(), std::string("Omega"));
        QCOMPARE(dump().filter(QStringLiteral("Omega")).size(), 3);

        // The project and the groups cannot be renamed.
        select(tree().NotesNode);
        m_nav->ChangeName();
        QVERIFY(!m_nav->TV_Container->IsEditing());
    }

    void sortAlphabeticallyThenChronologically()
    {
        openFixture();
        // The chronological order comes from a data file found by way of this setting, so it has
        // to name the fixture before sorting. chronologicalSortWithoutDataFileSaysSo shows what
        // happens when it names another path.
        Settings().writeString(QStringLiteral("LastProject"), FixturePath());
        m_nav->SortAlphabetically(QStringLiteral("Notes"));
        // Lines that start without a space are the direct children of the dumped group;
        // attachments below the notes are filtered out.
        QCOMPARE(DumpTree(tree().NotesNode).filter(QRegularExpression(QStringLiteral("^\\S"))),
            Lines({ "Alpha/2", "Charlie/2", "Delta/2", "Ideas/1" }));
        QCOMPARE(m_nav->SelectedNode(), tree().NotesNode);
        QVERIFY(tree().NotesNode->isExpanded());

        m_nav->SortChronologically(QStringLiteral("Notes"), 2);
        QCOMPARE(TNavForm::SortMode, 2);
        // Chronological order is the project's own: indexes 0 to 3 are Delta, Alpha, Charlie and
        // Ideas. Sorting by caption had moved Delta to third place.
        QCOMPARE(DumpTree(tree().NotesNode).filter(QRegularExpression(QStringLiteral("^\\S"))),
            Lines({ "Delta/2", "Alpha/2", "Charlie/2", "Ideas/1" }));
        QCOMPARE(dump().constFirst(), QStringLiteral("Ideas.brx/0"));
        // Just the named group is sorted; the order of the groups below the project stays.
        QCOMPARE(tree().RootNode->child(0), tree().AttachmentsNode);
        // Sorting notes leaves AutoSort off, while the same call for sheets turns it on, as the
        // next test checks.
        QVERIFY(!tree().AutoSort);
    }

    void anAlphabeticalSortOfAnUnopenedGroupSortsAllItsItems_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("notes") << "Notes"
                               << Lines({ "Alpha/2", "Charlie/2", "Delta/2", "Ideas/1" });
        QTest::newRow("sheets") << "Sheets" << Lines({ "Ideas/1", "Plan/1" });
        QTest::newRow("attachments") << "Attachments" << Lines({ "Minutes/3", "Website/3" });
    }
    void anAlphabeticalSortOfAnUnopenedGroupSortsAllItsItems()
    {
        QFETCH(QString, group);
        QFETCH(QStringList, sorted);
        m_project = OpenFixture(m_host.get());
        m_nav->SetProject(m_project.get());
        m_nav->SortAlphabetically(group);
        TNavTreeNode *node = at(group.toUtf8().constData());
        QCOMPARE(DumpTree(node).filter(QRegularExpression(QStringLiteral("^\\S"))), sorted);
        QVERIFY(node->isExpanded());
        QCOMPARE(m_nav->SelectedNode(), node);
    }

    // After a chronological sort of the sheets AutoSort stays on and puts later sheets into order.
    // Starting a rename ends that, so the tree no longer moves nodes by itself.
    void chronologicalSheetsPlaceNewSheetsUntilChangeName()
    {
        openFixture();
        Settings().writeString(QStringLiteral("LastProject"), FixturePath());
        m_nav->SortAlphabetically(QStringLiteral("Sheets"));
        QCOMPARE(DumpTree(tree().SheetsNode).filter(QRegularExpression(QStringLiteral("^\\S"))),
            Lines({ "Ideas/1", "Plan/1" }));
        m_nav->SortChronologically(QStringLiteral("Sheets"), 3);
        QCOMPARE(DumpTree(tree().SheetsNode).filter(QRegularExpression(QStringLiteral("^\\S"))),
            Lines({ "Plan/1", "Ideas/1" }));
        QVERIFY(tree().AutoSort);
        // Unsaved, the new sheet counts as index 0 and sorts with the first saved one.
        m_project->NewSheet(DefaultSheet);
        QCOMPARE(DumpTree(tree().SheetsNode).filter(QRegularExpression(QStringLiteral("^\\S"))),
            Lines({ "Plan/1", "New Sheet/1", "Ideas/1" }));

        select(sheetNode("Ideas"));
        m_nav->ChangeName();
        QVERIFY(!tree().AutoSort);
        // Leaves the inline editor without a new caption, so Ideas keeps its name and position.
        QTest::keyClick(m_nav->TV_Container->findChild<QLineEdit *>(), Qt::Key_Escape);
        m_project->NewSheet(DefaultSheet);
        // With AutoSort off the second new sheet is appended. Plan, the first New Sheet and Ideas
        // hold places 0 to 2, so it stands at index 3.
        QCOMPARE(tree().SheetsNode->child(3)->text(0), QStringLiteral("New Sheet"));
    }

    // The last project's path is file-system bytes: a folder named with accents and CJK
    // characters is found as it is.
    void chronologicalSortUnderANonAsciiFolder()
    {
        openFixture();
        const QString folder = m_dir->filePath(QStringLiteral("Projets \u00E9/\u9805\u76EE"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/Ideas.brx");
        const QString cwd = QDir::currentPath();
        // Save takes a byte string, so the name is encoded as the file system expects it, while
        // the setting below receives the QString. The sort has to bring both forms to the same
        // folder.
        m_project->Save(QFile::encodeName(path).toStdString());
        QDir::setCurrent(cwd); // a save enters the project's folder, which the test removes
        Settings().writeString(QStringLiteral("LastProject"), path);
        m_nav->SortAlphabetically(QStringLiteral("Notes"));
        m_nav->SortChronologically(QStringLiteral("Notes"), 2);
        // No dialog means that the data file was found; a failed lookup would report it, as the
        // next test shows.
        QCOMPARE(m_dialogs.shown().size(), size_t(0));
        QCOMPARE(DumpTree(tree().NotesNode).filter(QRegularExpression(QStringLiteral("^\\S"))),
            Lines({ "Delta/2", "Alpha/2", "Charlie/2", "Ideas/1" }));
    }

    // The data file's name is built from the project's: Gone.brx leads to Gone_Att.dat for the
    // Attachments group. It does not exist in the fresh folder, so the sort reports it and the
    // tree keeps the order it had.
    void chronologicalSortWithoutDataFileSaysSo()
    {
        openFixture();
        Settings().writeString(
            QStringLiteral("LastProject"), m_dir->filePath(QStringLiteral("Gone.brx")));
        m_dialogs.answer(Answer::Ok);
        m_nav->SortChronologically(QStringLiteral("Attachments"), 1);
        QCOMPARE(m_dialogs.messages().size(), 1); // once per sort, not once per comparison
        QVERIFY(m_dialogs.messages().constFirst().contains(QStringLiteral("Gone_Att.dat")));
        QCOMPARE(DumpTree(tree().AttachmentsNode), Lines({ "Minutes/3", "Website/3" }));
    }

    void expandingEmptyNodesLosesTheMark()
    {
        openEmpty();
        tree().SheetsNode->setExpanded(true);
        QVERIFY(!tree().SheetsNode->isExpanded());
        QVERIFY(tree().SheetsNode->childIndicatorPolicy() != TNavTreeNode::ShowIndicator);
        m_project->NewSheet(DefaultSheet);
        tree().SheetsNode->setExpanded(true);
        QVERIFY(tree().SheetsNode->isExpanded());
    }

    void showAndHideProperties()
    {
        openFixture();
        QTest::qWait(0);
        const int width = m_nav->width();
        const int treeWidth = m_nav->TreePanelWidth();
        const int panel = m_nav->Panel2->width();
        m_nav->btn_togglepropClick();
        QCOMPARE(m_nav->PropertiesVisible, false);
        QCOMPARE(m_nav->PropertiesShown(), false);
        QCOMPARE(m_nav->PropertiesWidth, panel + 6);
        QCOMPARE(m_nav->width(), width - panel - 6);
        QVERIFY(m_nav->Panel2->isHidden());
        m_nav->btn_togglepropClick();
        QCOMPARE(m_nav->PropertiesVisible, true);
        QCOMPARE(m_nav->width(), width);
        QTest::qWait(0);
        QCOMPARE(m_nav->TreePanelWidth(), treeWidth);

        // The panel comes back as wide as it was, and a narrow one at least 349 pixels wide.
        // How narrow the window can get depends on the fonts' metrics, so the narrow width
        // is also set directly.
        m_nav->resize(300, 400);
        QTest::qWait(0);
        const int narrow = m_nav->width();
        const int narrowPanel = m_nav->Panel2->width();
        m_nav->btn_togglepropClick();
        const int hidden = m_nav->width();
        m_nav->btn_togglepropClick();
        QCOMPARE(m_nav->PropertiesWidth, std::max(narrowPanel, 349) + 6);
        QVERIFY(m_nav->width() - hidden >= 355);
        QVERIFY(m_nav->width() >= narrow);
        m_nav->btn_togglepropClick();
        m_nav->PropertiesWidth = 200;
        m_nav->btn_togglepropClick();
        QCOMPARE(m_nav->PropertiesWidth, 355);

        // Double-click in the tree shows a hidden panel; Ctrl+S in the tree toggles.
        QTest::keyClick(m_nav->TV_Container, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(m_nav->PropertiesVisible, false);
        emit m_nav->TV_Container->itemDoubleClicked(tree().RootNode);
        QCOMPARE(m_nav->PropertiesVisible, true);
    }

    // Hiding and showing the panel must not disturb a tree width set by hand. The window is 1000 -
    // 181 = 819 wide, hiding takes PropertiesWidth off that, and the tree keeps its 240 pixels
    // through both steps.
    void fitToScreenSequence()
    {
        // What the main window's Fit to screen does with the navigator, then the user's show.
        openFixture();
        if (!m_nav->PropertiesShown())
            m_nav->btn_togglepropClick();
        m_nav->resize(1000 - 181, 600);
        QTest::qWait(0);
        m_nav->SetTreePanelWidth(240);
        QTest::qWait(0);
        QCOMPARE(m_nav->TreePanelWidth(), 240);
        m_nav->btn_togglepropClick();
        const int narrowed = m_nav->width();
        QCOMPARE(narrowed, 1000 - 181 - m_nav->PropertiesWidth);
        m_nav->btn_togglepropClick();
        QVERIFY(m_nav->width() - narrowed >= 355);
        QTest::qWait(0);
        QCOMPARE(m_nav->TreePanelWidth(), 240);
    }

    // Sends each key to the tree itself, in an order that keeps Plan available: opening twice,
    // then a deletion answered with No, then F2 on the sheet that is still there.
    void keysInTheTree()
    {
        openFixture();
        select(sheetNode("Plan"));
        m_nav->TV_Container->setFocus();
        QTest::keyClick(m_nav->TV_Container, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(m_host->opened.size(), size_t(1));
        // Makes the host report the sheet as closed. Otherwise Return would bring the first window
        // forward and opened would stay at 1.
        m_host->openSheets.clear();
        QTest::keyClick(m_nav->TV_Container, Qt::Key_Return);
        QCOMPARE(m_host->opened.size(), size_t(2));
        m_dialogs.answer(Answer::No);
        QTest::keyClick(m_nav->TV_Container, Qt::Key_Delete);
        QCOMPARE(m_dialogs.messages().size(), 1);
        QTest::keyClick(m_nav->TV_Container, Qt::Key_F2);
        QVERIFY(m_nav->TV_Container->IsEditing());
    }

    void contextMenuHidesChangeNameOnGroups()
    {
        openFixture();
        select(tree().NotesNode);
        // Called by hand in place of opening the menu, which would wait for the user.
        m_nav->PopUpAboutToShow();
        QVERIFY(!m_nav->MI_ChangeName->isVisible());
        select(noteNode("Alpha"));
        // Selecting the note is enough to show the entry again; the handler is not called a second
        // time.
        QVERIFY(m_nav->MI_ChangeName->isVisible());
        QCOMPARE(m_nav->MI_ShowHidePanel->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    }

    void rightClickShowsTheMenuOfTheNodeUnderThePointer_data()
    {
        QTest::addColumn<QString>("before"); // the node selected before the right click
        QTest::addColumn<QString>("under"); // the node right-clicked
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("deleteVisible");
        QTest::addColumn<bool>("changeName");
        QTest::newRow("project, then sheet") << ""
                                             << "Sheets/Plan" << true << true << true;
        QTest::newRow("sheet, then project") << "Sheets/Plan"
                                             << "" << false << false << true;
        QTest::newRow("note, then group") << "Notes/Alpha"
                                          << "Notes" << false << false << false;
        QTest::newRow("group, then note") << "Notes"
                                          << "Notes/Alpha" << false << true << true;
    }
    void rightClickShowsTheMenuOfTheNodeUnderThePointer()
    {
        QFETCH(QString, before);
        QFETCH(QString, under);
        QFETCH(bool, open);
        QFETCH(bool, deleteVisible);
        QFETCH(bool, changeName);
        openFixture();
        tree().SheetsNode->setExpanded(true);
        tree().NotesNode->setExpanded(true);
        auto nodeAt = [this](const QString &path) -> TNavTreeNode * {
            TNavTreeNode *node = tree().RootNode;
            for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
                node = ChildNamed(node, part.toUtf8().constData());
            return node;
        };
        select(nodeAt(before));
        TNavTreeNode *target = nodeAt(under);
        QVERIFY(target);
        m_nav->TV_Container->scrollToItem(target);
        const QRect row = m_nav->TV_Container->visualItemRect(target);
        QVERIFY(!row.isEmpty());
        bool shownOpen = !open, shownDelete = !deleteVisible, shownChangeName = !changeName;
        TNavTreeNode *selected = nullptr;
        // Read the menu while it is open, then close it.
        QTimer::singleShot(0, m_nav.get(), [&] {
            shownOpen = m_nav->MI_Open->isVisible();
            shownDelete = m_nav->MI_Delete->isVisible();
            shownChangeName = m_nav->MI_ChangeName->isVisible();
            selected = m_nav->TV_Container->currentItem();
            m_nav->TV_PopUp->close();
        });
        // Through the window, as the platform delivers it: the window turns it into the
        // context menu request.
        const QPoint point = m_nav->TV_Container->viewport()->mapTo(m_nav.get(), row.center());
        QTest::mouseClick(m_nav->windowHandle(), Qt::RightButton, Qt::NoModifier, point);
        QTRY_COMPARE(selected, target);
        QCOMPARE(shownOpen, open);
        QCOMPARE(shownDelete, deleteVisible);
        QCOMPARE(shownChangeName, changeName);
    }

    // The navigator refuses to close and stays visible. Help goes through the shell service, so
    // the recorded call can be checked without starting a viewer.
    void cannotBeClosedAndHelpOpensItsPage()
    {
        openEmpty();
        QVERIFY(!m_nav->close());
        QVERIFY(m_nav->isVisible());
        m_nav->ShowHelp();
        QCOMPARE(m_shell.calls().size(), size_t(1));
        QVERIFY(m_shell.calls()[0].target.endsWith(QStringLiteral("html/showhideproperties.htm")));
    }

    void collapseAllAndRestoredGeometry()
    {
        openFixture();
        tree().RootNode->setExpanded(true);
        tree().NotesNode->setExpanded(true);
        m_nav->CollapseAll();
        QVERIFY(!tree().RootNode->isExpanded());
        QVERIFY(!tree().NotesNode->isExpanded());
        // Called on the class, since no form is needed for the calculation. The width of 819
        // equals 1000 - 181, the same width that fitToScreenSequence gives the window.
        QCOMPARE(TNavForm::RestoredGeometry(1000, 700, 30), QRect(10, 10, 819, 666));
    }

    // The selected note belongs to the old project, so after the change the selection must be back
    // on the project node and the first page. The 4 lines are the new project and its empty
    // groups.
    void givingANewProjectRebuilds()
    {
        openFixture();
        select(noteNode("Alpha"));
        auto next = std::make_unique<TContainer>();
        next->Observer = m_host.get();
        m_nav->SetProject(next.get());
        m_project = std::move(next); // the old project goes after the navigator let go of it
        QCOMPARE(dump().size(), 4);
        QCOMPARE(m_nav->PC_Property->currentIndex(), 0);
        QCOMPARE(m_nav->CurrentNode, tree().RootNode);
    }

    // ---- undo and redo ------------------------------------------------------------------------
    // Every kind of step the navigator makes, undone and redone from outside it (as the main
    // window's Edit menu does): the saved files and the tree must come back exactly.

    void everyStepUndoesAndRedoesExactly_data()
    {
        // Thirteen actions in two modes make 26 rows. The action column is the key into the table
        // of functions in the test, so both lists need the same spelling; the step column is the
        // text the history must offer for undo.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("forward"); // the host also announces new items, as today's does
        const struct
        {
            const char *action;
            const char *step;
        } rows[] = {
            { "new sheet", "New Sheet \"New Sheet\"" },
            { "new note", "New Note \"New Note\"" },
            { "new note on a sheet", "New Note \"New Note\" on Sheet \"Plan\"" },
            { "new attachment", "New Attachment \"New Attachment\"" },
            { "delete sheet", "Delete Sheet \"Ideas\"" },
            { "delete note everywhere", "Delete Note \"Alpha\"" },
            { "remove note from sheet", "Remove Note \"Alpha\" from Sheet \"Plan\"" },
            { "delete note", "Delete Note \"Delta\"" },
            { "delete attachment", "Delete Attachment \"Minutes\"" },
            { "rename in place", "Rename Note \"Alpha\"" },
            { "drop notes", "Place Note \"Charlie\"" },
            { "drop attachment", "Copy Attachments to Note \"Delta\"" },
            { "drop sheet", "Place Aggregation Notes on Sheet \"Plan\"" },
        };
        // With forwarding on, the navigator hears of a new item twice, from the host and from the
        // project's notice, and must not add it twice. With it off, the notices alone have to be
        // enough.
        for (bool forward : { true, false })
            for (const auto &row : rows)
                QTest::addRow("%s%s", row.action, forward ? "" : ", notices only")
                    << QString::fromLatin1(row.action) << QString::fromLatin1(row.step) << forward;
    }
    void everyStepUndoesAndRedoesExactly()
    {
        openFixture();
        QFETCH(QString, action);
        QFETCH(QString, step);
        QFETCH(bool, forward);
        m_host->forwardNewItems = forward;
        // The functions refer to the test's locals and run before it returns. Each one selects its
        // own starting node and queues the answers it needs, so rows do not depend on each other.
        const std::map<std::string, std::function<void()>> actions = {
            { "new sheet",
                [&] {
                    click("TB_NewSheet");
                    leaveEditor();
                } },
            { "new note",
                [&] {
                    select("Notes");
                    click("TB_NewNote");
                    leaveEditor();
                } },
            { "new note on a sheet",
                [&] {
                    select("Sheets/Plan/Alpha");
                    click("TB_NewNote");
                    leaveEditor();
                } },
            { "new attachment",
                [&] {
                    select("Notes/Delta");
                    click("TB_NewAttach");
                    leaveEditor();
                } },
            { "delete sheet",
                [&] {
                    select("Sheets/Ideas");
                    m_dialogs.answer(Answer::Yes);
                    key(Qt::Key_Delete);
                } },
            { "delete note everywhere",
                [&] {
                    // The same node and key as in the next but one entry below; the answer decides
                    // the step. Yes deletes the note everywhere, No removes it from Plan.
                    select("Sheets/Plan/Alpha");
                    m_dialogs.answer(Answer::Yes);
                    key(Qt::Key_Delete);
                } },
            { "remove note from sheet",
                [&] {
                    select("Sheets/Plan/Alpha");
                    m_dialogs.answer(Answer::No);
                    key(Qt::Key_Delete);
                } },
            { "delete note",
                [&] {
                    select("Notes/Delta");
                    m_dialogs.answer(Answer::Yes);
                    key(Qt::Key_Delete);
                } },
            { "delete attachment",
                [&] {
                    select("Notes/Alpha/Minutes");
                    m_dialogs.answer(Answer::Yes);
                    key(Qt::Key_Delete);
                } },
            { "rename in place",
                [&] {
                    select("Sheets/Plan/Alpha");
                    key(Qt::Key_F2);
                    // A new item's editor is left with Escape, but here the new caption is
                    // committed, and the pending events have to run before the history shows the
                    // rename.
                    auto *editor = m_nav->TV_Container->findChild<QLineEdit *>();
                    QVERIFY(editor);
                    editor->setText(QStringLiteral("Omega"));
                    QTest::keyClick(editor, Qt::Key_Return);
                    QCoreApplication::processEvents();
                } },
            { "drop notes",
                [&] {
                    // Delta is on Plan already: refused, and no part of the step.
                    TDragNotes drag(nullptr);
                    drag.Assign({ m_project->Note(0), m_project->Note(2) });
                    m_dialogs.answer(Answer::Ok);
                    drop(&drag, "Sheets/Plan");
                } },
            { "drop attachment",
                [&] {
                    TDragAttach drag(nullptr);
                    // Website, which belongs to Charlie; the drop makes a copy for Delta.
                    drag.Add(m_project->Attachment(1));
                    drop(&drag, "Notes/Delta");
                } },
            { "drop sheet",
                [&] {
                    TDragSheets drag(nullptr);
                    drag.Add(m_project->Sheet(0));
                    drop(&drag, "Sheets/Plan");
                } },
        };

        // The saved files and the tree dump are taken together, since either could come back right
        // while the other does not.
        const ProjectState before = saved();
        const QStringList treeBefore = dump();
        TEditHistory &history = m_project->History();
        // Compared by difference, so the check does not depend on what the history held before the
        // action.
        const size_t steps = history.Count();
        actions.at(action.toStdString())();
        QCOMPARE(history.Count(), steps + 1); // one user action, one step
        QCOMPARE(QString::fromStdString(history.UndoText()), step);
        const ProjectState after = saved();
        const QStringList treeAfter = dump();
        // Makes sure that the action had an effect on both sides; without that the comparisons
        // after undo would prove nothing.
        QVERIFY(after.files != before.files);
        QVERIFY(treeAfter != treeBefore);

        history.Undo();
        QCOMPARE(dump(), treeBefore);
        QVERIFY(saved() == before);
        history.Redo();
        QCOMPARE(dump(), treeAfter);
        QVERIFY(saved() == after);
        // A second undo after the redo: items brought back by redo must be removable again just
        // like those the action first made.
        history.Undo();
        QCOMPARE(dump(), treeBefore);
    }

    // What other windows change reaches the tree through the notices alone.
    void followsStepsMadeElsewhere()
    {
        openFixture();
        // Leaves the project's change notices as the one way for the tree to learn of these edits.
        m_host->forwardNewItems = false;
        TNoteItem *charlie = m_project->Note(2);
        TSheetItem *plan = m_project->Sheet(0);
        const QStringList start = dump();

        // Real coordinates give the node the PlacedNote image, unlike a note dropped on the sheet
        // in the tree, which gets X -1.
        m_project->Edits().PlaceNote(charlie, plan, 40, 40);
        QCOMPARE(at("Sheets/Plan/Charlie")->ImageIndex(), int(NavIcons::PlacedNote));
        m_project->Edits().Rename(charlie, "Zulu");
        QCOMPARE(dump().filter(QStringLiteral("Zulu")).size(), 3); // under "Notes", Plan and Ideas
        // Steps come back in reverse order: the first undo restores the caption on the three
        // nodes, the second removes the position and with it the node on Plan.
        m_project->History().Undo();
        QCOMPARE(dump().filter(QStringLiteral("Zulu")).size(), 0);
        m_project->History().Undo();
        QCOMPARE(dump(), start); // the position goes again, and its node with it

        // A placement of a note already on the sheet: undone, the node loses the placed image.
        TNoteItem *alpha = m_project->Note(1);
        // Read before the edits, so the check holds whichever image the fixture gives this note.
        const int image = at("Sheets/Plan/Alpha")->ImageIndex();
        m_project->Edits().PlaceNote(alpha, plan, 500, 500);
        // Coordinates of -1 make the note unplaced again. Two placements need two undos, and the
        // image has to follow each way back.
        m_project->Edits().PlaceNote(alpha, plan, -1, -1);
        m_project->History().Undo();
        m_project->History().Undo();
        QCOMPARE(at("Sheets/Plan/Alpha")->ImageIndex(), image);
        QCOMPARE(dump(), start);
    }

    void anImportRebuildsAndAReleasedProjectIsLetGo()
    {
        openFixture();
        TempFolder other;
        {
            TContainer source;
            TSheet sheet = DefaultSheet;
            sheet.Caption = "Imported";
            source.NewSheet(sheet);
            source.Save(other / "Other.brx");
        }
        m_project->Edits().Import(other / "Other.brx", m_project->ImportBase());
        QVERIFY(at("Sheets/Imported"));
        QCOMPARE(m_nav->SelectedNode(), tree().RootNode);
        // The main window hands the project over again after an import: the tree the notice
        // built is kept, not built a second time. Once anything changed, it is built again.
        const QStringList imported = dump();
        // A new build resets the model, which lets go of every index into the old one.
        const QPersistentModelIndex mark(tree().RootNode->Index());
        m_nav->SetProject(m_project.get());
        QVERIFY(mark.isValid());
        QCOMPARE(dump(), imported);
        m_project->Edits().Rename(m_project->Note(0), "Renamed");
        m_nav->SetProject(m_project.get());
        QVERIFY(!mark.isValid());
        m_project->History().Undo();
        QCOMPARE(dump(), imported);
        m_project->History().Undo();
        QVERIFY(!at("Sheets/Imported"));

        m_project.reset();
        QVERIFY(!m_nav->Project);
        m_nav->Refresh(nullptr, false);
        m_project = OpenFixture(m_host.get());
        m_nav->SetProject(m_project.get());
        QCOMPARE(dump().size(), 19);
    }

    void noteAndSheetNodesShowTheNoteAndSheetWindows()
    {
        openFixture();
        TNoteItem *alpha = m_project->Note(1);
        // Given as RTF, while the check below reads plain text, so the page has to convert the
        // markup and not show it.
        m_project->Edits().SetNoteText(alpha, "{\\rtf1\\ansi Alpha's own words\\par}");
        select("Sheets/Plan/Alpha");
        // Looks for the window inside the current page, which proves that it is embedded there and
        // not just present in the form.
        QCOMPARE(m_nav->PC_Property->currentWidget()->findChild<TNotePrp *>(), m_nav->NotePage);
        QCOMPARE(m_nav->NotePage->Note(), alpha);
        QCOMPARE(m_nav->NotePage->Project(), m_project.get());
        QCOMPARE(m_nav->NotePage->PC_Note->currentWidget(), m_nav->NotePage->TS_Memo);
        QCOMPARE(m_nav->NotePage->ED_Caption->text(), QStringLiteral("Alpha"));
        QVERIFY(m_nav->NotePage->RichViewEdit1->toPlainText().contains(
            QStringLiteral("Alpha's own words")));
        QVERIFY(!m_nav->NotePage->isWindow()); // embedded in the panel

        select(sheetNode("Plan"));
        QCOMPARE(m_nav->PC_Property->currentWidget()->findChild<TSheetPrp *>(), m_nav->SheetPage);
        QCOMPARE(m_nav->SheetPage->Sheet(), m_project->Sheet(0));
        QCOMPARE(m_nav->SheetPage->ED_Caption->text(), QStringLiteral("Plan"));
        // An aggregation note's node shows the sheet it stands for.
        TNavTreeNode *ideas = noteNode("Ideas");
        select(ideas);
        QVERIFY(ideas->Data().Note()->IsAggregation());
        QCOMPARE(m_nav->PC_Property->currentWidget()->findChild<TSheetPrp *>(), m_nav->SheetPage);
        // Compares with the sheet behind the note and not with a fixed index: the selected node's
        // data is a note, yet the page edits the sheet it stands for.
        QCOMPARE(m_nav->SheetPage->Sheet(), ideas->Data().Note()->Sheet());
    }

    // A change shows the page's item again; the tab the user is on stays. Choosing another
    // node opens the note page on its text.
    void theNotePageKeepsItsTabWhenShownAgain_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("tab");
        QTest::newRow("sheet put on") << QStringLiteral("put on") << 2;
        QTest::newRow("sheet taken off") << QStringLiteral("take off") << 2;
        QTest::newRow("logo dragged") << QStringLiteral("logo") << 1;
        QTest::newRow("renamed elsewhere") << QStringLiteral("rename") << 1;
        QTest::newRow("undone elsewhere") << QStringLiteral("undo") << 2;
    }
    void theNotePageKeepsItsTabWhenShownAgain()
    {
        QFETCH(QString, change);
        QFETCH(int, tab);
        openFixture();
        TNoteItem *delta = m_project->Note(0);
        QImage logo(16, 16, QImage::Format_RGB32);
        logo.fill(Qt::red);
        const QString logoFile = m_dir->filePath(QStringLiteral("logo.png"));
        QVERIFY(logo.save(logoFile, "PNG"));
        m_project->Edits().SetNoteLogo(delta, QFile::encodeName(logoFile).toStdString(), 0);
        TNavTreeNode *node = at("Notes/Delta");
        TNavTreeNode *other = at("Notes/Alpha");
        select(node);
        TNotePrp *page = m_nav->NotePage;
        QCOMPARE(page->Note(), delta);
        QCOMPARE(page->PC_Note->currentWidget(), page->TS_Memo);
        page->PC_Note->setCurrentIndex(tab);
        QWidget *const chosen = page->PC_Note->currentWidget();
        auto onTab = [&] {
            QCoreApplication::processEvents();
            return page->Note() == delta && page->PC_Note->currentWidget() == chosen;
        };

        if (change == QLatin1String("put on") || change == QLatin1String("take off")) {
            const bool on = change == QLatin1String("put on");
            QListWidget *from = on ? page->lst_availablesheets : page->lst_presentinsheets;
            QListWidgetItem *entry
                = from->findItems(
                          on ? QStringLiteral("Ideas") : QStringLiteral("Plan"), Qt::MatchExactly)
                      .value(0);
            QVERIFY(entry);
            entry->setSelected(true);
            on ? page->MoveToPresent() : page->MoveToAvailable();
            QVERIFY(onTab());
            QCOMPARE(bool(m_project->PositionOf(delta, m_project->Sheet(on ? 1 : 0))), on);
        } else if (change == QLatin1String("logo")) {
            page->LogoDragStart();
            page->LogoDragPass(3);
            // The drag goes on over the cells, which must stay where the user sees them.
            QVERIFY(onTab());
            QVERIFY(page->pos[4]->isVisible());
            page->LogoDragPass(4);
            QVERIFY(onTab());
            page->LogoDragEnd();
            QVERIFY(onTab());
            QCOMPARE(delta->LogoCell(), 4);
            QCOMPARE(page->IM_Logo->pos(), page->pos[4]->pos());
        } else if (change == QLatin1String("rename")) {
            m_project->Edits().Rename(delta, "Echo");
            QVERIFY(onTab());
            QCOMPARE(page->ED_Caption->text(), QStringLiteral("Echo"));
        } else {
            m_project->Edits().SetNoteColor(delta, 0x00FF00);
            QVERIFY(onTab());
            m_project->History().Undo();
            QVERIFY(onTab());
            QCOMPARE(page->PN_NoteColor->Color(), QColor(255, 255, 0)); // the fixture's yellow
        }

        // Choosing another note, and then this one again, opens the page on the text.
        select(other);
        QCOMPARE(page->PC_Note->currentWidget(), page->TS_Memo);
        page->PC_Note->setCurrentIndex(tab);
        select(node);
        QCOMPARE(page->Note(), delta);
        QCOMPARE(page->PC_Note->currentWidget(), page->TS_Memo);
    }

    // The note page can go along a link to another note; the changes that follow, its own
    // text stores first, leave it there. Clicking the node shows the node's note again.
    void aJumpInTheNotePageSurvivesTheChangesAfterIt()
    {
        openFixture();
        TNoteItem *delta = m_project->Note(0);
        TNoteItem *alpha = m_project->Note(1);
        QCOMPARE(delta->LinkOutCount(), 1);
        QCOMPARE(delta->LinkOut(0)->ToNote(), alpha);
        TNavTreeNode *node = at("Sheets/Plan/Delta");
        select(node);
        TNotePrp *page = m_nav->NotePage;
        QTreeWidgetItem *row = page->LV_LinksTo->topLevelItem(0);
        QVERIFY(row);
        const QRect r = page->LV_LinksTo->visualItemRect(row);
        QVERIFY(r.height() > 0);
        QTest::mouseClick(page->LV_LinksTo->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(page->LV_LinksTo->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(page->Note(), alpha);

        const int delay = TNotePrp::StoreDelayMs;
        TNotePrp::StoreDelayMs = 0;
        auto restore = qScopeGuard([delay] { TNotePrp::StoreDelayMs = delay; });
        page->RichViewEdit1->setFocus();
        QTest::keyClicks(page->RichViewEdit1, QStringLiteral("typed"));
        QTRY_VERIFY(!page->TextPending());
        QCoreApplication::processEvents();
        QCOMPARE(page->Note(), alpha);
        QCOMPARE(page->ED_Caption->text(), QStringLiteral("Alpha"));
        QVERIFY(alpha->Text().Str().find("typed") != std::string::npos);
        QVERIFY(delta->Text().Str().find("typed") == std::string::npos);
        // A change made elsewhere to the node's own note leaves the page where it went too.
        m_project->Edits().SetNoteColor(delta, 0x00FF00);
        QCoreApplication::processEvents();
        QCOMPARE(page->Note(), alpha);
        QVERIFY(page->RichViewEdit1->toPlainText().contains(QStringLiteral("typed")));

        // The user picks the node in the tree: its note is shown again.
        TNavItemView *view = m_nav->TV_Container;
        view->scrollToItem(node);
        QTest::mouseClick(
            view->viewport(), Qt::LeftButton, {}, view->visualItemRect(node).center());
        QCOMPARE(page->Note(), delta);
        QCOMPARE(page->ED_Caption->text(), QStringLiteral("Delta"));
    }

    // The page reads the project once a change is over, once for a burst of notices, and is
    // current before anyone commits it.
    void theSelectedPageIsShownAgainAfterTheChange()
    {
        openFixture();
        TNoteItem *delta = m_project->Note(0);
        select("Sheets/Plan/Delta");
        TNotePrp *page = m_nav->NotePage;
        const int attachments = page->LV_Contents->count();
        struct Watch : TChangeObserver
        {
            std::function<void()> heard;
            void ItemsAdded(std::span<TPoolItem *const>) override { heard(); }
            void ItemsChanged(std::span<TPoolItem *const>) override { heard(); }
        } watch;
        QStringList captions;
        QList<int> counts;
        watch.heard = [&] {
            captions << page->ED_Caption->text();
            counts << page->LV_Contents->count();
        };
        m_project->AddObserver(&watch);
        auto remove = qScopeGuard([&] { m_project->RemoveObserver(&watch); });
        QSignalSpy loads(page->ED_Caption, &QLineEdit::textChanged);

        TAttachment attachment = DefaultAttachment;
        attachment.Note = delta;
        QVERIFY(m_project->Edits().NewAttachment(attachment));
        m_project->Edits().Rename(delta, "One");
        m_project->Edits().Rename(delta, "Two");
        m_project->Edits().Rename(delta, "Three");
        // While the notices are raised the page still shows what it showed.
        QVERIFY(captions.size() >= 4);
        for (const QString &caption : captions)
            QCOMPARE(caption, QStringLiteral("Delta"));
        for (int count : counts)
            QCOMPARE(count, attachments);
        QCOMPARE(loads.count(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(page->ED_Caption->text(), QStringLiteral("Three"));
        QCOMPARE(page->LV_Contents->count(), attachments + 1);
        QCOMPARE(loads.count(), 1);

        // A commit straight after a change elsewhere writes what the project holds now.
        m_project->History().Undo();
        const std::string undone = delta->Caption();
        QVERIFY(undone != "Three");
        m_nav->CommitProperties();
        QCOMPARE(delta->Caption(), undone);
        QCOMPARE(page->ED_Caption->text(), QString::fromStdString(undone));
        // So does a commit of the page's own, here on switching the tab.
        m_project->Edits().Rename(delta, "Four");
        page->PC_Note->setCurrentWidget(page->TabSheet1);
        QCOMPARE(delta->Caption(), std::string("Four"));
        QCOMPARE(page->ED_Caption->text(), QStringLiteral("Four"));
    }

    void theSelectedPageReadsAStepUndoneElsewhere()
    {
        openFixture();
        select("Sheets/Plan/Alpha");
        m_project->Edits().Rename(m_project->Note(1), "Omega");
        QCoreApplication::processEvents(); // the page reads the change once it is over
        QCOMPARE(m_nav->NotePage->ED_Caption->text(), QStringLiteral("Omega"));
        m_project->History().Undo();
        QCoreApplication::processEvents();
        QCOMPARE(m_nav->NotePage->ED_Caption->text(), QStringLiteral("Alpha"));
    }

    // Edits on the item a page shows merge; moving to another item starts a new step.
    void movingToAnotherItemEndsTheMerge()
    {
        openFixture();
        TSheetItem *plan = m_project->Sheet(0);
        TEditHistory &history = m_project->History();
        select("Sheets/Plan");
        const size_t steps = history.Count();
        m_project->Edits().SetSheetDescription(plan, "one");
        // Follows the first description with no change of selection between them, so both merge
        // and the count rises by one.
        m_project->Edits().SetSheetDescription(plan, "one two");
        QCOMPARE(history.Count(), steps + 1);
        // Going to Ideas and back ends the merge even though Plan is selected again, so the third
        // text becomes a second step and one undo would return to "one two".
        select("Sheets/Ideas");
        select("Sheets/Plan");
        m_project->Edits().SetSheetDescription(plan, "one two three");
        QCOMPARE(history.Count(), steps + 2);
    }
};

// Supplies main with a QApplication, which the widgets need. The moc output is included after it
// because the class with Q_OBJECT is defined in a source file, and its generated code needs the
// complete class.
QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
