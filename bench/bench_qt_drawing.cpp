// A sheet of 10,000 notes and 10,000 links in a project of 1,000,000 notes painted at 100 % into
// a 1920 x 1080 image through the QPainter canvas, against the same number of plain rectangles
// and 151-point polylines drawn with QPainter alone.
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

/**
 * 1,000,000 notes spread round-robin over 100 sheets (so the bench sheet's positions are
 * scattered through the pool), 10,000 links on the bench sheet between grid neighbours and
 * 90,000 links elsewhere, interleaved with them in the link pool.
 */
struct BenchProject
{
    const int Sheets;
    const int Notes;
    TContainer project;
    TSheetItem *sheet = nullptr;
    std::vector<TNoteItem *> onSheet;

    explicit BenchProject(int sheetCount)
        : Sheets(sheetCount)
        , Notes(sheetCount * 10000)
    {
        TRelation rel = DefaultRelation;
        rel.Caption = "leads to";
        TRelationItem *relation = project.NewRelation(rel);
        std::vector<TSheetItem *> sheets;
        for (int s = 0; s < Sheets; ++s)
            sheets.push_back(project.NewSheet(DefaultSheet));
        sheet = sheets[Sheets / 2];
        std::vector<std::vector<TNoteItem *>> perSheet(Sheets);
        for (int i = 0; i < Notes; ++i) {
            const int s = i % Sheets;
            const int k = i / Sheets; // 0..9999 on its sheet: a 100 x 100 grid
            TNote rec = DefaultNote;
            rec.Caption = "Note " + std::to_string(k);
            TNoteItem *note = project.Notes().AddNote(rec);
            TPosition pos = DefaultPosition;
            pos.Note = note;
            pos.Sheet = sheets[static_cast<size_t>(s)];
            pos.X = (k % 100) * 100;
            pos.Y = (k / 100) * 100;
            project.Positions().AddPosition(pos);
            perSheet[static_cast<size_t>(s)].push_back(note);
        }
        onSheet = perSheet[Sheets / 2];
        auto link = [&](int s, int from, int to, int style) {
            const auto &notes = perSheet[static_cast<size_t>(s)];
            TLink rec = DefaultLink;
            rec.Sheet = sheets[static_cast<size_t>(s)];
            rec.FromNote = notes[static_cast<size_t>(from)];
            rec.ToNote = notes[static_cast<size_t>(to)];
            rec.Relation = relation;
            rec.LineStyle = style;
            rec.Handle1X = 20;
            rec.Handle1Y = 30;
            rec.Handle2X = -20;
            rec.Handle2Y = -30;
            project.Links().AddLink(rec);
        };
        for (int k = 0; k < 10000; ++k) {
            // Right neighbours, and down neighbours at the end of each row.
            const int from = k;
            const int to = k % 100 != 99 ? k + 1 : k < 9900 ? k + 100 : k - 1;
            link(Sheets / 2, from, to, k % 2);
            for (int other = 1; other <= 9 && Sheets > 1; ++other)
                link((Sheets / 2 + other * 7) % Sheets, k, (k + 1) % 10000, 1);
        }
    }
};

/** Argument 1: the bench sheet alone; 100: in a project of 1,000,000 notes. */
BenchProject &benchProject(int sheets)
{
    static std::map<int, std::unique_ptr<BenchProject>> projects;
    auto &p = projects[sheets];
    if (!p)
        p = std::make_unique<BenchProject>(sheets);
    return *p;
}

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
    if (!std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
