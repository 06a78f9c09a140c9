/*
 * Drives the property windows over small projects built in memory and compares what they show,
 * drag, open and write back. A test sets a window's Project where it needs one, calls ShowItem to
 * load an item, and then reads the window's labels, list or caption editor. Transfer(true) commits
 * and Transfer(false) loads again. A fake host, installed before each test, counts in syncs how
 * often a commit reached it, so a test can tell a real write from a commit that changed nothing.
 * Items are deleted or renamed directly in the project to see how windows that are already open
 * respond.
 */
#include "FakePropertyHost.h"
#include "QuietPlatform.h"

#include "model/Container.h"
#include "properties/AttachPoolProp.h"
#include "properties/AttachmentProp.h"
#include "properties/CaptionProp.h"
#include "properties/ContainerProp.h"
#include "properties/NotePoolProp.h"
#include "properties/NoteProp.h"
#include "properties/PropertyWindows.h"
#include "properties/SheetPoolProp.h"
#include "properties/SheetProp.h"
#include "widgets/DragObjects.h"
#include "widgets/NavIcons.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

/** Two sheets, three notes (one standing for the second sheet), a link and two attachments. */
struct Project
{
    // Holds every item the pointers below refer to, so they are valid only as long as this struct
    // lives.
    TContainer c;
    TSheetItem *plan;
    TSheetItem *ideas;
    TNoteItem *alpha;
    TNoteItem *beta;
    TNoteItem *aggregation;
    TAttachItem *file;
    TAttachItem *web;

    // Builds each item from a template struct that is reused and changed between calls, so the
    // order of the assignments decides which item gets which value.
    Project()
    {
        c.FileName = "/projects/Ideas.brx";
        TSheet sheet = DefaultSheet;
        sheet.Caption = "Plan";
        plan = c.NewSheet(sheet);
        sheet.Caption = "Ideas";
        ideas = c.NewSheet(sheet);
        TNote note = DefaultNote;
        note.Caption = "Alpha";
        alpha = c.NewNote(note);
        note.Caption = "Beta";
        beta = c.NewNote(note);
        note.Caption = "Ideas";
        // Changed only after Alpha and Beta are made, so those two stay ordinary notes and the
        // third alone refers to a sheet.
        note.Kind = 0;
        note.Sheet = ideas;
        aggregation = c.NewNote(note);
        TRelation relation = DefaultRelation;
        TLink link = DefaultLink;
        link.Sheet = plan;
        link.FromNote = alpha;
        link.ToNote = beta;
        // The type is created while the link is being filled in, which leaves the project with one
        // relation type and one link.
        link.Relation = c.NewRelation(relation);
        c.NewLink(link);
        TAttachment attachment = DefaultAttachment;
        attachment.Note = alpha;
        attachment.Caption = "File";
        file = c.NewAttachment(attachment);
        attachment.Caption = "Web";
        attachment.Target = "https://example.org/";
        attachment.AttachKind = 1;
        // Still carries Note = alpha from the first attachment, so both attachments belong to the
        // same note.
        web = c.NewAttachment(attachment);
    }
};

// Reads the texts through the list's model, in row order, so a test sees what the user would see
// and not what the pool holds.
QStringList entries(const TPoolPrp &window)
{
    QStringList texts;
    for (int i = 0; i < window.LV_Contents->EntryCount(); ++i)
        texts << window.LV_Contents->Entry(i).data().toString();
    return texts;
}

/** The icon an entry shows, as drawn at 16 by 16. */
QImage entryIcon(const TPoolPrp &window, int row)
{
    // Reading the decoration role is what makes the window look up the icon. The common size of 16
    // by 16 lets results be compared pixel by pixel.
    return window.LV_Contents->Entry(row)
        .data(Qt::DecorationRole)
        .value<QIcon>()
        .pixmap(16, 16)
        .toImage();
}

} // namespace

// Qt Test runs init() and cleanup() around every test and every data row, so no test inherits
// another's host or count.
class TestPropertyForm : public QObject
{
    Q_OBJECT

