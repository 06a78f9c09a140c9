#include "ControlNames.h"
#include "platform/ShellService.h"
#include "shell/About.h"
#include "shell/QivStart.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestStartAbout : public QObject
{
    Q_OBJECT

private slots:
    void startScreenIsDoneAtTheThirdTick()
    {
        TStartForm start;
        QCOMPARE(start.size(), QSize(251, 197));
        QVERIFY(start.TR_KillTimer->isActive());
        QCOMPARE(start.TR_KillTimer->interval(), 1000);
        // The handler is called by hand, so the test need not wait three seconds. The event loop
        // does not run in between, so the real timer adds no tick of its own.
        start.TR_KillTimerTimer();
        start.TR_KillTimerTimer();
        QVERIFY(!start.Done);
        start.TR_KillTimerTimer();
        QVERIFY(start.Done);
        start.TR_KillTimerTimer();
        QVERIFY(start.Done); // never goes back
    }

    void aClickMakesTheNextTickFinish_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("window") << QString();
        QTest::newRow("panel") << QStringLiteral("Panel1");
        QTest::newRow("logo") << QStringLiteral("img_orrellogo");
    }
    void aClickMakesTheNextTickFinish()
    {
        QFETCH(QString, target);
        TStartForm start;
        start.show();
        // An empty target means the form itself. The casts give the branches of the conditional
        // one common pointer type.
        QWidget *widget = target.isEmpty()      ? static_cast<QWidget *>(&start)
            : target == QLatin1String("Panel1") ? static_cast<QWidget *>(start.Panel1)
                                                : start.img_orrellogo;
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(5, 5));
        // The click alone does not end the screen; it only shortens the wait, so the following
        // tick finishes instead of the third.
        QVERIFY(!start.Done);
        start.TR_KillTimerTimer();
        QVERIFY(start.Done);
    }

    void controlsCarryTheirNames()
    {
        TStartForm start;
        // The helper returns the names that do not match, so an empty list is the passing result
        // and a failure prints the culprits.
        QCOMPARE(misnamedControls(start,
                     { { "Panel1", start.Panel1 }, { "img_orrellogo", start.img_orrellogo },
                         { "PB_StartUp", start.PB_StartUp } }),
            QStringList());
        auto *title = start.findChild<QLabel *>(QStringLiteral("StaticText1"));
        auto *opening = start.findChild<QLabel *>(QStringLiteral("StaticText2"));
        QVERIFY(title && opening && start.findChild<QFrame *>(QStringLiteral("Bevel1")));
        QCOMPARE(title->text(), QStringLiteral("Brix 1.8"));
        QCOMPARE(opening->text(), QStringLiteral("Opening last project..."));

        Tfrm_about about;
        QCOMPARE(misnamedControls(about,
                     { { "Label1", about.Label1 }, { "Label2", about.Label2 },
                         { "Label3", about.Label3 }, { "lbWebsite", about.lbWebsite },
                         { "btn_ok", about.btn_ok } }),
            QStringList());
        auto *logo = about.findChild<QLabel *>(QStringLiteral("img_orrellogo"));
        auto *panel1 = about.findChild<QFrame *>(QStringLiteral("Panel1"));
        auto *panel2 = about.findChild<QFrame *>(QStringLiteral("Panel2"));
        QVERIFY(logo && panel1 && panel2);
        QVERIFY(panel1->isAncestorOf(logo));
        QVERIFY(panel2->isAncestorOf(about.lbWebsite));
    }

    void progressBarStartsEmpty()
    {
        TStartForm start;
        QCOMPARE(start.PB_StartUp->value(), 0);
        // The bar ends at 8 + 234 = 242 across and 167 + 16 = 183 down, inside the form of 251 by
        // 197.
        QCOMPARE(start.PB_StartUp->geometry(), QRect(8, 167, 234, 16));
    }

    void aboutBoxTextsAndWebsite()
    {
        RecordingShellService shell;
        // The recorder is a local object, so the global instance has to be set back to null before
        // the function ends.
        ShellService::setInstance(&shell);
        Tfrm_about about;
        about.SetWebsite(QUrl(QStringLiteral("https://example.org/brix")));
        QCOMPARE(about.windowTitle(), QStringLiteral("About Brix"));
        QCOMPARE(about.size(), QSize(265, 289));
        QCOMPARE(about.Label2->text(), QStringLiteral("Version 1.8.22.14"));
        QCOMPARE(about.btn_ok->text(), QStringLiteral("&Ok"));
        QCOMPARE(about.lbWebsite->text(), QStringLiteral("https://example.org/brix"));
        about.show();
        QTest::mouseClick(about.lbWebsite, Qt::LeftButton);
        QCOMPARE(shell.calls().size(), size_t(1));
        QCOMPARE(shell.calls()[0].target, QStringLiteral("https://example.org/brix"));
        // exec() blocks until the dialog closes, so the click is queued beforehand and fires once
        // the dialog's own event loop runs.
        QTimer::singleShot(0, about.btn_ok, [&about] { about.btn_ok->click(); });
        QCOMPARE(about.exec(), int(QDialog::Accepted));
        ShellService::setInstance(nullptr);
    }

    void aLongWebAddressFitsTheAboutBox()
    {
        RecordingShellService shell;
        ShellService::setInstance(&shell);
        Tfrm_about about;
        const QString address = QStringLiteral(
            "file:///home/someone/projects/brix/build-with-a-long-name/docs/help/index.htm");
        about.SetWebsite(QUrl(address));
        auto *panel2 = about.findChild<QFrame *>(QStringLiteral("Panel2"));
        QVERIFY(panel2);
        // Shown whole inside its panel, its end still to be read; the full address on hover.
        QVERIFY(panel2->contentsRect().contains(about.lbWebsite->geometry()));
        QVERIFY(about.lbWebsite->text().endsWith(QStringLiteral("index.htm")));
        QCOMPARE(about.lbWebsite->toolTip(), address);
        about.show();
        QTest::mouseClick(about.lbWebsite, Qt::LeftButton);
        QCOMPARE(shell.calls().size(), size_t(1));
        // The click must pass on the full address, however the label presents its text.
        QCOMPARE(shell.calls()[0].target, address);
        ShellService::setInstance(nullptr);
    }
};

QTEST_MAIN(TestStartAbout)
#include "tst_startabout.moc"
