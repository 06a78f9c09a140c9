// Misspelt words marked in the rich-text editor, and the spelling entries of its context menu.
#include "QuietPlatform.h"
#include "TestDictionary.h"
#include "platform/Settings.h"
#include "platform/SpellChecker.h"
#include "widgets/RichEdit.h"
#include "widgets/SpellHighlighter.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

/** The marked words of a document, in order, each as its text. */
QStringList marked(const RichEdit &editor)
{
    // The marks sit in each block's layout as extra formats, not in the document's own character
    // formats, so they are read from there. Walking the blocks from begin() also passes through
    // table cells, and gives the words in document order.
    QStringList out;
    const QTextDocument *doc = editor.document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (const QTextLayout::FormatRange &r : b.layout()->formats()) {
            // Only wave underlines count as marks. Tests that compare formats().size() directly
            // skip this filter and count each extra format.
            if (r.format.underlineStyle() == QTextCharFormat::WaveUnderline)
                out << b.text().mid(r.start, r.length);
        }
    }
    return out;
}

/** The position inside the first occurrence of word. */
int inside(const RichEdit &editor, const char *word)
{
    // The + 1 puts the position after the word's first letter: in "the catt sat", "catt" starts at
    // 4 and the result is 5. A word that does not occur gives -1 + 1 = 0, the start of the text.
    return int(editor.toPlainText().indexOf(QLatin1String(word))) + 1;
}

// Finds actions by object name, so a test does not depend on the visible text. Only the menu's own
// actions are searched, not those of its sub-menus, and they keep menu order, so first() is the
// topmost match.
QList<QAction *> named(QMenu *menu, const QString &name)
{
    QList<QAction *> out;
    for (QAction *a : menu->actions()) {
        if (a->objectName() == name)
            out << a;
    }
    return out;
}

// Wraps a body in a minimal RTF document. The body starts in \f0 and may switch to \f1 or \f2, the
// two symbol fonts. The space after the last \f0 ends that control word, so the body's first
// letters are not read as part of it.
QByteArray rtf(const char *body)
{
    return QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Symbol;}{\\f2 Wingdings;}}\\f0 ")
        + body + "}";
}

} // namespace

