/*
 * Exercises the autosave form from outside: tests fill its fields or stored settings, press its
 * buttons or call its methods, then compare what it shows, stores and hands on. Intervals go to a
 * fake that logs them, settings to an ini file in a temporary directory, and dialogs to a scripted
 * service that answers from a queue. init puts the settings file and the dialog service in place
 * before each test and cleanup takes them away, so dialog answers have to be queued before the
 * form asks.
 */
#include "ControlNames.h"
#include "autosave/AutoSave.h"
#include "platform/DialogService.h"
#include "platform/Help.h"
#include "platform/Settings.h"
#include "platform/ShellService.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Stands in for the program's timers: it logs the intervals the form hands over, starts nothing,
// and lets a test choose which project counts as open.
struct FakeTimers : TAutoSaveTimers
{
    // One entry per call, in milliseconds. Comparing with a one-element vector therefore also
    // proves that the form set the interval just once.
    std::vector<int32_t> work, backup;
    void SetAutoSaveInterval(int32_t ms) override { work.push_back(ms); }
    void SetBackupInterval(int32_t ms) override { backup.push_back(ms); }
    QString ProjectFileName() const override { return project; }
    QString project;
};

} // namespace

// Qt Test runs init and cleanup around each data row as well as around each plain test, so a row
// does not see the settings or dialogs of the one before.
class TestAutoSave : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Replacing the directory deletes the previous one with its ini file, so a test starts
        // with nothing stored.
        m_dir.emplace();
        Settings::setFileName(m_dir->filePath(QStringLiteral("Brix.ini")));
        m_dialogs.clear();
        DialogService::setInstance(&m_dialogs);
    }
    void cleanup()
    {
        // A queued answer that no dialog asked for fails the test: the form showed fewer dialogs
        // than the script expects.
        QCOMPARE(m_dialogs.unanswered(), 0);
        DialogService::setInstance(nullptr);
        Settings::resetFileName();
    }

    // An empty optional means the input is refused. That is different from 0, the valid result of
    // 0 hours and 0 minutes.
    void intervalRule_data()
    {
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<std::optional<int32_t>>("expected");
        QTest::newRow("1h30") << "1"
                              << "30" << std::optional<int32_t>(5400000);
        QTest::newRow("1 minute") << "0"
                                  << "1" << std::optional<int32_t>(60000);
        QTest::newRow("stopped") << "0"
                                 << "0" << std::optional<int32_t>(0);
        // Minutes are not capped at 59: 90 * 60000 = 5400000, the same as 1 h 30 min.
        QTest::newRow("minutes over an hour") << "0"
                                              << "90" << std::optional<int32_t>(5400000);
        // 596 * 3600000 + 31 * 60000 = 2147460000 still fits an int32_t, whose limit is
        // 2147483647. One minute more makes 2147520000, so the next row expects no value.
        QTest::newRow("largest") << "596"
                                 << "31" << std::optional<int32_t>(2147460000);
        QTest::newRow("just over") << "596"
                                   << "32" << std::optional<int32_t>();
        QTest::newRow("huge") << "99999999999999999999"
                              << "0" << std::optional<int32_t>();
        QTest::newRow("not a number") << "x"
                                      << "0" << std::optional<int32_t>();
        QTest::newRow("negative") << "-1"
                                  << "0" << std::optional<int32_t>();
    }
    void intervalRule()
    {
        QFETCH(QString, hours);
        QFETCH(QString, minutes);
        QFETCH(std::optional<int32_t>, expected);
        QCOMPARE(AutoSaveInterval(hours, minutes), expected);
    }

    void controlsCarryTheirNames()
    {
        FakeTimers timers;
        TfrmAutoSave form(&timers);
        QCOMPARE(
            misnamedControls(form,
                { { "edLocateWorkFiles", form.edLocateWorkFiles },
                    { "edWorkFileAutoSaveHours", form.edWorkFileAutoSaveHours },
                    { "edWorkFileAutoSaveMinutes", form.edWorkFileAutoSaveMinutes },
                    { "btnLocateBackupWorkfiles", form.btnLocateBackupWorkfiles },
                    { "edLocateBackupWorkFiles", form.edLocateBackupWorkFiles },
                    { "edBackupWorkFileAutoSaveHours", form.edBackupWorkFileAutoSaveHours },
                    { "edBackupWorkFileAutoSaveMinutes", form.edBackupWorkFileAutoSaveMinutes },
                    { "btnSetAutoSave", form.btnSetAutoSave },
                    { "bnAutoSaveFinish", form.bnAutoSaveFinish } }),
            QStringList());
        // The groups are made locally; the fields sit in them.
        auto *work = form.findChild<QWidget *>(QStringLiteral("gbQivfiles"));
        auto *backup = form.findChild<QWidget *>(QStringLiteral("gbQivBackup"));
        QVERIFY(work && backup);
        QVERIFY(work->isAncestorOf(form.edWorkFileAutoSaveMinutes));
        QVERIFY(backup->isAncestorOf(form.btnLocateBackupWorkfiles));
    }

    // Checks the three results of one press of the button: defaults filled into the form,
    // intervals handed to the timers, and strings stored. The work file hours are left as the form
    // made them, at 1.
    void applySettingsFillsDefaultsStoresAndSetsTimers()
    {
        // The fake names no open project here, so /p/Ideas.brx in the checks below can only come
        // from this setting.
        Settings().writeString(QStringLiteral("LastProject"), QStringLiteral("/p/Ideas.brx"));
        FakeTimers timers;
        TfrmAutoSave form(&timers);
        // An emptied field counts as 0 and is filled in as such. 1 h 0 min gives 3600000 ms for
        // the work file, 0 h 15 min gives 900000 for the backup.
        form.edWorkFileAutoSaveMinutes->clear();
        form.edBackupWorkFileAutoSaveHours->setText(QStringLiteral("0"));
        form.edBackupWorkFileAutoSaveMinutes->setText(QStringLiteral("15"));
        QTest::mouseClick(form.btnSetAutoSave, Qt::LeftButton);

        QCOMPARE(form.edLocateWorkFiles->text(), QStringLiteral("/p/Ideas.brx"));
        // No backup file chosen: backups go to the project's own name, and nothing is stored
        // that would keep them there once another project is open.
        QCOMPARE(form.edLocateBackupWorkFiles->text(), QString());
        // The project's name appears only as the placeholder, so the text stays empty while
        // BackupFileName() still resolves to it.
        QCOMPARE(form.edLocateBackupWorkFiles->placeholderText(), QStringLiteral("/p/Ideas.brx"));
        QCOMPARE(form.BackupFileName(), QStringLiteral("/p/Ideas.brx"));
        QCOMPARE(form.edWorkFileAutoSaveMinutes->text(), QStringLiteral("0"));
        QCOMPARE(timers.work, std::vector<int32_t> { 3600000 });
        QCOMPARE(timers.backup, std::vector<int32_t> { 900000 });
        const Settings settings;
        QCOMPARE(
            settings.readString(QStringLiteral("LocateWorkFiles")), QStringLiteral("/p/Ideas.brx"));
        QCOMPARE(settings.readString(QStringLiteral("WorkFileAutoSaveHours")), QStringLiteral("1"));
        QCOMPARE(
            settings.readString(QStringLiteral("WorkFileAutoSaveMinutes")), QStringLiteral("0"));
        QCOMPARE(settings.readString(QStringLiteral("LocateBackupWorkFiles")), QString());
        QCOMPARE(settings.readString(QStringLiteral("BackupWorkFileAutoSaveHours")),
            QStringLiteral("0"));
        QCOMPARE(settings.readString(QStringLiteral("BackupWorkFileAutoSaveMinutes")),
            QStringLiteral("15"));
    }

    // A chosen file holds while the project it was chosen for is open. For another project its
    // folder is kept and the file takes that project's name: /k/Safe.brx, chosen with A.brx open,
    // becomes /k/B.brx under B.brx.
    void backupFileFollowsTheOpenProject_data()
    {
        QTest::addColumn<QString>("chosen"); // typed into the field while /a/A.brx is open
        QTest::addColumn<QString>("stored"); // or stored by an earlier version, project unknown
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing chosen") << ""
                                        << ""
                                        << "/b/B.brx"
                                        << "/b/B.brx";
        QTest::newRow("chosen, its project open") << "/k/Safe.brx"
                                                  << ""
                                                  << "/a/A.brx"
                                                  << "/k/Safe.brx";
        QTest::newRow("chosen, another project open") << "/k/Safe.brx"
                                                      << ""
                                                      << "/b/B.brx"
                                                      << "/k/B.brx";
        // Only the folder of the stored name survives here: the result is /a/B.brx, not the open
        // project's own /b/B.brx.
        QTest::newRow("stored first project, another open") << ""
                                                            << "/a/A.brx"
                                                            << "/b/B.brx"
                                                            << "/a/B.brx";
        QTest::newRow("stored, the project of that name open") << ""
                                                               << "/a/A.brx"
                                                               << "/a/A.brx"
                                                               << "/a/A.brx";
    }
    void backupFileFollowsTheOpenProject()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, stored);
        QFETCH(QString, open);
        QFETCH(QString, expected);
        FakeTimers timers;
        timers.project = QStringLiteral("/a/A.brx");
        TfrmAutoSave form(&timers);
        form.show();
        if (!stored.isEmpty()) {
            Settings().writeString(QStringLiteral("LocateBackupWorkFiles"), stored);
            form.LoadStoredSettings();
        }
        if (!chosen.isEmpty()) {
            form.edLocateBackupWorkFiles->setFocus();
            // Key events make QLineEdit emit textEdited, which setText does not, so the path
            // arrives as a user's input would.
            QTest::keyClicks(form.edLocateBackupWorkFiles, chosen);
        }
        // The choice is applied while A.brx is still open. The project then changes without the
        // form being told, so BackupFileName() has to work from the project open at the time of
        // the call.
        form.btnSetAutoSaveClick();
        timers.project = open;
        QCOMPARE(form.BackupFileName(), expected);
        // What was stored says the same after the next activation reads it back.
        TfrmAutoSave again(&timers);
        again.LoadStoredSettings();
        again.FillDefaults();
        QCOMPARE(again.BackupFileName(), expected);
    }

    // 600 h is 2160000000 ms, above the int32_t limit of 2147483647. ApplySettings has to refuse
    // before it sets either timer or stores the hours, and say so in an error dialog.
    void intervalTooLongChangesNothing()
    {
        FakeTimers timers;
        TfrmAutoSave form(&timers);
        form.edWorkFileAutoSaveHours->setText(QStringLiteral("600"));
        m_dialogs.answer(DialogService::Answer::Ok);
        QVERIFY(!form.ApplySettings());
        QVERIFY(timers.work.empty() && timers.backup.empty());
        QVERIFY(!Settings().exists(QStringLiteral("WorkFileAutoSaveHours")));
        QCOMPARE(m_dialogs.shown().at(0).icon, DialogService::Icon::Error);
    }

    void timeFieldsTakeDigitsOnly()
    {
        TfrmAutoSave form(nullptr);
        form.show();
        QLineEdit *field = form.edWorkFileAutoSaveHours;
        field->setFocus();
        // With the old text selected, the first digit replaces it, so the result holds typed
        // characters only: of 1a2-b, just 1 and 2 get through.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("1a2-b"));
        QCOMPARE(field->text(), QStringLiteral("12"));
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(field->text(), QStringLiteral("1"));
    }

    void setButtonCaptionFollowsFocus()
    {
        TfrmAutoSave form(nullptr);
        form.show();
        // Widgets gain and lose the focus only in an active window, and the caption check below
        // depends on such a change.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.btnSetAutoSave->setFocus();
        form.btnSetAutoSaveClick();
        QCOMPARE(form.btnSetAutoSave->text(), QStringLiteral("Autosave set !"));
        form.edLocateBackupWorkFiles->setFocus();
        QCOMPARE(form.btnSetAutoSave->text(), QStringLiteral("Set Autosave"));
    }

    void storedValuesOverwriteTheFields()
    {
        Settings settings;
        settings.writeString(QStringLiteral("WorkFileAutoSaveHours"), QStringLiteral("2"));
        settings.writeString(QStringLiteral("LocateBackupWorkFiles"), QStringLiteral("/b/B.brx"));
        // Loading does not bring this value into its field, which is still empty below.
        settings.writeString(QStringLiteral("LocateWorkFiles"), QStringLiteral("/not/shown.brx"));
        TfrmAutoSave form(nullptr);
        form.edWorkFileAutoSaveMinutes->setText(QStringLiteral("7"));
        form.LoadStoredSettings();
        QCOMPARE(form.edWorkFileAutoSaveHours->text(), QStringLiteral("2"));
        QCOMPARE(form.edWorkFileAutoSaveMinutes->text(), QStringLiteral("7")); // not stored: kept
        QCOMPARE(form.BackupFileName(), QStringLiteral("/b/B.brx"));
        QCOMPARE(form.edLocateWorkFiles->text(), QString());
        // Stored hours and kept minutes combine: 2 * 3600000 + 7 * 60000 = 7620000.
        QCOMPARE(form.WorkFileInterval(), std::optional<int32_t>(7620000));
    }

    // Three dialogs in turn: a cancel with nothing chosen leaves the name empty, a reply sets it
    // with .brx added, and a later cancel leaves that name alone.
    void locateBackupKeepsTheLastChoiceOverACancel()
    {
        TfrmAutoSave form(nullptr);
        m_dialogs.cancel();
        form.btnLocateBackupWorkfilesClick();
        QCOMPARE(form.BackupFileName(), QString());
        m_dialogs.reply(QStringLiteral("/b/Backup"));
        form.btnLocateBackupWorkfilesClick();
        QCOMPARE(form.BackupFileName(), QStringLiteral("/b/Backup.brx"));
        m_dialogs.cancel();
        form.btnLocateBackupWorkfilesClick();
        QCOMPARE(form.BackupFileName(), QStringLiteral("/b/Backup.brx"));
        QCOMPARE(m_dialogs.shown().at(1).file.filter, QStringLiteral("brx|*.brx"));
    }

    void helpButtonOpensItsPage()
    {
        RecordingShellService shell;
        ShellService::setInstance(&shell);
        // A fixed address makes the target predictable: the button's page is looked up under html/
        // below it.
        Help::setSiteAddress(QUrl(QStringLiteral("file:///opt/brix/help")));
        TfrmAutoSave form(nullptr);
        QTest::mouseClick(form.btnHelp, Qt::LeftButton);
        QCOMPARE(shell.calls().size(), size_t(1));
        QCOMPARE(shell.calls()[0].target,
            QStringLiteral("file:///opt/brix/help/html/autosaveandautobackup.htm"));
        ShellService::setInstance(nullptr);
    }

private:
    std::optional<QTemporaryDir> m_dir;
    ScriptedDialogService m_dialogs;
};

QTEST_MAIN(TestAutoSave)
#include "tst_autosave.moc"
