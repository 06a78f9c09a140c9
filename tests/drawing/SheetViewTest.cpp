/*
 * Checks a sheet view from the outside: the order in which it paints links and notes, and what its
 * hit tests and selection methods answer. The fixture's view paints through a zooming canvas into
 * a recorder, and paintOrder boils the recorded calls down to boxes and labels. Hit tests take
 * device pixels, which equal sheet units at the default zoom. Several tests change the view's
 * flags, highlight or selection between two paints, so the order of their statements matters. Two
 * tests near the end drive the link drawing bots directly, without the view.
 */
#include "drawing/SheetView.h"
#include "DrawingFixture.h"
#include "drawing/LinkDrawBot.h"
#include "drawing/VCanvas.h"
#include "model/Errors.h"

#include <gtest/gtest.h>

namespace {

// The view is declared last because it needs the sheet and the canvas, which in turn refers to
// platform; members are built in the order written.
struct SheetViewTest : ::testing::Test
{
    DrawingProject p;
    RecordingCanvas platform;
    TVCanvas canvas { platform };
    TSheetItem *sheet = p.sheet(2000, 2000);
    TSheetItem *other = p.sheet(2000, 2000);
    TRelationItem *rel = p.relation("leads to");
    TSheetView view { nullptr, sheet, &canvas };

    /** The notes and link labels painted, in order: "box <x>,<y>" and "label <text>". */
    std::vector<std::string> paintOrder()
    {
        platform.calls.clear();
        view.Paint();
        std::vector<std::string> order;
        for (const auto &c : platform.calls) {
            // A note's box is known by its yellow solid fill together with a thin black solid pen.
            // Selection frames, corner squares and the black shadow of an aggregation note have
            // other brushes and are passed over.
            if (c.rfind("Rectangle", 0) == 0 && c.find("00FFFF solid") != std::string::npos
                && c.find("pen 1 000000 solid copy") != std::string::npos) {
                const std::string coords = c.substr(10, c.find(' ', 10) - 10);
                // Keeps the text before the second comma: 100,100,180,150 becomes 100,100.
                order.push_back("box " + coords.substr(0, coords.find(',', coords.find(',') + 1)));
            } else if (c.rfind("TextOut", 0) == 0 && c.find(" <") == std::string::npos) {
                const size_t open = c.find('"');
                order.push_back("label " + c.substr(open + 1, c.rfind('"') - open - 1));
            }
        }
        return order;
    }
};

TEST_F(SheetViewTest, PaintsLinksThenNotesThenTheHighlightedLink)
{
    TNoteItem *a = p.note("a");
    TNoteItem *b = p.note("b");
    TNoteItem *c = p.note("c");
    p.place(a, sheet, 100, 100);
    p.place(b, sheet, 600, 100);
    p.place(c, sheet, 100, 600);
    TLinkItem *ab = p.link(a, b, sheet, p.relation("first"));
    p.link(b, c, sheet, p.relation("second"));
    p.link(c, a, sheet, p.relation("third"));
    EXPECT_EQ(paintOrder(),
        (std::vector<std::string> { "label first", "label second", "label third", "box 100,100",
            "box 600,100", "box 100,600" }));
    // Highlighting takes the link out of its normal turn and paints it after the notes. The other
    // two keep their order.
    view.HighlightLink(ab);
    EXPECT_EQ(paintOrder(),
        (std::vector<std::string> { "label second", "label third", "box 100,100", "box 600,100",
            "box 100,600", "label first" }));
    // Only the highlighted link shows handles: two filled 8 x 8 squares.
    const auto handles = platform.callsOf("FillRect");
    ASSERT_EQ(handles.size(), 2u);
    EXPECT_EQ(handles[0].substr(0, 26), "FillRect 137,122,145,130 b"); // from-note end, (141, 126)
    EXPECT_EQ(handles[1].substr(0, 26), "FillRect 637,122,645,130 b"); // to-note end
}

TEST_F(SheetViewTest, LinksAreDrawnInPoolOrderWhereverTheirNotesStand)
{
    TNoteItem *a = p.note("a");
    TNoteItem *b = p.note("b");
    TNoteItem *c = p.note("c");
    // Positions created out of link order: the links still come in pool order.
    p.place(c, sheet, 100, 600);
    p.place(b, sheet, 600, 100);
    p.place(a, sheet, 100, 100);
    p.link(c, a, sheet, p.relation("1"));
    p.link(a, b, sheet, p.relation("2"));
    p.link(b, c, sheet, p.relation("3"));
    p.link(a, c, sheet, p.relation("4"));
    const auto order = paintOrder();
    // Compares the first four entries only; the boxes that follow are not part of this check.
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 4),
        (std::vector<std::string> { "label 1", "label 2", "label 3", "label 4" }));
}

