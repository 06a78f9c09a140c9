#pragma once

#include "drawing/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>

/** A Windows colour value, 0x00BBGGRR (the model's TColor). */
using TColor = int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
/** A brush of this colour paints nothing: the interior stays as it was. */
inline constexpr TColor clNone = 0x1FFFFFFF;

enum class TPenMode
{
    Copy,
    /** Inverts what lies below with a white pen; drawing the same figure twice restores it. */
    Xor,
};

enum class TPenStyle
{
    Solid,
    Dot,
};

enum class TBrushStyle
{
    Solid,
    Clear,
    /** Lines rising from bottom-left to top-right, without background. */
    BDiagonal,
};

/** A font by face name and pixel height. Color clNone means the canvas's default text colour. */
struct TCanvasFont
{
    std::string Name;
    int32_t Height = 11;
    TColor Color = clNone;
    bool operator==(const TCanvasFont &) const = default;
};

struct TTextSize
{
    int32_t Width = 0;
    int32_t Height = 0;
};

/** A decoded picture the canvas can draw; owned by whoever loaded it. */
class TPlatformImage
{
public:
    virtual ~TPlatformImage() = default;
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
};

/** The pen of a platform canvas. */
class TPlatformPen
{
public:
    virtual ~TPlatformPen() = default;
    virtual void SetWidth(int32_t width) = 0;
    virtual int32_t Width() const = 0;
    virtual void SetColor(TColor color) = 0;
    virtual TColor Color() const = 0;
    virtual void SetStyle(TPenStyle style) = 0;
    virtual TPenStyle Style() const = 0;
    virtual void SetMode(TPenMode mode) = 0;
    virtual TPenMode Mode() const = 0;
};

/** The brush of a platform canvas. */
class TPlatformBrush
{
public:
    virtual ~TPlatformBrush() = default;
    virtual void SetColor(TColor color) = 0;
    virtual TColor Color() const = 0;
    virtual void SetStyle(TBrushStyle style) = 0;
    virtual TBrushStyle Style() const = 0;
};

/**
 * A 2D raster surface in device pixels, as the drawing engine needs it: a pen, a brush, a font,
 * outlines and fills, lines, text and scaled images. The Qt side implements it over QPainter;
 * tests record the calls.
 */
class TPlatformCanvas
{
public:
    virtual ~TPlatformCanvas() = default;

    virtual TPlatformPen &Pen() = 0;
    virtual TPlatformBrush &Brush() = 0;
    virtual TCanvasFont Font() const = 0;
    virtual void SetFont(const TCanvasFont &font) = 0;

    /** Outlined with the pen and filled with the brush; right and bottom exclusive. */
    virtual void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
    /** Filled with the brush, no outline. */
    virtual void FillRect(const TRect &r) = 0;
    /** Inscribed in the rectangle, outlined with the pen, filled with the brush. */
    virtual void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
    virtual void MoveTo(int32_t x, int32_t y) = 0;
    /** A line from the pen position, which then moves there. */
    virtual void LineTo(int32_t x, int32_t y) = 0;
    /** Connected lines through the points, as MoveTo and LineTo would draw them. */
    virtual void Polyline(const TPoint *points, int32_t count) = 0;
    /** Text with its top-left corner at (x, y), in the current font, without background when
     * the brush is clear. */
    virtual void TextOut(int32_t x, int32_t y, const std::string &text) = 0;
    virtual TTextSize TextExtent(const std::string &text) = 0;
    virtual void StretchDraw(const TRect &r, const TPlatformImage &image) = 0;

    /** The picture file decoded, or nullptr when it is missing or unreadable. */
    virtual std::shared_ptr<const TPlatformImage> LoadImage(const std::string &path) = 0;

    /**
     * The device area that can show anything; drawing outside it is lost anyway, so the engine
     * may skip figures that lie wholly outside.
     */
    virtual TRect ClipBounds() const = 0;
};
