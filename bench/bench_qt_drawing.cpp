// A sheet of 10,000 notes and 10,000 links in a project of 1,000,000 notes painted at 100 % into
// a 1920 x 1080 image through the QPainter canvas, against the same number of plain rectangles
// and 151-point polylines drawn with QPainter alone.
#include "BenchProject.h"
#include "QtBenchMain.h"
#include "drawing/QivSpline.h"
#include "drawing/SheetView.h"
#include "drawing/VCanvas.h"
#include "model/Container.h"
#include "platform/QtCanvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>

namespace {

constexpr int ImageWidth = 1920;
constexpr int ImageHeight = 1080;

void BM_QtPaintSheet(benchmark::State &state)
{
    BenchProject &p = benchProject(static_cast<int>(state.range(0)));
    QImage image(ImageWidth, ImageHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        QtCanvas platform(painter);
        TVCanvas canvas(platform);
        TSheetView view(&p.project, p.sheet, &canvas);
        view.Paint();
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_QtPaintSheet)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

/**
 * A repaint as the sheet window does it: the view lives on with the window and its canvas is
 * bound to each paint's painter, so what it keeps from the unchanged project is reused.
 */
void BM_QtRepaintSheet(benchmark::State &state)
{
    BenchProject &p = benchProject(static_cast<int>(state.range(0)));
    QImage image(ImageWidth, ImageHeight, QImage::Format_RGB32);
    QPainter idlePainter(&image);
    QtCanvas idle(idlePainter);
    TVCanvas canvas(idle);
    TSheetView view(&p.project, p.sheet, &canvas);
    idlePainter.end();
    // Argument 2: scrolled to the middle of the sheet, with notes on every side out of sight.
    canvas.OriginX = canvas.OriginY = static_cast<int32_t>(-5000 * state.range(1));
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        QtCanvas platform(painter);
        canvas.Canvas = &platform;
        canvas.VPen->Pen = &platform.Pen();
        view.Paint();
        canvas.Canvas = &idle;
        canvas.VPen->Pen = &idle.Pen();
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_QtRepaintSheet)
    ->Args({ 1, 0 })
    ->Args({ 100, 0 })
    ->Args({ 100, 1 })
    ->Unit(benchmark::kMillisecond);

/** The same boxes and curves as plain QPainter calls, their geometry computed beforehand. */
void BM_QtPaintBaseline(benchmark::State &state)
{
    BenchProject &p = benchProject(1);
    std::vector<QRect> boxes;
    p.sheet->Positions().ForEach([&](TPoolItem *item) {
        auto *pos = static_cast<TPosItem *>(item);
        boxes.emplace_back(pos->X(), pos->Y(), pos->Note()->Width(), pos->Note()->Height());
    });
    std::vector<QPolygon> curves;
    p.sheet->Links().ForEach([&](TPoolItem *item) {
        TQivSpline spline;
        spline.Build(static_cast<TLinkItem *>(item), p.sheet);
        QPolygon polygon;
        for (int i = 0; i <= 150; ++i) {
            const TVertex v = spline.Evaluate(static_cast<float>(i) / 150);
            polygon.append(QPoint(RoundHalfEven(v.x), RoundHalfEven(v.y)));
        }
        curves.push_back(polygon);
    });
    QImage image(ImageWidth, ImageHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(QPen(Qt::black, 0));
        for (const QPolygon &curve : curves)
            painter.drawPolyline(curve);
        painter.setBrush(QColor(255, 255, 0));
        for (const QRect &box : boxes)
            painter.drawRect(box);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["rects"] = static_cast<double>(boxes.size());
    state.counters["polylines"] = static_cast<double>(curves.size());
}
BENCHMARK(BM_QtPaintBaseline)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv);
}
