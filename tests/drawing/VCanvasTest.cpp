/*
 * Checks how a canvas with a zoom and an origin turns sheet units into device pixels and back, and
 * what it passes on to the platform canvas. Every test wraps a RecordingCanvas in a TVCanvas, then
 * checks the numbers returned or the calls, pen, font and brush that the recorder kept. Two tables
 * drive the conversions and the pen widths, while the other tests work through zoom steps, shapes
 * and text at chosen zooms.
 */
#include "drawing/VCanvas.h"
#include "DrawingFixture.h"

#include <gtest/gtest.h>

namespace {

// The origin is in sheet units and is added before scaling, and only toDeviceX uses it. At zoom
// 200 with origin -100, 150 gives 300 for toDevice, (150 - 100) * 2 = 100 for toDeviceX and 150 /
// 2 = 75 for toSheet.
struct Conversion
{
    int32_t zoom;
    int32_t originX;
    int32_t value;
    int32_t toDevice;
    int32_t toDeviceX;
    int32_t toSheet;
};

class VCanvasConversion : public ::testing::TestWithParam<Conversion>
{
};

TEST_P(VCanvasConversion, RoundsHalvesToEven)
{
    const Conversion c = GetParam();
    RecordingCanvas platform;
    TVCanvas canvas(platform);
    canvas.SetZoom(c.zoom);
    canvas.OriginX = c.originX;
    EXPECT_EQ(canvas.ToDevice(c.value), c.toDevice);
    EXPECT_EQ(canvas.ToDeviceX(c.value), c.toDeviceX);
    EXPECT_EQ(canvas.ToSheet(c.value), c.toSheet);
}

// The two directions are not exact inverses: at zoom 80, 3 becomes 2 on the device, and 2 comes
// back as 2.
INSTANTIATE_TEST_SUITE_P(Table, VCanvasConversion,
    ::testing::Values(Conversion { 100, 0, 7, 7, 7, 7 }, Conversion { 100, 0, -13, -13, -13, -13 },
        Conversion { 80, 0, 5, 4, 4, 6 }, // 4.0; 6.25
        Conversion { 80, 0, 3, 2, 2, 4 }, // 2.4; 3.75
        Conversion { 80, 0, 2, 2, 2, 2 }, // 1.6; 2.5 goes to 2
        Conversion { 200, 0, 3, 6, 6, 2 }, // 1.5 goes to 2
        Conversion { 200, 0, 5, 10, 10, 2 }, // 2.5 goes to 2
        Conversion { 200, 0, 7, 14, 14, 4 }, // 3.5 goes to 4
        Conversion { 200, -100, 150, 300, 100, 75 },
        Conversion { 50, 0, 5, 2, 2, 10 }, // 2.5 goes to 2
        Conversion { 50, 0, 7, 4, 4, 14 }, // 3.5 goes to 4
        Conversion { 50, 0, -5, -2, -2, -10 }, // -2.5 goes to -2
        Conversion { 10, 0, 25, 2, 2, 250 },
        Conversion { 0, 0, 9, 0, 0, 9 })); // no scale: ToSheet unchanged

// A step that starts close to a limit lands exactly on it (9995 to 10000, 15 to 10), and a further
// step there changes nothing. The pen keeps a scale of its own, which has to follow the zoom.
TEST(VCanvas, ZoomStepsStayWithinLimits)
{
    RecordingCanvas platform;
    TVCanvas canvas(platform);
    EXPECT_EQ(canvas.Zoom, 100);
    EXPECT_DOUBLE_EQ(canvas.Scale, 1.0);
    canvas.SetZoom(9995);
    canvas.ZoomIn();
    EXPECT_EQ(canvas.Zoom, 10000);
    canvas.ZoomIn();
    EXPECT_EQ(canvas.Zoom, 10000);
    EXPECT_DOUBLE_EQ(canvas.Scale, 100.0);
    EXPECT_DOUBLE_EQ(canvas.VPen->Scale, 100.0);
    canvas.SetZoom(15);
    canvas.ZoomOut();
    EXPECT_EQ(canvas.Zoom, 10);
    canvas.ZoomOut();
    EXPECT_EQ(canvas.Zoom, 10);
    canvas.ZoomIn();
    EXPECT_EQ(canvas.Zoom, 20);
    EXPECT_DOUBLE_EQ(canvas.VPen->Scale, 0.2);
    // SetZoom itself applies no bounds.
    canvas.SetZoom(5);
    EXPECT_EQ(canvas.Zoom, 5);
}

struct PenWidth
{
    int32_t zoom;
    int32_t width;
    int32_t pixels;
};

class VPenWidth : public ::testing::TestWithParam<PenWidth>
{
};

TEST_P(VPenWidth, ScalesAndNeverGoesBelowOnePixel)
{
    RecordingCanvas platform;
    TVCanvas canvas(platform);
    canvas.SetZoom(GetParam().zoom);
    canvas.VPen->SetWidth(GetParam().width);
    EXPECT_EQ(platform.pen.width, GetParam().pixels);
}

// The minimum applies after scaling and rounding: width 1 at zoom 20 is 0.2, rounds to 0 and is
// raised to 1.
INSTANTIATE_TEST_SUITE_P(Table, VPenWidth,
    ::testing::Values(PenWidth { 20, 0, 1 }, PenWidth { 20, 1, 1 }, PenWidth { 200, 3, 6 },
        PenWidth { 100, 0, 1 }, PenWidth { 50, 5, 2 }, // 2.5 goes to 2
        PenWidth { 50, 7, 4 }, PenWidth { 10, -3, 1 }));

TEST(VCanvas, DrawingConvertsEveryCornerOnItsOwn)
{
    RecordingCanvas platform;
    TVCanvas canvas(platform);
    canvas.SetZoom(80);
    canvas.OriginX = 10;
    canvas.OriginY = -5;
    canvas.Rectangle(0, 5, 5, 8);
    canvas.Ellipse(1, 1, 2, 2);
    canvas.FillRect({ 0, 5, 5, 8 });
    canvas.MoveTo(3, 3);
    canvas.LineTo(-10, 5);
    ASSERT_EQ(platform.calls.size(), 5u);
    // Only the start of each entry is compared, since the rest does not concern the coordinates.
    // The left edge is (0 + 10) * 0.8 = 8 and the bottom (8 - 5) * 0.8 = 2.4.
    EXPECT_EQ(platform.calls[0].substr(0, 20), "Rectangle 8,0,12,2 p"); // 8, 0, 12, 2.4
    EXPECT_EQ(platform.calls[1].substr(0, 19), "Ellipse 9,-3,10,-2 "); // 8.8, -3.2, 9.6, -2.4
    EXPECT_EQ(platform.calls[2].substr(0, 19), "FillRect 8,0,12,2 b");
    EXPECT_EQ(platform.calls[3], "MoveTo 10,-2"); // 10.4, -1.6
    EXPECT_EQ(platform.calls[4].substr(0, 10), "LineTo 0,0");
}

TEST(VCanvas, TextOutDrawsArialAtZoomedNominalHeightAndRestoresTheFont)
{
    RecordingCanvas platform;
    TVCanvas canvas(platform);
    canvas.SetZoom(200);
    platform.font = { "MS Sans Serif", 11, 0x123456 };
    platform.brush.style = TBrushStyle::Solid;
    canvas.TextOut(10, 20, "Hello");
    ASSERT_EQ(platform.calls.size(), 1u);
    EXPECT_EQ(platform.calls[0], "TextOut 20,40 \"Hello\" Arial 22 brush FFFFFF clear");
    EXPECT_EQ(platform.font, (TCanvasFont { "MS Sans Serif", 11, 0x123456 }));
    // Unlike the font, the brush is not put back: it was solid before the call and stays clear
    // after it.
    EXPECT_EQ(platform.brush.style, TBrushStyle::Clear);
}

TEST(VCanvas, TextExtentsAreNominalPixelsInSheetUnits)
{
    RecordingCanvas platform;
    TVCanvas canvas(platform);
    canvas.SetZoom(80);
    // 5 characters of 6 pixels: 30 / 0.8 = 37.5, which goes to the even 38.
    EXPECT_EQ(canvas.TextWidth("Hello"), 38);
    EXPECT_EQ(canvas.TextHeight("Hello"), 16); // 13 / 0.8 = 16.25
    // Measuring for layout goes back to device pixels: about the nominal extent at every zoom.
    EXPECT_EQ(canvas.ToDevice(canvas.TextWidth("Hello")), 30);
}

} // namespace
