// The relation type dialog: the sorted list, pending entries, the three kinds of deletion, the
// similar-names test, undo steps, and what other windows show after a rename.

#include "PropertyTestServices.h"
#include "sheets/tst_sheetfixture.h"

#include "model/EditHistory.h"
#include "model/Errors.h"
#include "platform/CodePage.h"
#include "properties/NoteProp.h"
#include "properties/RelationFrm.h"
#include "sheets/NewLink.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using Answer = DialogService::Answer;

namespace {

// Gives the captions as the dialog lists them, including pending entries and renames that the
// project does not have yet.
QStringList captions(const TRelationForm &form)
{
    QStringList texts;
    for (int row = 0; row < form.EntryCount(); ++row)
        texts << form.EntryCaption(row);
    return texts;
}

// Gives the captions as stored, in the pool's own order and not sorted. Compared with captions(),
// it shows which changes have been applied. The stored bytes are converted from the code page.
QStringList projectCaptions(const TContainer &project)
{
    QStringList texts;
    for (int32_t i = 0; i < project.Relations().AllCount(); ++i)
        texts << CodePage::toQString(project.Relations().AllItem(i)->Caption());
    return texts;
}

// Finds the first row with exactly this caption, or -1. The list re-sorts after an addition or
// rename, so tests look a row up again instead of keeping its number.
int rowOf(const TRelationForm &form, const QString &caption)
{
    for (int row = 0; row < form.EntryCount(); ++row) {
        if (form.EntryCaption(row) == caption)
            return row;
    }
    return -1;
}

// Replaces the selection by the named entries. A missing name records a failure, but QVERIFY2
// returns only from this helper, so the calling test goes on.
void select(TRelationForm &form, const QStringList &entries)
{
    form.LV_Relations->clearSelection();
    for (const QString &caption : entries) {
        const int row = rowOf(form, caption);
        QVERIFY2(row >= 0, qPrintable(caption));
        form.LV_Relations->item(row, 0)->setSelected(true);
    }
}

} // namespace

