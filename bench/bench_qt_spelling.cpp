// Spelling marks in a 1 MB note: opening it (the visible part marked at once), the whole note
// checked slice after slice, and a keystroke in it. Uses the system's en_US dictionary.
#include "QtBenchMain.h"
#include "platform/Settings.h"
#include "platform/SpellChecker.h"
#include "widgets/RichEdit.h"
#include "widgets/SpellHighlighter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>

#include <benchmark/benchmark.h>

#include <string>

namespace {

/**
 * About size bytes of RTF: paragraphs from a few words to long ones, with bold and italic runs,
 * a web address now and then and about one word in twenty misspelt.
 */
std::string englishNote(size_t size)
{
    static const char *const words[] = { "the", "idea", "notes", "sheet", "linked", "because",
        "meeting", "project", "should", "review", "customer", "later", "today", "before",
        "important", "which", "would", "planning", "budget", "question", "answer", "colour",
        "together", "several", "problem", "design", "summary", "decision", "people", "market" };
    static const char *const wrong[] = { "teh", "recieve", "wrold", "definately", "seperate" };
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\uc1\r\n";
    unsigned seed = 7;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 16;
    };
    auto some = [&](unsigned n) {
        std::string out;
        for (unsigned i = 0; i < n; ++i) {
            out += next() % 20 == 0 ? wrong[next() % 5] : words[next() % 30];
            out += ' ';
        }
        return out;
    };
    int paragraph = 0;
    while (rtf.size() < size) {
        rtf += "\\pard\\plain\\f0\\fs20 " + some(2 + next() % 100) + "{\\b " + some(2) + "}"
            + "{\\i " + some(3) + "}";
        if (++paragraph % 10 == 0)
            rtf += "see www.example.org/planning and ";
        rtf += "\\par\r\n";
    }
    return rtf + "}";
}

struct Fixture
{
    QTemporaryDir home;
    std::string big = englishNote(size_t(1) << 20);
    RichEdit editor;

    Fixture()
    {
        // The user's settings and personal list must not take part.
        Settings::setFileName(home.filePath(QStringLiteral("Brix.ini")));
        SpellChecker::setPersonalListFile(home.filePath(QStringLiteral("personal.txt")));
        editor.resize(757, 442);
        editor.show();
        QApplication::processEvents();
    }
    bool ready(benchmark::State &state)
    {
        if (SpellChecker::instance().language().isEmpty()) {
            state.SkipWithError("no dictionary installed");
            return false;
        }
        return true;
    }
    /** A new run: no word known yet, the dictionary loaded. */
    static void forgetWords()
    {
        SpellChecker::instance().reset();
        SpellChecker::instance().isCorrect(QStringLiteral("the"));
    }
};

/** Opening the note: read, the visible part marked, shown. */
void BM_OpenLargeNoteWithMarks(benchmark::State &state)
{
    Fixture f;
    if (!f.ready(state))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        f.editor.setStoredText("");
        Fixture::forgetWords();
        state.ResumeTiming();
        f.editor.setStoredText(f.big);
        f.editor.repaint();
    }
}
BENCHMARK(BM_OpenLargeNoteWithMarks)->Unit(benchmark::kMillisecond);

/** The same without checking: what the marks add to opening. */
void BM_OpenLargeNoteWithoutMarks(benchmark::State &state)
{
    Fixture f;
    if (!f.ready(state))
        return;
    SpellChecker::instance().setEnabled(false);
    for (auto _ : state) {
        state.PauseTiming();
        f.editor.setStoredText("");
        state.ResumeTiming();
        f.editor.setStoredText(f.big);
        f.editor.repaint();
    }
    SpellChecker::instance().setEnabled(true);
}
BENCHMARK(BM_OpenLargeNoteWithoutMarks)->Unit(benchmark::kMillisecond);

/** Marking the visible part alone, words not yet known, the note read: checking switched on. */
void BM_MarkVisiblePartOfLargeNote(benchmark::State &state)
{
    Fixture f;
    if (!f.ready(state))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        SpellChecker::instance().setEnabled(false);
        f.editor.setStoredText("");
        f.editor.setStoredText(f.big);
        Fixture::forgetWords();
        state.ResumeTiming();
        SpellChecker::instance().setEnabled(true);
    }
}
BENCHMARK(BM_MarkVisiblePartOfLargeNote)->Unit(benchmark::kMillisecond);

/** All slices of the whole note, back to back (the work the zero timer spreads out). */
void BM_CheckWholeLargeNote(benchmark::State &state)
{
    Fixture f;
    if (!f.ready(state))
        return;
    int blocks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.editor.setStoredText("");
        Fixture::forgetWords();
        f.editor.setStoredText(f.big);
        state.ResumeTiming();
        f.editor.spelling()->finish();
        blocks = f.editor.document()->blockCount();
    }
    state.counters["blocks"] = blocks;
}
BENCHMARK(BM_CheckWholeLargeNote)->Unit(benchmark::kMillisecond);

/** A keystroke in the middle of the checked note: its block checked again. */
void BM_KeystrokeInCheckedLargeNote(benchmark::State &state)
{
    Fixture f;
    if (!f.ready(state))
        return;
    f.editor.setStoredText(f.big);
    f.editor.spelling()->finish();
    QTextCursor middle(f.editor.document()->findBlock(f.editor.document()->characterCount() / 2));
    middle.movePosition(QTextCursor::EndOfBlock);
    f.editor.setTextCursor(middle);
    f.editor.ensureCursorVisible();
    f.editor.setFocus();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(&f.editor, &press);
        QKeyEvent word(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("q"));
        QApplication::sendEvent(&f.editor, &word);
        f.editor.repaint();
    }
}
BENCHMARK(BM_KeystrokeInCheckedLargeNote)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunQtBenchmarks<QApplication>(argc, argv);
}
