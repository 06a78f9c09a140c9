#pragma once

#include <QPoint>
#include <QRect>
#include <QRgb>

/**
 * Wide solid lines with round caps and joins, drawn straight into an image's pixels instead of
 * through QPainter's stroker, which spends about a microsecond on every point of such a line.
 *
 * Without antialiasing Qt paints a pixel when its centre lies inside the line's outline, and for
 * integer points and a line that never turns by more than a right angle that outline covers the
 * union of a circle around every point and a band along every segment. The bands are computed
 * as Qt computes them: the same offsets along the normal, rounded to 26.6 fixed point as its
 * outline mapper rounds them, and the columns its scan converter steps to along the edges. The
 * circles come out of Qt's stroker as curves cut into straight pieces, a little off the true
 * circles; but pixel centres lie half a pixel off the integer points, at a few distances only,
 * and for the thin pens that low zooms draw most (2, 3, 4, 5, 7 and 12 pixels wide) none lies
 * near enough to the rim for that to matter. Those widths are drawn here, pixel for pixel as the
 * painter draws them; the others stay with the painter, and so does every line under a Qt
 * release other than the one this follows.
 */
namespace WideLine {

/** Where the pixels go: an image's 32-bit pixels and the part of it that may be written. */
struct TTarget
{
    uchar *Bits = nullptr;
    qsizetype Stride = 0;
    QRect Clip;
};

/**
 * Whether the line can be drawn here: a pen width whose circles no pixel centre lies close to,
 * integer points within a range where the arithmetic stays exact, and no turn sharper than a
 * right angle, where Qt's joins part from the union of circles and bands.
 */
bool Handles(const QPoint *points, int count, int width);

/** Paints the line's pixels within the target's clip in the colour. Needs Handles to hold. */
void Fill(const TTarget &target, const QPoint *points, int count, int width, QRgb color);

} // namespace WideLine
