#include "platform/WideLine.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace WideLine {

namespace {

// How far the curves of Qt's round caps and joins may lie from the true circles, in pixels:
// inside them by up to a quarter pixel where they are cut into straight pieces, outside by
// what rounding their points to 1/64 pixel adds.
constexpr double CurveInside = 0.25;
constexpr double CurveOutside = 1.0 / 32;
// Points beyond this stay with QPainter: its outline mapper clips them, and doubles lose
// the precision the margins rely on.
constexpr int Far = 1 << 22;
constexpr int MaxWidth = 64;

/** An open interval of x along one row. */
struct TSpan
{
    double Lo = 0;
    double Hi = -1;
    bool Empty() const { return !(Lo < Hi); }
};

TSpan DiskSpan(double cx, double cy, double radius, double y)
{
    const double dy = y - cy;
    const double h2 = radius * radius - dy * dy;
    if (radius <= 0 || h2 <= 0)
        return {};
    const double h = std::sqrt(h2);
    return { cx - h, cx + h };
}

/** The points of a row whose projection falls strictly inside the segment. */
TSpan AlongSpan(double ax, double ay, double ux, double uy, double length, double y)
{
    // (x - ax) ux + (y - ay) uy within (0, length)
    const double ry = y - ay;
    if (ux == 0) {
        const double along = ry * uy;
        return along > 0 && along < length ? TSpan { -HUGE_VAL, HUGE_VAL } : TSpan {};
    }
    double lo = ax - ry * uy / ux;
    double hi = ax + (length - ry * uy) / ux;
    if (lo > hi)
        std::swap(lo, hi);
    return { lo, hi };
}

/** The pixels whose centres lie inside the span. */
bool Pixels(const TSpan &s, int &first, int &last)
{
    if (s.Empty())
        return false;
    // An unbounded span (a row along a vertical segment) reaches far beyond any image.
    constexpr double Reach = 4.0 * Far;
    first = static_cast<int>(std::floor(std::max(s.Lo, -Reach) - 0.5)) + 1;
    last = static_cast<int>(std::ceil(std::min(s.Hi, Reach) - 0.5)) - 1;
    return first <= last;
}

/**
 * One straight edge of the outline, its line carried on beyond its ends, as Qt's scan converter
 * steps along it: per row, the first pixel at or right of it, in 16.16 fixed point from points
 * in 26.6.
 */
struct TEdge
{
    qint64 StartFP = 0; // x at the edge's first point, with the half pixel added
    qint64 SlopeFP = 0;
    qint64 StartY = 0; // the first point's y in 16.16

    TEdge(qint64 ax, qint64 ay, qint64 bx, qint64 by)
    {
        if (ay > by) {
            std::swap(ax, bx);
            std::swap(ay, by);
        }
        StartFP = 32768 + ax * 1024;
        StartY = ay * 1024;
        if (bx != ax && by != ay)
            SlopeFP = static_cast<qint64>(
                static_cast<double>(bx - ax) / static_cast<double>(by - ay) * 65536.);
    }
    /** The pixel column where a span at this edge starts or ends, in row y. */
    int Column(int y) const
    {
        const qint64 x = StartFP + ((SlopeFP * (qint64 { y } * 65536 + 32768 - StartY)) >> 16);
        return static_cast<int>(x >> 16);
    }
};

/** A point in 26.6 fixed point, rounded as Qt's outline mapper rounds it. */
qint64 To26Dot6(double v)
{
    return qRound(v * 64);
}

/**
 * Whether a pen of this width has pixel centres in the narrow rings around its circles where
 * they are too close to call. Pixel centres lie half a pixel off the integer points in both
 * directions, so only a few distances from a point occur, and for some widths none of them
 * falls in a ring: then every pixel of the caps and joins is known for certain.
 */
bool RingsClear(int width)
{
    const double r = width / 2.0;
    for (int a = 0; a <= width + 2; ++a) {
        for (int b = 0; b <= width + 2; ++b) {
            const double d = std::hypot(a + 0.5, b + 0.5);
            if (d >= r - CurveInside && d < r + CurveOutside)
                return false;
        }
    }
    return true;
}

} // namespace

