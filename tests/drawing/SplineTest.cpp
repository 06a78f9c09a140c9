#include "DrawingFixture.h"
#include "drawing/AggSpline.h"
#include "drawing/QivSpline.h"
#include "model/Errors.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

TBSpline splineOf(std::initializer_list<std::pair<float, float>> points)
{
    TBSpline s;
    for (auto [x, y] : points)
        s.AddVertex({ x, y, 0 });
    return s;
}

TEST(BSpline, PassesThroughItsEnds)
{
    const TBSpline s = splineOf({ { 50, 30 }, { 40, 80 }, { 200, 130 }, { 150, 130 } });
    EXPECT_EQ(s.Evaluate(0.0f), (TVertex { 50, 30, 0 }));
    EXPECT_EQ(s.Evaluate(1.0f), (TVertex { 150, 130, 0 }));
    // Phantoms are the reflections of the second and the last but one vertex.
    EXPECT_EQ(s.GetVertex(0), (TVertex { 60, -20, 0 }));
    EXPECT_EQ(s.GetVertex(5), (TVertex { 100, 130, 0 }));
}

TEST(BSpline, KnownValuesToFourDecimals)
{
    const TBSpline s = splineOf({ { 50, 30 }, { 40, 80 }, { 200, 130 }, { 150, 130 } });
    const TVertex mid = s.Evaluate(0.5f);
    EXPECT_NEAR(mid.x, 119.1667, 5e-5);
    EXPECT_NEAR(mid.y, 103.9583, 5e-5);
    const TVertex early = s.Evaluate(1.0f / 150.0f);
    EXPECT_NEAR(early.x, 49.8002, 5e-5);
    EXPECT_NEAR(early.y, 31.0, 5e-5);
    const TBSpline line = splineOf({ { 0, 0 }, { 30, 0 }, { 60, 0 }, { 90, 0 } });
    EXPECT_EQ(line.Evaluate(0.5f), (TVertex { 45, 0, 0 }));
}

TEST(BSpline, RefusesTheHundredAndFirstVertexWithAMessage)
{
    RecordingMessages messages;
    TBSpline::SetMessageSink(&messages);
    TBSpline s;
    for (int i = 0; i < 100; ++i)
        s.AddVertex({ static_cast<float>(i), 0, 0 });
    EXPECT_TRUE(messages.shown.empty());
    s.AddVertex({ 500, 500, 0 });
    TBSpline::SetMessageSink(nullptr);
    EXPECT_EQ(s.VertexCount, 100);
    EXPECT_EQ(s.GetVertex(100), (TVertex { 99, 0, 0 }));
    EXPECT_EQ(s.GetVertex(101), (TVertex { 100, 0, 0 }));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "error Maximum number of vertices reached...");
}

TEST(BSpline, FewerThanTwoVerticesReadNothingStale)
{
    TBSpline s;
    EXPECT_EQ(s.Evaluate(0.5f), (TVertex {}));
    s.AddVertex({ 7, 8, 0 });
    EXPECT_EQ(s.Evaluate(0.3f), (TVertex { 7, 8, 0 }));
}

struct LinkOnSheet : ::testing::Test
{
    DrawingProject p;
    TSheetItem *sheet = p.sheet();
    TRelationItem *rel = p.relation();
    TNoteItem *from = p.note("from", 81, 50);
    TNoteItem *to = p.note("to", 40, 31);
    TLinkItem *link = nullptr;

    void SetUp() override
    {
        p.place(from, sheet, 10, 20);
        p.place(to, sheet, 300, 100);
        TLink rec = DefaultLink;
        rec.FromNote = from;
        rec.ToNote = to;
        rec.Sheet = sheet;
        rec.Relation = rel;
        rec.Handle1X = 30;
        rec.Handle1Y = -20;
        rec.Handle2X = -7;
        rec.Handle2Y = 11;
        rec.LineStyle = 0;
        link = p.links.AddLink(rec);
    }
};

