// A user's board going out and coming back: 2,000 notes on a 5,000 x 4,000 sheet with short and
// long formatted texts and some pictures, 2,000 thin and thick links; exported to JSON Canvas,
// imported again as a new sheet, and drawn to PNG (in bands), PDF and SVG.
#include "exchange/CanvasExchange.h"
#include "exchange/JsonCanvas.h"
#include "exchange/SheetPicture.h"
#include "model/Container.h"
#include "model/NoteItem.h"
#include "platform/CodePage.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Times the exchange code against one synthetic board that the benchmarks share. The first call to
// board() creates the Qt application and then fills the project, so that cost falls in a
// benchmark's setup and outside its timed loop. Export runs from the model to JSON bytes; import
// starts from that same output, already parsed, and fills a fresh project each round, so the
// shared board does not grow. Drawing writes the sheet to a file in a temporary folder.
struct Board
{
    TContainer project;
    TSheetItem *sheet = nullptr;

    Board()
    {
        TSheet s = DefaultSheet;
        s.Caption = "Board";
        s.Width = 5000;
        s.Height = 4000;
        sheet = project.NewSheet(s);
        TRelation r = DefaultRelation;
        r.Caption = "leads to";
        TRelationItem *leads = project.NewRelation(r);
        r.Caption = "consists of";
        TRelationItem *parts = project.NewRelation(r);
        const std::string longText = [] {
            std::string text = "{\\rtf1\\ansi ";
            for (int i = 0; i < 40; ++i)
                text += "A longer paragraph of thought, {\\b with bold} and {\\i italic} words. ";
            return text + "\\par}";
        }();
        const std::string picture = CodePage::fromQString(
            QStringLiteral(BRIX_SOURCE_DIR "/tests/fixtures/render/picture.jpg"));
        std::vector<TNoteItem *> notes;
        for (int i = 0; i < 2000; ++i) {
            TNote n = DefaultNote;
            n.Caption = "Idea " + std::to_string(i);
            n.Width = i % 3 ? 80 : 160;
            n.Height = i % 3 ? 50 : 90;
            // The unsigned product wraps modulo 2^32 and the mask keeps the low 24 bits, so colors
            // vary but repeat on every run: i = 1 gives 0x3779B1.
            n.Color = (i * 2654435761u) & 0xFFFFFF;
            n.Text = i % 5 ? "{\\rtf1\\ansi Short note " + std::to_string(i) + "\\par}" : longText;
            // Multiples of 50 are also multiples of 5, so this replaces the long text: 40 notes
            // carry a picture and 360 keep the long text.
            if (i % 50 == 0) {
                n.Text = "";
                n.PictureFile = picture;
            }
            TNoteItem *note = project.NewNote(n);
            // Fifty notes to a row, 98 apart: the last column starts at 4802 and the last row at
            // 3822, so even a 160 x 90 note ends inside the sheet.
            project.PlaceNote(note, sheet, (i % 50) * 98, (i / 50) * 98);
            notes.push_back(note);
        }
        for (int i = 0; i + 1 < 2000; ++i) {
            TLink l = DefaultLink;
            l.Sheet = sheet;
            l.FromNote = notes[static_cast<size_t>(i)];
            // Links run along each row; a row's last note links to the one below it instead, as 49
            // does to 99.
            l.ToNote = notes[static_cast<size_t>(i % 50 != 49 ? i + 1 : (i + 50) % 2000)];
            l.Relation = i % 2 ? leads : parts;
            l.LineWidth = i % 7 ? 1 : 4;
            l.LineColor = i % 7 ? 0 : 0x0000C0;
            project.NewLink(l);
        }
    }
};

QGuiApplication &app()
{
    // QGuiApplication keeps references to argc and argv, so both must live as long as it does.
    static int argc = 1;
    static char name[] = "bench";
    static char *argv[] = { name, nullptr };
    if (!std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(argc, argv);
    return application;
}

Board &board()
{
    // Constructed before the board, the application is also destroyed after it.
    app();
    static Board b;
    return b;
}

void BM_CanvasExport(benchmark::State &state)
{
    Board &b = board();
    for (auto _ : state) {
        const QByteArray json = JsonCanvas::write(CanvasExchange::exportSheet(b.project, b.sheet));
        benchmark::DoNotOptimize(json.constData());
        state.counters["bytes"] = static_cast<double>(json.size());
    }
}
BENCHMARK(BM_CanvasExport)->Unit(benchmark::kMillisecond);

void BM_CanvasImport(benchmark::State &state)
{
    Board &b = board();
    // Written and parsed once here, so the loop times the import without the JSON parsing.
    const JsonCanvas::Document canvas
        = JsonCanvas::read(JsonCanvas::write(CanvasExchange::exportSheet(b.project, b.sheet)));
    for (auto _ : state) {
        TContainer project;
        benchmark::DoNotOptimize(
            CanvasExchange::importCanvas(project, canvas, "Copy", QDir::tempPath()));
    }
}
BENCHMARK(BM_CanvasImport)->Unit(benchmark::kMillisecond);

void BM_SheetPicture(benchmark::State &state)
{
    Board &b = board();
    QTemporaryDir dir;
    SheetPicture::Options options;
    options.format = SheetPicture::Format(state.range(0));
    // Indexed by the numeric value of the format, so the order must follow SheetPicture::Format.
    const char *names[] = { "board.png", "board.svg", "board.pdf" };
    const QString path = dir.filePath(QLatin1String(names[state.range(0)]));
    for (auto _ : state)
        SheetPicture::write(b.project, b.sheet, options, path);
}
BENCHMARK(BM_SheetPicture)
    ->Arg(int(SheetPicture::Format::Png))
    ->Arg(int(SheetPicture::Format::Svg))
    ->Arg(int(SheetPicture::Format::Pdf))
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
