// The spelling service over Hunspell: dictionaries in other encodings, the choice of language,
// the settings it keeps and the personal word list.
#include "TestDictionary.h"
#include "platform/Settings.h"
#include "platform/SpellChecker.h"

#include <QLocale>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// SpellChecker is a single instance for the whole process, and its folders and list file are
// static. Each test therefore starts from a reset checker with freshly written dictionaries, and
// calls reset() again wherever it wants to imitate a new run of the program.
class TestSpellChecker : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first init(). Test mode makes QStandardPaths answer with separate test
    // locations, which keeps lookups there away from the user's own data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        Settings::setFileName(m_dir->filePath(QStringLiteral("Orrel/Brix.ini")));
        SpellChecker::setDictionaryFolders({ m_dir->filePath(QStringLiteral("dicts")) });
        SpellChecker::setPersonalListFile(m_dir->filePath(QStringLiteral("data/personal.txt")));
        // Comes after the paths are redirected, so that what the checker reads from here on lies
        // in the temporary folder and nothing learnt in an earlier test remains.
        SpellChecker::instance().reset();
        // A Latin-1 dictionary: its words and suggestions are bytes of that encoding.
        QVERIFY(writeTestDictionary(dicts(), QStringLiteral("fr_FR"),
            QByteArray("SET ISO8859-1\nTRY ") + "\xe9" + "aefcin\n",
            QByteArray("caf") + "\xe9" + "\nna" + "\xef" + "ve\nchat\n"));
        // The two English lists differ in colour and color, and they give the language choice two
        // candidates for an English locale.
        QVERIFY(writeTestDictionary(dicts(), QStringLiteral("en_GB"),
            "SET UTF-8\nTRY abcdefghijklmnopqrstuvwxyz\n", "colour\ncat\n"));
        QVERIFY(writeTestDictionary(dicts(), QStringLiteral("en_US"),
            "SET UTF-8\nTRY abcdefghijklmnopqrstuvwxyz\n", "color\ncat\n"));
    }
    void cleanup()
    {
        // The checker outlives the test, so its state is dropped before the paths change and the
        // folder is deleted.
        SpellChecker::instance().reset();
        SpellChecker::setDictionaryFolders({});
        SpellChecker::setPersonalListFile({});
        Settings::resetFileName();
        // The default locale is shared by the whole process; without this the next test would
        // inherit the one set by a data row.
        QLocale::setDefault(QLocale::c());
        m_dir.reset();
    }

    void wordsAreJudgedInTheDictionarysEncoding_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("correct");
        QTest::newRow("accented") << QStringLiteral("café") << true;
        QTest::newRow("diaeresis") << QStringLiteral("naïve") << true;
        // The list holds only the lower-case café; Hunspell accepts the same word with a capital
        // first letter.
        QTest::newRow("capitalised") << QStringLiteral("Café") << true;
        QTest::newRow("unaccented") << QStringLiteral("cafe") << false;
        // Not in Latin-1 at all: it cannot be in the dictionary.
        QTest::newRow("outside the encoding") << QStringLiteral("caf€") << false;
    }
    void wordsAreJudgedInTheDictionarysEncoding()
    {
        QFETCH(QString, word);
        QFETCH(bool, correct);
        SpellChecker &checker = SpellChecker::instance();
        // Chosen explicitly, as otherwise the stored setting or the locale would decide which
        // dictionary judges the word.
        QVERIFY(checker.setLanguage(QStringLiteral("fr_FR")));
        QCOMPARE(checker.isCorrect(word), correct);
        // Asked again, the remembered answer is the same.
        QCOMPARE(checker.isCorrect(word), correct);
    }

    void suggestionsComeBackAsText()
    {
        SpellChecker &checker = SpellChecker::instance();
        QVERIFY(checker.setLanguage(QStringLiteral("fr_FR")));
        // Hunspell answers in the dictionary's encoding, where é is the single byte E9. Taken for
        // UTF-8 that byte would not decode to é, and the match would fail.
        QVERIFY(checker.suggestions(QStringLiteral("cafe")).contains(QStringLiteral("café")));
        // The euro sign has no Latin-1 code, so the word cannot be put to this dictionary and the
        // list must come back empty.
        QVERIFY(checker.suggestions(QStringLiteral("caf€")).isEmpty());
    }

    // The rows go down the order of preference: the stored choice, the exact locale, another
    // dictionary of the locale's language, then en_US. Only fr_FR, en_GB and en_US have
    // dictionaries here.
    void theLanguageFollowsTheStoredChoiceThenTheLocale_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stored choice") << "en_GB"
                                       << "fr_FR"
                                       << "en_GB";
        QTest::newRow("locale") << ""
                                << "fr_FR"
                                << "fr_FR";
        // There is no en_AU dictionary, so one of the same language is taken; with en_GB and en_US
        // both present, en_GB is expected.
        QTest::newRow("locale's language") << ""
                                           << "en_AU"
                                           << "en_GB";
        // A stored language without a dictionary is passed over, and the choice goes on to the
        // locale as if nothing were stored.
        QTest::newRow("stored one gone") << "de_DE"
                                         << "fr_FR"
                                         << "fr_FR";
        QTest::newRow("nothing fits") << ""
                                      << "de_DE"
                                      << "en_US";
    }
    void theLanguageFollowsTheStoredChoiceThenTheLocale()
    {
        QFETCH(QString, stored);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        // An empty row leaves the setting absent, which is not the same as storing an empty
        // string.
        if (!stored.isEmpty())
            Settings().writeString(QStringLiteral("SpellLanguage"), stored);
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(SpellChecker::instance().language(), expected);
    }

    void choicesAreRemembered()
    {
        SpellChecker &checker = SpellChecker::instance();
        QSignalSpy changed(&checker, &SpellChecker::changed);
        QVERIFY(checker.setLanguage(QStringLiteral("en_GB")));
        // A language without a dictionary is refused, and the one chosen before stays in force.
        QVERIFY(!checker.setLanguage(QStringLiteral("de_DE")));
        QCOMPARE(checker.language(), QStringLiteral("en_GB"));
        QVERIFY(checker.isEnabled());
        checker.setEnabled(false);
        // One signal for en_GB and one for switching off; the refused de_DE must not emit any.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(Settings().readString(QStringLiteral("SpellLanguage")), QStringLiteral("en_GB"));
        QCOMPARE(Settings().readInteger(QStringLiteral("SpellCheck")), std::optional<int32_t>(0));
        // Drops the state in memory, so the answers below have to come from the stored settings.
        checker.reset();
        QVERIFY(!checker.isEnabled());
        QCOMPARE(checker.language(), QStringLiteral("en_GB"));
    }

    // Both kinds of word are accepted at once, but only personal words are written to the file and
    // so survive reset().
    void ignoredWordsLastTheRunPersonalWordsStay()
    {
        SpellChecker &checker = SpellChecker::instance();
        QVERIFY(checker.setLanguage(QStringLiteral("en_US")));
        checker.ignoreAll(QStringLiteral("brix"));
        // The list's folder does not exist yet, so the first added word also has to create it.
        QVERIFY(checker.addToPersonal(QStringLiteral("Orrel")));
        QVERIFY(checker.addToPersonal(QStringLiteral("zébu")));
        QVERIFY(checker.isCorrect(QStringLiteral("brix")));
        QVERIFY(checker.isCorrect(QStringLiteral("Orrel")));

        QFile list(SpellChecker::personalListFile());
        QVERIFY(list.open(QIODevice::ReadOnly));
        // The file is UTF-8 with one word to a line, in the order added. The literal is split
        // after \xa9 because b is a hex digit and would otherwise be read as part of the escape.
        QCOMPARE(list.readAll(),
            QByteArray("Orrel\nz\xc3\xa9"
                       "bu\n"));
        list.close();

        // The next run: ignored words are forgotten, personal ones read again, in any language.
        checker.reset();
        QVERIFY(!checker.isCorrect(QStringLiteral("brix")));
        QVERIFY(checker.isCorrect(QStringLiteral("Orrel")));
        // zébu was added under a UTF-8 dictionary and must now be recognised beside a Latin-1 one.
        QVERIFY(checker.setLanguage(QStringLiteral("fr_FR")));
        QVERIFY(checker.isCorrect(QStringLiteral("zébu")));
        // Personal words are offered as suggestions too, not merely accepted.
        QVERIFY(checker.suggestions(QStringLiteral("zebu")).contains(QStringLiteral("zébu")));
    }

    void aPersonalListThatCannotBeWrittenIsReported()
    {
        // A file where the list's folder should be.
        QFile blocker(m_dir->filePath(QStringLiteral("data")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        SpellChecker &checker = SpellChecker::instance();
        // The result reports the saving of the list, not whether the word was taken.
        QVERIFY(!checker.addToPersonal(QStringLiteral("Orrel")));
        // Accepted for this run all the same.
        QVERIFY(checker.isCorrect(QStringLiteral("Orrel")));
    }

    void withoutADictionaryNothingIsJudged()
    {
        // This folder is never created. It replaces the one filled by init(), and the checker has
        // been asked nothing since its reset.
        SpellChecker::setDictionaryFolders({ m_dir->filePath(QStringLiteral("none")) });
        SpellChecker &checker = SpellChecker::instance();
        // Even the last resort, en_US, needs a dictionary; without one the language is empty.
        QCOMPARE(checker.language(), QString());
        QVERIFY(checker.languages().isEmpty());
        QVERIFY(checker.suggestions(QStringLiteral("cat")).isEmpty());
    }

private:
    // The same folder that init() gives to the checker. Usable only between init() and cleanup(),
    // while m_dir holds a value.
    QString dicts() const { return m_dir->filePath(QStringLiteral("dicts")); }
    std::optional<QTemporaryDir> m_dir;
};

QTEST_MAIN(TestSpellChecker)
#include "tst_spellchecker.moc"