TEST_F(LinkOnSheet, CurvedLinkPullsThroughItsHandles)
{
    TQivSpline s;
    s.Build(link, sheet);
    ASSERT_EQ(s.VertexCount, 4);
    // Centres: 10 + round(40.5) = 50, 20 + 25; 300 + 20, 100 + round(15.5) = 116.
    EXPECT_EQ(s.GetVertex(1), (TVertex { 50, 45, 0 }));
    EXPECT_EQ(s.GetVertex(2), (TVertex { 43, 56, 0 }));
    EXPECT_EQ(s.GetVertex(3), (TVertex { 350, 96, 0 }));
    EXPECT_EQ(s.GetVertex(4), (TVertex { 320, 116, 0 }));
}

TEST_F(LinkOnSheet, StraightLinkIgnoresTheHandles)
{
    link->SetLineStyle(1);
    TQivSpline s;
    s.Build(link, sheet);
    EXPECT_EQ(s.GetVertex(2), (TVertex { 51, 46, 0 }));
    EXPECT_EQ(s.GetVertex(3), (TVertex { 321, 117, 0 }));
}

TEST_F(LinkOnSheet, UsesTheLastPositionOfANoteOnTheSheet)
{
    p.place(from, sheet, 1000, 2000);
    TQivSpline s;
    s.Build(link, sheet);
    EXPECT_EQ(s.GetVertex(1), (TVertex { 1040, 2025, 0 }));
}

TEST_F(LinkOnSheet, NoPositionOfAnEndMeansNoCurve)
{
    TQivSpline s;
    s.Build(link, p.sheet());
    EXPECT_FALSE(s.IsBuilt());
    EXPECT_FALSE(s.NearCurve(0, 0, 100));
    EXPECT_EQ(s.HandleAt(0, 0), 2);
}

TEST_F(LinkOnSheet, HandleRectsAndTheirStrictInterior)
{
    TQivSpline s;
    s.Build(link, sheet);
    EXPECT_EQ(s.HandleRect(0), (TRect { 346, 92, 354, 100 }));
    EXPECT_EQ(s.HandleRect(1), (TRect { 39, 52, 47, 60 }));
    EXPECT_THROW(s.HandleRect(2), EInternalError);
    try {
        s.HandleRect(-1);
    } catch (const EInternalError &e) {
        EXPECT_STREQ(e.what(), "TQivSpline: No Valid Option...");
    }
    EXPECT_EQ(s.HandleAt(350, 96), 0);
    EXPECT_EQ(s.HandleAt(353, 99), 0);
    EXPECT_EQ(s.HandleAt(354, 96), 2); // exactly 4 away: on the edge, outside
    EXPECT_EQ(s.HandleAt(346, 96), 2);
    EXPECT_EQ(s.HandleAt(350, 92), 2);
    EXPECT_EQ(s.HandleAt(43, 56), 1);
    EXPECT_EQ(s.HandleAt(40, 53), 1);
    EXPECT_EQ(s.HandleAt(39, 56), 2);
}

TEST_F(LinkOnSheet, OverlappingHandlesFavourTheToNoteEnd)
{
    link->SetHandle1X(-272);
    link->SetHandle1Y(-60);
    // Vertex 3 = (320 - 272, 116 - 60) = (48, 56), vertex 2 = (43, 56).
    TQivSpline s;
    s.Build(link, sheet);
    EXPECT_EQ(s.HandleAt(46, 56), 0);
    EXPECT_EQ(s.HandleAt(45, 56), 0);
    EXPECT_EQ(s.HandleAt(44, 56), 1);
}

