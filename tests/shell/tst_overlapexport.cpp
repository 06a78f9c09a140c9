// The main window's "&Overlap" and "&Export to Excel": the overlap window opened from the menu,
// a note dragged from it onto a sheet window, its bounds stored at exit, and the workbook
// written for the open project.
#include "QuietPlatform.h"
#include "ShellFixtures.h"
#include "XlsxReader.h"

#include "drawing/VCanvas.h"
#include "model/Container.h"
#include "model/NoteItem.h"
#include "model/PosItem.h"
#include "model/SheetItem.h"
#include "navigator/Navigator.h"
#include "navigator/OverLap.h"
#include "sheets/SheetForm.h"
#include "shell/Main.h"
#include "widgets/DragObjects.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QTest>

// Each test builds its own main window and, where it needs content, fills the project with the
// same small set of sheets and notes. The environment member supplies the temporary directory, the
// scripted dialogs and the recorded shell calls.
class TestOverlapExport : public QObject
{
    Q_OBJECT

    ShellTestEnvironment m_env;

    /** Two sheets sharing the notes Apple and Pear; Fig is on the second only. */
    static void fill(TContainer &project)
    {
        // Both helpers copy the default record and change the caption, so the other properties
        // stay at the program's defaults.
        auto sheet = [&project](const char *caption) {
            TSheet record = DefaultSheet;
            record.Caption = caption;
            return project.NewSheet(record);
        };
        auto note = [&project](const char *caption) {
            TNote record = DefaultNote;
            record.Caption = caption;
            return project.NewNote(record);
        };
        TSheetItem *first = sheet("First");
        TSheetItem *second = sheet("Second");
        TNoteItem *apple = note("Apple");
        TNoteItem *pear = note("Pear");
        TNoteItem *fig = note("Fig");
        // The order of placing matters to the tests: the first sheet holds Apple, Pear, while the
        // second holds Pear, Fig, Apple. Notes are numbered in the order they were made, so Apple
        // is note 0.
        project.PlaceNote(apple, first, 10, 10);
        project.PlaceNote(pear, first, 200, 10);
        project.PlaceNote(pear, second, 10, 10);
        project.PlaceNote(fig, second, 200, 10);
        project.PlaceNote(apple, second, 400, 10);
    }
    // Turns the list into plain texts in row order, so that content and order are checked in one
    // comparison.
    static QStringList entries(const QListWidget *list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }

private slots:
    void initTestCase()
    {
        // The platform is set up before the shared environment is started.
        quietOffscreenPlatform();
        m_env.initTestCase();
    }
    void cleanupTestCase() { m_env.cleanupTestCase(); }
    void init() { m_env.init(); }
    // The environment reports by its return value whether its own checks passed, and QVERIFY turns
    // a false into a failed test.
    void cleanup() { QVERIFY(m_env.cleanup()); }

