#include "sheets/SheetRenderer.h"

#include "drawing/LinkDrawBot.h"
#include "drawing/NoteDrawBot.h"
#include "drawing/VCanvas.h"
#include "model/SheetItem.h"
#include "model/WorkerPool.h"
#include "platform/QtCanvas.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <utility>

// ---- canvas binding -----------------------------------------------------------------------------

TCanvasBinding::TCanvasBinding(TVCanvas &canvas, QtCanvas &platform, QtCanvas &idle)
    : m_canvas(canvas)
    , m_idle(idle)
{
    Bind(canvas, platform);
}

TCanvasBinding::~TCanvasBinding()
{
    Bind(m_canvas, m_idle);
}

void TCanvasBinding::Bind(TVCanvas &canvas, QtCanvas &platform)
{
    canvas.Canvas = &platform;
    canvas.VPen->Pen = &platform.Pen();
}

// ---- renderer -----------------------------------------------------------------------------------

namespace {

// Sheet units a tile spans at least: the text of a caption or label and a link's start mark
// stay within it, mostly.
constexpr int LargeFigure = 16;
// Pixels a tile spans at least unless told otherwise: smaller ones draw the figures crossing
// their seams too often.
constexpr int MinTileSize = 128;

} // namespace

TSheetRenderer::TSheetRenderer()
    : m_idleImage(1, 1, QImage::Format_RGB32)
{
    m_idlePainter.begin(&m_idleImage);
    m_idleCanvas = std::make_unique<QtCanvas>(m_idlePainter);
}

TSheetRenderer::~TSheetRenderer()
{
    m_idleCanvas.reset();
    m_idlePainter.end();
}

void TSheetRenderer::Attach(TSheetView *view, TVCanvas *canvas, const TSheetItem *sheet)
{
    m_view = view;
    m_canvas = canvas;
    m_sheet = sheet;
    m_stale = true;
    m_drawnSheet = {};
    m_drawnSelection.clear();
    m_drawnHighlight = nullptr;
}

bool TSheetRenderer::Changed(const TViewport &viewport, std::vector<QRect> &parts)
{
    // When a change touches this many parts, drawing afresh is cheaper.
    constexpr size_t MaxParts = 4096;
    std::vector<QRect> changed;
    if (ChangedParts(viewport, changed) && changed.size() <= MaxParts) {
        // The tiles the change touches are drawn again at the next paint where it touched them
        // (those out of sight once a scroll shows them), and only those parts reach the screen.
        for (const QRect &part : changed)
            MarkDirty(part);
        const TSheetView::TPaintKey key = m_view->PaintKey();
        if (!(key == m_drawnKey)) {
            m_drawnKey = key;
            m_drawnSheet = m_view->Drawn();
        }
        m_drawnSelection = m_view->Selection;
        m_drawnHighlight = m_view->HighlightedLink;
        parts = std::move(changed);
        return true;
    }
    m_stale = true;
    return false;
}

void TSheetRenderer::MarkDirty(const QRect &part)
{
    const QRect local = part.translated(-m_position).intersected(m_image.rect());
    if (local.isEmpty())
        return;
    const int rows = static_cast<int>(m_tileWaiting.size()) / std::max(m_tileColumns, 1);
    for (int row = local.top() / m_tileEdge; row <= local.bottom() / m_tileEdge && row < rows;
         ++row) {
        for (int column = local.left() / m_tileEdge;
             column <= local.right() / m_tileEdge && column < m_tileColumns; ++column) {
            const auto i = static_cast<size_t>(row * m_tileColumns + column);
            if (!m_tileWaiting[i])
                m_tileDirty[i] += local.intersected(TileRect(i));
        }
    }
}

QRect TSheetRenderer::TileRect(size_t i) const
{
    const int column = static_cast<int>(i) % m_tileColumns;
    const int row = static_cast<int>(i) / m_tileColumns;
    return QRect(column * m_tileEdge, row * m_tileEdge, m_tileEdge, m_tileEdge)
        .intersected(m_image.rect());
}

