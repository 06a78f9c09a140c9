/*
 * Checks the Settings store against a real ini file in a temporary folder: absent, written,
 * removed and malformed values, separate keys, failed writes and the table of known names. Qt Test
 * runs init() and cleanup() around each test function and each data row, so one test's values do
 * not reach the next. The file name is static state of Settings; instances made inside one test
 * therefore share a file, and cleanup() has to put the name back.
 */
#include "platform/Settings.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    // The folder Orrel is not created here, so the first successful write of a test also shows
    // that Settings makes the missing folder.
    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        Settings::setFileName(m_dir->filePath(QStringLiteral("Orrel/Brix.ini")));
    }
    void cleanup()
    {
        // The name goes back before the folder is deleted, so the static name is not left pointing
        // into a removed folder.
        Settings::resetFileName();
        m_dir.reset();
    }

    void absentValuesDoNotExist()
    {
        const Settings settings;
        QVERIFY(!settings.keyExists());
        QVERIFY(!settings.exists(QStringLiteral("LastProject")));
        QCOMPARE(settings.readString(QStringLiteral("LastProject")), QString());
        QCOMPARE(settings.readInteger(QStringLiteral("MainTop")), std::nullopt);
        // Reading and asking must not create the file as a side effect.
        QVERIFY(!QFile::exists(Settings::fileName()));
    }

    void writtenValuesPersistAcrossInstances()
    {
        {
            // The inner scope destroys the writing object before the reading one is built, so the
            // values have to survive outside the instance. The space and the é check that text
            // comes back unchanged.
            Settings settings;
            settings.writeString(QStringLiteral("LastProject"), QStringLiteral("/home/a b/é.brx"));
            settings.writeInteger(QStringLiteral("MainTop"), -42);
            settings.writeString(QStringLiteral("FontNaam"), QString());
            QVERIFY(settings.sync());
        }
        const Settings settings;
        QVERIFY(settings.keyExists());
        QCOMPARE(
            settings.readString(QStringLiteral("LastProject")), QStringLiteral("/home/a b/é.brx"));
        QCOMPARE(settings.readInteger(QStringLiteral("MainTop")), -42);
        // An empty string still exists, as an empty registry value does.
        QVERIFY(settings.exists(QStringLiteral("FontNaam")));
        // An integer can also be read as its decimal text.
        QCOMPARE(settings.readString(QStringLiteral("MainTop")), QStringLiteral("-42"));
    }

    void removeMakesAValueAbsent()
    {
        Settings settings;
        settings.writeInteger(QStringLiteral("NoteTop"), 5);
        settings.remove(QStringLiteral("NoteTop"));
        QVERIFY(!settings.exists(QStringLiteral("NoteTop")));
        settings.remove(QStringLiteral("NoteTop")); // removing an absent value is harmless
        // The key outlives the removal of its only value.
        QVERIFY(settings.keyExists());
    }

    void integerOfMalformedTextIsNone_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<std::optional<int32_t>>("expected");
        QTest::newRow("plain") << QStringLiteral("710") << std::optional<int32_t>(710);
        QTest::newRow("negative") << QStringLiteral("-3") << std::optional<int32_t>(-3);
        QTest::newRow("text") << QStringLiteral("abc") << std::optional<int32_t>();
        QTest::newRow("empty") << QString() << std::optional<int32_t>();
        // One more than the largest int32_t, 2147483647: the answer must be none, not a value
        // wrapped to -2147483648.
        QTest::newRow("too large") << QStringLiteral("2147483648") << std::optional<int32_t>();
    }
    void integerOfMalformedTextIsNone()
    {
        QFETCH(QString, stored);
        QFETCH(std::optional<int32_t>, expected);
        Settings settings;
        // Stored as text, since writeInteger() could not produce the malformed rows.
        settings.writeString(QStringLiteral("MainWidth"), stored);
        QCOMPARE(settings.readInteger(QStringLiteral("MainWidth")), expected);
    }

    void createKeyMakesAnEmptyKeyExist()
    {
        Settings settings;
        settings.createKey();
        QVERIFY(settings.keyExists());
        QVERIFY(!settings.exists(QStringLiteral("MRU1")));

        Settings other(QStringLiteral("\\Software\\Orrel\\Other"));
        // The first key already exists in the same file, so existence is tracked for each key, not
        // for the file.
        QVERIFY(!other.keyExists());
        other.createKey();
        QVERIFY(other.keyExists());
        other.writeString(QStringLiteral("MRU1"), QStringLiteral("x"));
        // Keys are separate: a value under one key is not seen under another.
        QVERIFY(!settings.exists(QStringLiteral("MRU1")));
    }

    void writeReportsAFileThatCannotBeWritten()
    {
        // A plain file where the settings folder belongs: no user, root included, can write there.
        QFile blocker(m_dir->filePath(QStringLiteral("Orrel")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Settings settings;
        QVERIFY(!settings.writeString(QStringLiteral("LastProject"), QStringLiteral("/a.brx")));
        QVERIFY(!settings.writeInteger(QStringLiteral("MainTop"), 1));
        // A refused write must not stay visible in the object that tried it.
        QVERIFY(!settings.exists(QStringLiteral("LastProject")));

        // The existing object has to follow the new name, and its earlier failure must not stick.
        Settings::setFileName(m_dir->filePath(QStringLiteral("Other/Brix.ini")));
        QVERIFY(settings.writeString(QStringLiteral("LastProject"), QStringLiteral("/a.brx")));
        QVERIFY(settings.writeInteger(QStringLiteral("MainTop"), 1));
    }

    // The set drops duplicates, so equal sizes mean that no name occurs twice in the table.
    void tableNamesAreUnique()
    {
        QSet<QString> names;
        for (const Settings::Key &key : Settings::keys())
            names.insert(QLatin1String(key.name));
        QCOMPARE(names.size(), qsizetype(Settings::keys().size()));
        QVERIFY(Settings::find(QStringLiteral("MRU4")));
        QVERIFY(!Settings::find(QStringLiteral("MRU5")));
        QCOMPARE(Settings::find(QStringLiteral("MainHeight"))->type, Settings::Type::Integer);
        // Held as text, although the name suggests a number.
        QCOMPARE(
            Settings::find(QStringLiteral("WorkFileAutoSaveHours"))->type, Settings::Type::String);
    }

private:
    // Optional because one test object serves the whole run, while the folder is made and deleted
    // for each test.
    std::optional<QTemporaryDir> m_dir;
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
