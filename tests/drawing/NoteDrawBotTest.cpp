/*
 * Checks how a note is painted by comparing the text records that a recording canvas keeps of its
 * drawing calls. The fixture joins a project, that recorder, a zooming canvas on top of it and the
 * bot under test; a test places a note on the sheet, runs the bot and compares strings. Recorded
 * coordinates are device pixels, equal to sheet units unless a test sets a zoom. Caption
 * expectations count 6 units per character and 13 per line. The ghost tests at the end put a
 * second bot, which outlines dragged notes, on the same canvas.
 */
#include "drawing/NoteDrawBot.h"
#include "DrawingFixture.h"
#include "drawing/SelDrawBot.h"
#include "drawing/VCanvas.h"
#include "model/Errors.h"

#include <gtest/gtest.h>

namespace {

// Members are built in the order written, and that order matters: canvas refers to platform, bot
// points to canvas, and sheet comes from p.
struct NoteBotTest : ::testing::Test
{
    DrawingProject p;
    RecordingCanvas platform;
    TVCanvas canvas { platform };
    TNoteDrawBot bot { &canvas };
    TSheetItem *sheet = p.sheet(1000, 800);

    // Clears the recorded calls first, so the result and later callsOf queries cover this one
    // drawing. Bot settings such as Selected or outline mode are not reset here and carry over
    // from whatever the test set before.
    std::vector<std::string> drawNote(TNoteItem *note)
    {
        platform.calls.clear();
        bot.Note = note;
        bot.Sheet = sheet;
        bot.Draw();
        return platform.calls;
    }
};

TEST_F(NoteBotTest, MisuseRaisesInternalErrors)
{
    TNoteItem *note = p.note();
    bot.Sheet = sheet;
    try {
        bot.Draw();
        FAIL();
    } catch (const EInternalError &e) {
        EXPECT_STREQ(e.what(), "TNoteDrawBot: Members not initialized...");
    }
    // The sheet is still set from above. With the note added both members are there, but the note
    // was never placed on the sheet, so the second message is the one expected.
    bot.Note = note;
    try {
        bot.Draw();
        FAIL();
    } catch (const EInternalError &e) {
        EXPECT_STREQ(e.what(), "TNoteDrawBot: No Position...");
    }
}

TEST_F(NoteBotTest, UnplacedNoteDrawsNothing)
{
    TNoteItem *note = p.note();
    // One negative coordinate is enough to make a note unplaced: x is a valid 10 here.
    p.place(note, sheet, 10, -1);
    EXPECT_TRUE(drawNote(note).empty());
}

TEST_F(NoteBotTest, BoxIsFilledWithTheNoteColourAndOutlinedThin)
{
    // Zoom 200 doubles the box: 10,20 becomes 20,40, and the far corner 90,70 becomes 180,140. The
    // pen stays at width 1, so the outline does not grow with the zoom.
    canvas.SetZoom(200);
    TNoteItem *note = p.note("", 80, 50);
    p.place(note, sheet, 10, 20);
    const auto calls = drawNote(note);
    ASSERT_GE(calls.size(), 1u);
    EXPECT_EQ(calls[0], "Rectangle 20,40,180,140 pen 1 000000 solid copy brush 00FFFF solid");
    EXPECT_EQ(platform.brush.color, 0x00FFFF);
    EXPECT_EQ(platform.pen.mode, TPenMode::Copy);
}

// A note position and the start of the record expected for it. The trailing space in the text ends
// the last number, so 150 cannot match the beginning of 1500.
struct ClipCase
{
    int32_t x;
    int32_t y;
    const char *rectangle;
};

class NoteClipping : public NoteBotTest, public ::testing::WithParamInterface<ClipCase>
{
};

TEST_P(NoteClipping, BoxIsCutAtTheSheetEdge)
{
    TNoteItem *note = p.note("", 80, 50);
    p.place(note, sheet, GetParam().x, GetParam().y);
    // at(0) throws if nothing was recorded, which fails the test instead of reading past an empty
    // vector.
    EXPECT_EQ(drawNote(note).at(0).substr(0, std::string(GetParam().rectangle).size()),
        GetParam().rectangle);
}

// The sheet is 1000 x 800 and the note 80 x 50. At x = 950 the right side would be 1030 and is cut
// to 1000; at y = 760 the bottom would be 810 and is cut to 800.
INSTANTIATE_TEST_SUITE_P(Table, NoteClipping,
    ::testing::Values(ClipCase { 919, 100, "Rectangle 919,100,999,150 " }, // one short of the edge
        ClipCase { 920, 100, "Rectangle 920,100,1000,150 " }, // right edge on the edge
        ClipCase { 950, 100, "Rectangle 950,100,1000,150 " }, // cut, keeps height
        ClipCase { 100, 760, "Rectangle 100,760,180,800 " },
        ClipCase { 990, 790, "Rectangle 990,790,1000,800 " }));

TEST_F(NoteBotTest, AggregationNoteHasAShadowAndNoPictureOrLogo)
{
    TNoteItem *agg = p.aggregation(p.sheet(), "");
    agg->SetPictureFile("/pic.png");
    agg->SetLogoFile("/logo.png");
    // Both files are made available, so the missing StretchDraw calls below come from the kind of
    // note and not from absent images.
    platform.images = { "/pic.png", "/logo.png" };
    p.place(agg, sheet, 10, 20);
    const auto calls = drawNote(agg);
    ASSERT_GE(calls.size(), 2u);
    // The shadow is the box moved 5 right and 5 down and filled black. It has to come first, so
    // that the box painted next covers all but its right and bottom rim.
    EXPECT_EQ(calls[0], "Rectangle 15,25,95,75 pen 1 000000 solid copy brush 000000 solid");
    EXPECT_EQ(calls[1].substr(0, 25), "Rectangle 10,20,90,70 pen");
    EXPECT_TRUE(platform.callsOf("StretchDraw").empty());

    TNoteItem *plain = p.note("", 80, 50);
    plain->SetPictureFile("/pic.png");
    plain->SetLogoFile("/logo.png");
    p.place(plain, sheet, 10, 20);
    const auto plainCalls = drawNote(plain);
    EXPECT_EQ(platform.callsOf("Rectangle").size(), 1u);
    // The picture fills the box less 1 unit on each side. The logo is 32 x 32, starts at the same
    // inner corner (11 + 32 = 43, 21 + 32 = 53) and is drawn second, so it lies over the picture.
    EXPECT_EQ(platform.callsOf("StretchDraw"),
        (std::vector<std::string> {
            "StretchDraw 11,21,89,69 /pic.png", "StretchDraw 11,21,43,53 /logo.png" }));
}

TEST_F(NoteBotTest, MissingPictureDrawsNothing)
{
    TNoteItem *note = p.note("", 80, 50);
    note->SetPictureFile("/missing.png");
    p.place(note, sheet, 10, 20);
    drawNote(note);
    EXPECT_TRUE(platform.callsOf("StretchDraw").empty());
}

struct LogoCase
{
    int32_t width;
    int32_t height;
    int32_t cell;
    const char *call;
};

class LogoCells : public NoteBotTest, public ::testing::WithParamInterface<LogoCase>
{
};

// The expected places follow offset = 1 + index * (32 + gap), with gap = (size - 98) div 2, column
// = cell mod 3 and row = cell div 3. For 200 x 101 and cell 4 the gaps are 51 and 1, giving x =
// 100 + 84 and y = 200 + 34. In a note smaller than 98 the gap is negative and the cells overlap:
// width 80 puts column 2 at 1 + 2 * 23 = 47.
TEST_P(LogoCells, SitInAThreeByThreeGrid)
{
    TNoteItem *note = p.note("", GetParam().width, GetParam().height);
    note->SetLogoFile("/l");
    note->SetLogoCell(GetParam().cell);
    platform.images = { "/l" };
    p.place(note, sheet, 100, 200);
    drawNote(note);
    EXPECT_EQ(platform.callsOf("StretchDraw"), (std::vector<std::string> { GetParam().call }));
}

INSTANTIATE_TEST_SUITE_P(Table, LogoCells,
    ::testing::Values(LogoCase { 98, 98, 0, "StretchDraw 101,201,133,233 /l" },
        LogoCase { 98, 98, 1, "StretchDraw 133,201,165,233 /l" },
        LogoCase { 98, 98, 2, "StretchDraw 165,201,197,233 /l" },
        LogoCase { 98, 98, 8, "StretchDraw 165,265,197,297 /l" },
        LogoCase { 200, 101, 4, "StretchDraw 184,234,216,266 /l" },
        // (80 - 98) div 2 truncates toward zero: -9
        LogoCase { 80, 50, 5, "StretchDraw 147,209,179,241 /l" }));

TEST_F(NoteBotTest, CaptionThatFitsIsOneLineWithTheLinkCount)
{
    TSheetItem *other = p.sheet();
    TNoteItem *note = p.note("Idea", 80, 50);
    // The peer is never placed on a sheet; the links still count, one outgoing and one incoming,
    // which makes 2.
    TNoteItem *peer = p.note("Peer");
    p.place(note, sheet, 10, 20);
    TRelationItem *rel = p.relation();
    p.link(note, peer, other, rel); // links on other sheets count as well
    p.link(peer, note, sheet, rel);
    drawNote(note);
    // "Idea <2>" is 8 characters, 48 units, within 80 - 8.
    EXPECT_EQ(platform.callsOf("TextOut"),
        (std::vector<std::string> { "TextOut 13,23 \"Idea <2>\" Arial 11 brush 00FFFF clear" }));
}

/** The caption lines a note of that size draws, each as "x,y text". */
std::vector<std::string> captionLines(RecordingCanvas &platform)
{
    std::vector<std::string> lines;
    for (const auto &c : platform.callsOf("TextOut ")) {
        const size_t open = c.find('"');
        const size_t close = c.rfind('"');
        // In TextOut 13,23 "Idea <2>" the coordinates start at 8 and the opening quote is at 14,
        // so open - 9 = 5 characters give 13,23 without the space before the quote. Searching the
        // closing quote from the end keeps quotes inside the text.
        lines.push_back(c.substr(8, open - 9) + " " + c.substr(open + 1, close - open - 1));
    }
    return lines;
}

TEST_F(NoteBotTest, CaptionWrapsWordByWord)
{
    // avail = 72: 11 characters fit (66 < 72), 12 do not (72).
    TNoteItem *note = p.note("one two three four five", 80, 100);
    p.place(note, sheet, 0, 0);
    drawNote(note);
    // "one two three" would be 13 characters, 78 units, so the line breaks before "three". Wrapped
    // lines keep the space after their last word, and the link count wraps like another word.
    EXPECT_EQ(captionLines(platform),
        (std::vector<std::string> { "3,3 one two ", "3,16 three four ", "3,29 five <0> " }));
}

TEST_F(NoteBotTest, WordWiderThanTheBoxStandsAloneOnItsLine)
{
    TNoteItem *note = p.note("Extraordinarily long words", 80, 100);
    p.place(note, sheet, 0, 0);
    drawNote(note);
    // The first word needs 15 * 6 = 90 units, more than the 72 available, and is drawn uncut.
    // "long words <0>" would take 84, which sends the count to a third line.
    EXPECT_EQ(captionLines(platform),
        (std::vector<std::string> { "3,3 Extraordinarily ", "3,16 long words ", "3,29 <0> " }));
}

TEST_F(NoteBotTest, LinesBelowTheBoxAreDropped)
{
    // Height 30: bottom = Y + 31; lines of 13 at 3 and 16 end at 16 and 29.
    TNoteItem *note = p.note("aaaa bbbb cccc dddd eeee ffff gggg", 50, 30);
    p.place(note, sheet, 0, 0);
    drawNote(note);
    // With 50 - 8 = 42 units available, two four-letter words (54) never share a line. A third
    // line would run from 29 to 42, past the limit of 31.
    EXPECT_EQ(captionLines(platform), (std::vector<std::string> { "3,3 aaaa ", "3,16 bbbb " }));
}

TEST_F(NoteBotTest, NarrowNoteShowsNoCaptionText)
{
    // Width 8 leaves 8 - 8 = 0 units for text. The check accepts lines with empty text as well as
    // no lines at all.
    TNoteItem *note = p.note("Hi", 8, 200);
    p.place(note, sheet, 0, 0);
    drawNote(note);
    for (const auto &line : captionLines(platform))
        EXPECT_EQ(line.substr(line.find(' ')), " ");
}

TEST_F(NoteBotTest, SelectionIsADottedHatchedFrameWithFourCornerSquares)
{
    TNoteItem *note = p.note("", 80, 50);
    p.place(note, sheet, 10, 20);
    bot.Selected = true;
    drawNote(note);
    const auto rects = platform.callsOf("Rectangle");
    // One box, one hatched frame over it and four 7 x 7 corner squares, in that order.
    ASSERT_EQ(rects.size(), 6u);
    EXPECT_EQ(rects[1], "Rectangle 10,20,90,70 pen 1 FFFFFF dot copy brush 000000 bdiag");
    EXPECT_EQ(rects[2], "Rectangle 10,20,17,27 pen 1 000000 solid copy brush 000000 solid");
    EXPECT_EQ(rects[3].substr(0, 22), "Rectangle 10,63,17,70 ");
    EXPECT_EQ(rects[4].substr(0, 22), "Rectangle 83,20,90,27 ");
    EXPECT_EQ(rects[5].substr(0, 22), "Rectangle 83,63,90,70 ");
    // After the black squares the brush must be back at the note's own colour and style, since the
    // drawing leaves its state on the canvas.
    EXPECT_EQ(platform.brush.color, 0x00FFFF);
    EXPECT_EQ(platform.brush.style, TBrushStyle::Solid);
}

TEST_F(NoteBotTest, OutlineModeIsAnUnfilledWhiteXorBoxOnly)
{
    TNoteItem *note = p.note("Caption", 80, 50);
    note->SetPictureFile("/p");
    platform.images = { "/p" };
    p.place(note, sheet, 10, 20);
    bot.SetOutlineMode();
    const auto calls = drawNote(note);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "Rectangle 10,20,90,70 pen 1 FFFFFF solid xor brush none solid");
    // The pen must return to copy mode, or whatever is drawn next would be xored into the picture.
    EXPECT_EQ(platform.pen.mode, TPenMode::Copy);
}

