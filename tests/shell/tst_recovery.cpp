// The recovery copy: a program killed with changes not yet saved leaves a copy, never in the
// project's folder; the next start offers it, and Recover gives the changed project, byte for
// byte on its next save; Discard and Later; a clean save, close or exit removes it; a write cut
// short never damages the previous copy or the project.
//
// The killed program is this test itself, started again with "--edit-and-wait": it opens a
// project, changes it, tells when its copy is written and waits to be killed.
#include "QuietPlatform.h"
#include "ShellFixtures.h"
#include "model/Container.h"
#include "model/NoteItem.h"
#include "model/SaveCommit.h"
#include "model/SaveLoad.h"
#include "shell/ProjectManager.h"
#include "shell/Recovery.h"

#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>

using Answer = DialogService::Answer;

namespace {

enum Choice
{
    Recover = 0,
    Discard = 1,
    Later = 2
};

class QuietWindows : public TProjectWindows
{
public:
    QWidget parent;
    QStringList titles;
    QWidget *DialogParent() override { return &parent; }
    void ShowProjectName(const QString &fileName) override { titles << fileName; }
    void ShowProject(TContainer *) override { }
    void SyncSheetWindows() override { }
    void RefreshNavigators(TPoolItem *) override { }
    void CommitNavigatorPage() override { }
    void CommitNewNoteWindow() override { }
    QPoint SaveProgressPlace() override { return { 10, 10 }; }
};

/** The change every test makes: a note renamed, and one more note. */
void change(TContainer &project, const QString &caption)
{
    project.Edits().Rename(project.Note(0), caption.toStdString());
    project.Edits().NewNote(DefaultNote);
}

const char *const kSuffixes[] = { "_Sht", "_Not", "_Rel", "_Pos", "_Att", "_Lnk" };

/** The six data files of a project, by suffix. */
QMap<QString, QByteArray> dataFiles(const QString &project)
{
    QMap<QString, QByteArray> files;
    for (const char *suffix : kSuffixes) {
        QFile file(QString::fromStdString(
            SaveLoad::DataFilePath(QFile::encodeName(project).toStdString(), suffix)));
        files[QLatin1String(suffix)] = file.open(QIODevice::ReadOnly) ? file.readAll() : "-";
    }
    return files;
}

/** Every file under a folder with its bytes. */
QMap<QString, QByteArray> everything(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        files[path] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    return files;
}

/** The child's part: open, change, report the copy written, wait for the kill. */
int editAndWait(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true); // the test's own state folder
    QApplication app(argc, argv);
    quietOffscreenPlatform();
    const QString settings = QString::fromLocal8Bit(argv[2]);
    const QString project = QString::fromLocal8Bit(argv[3]);
    const QString caption = QString::fromLocal8Bit(argv[4]);
    Settings::setFileName(settings);
    ScriptedDialogService dialogs; // a question would fail the test: none is answered
    DialogService::setInstance(&dialogs);
    QuietWindows windows;
    TProjectManager manager(windows, nullptr, nullptr);
    manager.OpenProject(project);
    manager.Recovery()->PauseTimer()->setInterval(20);
    manager.Recovery()->Written = [&](const std::string &report) {
        std::printf("%s\n", report.empty() ? "written" : report.c_str());
        std::fflush(stdout);
    };
    change(*manager.Project(), caption);
    return app.exec(); // until killed
}

} // namespace

class TestRecovery : public QObject
{
    Q_OBJECT

private:
    ShellTestEnvironment m_env;
    QString m_project;

    QString settingsFile() const { return Settings::fileName(); }

