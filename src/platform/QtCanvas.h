#pragma once

#include "drawing/PlatformCanvas.h"

#include <QBrush>
#include <QFont>
#include <QFontMetrics>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QStaticText>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

class ImageCache;
class QImage;
class QPainter;
class QPolygon;

/**
 * The platform canvas over a QPainter, on a QImage, a widget, a PDF or SVG device. It draws as
 * the original platform did: aliased, right and bottom edges exclusive, one-pixel outlines that
 * never touch a pixel twice (so a white XOR figure drawn twice restores what lay below), hatches
 * without background, fonts by face name and pixel height.
 *
 * The nominal font is "MS Sans Serif" 11 pixels high, the sheet window's font.
 */
class QtCanvas : public TPlatformCanvas
{
public:
    explicit QtCanvas(QPainter &painter, ImageCache *images = nullptr);
    ~QtCanvas() override;

    TPlatformPen &Pen() override { return m_pen; }
    TPlatformBrush &Brush() override { return m_brush; }
    TCanvasFont Font() const override { return m_font; }
    void SetFont(const TCanvasFont &font) override { m_font = font; }

    void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void FillRect(const TRect &r) override;
    void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void MoveTo(int32_t x, int32_t y) override;
    void LineTo(int32_t x, int32_t y) override;
    void Polyline(const TPoint *points, int32_t count) override;
    void TextOut(int32_t x, int32_t y, const std::string &text) override;
    TTextSize TextExtent(const std::string &text) override;
    void StretchDraw(const TRect &r, const TPlatformImage &image) override;
    std::shared_ptr<const TPlatformImage> LoadImage(const std::string &path) override;
    TRect ClipBounds() const override;

    static QColor toQColor(TColor color);

    /**
     * Lets wide solid lines be drawn straight into the pixels of the image the painter paints
     * on (32 bits a pixel, no transform), within clip, which must lie inside the painter's
     * clip: pixel for pixel what the painter would draw, in a fraction of the time.
     */
    void SetDirectTarget(QImage &image, const QRect &clip);

private:
    struct PenState : TPlatformPen
    {
        int32_t width = 1;
        TColor color = clBlack;
        TPenStyle style = TPenStyle::Solid;
        TPenMode mode = TPenMode::Copy;
        void SetWidth(int32_t w) override { width = w; }
        int32_t Width() const override { return width; }
        void SetColor(TColor c) override { color = c; }
        TColor Color() const override { return color; }
        void SetStyle(TPenStyle s) override { style = s; }
        TPenStyle Style() const override { return style; }
        void SetMode(TPenMode m) override { mode = m; }
        TPenMode Mode() const override { return mode; }
    };
    struct BrushState : TPlatformBrush
    {
        TColor color = clWhite;
        TBrushStyle style = TBrushStyle::Solid;
        void SetColor(TColor c) override { color = c; }
        TColor Color() const override { return color; }
        void SetStyle(TBrushStyle s) override { style = s; }
        TBrushStyle Style() const override { return style; }
    };
    class SharedWidths;
    struct CachedFont
    {
        /** Unique among the fonts a thread has made, so that a canvas can tell them apart. */
        uint64_t serial;
        QFont font;
        QFontMetrics metrics;
        /** The metrics' height: asking them takes a lock all threads share. */
        int height;
        std::unordered_map<std::string, int> widths;
        /** The widths every thread has measured in this font. */
        SharedWidths *shared;
        std::unordered_map<std::string, QStaticText> texts;
    };

    bool brushPaints() const;
    /** The brush of that colour and style, made again only when either changed. */
    const QBrush &qtBrush(TColor color, TBrushStyle style);
    /** A solid brush of that colour, for outlines drawn as bands. */
    const QBrush &bandBrush(TColor color);
    void applyMode(TPenMode mode);
    void applyPen();
    void applyBrush();
    /** Fills the area with the brush in that raster mode, outline left alone. */
    void fillArea(const QRect &area, TPenMode mode);
    /** A one-pixel ring along the inside of the rectangle, each pixel once. */
    void drawRing(int32_t l, int32_t t, int32_t r, int32_t b);
    /** A wide solid line, through the direct target where it can. */
    void drawWideLine(const QPolygon &line);
    /**
     * Draws the picture stretched over the target on a raster image, its visible part sampled
     * here; false where the painter must stretch it.
     */
    bool drawSampled(const QRect &target, const QImage &picture);
    static CachedFont &cachedFont(const TCanvasFont &font);

    QPainter &m_painter;
    ImageCache *m_images;
    PenState m_pen;
    BrushState m_brush;
    TCanvasFont m_font { "MS Sans Serif", 11, clNone };
    QPoint m_penPos;
    // Figures of one kind come one after another with the same pen and brush: keeping the Qt
    // objects lets the painter see that nothing changed instead of building them for each call.
    QPen m_qtPen;
    bool m_qtPenMade = false;
    int32_t m_qtPenWidth = 0;
    TColor m_qtPenColor = 0;
    TPenStyle m_qtPenStyle = TPenStyle::Solid;
    QBrush m_qtBrush;
    bool m_qtBrushMade = false;
    TColor m_qtBrushColor = 0;
    TBrushStyle m_qtBrushStyle = TBrushStyle::Solid;
    QBrush m_bandBrush;
    bool m_bandBrushMade = false;
    TColor m_bandColor = 0;
    QPen m_textPen;
    bool m_textPenMade = false;
    TColor m_textColor = 0;
    /** The serial of the font last given to the painter: giving it again costs a font lookup. */
    uint64_t m_painterFont = 0;
    uchar *m_directBits = nullptr;
    qsizetype m_directStride = 0;
    QRect m_directClip;
};