TEST(QivSpline, NearCurveSamples151PointsWithStrictSquareTolerance)
{
    int samples = 0;
    float last = 0;
    for (float t = 0.0f; t < 1.0f; t += TQivSpline::SampleStep) {
        ++samples;
        last = t;
    }
    EXPECT_EQ(samples, 151);
    EXPECT_LT(last, 1.0f);
    EXPECT_GT(last, 0.999f);

    DrawingProject p;
    TSheetItem *sheet = p.sheet();
    TNoteItem *a = p.note("a", 20, 20);
    TNoteItem *b = p.note("b", 20, 20);
    p.place(a, sheet, 90, 90); // centre (100, 100)
    p.place(b, sheet, 390, 90); // centre (400, 100)
    TLinkItem *link = p.link(a, b, sheet, p.relation());
    TQivSpline s;
    s.Build(link, sheet);
    // The curve starts at (100, 100): 3 units to the left is outside a tolerance of 3, 2 inside.
    EXPECT_FALSE(s.NearCurve(97, 100, 3));
    EXPECT_TRUE(s.NearCurve(98, 100, 3));
    EXPECT_TRUE(s.NearCurve(250, 102, 3));
    EXPECT_FALSE(s.NearCurve(250, 104, 3));
    EXPECT_FALSE(s.NearCurve(250, 96, 3));
    // The last sample lies just before the end, so the end itself is reached only within tol.
    EXPECT_TRUE(s.NearCurve(400, 100, 3));
    EXPECT_FALSE(s.NearCurve(403, 100, 3));
}

/** A point beside the middle of a gap between two samples of a long straight link. */
struct BetweenSamplesCase
{
    const char *name;
    int32_t across; // units above (negative) or below the line
    int32_t along; // units from the middle of the gap towards its end
    bool near;
};

/** A straight link between two 20 x 20 notes centred at the given points, and its samples. */
struct StraightLink
{
    DrawingProject p;
    TQivSpline spline;
    std::vector<TPoint> samples;

    StraightLink(TPoint from, TPoint to)
    {
        TSheetItem *sheet = p.sheet();
        TNoteItem *a = p.note("a", 20, 20);
        TNoteItem *b = p.note("b", 20, 20);
        p.place(a, sheet, from.X - 10, from.Y - 10);
        p.place(b, sheet, to.X - 10, to.Y - 10);
        spline.Build(p.link(a, b, sheet, p.relation()), sheet);
        for (const TBSpline::TWeights &w : TQivSpline::NearWeights()) {
            const TVertex v = spline.Evaluate(w);
            samples.push_back({ RoundHalfEven(v.x), RoundHalfEven(v.y) });
        }
    }
};

class NearLongLink : public ::testing::TestWithParam<BetweenSamplesCase>
{
};

