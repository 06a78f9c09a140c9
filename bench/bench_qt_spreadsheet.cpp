// The spreadsheet export of a large project: 5,000 notes with rich texts (most a few lines, one
// in ten a long formatted text of 200 paragraphs), 1,000 attachments, 50 sheets with described
// contents and 400 notes on each (20,000 positions, one in eight not yet placed). Measured: the
// layout alone, the plain texts of every document, and the whole workbook written to disk.
#include "QtBenchMain.h"
#include "model/Container.h"
#include "model/NoteItem.h"
#include "model/SheetItem.h"
#include "model/SpreadsheetLayout.h"
#include "platform/SpreadsheetWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// The seed goes only into the wording, so each note's text differs from the others while every run
// builds the same input.
std::string richText(int paragraphs, int seed)
{
    // The empty first entry of the colour table is colour 0, the automatic one, which makes red
    // number 1 for the \cf1 runs below.
    std::string text = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fswiss Arial;}}"
                       "{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs20 ";
    for (int p = 0; p < paragraphs; ++p) {
        // \'e9 is a byte in code page 1252, an e with acute accent, so each paragraph has a
        // character to decode besides its bold and red runs.
        text += "Paragraph " + std::to_string(p) + " of idea " + std::to_string(seed)
            + ": {\\b bold words}, {\\cf1 red words} and some caf\\'e9 text to read\\par ";
    }
    return text + "}";
}

struct ExportProject
{
    TContainer project;

    ExportProject()
    {
        std::vector<TNoteItem *> notes;
        for (int i = 0; i < 5000; ++i) {
            TNote rec = DefaultNote;
            rec.Caption = "Idea " + std::to_string(i);
            // Note 20 gets 200 paragraphs, note 7 gets 1 + 3 = 4.
            rec.Text = richText(i % 10 == 0 ? 200 : 1 + i % 4, i);
            notes.push_back(project.NewNote(rec));
        }
        for (int i = 0; i < 1000; ++i) {
            TAttachment rec = DefaultAttachment;
            // Every fifth note gets one attachment; the last index is 999 * 5 = 4995, still inside
            // the 5000 notes.
            rec.Note = notes[static_cast<size_t>(i * 5)];
            rec.Caption = "Reference " + std::to_string(i);
            rec.Target = "/home/user/Documents/references/file" + std::to_string(i) + ".pdf";
            rec.Description = "Read before the meeting";
            project.NewAttachment(rec);
        }
        for (int s = 0; s < 50; ++s) {
            TSheet rec = DefaultSheet;
            rec.Caption = "Sheet " + std::to_string(s);
            rec.Description = richText(5, s);
            TSheetItem *sheet = project.NewSheet(rec);
            for (int k = 0; k < 400; ++k) {
                TPosition pos = DefaultPosition;
                // 13 and 5000 share no factor, so the 400 steps of k reach 400 different notes on
                // a sheet; 97 shifts the start from sheet to sheet. Sheet 1 with k = 384 gives
                // 5089, which wraps to note 89.
                pos.Note = notes[static_cast<size_t>((s * 97 + k * 13) % 5000)];
                pos.Sheet = sheet;
                // Every eighth position keeps the default coordinates and so counts as not placed.
                // The others fill a grid 20 wide: k = 45 lands at X 500, Y 160.
                if (k % 8 != 0) {
                    pos.X = (k % 20) * 100;
                    pos.Y = (k / 20) * 80;
                }
                if (!pos.Note->HasPositionOn(sheet))
                    project.NewPosition(pos);
            }
        }
    }
};

ExportProject &exportProject()
{
    // Built on the first call and then shared by the benchmarks, which call this before their
    // loops, so the building is not timed.
    static ExportProject project;
    return project;
}

void BM_SpreadsheetLayout(benchmark::State &state)
{
    const TContainer &project = exportProject().project;
    for (auto _ : state) {
        TSpreadsheetLayout layout = SpreadsheetLayout(project, "Brix - Ideas.brx");
        benchmark::DoNotOptimize(layout.LastRow);
    }
}
BENCHMARK(BM_SpreadsheetLayout)->Unit(benchmark::kMillisecond);

void BM_SpreadsheetPlainTexts(benchmark::State &state)
{
    // Laid out once before the loop, so that only the conversion of the rich cells is timed.
    const TSpreadsheetLayout layout
        = SpreadsheetLayout(exportProject().project, "Brix - Ideas.brx");
    for (auto _ : state) {
        qsizetype characters = 0;
        for (const TSpreadsheetCell &cell : layout.Cells)
            if (cell.Kind == TCellText::Rich)
                characters += SpreadsheetWriter::cellText(cell).size();
        benchmark::DoNotOptimize(characters);
    }
}
BENCHMARK(BM_SpreadsheetPlainTexts)->Unit(benchmark::kMillisecond);

void BM_SpreadsheetWorkbook(benchmark::State &state)
{
    const TContainer &project = exportProject().project;
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("Ideas.xlsx"));
    // The layout is made anew in each round, so this time includes it; every round writes to the
    // same path.
    for (auto _ : state)
        SpreadsheetWriter::write(file, SpreadsheetLayout(project, "Brix - Ideas.brx"));
    // Must be read before dir goes out of scope, which removes the folder and the workbook in it.
    state.counters["bytes"] = static_cast<double>(QFileInfo(file).size());
}
BENCHMARK(BM_SpreadsheetWorkbook)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv);
}
