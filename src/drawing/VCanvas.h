#pragma once

#include "drawing/BSpline.h"
#include "drawing/PlatformCanvas.h"
#include "drawing/VPen.h"

#include <memory>
#include <string>

/**
 * A platform canvas seen in sheet units: every position gets the origin added and is scaled by
 * the zoom, every real result rounded halves to even. Pen, brush and font state stay in the
 * platform canvas; a caller that changes them is responsible for what it leaves behind.
 */
class TVCanvas
{
public:
    explicit TVCanvas(TPlatformCanvas &canvas);

    int32_t ToDevice(double v) const { return RoundHalfEven(v * Scale); }
    int32_t ToDeviceX(int32_t x) const { return ToDevice(static_cast<double>(x) + OriginX); }
    int32_t ToDeviceY(int32_t y) const { return ToDevice(static_cast<double>(y) + OriginY); }
    /** Device pixels to sheet units, without origin. */
    int32_t ToSheet(int32_t d) const { return Scale != 0 ? RoundHalfEven(d / Scale) : d; }

    /** No bounds applied here; ZoomIn and ZoomOut keep 10..10000. */
    void SetZoom(int32_t percent);
    void ZoomIn();
    void ZoomOut();

    void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void FillRect(const TRect &r);
    void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void StretchDraw(const TRect &r, const TPlatformImage &image);
    void MoveTo(int32_t x, int32_t y);
    void LineTo(int32_t x, int32_t y);
    /** Points in sheet units, converted one by one, drawn as one connected line. */
    void Polyline(const TPoint *points, int32_t count);
    /** Draws in "Arial" at the nominal height scaled by the zoom, in the default text colour;
     * leaves the font as it was and the brush clear. */
    void TextOut(int32_t x, int32_t y, const std::string &s);
    /** Extents in the nominal (unzoomed) font, turned into sheet units. */
    int32_t TextWidth(const std::string &s);
    int32_t TextHeight(const std::string &s);
    TPlatformBrush &Brush() { return Canvas->Brush(); }

    /** Whether a figure within these sheet-unit bounds can show on the canvas at all. */
    bool MayShow(const TRect &sheetBounds) const;
    /**
     * Fixes the device area MayShow tests against for a run of drawing calls (a whole paint),
     * instead of asking the platform canvas each time; ClearCullArea asks it again.
     */
    void SetCullArea(const TRect &deviceArea);
    void ClearCullArea() { m_hasCullArea = false; }
    /** An area in sheet units, edges included. */
    struct TSheetArea
    {
        double Left, Top, Right, Bottom;
        /** Whether the box grown by dx and dy either way meets the area. */
        bool Meets(const TCurveBounds &box, double dx, double dy) const
        {
            return box.MinX - dx <= Right && box.MaxX + dx >= Left && box.MinY - dy <= Bottom
                && box.MaxY + dy >= Top;
        }
    };
    /**
     * The area MayShow tests against, in sheet units and a unit wider on every side, so that
     * a box MayShow lets through, rounded or not, meets it. Cheaper to test against for many
     * boxes; at a zoom of 0 or less, everything.
     */
    TSheetArea CullAreaInSheet() const;

    int32_t OriginX = 0;
    int32_t OriginY = 0;
    int32_t Zoom = 100;
    const int32_t ZoomStep = 10;
    double Scale = 1.0;
    /** Not owned. */
    TPlatformCanvas *Canvas;
    std::unique_ptr<TVPen> VPen;

private:
    bool m_hasCullArea = false;
    TRect m_cullArea;
};
