// What a sheet window pays between a mouse event and the finished repaint, on a sheet of 10,000
// notes and 10,000 links in a project of 1,000,000 notes, drawn with the QPainter canvas into
// images the size of a 1280 x 800 window at the default zoom of 80 %.
//
// The window keeps the sheet in an offscreen image and draws gesture feedback in XOR over a copy
// of it, so a feedback frame is: the handler's hit tests, one copy of the visible image and the
// XOR figure. The full repaint (after a drop, a release, a scroll beyond the drawn part) draws the
// sheet afresh, half a window beyond the visible part on every side, so that a scroll step within
// that margin is only a copy. Each frame here repeats exactly those steps.
#include "BenchProject.h"

#include "drawing/LinkDrawBot.h"
#include "drawing/SelDrawBot.h"
#include "drawing/SheetView.h"
#include "drawing/VCanvas.h"
#include "model/Container.h"
#include "model/LinkItem.h"
#include "model/NoteItem.h"
#include "model/PosItem.h"
#include "model/SheetItem.h"
#include "platform/QtCanvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr int ViewWidth = 1280;
constexpr int ViewHeight = 800;
constexpr int Zoom = 80;

/** The drawing benchmarks' sheet in its project of 1,000,000 notes. */
BenchProject &Project()
{
    return benchProject(100);
}

/** A curved link in the middle of the sheet: links alternate between curved and straight. */
TLinkItem *curvedLink(const BenchProject &p)
{
    return p.sheet->Link(5050);
}

/** The window's state at the middle of the sheet: the offscreen image and its canvases. */
struct Window
{
    BenchProject &p = Project();
    QImage offscreen { 2 * ViewWidth + 4, 2 * ViewHeight + 4, QImage::Format_RGB32 };
    QImage screen { ViewWidth, ViewHeight, QImage::Format_ARGB32_Premultiplied };
    QImage idle { 1, 1, QImage::Format_RGB32 };
    QPainter idlePainter { &idle };
    QtCanvas idleCanvas { idlePainter };
    TVCanvas offscreenCanvas { idleCanvas };
    TVCanvas screenCanvas { idleCanvas };
    TSheetView view { &p.project, p.sheet, &offscreenCanvas };
    TSelDrawBot selBot { &screenCanvas };
    // The scroll position: the window shows the middle of the sheet.
    int hs = 3600;
    int vs = 3600;

    Window()
    {
        offscreenCanvas.SetZoom(Zoom);
        screenCanvas.SetZoom(Zoom);
        selBot.Sheet = p.sheet;
        RenderOffscreen();
    }
    ~Window() { idlePainter.end(); }

    static void Bind(TVCanvas &canvas, QtCanvas &platform)
    {
        canvas.Canvas = &platform;
        canvas.VPen->Pen = &platform.Pen();
    }

    void RenderOffscreen()
    {
        const int32_t left
            = static_cast<int32_t>(std::floor((hs - ViewWidth / 2) / offscreenCanvas.Scale));
        const int32_t top
            = static_cast<int32_t>(std::floor((vs - ViewHeight / 2) / offscreenCanvas.Scale));
        offscreenCanvas.OriginX = -left;
        offscreenCanvas.OriginY = -top;
        QPainter painter(&offscreen);
        QtCanvas canvas(painter);
        Bind(offscreenCanvas, canvas);
        canvas.Brush().SetColor(p.sheet->Color());
        canvas.Rectangle(-hs, -vs, 8000 - hs, 8000 - vs);
        view.Paint();
        Bind(offscreenCanvas, idleCanvas);
    }

    /** The paint event: the visible image, then the feedback figure drawn by f. */
    template <class F> void Frame(F &&f)
    {
        QPainter painter(&screen);
        painter.translate(-hs, -vs); // paint-area pixels, as the window's painter has them
        painter.drawImage(QPoint(hs - ViewWidth / 2 - 1, vs - ViewHeight / 2 - 1), offscreen);
        QtCanvas canvas(painter);
        Bind(screenCanvas, canvas);
        f(canvas);
        Bind(screenCanvas, idleCanvas);
    }
};