    /** Starts a program that changes the project, waits for its copy and kills it. */
    void killedWhileChanged(const QString &caption)
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--edit-and-wait"), settingsFile(), m_project, caption,
                QStringLiteral("-platform"), QStringLiteral("offscreen") });
        QVERIFY(child.waitForStarted());
        QByteArray said;
        while (!said.contains('\n') && child.state() == QProcess::Running) {
            child.waitForReadyRead(30000);
            said += child.readAllStandardOutput();
        }
        QCOMPARE(said.trimmed(), QByteArray("written"));
        child.kill(); // SIGKILL: nothing of the program's own ending runs
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    }

    /** The project as the killed program held it, saved by a program that was not killed. */
    QMap<QString, QByteArray> expectedAfter(const QString &caption)
    {
        const QString other = copySample(m_env.m_dir->filePath(QStringLiteral("expected")),
            QFileInfo(m_project).completeBaseName());
        TContainer project;
        project.Open(other.toStdString());
        change(project, caption);
        project.Save(other.toStdString(), "7.0");
        return dataFiles(other);
    }

    /** Opens the project, changes it and waits for its copy; false when the copy failed. */
    bool openChangeAndCopy(TProjectManager &manager, const QString &caption)
    {
        manager.OpenProject(m_project);
        change(*manager.Project(), caption);
        manager.Recovery()->WriteNow();
        return manager.Recovery()->Writing() && manager.Recovery()->WaitForWrite().empty();
    }

    static QString question(const QString &project)
    {
        return QStringLiteral("Brix did not close properly. Recover the changes made to %1 since "
                              "it was last saved?")
            .arg(project);
    }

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
        m_project = copySample(
            m_env.m_dir->filePath(QStringLiteral("projects/ideas")), QStringLiteral("Ideas"));
        Settings().writeString(QStringLiteral("LastProject"), m_project);
    }
    void cleanup()
    {
        SaveCommit::Faults() = {};
        QVERIFY(m_env.cleanup());
    }

    void aKilledProgramLeavesACopyOutsideTheProjectFolderThatRecoverOpensByteForByte()
    {
        const auto projectFolder = everything(QFileInfo(m_project).absolutePath());
        killedWhileChanged(QStringLiteral("Changed before the crash"));
        // The project and its folder are as they were; the copy is in the state folder.
        QCOMPARE(everything(QFileInfo(m_project).absolutePath()), projectFolder);
        const auto copies = TRecovery::LeftBehind();
        QCOMPARE(copies.size(), size_t(1));
        QCOMPARE(copies[0].ProjectPath, m_project);
        QVERIFY(copies[0].Folder.startsWith(TRecovery::Root() + QLatin1Char('/')));
        QVERIFY(!copies[0].Folder.startsWith(QFileInfo(m_project).absolutePath()));

        QuietWindows windows;
        TProjectManager manager(windows, nullptr, nullptr);
        m_env.m_dialogs.choice(Recover);
        manager.OpenLastProject();
        QCOMPARE(m_env.m_dialogs.messages(), QStringList { question(m_project) });
        QCOMPARE(m_env.m_dialogs.shown()[0].choices,
            QStringList({ QStringLiteral("&Recover"), QStringLiteral("&Discard"),
                QStringLiteral("&Later") }));
        QCOMPARE(m_env.m_dialogs.shown()[0].icon, DialogService::Icon::Confirmation);

        TContainer &project = *manager.Project();
        QCOMPARE(QString::fromStdString(project.Note(0)->Caption()),
            QStringLiteral("Changed before the crash"));
        QVERIFY(project.IsModified());
        QCOMPARE(QString::fromStdString(project.FileName), m_project);
        QCOMPARE(QString::fromStdString(project.Folder),
            QFileInfo(m_project).absolutePath() + QLatin1Char('/'));
        QCOMPARE(windows.titles.last(), QStringLiteral("Ideas.brx"));
        QCOMPARE(QDir::currentPath(), QFileInfo(m_project).absolutePath());
        // Still there until the project is saved: the program may be killed again.
        QCOMPARE(TRecovery::LeftBehind().size(), size_t(0)); // this program holds it now
        QVERIFY(QFileInfo::exists(copies[0].CopyFile));

        // The next save writes in place what the killed program would have written.
        QVERIFY(manager.SaveProject(m_project));
        QCOMPARE(dataFiles(m_project), expectedAfter(QStringLiteral("Changed before the crash")));
        QVERIFY(!QFileInfo::exists(copies[0].Folder));
    }

    void discardRemovesTheCopyAndLaterKeepsIt_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("kept");
        QTest::newRow("discard") << int(Discard) << false;
        QTest::newRow("later") << int(Later) << true;
    }
    void discardRemovesTheCopyAndLaterKeepsIt()
    {
        QFETCH(int, choice);
        QFETCH(bool, kept);
        const auto before = dataFiles(m_project);
        killedWhileChanged(QStringLiteral("Never saved"));
        const auto copies = TRecovery::LeftBehind();
        QCOMPARE(copies.size(), size_t(1));
        const QString folder = copies[0].Folder;
        {
            QuietWindows windows;
            TProjectManager manager(windows, nullptr, nullptr);
            m_env.m_dialogs.choice(choice);
            manager.OpenLastProject();
            // Either way the last project opens as it is on disk.
            QCOMPARE(m_env.m_dialogs.messages().size(), 1);
            QVERIFY(!manager.Project()->IsModified());
            QVERIFY(manager.Project()->Note(0)->Caption() != "Never saved");
            QCOMPARE(QString::fromStdString(manager.Project()->FileName), m_project);
        }
        QCOMPARE(QFileInfo::exists(folder), kept);
        QCOMPARE(TRecovery::LeftBehind().size(), size_t(kept ? 1 : 0));
        QCOMPARE(dataFiles(m_project), before);
        m_env.m_dialogs.clear();
    }

    void aCleanSaveACloseOrAnExitRemovesTheCopy_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("save") << "save";
        QTest::newRow("close by opening another project") << "reopen";
        QTest::newRow("close by a new project") << "new";
        QTest::newRow("exit") << "exit";
    }
    void aCleanSaveACloseOrAnExitRemovesTheCopy()
    {
        QFETCH(QString, how);
        QString folder;
        {
            QuietWindows windows;
            TProjectManager manager(windows, nullptr, nullptr);
            QVERIFY(openChangeAndCopy(manager, QStringLiteral("x")));
            folder = manager.Recovery()->CopyFolder();
            QVERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Ideas.brx"))));
            if (how == QLatin1String("save")) {
                manager.Save();
                QVERIFY(!manager.Project()->IsModified());
            } else if (how == QLatin1String("reopen")) {
                m_env.m_dialogs.answer(Answer::No); // not saved: the changes are let go
                manager.Reopen(m_project);
            } else if (how == QLatin1String("new")) {
                m_env.m_dialogs.answer(Answer::Yes);
                m_env.m_dialogs.answer(Answer::No);
                manager.New();
            } else {
                m_env.m_dialogs.answer(Answer::No);
                QVERIFY(manager.ConfirmClose());
                manager.ProjectClosed();
            }
            QVERIFY2(!QFileInfo::exists(folder), qPrintable(how));
        }
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(TRecovery::LeftBehind().size(), size_t(0));
    }

    void aFailedSaveKeepsTheCopy()
    {
        QuietWindows windows;
        TProjectManager manager(windows, nullptr, nullptr);
        QVERIFY(openChangeAndCopy(manager, QStringLiteral("x")));
        const QString folder = manager.Recovery()->CopyFolder();
        SaveCommit::Faults().FailReplace = 1;
        QVERIFY(!manager.SaveProject(m_project));
        SaveCommit::Faults() = {};
        QCOMPARE(m_env.m_dialogs.messages().size(), 1); // the save failure
        m_env.m_dialogs.clear();
        QVERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Ideas.brx"))));
    }

    // Stopped after any step of its commit, a copy leaves the previous copy or the new one for
    // the next start, and the project as it was.
    void aWriteCutShortNeverDamagesThePreviousCopyOrTheProject()
    {
        const auto project = everything(QFileInfo(m_project).absolutePath());
        bool sawPrevious = false;
        for (int step = 1;; ++step) {
            QString copyFile;
            std::string report;
            {
                QuietWindows windows;
                TProjectManager manager(windows, nullptr, nullptr);
                QVERIFY(openChangeAndCopy(manager, QStringLiteral("previous")));
                manager.Project()->Edits().Rename(manager.Project()->Note(0), "newer");
                SaveCommit::Faults().StopAfterStep = step;
                manager.Recovery()->WriteNow();
                report = manager.Recovery()->WaitForWrite();
                SaveCommit::Faults() = {};
                copyFile
                    = QDir(manager.Recovery()->CopyFolder()).filePath(QStringLiteral("Ideas.brx"));
                manager.Recovery()->Abandon(); // as if killed now: the copy stays
            }
            QCOMPARE(everything(QFileInfo(m_project).absolutePath()), project);
            const auto copies = TRecovery::LeftBehind();
            QCOMPARE(copies.size(), size_t(1));
            TContainer found;
            found.Open(copies[0].CopyFile.toStdString());
            const std::string caption = found.Note(0)->Caption();
            QVERIFY2(caption == "previous" || caption == "newer", caption.c_str());
            TRecovery::Discard(copies[0]);
            if (report.empty()) {
                QCOMPARE(caption, std::string("newer"));
                break; // this step came after the commit's end
            }
            sawPrevious = sawPrevious || caption == "previous";
            QVERIFY(step < 100);
        }
        QVERIFY(sawPrevious);
    }

    void aCopyOlderThanItsProjectOrInUseIsNotOffered()
    {
        QuietWindows windows;
        auto manager = std::make_unique<TProjectManager>(windows, nullptr, nullptr);
        QVERIFY(openChangeAndCopy(*manager, QStringLiteral("x")));
        // This program is alive and holds it.
        QCOMPARE(TRecovery::LeftBehind().size(), size_t(0));
        manager->Recovery()->Abandon();
        manager.reset();
        QCOMPARE(TRecovery::LeftBehind().size(), size_t(1));
        // Saved by another program after the copy was written.
        QTest::qWait(5);
        TContainer other;
        other.Open(m_project.toStdString());
        other.Save(m_project.toStdString(), "7.0");
        QCOMPARE(TRecovery::LeftBehind().size(), size_t(0));
    }

    void onlyChangesNotYetCopiedAreWrittenAfterAPause()
    {
        QuietWindows windows;
        TProjectManager manager(windows, nullptr, nullptr);
        manager.OpenProject(m_project);
        TRecovery &recovery = *manager.Recovery();
        QCOMPARE(recovery.PauseTimer()->interval(), TRecovery::kPauseMilliseconds);
        QVERIFY(recovery.PauseTimer()->isSingleShot());
        QVERIFY(!recovery.PauseTimer()->isActive());
        recovery.WriteNow(); // nothing changed since the open
        QVERIFY(!recovery.Writing());
        QVERIFY(recovery.CopyFolder().isEmpty());

        recovery.PauseTimer()->setInterval(30);
        int written = 0;
        recovery.Written = [&](const std::string &report) {
            QCOMPARE(report, std::string());
            ++written;
        };
        change(*manager.Project(), QStringLiteral("x"));
        QVERIFY(recovery.PauseTimer()->isActive());
        QTRY_COMPARE(written, 1);
        recovery.WriteNow(); // the copy holds every change
        QVERIFY(!recovery.Writing());
        manager.Project()->Edits().Rename(manager.Project()->Note(1), "y");
        QTRY_COMPARE(written, 2);
        TContainer copy;
        copy.Open(QDir(recovery.CopyFolder()).filePath(QStringLiteral("Ideas.brx")).toStdString());
        QCOMPARE(copy.Note(1)->Caption(), std::string("y"));
    }

    void theIntervalFollowsTheSetting_data()
    {
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<int>("interval"); // 0: stopped
        QTest::newRow("unset") << QString() << 120000;
        QTest::newRow("five") << "5" << 300000;
        QTest::newRow("off") << "0" << 0;
        QTest::newRow("negative") << "-3" << 0;
    }
    void theIntervalFollowsTheSetting()
    {
        QFETCH(QString, minutes);
        QFETCH(int, interval);
        if (!minutes.isEmpty())
            Settings().writeString(QStringLiteral("RecoveryMinutes"), minutes);
        QuietWindows windows;
        TProjectManager manager(windows, nullptr, nullptr);
        manager.ApplyAutoSaveSettings();
        QTimer *timer = manager.Recovery()->IntervalTimer();
        QCOMPARE(timer->isActive() ? timer->interval() : 0, interval);
    }

    void projectsOfOneNameInTwoFoldersKeepTheirCopiesApart()
    {
        const QString a = QStringLiteral("/home/u/a/Ideas.brx");
        const QString b = QStringLiteral("/home/u/b/Ideas.brx");
        QVERIFY(TRecovery::FolderFor(a) != TRecovery::FolderFor(b));
        QCOMPARE(TRecovery::FolderFor(a), TRecovery::FolderFor(a));
        QVERIFY(QFileInfo(TRecovery::FolderFor(a)).fileName().startsWith(QLatin1String("Ideas-")));
    }
};

int main(int argc, char **argv)
{
    if (argc >= 5 && qstrcmp(argv[1], "--edit-and-wait") == 0)
        return editAndWait(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestRecovery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recovery.moc"
