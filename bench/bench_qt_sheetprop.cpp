// The sheet window's contents rebuild: a sheet of 2,000 notes with formatted texts (bold, italic,
// coloured runs and a few paragraphs each) becomes the note list and the contents document.
#include "QtBenchMain.h"
#include "QuietPlatform.h"

#include "model/Container.h"
#include "properties/SheetProp.h"
#include "widgets/RichEdit.h"

#include <QApplication>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The number appears twice in the text, so every note's text differs from the others. The closing
// \qc centres only the last paragraph, as nothing follows it.
std::string noteText(int i)
{
    std::string n = std::to_string(i);
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;"
           "\\red200\\green0\\blue0;}\\pard\\f0\\fs20 Note "
        + n
        + " has {\\b bold words} and {\\i an italic phrase} in its first paragraph.\\par "
          "{\\cf1 A coloured second paragraph} with more plain text to lay out, number "
        + n + ".\\par \\qc A centred closing line.\\par}";
}

void BM_RebuildContents(benchmark::State &state)
{
    const int notes = static_cast<int>(state.range(0));
    TContainer c;
    TSheet sheet = DefaultSheet;
    sheet.Caption = "Plan";
    TSheetItem *plan = c.NewSheet(sheet);
    for (int i = 0; i < notes; ++i) {
        TNote note = DefaultNote;
        note.Caption = "Note " + std::to_string(i);
        note.Text = noteText(i);
        TNoteItem *item = c.NewNote(note);
        // Every tenth note, 200 of 2,000, is put on the sheet without coordinates. The rest go on
        // a grid of 40 columns: note 85 is in column 5 of row 2, at 750, 200.
        if (i % 10 == 0)
            c.PutNoteOnSheet(item, plan);
        else
            c.PlaceNote(item, plan, (i % 40) * 150, (i / 40) * 100);
    }
    // Declared after the container it points to, so it is destroyed first. The project is set
    // before the first ShowItem.
    TSheetPrp window;
    window.Project = &c;
    for (auto _ : state) {
        // The same sheet is shown each time, with the window and the project set up outside the
        // timing.
        window.ShowItem(plan);
        benchmark::DoNotOptimize(window.RichViewEdit3->document()->blockCount());
    }
    // Read after the loop, so it gives the document's final block count, not a total over
    // iterations.
    state.counters["blocks"] = window.RichViewEdit3->document()->blockCount();
}
BENCHMARK(BM_RebuildContents)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunQtBenchmarks<QApplication>(argc, argv, quietOffscreenPlatform);
}
