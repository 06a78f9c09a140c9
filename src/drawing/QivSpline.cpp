/*
 * Turns a link into a four-vertex curve and answers whether a point lies near that curve or on one
 * of its handles. Build stores the link and sheet first, because the vertex step reads the link's
 * style and handles and looks positions up on the sheet. The sample weights depend only on t, so
 * they are computed once and shared by all link curves.
 */
#include "drawing/QivSpline.h"

#include "model/Errors.h"
#include "model/LinkItem.h"
#include "model/NoteItem.h"
#include "model/PosItem.h"
#include "model/SheetQueries.h"

#include <cmath>
#include <cstdlib>

// Both pointers are read unchecked; the lookup by notes rules out missing positions before coming
// here.
TNoteBox TNoteBox::Of(const TNoteItem *note, const TPosItem *pos)
{
    return { pos->X(), pos->Y(), note->Width(), note->Height() };
}

void TQivSpline::Build(TLinkItem *link, TSheetItem *sheet)
{
    // Clearing first keeps the previous link's curve from surviving when an end has no position.
    Clear();
    Link = link;
    Sheet = sheet;
    AddLinkVertices(link->FromNote(), link->ToNote());
}

void TQivSpline::Build(TLinkItem *link, TSheetItem *sheet, const TNoteBox &from, const TNoteBox &to)
{
    Clear();
    Link = link;
    Sheet = sheet;
    AddLinkVertices(from, to);
}

void TQivSpline::AddLinkVertices(const TNoteItem *from, const TNoteItem *to)
{
    const TPosItem *posFrom = SheetQueries::PositionOf(from, Sheet);
    const TPosItem *posTo = SheetQueries::PositionOf(to, Sheet);
    // Callers only build curves between notes on the sheet; without both ends there is no curve.
    if (!posFrom || !posTo)
        return;
    AddLinkVertices(TNoteBox::Of(from, posFrom), TNoteBox::Of(to, posTo));
}

void TQivSpline::AddLinkVertices(const TNoteBox &from, const TNoteBox &to)
{
    // Curved links pull through their handles; any other style is drawn nearly straight.
    int32_t fromDX = 1, fromDY = 1, toDX = 1, toDY = 1;
    // Handles are offsets from the box centres, handle 2 at the from-note and handle 1 at the
    // to-note. Other styles keep the offset of 1, so the inner vertices almost coincide with the
    // ends.
    if (Link->LineStyle() == 0) {
        fromDX = Link->Handle2X();
        fromDY = Link->Handle2Y();
        toDX = Link->Handle1X();
        toDY = Link->Handle1Y();
    }
    // Half sizes round to even: at X = 100 a width of 81 gives 100 + 40 = 140, a width of 83 gives
    // 100 + 42 = 142.
    auto centre = [](const TNoteBox &box) {
        return TVertex { static_cast<float>(box.X + RoundHalfEven(box.Width / 2.0)),
            static_cast<float>(box.Y + RoundHalfEven(box.Height / 2.0)), 0.0f };
    };
    const TVertex v1 = centre(from);
    const TVertex v4 = centre(to);
    // The four vertices in one go: the phantoms of the intermediate counts would be overwritten.
    Vertices[1] = v1;
    Vertices[2] = { static_cast<float>(static_cast<double>(v1.x) + fromDX),
        static_cast<float>(static_cast<double>(v1.y) + fromDY), 0.0f };
    Vertices[3] = { static_cast<float>(static_cast<double>(v4.x) + toDX),
        static_cast<float>(static_cast<double>(v4.y) + toDY), 0.0f };
    Vertices[4] = v4;
    VertexCount = 4;
    // Must follow the last vertex and the count, since the ends are derived from them.
    UpdateEnds();
}

bool TQivSpline::NearCurve(int32_t x, int32_t y, int32_t tol) const
{
    if (VertexCount < 2)
        return false;
    // The curve lies within its vertices' box; a point far outside it cannot be near a sample.
    if (!MayBeNear(CurveBounds(), x, y, tol))
        return false;
    // Tests a square around the sample, not a circle. With tol = 3 a distance of 2 in both axes
    // hits and 3 misses; a tol of 0 never hits. The 64-bit difference cannot overflow for distant
    // coordinates.
    auto near = [&](const TVertex &p) {
        return std::abs(static_cast<int64_t>(RoundHalfEven(p.x)) - x) < tol
            && std::abs(static_cast<int64_t>(RoundHalfEven(p.y)) - y) < tol;
    };
    // Link curves take the stored weights; any other vertex count evaluates the same t values
    // directly.
    if (VertexCount == 4) {
        for (const TWeights &weights : NearWeights()) {
            if (near(Evaluate(weights)))
                return true;
        }
        return false;
    }
    for (float t = 0.0f; t < 1.0f; t += SampleStep) {
        if (near(Evaluate(t)))
            return true;
    }
    return false;
}

const std::vector<TBSpline::TWeights> &TQivSpline::CurveWeights()
{
    static const std::vector<TWeights> weights = [] {
        std::vector<TWeights> w;
        // Dividing a whole counter avoids accumulated error and includes both ends, giving 151
        // entries.
        for (int32_t i = 0; i <= 150; ++i)
            w.push_back(Weights(4, static_cast<float>(i) / 150));
        return w;
    }();
    return weights;
}

const std::vector<TBSpline::TWeights> &TQivSpline::NearWeights()
{
    static const std::vector<TWeights> weights = [] {
        std::vector<TWeights> w;
        // Adds up t exactly as the loop in NearCurve does, so both of its branches test the same
        // samples.
        for (float t = 0.0f; t < 1.0f; t += SampleStep)
            w.push_back(Weights(4, t));
        return w;
    }();
    return weights;
}

const std::vector<TBSpline::TWeights> &TQivSpline::StartMarkWeights()
{
    static const std::vector<TWeights> weights = [] {
        std::vector<TWeights> w;
        for (float t = 0.0f; t < 1.0f; t += 0.01f)
            w.push_back(Weights(4, t));
        return w;
    }();
    return weights;
}

TRect TQivSpline::HandleRect(int32_t which) const
{
    if (which != 0 && which != 1)
        throw EInternalError("TQivSpline: No Valid Option...");
    // Needs a built curve. A handle centred at (50, 60) gives the rectangle 46, 56, 54, 64.
    const TVertex &v = Vertices[which == 0 ? 3 : 2];
    const int32_t cx = RoundHalfEven(v.x);
    const int32_t cy = RoundHalfEven(v.y);
    return { cx - 4, cy - 4, cx + 4, cy + 4 };
}

int32_t TQivSpline::HandleAt(int32_t x, int32_t y) const
{
    // Without four vertices there are no handles to read, so the answer is 2, meaning none.
    if (VertexCount < 4)
        return 2;
    for (int32_t which = 0; which <= 1; ++which) {
        const TRect r = HandleRect(which);
        // The edges do not count: for a centre at x = 50, only 47 to 53 hit.
        if (r.Left < x && x < r.Right && r.Top < y && y < r.Bottom)
            return which;
    }
    return 2;
}
