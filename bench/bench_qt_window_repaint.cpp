// The sheet window's full repaint of its offscreen image, as after a gesture, a zoom step or a
// scroll past the drawn margin: the 10,000-note sheet of thin links and the busy sheet of thick
// ones in a window of 1280 x 800, scrolled to the middle of the sheet, at zooms from 10 to
// 10000 per cent; and the repaint at the end of a gesture that moved one note. The project is
// unchanged between repaints, as after a scroll; "edited" moves a note first, so the view derives
// the sheet afresh, as at the end of a gesture. "all threads ms" is the processor time of every
// thread per repaint: the time waited when no core is free.
#include "BenchProject.h"
#include "QtBenchMain.h"

#include "drawing/SheetView.h"
#include "drawing/VCanvas.h"
#include "model/PosItem.h"
#include "platform/QtCanvas.h"
#include "sheets/SheetRenderer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr int WindowWidth = 1280;
constexpr int WindowHeight = 800;

struct Repaint
{
    TContainer &project;
    TSheetItem *sheet;
    TSheetRenderer renderer;
    TVCanvas canvas;
    TSheetView view;
    QImage screen { WindowWidth, WindowHeight, QImage::Format_RGB32 };
    TSheetRenderer::TViewport viewport;

    Repaint(TContainer &p, TSheetItem *s, int32_t zoom)
        : project(p)
        , sheet(s)
        , canvas(renderer.IdleCanvas())
        , view(&p, s, &canvas)
    {
        renderer.Attach(&view, &canvas, sheet);
        SetZoom(zoom);
    }
    /** The window's zoom, scrolled to the middle of the sheet. */
    void SetZoom(int32_t zoom)
    {
        canvas.SetZoom(zoom);
        const QSize area(canvas.ToDevice(sheet->Width()), canvas.ToDevice(sheet->Height()));
        const QPoint scroll(std::max(0, area.width() / 2 - WindowWidth / 2),
            std::max(0, area.height() / 2 - WindowHeight / 2));
        viewport = { area, scroll, QSize(WindowWidth, WindowHeight) };
    }
    void Paint()
    {
        renderer.Invalidate();
        QPainter painter(&screen);
        painter.translate(-viewport.Scroll);
        renderer.Paint(painter, viewport);
    }
};

double ProcessCpuMilliseconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval &t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

/** Argument 1: 0 the thin sheet, 1 the busy one. */
std::pair<TContainer &, TSheetItem *> SheetOf(const benchmark::State &state)
{
    if (state.range(1) != 0)
        return { busyProject().project, busyProject().sheet };
    return { benchProject(1).project, benchProject(1).sheet };
}

/** Arguments: zoom; 0 the thin sheet, 1 the busy one; 1 when a note moves before each repaint. */
void BM_Repaint(benchmark::State &state)
{
    auto [project, sheet] = SheetOf(state);
    const bool edited = state.range(2) != 0;
    Repaint r(project, sheet, static_cast<int32_t>(state.range(0)));
    r.Paint();
    TPosItem *moved = sheet->Position(0);
    int step = 0;
    // The work of all threads together, which does not depend on how many cores are free.
    const double cpuBefore = ProcessCpuMilliseconds();
    for (auto _ : state) {
        if (edited) {
            state.PauseTiming();
            project.Edits().SetNoteBounds(moved->X() + (step++ % 2 ? 1 : -1), moved->Y(),
                moved->Note()->Width(), moved->Note()->Height(), moved->Note(), sheet);
            state.ResumeTiming();
        }
        r.Paint();
        benchmark::DoNotOptimize(r.renderer.Image().constBits());
    }
    state.counters["all threads ms"]
        = (ProcessCpuMilliseconds() - cpuBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Repaint)
    ->ArgNames({ "zoom", "busy", "edited" })
    ->ArgsProduct({ { 10, 20, 50, 80, 100, 200, 500, 1000, 3000, 10000 }, { 0, 1 }, { 0, 1 } })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

/**
 * The end of a gesture that moved one linked note in sight by 40 units, back and forth: the window
 * learns of the change and repaints. Arguments: zoom; 0 the thin sheet, 1 the busy one; 0 the whole
 * image drawn afresh (as before parts were told apart), 1 only the parts the change touches.
 */
void BM_GestureEnd(benchmark::State &state)
{
    auto [project, sheet] = SheetOf(state);
    const bool parts = state.range(2) != 0;
    Repaint r(project, sheet, static_cast<int32_t>(state.range(0)));
    r.Paint();
    // The placed note with links nearest the middle of the sheet, which the window shows at
    // every zoom: the same note at every zoom.
    const QPointF middle(sheet->Width() / 2.0, sheet->Height() / 2.0);
    TPosItem *moved = nullptr;
    double nearest = 0;
    for (int32_t i = 0; i < sheet->PositionCount(); ++i) {
        TPosItem *pos = sheet->Position(i);
        const double d = std::hypot(pos->X() - middle.x(), pos->Y() - middle.y());
        const bool linked = pos->Note()->LinkInCount() + pos->Note()->LinkOutCount() > 0;
        if (pos->IsPlaced() && linked && (!moved || d < nearest)) {
            moved = pos;
            nearest = d;
        }
    }
    int step = 0;
    int64_t partsDrawn = 0;
    const double cpuBefore = ProcessCpuMilliseconds();
    for (auto _ : state) {
        state.PauseTiming();
        project.Edits().SetNoteBounds(moved->X() + (step++ % 2 ? 40 : -40), moved->Y(),
            moved->Note()->Width(), moved->Note()->Height(), moved->Note(), sheet);
        state.ResumeTiming();
        std::vector<QRect> changed;
        if (!parts || !r.renderer.Changed(r.viewport, changed))
            r.renderer.Invalidate();
        partsDrawn += static_cast<int64_t>(changed.size());
        QPainter painter(&r.screen);
        painter.translate(-r.viewport.Scroll);
        r.renderer.Paint(painter, r.viewport);
        benchmark::DoNotOptimize(r.renderer.Image().constBits());
    }
    state.counters["all threads ms"]
        = (ProcessCpuMilliseconds() - cpuBefore) / static_cast<double>(state.iterations());
    state.counters["parts"]
        = static_cast<double>(partsDrawn) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GestureEnd)
    ->ArgNames({ "zoom", "busy", "parts" })
    ->ArgsProduct({ { 10, 20, 50, 100 }, { 0, 1 }, { 0, 1 } })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

/**
 * Zoom steps of 10 per cent, each to a zoom not drawn before, as when the user zooms in from
 * argument 0: every text is laid out afresh in its new size. Argument 1: 0 the thin sheet, 1 the
 * busy one.
 */
void BM_ZoomStep(benchmark::State &state)
{
    auto [project, sheet] = SheetOf(state);
    const auto from = static_cast<int32_t>(state.range(0));
    Repaint r(project, sheet, from);
    r.Paint();
    int32_t zoom = from;
    const double cpuBefore = ProcessCpuMilliseconds();
    for (auto _ : state) {
        zoom = zoom + 10 > from + 2000 ? from : zoom + 10;
        r.SetZoom(zoom);
        r.Paint();
        benchmark::DoNotOptimize(r.renderer.Image().constBits());
    }
    state.counters["all threads ms"]
        = (ProcessCpuMilliseconds() - cpuBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ZoomStep)
    ->ArgNames({ "from", "busy" })
    ->ArgsProduct({ { 10, 100, 1000 }, { 0, 1 } })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv);
}