bool Handles(const QPoint *points, int count, int width)
{
    static const std::array<bool, MaxWidth + 1> clear = [] {
        std::array<bool, MaxWidth + 1> c {};
        for (int w = 2; w <= MaxWidth; ++w)
            c[static_cast<size_t>(w)] = RingsClear(w);
        return c;
    }();
    // The bands follow the arithmetic of this release's stroker, outline mapper and scan
    // converter; under any other the painter draws every line.
    constexpr bool sameQt = QT_VERSION == QT_VERSION_CHECK(6, 4, 2);
    if (!sameQt || width < 2 || width > MaxWidth || !clear[static_cast<size_t>(width)] || count < 2)
        return false;
    const QPoint *previous = nullptr; // the point before the last distinct one
    const QPoint *last = &points[0];
    for (int i = 0; i < count; ++i) {
        const QPoint &p = points[i];
        if (std::abs(p.x()) > Far || std::abs(p.y()) > Far)
            return false;
        if (i == 0 || p == *last)
            continue;
        if (previous) {
            const qint64 dot = qint64 { last->x() - previous->x() } * (p.x() - last->x())
                + qint64 { last->y() - previous->y() } * (p.y() - last->y());
            if (dot < 0)
                return false;
        }
        previous = last;
        last = &p;
    }
    return true;
}

void Fill(const TTarget &target, const QPoint *points, int count, int width, QRgb color)
{
    const QRect &clip = target.Clip;
    if (clip.isEmpty())
        return;
    const double r = width / 2.0;
    const QRgb pixel = 0xFF000000U | color;
    auto fillRow = [&](int y, int first, int last) {
        first = std::max(first, clip.left());
        last = std::min(last, clip.right());
        if (first <= last) {
            QRgb *line = reinterpret_cast<QRgb *>(target.Bits + qsizetype { y } * target.Stride);
            std::fill(line + first, line + last + 1, pixel);
        }
    };
    // The circle of every point: its pixels are those whose centres lie within the radius, as
    // none lies near enough to its rim for Qt's curves to decide otherwise.
    const QPoint *previous = nullptr;
    for (int i = 0; i < count; ++i) {
        const QPoint &c = points[i];
        if (previous && *previous == c)
            continue;
        previous = &c;
        const int top = std::max(clip.top(), static_cast<int>(std::floor(c.y() - r)));
        const int bottom = std::min(clip.bottom(), static_cast<int>(std::ceil(c.y() + r)));
        for (int y = top; y <= bottom; ++y) {
            int first, last;
            if (Pixels(DiskSpan(c.x(), c.y(), r, y + 0.5), first, last))
                fillRow(y, first, last);
        }
    }
    // The band of every segment.
    for (int k = 0; k + 1 < count; ++k) {
        const QPoint &a = points[k];
        const QPoint &b = points[k + 1];
        if (a == b)
            continue;
        const double ax = a.x(), ay = a.y(), bx = b.x(), by = b.y();
        const double length = std::hypot(bx - ax, by - ay);
        const double ux = (bx - ax) / length, uy = (by - ay) / length;
        // Its long edges exactly as Qt's stroker offsets them, by half the width along the
        // normal, the forward side and then the way back, rounded as its outline mapper rounds
        // them: its scan converter's columns along them are then known exactly.
        const double nx = r * (by - ay) / length;
        const double ny = r * (-(bx - ax)) / length;
        const double fdx = (ax + nx) - ax, fdy = (ay + ny) - ay;
        const double bdx = (bx - nx) - bx, bdy = (by - ny) - by;
        const TEdge forward(
            To26Dot6(ax + fdx), To26Dot6(ay + fdy), To26Dot6(bx + fdx), To26Dot6(by + fdy));
        const TEdge backward(
            To26Dot6(bx + bdx), To26Dot6(by + bdy), To26Dot6(ax + bdx), To26Dot6(ay + bdy));
        // A level band has no edge the scan converter steps along: its rows are those whose
        // centres lie below its upper edge and not below its lower one.
        const bool level = a.y() == b.y();
        const qint64 upper = std::min(To26Dot6(ay + fdy), To26Dot6(by + bdy));
        const qint64 lower = std::max(To26Dot6(ay + fdy), To26Dot6(by + bdy));
        const int levelTop = static_cast<int>((upper + 32) >> 6);
        const int levelBottom = static_cast<int>((lower - 32) >> 6);
        const int top = std::max(clip.top(), static_cast<int>(std::floor(std::min(ay, by) - r)));
        const int bottom
            = std::min(clip.bottom(), static_cast<int>(std::ceil(std::max(ay, by) + r)));
        for (int y = top; y <= bottom; ++y) {
            if (level && (y < levelTop || y > levelBottom))
                continue;
            // Between the long edges (their lines carried on where the row passes an end of
            // the band) and within the ends, where a pixel near the cut lies well inside the
            // circle there, so that the cut need not be exact.
            int first, last;
            if (!Pixels(AlongSpan(ax, ay, ux, uy, length, y + 0.5), first, last))
                continue;
            if (!level) {
                const int c1 = forward.Column(y), c2 = backward.Column(y);
                first = std::max(first, std::min(c1, c2));
                last = std::min(last, std::max(c1, c2) - 1);
            }
            fillRow(y, first, last);
        }
    }
}

} // namespace WideLine
