/*
 * Exercises the note and sheet lists against a live project: each test edits the project through
 * its edit layer or history, or changes the pool's view, then compares the rows shown with the
 * pool or with known rows. A fresh project with its own window is built for each test, so nothing
 * carries over except the property host, which is set before and cleared after each one. A model
 * tester stays attached to the note list throughout, so a wrongly announced row change fails the
 * test even when the final rows are right.
 */
#include "FakePropertyHost.h"
#include "QuietPlatform.h"

#include "model/Container.h"
#include "model/EditHistory.h"
#include "model/Pools.h"
#include "model/ProjectEdits.h"
#include "properties/CaptionProp.h"
#include "properties/NotePoolProp.h"
#include "properties/PoolListModel.h"
#include "properties/SheetPoolProp.h"
#include "widgets/NavIcons.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QObject>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

/** A project of 40 notes, "N0" to "N39", and one sheet, with the note list showing them. */
struct Listed
{
    // Members are destroyed in reverse order: the tester goes before the window whose model it
    // watches, and the window before the project it shows. Keep this declaration order.
    std::unique_ptr<TContainer> project = std::make_unique<TContainer>();
    std::vector<TNoteItem *> notes;
    TSheetItem *sheet = nullptr;
    TNotePoolPrp window;
    std::unique_ptr<QAbstractItemModelTester> tester;

