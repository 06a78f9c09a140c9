#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

/** A point in sheet units or device pixels, as the context says. */
struct TPoint
{
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TPoint &) const = default;
};

/** A rectangle with the platform's convention: right and bottom edges exclusive. */
struct TRect
{
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool operator==(const TRect &) const = default;

    /** Whether the two overlap, both taken with their edges normalised. */
    bool Intersects(const TRect &other) const
    {
        const int32_t l1 = std::min(Left, Right), r1 = std::max(Left, Right);
        const int32_t t1 = std::min(Top, Bottom), b1 = std::max(Top, Bottom);
        const int32_t l2 = std::min(other.Left, other.Right),
                      r2 = std::max(other.Left, other.Right);
        const int32_t t2 = std::min(other.Top, other.Bottom),
                      b2 = std::max(other.Top, other.Bottom);
        return l1 <= r2 && l2 <= r1 && t1 <= b2 && t2 <= b1;
    }
};

/**
 * The engine's one rounding rule: nearest integer, halves to the even neighbour (2.5 -> 2,
 * 3.5 -> 4, -2.5 -> -2). Values beyond the 32-bit range saturate instead of wrapping.
 */
inline int32_t RoundHalfEven(double v)
{
    if (std::isnan(v))
        return 0;
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    if (v <= lo)
        return std::numeric_limits<int32_t>::min();
    if (v >= hi)
        return std::numeric_limits<int32_t>::max();
    // Adding and taking away 1.5 * 2^52 leaves v rounded by the FPU's own rule, nearest with
    // ties to even, without a library call: this runs for every point of every curve.
    constexpr double magic = 6755399441055744.0;
    const double shifted = v + magic;
    return static_cast<int32_t>(shifted - magic);
}
