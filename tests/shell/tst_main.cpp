/*
 * Exercises the main window from start to exit: opening, saving, autosave and backup, import, the
 * recent list, command states and help. Most tests construct a TQivMain, call
 * CreateProgramWindows(), obtain a project through startUp(), OpenLastProject() or OpenProject(),
 * and then call the command handlers directly. Results are read from the window title, the
 * settings, the files on disk and the record of scripted dialogs. Answers are queued before the
 * command that asks for them, so the queued answers also state how many questions a command may
 * ask. The environment gives each test a new home, settings file and current directory, and its
 * cleanup fails on an unanswered dialog or an unused answer.
 */
#include "ControlNames.h"
#include "QuietPlatform.h"
#include "ShellFixtures.h"
#include "model/Container.h"
#include "model/NoteItem.h"
#include "model/RelationItem.h"
#include "model/SaveCommit.h"
#include "model/SheetItem.h"
#include "navigator/Navigator.h"
#include "platform/DialogService.h"
#include "platform/Settings.h"
#include "platform/ShellService.h"
#include "shell/Main.h"
#include "shell/QivStart.h"
#include "shell/adpMRU.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using Answer = DialogService::Answer;

namespace {

// The failure's own text follows this one in the message, so tests compare it with startsWith()
// rather than for equality.
const QString LoadFailure
    = QStringLiteral("An error occurred while loading. File may be of older "
                     "version...\nA new project (Noname.brx) will be created...");
const QString RenameQuestion
    = QStringLiteral("You have put notes on a New Sheet without changing "
                     "the name of the Sheet.\nDo you want to rename it now?");

// The project keeps its file name as encoded bytes in a std::string; decoding them gives a QString
// that can be compared with the paths the tests build.
QString fileName(const TQivMain &main)
{
    return QFile::decodeName(QByteArray::fromStdString(main.Project()->FileName));
}

// Reads one value as "Section/Key" from a project file, which is in INI format. A missing file or
// key gives an empty string, so comparing with a real value also proves that the file was written.
QString iniValue(const QString &file, const QString &key)
{
    return QSettings(file, QSettings::IniFormat).value(key).toString();
}

} // namespace