    // Goes the whole way from the menu command through the list of shared notes to a drop on
    // another window, with the drag events made by hand.
    void overlapCommandOpensAWindowWhoseNoteLandsOnASheetWindow()
    {
        TQivMain main;
        main.CreateProgramWindows();
        fill(*main.Project());
        TNavForm *navigator = main.Navigator();
        QCOMPARE(main.MI_Overlap->text(), QStringLiteral("&Overlap"));
        QCOMPARE(main.MI_Overlap->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
        QVERIFY(main.MI_Overlap->isEnabled());

        navigator->Tree->SheetsNode->setExpanded(true);
        // The first sheet is made current before the command runs, so the overlap is looked up
        // from that sheet.
        navigator->TV_Container->setCurrentItem(navigator->Tree->SheetsNode->child(0));
        main.MI_Overlap->trigger();
        TOverLp *window = navigator->OverlapWindow;
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(entries(window->OvlpSheet),
            QStringList({ QStringLiteral("First"), QStringLiteral("Second") }));
        window->OvlpSheet->setCurrentRow(0);
        // Starting from row 0, the Down key moves to row 1, the second sheet. Using the keyboard
        // tests that the note list follows the user's selection.
        QTest::keyClick(window->OvlpSheet, Qt::Key_Down);
        // Fig is on the second sheet alone and so is missing. Pear comes before Apple, which is
        // the order they were placed on the second sheet, not on the first.
        QCOMPARE(entries(window->ListBox1),
            QStringList({ QStringLiteral("Pear"), QStringLiteral("Apple") }));

        // Apple dragged onto the second sheet's window moves it there, one unit up and left of
        // the drop point.
        TSheetItem *second = main.Project()->Sheet(1);
        auto *child = qobject_cast<QMdiSubWindow *>(
            main.OpenSheetWindow(navigator, main.Project(), second));
        auto *sheetWindow = qobject_cast<TDrawSheet *>(child->widget());
        // Row 1 of the shared notes is Apple, as the comparison above established.
        window->ListBox1->item(1)->setSelected(true);
        // The test owns the returned data and keeps it alive for both events, which refer to it by
        // pointer.
        std::unique_ptr<QMimeData> data(navigator->OvlpSheetStartDrag2());
        QVERIFY(data);
        const QPoint at(120, 90);
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(sheetWindow->PB_Sheet, &enter);
        // Acceptance is checked by itself, because sendEvent() delivers the drop below even after
        // a refused enter.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(sheetWindow->PB_Sheet, &drop);
        TNoteItem *apple = main.Project()->Note(0);
        const TPosItem *position = main.Project()->PositionOf(apple, second);
        QVERIFY(position);
        // The drop point is in window pixels and the position in sheet units, so it is converted
        // first. At a zoom where the two agree, a drop at (120, 90) places the note at (119, 89).
        QCOMPARE(position->X(), sheetWindow->OffscreenCanvas->ToSheet(at.x()) - 1);
        QCOMPARE(position->Y(), sheetWindow->OffscreenCanvas->ToSheet(at.y()) - 1);
        // Apple was already on the second sheet at (400, 10), so its position changes and the
        // count stays at the three that fill() placed.
        QCOMPARE(second->PositionCount(), 3); // moved, not added
    }

    // Storing at exit takes part only after the window has been closed once. The three calls to
    // StoreSettings() cover no window, an open window that was never closed, and a closed one.
    void exitStoresTheOverlapBoundsOnceTheyWereStored()
    {
        TQivMain main;
        main.CreateProgramWindows();
        main.StoreSettings();
        QVERIFY(!Settings().exists(QStringLiteral("OvlTop"))); // no window yet

        main.MI_Overlap->trigger();
        TOverLp *window = main.Navigator()->OverlapWindow;
        // With nothing stored, the window opens at its design bounds.
        QCOMPARE(window->Bounds(), TOverLp::DesignBounds());
        main.StoreSettings();
        QVERIFY(!Settings().exists(QStringLiteral("OvlTop"))); // never closed: nothing stored

        window->close();
        // Closing writes the bounds for the first time; from here on StoreSettings() updates them.
        QVERIFY(Settings().exists(QStringLiteral("OvlTop")));
        // Changed after closing, so the values read below can come from the last StoreSettings()
        // alone and not from the close.
        window->SetBounds(QRect(333, 44, 210, 150));
        main.StoreSettings();
        // Where the window stands now, as it reports it (a window that was shown reports the
        // place of its frame).
        const QRect bounds = window->Bounds();
        // The size must be exactly what was set, while the place is taken from what the window
        // reports. QRect takes x, y, width and height, so the stored height is 150 and the width
        // 210.
        QCOMPARE(bounds.size(), QSize(210, 150));
        const Settings settings;
        QCOMPARE(settings.readInteger(QStringLiteral("OvlTop")), bounds.top());
        QCOMPARE(settings.readInteger(QStringLiteral("OvlLeft")), bounds.left());
        QCOMPARE(settings.readInteger(QStringLiteral("OvlHeight")), 150);
        QCOMPARE(settings.readInteger(QStringLiteral("OvlWidth")), 210);
    }

    // Exports a named project, answers the file dialog with a path in the temporary directory and
    // reads the written workbook back cell by cell.
    void exportToExcelWritesTheOpenProjectUnderTheWindowTitle()
    {
        TQivMain main;
        main.CreateProgramWindows();
        fill(*main.Project());
        const QString folder = m_env.m_dir->filePath(QStringLiteral("work"));
        QDir().mkpath(folder);
        main.Project()->FileName
            = QFile::encodeName(QDir(folder).filePath(QStringLiteral("Fruit.brx"))).toStdString();
        // The headings in the workbook repeat the window title, so the title is set to the
        // project's name before the export.
        main.ShowProjectName(QStringLiteral("Fruit.brx"));
        const QString workbook = QDir(folder).filePath(QStringLiteral("Fruit.xlsx"));
        // Queued before the command, since the file dialog takes its reply as soon as it is shown.
        m_env.m_dialogs.fileReply(workbook, QStringLiteral("Excel workbook"));

        QCOMPARE(main.MI_ExportToExcel->text(), QStringLiteral("&Export to Excel"));
        main.MI_ExportToExcel->trigger();
        // The dialog came up with the project's name, its extension changed from .brx to .xlsx.
        QCOMPARE(m_env.m_dialogs.shown().at(0).file.fileName, QStringLiteral("Fruit.xlsx"));
        QCOMPARE(m_env.m_shell.calls().size(), size_t(1));
        // The finished workbook is passed to the shell once, by the full path chosen in the
        // dialog.
        QCOMPARE(m_env.m_shell.calls()[0].target, workbook);
        const QMap<QString, QString> cells = XlsxReader(workbook).cells();
        QCOMPARE(cells.value(QStringLiteral("A3")),
            QStringLiteral("Attachments of ") + main.windowTitle());
        // Three notes in rows 6 to 8, the sheets heading three rows below the last, then the
        // sheets.
        QCOMPARE(
            cells.value(QStringLiteral("A11")), QStringLiteral("Sheets of ") + main.windowTitle());
        // The sheets follow their heading in row 11, in project order. One more note in fill()
        // would move the heading to A12 and these captions to B13 and B14.
        QCOMPARE(cells.value(QStringLiteral("B12")), QStringLiteral("First"));
        QCOMPARE(cells.value(QStringLiteral("B13")), QStringLiteral("Second"));
    }
};

QTEST_MAIN(TestOverlapExport)
#include "tst_overlapexport.moc"
