// The drawing engine's own cost on a sheet of 10,000 notes and 10,000 links in a project of
// 1,000,000 notes, against a canvas that draws nothing: what a repaint and a hit test cost
// before any pixel is touched.
#include "BenchProject.h"
#include "drawing/SheetView.h"
#include "drawing/VCanvas.h"
#include "model/Container.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>

namespace {

// A canvas that stores pen, brush and font settings and counts drawing calls, but puts out no
// pixels, so a timed paint holds the engine's own work alone. The setters must store their values
// because the getters hand them back.
class NullCanvas : public TPlatformCanvas
{
public:
    struct Pen : TPlatformPen
    {
        int32_t w = 1;
        TColor c = 0;
        TPenStyle s = TPenStyle::Solid;
        TPenMode m = TPenMode::Copy;
        void SetWidth(int32_t v) override { w = v; }
        int32_t Width() const override { return w; }
        void SetColor(TColor v) override { c = v; }
        TColor Color() const override { return c; }
        void SetStyle(TPenStyle v) override { s = v; }
        TPenStyle Style() const override { return s; }
        void SetMode(TPenMode v) override { m = v; }
        TPenMode Mode() const override { return m; }
    };
    struct Brush : TPlatformBrush
    {
        TColor c = 0;
        TBrushStyle s = TBrushStyle::Solid;
        void SetColor(TColor v) override { c = v; }
        TColor Color() const override { return c; }
        void SetStyle(TBrushStyle v) override { s = v; }
        TBrushStyle Style() const override { return s; }
    };
    // These fields must stand before the Pen() and Brush() methods: once those are declared, the
    // plain names mean the methods and no longer the structs.
    Pen pen;
    Brush brush;
    TCanvasFont font { "MS Sans Serif", 11, clNone };
    int64_t calls = 0;
    // The bench sheet puts notes 100 units apart, so only 20 columns by 11 rows, 220 of its 10,000
    // notes, have their origin inside this area.
    TRect clip { 0, 0, 1920, 1080 };

    TPlatformPen &Pen() override { return pen; }
    TPlatformBrush &Brush() override { return brush; }
    TCanvasFont Font() const override { return font; }
    void SetFont(const TCanvasFont &f) override { font = f; }
    void Rectangle(int32_t, int32_t, int32_t, int32_t) override { ++calls; }
    void FillRect(const TRect &) override { ++calls; }
    void Ellipse(int32_t, int32_t, int32_t, int32_t) override { ++calls; }
    // Not counted, as moving draws nothing: a MoveTo and LineTo pair adds one call.
    void MoveTo(int32_t, int32_t) override { }
    void LineTo(int32_t, int32_t) override { ++calls; }
    void Polyline(const TPoint *, int32_t) override { ++calls; }
    void TextOut(int32_t, int32_t, const std::string &) override { ++calls; }
    TTextSize TextExtent(const std::string &s) override
    {
        // A fixed 6 units per byte, whatever the font, keeps text layout the same on every
        // machine: "Note 42" measures 42 by 13.
        return { 6 * static_cast<int32_t>(s.size()), 13 };
    }
    void StretchDraw(const TRect &, const TPlatformImage &) override { ++calls; }
    std::shared_ptr<const TPlatformImage> LoadImage(const std::string &) override
    {
        return nullptr;
    }
    TRect ClipBounds() const override { return clip; }
};

// Times repaints of an unchanged sheet. The project, canvas and view are made before the loop, so
// their construction is not timed.
void BM_EnginePaint(benchmark::State &state)
{
    BenchProject &p = benchProject(static_cast<int>(state.range(0)));
    NullCanvas platform;
    TVCanvas canvas(platform);
    TSheetView view(&p.project, p.sheet, &canvas);
    for (auto _ : state) {
        // Reset for each paint, so the counter reported after the loop is the calls of one paint
        // and not a total.
        platform.calls = 0;
        view.Paint();
        benchmark::DoNotOptimize(platform.calls);
    }
    state.counters["calls"] = static_cast<double>(platform.calls);
}
// The argument is the sheet count. The painted sheet has the same layout in both runs, so a gap
// between their times comes from the size of the project around it.
BENCHMARK(BM_EnginePaint)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

/** A paint right after an edit: one note moved and back, so the view derives the sheet again. */
void BM_EnginePaintAfterEdit(benchmark::State &state)
{
    BenchProject &p = benchProject(static_cast<int>(state.range(0)));
    NullCanvas platform;
    TVCanvas canvas(platform);
    TSheetView view(&p.project, p.sheet, &canvas);
    TPosItem *moved = static_cast<TPosItem *>(p.sheet->Positions().Items().front());
    const int32_t x = moved->X();
    int32_t step = 0;
    for (auto _ : state) {
        // The offset alternates 1, 0, 1, 0, so each pass sets an X different from the last and no
        // edit is a no-op.
        moved->SetX(x + (++step % 2));
        view.Paint();
        benchmark::DoNotOptimize(platform.calls);
    }
    // The project is cached and shared with the other benchmarks; after an odd number of passes
    // the note would otherwise stay one unit off.
    moved->SetX(x);
}
BENCHMARK(BM_EnginePaintAfterEdit)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

// Times passes of 100 note hit tests each, at points drawn before the loop.
void BM_EngineNoteAt(benchmark::State &state)
{
    BenchProject &p = benchProject(static_cast<int>(state.range(0)));
    NullCanvas platform;
    TVCanvas canvas(platform);
    TSheetView view(&p.project, p.sheet, &canvas);
    // The fixed seed gives both project sizes the same points, so their times and hits can be
    // compared.
    std::mt19937 random(4);
    std::vector<std::pair<int, int>> points;
    for (int i = 0; i < 100; ++i)
        points.emplace_back(random() % 1920, random() % 1080);
    int64_t found = 0;
    for (auto _ : state) {
        for (auto [x, y] : points)
            found += view.NoteAt(x, y) != nullptr;
    }
    // The rate is tests per second and kInvert turns it into time per test: 50 passes are 5,000
    // tests, so 10 ms in all gives 2 microseconds each.
    state.counters["per_test_us"]
        = benchmark::Counter(static_cast<double>(state.iterations()) * 100,
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    // Average hits per pass, from 0 to 100.
    state.counters["hits"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EngineNoteAt)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

// The same measurement for links, with its own seed and so other points than the note test.
void BM_EngineLinkAt(benchmark::State &state)
{
    BenchProject &p = benchProject(static_cast<int>(state.range(0)));
    NullCanvas platform;
    TVCanvas canvas(platform);
    TSheetView view(&p.project, p.sheet, &canvas);
    std::mt19937 random(5);
    std::vector<std::pair<int, int>> points;
    for (int i = 0; i < 100; ++i)
        points.emplace_back(random() % 1920, random() % 1080);
    int64_t found = 0;
    for (auto _ : state) {
        for (auto [x, y] : points)
            found += view.LinkAt(x, y) != nullptr;
    }
    state.counters["hits"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EngineLinkAt)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