// A slot ending in _data supplies the rows for the slot named without that ending, which Qt Test
// runs once per row with init() and cleanup() around each run. A row therefore starts with an
// empty folder and settings file, whatever the row before it did.
class TestMain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        quietOffscreenPlatform();
        m_env.initTestCase();
    }
    void cleanupTestCase() { m_env.cleanupTestCase(); }
    void init()
    {
        m_env.init();
        // Asked for only after m_env.init() has pointed HOME into the temporary folder, as the
        // documents folder is derived from it. The check below stops a test before it could write
        // into a real documents folder.
        m_documents = TQivMain::NewProjectFolder();
        QVERIFY(m_documents.startsWith(m_dir->path()));
        // These two are static and outlive the window of the test that set them, so they are put
        // back to "no font chosen" here.
        TQivMain::DefaultNoteFontName.clear();
        TQivMain::DefaultNoteFontSize = 0;
    }
    void cleanup() { QVERIFY(m_env.cleanup()); }

    void commandsAndControlsCarryTheirNames()
    {
        // CreateProgramWindows() is not called, so the controls and their names have to come from
        // the constructor alone.
        TQivMain main;
        QCOMPARE(
            misnamedControls(main,
                { { "MI_New", main.MI_New }, { "MI_Open", main.MI_Open },
                    { "MI_Save", main.MI_Save }, { "MI_FileSaveAs", main.MI_FileSaveAs },
                    { "MI_AutoSave", main.MI_AutoSave },
                    { "MI_ExportToExcel", main.MI_ExportToExcel }, { "MI_Print", main.MI_Print },
                    { "MI_Exit", main.MI_Exit }, { "MI_Undo", main.MI_Undo },
                    { "MI_Redo", main.MI_Redo }, { "MI_NewNote", main.MI_NewNote },
                    { "MI_NewSheet", main.MI_NewSheet },
                    { "MI_SearchGlobal", main.MI_SearchGlobal },
                    { "MI_SearchNotes", main.MI_SearchNotes },
                    { "MI_SearchSheets", main.MI_SearchSheets },
                    { "MI_SearchAttachments", main.MI_SearchAttachments },
                    { "MI_Overlap", main.MI_Overlap }, { "MI_ZoomIn", main.MI_ZoomIn },
                    { "MI_ZoomOut", main.MI_ZoomOut }, { "MI_Relations", main.MI_Relations },
                    { "MI_Cascade", main.MI_Cascade }, { "MI_Tile", main.MI_Tile },
                    { "MI_FitToScreen", main.MI_FitToScreen }, { "MI_Contents", main.MI_Contents },
                    { "MI_About", main.MI_About }, { "MI_Reopen", main.MI_Reopen },
                    { "MI_Window", main.MI_Window }, { "TB_new", main.TB_new },
                    { "TB_Open", main.TB_Open }, { "TB_Save", main.TB_Save },
                    { "TB_Print", main.TB_Print }, { "TB_Exit", main.TB_Exit },
                    { "tbImport", main.tbImport }, { "tbAutoSave", main.tbAutoSave },
                    { "TB_Search", main.TB_Search }, { "TB_Tile", main.TB_Tile },
                    { "TB_Cascade", main.TB_Cascade }, { "TB_FitToScreen", main.TB_FitToScreen },
                    { "TB_Relations", main.TB_Relations }, { "TB_NewNote", main.TB_NewNote },
                    { "TB_NewSheet", main.TB_NewSheet }, { "TB_ZoomIn", main.TB_ZoomIn },
                    { "TB_ZoomOut", main.TB_ZoomOut }, { "ToolButton15", main.ToolButton15 },
                    { "TB_Undo", main.TB_Undo }, { "TB_Redo", main.TB_Redo },
                    { "CB_Zoom", main.CB_Zoom }, { "cmbFont", main.cmbFont },
                    { "cmbFontSize", main.cmbFontSize }, { "PN_NewNote", main.PN_NewNote } }),
            QStringList());
    }

    // Neither a last project nor stored geometry exists in the new settings file, so the start has
    // to fall back on a new project in the documents folder and on default values.
    void firstStartWithoutLastProject()
    {
        TQivMain main;
        main.CreateProgramWindows();
        startUp(main);
        const QString expected = QDir(m_documents).filePath(QStringLiteral("Noname.brx"));
        QCOMPARE(fileName(main), expected);
        QCOMPARE(main.windowTitle(), QStringLiteral("Brix - Noname.brx"));
        // A new project is not empty: it begins with these three relation types, which is also why
        // it counts as modified in the closing tests.
        QCOMPARE(main.Project()->RelationCount(), 3);
        QCOMPARE(main.Project()->Relation(0)->Caption(), std::string("leads to"));
        QCOMPARE(main.Project()->Relation(1)->Caption(), std::string("consists of"));
        QCOMPARE(main.Project()->Relation(2)->Caption(), std::string("assumes"));
        QCOMPARE(main.CB_Zoom->currentText(), QStringLiteral("100%"));
        // Geometry defaults are applied and written at once; the note window's are not created.
        QCOMPARE(main.pos(), QPoint(95, 65));
        QCOMPARE(main.size(), QSize(960, 710));
        // Opened after the start has finished, to read back what the start itself stored.
        const Settings settings;
        QCOMPARE(settings.readInteger(QStringLiteral("MainTop")), 65);
        QCOMPARE(settings.readInteger(QStringLiteral("MainLeft")), 95);
        QCOMPARE(settings.readInteger(QStringLiteral("MainHeight")), 710);
        QCOMPARE(settings.readInteger(QStringLiteral("MainWidth")), 960);
        QVERIFY(!settings.exists(QStringLiteral("NoteTop")));
        // The new project has never been saved, so it is not remembered as the last one.
        QVERIFY(!settings.exists(QStringLiteral("LastProject")));
    }

    void startOpensTheLastProjectWithProgress()
    {
        const QString path
            = copySample(m_dir->filePath(QStringLiteral("work")), QStringLiteral("Sample"));
        // Written before the window exists, so that the start finds the project and the geometry.
        Settings().writeString(QStringLiteral("LastProject"), path);
        Settings().writeInteger(QStringLiteral("MainTop"), 10);
        Settings().writeInteger(QStringLiteral("MainLeft"), 20);
        Settings().writeInteger(QStringLiteral("MainHeight"), 500);
        Settings().writeInteger(QStringLiteral("MainWidth"), 700);
        TQivMain main;
        main.CreateProgramWindows();
        // Starts below the bar's first value, so a bar that never moves cannot pass. The highest
        // value is kept instead of the last, which allows the bar to go back afterwards.
        int highest = -1;
        // Watches the bar first and then ends the start screen by calling its handlers, so that
        // the test waits for neither a click nor a timer.
        main.StartScreenShown = [&highest](TStartForm *start) {
            QObject::connect(start->PB_StartUp, &QProgressBar::valueChanged,
                [&highest](int v) { highest = qMax(highest, v); });
            start->FormClick();
            start->TR_KillTimerTimer();
        };
        main.StartUp();
        QCOMPARE(fileName(main), path);
        QCOMPARE(main.windowTitle(), QStringLiteral("Brix - Sample.brx"));
        QCOMPARE(highest, 6);
        QVERIFY(main.Project()->SheetCount() > 0);
        QVERIFY(!main.Project()->IsModified());
        // Opening a project also makes its folder the current directory, which init() had set to
        // the temporary folder.
        QCOMPARE(QDir::currentPath(), QFileInfo(path).absolutePath());
        // QPoint takes the left edge first: MainLeft 20 and MainTop 10 give (20, 10). In the same
        // way width 700 comes before height 500.
        QCOMPARE(main.pos(), QPoint(20, 10));
        QCOMPARE(main.size(), QSize(700, 500));
    }

    // "missing" names a file in a folder that was never made; "broken" names one that exists but
    // cannot be loaded. Both have to end in a new project, but only the second reports an error.
    void startWithAMissingOrBrokenLastProject_data()
    {
        QTest::addColumn<bool>("broken");
        QTest::newRow("missing") << false;
        QTest::newRow("broken") << true;
    }
    void startWithAMissingOrBrokenLastProject()
    {
        QFETCH(bool, broken);
        QString path = m_dir->filePath(QStringLiteral("gone/Gone.brx"));
        if (broken) {
            path = copySample(m_dir->filePath(QStringLiteral("bad")), QStringLiteral("Bad"));
            QFile::remove(m_dir->filePath(QStringLiteral("bad/Bad_Lnk.dat")));
            QFile project(path);
            // Opening for writing alone empties the project file. Together with the removed links
            // file this leaves a project that is found but fails to load.
            QVERIFY(project.open(QIODevice::WriteOnly));
            // Queued for the broken project only. In the missing case a message would go
            // unanswered and fail the cleanup, so the test also shows that the fallback is silent
            // there.
            m_dialogs.answer(Answer::Ok);
        }
        Settings().writeString(QStringLiteral("LastProject"), path);
        TQivMain main;
        main.CreateProgramWindows();
        startUp(main);
        QCOMPARE(main.windowTitle(), QStringLiteral("Brix - Noname.brx"));
        QCOMPARE(main.Project()->RelationCount(), 3);
        QCOMPARE(main.Project()->SheetCount(), 0);
        // The path that failed stays stored; the replacement project does not take its place.
        QCOMPARE(Settings().readString(QStringLiteral("LastProject")), path);
        if (broken) {
            QCOMPARE(m_dialogs.messages().size(), qsizetype(1));
            QVERIFY(m_dialogs.messages().at(0).startsWith(LoadFailure));
            QVERIFY(m_dialogs.messages().at(0).size() > LoadFailure.size()); // the failure's text
        }
    }

    // Both projects exist and load, so the result depends on precedence alone. The given path has
    // to be set before startUp(), which is when the project is chosen.
    void commandLineProjectWinsOverTheLastOne()
    {
        const QString last
            = copySample(m_dir->filePath(QStringLiteral("a")), QStringLiteral("Last"));
        const QString given
            = copySample(m_dir->filePath(QStringLiteral("b")), QStringLiteral("Given"));
        Settings().writeString(QStringLiteral("LastProject"), last);
        TQivMain main;
        main.CreateProgramWindows();
        main.SetStartProject(given);
        startUp(main);
        QCOMPARE(fileName(main), given);
        // Opening the given project also makes it the last one for the next start.
        QCOMPARE(Settings().readString(QStringLiteral("LastProject")), given);
    }

    // Yes saves and closes, No closes without saving, and Cancel does neither, so ConfirmClose()
    // returns false for Cancel alone.
    void closeCheckAnswers_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("saved");
        QTest::newRow("yes") << Answer::Yes << true << true;
        QTest::newRow("no") << Answer::No << true << false;
        QTest::newRow("cancel") << Answer::Cancel << false << false;
    }
    void closeCheckAnswers()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, closes);
        QFETCH(bool, saved);
        TQivMain main;
        main.CreateProgramWindows();
        main.OpenLastProject(); // a new project with its relation types: modified
        QVERIFY(main.Project()->IsModified());
        // Drops what was recorded so far, so that entry 0 below is the closing question.
        m_dialogs.clear();
        m_dialogs.answer(answer);
        // Only the answer to the question is queued. Saving from here therefore has to use the
        // name Noname.brx as it stands, whereas the Save command asks for a name first.
        QCOMPARE(main.ConfirmClose(), closes);
        const QString project = QDir(m_documents).filePath(QStringLiteral("Noname.brx"));
        QCOMPARE(m_dialogs.messages(),
            QStringList { project + QStringLiteral(" is modified. Save before closing?") });
        QCOMPARE(m_dialogs.shown().at(0).icon, DialogService::Icon::Confirmation);
        QCOMPARE(m_dialogs.shown().at(0).buttons, DialogService::Buttons::YesNoCancel);
        // The data file and the project file are checked separately, since a save has to write
        // both and a refused one neither.
        QCOMPARE(
            QFileInfo::exists(QDir(m_documents).filePath(QStringLiteral("Noname_Rel.dat"))), saved);
        QCOMPARE(QFileInfo::exists(project), saved);
        if (saved) {
            QCOMPARE(iniValue(project, QStringLiteral("Brix/Version")), QStringLiteral("7.0"));
            QCOMPARE(iniValue(project, QStringLiteral("DEFAULTS/Grid")), QStringLiteral("No"));
            QVERIFY(!main.Project()->IsModified());
            QCOMPARE(Settings().readString(QStringLiteral("LastProject")), project);
            // No answer is queued for this call, so a second question would go unanswered and fail
            // the cleanup.
            QVERIFY(main.ConfirmClose()); // nothing more to ask
        }
    }

    void exitCancelledKeepsTheWindowButStoresSettings()
    {
        TQivMain main;
        main.CreateProgramWindows();
        main.OpenLastProject();
        main.show();
        main.move(33, 44);
        TQivMain::DefaultNoteFontName = QStringLiteral("Liberation Sans");
        TQivMain::DefaultNoteFontSize = 11;
        m_dialogs.answer(Answer::Cancel);
        // Exit() stores the settings even though the answer keeps the window open, so the position
        // and font below are already in the settings file.
        main.Exit();
        QVERIFY(main.isVisible());
        const Settings settings;
        // Compared with the position the window really has rather than with 33, as the platform
        // may adjust a move.
        QCOMPARE(settings.readInteger(QStringLiteral("MainLeft")), main.x());
        QCOMPARE(
            settings.readString(QStringLiteral("FontNaam")), QStringLiteral("Liberation Sans"));
        QCOMPARE(settings.readInteger(QStringLiteral("FontMaat")), 11);
        // The project is still modified after the cancelled exit, so the second Exit() asks again;
        // this time the window closes without saving.
        m_dialogs.answer(Answer::No);
        main.Exit();
        QVERIFY(!main.isVisible());
    }

    // init() left the default font name empty and its size 0, which stands for no choice. Storing
    // these values would wipe out the user's earlier font, so the stored pair has to survive.
    void storeWithoutAChosenFontKeepsTheStoredOne()
    {
        Settings().writeString(QStringLiteral("FontNaam"), QStringLiteral("Old"));
        Settings().writeInteger(QStringLiteral("FontMaat"), 9);
        TQivMain main;
        main.StoreSettings();
        QCOMPARE(Settings().readString(QStringLiteral("FontNaam")), QStringLiteral("Old"));
        QCOMPARE(Settings().readInteger(QStringLiteral("FontMaat")), 9);
    }

    void newProjectsLiveInTheDocumentsFolder()
    {
        // Started from some folder, as from a source tree.
        QDir().mkpath(m_dir->filePath(QStringLiteral("src")));
        // An empty current directory, different from the documents folder, shows up files that are
        // written relative to it.
        QDir::setCurrent(m_dir->filePath(QStringLiteral("src")));
        const QString other
            = copySample(m_dir->filePath(QStringLiteral("elsewhere")), QStringLiteral("Other"));
        TQivMain main;
        main.CreateProgramWindows();
        main.OpenLastProject();
        // Calls the timer's handler instead of waiting for it. The save also leaves the project
        // unmodified, so the Open command below brings up its chooser and no question about
        // changes.
        main.trAutoSaveTimer();
        QVERIFY(QFileInfo::exists(QDir(m_documents).filePath(QStringLiteral("Noname_Not.dat"))));
        QVERIFY(QDir(m_dir->filePath(QStringLiteral("src"))).isEmpty());

        // The choosers start in the open project's folder.
        m_dialogs.reply(other);
        // From here on the open project is Other, and the folder offered by the next three
        // choosers has to change with it.
        main.TB_OpenClick();
        QCOMPARE(m_dialogs.shown().back().file.initialFolder, m_documents);
        m_dialogs.cancel();
        main.MI_FileSaveAsClick();
        QCOMPARE(m_dialogs.shown().back().file.initialFolder, QFileInfo(other).absolutePath());
        m_dialogs.cancel();
        main.tbImportClick();
        QCOMPARE(m_dialogs.shown().back().file.initialFolder, QFileInfo(other).absolutePath());
        m_dialogs.cancel();
        main.TB_OpenClick();
        QCOMPARE(m_dialogs.shown().back().file.initialFolder, QFileInfo(other).absolutePath());

        // A new project goes back to the documents folder, and so does its chooser.
        m_dialogs.answer(Answer::Yes);
        main.TB_NewClick();
        QCOMPARE(fileName(main), QDir(m_documents).filePath(QStringLiteral("Noname.brx")));
        // Save on an unnamed project opens the chooser; cancelling it is enough, because only the
        // offered folder matters.
        m_dialogs.cancel();
        main.TB_SaveClick();
        QCOMPARE(m_dialogs.shown().back().file.initialFolder, m_documents);
    }

    void saveOfNonameAsksForAName()
    {
        TQivMain main;
        main.CreateProgramWindows();
        main.OpenLastProject();
        // A cancelled chooser has to leave the project unsaved and modified, which the checks up
        // to the second save confirm.
        m_dialogs.cancel();
        main.TB_SaveClick();
        QCOMPARE(m_dialogs.shown().size(), size_t(1));
        const DialogService::FileRequest &request = m_dialogs.shown()[0].file;
        QCOMPARE(request.filter, QStringLiteral("Brix|*.brx|Qiv|*.qiv"));
        // The default extension differs from that of the offered name, so a typed name without an
        // extension needs the handling that the next test covers.
        QCOMPARE(request.defaultExtension, QStringLiteral("qiv"));
        QCOMPARE(request.fileName, QStringLiteral("Noname.brx"));
        QCOMPARE(request.initialFolder, m_documents);
        QVERIFY(QFileInfo(m_documents).isDir()); // made for the chooser to start in
        QVERIFY(!QFileInfo::exists(QDir(m_documents).filePath(QStringLiteral("Noname.brx"))));
        QVERIFY(main.Project()->IsModified());

        const QString target = m_dir->filePath(QStringLiteral("Ideas.brx"));
        m_dialogs.reply(target);
        main.TB_SaveClick();
        // After the save the project goes by the chosen name: file name, title and data files
        // follow it.
        QCOMPARE(fileName(main), target);
        QCOMPARE(main.windowTitle(), QStringLiteral("Brix - Ideas.brx"));
        QVERIFY(QFileInfo::exists(m_dir->filePath(QStringLiteral("Ideas_Rel.dat"))));
        QVERIFY(!main.Project()->IsModified());
    }

    // The filter decides the extension only when the typed name has none: "Copy" with Qiv becomes
    // "Copy.qiv", while "Copy.brx" with Qiv stays as typed. An empty filter leaves the offered
    // one, Brix, in force.
    void saveAsExtensionFollowsTheChosenFilter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("saved");
        QTest::newRow("Brix") << "Copy"
                              << "Brix"
                              << "Copy.brx";
        QTest::newRow("Qiv") << "Copy"
                             << "Qiv"
                             << "Copy.qiv";
        QTest::newRow("typed extension kept") << "Copy.brx"
                                              << "Qiv"
                                              << "Copy.brx";
        QTest::newRow("filter left as offered") << "Copy"
                                                << ""
                                                << "Copy.brx";
    }
    void saveAsExtensionFollowsTheChosenFilter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(QString, saved);
        TQivMain main;
        main.CreateProgramWindows();
        main.OpenLastProject();
        m_dialogs.fileReply(m_dir->filePath(typed), filter);
        main.MI_FileSaveAsClick();
        // Recorded from the request, so this is the filter offered beforehand and not the one the
        // reply chose.
        QCOMPARE(m_dialogs.shown().at(0).file.selectedFilter, QStringLiteral("Brix"));
        QCOMPARE(fileName(main), m_dir->filePath(saved));
        QVERIFY(QFileInfo::exists(m_dir->filePath(saved)));
        QCOMPARE(main.windowTitle(), QStringLiteral("Brix - ") + saved);
    }

    // Cancel stops the save; the other answers let it go on, whether or not the sheet gets a new
    // name.
    void renameCheck_data()
    {
        QTest::addColumn<QList<int>>("answers"); // the message answer, then 1 for a confirmed input
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("saved");
        QTest::newRow("cancel") << QList<int> { int(Answer::Cancel) } << "New Sheet" << false;
        QTest::newRow("no") << QList<int> { int(Answer::No) } << "New Sheet" << true;
        QTest::newRow("yes") << QList<int> { int(Answer::Yes), 1 } << "Garden" << true;
        // Cancelling the input still changes the caption, from "New Sheet" to "New sheet" with a
        // small s. The check tells the two apart, so the next save no longer asks.
        QTest::newRow("yes, input cancelled")
            << QList<int> { int(Answer::Yes), 0 } << "New sheet" << true;
    }
    void renameCheck()
    {
        QFETCH(QList<int>, answers);
        QFETCH(QString, caption);
        QFETCH(bool, saved);
        TQivMain main;
        main.CreateProgramWindows();
        TContainer &project = *main.Project();
        // Giving the project a name directly keeps the Save command from opening its file chooser,
        // which leaves the rename question as the first dialog.
        project.FileName
            = QFile::encodeName(m_dir->filePath(QStringLiteral("Plan.brx"))).toStdString();
        // Of the three sheets only the second should raise the question: the first keeps the
        // default name but has no notes, and the third has a note but a caption spelled "new
        // Sheet".
        TSheetItem *empty = project.NewSheet(DefaultSheet);
        TSheetItem *used = project.NewSheet(DefaultSheet);
        TSheetItem *otherCase = project.NewSheet(DefaultSheet);
        otherCase->SetCaption("new Sheet");
        TNoteItem *note = project.NewNote(DefaultNote);
        QVERIFY(project.PutNoteOnSheet(note, used));
        QVERIFY(project.PutNoteOnSheet(note, otherCase));

        m_dialogs.answer(Answer(answers[0]));
        // The input dialog follows only after Yes, so rows with a single answer queue nothing
        // more.
        if (answers.size() > 1) {
            if (answers[1])
                m_dialogs.reply(QStringLiteral("Garden"));
            else
                m_dialogs.cancel();
        }
        main.TB_SaveClick();
        QCOMPARE(m_dialogs.messages(), QStringList { RenameQuestion }); // one question only
        QCOMPARE(m_dialogs.shown()[0].icon, DialogService::Icon::Information);
        if (answers.size() > 1) {
            QCOMPARE(m_dialogs.shown()[1].title, QStringLiteral("New sheet name?"));
            QCOMPARE(m_dialogs.shown()[1].text, QStringLiteral("Prompt"));
        }
        QCOMPARE(QString::fromStdString(used->Caption()), caption);
        QCOMPARE(empty->Caption(), std::string("New Sheet"));
        // The data file is missing only when the question was cancelled, which shows that the
        // check runs before anything is written.
        QCOMPARE(QFileInfo::exists(m_dir->filePath(QStringLiteral("Plan_Sht.dat"))), saved);
        // The "no" row is left out, because its sheet still bears the default name and a second
        // save would ask again.
        if (saved && caption != QLatin1String("New Sheet")) {
            m_dialogs.clear();
            main.TB_SaveClick(); // renamed: no more questions
            QVERIFY(m_dialogs.shown().empty());
        }
    }

    void namesFollowSaveAsAndTheRename()
    {
        TQivMain main;
        main.CreateProgramWindows();
        main.OpenLastProject();
        TContainer &project = *main.Project();
        TSheetItem *sheet = project.NewSheet(DefaultSheet);
        QVERIFY(project.PutNoteOnSheet(project.NewNote(DefaultNote), sheet));
        // The navigator is given the project explicitly, so that its tree has a root node whose
        // text can be followed through the saves.
        main.Navigator()->SetProject(&project);
        QWidget *window = main.OpenSheetWindow(main.Navigator(), &project, sheet);
        QCOMPARE(main.Navigator()->Tree->RootNode->text(0), QStringLiteral("Noname.brx"));

        // One save asks three things: the file name, whether to rename the sheet, and the sheet's
        // new name. The two text replies are used in the order they are queued, the path first and
        // then "Garden".
        const QString target = m_dir->filePath(QStringLiteral("Renamed.brx"));
        m_dialogs.reply(target);
        m_dialogs.answer(Answer::Yes);
        m_dialogs.reply(QStringLiteral("Garden"));
        main.TB_SaveClick();
        QCOMPARE(main.Navigator()->Tree->RootNode->text(0), QStringLiteral("Renamed.brx"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Worksheet - Garden (80%)"));

        // The accented name shows that the encoded file name is decoded again before the tree
        // displays it.
        m_dialogs.reply(m_dir->filePath(QStringLiteral("Copy été.brx")));
        main.MI_FileSaveAsClick();
        QCOMPARE(main.Navigator()->Tree->RootNode->text(0), QStringLiteral("Copy été.brx"));
    }

    void ctrlSSavesAlthoughSheetsSearchShowsIt()
    {
        TQivMain main;
        main.CreateProgramWindows();
        // StartUp() is not called in this test; showing the window sets the start going, so the
        // handler has to be in place before show().
        main.StartScreenShown = [](TStartForm *start) {
            start->FormClick();
            start->TR_KillTimerTimer();
        };
        const QString path = m_dir->filePath(QStringLiteral("Keys.brx"));
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // The start runs from the event loop. The title and the settings file together tell that
        // it has finished, and only then is the project's name replaced below.
        QTRY_VERIFY(main.windowTitle() == QStringLiteral("Brix - Noname.brx")
            && QFileInfo::exists(Settings::fileName()));
        main.activateWindow();
        QTRY_VERIFY(main.isActiveWindow());
        // With a name of its own the project is saved at once; as Noname.brx it would bring up the
        // file chooser.
        main.Project()->FileName = QFile::encodeName(path).toStdString();
        int owners = 0;
        // Among the main window's own items; the navigator's tree has its own Ctrl+S.
        for (QAction *action : main.findChildren<QAction *>(Qt::FindDirectChildrenOnly))
            owners += action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_S);
        // Qt triggers neither action when two active ones share a key sequence, so exactly one may
        // own Ctrl+S.
        QCOMPARE(owners, 1);
        // Text after the tab is merely displayed in the menu's shortcut column and registers no
        // key, so this item can show Ctrl+S while another action owns it.
        QVERIFY(main.MI_SearchSheets->text().endsWith(QStringLiteral("\tCtrl+S")));
        // The key is sent to a child control, which shows that the shortcut also works when the
        // focus is in the toolbar.
        main.CB_Zoom->setFocus();
        QTest::keyClick(main.CB_Zoom, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(QFileInfo::exists(path));
        m_dialogs.clear();
    }

    void openPathsAndFailures()
    {
        const QString good
            = copySample(m_dir->filePath(QStringLiteral("p")), QStringLiteral("Good"));
        const QString bad = m_dir->filePath(QStringLiteral("p/Missing.brx"));
        TQivMain main;
        main.CreateProgramWindows();
        main.OpenLastProject();
        // The new project counts as modified because of its relation types. Clearing the flag
        // keeps the Open command from asking about changes, for which no answer is queued.
        main.Project()->SetModified(false);

        m_dialogs.cancel();
        main.TB_OpenClick();
        QCOMPARE(m_dialogs.shown()[0].file.filter, QStringLiteral("brix|*.brx|qiv|*.qiv"));
        QCOMPARE(m_dialogs.shown()[0].file.initialFolder, m_documents);
        QCOMPARE(main.windowTitle(), QStringLiteral("Brix - Noname.brx"));

        m_dialogs.reply(bad);
        // Answers the load failure that follows the chooser.
        m_dialogs.answer(Answer::Ok);
        main.TB_OpenClick();
        QVERIFY(m_dialogs.messages().at(0).startsWith(LoadFailure));
        QCOMPARE(main.windowTitle(), QStringLiteral("Brix - Noname.brx"));
        QCOMPARE(main.Project()->RelationCount(), 3);
        // The failed load has put another new project in place, which is modified again for the
        // same reason as the first.
        main.Project()->SetModified(false);

        m_dialogs.reply(good);
        main.TB_OpenClick();
        QCOMPARE(main.windowTitle(), QStringLiteral("Brix - Good.brx"));
        QCOMPARE(Settings().readString(QStringLiteral("LastProject")), good);
        // Both paths went to the recent list, the failed one too.
        QCOMPARE(main.adpMRU1->Items(), QStringList({ good, bad }));
        QCOMPARE(main.MI_Reopen->actions().size(), qsizetype(2));
    }

    void reopenAsksBeforeDroppingChanges()
    {
        const QString other
            = copySample(m_dir->filePath(QStringLiteral("r")), QStringLiteral("Other"));
        TQivMain main;
        main.CreateProgramWindows();
        main.OpenLastProject(); // modified
        // Kept to show by identity that Cancel leaves the very same project object open, and not a
        // reloaded one.
        TContainer *before = main.Project();
        m_dialogs.answer(Answer::Cancel);
        main.adpMRU1Click(other);
        QCOMPARE(main.Project(), before);
        QCOMPARE(main.windowTitle(), QStringLiteral("Brix - Noname.brx"));

        // No drops the changes, and the load then goes ahead without saving Noname.brx.
        m_dialogs.answer(Answer::No);
        main.adpMRU1Click(other);
        QCOMPARE(main.windowTitle(), QStringLiteral("Brix - Other.brx"));
        QVERIFY(main.adpMRU1->Items().isEmpty()); // reopening does not reorder the list

        // The project just reopened is unmodified, so this single answer goes to the load failure
        // and not to a question about changes.
        m_dialogs.answer(Answer::Ok); // a missing file is reported by the load
        main.adpMRU1Click(m_dir->filePath(QStringLiteral("r/None.brx")));
        QCOMPARE(main.windowTitle(), QStringLiteral("Brix - Noname.brx"));
    }

    void aFailedSaveKeepsTheProjectOpenModifiedAndOnDiskAsItWas()
    {
        const QString path
            = copySample(m_dir->filePath(QStringLiteral("failing")), QStringLiteral("Fail"));
        // Takes the whole folder as sorted "name=hex" entries. Comparing two such lists reveals
        // changed contents as well as files that were added, removed or left behind by a save.
        auto bytes = [&path] {
            QStringList all;
            const QDir folder = QFileInfo(path).dir();
            for (const QString &name : folder.entryList(QDir::Files, QDir::Name)) {
                QFile file(folder.filePath(name));
                file.open(QIODevice::ReadOnly);
                all << name + QLatin1Char('=') + QString::fromLatin1(file.readAll().toHex());
            }
            return all;
        };
        const QStringList before = bytes();
        TQivMain main;
        main.CreateProgramWindows();
        main.OpenProject(path);
        const QString title = main.windowTitle();
        // Makes the new contents differ from the saved ones; otherwise the comparison after the
        // failed save would hold even if files had been replaced.
        main.Project()->Sheet(0)->Delete(); // every note then moves a sheet down in the file
        main.Project()->RefreshAggregationNotes();
        // One replace fails, as for an immutable file: the first three are put back.
        SaveCommit::Faults().FailReplace = 4;
        m_dialogs.answer(Answer::Ok);
        QVERIFY(!main.SaveProject(path));
        // The setting is shared and not tied to this window, so it is cleared before the same save
        // is tried again below.
        SaveCommit::Faults() = {};
        QCOMPARE(m_dialogs.messages().size(), 1);
        QVERIFY(m_dialogs.messages().last().startsWith(
            QStringLiteral("An error occurred while trying to save the current project!\n"
                           "DetailInfo: Cannot replace file \"")));
        QVERIFY(
            m_dialogs.messages().last().endsWith(QStringLiteral("\". Operation not permitted")));
        // Equal lists mean that the files replaced before the failure have their old contents back
        // and that no temporary file remains in the folder.
        QCOMPARE(bytes(), before);
        // The project stays modified, so closing it would still offer to save the changes.
        QVERIFY(main.Project()->IsModified());
        QCOMPARE(main.windowTitle(), title);
        QCOMPARE(fileName(main), path);

        QVERIFY(main.SaveProject(path)); // and once the file can be replaced, the save goes
        QVERIFY(!main.Project()->IsModified());
        QVERIFY(bytes() != before);
    }

    void backupLeavesTheProjectAsItWas()
    {
        const QString path
            = copySample(m_dir->filePath(QStringLiteral("own")), QStringLiteral("Own"));
        TQivMain main;
        main.CreateProgramWindows();
        main.OpenProject(path);
        // An unsaved change is needed here: a backup that wrongly cleared the modified flag would
        // go unnoticed on an unmodified project.
        main.Project()->NewNote(DefaultNote);
        QVERIFY(main.Project()->IsModified());
        // A backup writes under another name and folder, so the values it could leave changed are
        // noted first and compared afterwards.
        const std::string folder = main.Project()->Folder;
        const QString directory = QDir::currentPath();
        const QString backup = m_dir->filePath(QStringLiteral("backup/Copy.brx"));
        QDir().mkpath(QFileInfo(backup).absolutePath());

        main.SaveBackup(backup);
        // A backup carries version 1.0 where an ordinary save writes 7.0. Other tests use this
        // difference to tell which of the two wrote a file.
        QCOMPARE(iniValue(backup, QStringLiteral("Brix/Version")), QStringLiteral("1.0"));
        QVERIFY(QFileInfo::exists(m_dir->filePath(QStringLiteral("backup/Copy_Not.dat"))));
        QCOMPARE(fileName(main), path);
        QCOMPARE(main.Project()->Folder, folder);
        QCOMPARE(QDir::currentPath(), directory);
        QVERIFY(main.Project()->IsModified());
        QCOMPARE(main.windowTitle(), QStringLiteral("Brix - Own.brx"));
        // The backup's path must not become the last project, or the next start would open the
        // copy.
        QCOMPARE(Settings().readString(QStringLiteral("LastProject")), path);

        m_dialogs.answer(Answer::Cancel); // so Exit still asks
        QVERIFY(!main.ConfirmClose());

        // The folder cannot be made: that is said first, then the backup fails.
        m_dialogs.answer(Answer::Ok);
        m_dialogs.answer(Answer::Ok);
        // The closing question above is already among the messages, so the two new ones are
        // counted from here.
        const qsizetype shown = m_dialogs.messages().size();
        // Several levels of this path do not exist, unlike the backup folder above, which the test
        // made itself.
        main.SaveBackup(m_dir->filePath(QStringLiteral("no/such/folder/X.brx")));
        QCOMPARE(m_dialogs.messages().size(), shown + 2);
        QCOMPARE(m_dialogs.messages().at(shown), QStringLiteral("Error Creating Directory"));
        QVERIFY(m_dialogs.messages().last().startsWith(QStringLiteral(
            "An error occurred while trying to save the current project!\nDetailInfo: ")));
    }

    void autoSaveTimers()
    {
        TQivMain main;
        main.CreateProgramWindows();
        // Intervals are in milliseconds: 1800000 is 30 minutes, in force before any setting has
        // been stored.
        QCOMPARE(main.trAutoSave->interval(), 1800000);
        QCOMPARE(main.trAutoSaveBackup->interval(), 1800000);
        QVERIFY(main.trAutoSave->isActive() && main.trAutoSaveBackup->isActive());

        Settings settings;
        settings.writeString(QStringLiteral("WorkFileAutoSaveHours"), QStringLiteral("0"));
        settings.writeString(QStringLiteral("WorkFileAutoSaveMinutes"), QStringLiteral("0"));
        settings.writeString(QStringLiteral("BackupWorkFileAutoSaveMinutes"), QStringLiteral("30"));
        main.ApplyAutoSaveSettings();
        QVERIFY(!main.trAutoSave->isActive()); // 0 stops it
        // The backup's hours are not stored by this test, so the 6 is the value used without a
        // setting: 6 hours and 30 minutes make 23400000 ms.
        QCOMPARE(main.BackupInterval(), 6 * 3600000 + 30 * 60000);
        QVERIFY(main.trAutoSaveBackup->isActive());

        settings.writeString(QStringLiteral("WorkFileAutoSaveMinutes"), QStringLiteral("1"));
        main.ApplyAutoSaveSettings();
        // 0 hours and 1 minute make 60000 ms, and the timer that the zero interval had stopped
        // runs again.
        QCOMPARE(main.trAutoSave->interval(), 60000);
        QVERIFY(main.trAutoSave->isActive());

        // Stored values that do not fit 32 bits leave both timers alone.
        settings.writeString(QStringLiteral("BackupWorkFileAutoSaveHours"), QStringLiteral("999"));
        // 999 hours are 3596400000 ms, more than the 2147483647 a signed 32-bit interval can hold.
        // The values applied before have to stay in force for both timers.
        main.ApplyAutoSaveSettings();
        QCOMPARE(main.AutoSaveInterval(), 60000);
        QCOMPARE(main.BackupInterval(), 6 * 3600000 + 30 * 60000);

        // A tick saves under the current name, even "Noname.brx" in the documents folder.
        main.OpenLastProject();
        main.trAutoSaveTimer();
        QVERIFY(QFileInfo::exists(QDir(m_documents).filePath(QStringLiteral("Noname_Rel.dat"))));
        QVERIFY(!main.Project()->IsModified());

        // The backup tick writes to the backup file chosen in the settings window.
        const QString backup = m_dir->filePath(QStringLiteral("Backup.brx"));
        // The reply goes to the chooser that the settings window opens for the backup file; the
        // tick below then uses that file without asking.
        m_dialogs.reply(backup);
        main.AutoSaveForm()->btnLocateBackupWorkfilesClick();
        main.trAutoSaveBackupTimer();
        QVERIFY(QFileInfo::exists(m_dir->filePath(QStringLiteral("Backup_Rel.dat"))));
    }

    void backupsFollowTheOpenProject()
    {
        const QString first
            = copySample(m_dir->filePath(QStringLiteral("first")), QStringLiteral("First"));
        const QString second
            = copySample(m_dir->filePath(QStringLiteral("second")), QStringLiteral("Second"));
        // Returns an empty array when the file cannot be opened, so a comparison of two missing
        // files would succeed. The first backup is therefore checked for contents before it serves
        // as a reference.
        auto read = [](const QString &file) {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        TQivMain main;
        main.CreateProgramWindows();
        // Goes through the Open command with a single reply, so the project being left must be
        // unmodified or a further question would go unanswered.
        auto open = [&](const QString &path) {
            m_dialogs.reply(path);
            main.TB_OpenClick();
        };
        main.OpenLastProject();
        main.Project()->SetModified(false);
        open(first);
        main.AutoSaveForm()->btnSetAutoSaveClick(); // no backup file chosen
        open(second);
        // Called by hand, since the test does not activate the window a second time.
        main.ApplyAutoSaveSettings(); // as on the next activation
        QCOMPARE(main.AutoSaveForm()->edLocateWorkFiles->text(), second);
        // Makes the second project differ from the sample from which both were copied; without it,
        // a write to the wrong project could not be seen in the contents.
        main.Project()->NewNote(DefaultNote);
        // The backup goes first because it leaves the project modified. The autosave after it
        // clears the flag, so that the next open() asks nothing.
        main.trAutoSaveBackupTimer();
        main.trAutoSaveTimer();
        // Both timers wrote the second project to its own files; the first is as it was.
        QCOMPARE(iniValue(first, QStringLiteral("Brix/Version")), QStringLiteral("7.0"));
        QCOMPARE(read(m_dir->filePath(QStringLiteral("first/First_Not.dat"))),
            read(QStringLiteral(BRIX_FIXTURES "/data/Sample_Not.dat")));
        QVERIFY(read(m_dir->filePath(QStringLiteral("second/Second_Not.dat")))
            != read(QStringLiteral(BRIX_FIXTURES "/data/Sample_Not.dat")));

        // A chosen backup file is the first project's: the second's backup goes beside it.
        const QString chosen = m_dir->filePath(QStringLiteral("safe/Safe.brx"));
        QDir().mkpath(QFileInfo(chosen).absolutePath());
        open(first);
        m_dialogs.reply(chosen);
        main.AutoSaveForm()->btnLocateBackupWorkfilesClick();
        main.AutoSaveForm()->btnSetAutoSaveClick();
        main.trAutoSaveBackupTimer();
        // Keeps the first project's backup, to show later that the second project's backup did not
        // overwrite it.
        const QByteArray firstBackup = read(m_dir->filePath(QStringLiteral("safe/Safe_Not.dat")));
        QVERIFY(!firstBackup.isEmpty());
        open(second);
        main.ApplyAutoSaveSettings();
        main.trAutoSaveBackupTimer();
        QCOMPARE(read(m_dir->filePath(QStringLiteral("safe/Safe_Not.dat"))), firstBackup);
        // The backup file is named after the second project and placed in the folder chosen for
        // the first. It equals the saved data because nothing has changed since the autosave.
        QCOMPARE(read(m_dir->filePath(QStringLiteral("safe/Second_Not.dat"))),
            read(m_dir->filePath(QStringLiteral("second/Second_Not.dat"))));
        QCOMPARE(iniValue(m_dir->filePath(QStringLiteral("safe/Second.brx")),
                     QStringLiteral("Brix/Version")),
            QStringLiteral("1.0"));
        QCOMPARE(fileName(main), second);
    }

    void importAddsToTheOpenProject()
    {
        const QString first
            = copySample(m_dir->filePath(QStringLiteral("i1")), QStringLiteral("First"));
        const QString second
            = copySample(m_dir->filePath(QStringLiteral("i2")), QStringLiteral("Second"));
        TQivMain main;
        main.CreateProgramWindows();
        main.OpenProject(first);
        // The counts before the import are expected again as the import's bases, the numbers from
        // which the added notes and sheets continue.
        const int32_t notes = main.Project()->NoteCount();
        const int32_t sheets = main.Project()->SheetCount();

        m_dialogs.reply(second);
        main.tbImportClick();
        QCOMPARE(main.Projects().ImportBase.NoteBase, notes);
        QCOMPARE(main.Projects().ImportBase.SheetBase, sheets);
        // Both projects are copies of the same sample, so the import exactly doubles the notes.
        QCOMPARE(main.Project()->NoteCount(), 2 * notes);
        QCOMPARE(fileName(main), first);
        QCOMPARE(main.windowTitle(), QStringLiteral("Brix - First.brx"));
        // The import is expected to leave the modified flag unset, so the second import below
        // meets no question about changes either.
        QVERIFY(!main.Project()->IsModified());

        // The dialog comes back where it was used last; a failing import is reported.
        m_dialogs.reply(m_dir->filePath(QStringLiteral("i2/Nothing.brx")));
        m_dialogs.answer(Answer::Ok);
        main.tbImportClick();
        // Entry 0 is the chooser of the first import, entry 1 that of the second, and entry 2 the
        // error message for the file that does not exist.
        QCOMPARE(m_dialogs.shown()[1].file.initialFolder, QFileInfo(second).absolutePath());
        QCOMPARE(m_dialogs.shown()[1].file.fileName, QStringLiteral("Second.brx"));
        QCOMPARE(m_dialogs.shown()[2].icon, DialogService::Icon::Error);
    }

    void newProjectAfterConfirmation()
    {
        const QString path
            = copySample(m_dir->filePath(QStringLiteral("n")), QStringLiteral("Was"));
        TQivMain main;
        main.CreateProgramWindows();
        // The copy is opened unmodified, so each New command asks just the one question whose
        // answer is queued.
        main.OpenProject(path);
        m_dialogs.answer(Answer::No);
        main.TB_NewClick();
        QCOMPARE(main.windowTitle(), QStringLiteral("Brix - Was.brx"));
        m_dialogs.answer(Answer::Yes);
        main.TB_NewClick();
        // The same question was asked twice, so the last message belongs to the answer Yes.
        QCOMPARE(m_dialogs.messages().last(),
            QStringLiteral("Are you sure you want to start a new project ?"));
        QCOMPARE(main.windowTitle(), QStringLiteral("Brix - Noname.brx"));
        QCOMPARE(fileName(main), QDir(m_documents).filePath(QStringLiteral("Noname.brx")));
        QCOMPARE(main.Project()->RelationCount(), 3);
        QCOMPARE(main.Project()->SheetCount(), 0);
    }

    void laterWindowsCommandsAreDisabled()
    {
        // The first half looks at the window as the constructor leaves it; CreateProgramWindows()
        // comes later in the test on purpose.
        TQivMain main;
        for (QAction *action :
            { main.MI_NewSheet, main.MI_Overlap, main.MI_ExportToExcel, main.TB_NewSheet })
            QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
        // The search window is part of the program too.
        for (QAction *action : { main.MI_SearchGlobal, main.MI_SearchNotes, main.MI_SearchSheets,
                 main.MI_SearchAttachments, main.TB_Search })
            QVERIFY2(action->isEnabled(), qPrintable(action->text()));
        // The note window is part of the program: New Note works from the start.
        QVERIFY(main.MI_NewNote->isEnabled());
        QVERIFY(main.TB_NewNote->isEnabled());
        // Overlap and Export to Excel come with the windows made at program entry.
        main.CreateProgramWindows();
        // Polled for the first command, as its state may follow only after events have run; the
        // checks after it then read the settled state.
        QTRY_VERIFY(main.MI_Overlap->isEnabled());
        QVERIFY(main.MI_ExportToExcel->isEnabled());
        QVERIFY(main.MI_Relations->isEnabled());
        QVERIFY(main.TB_Relations->isEnabled());
        QCOMPARE(main.IL_Nav.size(), qsizetype(13));
        for (const QPixmap &image : main.IL_Nav)
            QCOMPARE(image.size(), QSize(16, 16));
    }

    void helpPageFollowsTheFocus_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("page");
        // The control's name doubles as the row's name, so a failing row says which control led to
        // the wrong page.
        const auto row = [](const char *control, const char *page) {
            QTest::newRow(control)
                << QString::fromLatin1(control) << QStringLiteral("html/") + QLatin1String(page);
        };
        // A control of each window and each page of the note window, in the navigator or open.
        row("cmbFont", "mainwindow.htm");
        row("TV_Container", "showhideproperties.htm");
        row("RichViewEdit1", "captureideas.htm");
        row("LV_LinksTo", "captureideas.htm");
        row("PN_NoteColor", "changeanote.htm");
        row("lst_availablesheets", "sheets_in_notes.htm");
        row("PN_SheetColor", "edit_options.htm");
        row("SheetSizeOK", "sheetwindow.htm");
        row("RichViewEdit3", "edit_options.htm");
        row("ED_AttachFile", "changeanote.htm");
        row("PB_Sheet", "sheetwindow.htm");
        row("edWorkFileAutoSaveHours", "autosaveandautobackup.htm");
    }

    void helpPageFollowsTheFocus()
    {
        QFETCH(QString, control);
        QFETCH(QString, page);
        TQivMain main;
        main.CreateProgramWindows();
        TContainer &project = *main.Project();
        TSheetItem *sheet = project.NewSheet(DefaultSheet);
        main.Navigator()->SetProject(&project);
        // The sheet window has to be open and the navigator filled before the search below, since
        // the rows name controls from these windows as well.
        main.OpenSheetWindow(main.Navigator(), &project, sheet);
        const QList<QWidget *> found = main.findChildren<QWidget *>(control);
        // Without this check a name that matches no control would skip the loop and let the row
        // pass.
        QVERIFY2(!found.isEmpty(), qPrintable(control));
        // One name may belong to several widgets, for instance in the navigator and in an open
        // window; each of them has to lead to the same page.
        for (const QWidget *widget : found)
            QCOMPARE(main.HelpPageFor(widget), page);
        // The page is one the program ships.
        QVERIFY(QFileInfo::exists(QStringLiteral(BRIX_SOURCE_DIR "/docs/help/") + page));
    }

    void helpOpensTheBundledPages()
    {
        TQivMain main;
        main.CreateProgramWindows();
        main.HelpContents();
        // The shell service only records the request here, so the test reads the page from its
        // last call and no browser is opened.
        QCOMPARE(m_shell.calls().back().target.endsWith(QStringLiteral("index.htm")), true);
        main.AutoSaveForm()->show();
        main.AutoSaveForm()->edWorkFileAutoSaveHours->setFocus();
        QApplication::setActiveWindow(main.AutoSaveForm());
        main.HelpForFocus();
        // The focus depends on the platform activating the window, so the page is checked only
        // when the control has really received it.
        if (QApplication::focusWidget() == main.AutoSaveForm()->edWorkFileAutoSaveHours)
            QVERIFY(m_shell.calls().back().target.endsWith(
                QStringLiteral("html/autosaveandautobackup.htm")));
        m_shell.clear();
    }

private:
    // Starts the program as a user would, but ends the start screen by calling its handlers as
    // soon as it is shown. The callback has to be set before StartUp(), which shows that screen.
    void startUp(TQivMain &main)
    {
        main.StartScreenShown = [](TStartForm *start) {
            start->FormClick();
            start->TR_KillTimerTimer();
        };
        main.StartUp();
    }

    // Declared before the references below, which bind to its members and need it to exist first.
    ShellTestEnvironment m_env;
    std::optional<QTemporaryDir> &m_dir = m_env.m_dir;
    ScriptedDialogService &m_dialogs = m_env.m_dialogs;
    RecordingShellService &m_shell = m_env.m_shell;
    // The folder for new projects, renewed by init() because it moves with each test's home.
    QString m_documents;
};

QTEST_MAIN(TestMain)
#include "tst_main.moc"