    Listed()
    {
        sheet = project->NewSheet(DefaultSheet);
        for (int i = 0; i < 40; ++i) {
            TNote note = DefaultNote;
            note.Caption = "N" + std::to_string(i);
            notes.push_back(project->NewNote(note));
        }
        window.Project = project.get();
        window.resize(300, 400);
        window.ShowItem(&project->Notes());
        // Attached once the list is filled, so it watches what the edits do to the rows. In QtTest
        // mode a broken model rule is reported as a test failure.
        tester = std::make_unique<QAbstractItemModelTester>(
            window.Contents(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    TPoolListView *list() const { return window.LV_Contents; }
    QStringList entries() const
    {
        QStringList texts;
        for (int i = 0; i < list()->EntryCount(); ++i)
            texts << list()->Entry(i).data().toString();
        return texts;
    }
    /** The captions of the project's notes, in pool order: what the list must show. */
    QStringList expected() const
    {
        QStringList texts;
        for (int32_t i = 0; i < project->Notes().Count(); ++i)
            texts << QString::fromStdString(project->Note(i)->Caption());
        return texts;
    }
    // Replaces the selection, adding the notes one by one in the order given. Rows are looked up
    // at the time of the call, so it also works after rows have moved.
    void select(std::initializer_list<TNoteItem *> chosen)
    {
        list()->clearSelection();
        for (TNoteItem *note : chosen)
            list()->SetEntrySelected(window.Contents()->RowOf(note), true);
    }
    std::vector<TPoolItem *> selected() const { return window.SelectedItems(); }
    /** Every third note from the second: more runs than the list tells as row removals. */
    std::vector<TPoolItem *> scattered() const
    {
        std::vector<TPoolItem *> items;
        // Takes notes 1, 4, 7 and so on to 37: 13 notes with no two adjacent, hence 13 separate
        // runs.
        for (size_t i = 1; i < notes.size(); i += 3)
            items.push_back(notes[i]);
        return items;
    }
};

} // namespace

// Qt Test runs the private slots as tests; init() and cleanup() surround every one, and again
// every data row.
class TestPoolList : public QObject
{
    Q_OBJECT

    FakePropertyHost m_host;

private slots:
    void initTestCase() { quietOffscreenPlatform(); }
    void init() { TPropertyFrm::SetHost(&m_host); }
    void cleanup() { TPropertyFrm::SetHost(nullptr); }

    void listFollowsEditsUndoAndRedo_data()
    {
        // The column type must be exactly the one QFETCH names in the test, which is why each
        // lambda is wrapped in Edit.
        QTest::addColumn<std::function<void(Listed &)>>("edit");
        using Edit = std::function<void(Listed &)>;
        QTest::newRow("rename") << Edit(
            [](Listed &l) { l.project->Edits().Rename(l.notes[5], "Renamed"); });
        QTest::newRow("new note") << Edit([](Listed &l) {
            TNote note = DefaultNote;
            note.Caption = "Fresh";
            l.project->Edits().NewNote(note);
        });
        QTest::newRow("delete one")
            << Edit([](Listed &l) { l.project->Edits().Delete(l.notes[3]); });
        QTest::newRow("delete a run") << Edit([](Listed &l) {
            // Notes 10 to 19, since the end iterator is exclusive: ten adjacent rows that form a
            // single run.
            std::vector<TPoolItem *> run(l.notes.begin() + 10, l.notes.begin() + 20);
            l.project->Edits().Delete(run);
        });
        QTest::newRow("delete scattered")
            << Edit([](Listed &l) { l.project->Edits().Delete(l.scattered()); });
        QTest::newRow("delete first and last") << Edit([](Listed &l) {
            // Two runs at the borders of the list, rows 0 and 39.
            std::vector<TPoolItem *> ends { l.notes.front(), l.notes.back() };
            l.project->Edits().Delete(ends);
        });
        // The one data row whose note refers to a sheet; it is there for the icon check that ends
        // the test.
        QTest::newRow("aggregation note") << Edit([](Listed &l) {
            TNote note = DefaultNote;
            note.Caption = "Stands for the sheet";
            note.Kind = 0;
            note.Sheet = l.sheet;
            l.project->Edits().NewNote(note);
        });
    }

    void listFollowsEditsUndoAndRedo()
    {
        QFETCH(std::function<void(Listed &)>, edit);
        Listed l;
        const QStringList before = l.entries();
        QCOMPARE(before, l.expected());
        edit(l);
        const QStringList after = l.expected();
        // Guards against an edit that does nothing, for which all the later comparisons would pass
        // without proving anything.
        QVERIFY(after != before);
        QCOMPARE(l.entries(), after);
        l.project->History().Undo();
        QCOMPARE(l.entries(), before);
        l.project->History().Redo();
        QCOMPARE(l.entries(), after);
        // Every entry's icon follows its note: the sheet icon for an aggregation note.
        const QImage sheetIcon = NavIcons::Image(NavIcons::Sheet).toImage();
        const QImage noteIcon = NavIcons::Image(NavIcons::Note).toImage();
        // Runs on the redone state, so entries added by the edit are covered. Icons are compared
        // as images because QIcon has no equality operator.
        for (int i = 0; i < l.list()->EntryCount(); ++i) {
            auto *note = static_cast<TNoteItem *>(TPoolPrp::EntryItem(l.list()->Entry(i)));
            const QImage icon = l.list()
                                    ->Entry(i)
                                    .data(Qt::DecorationRole)
                                    .value<QIcon>()
                                    .pixmap(16, 16)
                                    .toImage();
            QCOMPARE(icon, note->IsAggregation() ? sheetIcon : noteIcon);
        }
    }

    void aRenameRedrawsOnlyItsRow()
    {
        Listed l;
        QSignalSpy changed(l.window.Contents(), &QAbstractItemModel::dataChanged);
        l.project->Edits().Rename(l.notes[7], "Seven");
        // One signal whose first and last index are both row 7; a reset or a wider range would
        // fail here.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.front().at(0).value<QModelIndex>().row(), 7);
        QCOMPARE(changed.front().at(1).value<QModelIndex>().row(), 7);
        // Changes to other kinds of items leave the list alone.
        l.project->Edits().Rename(l.sheet, "Plan");
        // Still the one signal from the note's rename: the sheet's rename added none.
        QCOMPARE(changed.size(), 1);
    }

    void selectionStaysOnItsItems()
    {
        Listed l;
        TNoteItem *a = l.notes[21];
        TNoteItem *b = l.notes[30];
        // Selected last to first: the list's order decides which entry comes first.
        l.select({ b, a });
        QCOMPARE(l.selected(), std::vector<TPoolItem *>({ a, b }));
        // Making an entry current can also change the selection in Qt's views, so both notes are
        // selected again afterwards.
        l.list()->setCurrentIndex(l.list()->Entry(l.window.Contents()->RowOf(b)));
        l.select({ b, a });

        l.project->Edits().Delete(l.notes[2]); // one row before both
        QCOMPARE(l.selected(), std::vector<TPoolItem *>({ a, b }));
        // Many scattered rows at once, a selected one among them: the rest of the selection and
        // the current entry move with their items.
        std::vector<TPoolItem *> gone = l.scattered();
        std::erase(gone, l.notes[2]);
        gone.push_back(a);
        // Removes 14 notes: the 13 scattered ones and a. Twelve of the notes deleted so far stood
        // before b, which moves from row 30 to row 18.
        l.project->Edits().Delete(gone);
        QCOMPARE(l.selected(), std::vector<TPoolItem *>({ b }));
        QCOMPARE(TPoolPrp::EntryItem(l.list()->currentIndex()), b);
        l.project->History().Undo(); // the items come back unselected
        QCOMPARE(l.entries(), l.expected());
        QCOMPARE(l.selected(), std::vector<TPoolItem *>({ b }));
        QCOMPARE(TPoolPrp::EntryItem(l.list()->currentIndex()), b);
        // Takes back the first deletion, of note 2, so b returns to row 30.
        l.project->History().Undo();
        QCOMPARE(l.selected(), std::vector<TPoolItem *>({ b }));
        QCOMPARE(l.entries(), l.expected());
    }

    void doubleClickWithTheMouseOpensItsEntry()
    {
        Listed l;
        l.window.show();
        // The mouse events below need a laid-out, visible list for the entry's rectangle to be
        // valid.
        QVERIFY(QTest::qWaitForWindowExposed(&l.window));
        // Starts the selection on another entry, so the check after the double-click shows that it
        // really moved to note 1.
        l.select({ l.notes[4] });
        const QRect rect = l.list()->visualRect(l.list()->Entry(1));
        QVERIFY(rect.isValid());
        // The press of a double-click selects the entry under the mouse.
        QTest::mouseClick(l.list()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        QTest::mouseDClick(l.list()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        QCOMPARE(l.selected(), std::vector<TPoolItem *>({ l.notes[1] }));
        // The opened window is found as a child of the list's window. Exactly one may exist, so
        // the single click before must not have opened another.
        const auto windows = l.window.findChildren<TCaptionPrp *>();
        QCOMPARE(windows.size(), 1);
        QCOMPARE(windows.front()->GetItem(), TItemRef(l.notes[1]));
    }

    void aProjectGoingAwayEmptiesTheList()
    {
        Listed l;
        l.select({ l.notes[0] });
        // From here on expected() must not be called, as it reads through the project pointer, now
        // null.
        l.project.reset();
        QCOMPARE(l.list()->EntryCount(), 0);
        QVERIFY(l.selected().empty());
        QVERIFY(!l.list()->CreateDragObject());
    }

    void aListOutOfStepWithASearchStillFollows()
    {
        Listed l;
        // A search shows its matches: the list lists the pool's view.
        TNotePool &pool = l.project->Notes();
        pool.ResetView();
        // Hides N0 to N9, which leaves 30 matches with N10 in row 0.
        for (int i = 0; i < 10; ++i)
            pool.HideFromView(l.notes[static_cast<size_t>(i)]);
        pool.SetFiltered(true);
        // Switching the filter does not refill the list; this call does.
        l.window.Transfer(false);
        QCOMPARE(l.list()->EntryCount(), 30);
        QCOMPARE(l.entries(), l.expected());
        // The search's filter goes while the list is shown: its rows are no longer the pool's
        // order, yet deleting and renaming reach them, and no row is left to a deleted note.
        pool.SetFiltered(false);
        std::vector<TPoolItem *> gone { l.notes[5], l.notes[15], l.notes[25] };
        l.project->Edits().Delete(gone);
        // Note 5 had no row, so only two of the three deletions take one away: 30 - 2 = 28. Note
        // 20 stood in row 10 and moves up to 9 because note 15 went.
        QCOMPARE(l.list()->EntryCount(), 28);
        QCOMPARE(l.window.Contents()->RowOf(l.notes[20]), 9);
        l.project->Edits().Rename(l.notes[20], "Twenty");
        QCOMPARE(l.list()->Entry(9).data().toString(), QStringLiteral("Twenty"));
        QVERIFY(!l.entries().contains(QStringLiteral("N15")));
        l.window.Transfer(false);
        QCOMPARE(l.entries(), l.expected());
        // The refilled list shows the whole pool again: 40 notes less the 3 deleted.
        QCOMPARE(l.list()->EntryCount(), 37);
    }

    // Two lists show different pools of one project, and each edit concerns only one of them. The
    // model tester on the sheet list would catch row changes announced there for deleted notes.
    void anotherPoolsNoticesAreIgnored()
    {
        Listed l;
        TSheetPoolPrp sheets;
        sheets.ShowItem(&l.project->Sheets());
        QAbstractItemModelTester tester(
            sheets.Contents(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        l.project->Edits().Delete(l.scattered());
        l.project->Edits().NewSheet(DefaultSheet);
        // The fixture's sheet and the new one.
        QCOMPARE(sheets.LV_Contents->EntryCount(), 2);
        QCOMPARE(l.entries(), l.expected());
    }
};

// The class is declared in a .cpp file, so its moc output has to be included here for Q_OBJECT to
// link.
QTEST_MAIN(TestPoolList)
#include "tst_poollist.moc"
