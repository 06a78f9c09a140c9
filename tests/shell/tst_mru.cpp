/*
 * Tests the list of recently used files on its own: its order, its limit, its storage and its menu
 * entries. SetRegistryPath() loads stored values, AddFile() and SetMaxItems() change the list in
 * memory, and the destructor writes it back. Tests that look at stored values therefore let the
 * object go out of scope first. Each test has its own settings file in a new temporary directory.
 */
#include "platform/Settings.h"
#include "shell/adpMRU.h"

#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

class TestMRU : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir.emplace();
        Settings::setFileName(m_dir->filePath(QStringLiteral("Brix.ini")));
    }
    void cleanup() { Settings::resetFileName(); }

    void fiveOpensKeepTheLastFourMostRecentFirst()
    {
        {
            TadpMRU mru;
            mru.SetRegistryPath(Settings::MainKey);
            // Each name goes to the front and the limit is four unless set otherwise, so the
            // fifth, E, pushes out A and leaves E, D, C, B.
            for (const char *name : { "/p/A.brx", "/p/B.brx", "/p/C.brx", "/p/D.brx", "/p/E.brx" })
                mru.AddFile(QString::fromLatin1(name));
        } // stored when the component goes
        const Settings settings;
        QCOMPARE(settings.readString(QStringLiteral("MRU1")), QStringLiteral("/p/E.brx"));
        QCOMPARE(settings.readString(QStringLiteral("MRU2")), QStringLiteral("/p/D.brx"));
        QCOMPARE(settings.readString(QStringLiteral("MRU3")), QStringLiteral("/p/C.brx"));
        QCOMPARE(settings.readString(QStringLiteral("MRU4")), QStringLiteral("/p/B.brx"));
        QVERIFY(!settings.exists(QStringLiteral("MRU5")));
    }

    void addFileMatchesWithoutLetterCase()
    {
        TadpMRU mru;
        mru.AddFile(QStringLiteral("/p/Ideas.brx"));
        mru.AddFile(QStringLiteral("/p/Other.brx"));
        // Found as the existing first file in spite of the case. It moves to the front instead of
        // being added twice, and the newest spelling replaces the old one.
        mru.AddFile(QStringLiteral("/P/IDEAS.brx"));
        mru.AddFile(QString()); // ignored
        QCOMPARE(mru.Items(),
            QStringList({ QStringLiteral("/P/IDEAS.brx"), QStringLiteral("/p/Other.brx") }));
    }

    void gapsAreSkippedOnLoadAndStopTheDeletionOnSave()
    {
        Settings settings;
        // Value 2 is left out on purpose; loading must go on past it and close up the gap in the
        // list.
        settings.writeString(QStringLiteral("MRU1"), QStringLiteral("/a.brx"));
        settings.writeString(QStringLiteral("MRU3"), QStringLiteral("/c.brx"));
        {
            TadpMRU mru;
            mru.SetRegistryPath(Settings::MainKey);
            QCOMPARE(
                mru.Items(), QStringList({ QStringLiteral("/a.brx"), QStringLiteral("/c.brx") }));
            mru.SetMaxItems(1); // trims to one entry; the registry is written at the end only
            QCOMPARE(mru.Items(), QStringList { QStringLiteral("/a.brx") });
        }
        // Value 1 is rewritten; the deletion stopped at the missing 2, so the old 3 survives.
        QCOMPARE(settings.readString(QStringLiteral("MRU1")), QStringLiteral("/a.brx"));
        QVERIFY(!settings.exists(QStringLiteral("MRU2")));
        QCOMPARE(settings.readString(QStringLiteral("MRU3")), QStringLiteral("/c.brx"));
    }

    void missingKeyLeavesTheListAlone()
    {
        TadpMRU mru;
        mru.AddFile(QStringLiteral("/x.brx"));
        // The settings have no such key. Loading from it must not empty a list that already has
        // entries.
        mru.SetRegistryPath(QStringLiteral("\\Software\\Orrel\\Nothing"));
        QCOMPARE(mru.Items(), QStringList { QStringLiteral("/x.brx") });
    }

    void menuShowsEntriesWithLiteralAmpersandsAndKeepsOtherItems()
    {
        QMenu reopen;
        // The menu's own item comes first and must keep its place, with the file entries following
        // it.
        QAction *own = reopen.addAction(QStringLiteral("Other"));
        TadpMRU mru;
        mru.SetParentMenuItem(&reopen);
        mru.AddFile(QStringLiteral("/p/R&D.brx"));
        mru.AddFile(QStringLiteral("/p/Plan.brx"));
        // Newest first after the own item. An ampersand is doubled for the menu, which shows "&&"
        // as one character; a single one would turn the D into a mnemonic.
        QList<QAction *> actions = reopen.actions();
        QCOMPARE(actions.size(), qsizetype(3));
        QCOMPARE(actions[0], own);
        QCOMPARE(actions[1]->text(), QStringLiteral("/p/Plan.brx"));
        QCOMPARE(actions[2]->text(), QStringLiteral("/p/R&&D.brx"));

        mru.SetShowFullPath(false);
        // The actions are fetched again, as the change may have rebuilt the entries.
        QCOMPARE(reopen.actions().at(1)->text(), QStringLiteral("Plan.brx"));

        QString clicked;
        mru.SetOnClick([&clicked](TadpMRU *, const QString &file) { clicked = file; });
        // The entry now shows only the file name, but a click must still report the full path with
        // its single ampersand.
        reopen.actions().at(2)->trigger();
        QCOMPARE(clicked, QStringLiteral("/p/R&D.brx"));
        // The action belongs to the menu but not to the list, so the callback must not run and the
        // last value stays.
        mru.ItemClick(own); // not an entry of the list
        QCOMPARE(clicked, QStringLiteral("/p/R&D.brx"));
    }

    void maxItemsSetter_data()
    {
        // The columns are the value passed in, the limit read back, and how many of four entries
        // are left.
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("maxItems");
        QTest::addColumn<int>("count");
        QTest::newRow("two trims") << 2 << 2 << 2;
        QTest::newRow("zero means one") << 0 << 1 << 1;
        // The limit becomes one below the largest 32-bit int, so in practice nothing is cut.
        QTest::newRow("negative: no limit, no trim") << -1 << 2147483646 << 4;
        QTest::newRow("more keeps all") << 9 << 9 << 4;
    }
    void maxItemsSetter()
    {
        QFETCH(int, value);
        QFETCH(int, maxItems);
        QFETCH(int, count);
        TadpMRU mru;
        // Adds f0 to f3, so f3 is the newest and stands first. Trimming takes from the old end: a
        // limit of 2 leaves f3 and f2.
        for (int i = 0; i < 4; ++i)
            mru.AddFile(QStringLiteral("/f%1.brx").arg(i));
        mru.SetMaxItems(value);
        QCOMPARE(mru.MaxItems(), maxItems);
        QCOMPARE(mru.Items().size(), qsizetype(count));
        QCOMPARE(mru.Items().first(), QStringLiteral("/f3.brx"));
    }

    void forgetsADestroyedParentMenu()
    {
        TadpMRU mru;
        {
            QMenu reopen;
            mru.SetParentMenuItem(&reopen);
        }
        // The list outlives the menu here; it must drop its pointer when the menu is destroyed, or
        // the next AddFile() would work on a dead object.
        QVERIFY(!mru.ParentMenuItem());
        mru.AddFile(QStringLiteral("/still/works.brx"));
        QCOMPARE(mru.Items().size(), qsizetype(1));
    }

private:
    std::optional<QTemporaryDir> m_dir;
};

QTEST_MAIN(TestMRU)
#include "tst_mru.moc"
