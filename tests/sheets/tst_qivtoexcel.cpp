// The spreadsheet export command: where the workbook goes (beside the project, named after it,
// asked for once per project), that it is handed to the desktop's spreadsheet application, and
// what the user is told when that application or the place is missing.
#include "QuietPlatform.h"
#include "SpreadsheetFixture.h"
#include "XlsxReader.h"

#include "model/SheetItem.h"
#include "platform/DialogService.h"
#include "platform/ShellService.h"
#include "sheets/QivToExcel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Shell = RecordingShellService;

// Runs the export command with a scripted dialog service and a recording shell in place of the
// desktop's. A test queues the replies first, exports, and then examines the dialogs shown, the
// shell calls and the workbook read back from disk. init() gives each test an empty folder, a
// fresh sample project and a new export object, so a remembered place cannot leak from one test
// into the next. cleanup() then checks that dialogs and replies matched exactly.
class TestQivToExcel : public QObject
{
    Q_OBJECT

    std::optional<QTemporaryDir> m_dir;
    ScriptedDialogService m_dialogs;
    RecordingShellService m_shell;
    // Optional, like the folder, so that init() can rebuild it: Qt Test runs all the test
    // functions on one object.
    std::optional<SpreadsheetFixture> m_garden;
    TQivToExcl m_export;

    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString exportNow()
    {
        // The last argument is the title that turns up in cell A1 of the workbook.
        return m_export.Button1Click(
            nullptr, *m_garden->project, QStringLiteral("Brix - Garden.brx"));
    }
    QString cell(const QString &file, const char *ref)
    {
        // Opens the file anew on each call, so a check after a second export sees the rewritten
        // workbook.
        return XlsxReader(file).cells().value(QString::fromLatin1(ref));
    }

private slots:
    void initTestCase() { quietOffscreenPlatform(); }
    void init()
    {
        // Replacing the old QTemporaryDir also deletes its folder with the files of the previous
        // test.
        m_dir.emplace();
        m_dialogs.clear();
        DialogService::setInstance(&m_dialogs);
        m_shell.clear();
        m_shell.setSucceeds(true);
        ShellService::setInstance(&m_shell);
        m_garden.emplace();
        // The chooser's folder and preset name are derived from this path: Garden.brx in the
        // folder gives Garden.xlsx in the same one.
        m_garden->project->FileName
            = QFile::encodeName(path(QStringLiteral("Garden.brx"))).toStdString();
        m_export = TQivToExcl();
    }
    void cleanup()
    {
        // Checked both ways: no dialog came up without a reply, and no queued reply was left over.
        QCOMPARE(m_dialogs.unanswered(), 0);
        QVERIFY(m_dialogs.allAnswersUsed());
        DialogService::setInstance(nullptr);
        ShellService::setInstance(nullptr);
    }

    void firstExportAsksOnceThenWritesBesideTheProjectAndOpensIt()
    {
        const QString workbook = path(QStringLiteral("Garden.xlsx"));
        m_dialogs.fileReply(workbook, QStringLiteral("Excel workbook"));
        // The return value is the path of the written workbook; it is empty after a cancel or a
        // failed write.
        QCOMPARE(exportNow(), workbook);

        QCOMPARE(m_dialogs.shown().size(), size_t(1));
        const auto &asked = m_dialogs.shown()[0];
        QCOMPARE(asked.kind, ScriptedDialogService::Kind::SaveFile);
        QCOMPARE(asked.file.initialFolder, m_dir->path());
        QCOMPARE(asked.file.fileName, QStringLiteral("Garden.xlsx"));
        QCOMPARE(asked.file.filter, QStringLiteral("Excel workbook|*.xlsx"));
        QVERIFY(asked.file.askBeforeOverwriting);
        QCOMPARE(m_shell.calls().size(), size_t(1));
        QCOMPARE(m_shell.calls()[0].kind, Shell::Kind::File);
        QCOMPARE(m_shell.calls()[0].target, workbook);
        QCOMPARE(cell(workbook, "A1"),
            QStringLiteral(
                "The following are the Attachments, Notes and Sheets of Brix - Garden.brx"));
        // The line break and the umlaut must survive the way into the cell and back.
        QCOMPARE(cell(workbook, "C8"), QStringLiteral("Dig the beds\nSow in M\u00e4rz"));

        // The next export of the project goes to the same place without asking, and shows the
        // project as it is now.
        m_garden->sheet->SetCaption("Orchard");
        QCOMPARE(exportNow(), workbook);
        // Still one dialog but two shell calls: the second export skipped the chooser and opened
        // the workbook again.
        QCOMPARE(m_dialogs.shown().size(), size_t(1));
        QCOMPARE(m_shell.calls().size(), size_t(2));
        QCOMPARE(cell(workbook, "B12"), QStringLiteral("Orchard"));
    }

