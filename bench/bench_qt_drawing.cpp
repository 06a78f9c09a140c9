// A sheet of 10,000 notes and 10,000 links in a project of 1,000,000 notes painted at 100 % into
// a 1920 x 1080 image through the QPainter canvas, against the same number of plain rectangles
// and 151-point polylines drawn with QPainter alone.
#include "BenchProject.h"
#include "QtBenchMain.h"
#include "drawing/QivSpline.h"
#include "drawing/SheetView.h"
#include "drawing/VCanvas.h"
#include "model/Container.h"
#include "platform/ImageCache.h"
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

/**
 * A note's picture of 320 x 240 pixels stretched to a zoom (argument, per cent) and drawn into a
 * 1280 x 800 image in tiles of 256 pixels, each with a painter clipped to it, as the sheet
 * window draws its image; the picture starts a little left of and above the image.
 */
void BM_QtStretchPicture(benchmark::State &state)
{
    QImage source(320, 240, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF));
    }
    const QtImage picture(source);
    const double scale = static_cast<double>(state.range(0)) / 100;
    const int32_t width = static_cast<int32_t>(320 * scale),
                  height = static_cast<int32_t>(240 * scale);
    QImage image(1280, 800, QImage::Format_RGB32);
    for (auto _ : state) {
        for (int top = 0; top < image.height(); top += 256) {
            for (int left = 0; left < image.width(); left += 256) {
                QPainter painter(&image);
                painter.setClipRect(left, top, 256, 256);
                QtCanvas canvas(painter);
                canvas.StretchDraw({ -17, -13, -17 + width, -13 + height }, picture);
            }
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_QtStretchPicture)->Arg(37)->Arg(100)->Arg(250)->Arg(1000)->Arg(3000);

} // namespace

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv);
}