// Every test starts with its own folder, settings and dictionaries, because the spell checker is
// one instance shared by all editors. Tests call finish() on an editor's highlighter before
// comparing marks, except where they are about what happens without it.
class TestSpelling : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        quietOffscreenPlatform();
        // Keeps standard locations away from the user's real files.
        QStandardPaths::setTestModeEnabled(true);
    }
    // Runs before each test function and also before each data row, so no row sees ignored or
    // added words from an earlier one.
    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        Settings::setFileName(m_dir->filePath(QStringLiteral("Orrel/Brix.ini")));
        const QString dicts = m_dir->filePath(QStringLiteral("dicts"));
        // Folders, personal list and language are all set before the reset() at the end, so the
        // checker starts over with them in place.
        SpellChecker::setDictionaryFolders({ dicts });
        SpellChecker::setPersonalListFile(m_dir->filePath(QStringLiteral("data/personal.txt")));
        // The tests rely on what this short list lacks: "catt" and "wrld" are misspelt, and "cat"
        // is one letter away from "catt". Adding a word here can change expected marks below.
        QVERIFY(writeTestDictionary(dicts, QStringLiteral("en_US"),
            "SET UTF-8\nTRY abcdefghijklmnopqrstuvwxyz\n",
            "the\ncat\nsat\non\nmat\nhello\nsee\nand\nask\nat\nwrite\n"));
        // Shares only "mat" with the English list, so a Dutch sentence is marked almost throughout
        // under en_US and not at all under nl_NL.
        QVERIFY(writeTestDictionary(dicts, QStringLiteral("nl_NL"),
            "SET UTF-8\nTRY abcdefghijklmnopqrstuvwxyz\n", "de\nkat\nzat\nop\nmat\n"));
        Settings().writeString(QStringLiteral("SpellLanguage"), QStringLiteral("en_US"));
        SpellChecker::instance().reset();
    }
    void cleanup()
    {
        // The shared checker and the settings are put back first, and the folder their paths point
        // into is removed last.
        SpellChecker::instance().reset();
        SpellChecker::setDictionaryFolders({});
        SpellChecker::setPersonalListFile({});
        Settings::resetFileName();
        m_dir.reset();
    }

    // Each row holds a stored text and the words expected to be marked, in document order.
    void misspeltWordsAreMarked_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all known") << rtf("the cat sat on the mat") << QStringList();
        QTest::newRow("one wrong") << rtf("the catt sat") << QStringList { u"catt"_s };
        QTest::newRow("capitals and two paragraphs")
            << rtf("Hello wrld\\par THE MATT sat") << QStringList { u"wrld"_s, u"MATT"_s };
        // The bold run starts and ends inside the word, yet "c", "at" and "t" must be judged
        // together and give a single mark, "catt".
        QTest::newRow("across formats")
            << rtf("the c{\\b at}t {\\i sat}") << QStringList { u"catt"_s };
        // "wrld" is misspelt on its own but must not be marked as part of an address.
        QTest::newRow("web addresses")
            << rtf("see http://example.org/wrld and www.wrld.org and ftp://x/yy sat")
            << QStringList();
        QTest::newRow("mail address") << rtf("ask catt@wrld.org") << QStringList();
        QTest::newRow("host name") << rtf("see wrld.org") << QStringList();
        // Words with digits in them, such as "3rd" and "7x9", are not judged.
        QTest::newRow("numbers") << rtf("the 3rd cat at 42 and 7x9 mat") << QStringList();
        // Letters in a symbol font stand for pictures, not words. The "wrld" after them is back in
        // \f0 and is marked.
        QTest::newRow("symbol fonts")
            << rtf("the {\\f1 abgd} and {\\f2 qrst} mat wrld") << QStringList { u"wrld"_s };
        // The link's visible text, "wrld", is left alone, and checking resumes after the field
        // with "catt".
        QTest::newRow("hyperlink text")
            << rtf("see {\\field{\\*\\fldinst{HYPERLINK \"http://a.org/\"}}{\\fldrslt wrld}} catt")
            << QStringList { u"catt"_s };
        QTest::newRow("table cells") << rtf(
            "\\trowd\\cellx2000\\cellx4000\\pard\\intbl catt\\cell\\pard\\intbl mat\\cell"
            "\\row\\pard sat") << QStringList { u"catt"_s };
    }
    void misspeltWordsAreMarked()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, expected);
        RichEdit editor;
        editor.setStoredText(stored.toStdString());
        // Completes any outstanding checking now, so the comparison does not depend on the event
        // loop.
        editor.spelling()->finish();
        QCOMPARE(marked(editor), expected);
        // The marks are drawn, never part of the text.
        QVERIFY(!QByteArray::fromStdString(editor.storedText()).contains("ulwave"));
    }

    void typingMarksAWordOnceItIsLeft()
    {
        RichEdit editor;
        editor.show();
        QSignalSpy stored(&editor, &RichEdit::storedTextChanged);
        QTest::keyClicks(&editor, QStringLiteral("the catt"));
        // Still being typed.
        QCOMPARE(marked(editor), QStringList());
        QTest::keyClick(&editor, Qt::Key_Space);
        QCOMPARE(marked(editor), QStringList { u"catt"_s });
        // Left steps back over the space, so Backspace removes the last "t" and leaves "cat",
        // which is known. The "x" then makes "catx", unmarked while the cursor is still at the
        // word.
        QTest::keyClick(&editor, Qt::Key_Left);
        QTest::keyClick(&editor, Qt::Key_Backspace);
        QCOMPARE(marked(editor), QStringList());
        QTest::keyClicks(&editor, QStringLiteral("x"));
        QCOMPARE(marked(editor), QStringList());
        // Moving away from the corrected word judges it.
        QTest::keyClick(&editor, Qt::Key_Home);
        QCOMPARE(marked(editor), QStringList { u"catx"_s });
        // Typed at the start of the line, so the text becomes "wrld the catx " and the new mark
        // comes first.
        QTest::keyClicks(&editor, QStringLiteral("wrld "));
        QCOMPARE(marked(editor), (QStringList { u"wrld"_s, u"catx"_s }));
        // The edits were stored, the marks were not.
        QVERIFY(stored.count() > 0);
    }

    void aNewDocumentIsCheckedAndAnUndoRechecks()
    {
        RichEdit editor;
        editor.setStoredText(rtf("the catt").toStdString());
        editor.spelling()->finish();
        editor.setStoredText(rtf("wrld mat").toStdString());
        editor.spelling()->finish();
        QCOMPARE(marked(editor), QStringList { u"wrld"_s });
        // Edits through a cursor of its own, not the editor's. The marks are compared without
        // finish(), so both this small edit and its undo must be checked at once.
        QTextCursor c(editor.document());
        c.movePosition(QTextCursor::End);
        c.insertText(QStringLiteral(" catt"));
        QCOMPARE(marked(editor), (QStringList { u"wrld"_s, u"catt"_s }));
        editor.undo();
        QCOMPARE(marked(editor), QStringList { u"wrld"_s });
    }

    void suggestionsReplaceTheWord()
    {
        RichEdit editor;
        // The word is bold so that the end of the test can tell whether the replacement took over
        // its format.
        editor.setStoredText(rtf("the {\\b catt} sat").toStdString());
        editor.spelling()->finish();
        QSignalSpy stored(&editor, &RichEdit::storedTextChanged);
        // The second argument is a position in the text, here 5, inside "catt". The caller owns
        // the returned menu.
        std::unique_ptr<QMenu> menu(editor.createContextMenu(nullptr, inside(editor, "catt")));
        const QList<QAction *> suggestions = named(menu.get(), QStringLiteral("MI_Suggestion"));
        QVERIFY(!suggestions.isEmpty());
        QVERIFY(suggestions.size() <= SpellChecker::kMaxSuggestions);
        QCOMPARE(suggestions.first()->text(), QStringLiteral("cat"));
        // Suggestions come first, then the two word commands, before the host's sub-menus.
        QCOMPARE(menu->actions().indexOf(suggestions.first()), 0);
        QCOMPARE(named(menu.get(), QStringLiteral("MI_IgnoreAll")).value(0)->text(),
            QStringLiteral("&Ignore All"));
        QCOMPARE(named(menu.get(), QStringLiteral("MI_AddToDictionary")).value(0)->text(),
            QStringLiteral("&Add to Dictionary"));
        // The text and marks are compared straight after the trigger, with no finish(): the
        // corrected word must lose its mark at once.
        suggestions.first()->trigger();
        QCOMPARE(editor.toPlainText(), QStringLiteral("the cat sat"));
        QCOMPARE(marked(editor), QStringList());
        QVERIFY(stored.count() > 0);
        // The replacement keeps the word's format.
        QTextCursor c(editor.document());
        // charFormat() describes the character before the position. "cat" starts at 4, so this is
        // position 6 and the format is that of the "a", well inside the replaced word.
        c.setPosition(inside(editor, "cat") + 1);
        QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
        // One undo must bring back the whole word, so the replacement has to be a single undo
        // step.
        editor.undo();
        QCOMPARE(editor.toPlainText(), QStringLiteral("the catt sat"));
    }

    void aCorrectWordOffersNoWordCommands()
    {
        RichEdit editor;
        editor.setStoredText(rtf("the catt sat").toStdString());
        editor.spelling()->finish();
        // The document does hold a misspelt word, but the menu is opened on "sat": the word
        // commands depend on the word at the position. The on/off entry is there regardless.
        std::unique_ptr<QMenu> menu(editor.createContextMenu(nullptr, inside(editor, "sat")));
        QVERIFY(named(menu.get(), QStringLiteral("MI_Suggestion")).isEmpty());
        QVERIFY(named(menu.get(), QStringLiteral("MI_IgnoreAll")).isEmpty());
        QCOMPARE(named(menu.get(), QStringLiteral("MI_CheckSpelling")).size(), 1);
    }

    void ignoreAllReachesEveryEditorForThisRun()
    {
        // Two editors on the same checker: the command is given in the first, and the second must
        // lose its "catt" mark too while keeping "wrld".
        RichEdit one, two;
        one.setStoredText(rtf("the catt").toStdString());
        two.setStoredText(rtf("catt sat wrld").toStdString());
        one.spelling()->finish();
        two.spelling()->finish();
        std::unique_ptr<QMenu> menu(one.createContextMenu(nullptr, inside(one, "catt")));
        named(menu.get(), QStringLiteral("MI_IgnoreAll")).value(0)->trigger();
        one.spelling()->finish();
        two.spelling()->finish();
        QCOMPARE(marked(one), QStringList());
        QCOMPARE(marked(two), QStringList { u"wrld"_s });
        // Ignored words live in memory only. The folder is new for each test, so a list file could
        // only come from this command.
        QVERIFY(!QFile::exists(SpellChecker::personalListFile()));
        // The next run has forgotten it.
        SpellChecker::instance().reset();
        RichEdit three;
        three.setStoredText(rtf("the catt").toStdString());
        three.spelling()->finish();
        QCOMPARE(marked(three), QStringList { u"catt"_s });
    }

    void addToDictionaryWritesThePersonalList()
    {
        {
            // The scope ends the first editor and its menu before the checker is reset below.
            RichEdit editor;
            editor.setStoredText(rtf("the Brix catt").toStdString());
            editor.spelling()->finish();
            std::unique_ptr<QMenu> menu(editor.createContextMenu(nullptr, inside(editor, "Brix")));
            named(menu.get(), QStringLiteral("MI_AddToDictionary")).value(0)->trigger();
            editor.spelling()->finish();
            QCOMPARE(marked(editor), QStringList { u"catt"_s });
        }
        QFile list(SpellChecker::personalListFile());
        QVERIFY(list.open(QIODevice::ReadOnly));
        // Exactly one word, ended by a newline: the other unknown word, "catt", must not be
        // written.
        QCOMPARE(list.readAll(), QByteArray("Brix\n"));
        // Read again by the next run.
        SpellChecker::instance().reset();
        RichEdit editor;
        editor.setStoredText(rtf("the Brix catt").toStdString());
        editor.spelling()->finish();
        QCOMPARE(marked(editor), QStringList { u"catt"_s });
    }

    void switchingOffRemovesTheMarks()
    {
        RichEdit editor;
        editor.setStoredText(rtf("the catt\\par wrld").toStdString());
        editor.spelling()->finish();
        QCOMPARE(marked(editor).size(), 2);
        // Builds a new menu for each switch, so the entry's state is read afresh. The check macros
        // return from the enclosing function on failure, which here means the lambda, so it has to
        // return void.
        auto toggle = [&] {
            std::unique_ptr<QMenu> menu(editor.createContextMenu(nullptr, 0));
            QAction *check = named(menu.get(), QStringLiteral("MI_CheckSpelling")).value(0);
            QVERIFY(check && check->isCheckable());
            QCOMPARE(check->text(), QStringLiteral("Check &Spelling"));
            // toggle() emits toggled() but not triggered(), so the entry has to react to its
            // checked state.
            check->toggle();
        };
        toggle();
        editor.spelling()->finish();
        QCOMPARE(marked(editor), QStringList());
        // Comparing with an optional tells a stored 0 from a setting that was never written.
        QCOMPARE(Settings().readInteger(QStringLiteral("SpellCheck")), std::optional<int32_t>(0));
        // Typing while off marks nothing.
        QTextCursor(editor.document()).insertText(QStringLiteral("qqq "));
        QCOMPARE(marked(editor), QStringList());
        toggle();
        editor.spelling()->finish();
        // The temporary cursor inserted at position 0, so "qqq" comes first. Switching on must
        // check the whole text, including what was typed while off.
        QCOMPARE(marked(editor), (QStringList { u"qqq"_s, u"catt"_s, u"wrld"_s }));
        QCOMPARE(Settings().readInteger(QStringLiteral("SpellCheck")), std::optional<int32_t>(1));
    }

    void theLanguageMenuSwitchesDictionaries()
    {
        RichEdit editor;
        editor.setStoredText(rtf("de kat zat op de mat").toStdString());
        editor.spelling()->finish();
        // Under the English list only "mat" is known, which leaves five of the six words marked,
        // "de" twice.
        QCOMPARE(marked(editor), (QStringList { u"de"_s, u"kat"_s, u"zat"_s, u"op"_s, u"de"_s }));
        std::unique_ptr<QMenu> menu(editor.createContextMenu(nullptr, 0));
        QMenu *languages = menu->findChild<QMenu *>(QStringLiteral("MI_Language"));
        QVERIFY(languages);
        QCOMPARE(languages->title(), QStringLiteral("&Language"));
        QStringList names;
        QAction *dutch = nullptr;
        // Each entry carries its language code as data, and only the current language, en_US from
        // init(), is ticked.
        for (QAction *a : languages->actions()) {
            names << a->data().toString();
            QCOMPARE(a->isChecked(), a->data().toString() == QStringLiteral("en_US"));
            if (a->data().toString() == QStringLiteral("nl_NL"))
                dutch = a;
        }
        QCOMPARE(names, (QStringList { u"en_US"_s, u"nl_NL"_s }));
        dutch->trigger();
        // The open editor must be checked again with the new dictionary without its text being set
        // again.
        editor.spelling()->finish();
        QCOMPARE(marked(editor), QStringList());
        QCOMPARE(Settings().readString(QStringLiteral("SpellLanguage")), QStringLiteral("nl_NL"));
    }

    void withoutADictionaryNothingIsMarked()
    {
        // This folder is never created. The reset drops what init() had set up, so the checker
        // starts without any dictionary.
        SpellChecker::setDictionaryFolders({ m_dir->filePath(QStringLiteral("none")) });
        SpellChecker::instance().reset();
        RichEdit editor;
        editor.setStoredText(rtf("the catt sat").toStdString());
        editor.spelling()->finish();
        QCOMPARE(marked(editor), QStringList());
        std::unique_ptr<QMenu> menu(editor.createContextMenu(nullptr, 0));
        QMenu *languages = menu->findChild<QMenu *>(QStringLiteral("MI_Language"));
        // The sub-menu is still present, but disabled, as there is no language to choose.
        QVERIFY(languages && !languages->isEnabled());
    }

    void aLargeEditInOneStepIsCheckedAfterwards()
    {
        // A window that rebuilds its whole text in one edit block: the document tells of the
        // change before its layout has taken it in, so nothing may be laid out from inside it.
        RichEdit editor;
        editor.resize(400, 300);
        editor.show();
        editor.setStoredText(rtf("the catt").toStdString());
        editor.spelling()->finish();
        editor.document()->clear();
        QTextCursor cursor(editor.document());
        cursor.beginEditBlock();
        // Each round adds two misspelt words, "wrld" in the paragraph and "catt" in the table, so
        // 100 rounds give the 200 marks expected below.
        for (int i = 0; i < 100; ++i) {
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
            cursor.insertText(QStringLiteral("wrld on the mat"));
            // Tables, as note texts hold them, are laid out apart from their paragraphs.
            cursor.insertTable(2, 2);
            // insertTable() leaves the cursor in the first cell, so the word lands there. Moving
            // to the end then leaves the table; otherwise the next round would nest inside it.
            cursor.insertText(QStringLiteral("catt"));
            cursor.movePosition(QTextCursor::End);
        }
        cursor.endEditBlock();
        // Lets the event loop run until checking is done instead of calling finish(), so the
        // deferred path itself is tested.
        QTRY_VERIFY(!editor.spelling()->isBusy());
        QCOMPARE(marked(editor).size(), 200);
    }

    void aLongNoteIsCheckedVisiblePartFirst()
    {
        QByteArray body;
        for (int i = 0; i < 3000; ++i)
            body += "the catt sat on the mat and wrld\\par ";
        RichEdit editor;
        // A small window, so only a few of the 3000 paragraphs are on screen.
        editor.resize(400, 300);
        editor.show();
        editor.setStoredText(rtf(body.constData()).toStdString());
        // Opened: what is on screen is marked, the rest waits for its slices.
        QVERIFY(editor.spelling()->isBusy());
        // The first paragraph is visible and has its two marks, "catt" and "wrld", before the
        // event loop has run.
        QCOMPARE(editor.document()->begin().layout()->formats().size(), 2);
        // The final \par leaves an empty last block, so the one before it is the last with text.
        QVERIFY(editor.document()->lastBlock().previous().layout()->formats().isEmpty());
        // A longer limit than the default, since the whole text is checked in slices between
        // events.
        QTRY_VERIFY_WITH_TIMEOUT(!editor.spelling()->isBusy(), 20000);
        QCOMPARE(marked(editor).size(), 6000);

        // Scrolled down, switched off and on: the part on screen is marked again at once.
        editor.verticalScrollBar()->setValue(editor.verticalScrollBar()->maximum() / 2);
        SpellChecker::instance().setEnabled(false);
        editor.spelling()->finish();
        QCOMPARE(marked(editor), QStringList());
        SpellChecker::instance().setEnabled(true);
        QVERIFY(editor.spelling()->isBusy());
        // cursorForPosition() takes viewport coordinates. Points 10 pixels in from the top and
        // bottom edges give the first and last paragraphs on screen.
        const QTextBlock top = editor.cursorForPosition(QPoint(10, 10)).block();
        const QTextBlock bottom
            = editor.cursorForPosition(QPoint(10, editor.viewport()->height() - 10)).block();
        // Guards the checks that follow: were the view still near the start, they would say
        // nothing about the scrolled part.
        QVERIFY(top.blockNumber() > 1000);
        QCOMPARE(top.layout()->formats().size(), 2);
        QCOMPARE(bottom.layout()->formats().size(), 2);
        // The first paragraph is now off screen and still waits its turn, which shows that the
        // visible part went first and not the whole text.
        QVERIFY(editor.document()->begin().layout()->formats().isEmpty());
    }

private:
    // Optional so that init() can make a new folder for each test and cleanup() can delete it;
    // QTemporaryDir removes its folder when destroyed.
    std::optional<QTemporaryDir> m_dir;
};

// Supplies main() with a QApplication, which widgets need. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSpelling)
#include "tst_spelling.moc"
