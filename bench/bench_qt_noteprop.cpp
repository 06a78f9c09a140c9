// The note window with a 1 MB formatted note: showing it, a keystroke in it, and writing the
// whole text back as RTF (what every stored edit costs).
#include "FormattedNote.h"
#include "QtBenchMain.h"
#include "model/Container.h"
#include "model/NoteItem.h"
#include "properties/NoteProp.h"
#include "widgets/RichEdit.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

struct Fixture
{
    TContainer project;
    TNoteItem *note = nullptr;
    TNoteItem *other = nullptr;
    std::unique_ptr<TNotePrp> window;

    Fixture()
    {
        TNote record = DefaultNote;
        record.Caption = "Large";
        record.Text = bench::formattedNote(size_t(1) << 20);
        note = project.NewNote(record);
        record.Caption = "Small";
        record.Text = "";
        other = project.NewNote(record);
        window = std::make_unique<TNotePrp>();
        window->SetProject(&project);
        window->resize(757, 442);
        window->show();
        QApplication::processEvents();
    }
};

void BM_ShowLargeNote(benchmark::State &state)
{
    Fixture f;
    for (auto _ : state) {
        state.PauseTiming();
        f.window->ShowItem(f.other);
        QApplication::processEvents();
        state.ResumeTiming();
        f.window->ShowItem(f.note);
        f.window->repaint(); // shown: laid out and painted
    }
    state.counters["rtfBytes"] = static_cast<double>(f.note->Text().size());
}
BENCHMARK(BM_ShowLargeNote)->Unit(benchmark::kMillisecond);

/**
 * The note shown again, as the navigator shows its page after every change (the window's own
 * text stores among them): the editor keeps the text it holds.
 */
void BM_ShowLargeNoteAgain(benchmark::State &state)
{
    Fixture f;
    f.window->ShowItem(f.note);
    QApplication::processEvents();
    for (auto _ : state) {
        f.window->ShowItem(f.note);
        f.window->repaint();
    }
}
BENCHMARK(BM_ShowLargeNoteAgain)->Unit(benchmark::kMillisecond);

/** The same without the dotted grid of borderless tables: what painting the grid costs. */
void BM_ShowLargeNoteWithoutGridLines(benchmark::State &state)
{
    Fixture f;
    f.window->RichViewEdit1->setGridLinesShown(false);
    for (auto _ : state) {
        state.PauseTiming();
        f.window->ShowItem(f.other);
        QApplication::processEvents();
        state.ResumeTiming();
        f.window->ShowItem(f.note);
        f.window->repaint();
    }
}
BENCHMARK(BM_ShowLargeNoteWithoutGridLines)->Unit(benchmark::kMillisecond);

/** The part of showing that is the editor reading the RTF, in a hidden editor. */
void BM_ReadLargeNoteIntoEditor(benchmark::State &state)
{
    const std::string text = bench::formattedNote(size_t(1) << 20);
    RichEdit editor;
    for (auto _ : state)
        editor.setStoredText(text);
}
BENCHMARK(BM_ReadLargeNoteIntoEditor)->Unit(benchmark::kMillisecond);

void typeKey(RichEdit *editor)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(editor, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(editor, &release);
    editor->repaint();
}

/** A keystroke as the window handles it: the store waits for the editor to be idle. */
void BM_KeystrokeInLargeNote(benchmark::State &state)
{
    Fixture f;
    f.window->ShowItem(f.note);
    f.window->RichViewEdit1->setFocus();
    f.window->RichViewEdit1->moveCursor(QTextCursor::End);
    for (auto _ : state)
        typeKey(f.window->RichViewEdit1);
    f.window->StorePendingText();
}
BENCHMARK(BM_KeystrokeInLargeNote)->Unit(benchmark::kMillisecond);

/** What storing on every keystroke would cost: the whole text written as RTF into the note. */
void BM_StoreWholeLargeText(benchmark::State &state)
{
    Fixture f;
    f.window->ShowItem(f.note);
    RichEdit *editor = f.window->RichViewEdit1;
    editor->moveCursor(QTextCursor::End);
    for (auto _ : state) {
        typeKey(editor);
        f.window->StorePendingText();
    }
    state.counters["storedBytes"] = static_cast<double>(f.note->Text().size());
}
BENCHMARK(BM_StoreWholeLargeText)->Unit(benchmark::kMillisecond);

/** A notes file of about 70 MB opened through the model, and its last note shown. */
void BM_OpenLargeNotesFileAndShow(benchmark::State &state)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("big.brx")).toStdString();
    {
        TContainer project;
        project.Folder = dir.path().toStdString() + "/";
        TNote record = DefaultNote;
        record.Text = bench::formattedNote(size_t(1) << 20);
        for (int i = 0; i < 68; ++i) {
            record.Caption = "Large " + std::to_string(i);
            project.NewNote(record);
        }
        project.Save(path);
    }
    for (auto _ : state) {
        TContainer project;
        project.Open(path);
        TNotePrp window;
        window.SetProject(&project);
        window.resize(757, 442);
        window.show();
        window.ShowItem(project.Note(project.NoteCount() - 1));
        window.repaint();
    }
    state.counters["fileBytes"]
        = static_cast<double>(QFileInfo(dir.filePath(QStringLiteral("big_Not.dat"))).size());
}
BENCHMARK(BM_OpenLargeNotesFileAndShow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunQtBenchmarks<QApplication>(argc, argv);
}
