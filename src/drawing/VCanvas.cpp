/*
 * Turns drawing calls given in sheet units into calls on the platform canvas, adding the origin
 * before scaling. Zoom changes go through SetZoom, which keeps the canvas scale, the pen scale and
 * the percentage in step. MayShow and CullAreaInSheet work from the same device area, the one
 * fixed for a paint or else the current clip bounds, so a caller can drop hidden figures before
 * converting them.
 */
#include "drawing/VCanvas.h"

#include <algorithm>
#include <vector>

namespace {
constexpr int32_t MinZoom = 10;
constexpr int32_t MaxZoom = 10000;
} // namespace

TVCanvas::TVCanvas(TPlatformCanvas &canvas)
    : Canvas(&canvas)
    , VPen(std::make_unique<TVPen>(canvas.Pen()))
{ }

void TVCanvas::SetZoom(int32_t percent)
{
    Scale = percent / 100.0;
    VPen->Scale = Scale;
    Zoom = percent;
}

void TVCanvas::ZoomIn()
{
    // The limit is checked on the stepped value: 9995 becomes 10005 and is then set back to 10000.
    SetZoom(Zoom + ZoomStep);
    if (Zoom > MaxZoom)
        SetZoom(MaxZoom);
}

void TVCanvas::ZoomOut()
{
    SetZoom(Zoom - ZoomStep);
    if (Zoom < MinZoom)
        SetZoom(MinZoom);
}

void TVCanvas::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Corners are converted, not sizes, so rectangles sharing an edge still meet, though equal
    // widths may differ by a pixel: at zoom 150 with origin 0, 2..3 becomes 3..4 and 3..4 becomes
    // 4..6.
    Canvas->Rectangle(ToDeviceX(x1), ToDeviceY(y1), ToDeviceX(x2), ToDeviceY(y2));
}

void TVCanvas::FillRect(const TRect &r)
{
    Canvas->FillRect(
        { ToDeviceX(r.Left), ToDeviceY(r.Top), ToDeviceX(r.Right), ToDeviceY(r.Bottom) });
}

void TVCanvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    Canvas->Ellipse(ToDeviceX(x1), ToDeviceY(y1), ToDeviceX(x2), ToDeviceY(y2));
}

void TVCanvas::StretchDraw(const TRect &r, const TPlatformImage &image)
{
    Canvas->StretchDraw(
        { ToDeviceX(r.Left), ToDeviceY(r.Top), ToDeviceX(r.Right), ToDeviceY(r.Bottom) }, image);
}

void TVCanvas::MoveTo(int32_t x, int32_t y)
{
    Canvas->MoveTo(ToDeviceX(x), ToDeviceY(y));
}

void TVCanvas::LineTo(int32_t x, int32_t y)
{
    Canvas->LineTo(ToDeviceX(x), ToDeviceY(y));
}

void TVCanvas::Polyline(const TPoint *points, int32_t count)
{
    if (count <= 0)
        return;
    // A link is 151 points drawn per paint: keep the conversion off the heap.
    constexpr int32_t Inline = 256;
    TPoint local[Inline];
    std::vector<TPoint> heap;
    // Points at the stack array for up to 256 points and at the vector from 257 on; both outlive
    // the platform call.
    TPoint *device = local;
    if (count > Inline) {
        heap.resize(static_cast<size_t>(count));
        device = heap.data();
    }
    for (int32_t i = 0; i < count; ++i)
        device[i] = { ToDeviceX(points[i].X), ToDeviceY(points[i].Y) };
    Canvas->Polyline(device, count);
}

void TVCanvas::TextOut(int32_t x, int32_t y, const std::string &s)
{
    const TCanvasFont kept = Canvas->Font();
    TCanvasFont drawing = kept;
    drawing.Name = "Arial";
    drawing.Color = clNone;
    // A height is a length, so it is scaled without the origin.
    drawing.Height = ToDevice(kept.Height);
    Canvas->Brush().SetStyle(TBrushStyle::Clear);
    Canvas->SetFont(drawing);
    Canvas->TextOut(ToDeviceX(x), ToDeviceY(y), s);
    Canvas->SetFont(kept);
}

int32_t TVCanvas::TextWidth(const std::string &s)
{
    return ToSheet(Canvas->TextExtent(s).Width);
}

int32_t TVCanvas::TextHeight(const std::string &s)
{
    return ToSheet(Canvas->TextExtent(s).Height);
}

void TVCanvas::SetCullArea(const TRect &deviceArea)
{
    m_cullArea = deviceArea;
    // The flag alone marks the area as set, so even an empty rectangle replaces the clip bounds.
    m_hasCullArea = true;
}

bool TVCanvas::MayShow(const TRect &sheetBounds) const
{
    // Conservative: two pixels of slack either side instead of exact rounding.
    const TRect area = m_hasCullArea ? m_cullArea : Canvas->ClipBounds();
    // Adding the origin in double keeps extreme coordinates from overflowing.
    const double l = (static_cast<double>(sheetBounds.Left) + OriginX) * Scale;
    const double r = (static_cast<double>(sheetBounds.Right) + OriginX) * Scale;
    const double t = (static_cast<double>(sheetBounds.Top) + OriginY) * Scale;
    const double b = (static_cast<double>(sheetBounds.Bottom) + OriginY) * Scale;
    return std::min(l, r) <= area.Right + 2.0 && std::max(l, r) >= area.Left - 2.0
        && std::min(t, b) <= area.Bottom + 2.0 && std::max(t, b) >= area.Top - 2.0;
}

TVCanvas::TSheetArea TVCanvas::CullAreaInSheet() const
{
    // Dividing by a zero scale has no usable result, and a negative one would swap the edges.
    if (Scale <= 0)
        return { -1e300, -1e300, 1e300, 1e300 };
    // Undoes MayShow's conversion: for 0..100 across at zoom 200 and OriginX 10, the result is
    // -12..42.
    const TRect area = m_hasCullArea ? m_cullArea : Canvas->ClipBounds();
    // MayShow: (v + Origin) * Scale within the area and two pixels, for v rounded by half a
    // unit at most.
    return { (area.Left - 2.0) / Scale - OriginX - 1, (area.Top - 2.0) / Scale - OriginY - 1,
        (area.Right + 2.0) / Scale - OriginX + 1, (area.Bottom + 2.0) / Scale - OriginY + 1 };
}
