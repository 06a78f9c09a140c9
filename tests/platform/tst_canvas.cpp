#include "drawing/NoteDrawBot.h"
#include "drawing/VCanvas.h"
#include "model/Pools.h"
#include "platform/ImageCache.h"
#include "platform/QtCanvas.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <functional>
#include <initializer_list>

namespace {

// qRgb sets the alpha byte to 0xFF, and so does QImage::pixel() for an RGB32 image, so pixels can
// be compared with these as plain numbers.
const QRgb White = qRgb(255, 255, 255);
const QRgb Black = qRgb(0, 0, 0);

/** A picture with something in every pixel, so that inverting is visible anywhere. */
QImage patterned(int w, int h)
{
    // The factors wrap within a byte, so neighbouring pixels differ: at x = 7 red is 259 & 0xFF =
    // 3. A wrong offset or a missed pixel then shows up in a comparison.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 37) & 0xFF, (y * 53) & 0xFF, ((x + y) * 11) & 0xFF));
    }
    return image;
}

QImage filled(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    // QImage's constructor leaves the pixels uninitialised, so the fill must come before anything
    // is painted or compared.
    image.fill(colour);
    return image;
}

/** Fails where a drawing cut by a clip differs inside the clip from the drawing of the whole. */
void compareInsideClips(
    const std::function<QImage(const QRect *)> &draw, std::initializer_list<QRect> clips)
{
    const QImage whole = draw(nullptr);
    for (const QRect &clip : clips) {
        const QImage part = draw(&clip);
        for (int y = clip.top(); y <= clip.bottom(); ++y) {
            for (int x = clip.left(); x <= clip.right(); ++x) {
                if (part.pixel(x, y) != whole.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("pixel %1, %2 differs").arg(x).arg(y)));
            }
        }
    }
}

} // namespace

class TestCanvas : public QObject
{
    Q_OBJECT

private slots:
    // Rectangle(10, 10, 20, 15) has to cover columns 10 to 19 and rows 10 to 14. The one-pixel
    // frame lies on the outermost of these and the brush fills what is inside it, so (19, 14) is
    // still black and (20, 12) and (15, 15) stay white.
    void rectangleHasExclusiveRightAndBottomEdges()
    {
        QImage image = filled(40, 30, White);
        {
            // The inner block destroys the canvas and then the painter, which ends the painting
            // before the pixels are read.
            QPainter painter(&image);
            QtCanvas canvas(painter);
            canvas.Pen().SetColor(clBlack);
            // TColor keeps red in its lowest byte, the other way round from qRgb, so 0x0000FF has
            // to come out as qRgb(255, 0, 0).
            canvas.Brush().SetColor(0x0000FF); // red
            canvas.Rectangle(10, 10, 20, 15);
        }
        QCOMPARE(image.pixel(10, 10), Black);
        QCOMPARE(image.pixel(19, 14), Black);
        QCOMPARE(image.pixel(19, 12), Black);
        QCOMPARE(image.pixel(15, 12), qRgb(255, 0, 0));
        QCOMPARE(image.pixel(20, 12), White);
        QCOMPARE(image.pixel(15, 15), White);
        QCOMPARE(image.pixel(9, 12), White);
    }

