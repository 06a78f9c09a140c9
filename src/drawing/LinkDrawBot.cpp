/*
 * Paints one link at a time: a polyline sampled from a spline, a start mark and a label at the
 * curve's middle. A Set call stores link and sheet, drops the kept results of the previous curve
 * and refills a reused spline; Draw then tests visibility and runs the enabled steps. A caller
 * that kept points, mark or middle assigns them between those two calls, and they replace the
 * sampling. The aggregation variant brings its own spline type and shares the painting steps.
 */
#include "drawing/LinkDrawBot.h"

#include "drawing/AggSpline.h"
#include "drawing/VCanvas.h"
#include "model/Errors.h"
#include "model/LinkItem.h"
#include "model/NoteItem.h"
#include "model/PosItem.h"
#include "model/RelationItem.h"
#include "model/SheetQueries.h"

#include <algorithm>
#include <cmath>

namespace {
// A curve has 150 segments and so 151 points; an array given as KeptPoints must hold that many.
constexpr int32_t CurveSegments = 150;
} // namespace

TLinkDrawBot::TLinkDrawBot(TVCanvas *canvas)
    : TDrawBot(canvas)
{
    TLinkDrawBot::SetFullMode();
}

void TLinkDrawBot::SetOutlineMode()
{
    // The base call also clears Selected, here and in SetFullMode, so a caller that wants handles
    // sets Selected after choosing the mode.
    TDrawBot::SetOutlineMode();
    ShowCurve = true;
    ShowStartMark = ShowExtra = ShowLabel = false;
}

void TLinkDrawBot::SetFullMode()
{
    TDrawBot::SetFullMode();
    ShowCurve = ShowStartMark = ShowExtra = ShowLabel = true;
}

void TLinkDrawBot::SetLink(TLinkItem *link, TSheetItem *sheet)
{
    // One spline is rebuilt for every link: a paint draws thousands of them.
    Link = link;
    Sheet = sheet;
    ForgetKept();
    if (!Spline)
        Spline = std::make_unique<TQivSpline>();
    Spline->Clear();
    if (link)
        Spline->Build(link, sheet);
}

void TLinkDrawBot::SetLink(
    TLinkItem *link, TSheetItem *sheet, const TNoteBox &from, const TNoteBox &to)
{
    Link = link;
    Sheet = sheet;
    ForgetKept();
    if (!Spline)
        Spline = std::make_unique<TQivSpline>();
    Spline->Build(link, sheet, from, to);
}

void TLinkDrawBot::Draw()
{
    // Checked first because MayShow and the painting steps dereference Link.
    if (!Link)
        throw EInternalError("TLinkDrawBot: Member not initialized...");
    if (!MayShow())
        return;
    // The curve goes first: it sets the pen mode, which PaintStartMark leaves as it finds it.
    if (ShowCurve)
        PaintCurve(true);
    if (ShowStartMark)
        PaintStartMark();
    if (ShowLabel)
        PaintLabel();
}

std::string TLinkDrawBot::LabelText() const
{
    // A link that lives on another sheet is marked: "owns" becomes "* owns".
    const std::string &name = Link->Relation()->Caption();
    return Link->Sheet() == Sheet ? name : "* " + name;
}

bool TLinkDrawBot::MayShow()
{
    if (!Spline || !Spline->IsBuilt())
        return true; // nothing of the curve is drawn; let the steps decide
    return MayShowWithin(
        Spline->CurveBounds(), Link->LineWidth(), [&] { return LabelExtent(LabelText()); });
}

bool TLinkDrawBot::CurveMayShow(
    const TCurveBounds &bounds, int32_t lineWidth, double extraX, double extraY)
{
    // For line width 3 the margin is 3 + 4 + 6 = 13, so a curve starting at x = 100 is tested from
    // 87. A label 40 wide adds 88 and moves that to -1.
    const double margin = CurveMargin(lineWidth);
    const double dx = margin + extraX;
    const double dy = margin + extraY;
    return Canvas->MayShow({ RoundHalfEven(bounds.MinX - dx), RoundHalfEven(bounds.MinY - dy),
        RoundHalfEven(bounds.MaxX + dx), RoundHalfEven(bounds.MaxY + dy) });
}