TEST_P(NearLongLink, CountsTheLinesBetweenSamplesWithTheSameTolerance)
{
    // A straight link 4,000 units long: its samples lie about 27 units apart in the middle, so a
    // test of the samples alone misses most of each gap.
    StraightLink link({ 100, 100 }, { 4100, 100 });
    const std::vector<TPoint> &samples = link.samples;
    constexpr int32_t tol = 3;
    // A level gap between two samples with an even width, so that its middle is a whole unit.
    ASSERT_EQ(samples.size(), 151u);
    size_t gap = 75;
    while (gap + 1 < samples.size()
        && (samples[gap].Y != samples[gap + 1].Y || (samples[gap + 1].X - samples[gap].X) % 2 != 0
            || samples[gap + 1].X - samples[gap].X < 4 * tol))
        ++gap;
    ASSERT_LT(gap + 1, samples.size());
    const TPoint from = samples[gap], to = samples[gap + 1];
    const int32_t midX = (from.X + to.X) / 2;
    // Neither sample is within the tolerance of the middle.
    ASSERT_GE(midX - from.X, 2 * tol);

    const BetweenSamplesCase c = GetParam();
    EXPECT_EQ(link.spline.NearCurve(midX + c.along, from.Y + c.across, tol), c.near) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, NearLongLink,
    ::testing::Values(BetweenSamplesCase { "on the line", 0, 0, true },
        BetweenSamplesCase { "just inside above", -2, 0, true },
        BetweenSamplesCase { "just inside below", 2, 0, true },
        BetweenSamplesCase { "just outside above", -3, 0, false },
        BetweenSamplesCase { "just outside below", 3, 0, false },
        BetweenSamplesCase { "off the middle, inside", 2, 5, true },
        BetweenSamplesCase { "off the middle, outside", -3, -5, false }),
    [](const auto &info) {
        std::string name = info.param.name;
        for (char &ch : name)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(QivSpline, NearCurveAlongASlantedGapUsesTheSquareTolerance)
{
    // A slanted line between samples: a point is near when some point of the line lies within
    // the tolerance in both axes, as the square round a sample has it.
    StraightLink link({ 100, 100 }, { 3100, 3100 });
    const TQivSpline &s = link.spline;
    const std::vector<TPoint> &samples = link.samples;
    // The samples lie on the diagonal x = y; between two of them the line is the diagonal.
    const TPoint from = samples[75], to = samples[76];
    ASSERT_EQ(from.X, from.Y);
    ASSERT_EQ(to.X, to.Y);
    ASSERT_GE(to.X - from.X, 12);
    const int32_t m = (from.X + to.X) / 2;
    EXPECT_TRUE(s.NearCurve(m, m, 3));
    // (m + 5, m) is within 3 of (m + 2.5, m + 2.5) on the line in both axes; (m + 6, m) is 3
    // away from (m + 3, m + 3) at best.
    EXPECT_TRUE(s.NearCurve(m + 5, m, 3));
    EXPECT_FALSE(s.NearCurve(m + 6, m, 3));
    EXPECT_FALSE(s.NearCurve(m, m - 6, 3));
}

TEST(AggSpline, DrawsTheAbsentEndAtTheAggregationNote)
{
    DrawingProject p;
    TSheetItem *here = p.sheet();
    TSheetItem *there = p.sheet();
    TNoteItem *inside = p.note("inside");
    TNoteItem *local = p.note("local", 40, 40);
    TNoteItem *agg = p.aggregation(there);
    p.place(inside, there, 10, 10);
    p.place(local, here, 100, 100);
    p.place(agg, here, 500, 500);
    TLinkItem *out = p.link(local, inside, there, p.relation());
    TAggSpline s;
    s.Build(agg, out, here);
    EXPECT_EQ(s.AggregateNote, agg);
    EXPECT_EQ(s.GetVertex(1), (TVertex { 120, 120, 0 }));
    EXPECT_EQ(s.GetVertex(4), (TVertex { 540, 525, 0 }));
    TLinkItem *in = p.link(inside, local, there, p.relation());
    s.Build(agg, in, here);
    EXPECT_EQ(s.GetVertex(1), (TVertex { 540, 525, 0 }));
    EXPECT_EQ(s.GetVertex(4), (TVertex { 120, 120, 0 }));
}

} // namespace

namespace {

TEST(BSpline, KeptWeightsGiveExactlyTheDirectEvaluation)
{
    TBSpline s;
    s.AddVertex({ 12.5f, -7.25f, 0 });
    s.AddVertex({ 301.0f, 44.0f, 0 });
    s.AddVertex({ -80.0f, 913.0f, 0 });
    s.AddVertex({ 1234.0f, 56.0f, 0 });
    const auto check
        = [&](const std::vector<TBSpline::TWeights> &table, const std::vector<float> &ts) {
              ASSERT_EQ(table.size(), ts.size());
              for (size_t i = 0; i < ts.size(); ++i)
                  EXPECT_EQ(s.Evaluate(table[i]), s.Evaluate(ts[i])) << "t " << ts[i];
          };
    std::vector<float> curve, near, mark;
    for (int i = 0; i <= 150; ++i)
        curve.push_back(static_cast<float>(i) / 150);
    for (float t = 0.0f; t < 1.0f; t += TQivSpline::SampleStep)
        near.push_back(t);
    for (float t = 0.0f; t < 1.0f; t += 0.01f)
        mark.push_back(t);
    check(TQivSpline::CurveWeights(), curve);
    check(TQivSpline::NearWeights(), near);
    check(TQivSpline::StartMarkWeights(), mark);
    // Outside [0, 1] the direct evaluation still reads only vertices that exist.
    EXPECT_EQ(s.Evaluate(TBSpline::Weights(4, -0.2f)), s.Evaluate(-0.2f));
    EXPECT_EQ(s.Evaluate(TBSpline::Weights(4, 1.3f)), s.Evaluate(1.3f));
}

} // namespace
