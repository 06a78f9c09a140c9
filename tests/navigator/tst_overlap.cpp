// The overlap window over a real navigator: which captions it lists for the sheet selected in the
// tree and the sheet chosen in its own list, when it recomputes, what a drag of its entries
// carries, and where it stands and what it stores.
#include "NavTestHost.h"

#include "model/Container.h"
#include "model/NoteItem.h"
#include "model/SheetItem.h"
#include "navigator/NavOverlap.h"
#include "navigator/Navigator.h"
#include "navigator/OverLap.h"
#include "platform/DialogService.h"
#include "platform/Settings.h"
#include "platform/ShellService.h"
#include "properties/PropertyForm.h"
#include "widgets/DragObjects.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <map>

class TestOverlap : public QObject
{
    Q_OBJECT

    std::optional<QTemporaryDir> m_dir;
    ScriptedDialogService m_dialogs;
    RecordingShellService m_shell;
    std::unique_ptr<FakeNavHost> m_host;
    std::unique_ptr<TNavForm> m_nav;
    std::unique_ptr<TContainer> m_project;
    std::map<QString, TNoteItem *> m_notes; // by name, tag included
    QWidget m_main; // where the main window stands

    /**
     * Sheets written as "Caption:Note,Note;Caption:Note", each placed in order. A note name is
     * its caption; a name with a tag ("Apple#2") is another note of the same caption.
     */
    void build(const QString &layout)
    {
        m_project = std::make_unique<TContainer>();
        m_project->Observer = m_host.get();
        m_notes.clear();
        for (const QString &sheetText : layout.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList parts = sheetText.split(QLatin1Char(':'));
            TSheet record = DefaultSheet;
            record.Caption = parts[0].toStdString();
            TSheetItem *sheet = m_project->NewSheet(record);
            int x = 10;
            const QStringList names = parts.value(1).split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (const QString &name : names) {
                TNoteItem *&note = m_notes[name];
                if (!note) {
                    TNote rec = DefaultNote;
                    rec.Caption = name.section(QLatin1Char('#'), 0, 0).toStdString();
                    note = m_project->NewNote(rec);
                }
                m_project->PlaceNote(note, sheet, x, 10);
                x += 100;
            }
        }
        m_nav->SetProject(m_project.get());
        // Opened as a user opens it to pick a sheet; the sheets' own nodes stay unfilled.
        m_nav->Tree->FillNode(m_nav->Tree->SheetsNode);
    }
    TNavTreeNode *sheetNode(int index)
    {
        return static_cast<TNavTreeNode *>(m_nav->Tree->SheetsNode->child(index));
    }
    void selectInTree(TNavTreeNode *node)
    {
        m_nav->TV_Container->setCurrentItem(node);
        m_nav->Refresh(nullptr, false);
    }
    /** The main window's Overlap command, with the navigator given. */
    TOverLp *openOverlap()
    {
        TOverLp *window = m_nav->RecreateOverLp(&m_main);
        window->show();
        m_nav->OvlapLoop();
        return window;
    }
    static QStringList entries(const QListWidget *list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }
    /** A key released in the sheet list, without moving its selection. */
    static void keyUp(TOverLp *window) { QTest::keyClick(window->OvlpSheet, Qt::Key_Shift); }
    static void clickRow(QListWidget *list, int row)
    {
        list->scrollToItem(list->item(row));
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }

private slots:
    void initTestCase() { quietOffscreenPlatform(); }
    void init()
    {
        m_dir.emplace();
        setUpNavigator(
            m_dir->filePath(QStringLiteral("Brix.ini")), m_dialogs, m_shell, m_host, m_nav);
        m_main.setGeometry(95, 65, 960, 710);
    }
    void cleanup()
    {
        QCOMPARE(m_dialogs.unanswered(), 0);
        tearDownNavigator(m_host, m_nav, m_project);
        m_dir.reset();
    }