    void placeChosenElsewhereIsKeptForThatProjectOnly()
    {
        // The folder has to exist beforehand, because exporting into a missing one fails, as the
        // test with "gone" shows.
        QDir(m_dir->path()).mkdir(QStringLiteral("out"));
        const QString chosen = path(QStringLiteral("out/Lists.xlsx"));
        m_dialogs.fileReply(chosen, QStringLiteral("Excel workbook"));
        QCOMPARE(exportNow(), chosen);
        // Only one reply was queued, so a second chooser would also be caught as unanswered in
        // cleanup().
        QCOMPARE(exportNow(), chosen);
        QVERIFY(!QFile::exists(path(QStringLiteral("Garden.xlsx"))));

        // Another project file is asked for again, preset to its own name.
        m_garden->project->FileName
            = QFile::encodeName(path(QStringLiteral("Other.brx"))).toStdString();
        // Cancelling is enough here, as only the preset name of the second chooser matters.
        m_dialogs.cancel();
        QCOMPARE(exportNow(), QString());
        QCOMPARE(m_dialogs.shown().size(), size_t(2));
        QCOMPARE(m_dialogs.shown()[1].file.fileName, QStringLiteral("Other.xlsx"));
    }

    void cancelledChooserExportsNothing()
    {
        m_dialogs.cancel();
        QCOMPARE(exportNow(), QString());
        QVERIFY(m_shell.calls().empty());
        // The folder has no files at all, so not even a partial workbook was left behind.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
        // Nothing was remembered: the next export asks again.
        m_dialogs.cancel();
        exportNow();
        QCOMPARE(m_dialogs.shown().size(), size_t(2));
    }

    void withoutASpreadsheetApplicationTheMessageSaysWhereTheWorkbookIs()
    {
        const QString workbook = path(QStringLiteral("Garden.xlsx"));
        m_dialogs.fileReply(workbook, QStringLiteral("Excel workbook"));
        m_shell.setSucceeds(false);
        // The failed start brings up a message box, which needs a scripted answer of its own.
        m_dialogs.answer(DialogService::Answer::Ok);
        // The export still counts as done: the path is returned although nothing could open the
        // workbook.
        QCOMPARE(exportNow(), workbook);
        QVERIFY(QFile::exists(workbook));
        QCOMPARE(m_dialogs.messages(),
            QStringList { QStringLiteral("No spreadsheet application could be started. The "
                                         "workbook was written to %1.")
                              .arg(workbook) });
        QCOMPARE(m_dialogs.shown().back().icon, DialogService::Icon::Information);
    }

    void placeThatCannotBeWrittenIsReportedAndNothingOpens()
    {
        // The folder "gone" is never created, which makes the write fail.
        const QString workbook = path(QStringLiteral("gone/Garden.xlsx"));
        m_dialogs.fileReply(workbook, QStringLiteral("Excel workbook"));
        m_dialogs.answer(DialogService::Answer::Ok);
        QCOMPARE(exportNow(), QString());
        QVERIFY(m_shell.calls().empty());
        QCOMPARE(m_dialogs.messages().size(), 1);
        // Only the start is compared, since the reason after the colon may differ between systems.
        // The full text is printed if the check fails.
        QVERIFY2(m_dialogs.messages()[0].startsWith(
                     QStringLiteral("The spreadsheet %1 could not be written: ").arg(workbook)),
            qPrintable(m_dialogs.messages()[0]));
        QCOMPARE(m_dialogs.shown().back().icon, DialogService::Icon::Error);
    }
};

QTEST_MAIN(TestQivToExcel)
#include "tst_qivtoexcel.moc"
