// What the user waits for in a sheet window of 1280 x 800 at 80 % on the busy sheet (1,900 notes,
// 4,000 long links of widths 1 to 10 in random colours): opening it up to its first finished
// paint, a click on a note, on a link and on empty space, a click that changes the selection, a
// hover, each measured from the mouse events to the finished repaint of the window. And the
// whole sheet drawn into one image at 80 %, as brixtool render does.
//
// `bench_qt_window_busy_sheet --save DIR/Busy.brx` writes the busy project instead, for timing
// `brixtool render DIR/Busy.brx --sheet Busy --zoom 80 --output busy.png`.
#include "BenchProject.h"
#include "QuietPlatform.h"

#include "drawing/SheetView.h"
#include "drawing/VCanvas.h"
#include "model/LinkItem.h"
#include "model/NoteItem.h"
#include "model/PosItem.h"
#include "model/SheetItem.h"
#include "platform/QtCanvas.h"
#include "sheets/SheetForm.h"
#include "widgets/SheetHost.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int WindowWidth = 1280;
constexpr int WindowHeight = 800;

/** The main window's part: other windows are brought up to date as it would. */
class BenchHost : public TSheetHost
{
public:
    void RefreshNavigators(TPoolItem *) override { }
    void SyncSheetWindows() override
    {
        if (window)
            window->Redraw(false);
    }
    void CommitNavigatorPage() override { }
    void SelectZoomEntry(int) override { }
    bool IsNavigatorOrPropertyWindow(const QObject *) const override { return false; }
    TDrawSheet *window = nullptr;
};