    FakePropertyHost m_host;

private slots:
    void initTestCase() { quietOffscreenPlatform(); }
    void init()
    {
        // The host object is shared by all tests; without this the counts of earlier commits would
        // carry over.
        m_host.syncs = 0;
        TPropertyFrm::SetHost(&m_host);
    }
    // The host is set for the class and not for one window, so it is taken away again before the
    // next test installs it.
    void cleanup() { TPropertyFrm::SetHost(nullptr); }

    // One window shows two projects in turn, so the second set of numbers also proves that nothing
    // of the first is left.
    void statisticsOfANewAndAFilledProject()
    {
        TContainer empty;
        TContainerPrp window;
        window.ShowItem(&empty);
        for (QLabel *label : { window.LB_NumSheets, window.LB_NumNotes, window.LB_NumRelations,
                 window.LB_NumAttach })
            QCOMPARE(label->text(), QStringLiteral("0"));
        QCOMPARE(window.InfoText(), QStringLiteral("Project - Noname.brx"));
        // GetItem returns a reference that compares equal to one built from the same pointer, so
        // identity is tested and not content.
        QCOMPARE(window.GetItem(), TItemRef(&empty));

        Project p;
        window.ShowItem(&p.c);
        QCOMPARE(window.LB_NumSheets->text(), QStringLiteral("2"));
        QCOMPARE(window.LB_NumNotes->text(), QStringLiteral("3"));
        QCOMPARE(window.LB_NumRelations->text(), QStringLiteral("1")); // links, not types
        QCOMPARE(window.LB_NumAttach->text(), QStringLiteral("2"));
        QCOMPARE(window.InfoText(), QStringLiteral("Project - /projects/Ideas.brx"));
        // The path is the file system's bytes, shown as such (not read as project text).
        p.c.FileName = "/Projets \xC3\xA9/\xE9\xA0\x85\xE7\x9B\xAE/Ideas.brx";
        window.ShowItem(&p.c);
        // The path above is written as UTF-8 bytes: C3 A9 must come out as the one character
        // U+00E9, not as two.
        QCOMPARE(
            window.InfoText(), QStringLiteral("Project - /Projets \u00E9/\u9805\u76EE/Ideas.brx"));
        // Showing the same project again reloads it; a commit changes nothing.
        p.c.NewSheet(DefaultSheet);
        window.ShowItem(&p.c);
        // The two sheets of the project plus the one just added; the window holds the old count
        // until it is shown again.
        QCOMPARE(window.LB_NumSheets->text(), QStringLiteral("3"));
        window.Transfer(true);
        // The statistics have nothing to edit, so committing them must not make the host redraw
        // anything.
        QCOMPARE(m_host.syncs, 0);
    }

    // Covers the sheet and note lists: title, the single Name column, row order, icons and
    // reloading.
    void listsShowTheirPools()
    {
        Project p;
        TSheetPoolPrp sheets;
        sheets.Project = &p.c;
        sheets.ShowItem(&p.c.Sheets());
        QCOMPARE(sheets.InfoText(), QStringLiteral("Project Sheets"));
        // Rows follow the order in which the sheets were created; sorting by name would put Ideas
        // first.
        QCOMPARE(entries(sheets), QStringList({ QStringLiteral("Plan"), QStringLiteral("Ideas") }));
        QCOMPARE(sheets.LV_Contents->model()->headerData(0, Qt::Horizontal).toString(),
            QStringLiteral("Name"));
        QCOMPARE(sheets.LV_Contents->model()->columnCount(), 1);
        QCOMPARE(sheets.LV_Contents->columnWidth(0), 250);
        QCOMPARE(sheets.GetItem(), TItemRef(&p.c.Sheets()));

        TNotePoolPrp notes;
        notes.Project = &p.c;
        notes.ShowItem(&p.c.Notes());
        QCOMPARE(notes.InfoText(), QStringLiteral("Project Notes"));
        QCOMPARE(entries(notes).size(), 3);
        // The aggregation note carries the sheet icon.
        const QImage sheetIcon = NavIcons::Image(NavIcons::Sheet).toImage();
        const QImage noteIcon = NavIcons::Image(NavIcons::Note).toImage();
        // Row 2 is the third note created, the one whose Sheet is set; row 0 is the plain note
        // Alpha.
        QCOMPARE(entryIcon(notes, 2), sheetIcon);
        QCOMPARE(entryIcon(notes, 0), noteIcon);

        // Reloading empties the list first.
        notes.ShowItem(&p.c.Notes());
        // A load that appended to the old rows would give 6 here.
        QCOMPARE(entries(notes).size(), 3);
        notes.Transfer(true);
        QCOMPARE(m_host.syncs, 0);
    }