void TSheetRenderer::Paint(QPainter &painter, const TViewport &viewport)
{
    const QRect visible(viewport.Scroll, viewport.Visible);
    const QRect covered(m_position, m_image.size());
    if (m_stale || !covered.contains(visible.intersected(QRect(QPoint(0, 0), viewport.Area))))
        RenderAll(viewport);
    RenderTiles(visible, viewport);
    // Only the part in sight: the tiles beyond it may not be drawn yet.
    const QRect shown = visible.translated(-m_position).intersected(m_image.rect());
    painter.drawImage(shown.topLeft() + m_position, m_image, shown);
}

void TSheetRenderer::SetTileSize(int size)
{
    m_tileSize = std::max(size, 1);
    m_tileSizeFixed = true;
    m_stale = true;
}

int TSheetRenderer::TilesDrawn() const
{
    return static_cast<int>(std::count(m_tileWaiting.begin(), m_tileWaiting.end(), false));
}

void TSheetRenderer::RenderTiles(const QRect &visible, const TViewport &viewport)
{
    // Waiting tiles are drawn whole, the others where a change touched them.
    const QRect local = visible.translated(-m_position).intersected(m_image.rect());
    std::vector<QRect> tiles;
    for (size_t i = 0; i < m_tileWaiting.size(); ++i) {
        if (!m_tileWaiting[i] && m_tileDirty[i].isEmpty())
            continue;
        const QRect tile = TileRect(i);
        if (!tile.intersects(local))
            continue;
        // Clipped to a rectangle: a complex clip slows the wide-line stroker more than the few
        // pixels more it spares.
        tiles.push_back(m_tileWaiting[i] ? tile : m_tileDirty[i].boundingRect());
        m_tileWaiting[i] = false;
        m_tileDirty[i] = QRegion();
    }
    if (tiles.empty())
        return;

    // What the tiles share is made ready here, on this thread; from then on the view, the
    // project and the image's buffer are only read or written tile by tile.
    m_view->PrepareParts();
    uchar *bits = m_image.bits();
    const QSize size = m_image.size();
    const qsizetype stride = m_image.bytesPerLine();
    const QImage::Format format = m_image.format();
    TWorkerPool::Shared().Run(tiles.size(), [&](size_t i) {
        // Each tile's painter has an image of its own over the whole buffer, clipped to the tile:
        // lines are cut at the image's edges as by one painter of the whole, so every figure
        // lands on the same pixels, and no tile writes outside its own.
        QImage whole(bits, size.width(), size.height(), stride, format);
        QPainter painter(&whole);
        painter.setClipRect(tiles[i]);
        QtCanvas platform(painter);
        platform.SetDirectTarget(whole, tiles[i]);
        TVCanvas canvas(platform);
        canvas.SetZoom(m_canvas->Zoom);
        canvas.OriginX = m_canvas->OriginX;
        canvas.OriginY = m_canvas->OriginY;
        TNoteDrawBot noteBot(&canvas);
        TLinkDrawBot linkBot(&canvas);
        TAggLinkDrawBot aggBot(&canvas);
        PaintBackground(platform, viewport);
        m_view->PaintPart({ &canvas, &noteBot, &linkBot, &aggBot });
    });
}