TTextSize TLinkDrawBot::LabelExtent(const std::string &text)
{
    // Relation names repeat across thousands of links; measure each once per font and zoom.
    const TCanvasFont font = Canvas->Canvas->Font();
    // The map is keyed by text alone, so its entries hold for one font and scale only.
    if (!(font == m_extentFont) || m_extentScale != Canvas->Scale) {
        m_extents.clear();
        m_extentFont = font;
        m_extentScale = Canvas->Scale;
    }
    auto found = m_extents.find(text);
    if (found != m_extents.end())
        return found->second;
    if (m_extents.size() > 1024)
        m_extents.clear();
    const TTextSize extent { Canvas->ToDevice(Canvas->TextWidth(text)),
        Canvas->ToDevice(Canvas->TextHeight(text)) };
    m_extents.emplace(text, extent);
    // Returned by value: PaintLabel holds one extent while asking for a second, and that call may
    // clear the map.
    return extent;
}

void TLinkDrawBot::PaintCurve(bool withHandles)
{
    TVPen &pen = *Canvas->VPen;
    pen.SetWidth(Link->LineWidth());
    if (XorMode) {
        pen.SetWidth(0);
        pen.SetColor(clWhite);
        pen.SetMode(TPenMode::Xor);
    } else {
        pen.SetColor(Link->LineColor());
        pen.SetMode(TPenMode::Copy);
    }
    if (!Spline || !Spline->IsBuilt())
        return;
    TPoint points[CurveSegments + 1];
    if (!KeptPoints) {
        const auto &weights = TQivSpline::CurveWeights();
        for (int32_t i = 0; i <= CurveSegments; ++i) {
            const TVertex p = Spline->Evaluate(weights[static_cast<size_t>(i)]);
            points[i] = { RoundHalfEven(p.x), RoundHalfEven(p.y) };
        }
    }
    const TPoint *drawn = KeptPoints ? KeptPoints : points;
    // A dash pattern restarts where a polyline begins, so other pen styles take the whole curve,
    // as does XOR drawing. A span with First 40 and Count 11 strokes the ten segments between
    // points 40 and 50.
    if (KeptPoints && KeptSpan && !XorMode && pen.Pen->Style() == TPenStyle::Solid) {
        // A solid line is stroked only along the segments that reach the visible area: leaving
        // out those that cannot changes no pixel. The pen ends at the curve's end all the same.
        Canvas->Polyline(drawn + KeptSpan->First, KeptSpan->Count);
        Canvas->MoveTo(drawn[CurveSegments].X, drawn[CurveSegments].Y);
    } else {
        Canvas->Polyline(drawn, CurveSegments + 1);
    }
    if (!Selected || !withHandles)
        return;
    pen.SetWidth(0);
    pen.SetColor(clBlack);
    pen.SetMode(TPenMode::Copy);
    Canvas->Brush().SetStyle(TBrushStyle::Solid);
    Canvas->Brush().SetColor(clBlack);
    // Real vertices count from 1, since 0 is a phantom. The handle lines join 2 to 1 and 3 to 4,
    // so the spline needs four real vertices.
    auto vertex = [&](int32_t i) {
        const TVertex v = Spline->GetVertex(i);
        return TPoint { RoundHalfEven(v.x), RoundHalfEven(v.y) };
    };
    Canvas->FillRect(Spline->HandleRect(1));
    Canvas->MoveTo(vertex(2).X, vertex(2).Y);
    Canvas->LineTo(vertex(1).X, vertex(1).Y);
    Canvas->FillRect(Spline->HandleRect(0));
    Canvas->MoveTo(vertex(3).X, vertex(3).Y);
    Canvas->LineTo(vertex(4).X, vertex(4).Y);
}

TPoint TLinkDrawBot::StartMarkCorner(const TBSpline &spline, bool hasBox, const TNoteBox &box)
{
    TVertex p;
    // Stops at the first sample outside the box. A point on the edge counts as outside: with X 10
    // and Width 50, only 11 to 59 are inside. If no sample leaves the box, or there is no box, the
    // last sample is used.
    for (const TBSpline::TWeights &weights : TQivSpline::StartMarkWeights()) {
        p = spline.Evaluate(weights);
        if (hasBox) {
            const int32_t x = RoundHalfEven(p.x);
            const int32_t y = RoundHalfEven(p.y);
            const bool inside
                = box.X < x && x < box.X + box.Width && box.Y < y && y < box.Y + box.Height;
            if (!inside)
                break;
        }
    }
    return { RoundHalfEven(p.x - StartMarkRadius), RoundHalfEven(p.y - StartMarkRadius) };
}