    void arrowKeyOntoTheSecondSheetListsTheSharedCaptions()
    {
        build(QStringLiteral("First:Apple,Pear,Plum;Second:Pear,Fig,Apple"));
        selectInTree(sheetNode(0));
        TOverLp *window = openOverlap();
        QCOMPARE(entries(window->OvlpSheet), Lines({ "First", "Second" }));
        QVERIFY(entries(window->ListBox1).isEmpty()); // no sheet chosen yet

        clickRow(window->OvlpSheet, 0);
        QVERIFY(entries(window->ListBox1).isEmpty()); // the mouse alone does not recompute
        QTest::keyClick(window->OvlpSheet, Qt::Key_Down);
        QCOMPARE(window->OvlpSheet->currentRow(), 1);
        // In the order of the chosen sheet's notes.
        QCOMPARE(entries(window->ListBox1), Lines({ "Pear", "Apple" }));

        // Each key-up starts from an empty list.
        keyUp(window);
        keyUp(window);
        QCOMPARE(entries(window->ListBox1), Lines({ "Pear", "Apple" }));

        // Choosing the first sheet again with the mouse keeps the list until a key is released.
        clickRow(window->OvlpSheet, 0);
        QCOMPARE(entries(window->ListBox1), Lines({ "Pear", "Apple" }));
        keyUp(window);
        QCOMPARE(entries(window->ListBox1), Lines({ "Apple", "Pear", "Plum" }));
    }