TEST_F(SheetViewTest, OverlappingNotesFirstCreatedIsBeneathAndFoundFirst)
{
    TNoteItem *under = p.note("under");
    TNoteItem *over = p.note("over");
    p.place(under, sheet, 100, 100);
    p.place(over, sheet, 120, 110);
    EXPECT_EQ(paintOrder(), (std::vector<std::string> { "box 100,100", "box 120,110" }));
    // The point 130,120 lies in both boxes. The hit test returns the note created first, although
    // the other one is painted over it; 190,120 lies in the second box alone.
    EXPECT_EQ(view.NoteAt(130, 120), under);
    EXPECT_EQ(view.NoteAt(190, 120), over);
}

TEST_F(SheetViewTest, UnplacedNotesAreNeitherDrawnNorFound)
{
    TNoteItem *hidden = p.note("hidden");
    p.place(hidden, sheet, -1, 100);
    TNoteItem *shown = p.note("shown");
    p.place(shown, sheet, 300, 300);
    p.link(hidden, shown, sheet, rel);
    EXPECT_EQ(paintOrder(), (std::vector<std::string> { "box 300,300" }));
    // Drawn at its stored position the hidden note would cover x from -1 to 78 and y from 100 to
    // 149, so both probes would hit it if the negative x were taken as a place.
    EXPECT_EQ(view.NoteAt(0, 110), nullptr);
    EXPECT_EQ(view.NoteAt(10, 110), nullptr);
    // The rectangle starts at -50 to take in the stored x of -1 as well; the hidden note must
    // still stay out of the selection.
    view.SelectInRect(-50, 0, 2000, 2000);
    EXPECT_EQ(view.SelectedNotes(), (std::vector<TNoteItem *> { shown }));
    EXPECT_EQ(view.LinkAt(200, 200), nullptr);
}

struct HitCase
{
    int32_t x;
    int32_t y;
    bool hit;
};

class NoteAtBoundary : public SheetViewTest, public ::testing::WithParamInterface<HitCase>
{
};

// The box spans 1960 to 2040 and 100 to 150. The left and top edges belong to it, the right and
// bottom ones do not: 2039,149 hits, 2040 and 150 miss.
TEST_P(NoteAtBoundary, FullBoxHalfOpen)
{
    TNoteItem *note = p.note("n", 80, 50);
    p.place(note, sheet, 1960, 100); // reaches past the sheet edge: hit test uses the full size
    EXPECT_EQ(view.NoteAt(GetParam().x, GetParam().y) == note, GetParam().hit);
}

INSTANTIATE_TEST_SUITE_P(Table, NoteAtBoundary,
    ::testing::Values(HitCase { 1960, 100, true }, HitCase { 1959, 100, false },
        HitCase { 2039, 149, true }, HitCase { 2040, 120, false }, HitCase { 2000, 150, false },
        HitCase { 2000, 99, false }));

TEST_F(SheetViewTest, LinkFromAnotherSheetCarriesAPrefixAndFollowsShowAllRelations)
{
    TNoteItem *a = p.note("a");
    TNoteItem *b = p.note("b");
    p.place(a, sheet, 100, 100);
    p.place(b, sheet, 600, 100);
    // Both notes stand on the viewed sheet, but the link belongs to the other one. That alone
    // gives it the prefix and ties its painting to ShowAllRelations.
    TLinkItem *foreign = p.link(a, b, other, rel);
    EXPECT_EQ(paintOrder(),
        (std::vector<std::string> { "label * leads to", "box 100,100", "box 600,100" }));
    view.ShowAllRelations = false;
    EXPECT_EQ(paintOrder(), (std::vector<std::string> { "box 100,100", "box 600,100" }));
    // Hit tests do not follow the menu item.
    EXPECT_EQ(view.LinkAt(400, 125), foreign);
    // The label is centred on the curve's middle with its unprefixed extent: 8 characters.
    view.ShowAllRelations = true;
    platform.calls.clear();
    view.Paint();
    // P(0.5) = (390.958, 125.958): round(390.958 - 48 / 2), round(125.958 - 13 / 2).
    EXPECT_EQ(platform.callsOf("TextOut 367,119 \"* leads to\"").size(), 1u);
}

