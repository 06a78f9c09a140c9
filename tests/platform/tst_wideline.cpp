// Wide lines drawn straight into the image must give the painter's pixels exactly: every test
// draws the same lines both ways, whole and cut into tiles, and compares every pixel.
#include "platform/QtCanvas.h"
#include "platform/WideLine.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int Size = 200;

/** A small generator of our own, the same sequence everywhere. */
struct TRandom
{
    uint64_t State;
    uint32_t Next(uint32_t bound)
    {
        State = State * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>((State >> 33) % bound);
    }
    double Unit() { return Next(1U << 20) / double(1U << 20); }
};

using TLine = std::vector<TPoint>;

/** A link's curve as the sheet draws it: a cubic through 151 points rounded to pixels. */
TLine Curve(TRandom &random, double scale)
{
    auto point = [&] { return QPointF(random.Unit() * Size, random.Unit() * Size); };
    const QPointF p0 = point(), p3 = point();
    const QPointF p1 = p0 + (point() - p0) * scale, p2 = p3 + (point() - p3) * scale;
    TLine line;
    for (int i = 0; i <= 150; ++i) {
        const double t = i / 150.0, s = 1 - t;
        const QPointF p = s * s * s * p0 + 3 * s * s * t * p1 + 3 * s * t * t * p2 + t * t * t * p3;
        line.push_back(
            { static_cast<int32_t>(std::lrint(p.x())), static_cast<int32_t>(std::lrint(p.y())) });
    }
    return line;
}

/** A walk of steps up to maxStep long, turning by up to maxTurn degrees at each point. */
TLine Walk(TRandom &random, double maxStep, double maxTurn)
{
    double x = Size / 2.0, y = Size / 2.0;
    double angle = random.Unit() * 2 * M_PI;
    TLine line { { static_cast<int32_t>(x), static_cast<int32_t>(y) } };
    const int steps = 2 + static_cast<int>(random.Next(40));
    for (int i = 0; i < steps; ++i) {
        angle += (random.Unit() * 2 - 1) * maxTurn * M_PI / 180;
        const double step = 1 + random.Unit() * (maxStep - 1);
        x = std::clamp(x + step * std::cos(angle), 10.0, Size - 10.0);
        y = std::clamp(y + step * std::sin(angle), 10.0, Size - 10.0);
        line.push_back(
            { static_cast<int32_t>(std::lrint(x)), static_cast<int32_t>(std::lrint(y)) });
    }
    return line;
}

/** The lines drawn one after another in their colours, by the painter or straight in. */
QImage Draw(const std::vector<TLine> &lines, const std::vector<int> &widths, bool direct, int tile)
{
    QImage image(Size, Size, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int top = 0; top < Size; top += tile) {
        for (int left = 0; left < Size; left += tile) {
            const QRect clip(left, top, tile, tile);
            QPainter painter(&image);
            painter.setClipRect(clip);
            QtCanvas canvas(painter);
            if (direct)
                canvas.SetDirectTarget(image, clip);
            for (size_t i = 0; i < lines.size(); ++i) {
                canvas.Pen().SetWidth(widths[i]);
                canvas.Pen().SetColor(static_cast<TColor>(0x101010 * (i % 15) + 0x3050));
                canvas.Polyline(lines[i].data(), static_cast<int32_t>(lines[i].size()));
            }
        }
    }
    return image;
}

int Differences(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    }
    return count;
}

} // namespace

class TestWideLine : public QObject
{
    Q_OBJECT

private slots:
    void matchesThePainter_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("turn");
        QTest::addColumn<int>("minWidth");
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<int>("tile");
        // Curves as links are drawn at low zooms (short steps) and high ones (long steps).
        QTest::newRow("curves, thin pens") << 0 << 1.0 << 0.0 << 2 << 5 << Size;
        QTest::newRow("curves, thin pens, tiles") << 0 << 1.0 << 0.0 << 2 << 5 << 64;
        QTest::newRow("curves, wide pens, tiles") << 0 << 2.0 << 0.0 << 2 << 16 << 48;
        QTest::newRow("straight lines") << 0 << 0.0 << 0.0 << 2 << 9 << 50;
        QTest::newRow("short steps") << 1 << 3.0 << 90.0 << 2 << 8 << Size;
        QTest::newRow("long steps, tiles") << 1 << 20.0 << 90.0 << 2 << 12 << 40;
        // Sharp turns and reversals, which the painter's joins draw its own way.
        QTest::newRow("sharp turns") << 1 << 12.0 << 180.0 << 2 << 8 << 60;
    }
    void matchesThePainter()
    {
        QFETCH(int, shape);
        QFETCH(double, size);
        QFETCH(double, turn);
        QFETCH(int, minWidth);
        QFETCH(int, maxWidth);
        QFETCH(int, tile);
        TRandom random { 0x9E3779B97F4A7C15ULL + static_cast<uint64_t>(shape * 1000 + tile) };
        for (int round = 0; round < 40; ++round) {
            std::vector<TLine> lines;
            std::vector<int> widths;
            for (int i = 0; i < 25; ++i) {
                lines.push_back(shape == 0 ? Curve(random, size) : Walk(random, size, turn));
                widths.push_back(minWidth + static_cast<int>(random.Next(maxWidth - minWidth + 1)));
            }
            const QImage painted = Draw(lines, widths, false, tile);
            const QImage direct = Draw(lines, widths, true, tile);
            QCOMPARE(Differences(painted, direct), 0);
        }
    }

    void linesItCannotTakeAreLeftToThePainter()
    {
        const QPoint gentle[] = { { 10, 10 }, { 20, 12 }, { 30, 20 } };
        QVERIFY(WideLine::Handles(gentle, 3, 2));
        QVERIFY(!WideLine::Handles(gentle, 3, 1)); // the cosmetic pen has a path of its own
        const QPoint reversing[] = { { 10, 10 }, { 20, 12 }, { 12, 11 } };
        QVERIFY(!WideLine::Handles(reversing, 3, 2));
        const QPoint far[] = { { 10, 10 }, { 1 << 23, 12 } };
        QVERIFY(!WideLine::Handles(far, 2, 2));
        // A repeated point is no turn.
        const QPoint repeated[] = { { 10, 10 }, { 20, 12 }, { 20, 12 }, { 30, 16 } };
        QVERIFY(WideLine::Handles(repeated, 4, 4));
    }
};

QTEST_MAIN(TestWideLine)
#include "tst_wideline.moc"