TEST_F(NoteBotTest, NotesOutsideTheVisibleAreaAreSkipped)
{
    TNoteItem *note = p.note("x", 80, 50);
    p.place(note, sheet, 500, 500);
    platform.clip = { 0, 0, 400, 400 };
    EXPECT_TRUE(drawNote(note).empty());
    // The note starts at 500, so a visible area ending at 501 overlaps it by a single unit, which
    // is enough.
    platform.clip = { 0, 0, 501, 501 };
    EXPECT_FALSE(drawNote(note).empty());
    // A caption reaching right beyond its box keeps the note drawn.
    TNoteItem *wide = p.note("Extraordinarilylongwordthatgoesonandon", 40, 50);
    p.place(wide, sheet, 300, 100);
    // The box ends at 340, left of the visible area. The caption of 38 characters is 228 units
    // wide and reaches into it.
    platform.clip = { 360, 0, 800, 800 };
    EXPECT_FALSE(drawNote(wide).empty());
}

struct GhostTest : NoteBotTest
{
    TSelDrawBot sel { &canvas };
};

TEST_F(GhostTest, OutlineSpansTheDraggedNotesAndFollowsTheMouse)
{
    TNoteItem *a = p.note("a", 80, 50);
    TNoteItem *b = p.note("b", 20, 100);
    p.place(a, sheet, 10, 20);
    p.place(b, sheet, 200, 5);
    sel.Sheet = sheet;
    // The boxes span 10,5 to 220,105, hence 210 x 100. The grab offset is the mouse point less the
    // corner, 50 - 10 = 40 and 60 - 5 = 55, and later moves subtract it again: 60 - 40 = 20, 70 -
    // 55 = 15.
    sel.StartGhost({ a, b }, 50, 60);
    EXPECT_EQ(sel.GhostLeft, 10);
    EXPECT_EQ(sel.GhostTop, 5);
    EXPECT_EQ(sel.GhostWidth, 210);
    EXPECT_EQ(sel.GhostHeight, 100);
    EXPECT_EQ(sel.GrabDX, 40);
    EXPECT_EQ(sel.GrabDY, 55);
    EXPECT_TRUE(platform.calls.empty());
    sel.MoveGhost(60, 70);
    // A move draws two xor rectangles, at the new and at the previous place. Xoring the same
    // outline twice restores the pixels, so the drawing at the previous place removes an outline
    // already shown there.
    EXPECT_EQ(platform.calls,
        (std::vector<std::string> {
            "Rectangle 20,15,230,115 pen 1 FFFFFF solid xor brush FFFFFF clear",
            "Rectangle 10,5,220,105 pen 1 FFFFFF solid xor brush FFFFFF clear" }));
    EXPECT_EQ(platform.pen.mode, TPenMode::Copy);
    platform.calls.clear();
    sel.MoveGhost(60, 70); // same point: drawn away and back, the outline stays
    ASSERT_EQ(platform.calls.size(), 2u);
    EXPECT_EQ(platform.calls[0], platform.calls[1]);
    platform.calls.clear();
    sel.FlipGhost();
    EXPECT_EQ(platform.calls.size(), 1u);
}

TEST_F(GhostTest, MovingWithoutNotesIsMisuse)
{
    // The sheet alone is not enough: StartGhost has not supplied any notes.
    sel.Sheet = sheet;
    try {
        sel.MoveGhost(1, 1);
        FAIL();
    } catch (const EInternalError &e) {
        EXPECT_STREQ(e.what(), "TSelDrawBot: Members not initialized...");
    }
}

} // namespace
