#include "NavTestHost.h"

#include "navigator/Navigator.h"
#include "properties/PropertyForm.h"

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QStackedWidget>
#include <QTest>

/**
 * Shows the navigator on the fixture project, expanded, and grabs it. The picture is written to
 * the file named by BRIX_NAV_SCREENSHOT when that is set, the note list beside it with ".notes.png"
 * appended (run under xvfb-run to see real fonts).
 */
class TestNavScreenshot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { quietOffscreenPlatform(); }

    void grab()
    {
        FakeNavHost host;
        TPropertyFrm::SetHost(&host);
        auto project = OpenFixture(&host);
        TNavForm nav(&host);
        host.navigator = &nav;
        nav.resize(760, 420);
        nav.show();
        nav.SetProject(project.get());
        nav.TV_Container->expandAll();
        TNavTreeNode *plan = ChildNamed(nav.Tree->SheetsNode, "Plan");
        nav.TV_Container->setCurrentItem(ChildNamed(plan, "Alpha"));
        nav.Refresh(nullptr, false);
        QVERIFY(QTest::qWaitForWindowExposed(&nav));

        const QImage image = nav.grab().toImage();
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), nav.size() * image.devicePixelRatio());
        // Something is drawn: the picture is not a single colour.
        const QRgb first = image.pixel(0, 0);
        bool varied = false;
        for (int y = 0; y < image.height() && !varied; y += 7)
            for (int x = 0; x < image.width() && !varied; x += 7)
                varied = image.pixel(x, y) != first;
        QVERIFY(varied);

        const QByteArray target = qgetenv("BRIX_NAV_SCREENSHOT");
        if (!target.isEmpty())
            QVERIFY(image.save(QString::fromLocal8Bit(target)));

        // The note list of the "Notes" group, beside it.
        nav.TV_Container->setCurrentItem(nav.Tree->NotesNode);
        nav.Refresh(nullptr, false);
        QCOMPARE(nav.PC_Property->currentIndex(), 2);
        if (!target.isEmpty())
            QVERIFY(nav.grab().save(QString::fromLocal8Bit(target + ".notes.png")));
        TPropertyFrm::SetHost(nullptr);
    }
};

QTEST_MAIN(TestNavScreenshot)
#include "tst_navscreenshot.moc"
