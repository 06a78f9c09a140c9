#pragma once

#include "drawing/BSpline.h"
#include "drawing/Geometry.h"

#include <cmath>
#include <vector>

class TLinkItem;
class TNoteItem;
class TPosItem;
class TSheetItem;

/** A note's box on a sheet: its position there and its size. */
struct TNoteBox
{
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    static TNoteBox Of(const TNoteItem *note, const TPosItem *pos);
    bool operator==(const TNoteBox &) const = default;
};

/**
 * The curve of one link on one sheet: from the centre of the from-note's box through the two
 * handle points to the centre of the to-note's box. Answers the sheet window's hit tests.
 */
class TQivSpline : public TBSpline
{
public:
    /** Both notes need a position on the sheet; callers check that first. */
    void Build(TLinkItem *link, TSheetItem *sheet);
    /** As Build, with the two notes' boxes on the sheet already looked up. */
    void Build(TLinkItem *link, TSheetItem *sheet, const TNoteBox &from, const TNoteBox &to);

    /** False when Build found no position for one of the ends. */
    bool IsBuilt() const { return VertexCount == 4; }

    /**
     * Some point of the lines between the curve's samples, rounded, lies strictly within tol of
     * (x, y) in both axes.
     */
    bool NearCurve(int32_t x, int32_t y, int32_t tol) const;
    /** False when no curve within these bounds can pass NearCurve at the point. */
    static bool MayBeNear(const TCurveBounds &bounds, int32_t x, int32_t y, int32_t tol)
    {
        return !(x <= std::floor(bounds.MinX) - tol - 1.0 || x >= std::ceil(bounds.MaxX) + tol + 1.0
            || y <= std::floor(bounds.MinY) - tol - 1.0 || y >= std::ceil(bounds.MaxY) + tol + 1.0);
    }
    /** 0: the handle at the to-note end (vertex 3), 1: the one at the from-note end (vertex 2). */
    TRect HandleRect(int32_t which) const;
    /** 0 or 1 when strictly inside that handle's rectangle (0 wins), otherwise 2. */
    int32_t HandleAt(int32_t x, int32_t y) const;

    TLinkItem *Link = nullptr;
    TSheetItem *Sheet = nullptr;

    /** Samples NearCurve tests; t accumulates in a float, so the last lies just below 1. */
    static constexpr float SampleStep = 1.0f / 150.0f;

    /** The weights of a link curve (four vertices) at t = i / 150, i = 0 .. 150. */
    static const std::vector<TWeights> &CurveWeights();
    /** The weights of a link curve at the samples NearCurve tests. */
    static const std::vector<TWeights> &NearWeights();
    /** The weights of a link curve at t = 0, 0.01, 0.02, ... (float steps) below 1. */
    static const std::vector<TWeights> &StartMarkWeights();

protected:
    /** Adds the four vertices between the two notes' boxes with the link's handle rule. */
    void AddLinkVertices(const TNoteItem *from, const TNoteItem *to);
    void AddLinkVertices(const TNoteBox &from, const TNoteBox &to);
};