    // Follows one attachment while its file exists, is deleted and comes back, and checks the
    // window's icon list at each stage, since file icons are appended behind the common ones.
    void attachmentIconsFollowTheFiles()
    {
        Project p;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.txt"));
        {
            // The inner block closes the file at its end, so the text is on disk before any icon
            // is looked up.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("text");
        }
        p.file->SetTarget(path.toStdString());
        TAttachPoolPrp window;
        window.Project = &p.c;
        window.ShowItem(&p.c.Attachments());
        QCOMPARE(window.InfoText(), QStringLiteral("Project Attachments"));
        QCOMPARE(entries(window), QStringList({ QStringLiteral("File"), QStringLiteral("Web") }));
        // An entry's icon is looked up when it is drawn: the file's own icon is appended then.
        QCOMPARE(window.IL_Property.size(), NavIcons::Count);
        const QImage attachmentIcon = NavIcons::Image(NavIcons::Attachment).toImage();
        // The web attachment uses a common icon. The size checked after the next entry is drawn
        // shows that this one appended nothing.
        QCOMPARE(entryIcon(window, 1), attachmentIcon);
        const QImage fileIcon = entryIcon(window, 0);
        QCOMPARE(window.IL_Property.size(), NavIcons::Count + 1); // the file's own icon
        // The new icon goes to the end, which leaves the positions of the common icons as they
        // were.
        QCOMPARE(fileIcon, window.IL_Property.last().pixmap(16, 16).toImage());
        QVERIFY(fileIcon != attachmentIcon);

        // Neither drawing again nor reloading piles up icons; a deleted file falls back to the
        // attachment icon after the next load.
        for (int i = 0; i < 2; ++i) {
            // A load drops the appended icon and drawing adds it once more. The second draw in
            // each round has to reuse it, or the size would reach Count + 2.
            window.Transfer(false);
            QCOMPARE(entryIcon(window, 0), fileIcon);
            QCOMPARE(entryIcon(window, 0), fileIcon);
            QCOMPARE(window.IL_Property.size(), NavIcons::Count + 1);
        }
        QVERIFY(QFile::remove(path));
        window.Transfer(false);
        QCOMPARE(entryIcon(window, 0), attachmentIcon);
        // With the file gone there is no icon of its own to append, so the list is back to the
        // common ones.
        QCOMPARE(window.IL_Property.size(), NavIcons::Count);
        // A new target is looked at again without a load: the entry is told of the change.
        p.file->SetTarget(dir.filePath(QStringLiteral("gone.txt")).toStdString());
        {
            // Made again while the attachment points elsewhere, so the next SetTarget is a real
            // change of target. The file is empty this time, yet the same icon is expected.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        p.file->SetTarget(path.toStdString());
        QCOMPARE(entryIcon(window, 0), fileIcon);
    }

    // Checks for each kind of list that the drag object has the matching type and holds the
    // selected items.
    void listDragsCarryTheSelection()
    {
        Project p;
        TNotePoolPrp notes;
        notes.Project = &p.c;
        notes.ShowItem(&p.c.Notes());
        for (int i = 0; i < 3; ++i)
            notes.LV_Contents->SetEntrySelected(i, true);
        // The caller owns the drag object, as no real drag is started that would take it over.
        std::unique_ptr<QMimeData> data(notes.LV_Contents->CreateDragObject());
        auto *drag = TDragObject::From<TDragNotes>(data.get());
        QVERIFY(drag);
        QCOMPARE(drag->Count(), 3);
        // The items come in row order, so the third one is the aggregation note itself and not the
        // sheet it stands for.
        QCOMPARE(drag->Item(2), p.aggregation);
        QCOMPARE(drag->SourceForm, &notes);

        TSheetPoolPrp sheets;
        sheets.ShowItem(&p.c.Sheets());
        sheets.LV_Contents->SetEntrySelected(1, true);
        // This frees the notes drag, so the pointer drag must not be used from here on.
        data.reset(sheets.LV_Contents->CreateDragObject());
        QVERIFY(TDragObject::From<TDragSheets>(data.get()));
        QCOMPARE(TDragObject::From<TDragSheets>(data.get())->Item(0), p.ideas);

        TAttachPoolPrp attachments;
        attachments.ShowItem(&p.c.Attachments());
        // A list with entries but no selection still yields a drag object, with a count of 0; the
        // empty list further down yields null.
        data.reset(attachments.LV_Contents->CreateDragObject());
        QVERIFY(TDragObject::From<TDragAttach>(data.get()));
        QCOMPARE(TDragObject::From<TDragAttach>(data.get())->Count(), 0); // nothing selected

        TContainer empty;
        TSheetPoolPrp none;
        none.ShowItem(&empty.Sheets());
        QVERIFY(!none.LV_Contents->CreateDragObject()); // an empty list starts no drag
        QVERIFY(!none.LV_Contents->acceptDrops());
    }

    // Calls OpenSelected directly in place of a mouse double click, and finds the opened windows
    // as children of the list window.
    void doubleClickOpensFloatingWindows()
    {
        Project p;
        QWidget owner;
        TNotePoolPrp notes(&owner);
        notes.Project = &p.c;
        notes.ShowItem(&p.c.Notes());
        notes.LV_Contents->SetEntrySelected(2, true); // the aggregation note
        notes.OpenSelected();
        auto windows = notes.findChildren<TCaptionPrp *>();
        QCOMPARE(windows.size(), 1);
        TCaptionPrp *window = windows.front();
        QVERIFY(window->isWindow());
        QVERIFY(window->isVisible());
        // Opening a note that stands for a sheet shows the sheet, so the window's item differs
        // from the selected entry.
        QCOMPARE(window->GetItem(), TItemRef(p.ideas)); // the sheet it stands for
        QCOMPARE(window->ED_Caption->text(), QStringLiteral("Ideas"));
        QCOMPARE(window->geometry(), QRect(0, 71, 250, 760));

        // A registered window kind is used instead of the caption window.
        int made = 0;
        // The registration outlives the list window and the lambda refers to the local counter, so
        // it has to be removed before this test returns.
        PropertyWindows::SetFactory(TItemRef::Kind::Note,
            [&made](QWidget *parent, TContainer *project, TItemRef item) -> TPropertyFrm * {
                ++made;
                auto *w = new TCaptionPrp;
                w->MakeFloating(parent);
                // The project is set before ShowItem, the same order the tests use for windows
                // they fill themselves.
                w->Project = project;
                w->ShowItem(item);
                return w;
            });
        // Without this the aggregation note would still be selected and would be opened a second
        // time.
        notes.LV_Contents->clearSelection();
        notes.LV_Contents->SetEntrySelected(0, true);
        notes.OpenSelected();
        QCOMPARE(made, 1);
        PropertyWindows::SetFactory(TItemRef::Kind::Note, nullptr);

        // An entry deleted meanwhile leaves the list and opens nothing.
        notes.LV_Contents->clearSelection();
        notes.LV_Contents->SetEntrySelected(1, true);
        p.beta->Delete();
        // The list was not loaded again: the deletion alone removed Beta's row, and its selection
        // went with it.
        QCOMPARE(entries(notes), QStringList({ QStringLiteral("Alpha"), QStringLiteral("Ideas") }));
        QVERIFY(notes.SelectedItems().empty());
        // Counted just before the call, so the test does not depend on how many windows were
        // opened above.
        const int before = static_cast<int>(notes.findChildren<TCaptionPrp *>().size());
        notes.OpenSelected();
        QCOMPARE(static_cast<int>(notes.findChildren<TCaptionPrp *>().size()), before);
    }

    // Deletes the item of an open window and checks that the next commit closes the window and
    // does not reach the host.
    void floatingWindowClosesWhenItsItemGoes()
    {
        Project p;
        QWidget owner;
        TCaptionPrp window;
        window.MakeFloating(&owner);
        window.Project = &p.c;
        window.ShowItem(TItemRef(p.beta));
        window.show();
        QVERIFY(window.isVisible());
        QVERIFY(!window.Closing);
        // Commits once while the note exists, so the count of 1 is the mark that later commits
        // must leave alone.
        window.Transfer(true);
        QCOMPARE(m_host.syncs, 1);

        p.beta->Delete();
        // Leaving the caption editor commits, which finds the note gone: the window closes
        // without writing anything or redrawing sheets.
        window.Transfer(true);
        QVERIFY(window.Closing);
        QVERIFY(!window.isVisible());
        QCOMPARE(m_host.syncs, 1);
        // Sent by hand to imitate the keyboard leaving the editor. A second commit on the closing
        // window must also do nothing.
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(window.ED_Caption, &out);
        QCOMPARE(m_host.syncs, 1);

        // Showing a live item clears Closing again.
        window.ShowItem(TItemRef(p.alpha));
        QVERIFY(!window.Closing);
        QCOMPARE(window.ED_Caption->text(), QStringLiteral("Alpha"));
    }

    // The counterpart of the test above: the item is deleted too, but the window was never given a
    // Project.
    void withoutProjectAWindowNeverClosesItself()
    {
        auto p = std::make_unique<Project>();
        TCaptionPrp window;
        window.ShowItem(TItemRef(p->plan));
        window.show();
        p->plan->Delete();
        // No project to ask, so nothing is checked (and nothing read: the caption stays).
        window.Transfer(true);
        QVERIFY(!window.Closing);
        QVERIFY(window.isVisible());
    }

    // A load replaces text that was typed but not committed, even when the item is the one already
    // shown.
    void showingTheSameItemReloads()
    {
        Project p;
        TCaptionPrp window;
        window.Project = &p.c;
        window.ShowItem(TItemRef(p.file));
        QCOMPARE(window.ED_Caption->text(), QStringLiteral("File"));
        // Works although the editor is read-only, since Qt applies that setting to the user's
        // input and not to setText.
        window.ED_Caption->setText(QStringLiteral("typed"));
        window.ShowItem(TItemRef(p.file));
        QCOMPARE(window.ED_Caption->text(), QStringLiteral("File"));
        // A caption window for a file attachment keeps to the common icons, unlike the attachment
        // list.
        QCOMPARE(window.IL_Property.size(), NavIcons::Count);
        QVERIFY(window.ED_Caption->isReadOnly());
    }

    // Loading an item must not pull the keyboard out of another field the user is typing in.
    void captionTakesTheKeyboardOnlyInItsOwnActiveWindow()
    {
        Project p;
        // Embedded in a window whose keyboard is elsewhere: showing an item leaves it there.
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        auto *elsewhere = new QLineEdit(&host);
        auto *page = new TCaptionPrp(&host);
        page->Project = &p.c;
        layout->addWidget(elsewhere);
        layout->addWidget(page);
        host.show();
        host.activateWindow();
        // Qt reports a focus widget only for an active window, so the focus checks below would
        // mean nothing before this.
        QVERIFY(QTest::qWaitForWindowActive(&host));
        elsewhere->setFocus();
        page->ShowItem(TItemRef(p.plan));
        QCOMPARE(QApplication::focusWidget(), elsewhere);

        // Floating and in the background: the caption waits as the window's focus child, which
        // Qt hands the keyboard when the window becomes active.
        auto *floating = new TCaptionPrp;
        floating->MakeFloating(&host);
        floating->Project = &p.c;
        floating->ShowItem(TItemRef(p.alpha));
        QCOMPARE(QApplication::focusWidget(), elsewhere);
        // This asks the floating window for its own focus child, which may be set while the
        // keyboard is in another window.
        QCOMPARE(floating->focusWidget(), floating->ED_Caption);
    }

    // A host that shows the window's item again some time after each change catches up when
    // the window is about to write back, before anything is written; a load does not ask.
    void aCommitLetsTheHostCatchUpFirst_data()
    {
        // One row for each window class that writes a caption; the test body picks the class by
        // this text.
        QTest::addColumn<QString>("kind");
        QTest::newRow("note") << QStringLiteral("note");
        QTest::newRow("sheet") << QStringLiteral("sheet");
        QTest::newRow("attachment") << QStringLiteral("attachment");
    }
    void aCommitLetsTheHostCatchUpFirst()
    {
        QFETCH(QString, kind);
        Project p;
        // Held by base class, since the steps after the setup are the same for all three kinds.
        std::unique_ptr<TPropertyFrm> window;
        // Reads the stored caption from the item and not from the editor, so it shows what was
        // really written.
        std::function<std::string()> caption;
        if (kind == QLatin1String("note")) {
            auto *note = new TNotePrp;
            // Note windows take the project through SetProject; the other two have the field set
            // directly. In each branch this precedes ShowItem.
            note->SetProject(&p.c);
            note->ShowItem(p.alpha);
            window.reset(note);
            caption = [&p] { return p.alpha->Caption(); };
        } else if (kind == QLatin1String("sheet")) {
            auto *sheet = new TSheetPrp;
            sheet->Project = &p.c;
            sheet->ShowItem(p.plan);
            window.reset(sheet);
            caption = [&p] { return p.plan->Caption(); };
        } else {
            auto *attachment = new TAttachPrp;
            attachment->Project = &p.c;
            attachment->ShowItem(p.file);
            window.reset(attachment);
            caption = [&p] { return p.file->Caption(); };
        }
        int asked = 0;
        // Plays the late host: it changes the editor at the moment the window asks.
        window->BeforeCommit = [&] {
            ++asked;
            window->ED_Caption->setText(QStringLiteral("Caught up"));
        };
        window->Transfer(false);
        QCOMPARE(asked, 0);
        window->Transfer(true);
        QCOMPARE(asked, 1);
        // The stored caption can match only if the window asked before it read its editor. Asking
        // afterwards would have written the old text.
        QCOMPARE(caption(), std::string("Caught up"));
    }

    // The caption editor has to follow the header bar's width whenever the window is resized.
    void captionEditorKeepsTheHeaderWidth()
    {
        Project p;
        TCaptionPrp window;
        window.Project = &p.c;
        window.ShowItem(TItemRef(p.alpha));
        window.show();
        // The widths go down and then up, so an editor that could only grow or only shrink would
        // be caught.
        for (int width : { 475, 300, 612 }) {
            window.resize(width, 200);
            // Lets pending layout and resize events run before the sizes are read.
            QApplication::processEvents();
            QCOMPARE(window.ED_Caption->width(), window.InfoBar->width());
            QCOMPARE(window.ED_Caption->geometry().topLeft(), QPoint(0, 2));
            QCOMPARE(window.ED_Caption->height(), 21);
        }
        QCOMPARE(window.InfoBar->height(), 25);
        // Hiding the window hides the caption editor.
        window.hide();
        // Qt's isHidden() stays false for a child that is merely inside a hidden parent, so the
        // editor must have been hidden itself.
        QVERIFY(window.ED_Caption->isHidden());
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included below it.
QTEST_MAIN(TestPropertyForm)
#include "tst_propertyform.moc"
