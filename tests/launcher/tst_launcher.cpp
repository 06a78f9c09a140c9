#include "launcher/Launcher.h"

#include "QuietPlatform.h"
#include "platform/DialogService.h"
#include "platform/Settings.h"
#include "platform/ShellService.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

namespace {

// A file that cannot be opened gives a marker text instead of empty bytes, so it cannot pass for
// an empty file. Two unreadable files would compare equal, so callers check the file names first.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A failing QVERIFY in here marks the test as failed but returns only from this helper; the caller
// goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // QFile::open creates the file but not its folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

/** The files below folder, relative to it, sorted. */
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // QDirIterator promises no order, so lists of two folders can be compared only once sorted.
    files.sort();
    return files;
}

// Starts and ends with a slash, so documents folder, this and a file name join without further
// separators.
const QString InProject = QStringLiteral("/My Brix files/Example project/");

} // namespace

class TestLauncher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { quietOffscreenPlatform(); }

    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        // Needs the folder made above. Nothing creates config/Orrel here, which lets a test put a
        // plain file in its place.
        Settings::setFileName(m_dir->filePath(QStringLiteral("config/Orrel/Brix.ini")));
        DialogService::setInstance(&m_dialogs);
        ShellService::setInstance(&m_shell);
        // A small example of the same shape as the installed one: data files, a picture in a
        // subfolder, a file attachment.
        m_example = m_dir->filePath(QStringLiteral("share/Sampler"));
        // Each file holds its own suffix, as "data of _Not", so contents swapped between files
        // would show.
        for (const char *suffix : { "_Sht", "_Not", "_Rel", "_Pos", "_Att", "_Lnk" })
            writeFile(m_example + QStringLiteral("/Sampler%1.dat").arg(QLatin1String(suffix)),
                QByteArray("data of ") + suffix);
        writeFile(m_example + QStringLiteral("/Sampler.brx"), "[Brix]\r\nVersion=7.0\r\n");
        // The length keeps the zero byte and the one after it; taken as a plain C string, the data
        // would end after 4 bytes.
        writeFile(m_example + QStringLiteral("/pictures/logo.png"), QByteArray("\x89PNG\0\1", 6));
        writeFile(m_example + QStringLiteral("/Read me.txt"), "attached");
    }
    void cleanup()
    {
        // An answer left over means that a dialog the test expected never came up.
        QCOMPARE(m_dialogs.unanswered(), 0);
        DialogService::setInstance(nullptr);
        ShellService::setInstance(nullptr);
        Settings::resetFileName();
        m_dialogs.clear();
        m_shell.clear();
        // Destroying the QTemporaryDir deletes the folder with its contents. The settings name is
        // reset before this, so it does not point into a deleted folder.
        m_dir.reset();
    }

    void pointsAtTheCopiedExampleAndStartsTheProgram_data()
    {
        QTest::addColumn<QString>("documents");
        // No value means the key is not written at all; an empty string means the key is there
        // with nothing in it. The launcher must overwrite either.
        QTest::addColumn<std::optional<QString>>("before");
        QTest::newRow("first run") << QStringLiteral("Documents") << std::optional<QString>();
        QTest::newRow("another project was open")
            << QStringLiteral("Documents") << std::optional<QString>(QStringLiteral("/x/y.brx"));
        QTest::newRow("empty value")
            << QStringLiteral("Documents") << std::optional<QString>(QString());
        // The path has to survive both the file system and the escaping of the INI format.
        QTest::newRow("spaces and accents")
            << QStringLiteral("Mes documents été") << std::optional<QString>();
    }
    void pointsAtTheCopiedExampleAndStartsTheProgram()
    {
        QFETCH(QString, documents);
        QFETCH(std::optional<QString>, before);
        if (before)
            QVERIFY(Settings().writeString(QStringLiteral("LastProject"), *before));
        const QString docs = m_dir->filePath(documents);
        const QString program = m_dir->filePath(QStringLiteral("bin/Brix18"));

        QVERIFY(TLauncher::Run({ docs, m_example, program }));

        const QString project = docs + InProject + QStringLiteral("Sampler.brx");
        QCOMPARE(Settings().readString(QStringLiteral("LastProject")), project);
        // What the main program reads: the value as the INI file holds it, read back by QSettings.
        QCOMPARE(QSettings(Settings::fileName(), QSettings::IniFormat)
                     .value(QStringLiteral("LastProject"))
                     .toString(),
            project);
        // Names are compared before contents, so a missing or extra file is caught here.
        QCOMPARE(filesBelow(docs + InProject), filesBelow(m_example));
        for (const QString &file : filesBelow(m_example))
            QCOMPARE(contents(docs + InProject + file), contents(m_example + u'/' + file));
        // QCOMPARE leaves the test when it fails, so the first call is not read from an empty
        // list.
        QCOMPARE(m_shell.calls().size(), size_t(1));
        QCOMPARE(m_shell.calls()[0].kind, RecordingShellService::Kind::Program);
        QCOMPARE(m_shell.calls()[0].target, program);
        // The program gets no project on its command line; LastProject is the way it learns of it.
        QCOMPARE(m_shell.calls()[0].arguments, QStringList());
        QVERIFY(m_dialogs.shown().empty());
    }

    void keepsWhatTheUserHasInTheProjectFolder()
    {
        const QString docs = m_dir->filePath(QStringLiteral("Documents"));
        const QString folder = docs + InProject;
        // The user changed the example and added a file: a second run must not undo that.
        writeFile(folder + QStringLiteral("Sampler.brx"), "mine");
        writeFile(folder + QStringLiteral("Sampler_Not.dat"), "my notes");
        QVERIFY(TLauncher::Run({ docs, m_example, QStringLiteral("/p/Brix18") }));
        QCOMPARE(contents(folder + QStringLiteral("Sampler.brx")), QByteArray("mine"));
        QCOMPARE(contents(folder + QStringLiteral("Sampler_Not.dat")), QByteArray("my notes"));
        // With Sampler.brx present, nothing is copied, not even data files that are missing.
        QVERIFY(!QFile::exists(folder + QStringLiteral("Sampler_Sht.dat")));
        QCOMPARE(Settings().readString(QStringLiteral("LastProject")),
            folder + QStringLiteral("Sampler.brx"));
        QCOMPARE(m_shell.calls().size(), size_t(1));
    }

    void completesAnExampleWhoseProjectFileIsMissing()
    {
        const QString docs = m_dir->filePath(QStringLiteral("Documents"));
        const QString folder = docs + InProject;
        // Without Sampler.brx the folder counts as incomplete: missing files are filled in, while
        // those already there keep their contents.
        writeFile(folder + QStringLiteral("Sampler_Not.dat"), "kept");
        QVERIFY(TLauncher::Run({ docs, m_example, QStringLiteral("/p/Brix18") }));
        QCOMPARE(filesBelow(folder), filesBelow(m_example));
        QCOMPARE(contents(folder + QStringLiteral("Sampler_Not.dat")), QByteArray("kept"));
        QCOMPARE(contents(folder + QStringLiteral("Sampler.brx")),
            contents(m_example + QStringLiteral("/Sampler.brx")));
    }

    void withoutAnInstalledExampleStillPointsAndStarts()
    {
        const QString docs = m_dir->filePath(QStringLiteral("Documents"));
        // A missing example is no failure: LastProject then names a file that does not exist, and
        // the program starts all the same.
        QVERIFY(TLauncher::Run(
            { docs, m_dir->filePath(QStringLiteral("nowhere")), QStringLiteral("/p/Brix18") }));
        QCOMPARE(Settings().readString(QStringLiteral("LastProject")),
            docs + InProject + QStringLiteral("Sampler.brx"));
        QVERIFY(!QFile::exists(docs + InProject + QStringLiteral("Sampler.brx")));
        QCOMPARE(m_shell.calls().size(), size_t(1));
    }

    void aProjectFileIsCopiedOnlyBesideCompleteDataFiles()
    {
        // A data file that cannot be copied (a folder stands where it goes) keeps the project
        // file away, so the main program never opens a half-copied example.
        const QString docs = m_dir->filePath(QStringLiteral("Documents"));
        const QString folder = docs + InProject;
        QVERIFY(QDir().mkpath(folder + QStringLiteral("Sampler_Lnk.dat")));
        QVERIFY(!TLauncher::CopyExample(m_example, folder + QStringLiteral("Sampler.brx")));
        QVERIFY(!QFile::exists(folder + QStringLiteral("Sampler.brx")));
        // What could be copied stays; a failed copy is not rolled back.
        QCOMPARE(contents(folder + QStringLiteral("Sampler_Not.dat")), QByteArray("data of _Not"));
    }

    void aSettingThatCannotBeWrittenIsReportedAndNothingStarts()
    {
        // A plain file where the settings folder belongs: not writable, whoever runs the test.
        writeFile(m_dir->filePath(QStringLiteral("config/Orrel")), "in the way");
        const QString docs = m_dir->filePath(QStringLiteral("Documents"));
        // Queued beforehand, because the dialog is answered while Run is still working.
        m_dialogs.answer(DialogService::Answer::Ok);
        // The setting is written before the program is started, so a failure there ends the run.
        QVERIFY(!TLauncher::Run({ docs, m_example, QStringLiteral("/p/Brix18") }));
        QCOMPARE(m_dialogs.shown().size(), size_t(1));
        const auto &shown = m_dialogs.shown()[0];
        QCOMPARE(shown.icon, DialogService::Icon::Error);
        QCOMPARE(shown.buttons, DialogService::Buttons::Ok);
        QCOMPARE(shown.title, QStringLiteral("Brix_Tamsel"));
        QCOMPARE(shown.text,
            QStringLiteral("Failed to set data for 'LastProject' in ") + Settings::fileName());
        QVERIFY(m_shell.calls().empty());
    }

    void theBuiltLauncherFindsTheDocumentsAndStartsTheProgramBesideIt()
    {
        // An installed layout of its own: bin/BrixStart beside a Brix18 that notes its start,
        // the example under share/, the documents folder named the freedesktop way.
        const QString root = m_dir->filePath(QStringLiteral("prefix"));
        const QString home = m_dir->filePath(QStringLiteral("home"));
        const QString config = home + QStringLiteral("/.config");
        QVERIFY(QDir().mkpath(root + QStringLiteral("/bin")));
        QVERIFY(QFile::copy(QStringLiteral(BRIXSTART), root + QStringLiteral("/bin/BrixStart")));
        // The script writes its argument count under a temporary name and renames it, so "started"
        // appears only with its content complete.
        writeFile(root + QStringLiteral("/bin/Brix18"),
            "#!/bin/sh\necho \"$#\" > \"$(dirname \"$0\")/started.tmp\"\n"
            "mv \"$(dirname \"$0\")/started.tmp\" \"$(dirname \"$0\")/started\"\n");
        QVERIFY(QFile::setPermissions(root + QStringLiteral("/bin/Brix18"),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString installed = root + QStringLiteral("/share/brix/examples/Sampler");
        QVERIFY(QDir().mkpath(QFileInfo(installed).absolutePath()));
        // Renaming needs the parent folder to exist but not the target itself, hence only the
        // parent is made above. From here on m_example is gone.
        QVERIFY(QDir().rename(m_example, installed));
        writeFile(
            config + QStringLiteral("/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
        QVERIFY(QDir().mkpath(home + QStringLiteral("/Papers")));

        QProcess launcher;
        // Keeps the rest of the environment, such as library paths, and replaces only what decides
        // home, settings and display.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        launcher.setProcessEnvironment(env);
        launcher.start(root + QStringLiteral("/bin/BrixStart"), {});
        QVERIFY(launcher.waitForFinished(60000));
        // The exit code means something only after a normal exit, so this is checked first.
        QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
        QCOMPARE(launcher.exitCode(), 0);

        const QString project
            = home + QStringLiteral("/Papers") + InProject + QStringLiteral("Sampler.brx");
        // The settings name set in init holds for this process only; the child finds its file
        // through XDG_CONFIG_HOME.
        QCOMPARE(QSettings(config + QStringLiteral("/Orrel/Brix.ini"), QSettings::IniFormat)
                     .value(QStringLiteral("LastProject"))
                     .toString(),
            project);
        QCOMPARE(filesBelow(QFileInfo(project).absolutePath()), filesBelow(installed));
        // The launcher may end before the program it started has written its mark, so the test
        // polls for it.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(root + QStringLiteral("/bin/started")), 20000);
        QCOMPARE(contents(root + QStringLiteral("/bin/started")), QByteArray("0\n"));
    }

private:
    // Optional, so that each test can have a new folder and drop it again while the test object
    // lives on.
    std::optional<QTemporaryDir> m_dir;
    QString m_example;
    ScriptedDialogService m_dialogs;
    RecordingShellService m_shell;
};

QTEST_MAIN(TestLauncher)
#include "tst_launcher.moc"