void TLinkDrawBot::PaintStartMark()
{
    if (!Spline || !Spline->IsBuilt())
        return;
    TPoint corner;
    if (KeptStartMark) {
        corner = *KeptStartMark;
    } else {
        const TNoteItem *from = Link->FromNote();
        // The position is null when the from-note is not placed on this sheet; the box is then
        // never read.
        const TPosItem *pos = SheetQueries::PositionOf(from, Sheet);
        corner
            = StartMarkCorner(*Spline, pos != nullptr, pos ? TNoteBox::Of(from, pos) : TNoteBox {});
    }
    TVPen &pen = *Canvas->VPen;
    pen.SetWidth(0);
    pen.SetColor(clBlack);
    Canvas->Brush().SetStyle(TBrushStyle::Clear);
    const TRect box { corner.X, corner.Y, corner.X + 2 * StartMarkRadius,
        corner.Y + 2 * StartMarkRadius };
    // A part of the sheet painted on its own skips the marks out of its sight; the pen and brush
    // are left as the drawing would leave them.
    if (Canvas->MayShow(box))
        Canvas->Ellipse(box.Left, box.Top, box.Right, box.Bottom);
}

void TLinkDrawBot::PaintLabel()
{
    if (!Spline || !Spline->IsBuilt())
        return;
    const TVertex p = KeptMiddle ? *KeptMiddle : Spline->Evaluate(0.5f);
    const std::string text = LabelText();
    const TTextSize extent = LabelExtent(text);
    // Equal lengths mean that no prefix was added, which saves a second lookup.
    const std::string &name = Link->Relation()->Caption();
    // Measured without the prefix: the name alone is centred on the curve.
    const TTextSize named = text.size() == name.size() ? extent : LabelExtent(name);
    const double w = named.Width;
    const double h = named.Height;
    // A name 40 wide at p.x = 200 starts at 180. A prefixed text starts there too and reaches
    // further right, so the visibility test uses the full extent.
    const int32_t x = RoundHalfEven(p.x - w / 2);
    const int32_t y = RoundHalfEven(p.y - h / 2);
    if (!Canvas->MayShow(TextReach(x, y, extent))) {
        Canvas->Brush().SetStyle(TBrushStyle::Clear); // as TextOut leaves it
        return;
    }
    Canvas->TextOut(x, y, text);
}

// The kept pointers refer to the caller's data for one curve; left in place, they would draw the
// old curve for the new link.
void TLinkDrawBot::ForgetKept()
{
    KeptPoints = nullptr;
    KeptStartMark = nullptr;
    KeptMiddle = nullptr;
    KeptSpan = nullptr;
}

TAggLinkDrawBot::TAggLinkDrawBot(TVCanvas *canvas)
    : TLinkDrawBot(canvas)
{ }

void TAggLinkDrawBot::SetAggregate(TNoteItem *aggregationNote, TLinkItem *link, TSheetItem *sheet)
{
    ForgetKept();
    AggregateNote = aggregationNote;
    Link = link;
    Sheet = sheet;
    // Spline owns the object and m_aggSpline is a second, typed pointer to it, needed to call the
    // aggregation Build. Replacing Spline afterwards would leave m_aggSpline dangling.
    if (!m_aggSpline) {
        auto spline = std::make_unique<TAggSpline>();
        m_aggSpline = spline.get();
        Spline = std::move(spline);
    }
    m_aggSpline->Clear();
    if (link && aggregationNote)
        m_aggSpline->Build(aggregationNote, link, sheet);
}

void TAggLinkDrawBot::Draw()
{
    if (!Link)
        throw EInternalError("TLinkDrawBot: Member not initialized...");
    if (!MayShow())
        return;
    // False keeps the handles away even when Selected is set.
    if (ShowCurve)
        PaintCurve(false);
    if (ShowStartMark)
        PaintStartMark();
    if (ShowLabel)
        PaintLabel();
}