// Each test gets a new project and a new dialog, and queues the replies for message boxes and
// input boxes before the click that raises them.
class TestRelationForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        quietOffscreenPlatform();
        // Installed once for the whole run; the tests then share the scripted dialogs and the
        // recording shell, which init() empties.
        m_services.installServices();
    }
    void cleanupTestCase() { PropertyTestServices::removeServices(); }
    void init()
    {
        // Drops replies and recorded boxes of the test before, so back() and messages() speak of
        // the current test alone.
        dialogs().clear();
        m_services.shell.clear();
        m_p = std::make_unique<SheetProject>();
        m_form = std::make_unique<TRelationForm>();
        // The project comes first, as the dialog refers to it. The list is filled only by
        // FormShow(), so a test can still add types before that.
        m_form->SetProject(&m_p->project);
    }
    void cleanup()
    {
        // No box may have appeared without a prepared reply, and no prepared reply may be left
        // over. This also catches a question that should have been asked and was not.
        QCOMPARE(dialogs().unanswered(), 0);
        QVERIFY(dialogs().allAnswersUsed());
        // The dialog goes before the project it refers to.
        m_form.reset();
        m_p.reset();
    }

    // The types are created out of order on purpose, so neither the sorting nor the link from row
    // to type can come out right by chance.
    void listsEveryTypeSortedAndReferringToIt()
    {
        TRelationItem *leads = m_p->relation("leads to");
        TRelationItem *beta = m_p->relation("Beta");
        TRelationItem *assumes = m_p->relation("assumes");
        TRelationItem *alpha = m_p->relation("alpha");
        m_form->FormShow();
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Relation Type Maintenance"));
        QCOMPARE(m_form->size(), QSize(340, 189));
        QCOMPARE(
            m_form->LV_Relations->horizontalHeaderItem(0)->text(), QStringLiteral("Relation type"));
        QCOMPARE(m_form->LV_Relations->columnWidth(0), 335);
        QCOMPARE(m_form->LV_Relations->selectionMode(), QAbstractItemView::ExtendedSelection);
        // Sorted without regard to case: a comparison by character code would put Beta before
        // alpha.
        QCOMPARE(captions(*m_form),
            (QStringList { QStringLiteral("alpha"), QStringLiteral("assumes"),
                QStringLiteral("Beta"), QStringLiteral("leads to") }));
        // Same order as the captions above, but compared by pointer, to show that sorting moved
        // each entry together with its type.
        const TRelationItem *expected[] = { alpha, assumes, beta, leads };
        for (int row = 0; row < 4; ++row)
            QCOMPARE(m_form->EntryRelation(row), expected[row]);
    }

    // A dialog without SetProject must raise an error from exec() before it becomes visible.
    void withoutAProjectNothingIsShown()
    {
        TRelationForm form;
        try {
            form.exec();
            // Reached only if exec() returns normally, which would mean the missing project went
            // unnoticed.
            QFAIL("no error raised");
        } catch (const EInternalError &error) {
            QCOMPARE(QString::fromLatin1(error.what()),
                QStringLiteral("TRelationForm: Member not initialized..."));
        }
        QVERIFY(!form.isVisible());
    }

    void addAsksForAName_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        const QStringList before { QStringLiteral("leads to") };
        QTest::newRow("confirmed")
            << true << QStringLiteral("assumes")
            << QStringList { QStringLiteral("assumes"), QStringLiteral("leads to") };
        // An empty reply still counts as confirmed and adds an entry without a name, which sorts
        // to the front. Only cancelling adds nothing.
        QTest::newRow("empty name")
            << true << QString() << QStringList { QString(), QStringLiteral("leads to") };
        // The omega has no place in the code page, so the list shows the question mark that would
        // be stored.
        QTest::newRow("outside the code page")
            << true << QStringLiteral("\u03a9 mega")
            << QStringList { QStringLiteral("? mega"), QStringLiteral("leads to") };
        QTest::newRow("cancelled") << false << QString() << before;
    }
    void addAsksForAName()
    {
        QFETCH(bool, confirmed);
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        m_p->relation("leads to");
        m_form->FormShow();
        if (confirmed)
            dialogs().reply(typed);
        else
            dialogs().cancel();
        // The click runs the input box to its end, which is why the reply is queued before it.
        m_form->BTN_AddClick();
        const auto &shown = dialogs().shown().back();
        QCOMPARE(shown.kind, ScriptedDialogService::Kind::Input);
        QCOMPARE(shown.title, QStringLiteral("Create new relation"));
        QCOMPARE(shown.text, QStringLiteral("Relation type "));
        QCOMPARE(shown.preset, QStringLiteral("New Relation"));
        QCOMPARE(captions(*m_form), expected);
        // Pending until confirmed: the project has only its one type.
        QCOMPARE(m_p->project.RelationCount(), 1);
        // A pending entry has no relation type behind it, so its pointer is null. In the cancelled
        // row the first caption is an existing type, hence the condition.
        if (confirmed)
            QVERIFY(!m_form->EntryRelation(rowOf(*m_form, expected.first())));
    }

    // Mixes one rename with two additions and checks that they are applied together and undone
    // together.
    void okAppliesRenamesAndAdditionsInListOrderAsOneStep()
    {
        TRelationItem *leads = m_p->relation("leads to");
        TRelationItem *assumes = m_p->relation("assumes");
        // Creating the two types above must not count as a change, or the check of IsModified()
        // after the click would prove nothing.
        m_p->project.SetModified(false);
        m_form->FormShow();
        dialogs().reply(QStringLiteral("zeta"));
        m_form->BTN_AddClick();
        dialogs().reply(QStringLiteral("beta"));
        m_form->BTN_AddClick();
        // Looked up by the old caption; from here on the entry is found as "causes", at a
        // different row.
        m_form->LV_Relations->item(rowOf(*m_form, QStringLiteral("leads to")), 0)
            ->setText(QStringLiteral("causes"));
        QCOMPARE(captions(*m_form),
            (QStringList { QStringLiteral("assumes"), QStringLiteral("beta"),
                QStringLiteral("causes"), QStringLiteral("zeta") }));
        const size_t steps = m_p->project.History().Count();
        // Shown first so that the check for a closed dialog after the click has something to
        // detect.
        m_form->show();
        m_form->BTN_OkClick();
        QCOMPARE(m_form->result(), int(QDialog::Accepted));
        QVERIFY(!m_form->isVisible());
        // The same object as before carries the new caption: a rename changes the type in place,
        // so links that use it keep it.
        QCOMPARE(leads->Caption(), std::string("causes"));
        QCOMPARE(assumes->Caption(), std::string("assumes"));
        // The new types are created in the list's order.
        QCOMPARE(projectCaptions(m_p->project),
            (QStringList { QStringLiteral("causes"), QStringLiteral("assumes"),
                QStringLiteral("beta"), QStringLiteral("zeta") }));
        QVERIFY(m_p->project.IsModified());
        // One rename and two new types make one step, so a single undo below restores both old
        // names and removes both additions.
        QCOMPARE(m_p->project.History().Count(), steps + 1);
        m_p->project.History().Undo();
        QCOMPARE(projectCaptions(m_p->project),
            (QStringList { QStringLiteral("leads to"), QStringLiteral("assumes") }));
        m_p->project.History().Redo();
        QCOMPARE(m_p->project.RelationCount(), 4);
        // The pointer taken at the start still refers to the renamed type after undo and redo.
        QCOMPARE(leads->Caption(), std::string("causes"));
    }

    void similarNamesAreRefused_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("renamed"); // the existing type in place; empty: unchanged
        QTest::addColumn<QString>("added");
        QTest::addColumn<bool>("refused");
        // Names that differ only in case are accepted, although the list sorts them as equal.
        QTest::newRow("Friend, friend") << "Friend" << QString() << "friend" << false;
        QTest::newRow("Friend, Friend") << "Friend" << QString() << "Friend" << true;
        // Leaves the last name null, so this row changes an existing type and adds none.
        QTest::newRow("renamed to another's caption") << "leads to"
                                                      << "Friend" << QString() << true;
        // Blanks are not trimmed before the comparison, so the two names count as different.
        QTest::newRow("trailing blank") << "Friend" << QString() << "Friend " << false;
        // Both are stored as "?": they would be the same caption in the file.
        QTest::newRow("two characters outside the code page")
            << "\u03a9" << QString() << "\u0416" << true;
    }
    void similarNamesAreRefused()
    {
        QFETCH(QString, existing);
        QFETCH(QString, renamed);
        QFETCH(QString, added);
        QFETCH(bool, refused);
        // Every row starts with this type; a second one is created only when the row names
        // another.
        m_p->relation("Friend");
        if (existing != QLatin1String("Friend"))
            m_p->relation(CodePage::fromQString(existing));
        m_p->project.SetModified(false);
        m_form->FormShow();
        if (!renamed.isEmpty())
            m_form->LV_Relations->item(rowOf(*m_form, existing), 0)->setText(renamed);
        // Tests for null and not for empty, because an empty name is a valid thing to add while
        // null means that the row adds nothing.
        if (!added.isNull()) {
            dialogs().reply(added);
            m_form->BTN_AddClick();
        }
        const QStringList before = projectCaptions(m_p->project);
        const size_t steps = m_p->project.History().Count();
        m_form->show();
        // Only a refusal shows a message. Preparing a reply in the other case would make cleanup()
        // fail.
        if (refused)
            dialogs().answer(Answer::Ok);
        m_form->BTN_OkClick();
        if (refused) {
            QCOMPARE(dialogs().messages().back(),
                QStringLiteral("There are relation types with similar names..."));
            // A refusal keeps the dialog open with the entries as they are, and the project, its
            // history and its modified flag stay untouched.
            QVERIFY(m_form->isVisible());
            QCOMPARE(projectCaptions(m_p->project), before);
            QCOMPARE(m_p->project.History().Count(), steps);
            QVERIFY(!m_p->project.IsModified());
        } else {
            QVERIFY(!m_form->isVisible());
            QCOMPARE(m_form->result(), int(QDialog::Accepted));
            // Both accepted rows add one name and rename nothing.
            QCOMPARE(m_p->project.RelationCount(), before.size() + 1);
        }
    }

    // Selects three unused types and a used one together: the unused ones go, and the used one
    // stays with a message.
    void deleteTakesUnusedTypesAtOnceAndRefusesUsedOnes()
    {
        TNoteItem *a = m_p->note("a", 10, 10);
        TNoteItem *b = m_p->note("b", 300, 10);
        TNoteItem *c = m_p->note("c", 10, 300);
        TRelationItem *used = m_p->relation("leads to");
        m_p->link(a, b, used);
        m_p->link(b, c, used);
        m_p->relation("assumes");
        m_p->relation("consists of");
        m_p->relation("part of");
        TRelationItem *kept = m_p->relation("unselected");
        m_form->FormShow();
        select(*m_form,
            { QStringLiteral("assumes"), QStringLiteral("consists of"), QStringLiteral("leads to"),
                QStringLiteral("part of") });
        const size_t steps = m_p->project.History().Count();
        // One reply is enough for four selected entries, since unused types are deleted without a
        // question.
        dialogs().answer(Answer::Ok);
        m_form->BTN_DeleteClick();
        QCOMPARE(dialogs().messages(),
            QStringList { QStringLiteral("Relation \"leads to\" is still used by 2 link(s)") });
        QCOMPARE(captions(*m_form),
            (QStringList { QStringLiteral("leads to"), QStringLiteral("unselected") }));
        QCOMPARE(projectCaptions(m_p->project),
            (QStringList { QStringLiteral("leads to"), QStringLiteral("unselected") }));
        // The refused type keeps both of its links, the number given in the message.
        QCOMPARE(used->LinkCount(), 2);
        // After the deletions the untouched type has moved up to row 1 and the row still refers to
        // it.
        QCOMPARE(m_form->EntryRelation(1), kept);
        // Each deletion is a step of its own, and leaving without "&Ok" keeps them deleted.
        QCOMPARE(m_p->project.History().Count(), steps + 3);
        m_form->reject();
        QCOMPARE(m_p->project.RelationCount(), 2);
        // Takes back the last of the three deletions only. It is "assumes" that returns, the
        // topmost selected row, so the rows were deleted from the bottom up. It returns to its old
        // place between the other two.
        m_p->project.History().Undo();
        QCOMPARE(projectCaptions(m_p->project),
            (QStringList { QStringLiteral("leads to"), QStringLiteral("assumes"),
                QStringLiteral("unselected") }));
    }

    // Renames the entry in the list without confirming and then tries to delete it. The message
    // quotes the project's name for the type, not the one on screen.
    void usageMessageNamesTheStoredCaption()
    {
        TNoteItem *a = m_p->note("a", 10, 10);
        TNoteItem *b = m_p->note("b", 300, 10);
        m_p->link(a, b, m_p->relation("leads to"));
        m_form->FormShow();
        m_form->LV_Relations->item(0, 0)->setText(QStringLiteral("causes"));
        select(*m_form, { QStringLiteral("causes") });
        dialogs().answer(Answer::Ok);
        m_form->BTN_DeleteClick();
        QCOMPARE(dialogs().messages(),
            QStringList { QStringLiteral("Relation \"leads to\" is still used by 1 link(s)") });
        // The refusal leaves the unconfirmed rename in the list.
        QCOMPARE(captions(*m_form), QStringList { QStringLiteral("causes") });
    }

    // Entries not yet in the project are the one case where deletion asks first.
    void pendingEntriesAreDeletedOnlyWhenConfirmed_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("yes") << Answer::Yes << QStringList { QStringLiteral("leads to") };
        QTest::newRow("no") << Answer::No
                            << QStringList { QStringLiteral("leads to"), QStringLiteral("new") };
    }
    void pendingEntriesAreDeletedOnlyWhenConfirmed()
    {
        QFETCH(Answer, answer);
        QFETCH(QStringList, expected);
        m_p->relation("leads to");
        m_form->FormShow();
        dialogs().reply(QStringLiteral("new"));
        m_form->BTN_AddClick();
        select(*m_form, { QStringLiteral("new") });
        // Taken after the entry was added, and it must be the same for either answer, because a
        // pending entry never reached the project.
        const size_t steps = m_p->project.History().Count();
        dialogs().answer(answer);
        m_form->BTN_DeleteClick();
        const auto &asked = dialogs().shown().back();
        QCOMPARE(asked.text, QStringLiteral("Delete relation type ?"));
        QCOMPARE(asked.icon, DialogService::Icon::Confirmation);
        QCOMPARE(asked.buttons, DialogService::Buttons::YesNo);
        QCOMPARE(captions(*m_form), expected);
        QCOMPARE(m_p->project.History().Count(), steps);
        QCOMPARE(m_p->project.RelationCount(), 1);
    }

    // Without a selection the click gives a message and deletes nothing, even when the project has
    // just one type.
    void deleteWithoutSelection()
    {
        m_p->relation("leads to");
        m_form->FormShow();
        m_form->LV_Relations->clearSelection();
        dialogs().answer(Answer::Ok);
        m_form->BTN_DeleteClick();
        QCOMPARE(dialogs().messages(), QStringList { QStringLiteral("No relation selected !") });
        QCOMPARE(m_p->project.RelationCount(), 1);
    }

    // Runs the dialog twice with exec(): the first time it is closed with changes pending, the
    // second time it must show only what the project holds.
    void closeBoxCreatesNothingAndTheNextShowingStartsAfresh()
    {
        TRelationItem *leads = m_p->relation("leads to");
        m_p->project.SetModified(false);
        const size_t steps = m_p->project.History().Count();
        QStringList seen;
        // exec() does not return until the dialog closes, so the steps are queued beforehand and
        // run inside its event loop. Capturing locals by reference works because exec() returns
        // before they go out of scope.
        QTimer::singleShot(0, m_form.get(), [&] {
            dialogs().reply(QStringLiteral("one"));
            m_form->BTN_AddClick();
            dialogs().reply(QStringLiteral("two"));
            m_form->BTN_AddClick();
            m_form->LV_Relations->item(rowOf(*m_form, QStringLiteral("leads to")), 0)
                ->setText(QStringLiteral("causes"));
            // Recorded while the dialog is open, to prove that the changes were really there
            // before closing dropped them.
            seen = captions(*m_form);
            m_form->close();
        });
        QCOMPARE(m_form->exec(), int(QDialog::Rejected));
        QCOMPARE(seen,
            (QStringList {
                QStringLiteral("causes"), QStringLiteral("one"), QStringLiteral("two") }));
        QCOMPARE(m_p->project.RelationCount(), 1);
        QCOMPARE(leads->Caption(), std::string("leads to"));
        QVERIFY(!m_p->project.IsModified());
        QCOMPARE(m_p->project.History().Count(), steps);

        QTimer::singleShot(0, m_form.get(), [&] {
            seen = captions(*m_form);
            m_form->BTN_OkClick();
        });
        QCOMPARE(m_form->exec(), int(QDialog::Accepted));
        // Neither of the two additions nor the rename has survived from the first showing.
        QCOMPARE(seen, QStringList { QStringLiteral("leads to") });
    }

    // Return ends an edit in the list but must not press a button of the dialog, as it easily does
    // in a Qt dialog with a default button.
    void inPlaceEditStaysSortedAndReturnPressesNoButton()
    {
        m_p->relation("assumes");
        m_p->relation("leads to");
        m_form->FormShow();
        m_form->show();
        QApplication::setActiveWindow(m_form.get());
        // The editor is found through the focus widget below, which Qt reports only once the
        // window is active.
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QTableWidget *list = m_form->LV_Relations;
        list->setFocus();
        list->setCurrentCell(0, 0);
        QTest::keyClick(list, Qt::Key_F2);
        // F2 opens the cell's editor and gives it the keyboard, so the focus widget is that
        // editor.
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("zeta"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Lets the events left from closing the editor run before the list is read.
        QCoreApplication::processEvents();
        QVERIFY(m_form->isVisible());
        QCOMPARE(captions(*m_form),
            (QStringList { QStringLiteral("leads to"), QStringLiteral("zeta") }));
        // The rename shows in the list, but the project keeps the old name until the dialog is
        // confirmed.
        QCOMPARE(m_p->project.Relation(0)->Caption(), std::string("assumes"));
        // Nor does Return in the list itself (no question asked, nothing applied).
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(m_form->isVisible());
        QVERIFY(dialogs().shown().empty());

        // An edit still open when "&Ok" is pressed counts.
        list->setCurrentCell(0, 0);
        list->editItem(list->item(0, 0));
        // Return closed the first editor, so the pointer is fetched anew, this time from the cell
        // that editItem opened.
        editor = qobject_cast<QLineEdit *>(list->indexWidget(list->currentIndex()));
        QVERIFY(editor);
        editor->setText(QStringLiteral("causes"));
        m_form->BTN_OkClick();
        QVERIFY(!m_form->isVisible());
        // Row 0 was "leads to" by then, since "assumes" had become "zeta" and moved down. The
        // project keeps its own order, so the type created first comes first.
        QCOMPARE(projectCaptions(m_p->project),
            (QStringList { QStringLiteral("zeta"), QStringLiteral("causes") }));
    }

    void helpOpensItsPage()
    {
        m_form->BTN_HelpClick();
        // init() emptied the recorded calls, so the one found here comes from this click.
        QCOMPARE(m_services.shell.calls().size(), size_t(1));
        // Only the end of the path is compared, as the directory in front depends on where the
        // program runs.
        QVERIFY(m_services.shell.calls().front().target.endsWith(
            QStringLiteral("html/createrelationtype.htm")));
    }

    // Compares pictures of a sheet that was open during the rename with one opened afterwards.
    void sheetWindowsAndLinkDialogsShowARenameAtOnce()
    {
        TNoteItem *a = m_p->note("a", 100, 100);
        TNoteItem *b = m_p->note("b", 500, 100);
        TRelationItem *type = m_p->relation("leads to");
        m_p->link(a, b, type);
        // Declared before the windows that are given its address, so it is destroyed after them.
        FakeSheetHost host;
        auto open = [&] {
            auto w = std::make_unique<TDrawSheet>(&host);
            w->resize(800, 600);
            w->OpenSheet(&m_p->project, m_p->sheet);
            w->show();
            // Only warns, because QVERIFY would return without a value, which this lambda cannot
            // do.
            if (!QTest::qWaitForWindowExposed(w.get()))
                qWarning("sheet window not exposed");
            return w;
        };
        const std::unique_ptr<TDrawSheet> window = open();
        const QImage before = window->PB_Sheet->grab().toImage();

        m_form->FormShow();
        m_form->LV_Relations->item(0, 0)->setText(QStringLiteral("is followed by"));
        m_form->show();
        m_form->BTN_OkClick();
        QCoreApplication::processEvents();
        const QImage after = window->PB_Sheet->grab().toImage();
        // Shows that the caption is visible in the picture at all; otherwise the comparison with
        // the new window could pass without any redraw.
        QVERIFY(after != before);
        const std::unique_ptr<TDrawSheet> fresh = open();
        // A window opened after the rename has no old state, so equal pictures mean that the open
        // one was redrawn completely.
        QCOMPARE(after, fresh->PB_Sheet->grab().toImage());

        TNewLinkForm dialog;
        dialog.Setup(&m_p->project, a, m_p->sheet, b);
        // The only type is preselected in a new link dialog, so its current text must be the new
        // name.
        QCOMPARE(dialog.CB_LinkType->currentText(), QStringLiteral("is followed by"));
    }

    // Opens a note window at each end of one link, since the type's name appears in the source's
    // list of outgoing links and in the target's list of incoming ones.
    void openNoteWindowsShowARenameInTheirLinkLists()
    {
        TNoteItem *a = m_p->note("a", 100, 100);
        TNoteItem *b = m_p->note("b", 500, 100);
        m_p->link(a, b, m_p->relation("leads to"));
        auto open = [&](TNoteItem *item) {
            auto w = std::make_unique<TNotePrp>();
            w->SetProject(&m_p->project);
            w->ShowItem(item);
            w->show();
            return w;
        };
        const auto from = open(a);
        const auto to = open(b);
        // Column 1 of a link's row holds the caption of its relation type.
        QCOMPARE(from->LV_LinksTo->topLevelItem(0)->text(1), QStringLiteral("leads to"));
        QCOMPARE(to->LV_LinksFrom->topLevelItem(0)->text(1), QStringLiteral("leads to"));

        m_form->FormShow();
        m_form->LV_Relations->item(rowOf(*m_form, QStringLiteral("leads to")), 0)
            ->setText(QStringLiteral("is followed by"));
        m_form->show();
        m_form->BTN_OkClick();
        // QTRY_COMPARE keeps running the event loop until the text matches or time runs out, so
        // the windows may update after the click has returned.
        QTRY_COMPARE(from->LV_LinksTo->topLevelItem(0)->text(1), QStringLiteral("is followed by"));
        QTRY_COMPARE(to->LV_LinksFrom->topLevelItem(0)->text(1), QStringLiteral("is followed by"));

        // An undo from elsewhere brings the old name back.
        m_p->project.History().Undo();
        QTRY_COMPARE(from->LV_LinksTo->topLevelItem(0)->text(1), QStringLiteral("leads to"));
    }

private:
    ScriptedDialogService &dialogs() { return m_services.dialogs; }

    // Members are destroyed in reverse order: the dialog first, then the project it refers to, and
    // the services last.
    PropertyTestServices m_services;
    std::unique_ptr<SheetProject> m_p;
    std::unique_ptr<TRelationForm> m_form;
};

// As the test class is defined in this source file, the moc output has to be included after it.
QTEST_MAIN(TestRelationForm)
#include "tst_relationfrm.moc"