    void listsOneEntryPerMatchingPairOfNodes_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("selected"); // sheet node in the tree; -1: the root
        QTest::addColumn<int>("chosen"); // row of the sheet list; -1: none
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("two shared notes") << "First:Apple,Pear,Plum;Second:Pear,Fig,Apple" << 0 << 1
                                          << Lines({ "Pear", "Apple" });
        QTest::newRow("two notes of one caption on both sheets")
            << "First:Apple,Apple#2;Second:Apple#2,Apple" << 0 << 1
            << Lines({ "Apple", "Apple", "Apple", "Apple" });
        QTest::newRow("a caption twice under the chosen sheet only")
            << "First:Apple;Second:Apple,Apple#2" << 0 << 1 << Lines({ "Apple", "Apple" });
        QTest::newRow("nothing in common") << "First:Apple;Second:Pear" << 0 << 1 << QStringList();
        QTest::newRow("a sheet compared with itself")
            << "First:Apple,Pear;Second:Pear" << 0 << 0 << Lines({ "Apple", "Pear" });
        QTest::newRow("no sheet chosen") << "First:Apple;Second:Apple" << 0 << -1 << QStringList();
        QTest::newRow("the root selected")
            << "First:Apple;Second:Apple" << -1 << 1 << QStringList();
        QTest::newRow("an empty sheet selected")
            << "First:;Second:Apple" << 0 << 1 << QStringList();
        // Two sheets named alike both count as the selected one, each by as many of its first
        // notes as the selected node has children.
        QTest::newRow("the selected sheet's namesake has more notes")
            << "Twin:Apple;Twin:Pear,Apple;Other:Apple,Pear" << 0 << 2
            << Lines({ "Apple", "Pear" });
        QTest::newRow("the selected sheet's namesake has fewer notes")
            << "Twin:Apple;Twin:Pear,Apple;Other:Apple,Pear" << 1 << 2
            << Lines({ "Apple", "Apple", "Pear" });
    }
    void listsOneEntryPerMatchingPairOfNodes()
    {
        QFETCH(QString, layout);
        QFETCH(int, selected);
        QFETCH(int, chosen);
        QFETCH(QStringList, expected);
        build(layout);
        selectInTree(selected < 0 ? static_cast<TNavTreeNode *>(m_nav->Tree->RootNode)
                                  : sheetNode(selected));
        TOverLp *window = openOverlap();
        if (chosen >= 0)
            window->OvlpSheet->setCurrentRow(chosen);
        keyUp(window);
        QCOMPARE(entries(window->ListBox1), expected);
    }

    void noteUnderASheetSelectedListsNothing()
    {
        build(QStringLiteral("First:Apple;Apple:Apple"));
        selectInTree(sheetNode(0)->child(0)); // "Apple" under First: a note, with no children
        TOverLp *window = openOverlap();
        window->OvlpSheet->setCurrentRow(1);
        keyUp(window);
        QVERIFY(entries(window->ListBox1).isEmpty());
    }

    void nothingSelectedInTheTreeListsNothing()
    {
        build(QStringLiteral("First:Apple;Second:Apple"));
        m_nav->TV_Container->setCurrentItem(nullptr);
        m_nav->TV_Container->clearSelection();
        TOverLp *window = openOverlap();
        window->OvlpSheet->setCurrentRow(1);
        keyUp(window);
        QVERIFY(entries(window->ListBox1).isEmpty());
    }

    void dragCarriesTheLastNoteNamedByTheSelectedEntries_data()
    {
        QTest::addColumn<QList<int>>("rows"); // selected entries of the note list
        QTest::addColumn<QString>("note"); // name of the note carried; empty: no drag
        // The note list shows Apple, Apple, Pear: the first sheet's notes Apple and Apple#2
        // (one caption) and Pear, each shared with the second sheet.
        QTest::newRow("one entry") << QList<int> { 2 } << "Pear";
        QTest::newRow("a caption of two notes: the later one in the note list")
            << QList<int> { 0 } << "Apple#2";
        QTest::newRow("both entries of that caption") << QList<int> { 1, 0 } << "Apple#2";
        // Selected entries count in list order, not in the order they were selected.
        QTest::newRow("several entries: the last in the list") << QList<int> { 2, 0 } << "Pear";
        QTest::newRow("no entry") << QList<int> {} << "";
    }
    void dragCarriesTheLastNoteNamedByTheSelectedEntries()
    {
        QFETCH(QList<int>, rows);
        QFETCH(QString, note);
        build(QStringLiteral("First:Apple,Apple#2,Pear;Second:Pear,Apple"));
        selectInTree(sheetNode(1));
        TOverLp *window = openOverlap();
        window->OvlpSheet->setCurrentRow(0);
        keyUp(window);
        QCOMPARE(entries(window->ListBox1), Lines({ "Apple", "Apple", "Pear" }));
        for (int row : rows)
            window->ListBox1->item(row)->setSelected(true);

        std::unique_ptr<QMimeData> data(m_nav->OvlpSheetStartDrag2());
        if (note.isEmpty()) {
            QVERIFY(!data);
            return;
        }
        const auto *drag = TDragObject::From<TDragNotes>(data.get());
        QVERIFY(drag);
        QCOMPARE(drag->SourceForm, m_nav.get());
        QCOMPARE(drag->Count(), 1);
        QCOMPARE(drag->Item(0), m_notes[note]);
    }

    void entryWhoseNoteWasRenamedStartsNoDrag()
    {
        build(QStringLiteral("First:Apple,Pear;Second:Pear"));
        selectInTree(sheetNode(0));
        TOverLp *window = openOverlap();
        window->OvlpSheet->setCurrentRow(1);
        keyUp(window);
        QCOMPARE(entries(window->ListBox1), Lines({ "Pear" }));
        TNoteItem *pear = m_notes[QStringLiteral("Pear")];
        m_project->Edits().Modify(pear, "Rename", [pear] { pear->SetCaption("Quince"); });
        window->ListBox1->item(0)->setSelected(true);
        QVERIFY(!m_nav->OvlpSheetStartDrag2());
        // Recomputed, the list follows the new caption.
        keyUp(window);
        QCOMPARE(entries(window->ListBox1), Lines({ "Quince" }));
    }

    void placementComesFromTheSettings_data()
    {
        QTest::addColumn<QList<int>>("stored"); // top, left, height, width; empty: none
        QTest::addColumn<QRect>("bounds");
        QTest::newRow("first run: design bounds") << QList<int> {} << QRect(692, 1, 200, 120);
        QTest::newRow("stored bounds")
            << QList<int> { 40, 300, 250, 220 } << QRect(300, 40, 220, 250);
        // Docked: right edge on the main window's, as high as it.
        QTest::newRow("stored top of 0 docks")
            << QList<int> { 0, 300, 250, 220 } << QRect(95 + 960 - 220, 65, 220, 710);
    }
    void placementComesFromTheSettings()
    {
        QFETCH(QList<int>, stored);
        QFETCH(QRect, bounds);
        if (!stored.isEmpty()) {
            Settings settings;
            settings.writeInteger(QStringLiteral("OvlTop"), stored[0]);
            settings.writeInteger(QStringLiteral("OvlLeft"), stored[1]);
            settings.writeInteger(QStringLiteral("OvlHeight"), stored[2]);
            settings.writeInteger(QStringLiteral("OvlWidth"), stored[3]);
        }
        build(QStringLiteral("First:Apple"));
        TOverLp *window = m_nav->RecreateOverLp(&m_main);
        QCOMPARE(window->Bounds(), bounds);
    }

    void closeStoresTheBoundsAndOnlyHides()
    {
        build(QStringLiteral("First:Apple"));
        QPointer<TOverLp> window = openOverlap();
        window->SetBounds(QRect(310, 45, 230, 260));
        QVERIFY(!Settings().exists(QStringLiteral("OvlTop")));
        window->close();
        QVERIFY(window);
        QVERIFY(!window->isVisible());
        QCOMPARE(m_nav->OverlapWindow, window.data());
        const Settings settings;
        QCOMPARE(settings.readInteger(QStringLiteral("OvlTop")), 45);
        QCOMPARE(settings.readInteger(QStringLiteral("OvlLeft")), 310);
        QCOMPARE(settings.readInteger(QStringLiteral("OvlHeight")), 260);
        QCOMPARE(settings.readInteger(QStringLiteral("OvlWidth")), 230);
        QCOMPARE(window->SavedTop, 45);
        QCOMPARE(window->SavedWidth, 230);
        // The next window stands where this one was closed.
        QCOMPARE(m_nav->RecreateOverLp(&m_main)->Bounds(), QRect(310, 45, 230, 260));
    }

    void windowLooksAsDesignedAndLaysOutItsControls()
    {
        build(QStringLiteral("First:Apple"));
        TOverLp *window = openOverlap();
        QCOMPARE(window->windowTitle(), QStringLiteral("Overlap"));
        QCOMPARE(window->toolTip(), QStringLiteral("Open window in tree and other one here"));
        QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(window->isWindow());
        QCOMPARE(window->parent(), m_nav.get());
        QCOMPARE(window->Label1->text(), QStringLiteral("Sheets"));
        QCOMPARE(window->Label2->text(), QStringLiteral("Notes"));
        QCOMPARE(window->OvlpSheet->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(window->ListBox1->selectionMode(), QAbstractItemView::ExtendedSelection);
        QVERIFY(window->ListBox1->dragEnabled());

        window->resize(300, 200);
        // Lists (300 - 20) div 2 wide and 200 - 81 high, side by side; help button below the
        // right one's right end.
        QCOMPARE(window->OvlpSheet->geometry(), QRect(4, 17, 140, 119));
        QCOMPARE(window->ListBox1->geometry(), QRect(148, 17, 140, 119));
        QCOMPARE(window->Label2->x(), 148);
        QCOMPARE(window->BitBtn4->pos(), QPoint(148 + 140 - 25, 17 + 119 + 4));
        window->resize(201, 120);
        QCOMPARE(window->OvlpSheet->width(), 90);
        QCOMPARE(window->ListBox1->height(), 39);

        QTest::mouseClick(window->BitBtn4, Qt::LeftButton);
        QCOMPARE(m_shell.calls().size(), size_t(1));
        QVERIFY(m_shell.calls()[0].target.endsWith(QLatin1String("html/overlap.htm")));
    }

    void everyOverlapCommandMakesAFreshWindowAndEarlierOnesStayUsable()
    {
        build(QStringLiteral("First:Apple,Pear;Second:Pear"));
        selectInTree(sheetNode(0));
        QPointer<TOverLp> first = openOverlap();
        first->OvlpSheet->setCurrentRow(1);
        keyUp(first);
        QCOMPARE(entries(first->ListBox1), Lines({ "Pear" }));

        // A sheet made since is listed only by a window made after it.
        TSheet record = DefaultSheet;
        record.Caption = "Third";
        m_project->NewSheet(record);
        QCOMPARE(first->OvlpSheet->count(), 2);
        QPointer<TOverLp> second = openOverlap();
        QVERIFY(first && first->isVisible());
        QCOMPARE(m_nav->OverlapWindow, second.data());
        QCOMPARE(second->OvlpSheet->count(), 3);
        QVERIFY(entries(second->ListBox1).isEmpty());

        // A key released in the earlier window recomputes that window's own list.
        first->OvlpSheet->setCurrentRow(0);
        keyUp(first);
        QCOMPARE(entries(first->ListBox1), Lines({ "Apple", "Pear" }));
        QVERIFY(entries(second->ListBox1).isEmpty());

        // The windows belong to the navigator and go with it.
        m_nav.reset();
        QVERIFY(!first);
        QVERIFY(!second);
    }
};

QTEST_MAIN(TestOverlap)
#include "tst_overlap.moc"