void BM_SheetFullRepaint(benchmark::State &state)
{
    Window w;
    for (auto _ : state) {
        w.RenderOffscreen();
        w.Frame([](QtCanvas &) {});
    }
}
BENCHMARK(BM_SheetFullRepaint)->Unit(benchmark::kMillisecond);

void BM_SheetScrollStep(benchmark::State &state)
{
    Window w;
    const int origin = w.hs;
    int step = 0;
    for (auto _ : state) {
        // Steps of 20 pixels within the drawn margin: the image is only copied elsewhere.
        const int hs = origin + (step++ % 20) * 20;
        QPainter painter(&w.screen);
        painter.translate(-hs, -w.vs);
        painter.drawImage(
            QPoint(origin - ViewWidth / 2 - 1, w.vs - ViewHeight / 2 - 1), w.offscreen);
    }
}
BENCHMARK(BM_SheetScrollStep)->Unit(benchmark::kMillisecond);

void BM_RubberBandMove(benchmark::State &state)
{
    Window w;
    int step = 0;
    for (auto _ : state) {
        const int x = w.hs + 100 + (step % 600), y = w.vs + 100 + (step % 400);
        ++step;
        // A move during a band asks nothing of the view; the paint draws the dotted XOR frame.
        w.Frame([&](QtCanvas &c) {
            c.Pen().SetWidth(1);
            c.Pen().SetColor(clWhite);
            c.Pen().SetStyle(TPenStyle::Dot);
            c.Pen().SetMode(TPenMode::Xor);
            c.Brush().SetStyle(TBrushStyle::Clear);
            c.Rectangle(w.hs + 50, w.vs + 50, x, y);
        });
    }
}
BENCHMARK(BM_RubberBandMove)->Unit(benchmark::kMillisecond);

void BM_DragGhostMove(benchmark::State &state)
{
    Window w;
    std::vector<TNoteItem *> dragged(w.p.onSheet.begin() + 4545, w.p.onSheet.begin() + 4555);
    w.selBot.StartGhost(dragged, 4545 % 100 * 100 + 10, 4545 / 100 * 100 + 10);
    int step = 0;
    int64_t targets = 0;
    for (auto _ : state) {
        const int x = w.hs + 200 + (step % 700), y = w.vs + 200 + (step % 300);
        ++step;
        // The drag-over handler looks for a link target under the pointer.
        targets += w.view.NoteAt(x, y) != nullptr;
        w.selBot.LastX = w.offscreenCanvas.ToSheet(x);
        w.selBot.LastY = w.offscreenCanvas.ToSheet(y);
        w.Frame([&](QtCanvas &) { w.selBot.FlipGhost(); });
    }
    benchmark::DoNotOptimize(targets);
}
BENCHMARK(BM_DragGhostMove)->Unit(benchmark::kMillisecond);

void BM_HandleDragMove(benchmark::State &state)
{
    Window w;
    TLinkItem *link = curvedLink(w.p);
    w.view.HighlightLink(link);
    int step = 0;
    for (auto _ : state) {
        ++step;
        link->SetHandle1X(20 + step % 300);
        link->SetHandle1Y(30 + step % 200);
        w.Frame([&](QtCanvas &) {
            TLinkDrawBot bot(&w.screenCanvas);
            bot.SetLink(link, w.p.sheet);
            bot.XorMode = true;
            bot.ShowLabel = false;
            bot.Draw();
        });
    }
}
BENCHMARK(BM_HandleDragMove)->Unit(benchmark::kMillisecond);

void BM_HoverOverSelectedNote(benchmark::State &state)
{
    Window w;
    TNoteItem *note = w.p.onSheet[4545];
    w.view.SelectNote(note);
    w.view.HighlightLink(curvedLink(w.p));
    int step = 0;
    int64_t corners = 0;
    for (auto _ : state) {
        const int x = w.offscreenCanvas.ToDevice(4500 + step % 90);
        const int y = w.offscreenCanvas.ToDevice(4500 + step % 60);
        ++step;
        // The move handler's hover tests: the note under the pointer, its corner, the handle.
        if (w.view.NoteAt(x, y) == note)
            corners += w.view.CornerAt(x, y);
        else
            corners += w.view.HandleAt(x, y);
    }
    benchmark::DoNotOptimize(corners);
}
BENCHMARK(BM_HoverOverSelectedNote)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