    void xorWithAWhitePenInvertsAndTwiceRestores()
    {
        // Draws the same rectangle and polyline in either mode. Copy mode uses black, to mark the
        // covered pixels on white; Xor uses white, whose bits are all set, so that every colour
        // bit of a covered pixel flips.
        auto draw = [](QImage &image, TPenMode mode) {
            QPainter painter(&image);
            QtCanvas platform(painter);
            TVCanvas canvas(platform);
            canvas.VPen->SetMode(mode);
            canvas.VPen->SetColor(mode == TPenMode::Xor ? clWhite : clBlack);
            canvas.VPen->SetStyle(TPenStyle::Solid);
            // Without a fill only the lines are painted, so the pixels counted below belong to the
            // outline and the curve.
            canvas.Brush().SetColor(clNone);
            canvas.Rectangle(5, 5, 60, 40);
            const TPoint curve[] = { { 10, 70 }, { 50, 50 }, { 90, 75 }, { 115, 10 } };
            canvas.Polyline(curve, 4);
            canvas.VPen->SetMode(TPenMode::Copy);
        };
        // What the figure covers, drawn in copy mode.
        QImage mask = filled(120, 80, White);
        draw(mask, TPenMode::Copy);
        const QImage original = patterned(120, 80);
        // QImage shares its data until one copy is written to, so painting on this one leaves the
        // original as it was.
        QImage image = original;
        draw(image, TPenMode::Xor);
        // Every covered pixel is inverted exactly once, none cancelled at a corner or joint.
        int covered = 0;
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 120; ++x) {
                const bool inMask = mask.pixel(x, y) == Black;
                covered += inMask;
                // The mask 0x00FFFFFF leaves alpha alone: pixel (1, 0) of the pattern is
                // 0xFF25000B and has to become 0xFFDAFFF4.
                QCOMPARE(image.pixel(x, y),
                    inMask ? original.pixel(x, y) ^ 0x00FFFFFF : original.pixel(x, y));
            }
        }
        // Keeps the loop from passing on an almost empty mask: the 55 by 35 rectangle and the
        // curve together must cover more than 2 * 90 + 100 = 280 pixels.
        QVERIFY(covered > 2 * (55 + 35) + 100);
        // The bottom edge at 40 is exclusive, so the frame's last row is 39, and it has to run
        // without a gap from x = 5 to 59.
        for (int x = 5; x < 60; ++x)
            QCOMPARE(mask.pixel(x, 39), Black);
        QCOMPARE(mask.pixel(59, 5), Black);
        QCOMPARE(mask.pixel(60, 5), White);
        // Flipping the same bits a second time gives the first picture back, which holds only if
        // both passes cover the same pixels equally often.
        draw(image, TPenMode::Xor);
        QCOMPARE(image, original);
    }

    void hatchRisesFromBottomLeftWithoutBackground()
    {
        const QRgb yellow = qRgb(255, 255, 0);
        QImage image = filled(64, 64, yellow);
        {
            QPainter painter(&image);
            QtCanvas canvas(painter);
            canvas.Pen().SetColor(clWhite);
            canvas.Pen().SetStyle(TPenStyle::Dot);
            canvas.Brush().SetColor(clBlack);
            canvas.Brush().SetStyle(TBrushStyle::BDiagonal);
            canvas.Rectangle(0, 0, 64, 64);
        }
        int black = 0, kept = 0;
        // The outermost ring belongs to the dotted frame, so only pixels 1 to 62 are judged as
        // hatch.
        for (int y = 1; y < 63; ++y) {
            for (int x = 1; x < 63; ++x) {
                const QRgb p = image.pixel(x, y);
                // With two colours allowed, a blended edge or a background painted behind the
                // hatch fails at once.
                QVERIFY(p == Black || p == yellow);
                if (p == yellow) {
                    ++kept;
                    continue;
                }
                ++black;
                // Lines rise to the right: the pixel up and to the right is on the same line.
                if (x < 62 && y > 1)
                    QCOMPARE(image.pixel(x + 1, y - 1), Black);
            }
        }
        // 62 * 62 / 16 is 240, so more than about one pixel in sixteen must be hatched; the next
        // check keeps the hatch below half of the area.
        QVERIFY(black > 62 * 62 / 16);
        QVERIFY(kept > black);
        // The dotted frame alternates white and the background along its edge.
        QCOMPARE(image.pixel(0, 0), White);
        // The gap in the dotted pen shows the picture beneath, neither the pen's white nor the
        // brush's black.
        QCOMPARE(image.pixel(1, 0), yellow);
        QCOMPARE(image.pixel(2, 0), White);
    }

    // The two ways to leave out the fill are taken in turn: a Clear style with a real colour, and
    // a Solid style with clNone. In both the frame is still drawn, with the pen as the canvas
    // starts with it.
    void clearBrushAndNoColourLeaveTheInterior()
    {
        const QImage original = patterned(30, 30);
        for (const bool clear : { true, false }) {
            QImage image = original;
            QPainter painter(&image);
            QtCanvas canvas(painter);
            canvas.Brush().SetColor(clear ? 0x00FF00 : clNone);
            canvas.Brush().SetStyle(clear ? TBrushStyle::Clear : TBrushStyle::Solid);
            canvas.Rectangle(2, 2, 28, 28);
            // The painter is still in scope here, so it is ended by hand before the image is read.
            painter.end();
            QCOMPARE(image.pixel(2, 2), Black);
            QCOMPARE(image.pixel(15, 15), original.pixel(15, 15));
        }
    }

    void arialIsMetricCompatibleAndTextIsDrawn()
    {
        // The size limits below hold for this font. They depend on the system's font setup
        // replacing Arial with Liberation Sans, so this is checked first.
        QCOMPARE(
            QFontInfo(QFont(QStringLiteral("Arial"))).family(), QStringLiteral("Liberation Sans"));
        QImage image = filled(200, 60, White);
        QPainter painter(&image);
        QtCanvas platform(painter);
        TVCanvas canvas(platform);
        const TCanvasFont nominal = platform.Font();
        QCOMPARE(nominal.Height, 11);
        const int32_t width = canvas.TextWidth("Hello world");
        const int32_t height = canvas.TextHeight("Hello world");
        QVERIFY(width > 40 && width < 90);
        QVERIFY(height >= 11 && height <= 16);
        canvas.TextOut(20, 10, "Hello world");
        painter.end();
        // Measuring and drawing go through the platform canvas, whose font must be the same
        // afterwards as before.
        QCOMPARE(platform.Font(), nominal);
        int inked = 0;
        // A default QRect is empty, and uniting it with a 1 x 1 rectangle gives that rectangle, so
        // the first inked pixel needs no special case.
        QRect bounds;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != White) {
                    ++inked;
                    bounds |= QRect(x, y, 1, 1);
                }
            }
        }
        QVERIFY(inked > 30);
        // The glyph may begin up to two pixels right of the given x, but nothing may be painted to
        // the left of it or above the given y.
        QVERIFY(bounds.left() >= 20 && bounds.left() <= 22);
        QVERIFY(bounds.top() >= 10);
        QVERIFY(bounds.bottom() < 10 + 14);
    }

    void zoomedTextIsTaller()
    {
        // Counts the rows from the first inked one to the last. The scan runs downwards, so top is
        // set once and bottom moves on with each inked row.
        auto inkHeight = [](int zoom) {
            QImage image = filled(400, 200, White);
            QPainter painter(&image);
            QtCanvas platform(painter);
            TVCanvas canvas(platform);
            canvas.SetZoom(zoom);
            canvas.TextOut(5, 5, "Hg");
            painter.end();
            int top = -1, bottom = -1;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (image.pixel(x, y) != White) {
                        if (top < 0)
                            top = y;
                        bottom = y;
                    }
                }
            }
            return bottom - top + 1;
        };
        const int normal = inkHeight(100);
        const int doubled = inkHeight(200);
        // Three rows are left for rounding in the font: a normal height of 10 allows 17 to 23 at
        // double zoom.
        QVERIFY(doubled >= 2 * normal - 3 && doubled <= 2 * normal + 3);
    }

    void largeTextIsTheSameWhateverSmallTextWentBefore()
    {
        // Letters too large for Qt's glyph cache are drawn from outlines of the same FreeType
        // face the small sizes render their cached glyphs with, each at its fraction of a pixel:
        // a caption at a high zoom must land on the same pixels whichever small text this thread
        // rendered last, or a sheet tile painted on another thread shows a seam.
        auto textOut = [](QImage &image, int32_t height, const std::string &text) {
            QPainter painter(&image);
            QtCanvas platform(painter);
            platform.Brush().SetStyle(TBrushStyle::Clear);
            platform.SetFont({ "Arial", height, clBlack });
            platform.TextOut(4, 4, text);
        };
        auto large = [&] {
            QImage image = filled(560, 160, qRgb(255, 255, 0));
            textOut(image, 120, "Wolkig");
            return image;
        };
        const QImage first = large();
        QVERIFY(first != filled(560, 160, qRgb(255, 255, 0)));
        // Heights no other test draws, so their glyphs are rendered afresh, and texts whose last
        // letter falls at a quarter, a half and three quarters of a pixel.
        const std::pair<int32_t, std::string> smallTexts[]
            = { { 25, "Ti" }, { 15, "lll" }, { 17, "ll" } };
        for (const auto &[height, text] : smallTexts) {
            QImage scratch = filled(120, 40, White);
            textOut(scratch, height, text);
            const QImage again = large();
            int differing = 0;
            for (int y = 0; y < first.height(); ++y) {
                for (int x = 0; x < first.width(); ++x)
                    differing += again.pixel(x, y) != first.pixel(x, y);
            }
            QVERIFY2(differing == 0,
                qPrintable(QStringLiteral("%1 pixels differ after \"%2\" at %3 pixels")
                               .arg(differing)
                               .arg(QString::fromStdString(text))
                               .arg(height)));
        }
    }

    void clipBoundsFollowThePainter()
    {
        QImage image = filled(100, 50, White);
        QPainter painter(&image);
        QtCanvas canvas(painter);
        // Without a clip the bounds are the whole device. QRect takes a position and a size but
        // TRect holds edges, so the clip (10, 20, 30, 5) below reads as right 10 + 30 = 40 and
        // bottom 20 + 5 = 25.
        QCOMPARE(canvas.ClipBounds(), (TRect { 0, 0, 100, 50 }));
        painter.setClipRect(QRect(10, 20, 30, 5));
        QCOMPARE(canvas.ClipBounds(), (TRect { 10, 20, 40, 25 }));
    }

    void clippedPolylinesPaintTheSamePixelsInsideTheClip_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("xorMode");
        QTest::newRow("thin") << 1 << false;
        QTest::newRow("thin xor") << 1 << true;
        QTest::newRow("3 pixels") << 3 << false;
        QTest::newRow("8 pixels") << 8 << false;
        QTest::newRow("8 pixels xor") << 8 << true;
    }

    void clippedPolylinesPaintTheSamePixelsInsideTheClip()
    {
        // Long zigzags that leave the clip and come back, with their segments cut at the edges
        // and at every distance from them: inside the clip, only the segments that reach it may
        // be stroked, and the pixels must be those of the whole line.
        QFETCH(int, width);
        QFETCH(bool, xorMode);
        std::vector<std::vector<TPoint>> lines;
        uint32_t seed = 12345;
        auto next = [&seed](int bound) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(bound));
        };
        for (int l = 0; l < 40; ++l) {
            std::vector<TPoint> points;
            for (int i = 0; i < 60; ++i)
                points.push_back({ next(420) - 10, next(320) - 10 });
            lines.push_back(points);
        }
        auto draw = [&](const QRect *clip) {
            QImage image = patterned(400, 300);
            QPainter painter(&image);
            if (clip)
                painter.setClipRect(*clip);
            QtCanvas canvas(painter);
            canvas.Pen().SetWidth(width);
            canvas.Pen().SetMode(xorMode ? TPenMode::Xor : TPenMode::Copy);
            for (size_t l = 0; l < lines.size(); ++l) {
                canvas.Pen().SetColor(xorMode ? clWhite : static_cast<TColor>(l * 0x051A33));
                canvas.Polyline(lines[l].data(), static_cast<int32_t>(lines[l].size()));
            }
            return image;
        };
        compareInsideClips(draw,
            { QRect(150, 100, 40, 30), QRect(0, 0, 7, 300), QRect(391, 5, 9, 9),
                QRect(200, 290, 120, 10) });
    }

    void clippedPicturesPaintTheSamePixelsInsideTheClip()
    {
        // A picture stretched far, as at a high zoom, and cut by clips that start at every
        // distance from its left and top edges: a sheet tile shows the picture's pixels where
        // one painting of the whole puts them.
        const QtImage picture(patterned(40, 30));
        auto draw = [&](const QRect *clip) {
            QImage image = filled(600, 400, White);
            QPainter painter(&image);
            if (clip)
                painter.setClipRect(*clip);
            QtCanvas canvas(painter);
            canvas.StretchDraw({ -37, -23, -37 + 1187, -23 + 893 }, picture);
            canvas.StretchDraw({ 5, 7, 5 + 457, 7 + 331 }, picture);
            return image;
        };
        compareInsideClips(draw,
            { QRect(101, 0, 120, 400), QRect(480, 0, 120, 400), QRect(0, 233, 600, 97),
                QRect(313, 157, 61, 43) });
    }

    void noteBoxIsPaintedInItsColour()
    {
        // The three pools refer to each other, so they are all linked before anything is added to
        // them.
        TNotePool notes;
        TSheetPool sheets;
        TPosPool positions;
        notes.PositionPool = &positions;
        sheets.PositionPool = &positions;
        positions.NotePool = &notes;
        positions.SheetPool = &sheets;
        TSheetItem *sheet = sheets.AddSheet(DefaultSheet);
        TNoteItem *note = notes.AddNote(DefaultNote);
        TPosition pos = DefaultPosition;
        pos.Note = note;
        pos.Sheet = sheet;
        pos.X = 10;
        pos.Y = 10;
        // The bot below is given the note and the sheet but no coordinates; the place (10, 10) is
        // recorded in this position.
        positions.AddPosition(pos);

        QImage image = filled(120, 80, White);
        QPainter painter(&image);
        QtCanvas platform(painter);
        TVCanvas canvas(platform);
        TNoteDrawBot bot(&canvas);
        bot.Note = note;
        bot.Sheet = sheet;
        bot.Selected = true;
        bot.Draw();
        painter.end();
        QCOMPARE(image.pixel(10, 10), Black); // corner square
        QCOMPARE(image.pixel(16, 16), Black);
        // The box spans columns 10 to 89 and rows 10 to 59, so this is its last pixel and (90, 60)
        // lies just outside.
        QCOMPARE(image.pixel(89, 59), Black);
        QCOMPARE(image.pixel(90, 60), White); // outside the box
        int yellow = 0;
        // Row 45 is read between the side edges, 78 pixels, and each yellow one adds 1 to the sum.
        for (int x = 11; x < 89; ++x)
            yellow += image.pixel(x, 45) == qRgb(255, 255, 0);
        QVERIFY(yellow > 30); // the fill shows between the hatch lines
    }
};

// The Q_OBJECT class is defined in this source file, so the moc output has to be included here,
// after it.
QTEST_MAIN(TestCanvas)
#include "tst_canvas.moc"