void Send(QWidget *w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(
        type, QPointF(p), w->mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

/** The events of a click at p, then the repaint they asked for. */
void ClickAt(QWidget *area, QPoint p)
{
    Send(area, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
    Send(area, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    Send(area, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    QCoreApplication::processEvents();
}

struct OpenWindow
{
    BusyProject &p = busyProject();
    BenchHost host;
    std::unique_ptr<TDrawSheet> window;

    OpenWindow()
    {
        window = std::make_unique<TDrawSheet>(&host);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        host.window = window.get();
        window->resize(WindowWidth, WindowHeight);
        window->OpenSheet(&p.project, p.sheet);
        window->show();
        window->PB_Sheet->repaint();
        QCoreApplication::processEvents();
    }
    QWidget *area() const { return window->PB_Sheet; }
    TVCanvas &canvas() const { return *window->OffscreenCanvas; }

    /** A paint-area point inside the note's box, away from its corners. */
    QPoint inside(TNoteItem *note) const
    {
        const TPosItem *pos = p.project.PositionOf(note, p.sheet);
        return QPoint(canvas().ToDevice(pos->X() + note->Width() / 2),
            canvas().ToDevice(pos->Y() + note->Height() / 2));
    }
    /** Notes in sight that are the first found at their own middle. */
    std::vector<TNoteItem *> notesInSight() const
    {
        std::vector<TNoteItem *> found;
        for (TNoteItem *note : p.onSheet) {
            const QPoint at = inside(note);
            if (at.x() < WindowWidth - 40 && at.y() < WindowHeight - 40
                && window->SheetView->NoteAt(at.x(), at.y()) == note)
                found.push_back(note);
        }
        return found;
    }
    /** A point in sight where neither a note nor a link is found. */
    QPoint emptyPlace() const
    {
        for (int y = 20; y < WindowHeight - 40; y += 7) {
            for (int x = 20; x < WindowWidth - 40; x += 7) {
                if (!window->SheetView->NoteAt(x, y) && !window->SheetView->LinkAt(x, y))
                    return QPoint(x, y);
            }
        }
        return QPoint(5, 5);
    }
    /** Points in sight on two different links and on no note. */
    std::vector<QPoint> onLinks() const
    {
        std::vector<QPoint> found;
        TLinkItem *last = nullptr;
        for (int y = 30; y < WindowHeight - 40 && found.size() < 2; y += 11) {
            for (int x = 30; x < WindowWidth - 40 && found.size() < 2; x += 11) {
                TLinkItem *l = window->SheetView->LinkAt(x, y);
                if (l && l != last && !window->SheetView->NoteAt(x, y)) {
                    found.push_back(QPoint(x, y));
                    last = l;
                }
            }
        }
        return found;
    }
};

void BM_BusyOpenSheet(benchmark::State &state)
{
    BusyProject &p = busyProject();
    for (auto _ : state) {
        BenchHost host;
        TDrawSheet window(&host);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        host.window = &window;
        window.resize(WindowWidth, WindowHeight);
        window.OpenSheet(&p.project, p.sheet);
        window.show();
        window.PB_Sheet->repaint();
        QCoreApplication::processEvents();
        state.PauseTiming();
        window.hide();
        host.window = nullptr;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BusyOpenSheet)->Unit(benchmark::kMillisecond)->UseRealTime();

/** Clicks at a and b in turn, each one measured up to its finished repaint. */
void ClickInTurn(benchmark::State &state, QWidget *area, QPoint a, QPoint b)
{
    bool first = true;
    for (auto _ : state) {
        ClickAt(area, first ? a : b);
        first = !first;
    }
}

/** The same note clicked again and again: nothing changes. */
void BM_BusyClickSameNote(benchmark::State &state)
{
    OpenWindow w;
    const QPoint at = w.inside(w.notesInSight().front());
    ClickInTurn(state, w.area(), at, at);
}
BENCHMARK(BM_BusyClickSameNote)->Unit(benchmark::kMillisecond)->UseRealTime();

/** Two notes clicked in turn: every click moves the selection. */
void BM_BusySelectionChange(benchmark::State &state)
{
    OpenWindow w;
    const std::vector<TNoteItem *> notes = w.notesInSight();
    ClickInTurn(state, w.area(), w.inside(notes.front()), w.inside(notes.back()));
}
BENCHMARK(BM_BusySelectionChange)->Unit(benchmark::kMillisecond)->UseRealTime();

/** Empty space clicked while a note is selected, then the note again. */
void BM_BusyClickEmptyAndNote(benchmark::State &state)
{
    OpenWindow w;
    ClickInTurn(state, w.area(), w.inside(w.notesInSight().front()), w.emptyPlace());
}
BENCHMARK(BM_BusyClickEmptyAndNote)->Unit(benchmark::kMillisecond)->UseRealTime();

/** Empty space clicked again and again: nothing to clear. */
void BM_BusyClickEmpty(benchmark::State &state)
{
    OpenWindow w;
    ClickInTurn(state, w.area(), w.emptyPlace(), w.emptyPlace());
}
BENCHMARK(BM_BusyClickEmpty)->Unit(benchmark::kMillisecond)->UseRealTime();

/** Two links clicked in turn: the highlight moves from one to the other. */
void BM_BusyHighlightChange(benchmark::State &state)
{
    OpenWindow w;
    const std::vector<QPoint> links = w.onLinks();
    ClickInTurn(state, w.area(), links.front(), links.back());
}
BENCHMARK(BM_BusyHighlightChange)->Unit(benchmark::kMillisecond)->UseRealTime();

/** The pointer moving over the sheet with a note selected and a link highlighted. */
void BM_BusyHover(benchmark::State &state)
{
    OpenWindow w;
    TNoteItem *note = w.notesInSight().front();
    ClickAt(w.area(), w.onLinks().front());
    ClickAt(w.area(), w.inside(note));
    const QPoint centre = w.inside(note);
    int step = 0;
    for (auto _ : state) {
        const QPoint p = centre + QPoint(step % 90 - 45, (step / 90) % 60 - 30);
        ++step;
        Send(w.area(), QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_BusyHover)->Unit(benchmark::kMicrosecond)->UseRealTime();

/** The whole sheet at 80 % into one image, as brixtool render draws it. */
void BM_BusyRenderWholeSheet(benchmark::State &state)
{
    BusyProject &p = busyProject();
    QImage image(RoundHalfEven(BusyProject::SheetWidth * 0.8),
        RoundHalfEven(BusyProject::SheetHeight * 0.8), QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        QtCanvas platform(painter);
        TVCanvas canvas(platform);
        canvas.SetZoom(80);
        canvas.Brush().SetColor(p.sheet->Color());
        canvas.Rectangle(0, 0, p.sheet->Width(), p.sheet->Height());
        TSheetView view(&p.project, p.sheet, &canvas);
        view.Paint();
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_BusyRenderWholeSheet)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    quietOffscreenPlatform();
    if (argc == 3 && std::string(argv[1]) == "--save") {
        busyProject().project.Save(argv[2]);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