// The tolerance is 3 pixels converted to sheet units and rounded: 3 / 0.8 = 3.75 gives 4 at zoom
// 80, and 3 / 0.4 = 7.5 gives 8 at zoom 40.
struct ToleranceCase
{
    int32_t zoom;
    int32_t tolerance;
};

class LinkAtTolerance : public SheetViewTest, public ::testing::WithParamInterface<ToleranceCase>
{
};

TEST_P(LinkAtTolerance, IsThreeDevicePixelsInSheetUnits)
{
    canvas.SetZoom(GetParam().zoom);
    EXPECT_EQ(canvas.ToSheet(3), GetParam().tolerance);
    TNoteItem *a = p.note("a", 20, 20);
    TNoteItem *b = p.note("b", 20, 20);
    p.place(a, sheet, 90, 990);
    // The notes are 20 x 20, so their centres, where the curve starts and ends, are 100,1000 and
    // 1400,1000.
    p.place(b, sheet, 1390, 990); // a horizontal line at y = 1000
    TLinkItem *link = p.link(a, b, sheet, rel, 0);
    link->SetHandle2X(100); // control points on the line: the curve is the line itself
    link->SetHandle2Y(0);
    link->SetHandle1X(-100);
    link->SetHandle1Y(0);
    // The curve starts exactly at (100, 1000); every device row up to 20 units away either
    // side is a hit exactly when it converts to less than the tolerance from the line.
    const int32_t dx = 100 * GetParam().zoom / 100;
    // Makes sure the device column converts back to exactly 100. If rounding moved it, the
    // distance to the curve's start would no longer be purely vertical.
    ASSERT_EQ(canvas.ToSheet(dx), 100);
    const int32_t centre = 1000 * GetParam().zoom / 100;
    // Goes 20 units plus two rows to either side, so that misses are tested too. At zoom 20 that
    // is 6 rows or 30 units, twice the tolerance of 15.
    const int32_t reach = 20 * GetParam().zoom / 100 + 2;
    int hits = 0;
    for (int32_t dy = centre - reach; dy <= centre + reach; ++dy) {
        // The comparison is strict: at zoom 100, row 1002 is 2 units away and hits, while row 1003
        // is 3 units away and misses.
        const bool near = std::abs(canvas.ToSheet(dy) - 1000) < GetParam().tolerance;
        EXPECT_EQ(view.LinkAt(dx, dy) == link, near) << "device y " << dy;
        hits += near;
    }
    // Guards against a loop that expected nothing but misses and would pass without finding the
    // link once.
    EXPECT_GT(hits, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, LinkAtTolerance,
    ::testing::Values(ToleranceCase { 100, 3 }, ToleranceCase { 80, 4 }, ToleranceCase { 60, 5 },
        ToleranceCase { 40, 8 }, ToleranceCase { 20, 15 }, ToleranceCase { 200, 2 }));

TEST_F(SheetViewTest, SelectInRectIsHalfOpenAndOrderFree)
{
    TNoteItem *inside = p.note("inside");
    TNoteItem *onRight = p.note("onRight");
    TNoteItem *onBottom = p.note("onBottom");
    TNoteItem *onLeft = p.note("onLeft");
    p.place(inside, sheet, 150, 150);
    p.place(onRight, sheet, 300, 150);
    p.place(onBottom, sheet, 150, 300);
    p.place(onLeft, sheet, 100, 100);
    // The rectangle's left and top edges count and its right and bottom ones do not: a note
    // starting at 100 is taken, notes starting at 300 are left out.
    view.SelectInRect(100, 100, 300, 300);
    const auto forward = view.SelectedNotes();
    // Needed because SelectInRect adds to the selection; without it the second call would prove
    // nothing about reversed corners.
    view.ClearSelection();
    view.SelectInRect(300, 300, 100, 100);
    EXPECT_EQ(view.SelectedNotes(), forward);
    EXPECT_EQ(forward, (std::vector<TNoteItem *> { inside, onLeft }));
    // The selection stays: selecting again adds nothing twice.
    view.SelectInRect(0, 0, 2000, 2000);
    // The two new notes are appended behind those already selected, so the list shows the order of
    // selection and not that of creation.
    EXPECT_EQ(
        view.SelectedNotes(), (std::vector<TNoteItem *> { inside, onLeft, onRight, onBottom }));
    EXPECT_TRUE(view.IsSelected(onBottom));
}

TEST_F(SheetViewTest, SelectInRectConvertsDevicePixels)
{
    canvas.SetZoom(50);
    TNoteItem *note = p.note("n");
    p.place(note, sheet, 400, 400);
    view.SelectInRect(0, 0, 200, 200); // 0..400 units: 400 is on the edge
    EXPECT_TRUE(view.SelectedNotes().empty());
    // Overlap is enough, a note need not lie inside the rectangle: 402 reaches 2 units into a note
    // that goes on to 480.
    view.SelectInRect(0, 0, 201, 201); // 402 units
    EXPECT_EQ(view.SelectedNotes(), (std::vector<TNoteItem *> { note }));
}

struct CornerCase
{
    int32_t x;
    int32_t y;
    int32_t corner;
};

class CornerAtTable : public SheetViewTest, public ::testing::WithParamInterface<CornerCase>
{
};

// The results are 0 for top left, 1 for top right, 2 for bottom left, 3 for bottom right and 4 for
// no corner. The box is 100 to 180 by 200 to 250, so x up to 106 counts as left and x from 174 as
// right, while 107 and 173 belong to neither. Points outside the box, such as 99 or 180, give 4
// however near they are.
TEST_P(CornerAtTable, SixUnitsAroundEachCorner)
{
    TNoteItem *note = p.note("n", 80, 50);
    p.place(note, sheet, 100, 200);
    EXPECT_EQ(view.CornerAt(GetParam().x, GetParam().y), GetParam().corner);
}

INSTANTIATE_TEST_SUITE_P(Table, CornerAtTable,
    ::testing::Values(CornerCase { 100, 200, 0 }, CornerCase { 106, 200, 0 },
        CornerCase { 107, 200, 4 }, CornerCase { 106, 206, 0 }, CornerCase { 179, 200, 1 },
        CornerCase { 174, 206, 1 }, CornerCase { 173, 200, 4 }, CornerCase { 100, 249, 2 },
        CornerCase { 106, 244, 2 }, CornerCase { 179, 249, 3 }, CornerCase { 140, 225, 4 },
        CornerCase { 99, 200, 4 }, CornerCase { 180, 249, 4 }));

TEST_F(SheetViewTest, HandlesBelongToTheHighlightedLinkOnly)
{
    TNoteItem *a = p.note("a", 20, 20);
    TNoteItem *b = p.note("b", 20, 20);
    p.place(a, sheet, 90, 90);
    p.place(b, sheet, 390, 90);
    TLinkItem *link = p.link(a, b, sheet, rel, 0); // handles at (150, 150) and (450, 150)
    // HandleAt answers 2 for no handle, 1 for the one at 150,150 and 0 for the one at 450,150.
    // Before a link is highlighted the point gives 2 even though a handle position is there.
    EXPECT_EQ(view.HandleAt(450, 150), 2);
    view.HighlightLink(link);
    EXPECT_EQ(view.HandleAt(450, 150), 0);
    EXPECT_EQ(view.HandleAt(150, 150), 1);
    // Four units right of the handle's middle is already outside its square.
    EXPECT_EQ(view.HandleAt(154, 150), 2);
    view.ShowAllRelations = false; // still a link of this sheet: drawn, so grabbable
    EXPECT_EQ(view.HandleAt(150, 150), 1);
    view.ClearHighlight();
    EXPECT_EQ(view.HandleAt(150, 150), 2);

    // Joins the same two notes with handles in the same places, so the different answers below
    // come from the link's sheet and the flag alone.
    TLinkItem *foreign = p.link(a, b, other, rel, 0);
    view.HighlightLink(foreign);
    EXPECT_EQ(view.HandleAt(150, 150), 2); // not drawn while only this sheet's links show
    view.ShowAllRelations = true;
    EXPECT_EQ(view.HandleAt(150, 150), 1);
}

TEST_F(SheetViewTest, PaintDropsDeletedSelectionAndHighlight)
{
    TNoteItem *a = p.note("a");
    TNoteItem *b = p.note("b");
    TPosItem *posA = p.place(a, sheet, 100, 100);
    p.place(b, sheet, 600, 100);
    TLinkItem *link = p.link(a, b, sheet, rel);
    view.SelectNote(a);
    view.SelectNote(b);
    // Selecting a note again neither adds it twice nor moves it behind the others.
    view.SelectNote(a);
    view.HighlightLink(link);
    EXPECT_EQ(view.SelectedNotes(), (std::vector<TNoteItem *> { a, b }));
    // Deletes the position and not the note. The selection is a list of positions, so this is what
    // makes the entry for the first note obsolete.
    posA->Delete();
    link->Delete();
    // The checks come after a paint because painting is what cleans up the selection and the
    // highlight.
    view.Paint();
    EXPECT_EQ(view.SelectedNotes(), (std::vector<TNoteItem *> { b }));
    EXPECT_EQ(view.HighlightedLink, nullptr);
}

TEST_F(SheetViewTest, SelectedNotesShowTheirMarks)
{
    TNoteItem *a = p.note("a");
    TNoteItem *b = p.note("b");
    p.place(a, sheet, 100, 100);
    p.place(b, sheet, 600, 100);
    view.SelectNote(b);
    view.Paint();
    const auto hatches = platform.callsOf("Rectangle");
    int marked = 0;
    for (const auto &c : hatches) {
        // The diagonal hatch belongs to the selection frame alone, so counting it counts the
        // marked notes.
        if (c.find("bdiag") != std::string::npos) {
            ++marked;
            EXPECT_EQ(c.substr(0, 25), "Rectangle 600,100,680,150");
        }
    }
    EXPECT_EQ(marked, 1);
}

TEST_F(SheetViewTest, AggregationLinksAreDrawnToTheNoteStandingForTheirSheet)
{
    TNoteItem *local = p.note("local");
    TNoteItem *inside = p.note("inside");
    TNoteItem *agg = p.aggregation(other, "Other");
    p.place(local, sheet, 100, 100);
    // This note stands for the whole other sheet. The note inside that sheet has no place on the
    // viewed one, so links to it end here instead.
    p.place(agg, sheet, 600, 600);
    p.place(inside, other, 10, 10);
    p.link(local, inside, other, p.relation("out"));
    p.link(inside, local, other, p.relation("in"));
    const auto order = paintOrder();
    // The inside note's outgoing links come before its incoming ones.
    EXPECT_EQ(order,
        (std::vector<std::string> { "label * in", "label * out", "box 100,100", "box 600,600" }));
    // Curves run between the two boxes' centres, the absent end at the aggregation note.
    ASSERT_EQ(platform.polylines.size(), 2u);
    // The first curve is "in", which runs from the inside note to the local one. It therefore
    // starts at the aggregation note's centre, 600 + 40 and 600 + 25, and ends at the local
    // note's, 140,125.
    EXPECT_EQ(platform.polylines[0].front(), (TPoint { 640, 625 }));
    EXPECT_EQ(platform.polylines[0].back(), (TPoint { 140, 125 }));
    EXPECT_EQ(platform.polylines[1].front(), (TPoint { 140, 125 }));
    // paintOrder clears the calls but not the polylines, so they are emptied here; otherwise the
    // final check would see the curves of the first paint.
    platform.polylines.clear();
    view.ShowAllRelations = false;
    EXPECT_EQ(paintOrder(), (std::vector<std::string> { "box 100,100", "box 600,600" }));
    EXPECT_TRUE(platform.polylines.empty());
}

TEST_F(SheetViewTest, LinksOutsideTheVisibleAreaAreNotDrawn)
{
    TNoteItem *a = p.note("a");
    TNoteItem *b = p.note("b");
    TNoteItem *c = p.note("c");
    p.place(a, sheet, 100, 100);
    p.place(b, sheet, 300, 100);
    p.place(c, sheet, 1500, 1500);
    p.link(a, b, sheet, p.relation("near"));
    // A link from a note to itself, far outside the visible 800 x 600. Neither its label nor the
    // note's box may appear.
    p.link(c, c, sheet, p.relation("far"));
    platform.clip = { 0, 0, 800, 600 };
    EXPECT_EQ(
        paintOrder(), (std::vector<std::string> { "label near", "box 100,100", "box 300,100" }));
}

TEST(LinkDrawBot, MisuseRaisesAnInternalError)
{
    RecordingCanvas platform;
    TVCanvas canvas(platform);
    TLinkDrawBot bot(&canvas);
    try {
        bot.Draw();
        FAIL();
    } catch (const EInternalError &e) {
        EXPECT_STREQ(e.what(), "TLinkDrawBot: Member not initialized...");
    }
    // The bot for aggregation links must refuse to draw as well; here only the type of the
    // exception is checked.
    TAggLinkDrawBot agg(&canvas);
    EXPECT_THROW(agg.Draw(), EInternalError);
}

TEST_F(SheetViewTest, LinkCurveStartMarkAndXorOutline)
{
    TNoteItem *a = p.note("a", 20, 20);
    TNoteItem *b = p.note("b", 20, 20);
    p.place(a, sheet, 90, 90);
    p.place(b, sheet, 390, 90);
    TLinkItem *link = p.link(a, b, sheet, rel);
    link->SetLineWidth(3);
    link->SetLineColor(0x0000FF);
    // Zoom 200 turns the centres 100,100 and 400,100 into 200,200 and 800,200, and the line width
    // 3 into a pen of 6.
    canvas.SetZoom(200);
    TLinkDrawBot bot(&canvas);
    bot.SetLink(link, sheet);
    bot.Draw();
    ASSERT_EQ(platform.polylines.size(), 1u);
    EXPECT_EQ(platform.polylines[0].size(), 151u);
    EXPECT_EQ(
        platform.callsOf("Polyline")[0], "Polyline 151 200,200 800,200 pen 6 0000FF solid copy");
    // The start mark sits where the curve leaves the from-note's box (x 110 is on its edge).
    const auto marks = platform.callsOf("Ellipse");
    ASSERT_EQ(marks.size(), 1u);
    // The mark is 16 pixels across, or 8 units, around 220,202. That is 110,101 in sheet units, on
    // the right edge of the from-note's box.
    EXPECT_EQ(marks[0].substr(0, 31), "Ellipse 212,194,228,210 pen 1 0");
    EXPECT_NE(marks[0].find("clear"), std::string::npos);

    // Both records are emptied, as curves are kept apart from the calls. In outline mode just the
    // curve may follow, with a white xor pen of width 1 in place of the link's own width and
    // colour, and without mark or label.
    platform.calls.clear();
    platform.polylines.clear();
    bot.SetOutlineMode();
    bot.Draw();
    ASSERT_EQ(platform.calls.size(), 1u);
    EXPECT_EQ(platform.calls[0], "Polyline 151 200,200 800,200 pen 1 FFFFFF solid xor");
}

} // namespace

namespace {

TEST_F(SheetViewTest, NoteWithTwoPositionsIsDrawnAtItsLastAndLinkedOnce)
{
    TNoteItem *twice = p.note("twice");
    // Inside this test the name other means this note and hides the fixture's second sheet.
    TNoteItem *other = p.note("other");
    p.place(twice, sheet, -1, -1);
    p.place(other, sheet, 600, 100);
    p.place(twice, sheet, 100, 400); // the last one is where the note stands
    p.link(twice, other, sheet, rel);
    // One box per position, both at the last position; the link once.
    EXPECT_EQ(paintOrder(),
        (std::vector<std::string> {
            "label leads to", "box 100,400", "box 600,100", "box 100,400" }));
    EXPECT_EQ(platform.polylines.size(), 1u);
    // The link starts at the centre of the last position, 100 + 40 and 400 + 25. The hit tests
    // below use that same position, so the first one, at -1,-1, does not make the note unplaced.
    EXPECT_EQ(platform.polylines[0].front(), (TPoint { 140, 425 }));
    EXPECT_EQ(view.NoteAt(120, 420), twice);
    EXPECT_EQ(view.CornerAt(100, 400), 0);
}

} // namespace