void TSheetRenderer::RenderAll(const TViewport &viewport)
{
    const int hs = viewport.Scroll.x();
    const int vs = viewport.Scroll.y();
    const int cw = viewport.Visible.width();
    const int ch = viewport.Visible.height();
    const double scale = m_canvas->Scale;

    // The image reaches half a window beyond the visible part on every side, so that scrolling
    // by less than that only copies it. Its origin is a whole number of sheet units at or left of
    // its first pixel, so every pixel it should cover is covered.
    const int wantX = std::max(0, hs - cw / 2);
    const int wantY = std::max(0, vs - ch / 2);
    const int32_t left = static_cast<int32_t>(std::floor(wantX / scale));
    const int32_t top = static_cast<int32_t>(std::floor(wantY / scale));
    m_canvas->OriginX = -left;
    m_canvas->OriginY = -top;
    const int x0 = std::min(m_canvas->ToDevice(left), wantX);
    const int y0 = std::min(m_canvas->ToDevice(top), wantY);
    const int margin = static_cast<int>(std::ceil(scale)) + 2;
    const int w = std::max(1, std::min(hs + cw + cw / 2 - x0 + margin, viewport.Area.width() - x0));
    const int h
        = std::max(1, std::min(vs + ch + ch / 2 - y0 + margin, viewport.Area.height() - y0));
    if (m_image.size() != QSize(w, h))
        m_image = QImage(w, h, QImage::Format_RGB32);

    m_position = QPoint(x0, y0);
    // A figure crossing a seam is drawn once for each tile it meets, and texts and start marks
    // grow with the zoom: at high zooms the tiles grow with them, so that few are drawn twice.
    int edge = m_tileSize;
    if (!m_tileSizeFixed) {
        // A small image, as at a low zoom, is still shared out among all processors, a tile or
        // so each; a figure crossing a seam costs each tile it meets, so tiles stay large.
        const double threads = std::max(1U, std::thread::hardware_concurrency());
        const double even = std::sqrt(static_cast<double>(w) * h / threads);
        edge = std::clamp(static_cast<int>(even), std::min(MinTileSize, m_tileSize), m_tileSize);
    }
    m_tileEdge = std::max(edge, static_cast<int>(std::ceil(LargeFigure * scale)));
    m_tileColumns = (w + m_tileEdge - 1) / m_tileEdge;
    const int rows = (h + m_tileEdge - 1) / m_tileEdge;
    m_tileWaiting.assign(static_cast<size_t>(m_tileColumns * rows), true);
    m_tileDirty.assign(m_tileWaiting.size(), QRegion());

    m_stale = false;
    m_drawnKey = m_view->PaintKey();
    m_drawnSheet = m_view->Drawn();
    m_drawnSelection = m_view->Selection;
    m_drawnHighlight = m_view->HighlightedLink;
}

void TSheetRenderer::PaintBackground(QtCanvas &canvas, const TViewport &viewport) const
{
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetColor(clBlack);
    canvas.Pen().SetStyle(TPenStyle::Solid);
    canvas.Pen().SetMode(TPenMode::Copy);
    canvas.Brush().SetStyle(TBrushStyle::Solid);
    canvas.Brush().SetColor(m_sheet->Color());
    // The whole paint area, outlined, in the sheet's colour.
    const int x0 = m_position.x(), y0 = m_position.y();
    canvas.Rectangle(-x0, -y0, viewport.Area.width() - x0, viewport.Area.height() - y0);
}

bool TSheetRenderer::ChangedParts(const TViewport &viewport, std::vector<QRect> &parts) const
{
    if (m_stale)
        return false;
    std::vector<TRect> areas;
    if (!(m_view->PaintKey() == m_drawnKey)
        && !m_view->ProjectChangedAreas(m_drawnSheet, m_drawnHighlight, areas))
        return false;
    // Long links are cut into pieces of about 256 pixels; three pixels more on every side cover
    // the one-pixel pens and the rounding between sheet units and the image.
    const double scale = m_canvas->Scale;
    const int32_t piece = std::max(1, static_cast<int32_t>(256 / scale));
    const QRect area(QPoint(0, 0), viewport.Area);
    const std::vector<TRect> marks
        = m_view->ChangedAreas(m_drawnSelection, m_drawnHighlight, piece);
    areas.insert(areas.end(), marks.begin(), marks.end());
    for (const TRect &r : areas) {
        const double l = std::floor(std::min(r.Left, r.Right) * scale) - 3;
        const double t = std::floor(std::min(r.Top, r.Bottom) * scale) - 3;
        const double rr = std::ceil(std::max(r.Left, r.Right) * scale) + 3;
        const double b = std::ceil(std::max(r.Top, r.Bottom) * scale) + 3;
        // Clamped first: a link may reach far beyond the paint area in sheet units.
        auto clamp = [](double v, int size) {
            return static_cast<int>(std::clamp<double>(v, -1, size + 1));
        };
        const QRect part = QRect(QPoint(clamp(l, area.width()), clamp(t, area.height())),
            QPoint(clamp(rr, area.width()), clamp(b, area.height())))
                               .intersected(area);
        if (!part.isEmpty())
            parts.push_back(part);
    }
    return true;
}
