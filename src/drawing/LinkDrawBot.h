#pragma once

#include "drawing/DrawBot.h"
#include "drawing/QivSpline.h"

#include "drawing/PlatformCanvas.h"
#include "drawing/VCanvas.h"

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>

class TAggSpline;
class TLinkItem;
class TPosItem;
class TSheetItem;

/** Paints a link curve with its start mark, its label and, when highlighted, its two handles. */
class TLinkDrawBot : public TDrawBot
{
public:
    explicit TLinkDrawBot(TVCanvas *canvas);

    void SetOutlineMode() override;
    void SetFullMode() override;
    /** Replaces the spline with a fresh one built for the link on the sheet. */
    void SetLink(TLinkItem *link, TSheetItem *sheet);
    /** As SetLink, with the two notes' boxes on the sheet already looked up. */
    void SetLink(TLinkItem *link, TSheetItem *sheet, const TNoteBox &from, const TNoteBox &to);
    /** Raises an internal error without a link. */
    void Draw() override;

    /**
     * MayShow for a curve within these bounds drawn with that pen width and, when a label is
     * shown, a label of that extent; the extent is asked for only when the curve alone is out of
     * sight. Lets a caller that kept a curve's bounds skip it without building it.
     */
    template <class LabelExtentOf>
    bool MayShowWithin(const TCurveBounds &bounds, int32_t lineWidth, LabelExtentOf labelExtent)
    {
        if (CurveMayShow(bounds, lineWidth, 0, 0))
            return true;
        if (!ShowLabel)
            return false;
        // The label is centred on a point of the curve; allow twice its measured extent.
        const TTextSize extent = labelExtent();
        return CurveMayShow(bounds, lineWidth, 2.0 * extent.Width + 8, 2.0 * extent.Height + 8);
    }
    /**
     * As MayShowWithin, against an area in sheet units (TVCanvas::CullAreaInSheet), for a curve
     * kept as its box and the boxes of its pieces: a long link that only passes by the area is
     * ruled out too. Lets a paint of a small area skip thousands of links cheaply.
     */
    template <class LabelExtentOf>
    bool MayShowIn(const TVCanvas::TSheetArea &area, const TCurveBounds &bounds,
        std::span<const TCurveBounds> pieces, int32_t lineWidth, LabelExtentOf labelExtent)
    {
        auto meets = [&](double dx, double dy) {
            return area.Meets(bounds, dx, dy)
                && std::any_of(pieces.begin(), pieces.end(),
                    [&](const TCurveBounds &piece) { return area.Meets(piece, dx, dy); });
        };
        const double margin = CurveMargin(lineWidth);
        if (meets(margin, margin))
            return true;
        if (!ShowLabel)
            return false;
        const TTextSize extent = labelExtent();
        return meets(margin + 2.0 * extent.Width + 8, margin + 2.0 * extent.Height + 8);
    }
    /** How far the pen, the handles and the start mark reach beyond a curve's points. */
    static double CurveMargin(int32_t lineWidth)
    {
        return std::max(lineWidth, 0) + StartMarkRadius + 6;
    }
    static constexpr int32_t StartMarkRadius = 4;
    /** The measured extent of a label, remembered for the current font and zoom. */
    TTextSize LabelExtent(const std::string &text);

    TLinkItem *Link = nullptr;
    TSheetItem *Sheet = nullptr;
    std::unique_ptr<TQivSpline> Spline;
    /**
     * The curve's points in sheet units, when the caller keeps them from an earlier
     * evaluation of the same spline; not owned. SetLink forgets them.
     */
    const TPoint *KeptPoints = nullptr;
    /**
     * Where the start mark's box begins and the curve's middle, in sheet units, when the caller
     * keeps them from an earlier drawing of the same curve; not owned. SetLink forgets them.
     */
    const TPoint *KeptStartMark = nullptr;
    const TVertex *KeptMiddle = nullptr;
    /**
     * With KeptPoints: the run of them outside which no segment reaches the visible area, so
     * that a small part of the sheet converts and walks only the points it may show.
     */
    struct TSpan
    {
        int32_t First = 0;
        int32_t Count = 0;
    };
    const TSpan *KeptSpan = nullptr;
    /**
     * The top-left corner of the start mark's box: the first point of the walk from the curve's
     * start that leaves the from-note's box (there is none without a position, hasBox false).
     */
    static TPoint StartMarkCorner(const TBSpline &spline, bool hasBox, const TNoteBox &box);

    bool ShowCurve = true;
    bool ShowStartMark = true;
    bool ShowExtra = true;
    bool ShowLabel = true;

protected:
    void PaintCurve(bool withHandles);
    void PaintStartMark();
    void PaintLabel();
    /** Whether the curve, its marks or its label can reach the visible area. */
    bool MayShow();
    std::string LabelText() const;
    /** Forgets the kept points, start mark and middle of the previous curve. */
    void ForgetKept();

private:
    /** The curve's box grown by the pen, the marks and the extra reach can meet the visible area.
     */
    bool CurveMayShow(const TCurveBounds &bounds, int32_t lineWidth, double extraX, double extraY);

    std::unordered_map<std::string, TTextSize> m_extents;
    TCanvasFont m_extentFont;
    double m_extentScale = 0;
};

/** Paints a link of which one end is drawn at the aggregation note standing for its sheet. */
class TAggLinkDrawBot : public TLinkDrawBot
{
public:
    explicit TAggLinkDrawBot(TVCanvas *canvas);

    void SetAggregate(TNoteItem *aggregationNote, TLinkItem *link, TSheetItem *sheet);
    /** As a link's, but never with handles. */
    void Draw() override;

    TNoteItem *AggregateNote = nullptr;

private:
    TAggSpline *m_aggSpline = nullptr; // the Spline, as the aggregation spline it is
};
