// The File menu's "Export Sheet..." and "Import Canvas...": a canvas comes in as a new sheet in
// one step and opens in its window; a malformed one is refused with its fault named and nothing
// added; the active sheet window's sheet goes out.
#include "QuietPlatform.h"
#include "ShellFixtures.h"
#include "model/Container.h"
#include "model/EditHistory.h"
#include "model/NoteItem.h"
#include "model/PosItem.h"
#include "model/SheetItem.h"
#include "navigator/Navigator.h"
#include "platform/DialogService.h"
#include "platform/Settings.h"
#include "sheets/SheetForm.h"
#include "shell/Main.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// Runs the canvas import and export of a real main window by triggering their menu actions, with
// scripted dialogs supplying the file names and answers. A test builds its own TQivMain, hands it
// to started(), queues the replies, triggers the action and then compares the project with counts
// taken beforehand. The order matters: a reply has to be queued before the trigger, because the
// dialog asks for it while the command runs. The environment is set up anew around each test, and
// its cleanup fails a test that left a reply unused or a dialog unanswered.
class TestCanvasMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        quietOffscreenPlatform();
        m_env.initTestCase();
    }
    void cleanupTestCase() { m_env.cleanupTestCase(); }
    void init() { m_env.init(); }
    // The test's main window is a local of the test function, so it is already destroyed here,
    // while its settings file and scripted dialogs were still in place.
    void cleanup() { QVERIFY(m_env.cleanup()); }

    void importOpensTheNewSheetAndUndoesAsOneStep()
    {
        TQivMain main;
        QVERIFY(started(main));
        TContainer &project = *main.Project();
        // Sheets are indexed from 0, so the count before the import is also the index of the sheet
        // that the import adds.
        const int32_t sheets = project.SheetCount();
        const size_t steps = project.History().Count();
        // Two text nodes and one edge. The leftmost node has x 40 and is expected at X 0 on the
        // new sheet; the heading "# Roses" is expected as the caption "Roses", and the sheet takes
        // its name from the file.
        const QString path = write(QStringLiteral("Garden.canvas"),
            "{\"nodes\":[{\"id\":\"a\",\"type\":\"text\",\"x\":40,\"y\":30,\"width\":120,"
            "\"height\":60,\"text\":\"# Roses\\nred ones\",\"color\":\"1\"},"
            "{\"id\":\"b\",\"type\":\"text\",\"x\":300,\"y\":30,\"width\":120,\"height\":60,"
            "\"text\":\"Tulips\"}],"
            "\"edges\":[{\"id\":\"e\",\"fromNode\":\"a\",\"toNode\":\"b\",\"label\":\"beside\"}]}");
        m_dialogs.reply(path);
        main.MI_ImportCanvas->trigger();
        QCOMPARE(m_dialogs.shown().at(0).title, QStringLiteral("Import Canvas"));
        QVERIFY(m_dialogs.messages().isEmpty());
        QCOMPARE(project.SheetCount(), sheets + 1);
        TSheetItem *sheet = project.Sheet(sheets);
        QCOMPARE(sheet->Caption(), std::string("Garden"));
        QCOMPARE(sheet->PositionCount(), 2);
        QCOMPARE(sheet->LinkCount(), 1);
        QCOMPARE(sheet->Position(0)->Note()->Caption(), std::string("Roses"));
        QCOMPARE(project.PositionOf(sheet->Position(0)->Note(), sheet)->X(), 0);
        QVERIFY(main.IsSheetOpen(sheet));
        // The new sheet's window fills the area beside the navigator, as an opened sheet does.
        QWidget *navigator = nullptr;
        QWidget *window = nullptr;
        // Looks for the sub-window frames rather than the forms inside them, because the frames
        // are what the MDI area places and sizes. Forms that are neither the navigator nor this
        // sheet's drawing are passed over.
        for (QWidget *child : main.MdiChildren()) {
            auto *frame = qobject_cast<QMdiSubWindow *>(child);
            if (qobject_cast<TNavForm *>(frame->widget()))
                navigator = frame;
            else if (auto *drawing = qobject_cast<TDrawSheet *>(frame->widget());
                     drawing && drawing->Sheet == sheet)
                window = frame;
        }
        // Both pointers are checked before the geometry comparisons below dereference them.
        QVERIFY(navigator && window);
        QCOMPARE(window->geometry().topLeft(), QPoint(navigator->width(), 0));
        QCOMPARE(window->height(), navigator->height());
        QVERIFY2(
            window->width() > navigator->width(), qPrintable(QString::number(window->width())));
        // Polled, as the command may be enabled only after pending events have run.
        QTRY_VERIFY(main.MI_ExportSheet->isEnabled());
        // The sheet, its two notes and their link together count as one history step, so the
        // single Undo() below has to take them back together.
        QCOMPARE(project.History().Count(), steps + 1);

        project.History().Undo();
        QCOMPARE(project.SheetCount(), sheets);
        QTRY_VERIFY(!main.IsSheetOpen(sheet));
    }

    void malformedCanvasIsRefused()
    {
        TQivMain main;
        QVERIFY(started(main));
        TContainer &project = *main.Project();
        const int32_t sheets = project.SheetCount();
        const int32_t notes = project.NoteCount();
        const size_t steps = project.History().Count();
        // The node "a" is valid and only the edge's end "zz" is unknown. The unchanged note count
        // below therefore shows that the good part of the file is not kept either.
        const QString path = write(QStringLiteral("Broken.canvas"),
            "{\"nodes\":[{\"id\":\"a\",\"type\":\"text\",\"x\":0,\"y\":0,\"width\":10,"
            "\"height\":10,\"text\":\"ok\"}],"
            "\"edges\":[{\"id\":\"e\",\"fromNode\":\"a\",\"toNode\":\"zz\"}]}");
        m_dialogs.reply(path);
        m_dialogs.answer(DialogService::Answer::Ok);
        main.MI_ImportCanvas->trigger();
        QCOMPARE(m_dialogs.messages(),
            QStringList { QStringLiteral("The file Broken.canvas cannot be imported: edge \"e\" "
                                         "names the node \"zz\", which does not exist") });
        // The file chooser is recorded first and the error message after it, hence the last entry.
        QCOMPARE(m_dialogs.shown().back().icon, DialogService::Icon::Error);
        QCOMPARE(project.SheetCount(), sheets);
        QCOMPARE(project.NoteCount(), notes);
        QCOMPARE(project.History().Count(), steps);
    }

    void exportSheetNeedsAndUsesTheActiveSheetWindow()
    {
        TQivMain main;
        QVERIFY(started(main));
        // No sheet window has been opened yet, so there is no sheet to export.
        QVERIFY(!main.MI_ExportSheet->isEnabled());
        TContainer &project = *main.Project();
        TSheet record = DefaultSheet;
        record.Caption = "Out";
        TSheetItem *sheet = project.NewSheet(record);
        TNote note = DefaultNote;
        note.Caption = "Going out";
        project.PlaceNote(project.NewNote(note), sheet, 20, 20);
        main.OpenSheetWindow(&main, &project, sheet);
        QTRY_VERIFY(main.MI_ExportSheet->isEnabled());
        const QString path = m_dir->filePath(QStringLiteral("Out.canvas"));
        // Answers the chooser with both a path and the name of the selected filter.
        m_dialogs.fileReply(path, QStringLiteral("JSON Canvas"));
        main.MI_ExportSheet->trigger();
        QCOMPARE(m_dialogs.shown().at(0).title, QStringLiteral("Export Sheet"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The caption goes out as a heading line, the same form from which the import test gets
        // its caption "Roses".
        QVERIFY(file.readAll().contains("# Going out"));
    }

private:
    /** The main window with its program windows, shown, so that its sheet windows activate. */
    static bool started(TQivMain &main)
    {
        main.CreateProgramWindows();
        main.show();
        return QTest::qWaitForWindowExposed(&main);
    }

    QString write(const QString &name, const char *json)
    {
        const QString path = m_dir->filePath(name);
        // The file is a local, so it is flushed and closed on return, before the import reads it.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(json);
        return path;
    }

    // Has to stay above the two references below: members are initialised in order of declaration,
    // and these bind to parts of it.
    ShellTestEnvironment m_env;
    std::optional<QTemporaryDir> &m_dir = m_env.m_dir;
    ScriptedDialogService &m_dialogs = m_env.m_dialogs;
};

QTEST_MAIN(TestCanvasMenu)
#include "tst_canvasmenu.moc"
