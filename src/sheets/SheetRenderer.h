#pragma once

#include "drawing/SheetView.h"

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <memory>
#include <vector>

class QtCanvas;
class TLinkItem;
class TPosItem;
class TSheetItem;
class TVCanvas;

/**
 * Binds a virtual canvas to a platform canvas for one painting and gives it back its idle
 * canvas when the painting ends, normally or by an exception: a canvas never keeps a painter
 * that is gone.
 */
class TCanvasBinding
{
public:
    TCanvasBinding(TVCanvas &canvas, QtCanvas &platform, QtCanvas &idle);
    ~TCanvasBinding();
    TCanvasBinding(const TCanvasBinding &) = delete;
    TCanvasBinding &operator=(const TCanvasBinding &) = delete;

    static void Bind(TVCanvas &canvas, QtCanvas &platform);

private:
    TVCanvas &m_canvas;
    QtCanvas &m_idle;
};

/**
 * The sheet window's offscreen image: the sheet drawn through its view, reaching half a window
 * beyond the visible part so that a short scroll only copies it, and the bookkeeping that lets a
 * change of the project, the selection or the highlighted link draw again just the parts it
 * touches: what it drew before (kept from the view, TSheetView::TDrawn) is compared with what it
 * draws now. A mouse move costs a copy of the image, never a repaint of the sheet.
 *
 * The image is drawn in tiles, side by side on the worker threads, each with a painter, canvas
 * and bots of its own; the tiles out of sight wait until a scroll shows them, and so do the parts
 * a change touched in them. A tile holds exactly the pixels one painting of the whole image
 * would, so the seams do not show.
 */
class TSheetRenderer
{
public:
    TSheetRenderer();
    ~TSheetRenderer();
    TSheetRenderer(const TSheetRenderer &) = delete;
    TSheetRenderer &operator=(const TSheetRenderer &) = delete;

    /** Where the image is shown: the paint area's size, its scroll position and the viewport. */
    struct TViewport
    {
        QSize Area;
        QPoint Scroll;
        QSize Visible;
    };

    /** The view and its canvas the image is drawn with. */
    void Attach(TSheetView *view, TVCanvas *canvas, const TSheetItem *sheet);
    /** The platform canvas virtual canvases hold while nothing is being painted. */
    QtCanvas &IdleCanvas() { return *m_idleCanvas; }

    /** The whole image is drawn afresh at the next paint. */
    void Invalidate() { m_stale = true; }
    /**
     * After the project or the marks changed: the paint-area parts to show again, the parts
     * the change touches (the old and new places of what it changed). Returns false when the
     * whole image must be drawn afresh (then nothing is put in parts).
     */
    bool Changed(const TViewport &viewport, std::vector<QRect> &parts);
    /** Brings the visible part of the image up to date and draws it at its place. */
    void Paint(QPainter &painter, const TViewport &viewport);

    const QImage &Image() const { return m_image; }
    QPoint Position() const { return m_position; }
    /**
     * Width and height of the tiles, in pixels, at least (they grow at high zooms); the image is
     * drawn afresh at the next paint. Without it they are 256 pixels, smaller where the image
     * would give some processors nothing to draw.
     */
    void SetTileSize(int size);
    /** The tiles drawn so far of the current image, and those still waiting for a scroll. */
    int TilesDrawn() const;

private:
    void RenderAll(const TViewport &viewport);
    /** Draws the waiting tiles that meet the visible part, on the worker threads. */
    void RenderTiles(const QRect &visible, const TViewport &viewport);
    /** The part of the paint area is drawn again in the tiles it meets, at their next drawing. */
    void MarkDirty(const QRect &part);
    /** The tile's pixels in the image. */
    QRect TileRect(size_t i) const;
    /** The whole paint area, outlined, in the sheet's colour. */
    void PaintBackground(QtCanvas &canvas, const TViewport &viewport) const;
    /**
     * The paint-area parts where the image and a paint of the project and marks as they are now
     * differ; false when it is best drawn afresh.
     */
    bool ChangedParts(const TViewport &viewport, std::vector<QRect> &parts) const;

    TSheetView *m_view = nullptr;
    TVCanvas *m_canvas = nullptr;
    const TSheetItem *m_sheet = nullptr;
    QImage m_image;
    QPoint m_position;
    int m_tileSize = 256;
    bool m_tileSizeFixed = false;
    int m_tileEdge = 256; // of the current image's tiles
    int m_tileColumns = 0;
    /** One per tile, row by row: the tile is still to be drawn. */
    std::vector<bool> m_tileWaiting;
    /** One per tile: where a change touched a tile already drawn, in image pixels. */
    std::vector<QRegion> m_tileDirty;
    bool m_stale = true;
    // What the image shows, or will once the pending parts are drawn again: a change of the
    // project, the selection or the highlight then costs only the parts it touches.
    TSheetView::TPaintKey m_drawnKey;
    TSheetView::TDrawn m_drawnSheet;
    std::vector<TPosItem *> m_drawnSelection;
    TLinkItem *m_drawnHighlight = nullptr;
    QImage m_idleImage;
    QPainter m_idlePainter;
    std::unique_ptr<QtCanvas> m_idleCanvas;
};
