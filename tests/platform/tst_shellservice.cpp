/*
 * Checks that shell requests go through the replaceable ShellService instance and that help pages
 * become full addresses. Each test installs a RecordingShellService, makes its calls through the
 * static entry points, then reads the recorded kinds, targets and arguments. The recorder is a
 * local object, so the instance is set back to null before it goes out of scope.
 */
#include "platform/Help.h"
#include "platform/ShellService.h"

#include <QTest>

class TestShellService : public QObject
{
    Q_OBJECT

private slots:
    void recordsCalls()
    {
        RecordingShellService shell;
        ShellService::setInstance(&shell);
        QVERIFY(ShellService::instance().openFile(QStringLiteral("/tmp/a.txt")));
        QVERIFY(ShellService::instance().startProgram(
            QStringLiteral("/usr/bin/x"), { QStringLiteral("-v") }));
        // From here requests report failure, but they are still recorded: the refused address
        // counts as the third call.
        shell.setSucceeds(false);
        QVERIFY(!ShellService::instance().openUrl(QUrl(QStringLiteral("https://example.org/"))));
        QCOMPARE(shell.calls().size(), size_t(3));
        QCOMPARE(shell.calls()[0].kind, RecordingShellService::Kind::File);
        QCOMPARE(shell.calls()[1].arguments, QStringList { QStringLiteral("-v") });
        QCOMPARE(shell.calls()[2].target, QStringLiteral("https://example.org/"));
        ShellService::setInstance(nullptr);
    }

    void helpPagesResolveUnderTheSite_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("expected");
        QTest::newRow("folder without slash")
            << QStringLiteral("file:///usr/share/brix/help")
            << QStringLiteral("file:///usr/share/brix/help/html/overlap.htm");
        QTest::newRow("folder with slash") << QStringLiteral("file:///opt/help/")
                                           << QStringLiteral("file:///opt/help/html/overlap.htm");
        QTest::newRow("web") << QStringLiteral("https://example.org/brix")
                             << QStringLiteral("https://example.org/brix/html/overlap.htm");
    }
    void helpPagesResolveUnderTheSite()
    {
        QFETCH(QString, site);
        QFETCH(QString, expected);
        Help::setSiteAddress(QUrl(site));
        QCOMPARE(Help::pageUrl(QStringLiteral("html/overlap.htm")).toString(), expected);

        RecordingShellService shell;
        ShellService::setInstance(&shell);
        QVERIFY(Help::openPage(QStringLiteral("html/overlap.htm")));
        // The page opened must be the same address that pageUrl gives, so both paths have to
        // resolve it alike.
        QCOMPARE(shell.calls().at(0).target, expected);
        ShellService::setInstance(nullptr);
    }
};

QTEST_MAIN(TestShellService)
#include "tst_shellservice.moc"
