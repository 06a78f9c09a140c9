#include "platform/QtCanvas.h"

#include "platform/CodePage.h"
#include "platform/ImageCache.h"
#include "platform/WideLine.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygon>
#include <QStaticText>
#include <QtMath>

// The glyph offset Qt leaves on a FreeType face is cleared through Qt's font engines.
#include <private/qfont_p.h>
#include <private/qfontengine_p.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

constexpr int DotLength = 1; // dotted pens: one pixel on, one off
// Texts laid out and widths measured per font: enough for every caption and label of a large
// sheet, which would otherwise be laid out again at every paint.
constexpr size_t MaxKeptTexts = 65536;

/**
 * Qt renders a glyph into its glyph cache with the FreeType face moved by the glyph's fraction
 * of a pixel, and leaves the face moved. Glyphs too large for that cache are drawn from outlines
 * loaded through the same face, which the thread shares among all sizes of the font: they landed
 * moved by the fraction of whatever small glyph the thread rendered last, so a tile painted on
 * another thread than the rest came out a shade different at the edges of large letters.
 */
void clearGlyphOffset(const QFont &font)
{
    QFontEngine *engine = QFontPrivate::get(font)->engineForScript(QChar::Script_Common);
    if (engine && engine->type() == QFontEngine::Multi)
        engine = static_cast<QFontEngineMulti *>(engine)->engine(0);
    if (!engine || engine->type() != QFontEngine::Freetype)
        return;
    auto face = static_cast<FT_Face>(engine->handle());
    FT_Matrix matrix;
    FT_Vector offset;
    FT_Get_Transform(face, &matrix, &offset);
    if (offset.x != 0 || offset.y != 0)
        FT_Set_Transform(face, &matrix, nullptr);
}

/**
 * Whether Qt draws the glyphs of a font of that pixel size from outlines, as it does where they
 * would be too large for its glyph cache, which holds glyphs of up to 64 pixels unless the
 * environment says otherwise; only those glyphs need the face's offset cleared, and clearing it
 * takes a lock all threads share.
 */
bool drawnFromOutlines(int pixelSize, const QTransform &transform)
{
    static const double limit = [] {
        const int kept = qEnvironmentVariableIntValue("QT_MAX_CACHED_GLYPH_SIZE");
        return kept != 0 ? kept : 64;
    }();
    return double(pixelSize) * pixelSize * std::abs(transform.determinant()) >= limit * limit;
}

} // namespace

QtCanvas::QtCanvas(QPainter &painter, ImageCache *images)
    : m_painter(painter)
    , m_images(images ? images : &ImageCache::shared())
{
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    m_painter.setBackgroundMode(Qt::TransparentMode);
}

QtCanvas::~QtCanvas() = default;

QColor QtCanvas::toQColor(TColor color)
{
    const auto c = static_cast<uint32_t>(color);
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
        static_cast<int>((c >> 16) & 0xFF));
}

bool QtCanvas::brushPaints() const
{
    return m_brush.style != TBrushStyle::Clear && m_brush.color != clNone;
}

void QtCanvas::applyMode(TPenMode mode)
{
    m_painter.setCompositionMode(mode == TPenMode::Xor ? QPainter::RasterOp_SourceXorDestination
                                                       : QPainter::CompositionMode_SourceOver);
}

void QtCanvas::applyPen()
{
    if (!m_qtPenMade || m_qtPenWidth != m_pen.width || m_qtPenColor != m_pen.color
        || m_qtPenStyle != m_pen.style) {
        QPen pen(toQColor(m_pen.color));
        if (m_pen.width <= 1) {
            pen.setWidth(1);
            pen.setCosmetic(true);
            pen.setCapStyle(Qt::FlatCap);
        } else {
            pen.setWidth(m_pen.width);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
        }
        if (m_pen.style == TPenStyle::Dot)
            pen.setDashPattern({ DotLength, DotLength });
        m_qtPen = pen;
        m_qtPenMade = true;
        m_qtPenWidth = m_pen.width;
        m_qtPenColor = m_pen.color;
        m_qtPenStyle = m_pen.style;
    }
    m_painter.setPen(m_qtPen);
    applyMode(m_pen.mode);
}

const QBrush &QtCanvas::qtBrush(TColor color, TBrushStyle style)
{
    if (!m_qtBrushMade || m_qtBrushColor != color || m_qtBrushStyle != style) {
        const QColor qcolor = toQColor(color);
        m_qtBrush
            = style == TBrushStyle::BDiagonal ? QBrush(qcolor, Qt::BDiagPattern) : QBrush(qcolor);
        m_qtBrushMade = true;
        m_qtBrushColor = color;
        m_qtBrushStyle = style;
    }
    return m_qtBrush;
}

const QBrush &QtCanvas::bandBrush(TColor color)
{
    if (!m_bandBrushMade || m_bandColor != color) {
        m_bandBrush = QBrush(toQColor(color));
        m_bandBrushMade = true;
        m_bandColor = color;
    }
    return m_bandBrush;
}

void QtCanvas::applyBrush()
{
    if (!brushPaints()) {
        m_painter.setBrush(Qt::NoBrush);
        return;
    }
    m_painter.setBrush(qtBrush(m_brush.color, m_brush.style));
    m_painter.setBrushOrigin(0, 0);
}

void QtCanvas::drawRing(int32_t l, int32_t t, int32_t r, int32_t b)
{
    applyMode(m_pen.mode);
    if (m_pen.style == TPenStyle::Solid) {
        // Four bands that do not overlap: top, bottom, and the sides between them.
        QRect bands[4];
        int count = 0;
        bands[count++] = QRect(l, t, r - l, 1);
        if (b - 1 > t)
            bands[count++] = QRect(l, b - 1, r - l, 1);
        if (b - t > 2) {
            bands[count++] = QRect(l, t + 1, 1, b - t - 2);
            if (r - 1 > l)
                bands[count++] = QRect(r - 1, t + 1, 1, b - t - 2);
        }
        const QBrush &brush = bandBrush(m_pen.color);
        for (int i = 0; i < count; ++i)
            m_painter.fillRect(bands[i], brush);
        return;
    }
    const QColor colour = toQColor(m_pen.color);
    // Dots: walk the ring clockwise from the top-left pixel so that they run on round corners.
    std::vector<QPoint> points;
    points.reserve(static_cast<size_t>(2 * ((r - l) + (b - t))));
    for (int32_t x = l; x < r; ++x)
        points.emplace_back(x, t);
    for (int32_t y = t + 1; y < b; ++y)
        points.emplace_back(r - 1, y);
    if (b - 1 > t) {
        for (int32_t x = r - 2; x >= l; --x)
            points.emplace_back(x, b - 1);
    }
    if (r - 1 > l) {
        for (int32_t y = b - 2; y > t; --y)
            points.emplace_back(l, y);
    }
    std::vector<QPoint> dots;
    dots.reserve(points.size() / 2 + 1);
    for (size_t i = 0; i < points.size(); i += 2 * DotLength)
        dots.push_back(points[i]);
    QPen pen(colour);
    pen.setWidth(1);
    pen.setCosmetic(true);
    m_painter.setPen(pen);
    m_painter.drawPoints(dots.data(), static_cast<int>(dots.size()));
}

void QtCanvas::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const int32_t l = std::min(x1, x2), r = std::max(x1, x2);
    const int32_t t = std::min(y1, y2), b = std::max(y1, y2);
    if (r <= l || b <= t)
        return;
    const int32_t inset = std::max(m_pen.width, 1);
    if (brushPaints()) {
        // The interior only: under XOR a pixel painted by both fill and outline would cancel.
        const bool inside = r - l > 2 && b - t > 2;
        fillArea(inside ? QRect(l + 1, t + 1, r - l - 2, b - t - 2) : QRect(l, t, r - l, b - t),
            m_pen.mode);
    }
    if (inset <= 1) {
        drawRing(l, t, r, b);
    } else {
        applyPen();
        m_painter.setBrush(Qt::NoBrush);
        const int half = inset / 2;
        m_painter.drawRect(QRect(l + half, t + half, r - l - inset, b - t - inset));
    }
    applyMode(TPenMode::Copy);
}

void QtCanvas::FillRect(const TRect &rect)
{
    const int32_t l = std::min(rect.Left, rect.Right), r = std::max(rect.Left, rect.Right);
    const int32_t t = std::min(rect.Top, rect.Bottom), b = std::max(rect.Top, rect.Bottom);
    if (r <= l || b <= t || !brushPaints())
        return;
    fillArea(QRect(l, t, r - l, b - t), TPenMode::Copy);
}

void QtCanvas::fillArea(const QRect &area, TPenMode mode)
{
    applyMode(mode);
    if (m_brush.style == TBrushStyle::Solid) {
        // Filled without a pen: the painter keeps the pen it has, which the next text or line
        // most likely wants again.
        m_painter.fillRect(area, qtBrush(m_brush.color, m_brush.style));
        return;
    }
    applyBrush();
    m_painter.setPen(Qt::NoPen);
    m_painter.drawRect(area);
}

void QtCanvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const int32_t l = std::min(x1, x2), r = std::max(x1, x2);
    const int32_t t = std::min(y1, y2), b = std::max(y1, y2);
    if (r <= l || b <= t)
        return;
    applyPen();
    applyBrush();
    m_painter.drawEllipse(QRect(l, t, r - l - 1, b - t - 1));
    applyMode(TPenMode::Copy);
}

void QtCanvas::MoveTo(int32_t x, int32_t y)
{
    m_penPos = QPoint(x, y);
}

void QtCanvas::LineTo(int32_t x, int32_t y)
{
    const TPoint points[2] = { { m_penPos.x(), m_penPos.y() }, { x, y } };
    Polyline(points, 2);
}

void QtCanvas::Polyline(const TPoint *points, int32_t count)
{
    if (count <= 0)
        return;
    m_penPos = QPoint(points[count - 1].X, points[count - 1].Y);
    if (count < 2)
        return;
    // A wide pen is stroked with round joins and caps, which costs Qt's stroker an arc at every
    // point: a link crossing the sheet is 150 of them. The region such a stroke covers is the
    // union of its segments, each with a round cap, so only the segments that reach the visible
    // area need stroking; a run of them ends outside it, where a cap and a join look alike, and
    // inside it every segment and join is stroked as before. Dotted pens keep the whole line, as
    // their dots run on along it; a wide XOR line too, as it inverts what its runs share once.
    const bool cull
        = m_pen.style == TPenStyle::Solid && (m_pen.width <= 1 || m_pen.mode == TPenMode::Copy);
    TRect reach { INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2 };
    if (cull) {
        const TRect area = ClipBounds();
        const int32_t margin = std::max(m_pen.width, 1) / 2 + 2;
        reach
            = { area.Left - margin, area.Top - margin, area.Right + margin, area.Bottom + margin };
    }
    auto reaches = [&](const QPoint &a, const QPoint &b) {
        return std::max(a.x(), b.x()) >= reach.Left && std::min(a.x(), b.x()) <= reach.Right
            && std::max(a.y(), b.y()) >= reach.Top && std::min(a.y(), b.y()) <= reach.Bottom;
    };

    bool penSet = false;
    QPolygon run;
    run.reserve(count);
    auto flush = [&] {
        if (run.size() >= 2) {
            if (!penSet) {
                applyPen();
                m_painter.setBrush(Qt::NoBrush);
                penSet = true;
            }
            if (m_directBits && m_pen.width > 1 && m_pen.style == TPenStyle::Solid
                && m_pen.mode == TPenMode::Copy)
                drawWideLine(run);
            else
                m_painter.drawPolyline(run);
        }
        run.clear();
    };
    QPoint previous(points[0].X, points[0].Y);
    for (int32_t i = 1; i < count; ++i) {
        const QPoint p(points[i].X, points[i].Y);
        // Repeated points add nothing but a pixel drawn twice.
        if (p == previous)
            continue;
        if (!reaches(previous, p)) {
            flush();
        } else {
            if (run.isEmpty())
                run.append(previous);
            run.append(p);
        }
        previous = p;
    }
    flush();
    if (penSet)
        applyMode(TPenMode::Copy);
}

/**
 * The widths of texts in one font, measured by any thread and kept for all: a sheet painted in
 * tiles on several threads then shapes each caption word once, not once per thread. In shards,
 * so that threads seldom wait for each other.
 */
class QtCanvas::SharedWidths
{
public:
    /** The table of the font, made on first use; never destroyed, like the fonts. */
    static SharedWidths &Of(const std::string &name, int32_t height)
    {
        static std::mutex mutex;
        static auto *tables
            = new std::map<std::pair<std::string, int32_t>, std::unique_ptr<SharedWidths>>;
        const std::lock_guard lock(mutex);
        auto &table = (*tables)[std::make_pair(name, height)];
        if (!table)
            table = std::make_unique<SharedWidths>();
        return *table;
    }

    bool Find(const std::string &text, int &width)
    {
        Shard &shard = ShardOf(text);
        const std::lock_guard lock(shard.mutex);
        const auto found = shard.widths.find(text);
        if (found == shard.widths.end())
            return false;
        width = found->second;
        return true;
    }

    void Keep(const std::string &text, int width)
    {
        Shard &shard = ShardOf(text);
        const std::lock_guard lock(shard.mutex);
        if (shard.widths.size() > MaxKeptTexts / Shards)
            shard.widths.clear();
        shard.widths.emplace(text, width);
    }

private:
    static constexpr size_t Shards = 16;
    struct Shard
    {
        std::mutex mutex;
        std::unordered_map<std::string, int> widths;
    };
    Shard &ShardOf(const std::string &text)
    {
        return m_shards[std::hash<std::string> {}(text) % Shards];
    }
    std::array<Shard, Shards> m_shards;
};

QtCanvas::CachedFont &QtCanvas::cachedFont(const TCanvasFont &font)
{
    // Shared by every canvas of a thread, as a window makes a new one for each paint; parts of a
    // sheet painted on other threads keep their own, as fonts and laid-out texts are not to be
    // shared between threads. Never destroyed: the fonts must not outlive the application object
    // at exit.
    using Fonts = std::map<std::pair<std::string, int32_t>, std::unique_ptr<CachedFont>>;
    thread_local Fonts *fonts = new Fonts;
    auto key = std::make_pair(font.Name, font.Height);
    auto found = fonts->find(key);
    if (found != fonts->end())
        return *found->second;
    if (fonts->size() > 64)
        fonts->clear(); // every zoom step is a font height of its own
    QFont qfont(CodePage::toQString(font.Name));
    qfont.setStyleHint(QFont::SansSerif);
    qfont.setPixelSize(std::max(font.Height, 1));
    thread_local uint64_t serials = 0;
    const QFontMetrics metrics(qfont);
    auto cached = std::make_unique<CachedFont>(CachedFont { ++serials, qfont, metrics,
        metrics.height(), {}, &SharedWidths::Of(font.Name, font.Height), {} });
    return *fonts->emplace(key, std::move(cached)).first->second;
}

void QtCanvas::TextOut(int32_t x, int32_t y, const std::string &text)
{
    if (text.empty())
        return;
    CachedFont &font = cachedFont(m_font);
    // A laid-out text is kept per font: a repaint draws the same captions and labels again.
    auto found = font.texts.find(text);
    if (found == font.texts.end()) {
        if (font.texts.size() > MaxKeptTexts)
            font.texts.clear();
        QStaticText laidOut(CodePage::toQString(text));
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
        laidOut.prepare(QTransform(), font.font);
        found = font.texts.emplace(text, std::move(laidOut)).first;
    }
    if (brushPaints()) {
        // An opaque text background, as with a solid brush on the original platform.
        const QSizeF size = found->second.size();
        m_painter.fillRect(QRect(x, y, qCeil(size.width()), font.height), toQColor(m_brush.color));
    }
    if (m_painterFont != font.serial) {
        m_painter.setFont(font.font);
        m_painterFont = font.serial;
    }
    const TColor textColor = m_font.Color == clNone ? clBlack : m_font.Color;
    if (!m_textPenMade || m_textColor != textColor) {
        m_textPen = QPen(toQColor(textColor));
        m_textPenMade = true;
        m_textColor = textColor;
    }
    m_painter.setPen(m_textPen);
    applyMode(TPenMode::Copy);
    if (drawnFromOutlines(font.font.pixelSize(), m_painter.combinedTransform()))
        clearGlyphOffset(font.font);
    m_painter.drawStaticText(QPoint(x, y), found->second);
}

TTextSize QtCanvas::TextExtent(const std::string &text)
{
    // Caption layout measures the same words again and again; shaping them is the slow part.
    CachedFont &font = cachedFont(m_font);
    auto found = font.widths.find(text);
    if (found != font.widths.end())
        return { found->second, font.height };
    if (font.widths.size() > MaxKeptTexts)
        font.widths.clear();
    int width = 0;
    if (!font.shared->Find(text, width)) {
        width = font.metrics.horizontalAdvance(CodePage::toQString(text));
        font.shared->Keep(text, width);
    }
    font.widths.emplace(text, width);
    return { width, font.height };
}

void QtCanvas::StretchDraw(const TRect &r, const TPlatformImage &image)
{
    const int32_t l = std::min(r.Left, r.Right), right = std::max(r.Left, r.Right);
    const int32_t t = std::min(r.Top, r.Bottom), b = std::max(r.Top, r.Bottom);
    if (right <= l || b <= t)
        return;
    applyMode(TPenMode::Copy);
    const QRect target(l, t, right - l, b - t);
    const QImage &picture = static_cast<const QtImage &>(image).image();
    if (!drawSampled(target, picture))
        m_painter.drawImage(target, picture);
}

bool QtCanvas::drawSampled(const QRect &target, const QImage &picture)
{
    // Qt's scaler steps through the picture from the first pixel the clip lets through, by a
    // step rounded to 1/65536 pixel: a picture stretched far and cut by a tile's edge landed a
    // pixel off where one painting of the whole put it. Here each pixel takes the picture's
    // pixel under its centre, wherever the clip starts. Devices that keep the picture as it is
    // (PDF, SVG, printers) are given it whole.
    const QPaintDevice *device = m_painter.device();
    if (!device || device->devType() != QInternal::Image || picture.depth() != 32
        || picture.isNull() || target.size() == picture.size()
        || m_painter.worldTransform().type() > QTransform::TxTranslate)
        return false;
    const TRect bounds = ClipBounds();
    const QRect visible = target.intersected(
        QRect(QPoint(bounds.Left, bounds.Top), QPoint(bounds.Right - 1, bounds.Bottom - 1)));
    if (visible.isEmpty())
        return true;
    auto source = [](int offset, int length, int pictureLength) {
        return static_cast<int>((2 * static_cast<qint64>(offset) + 1) * pictureLength
            / (2 * static_cast<qint64>(length)));
    };
    std::vector<int> columns(static_cast<size_t>(visible.width()));
    for (int i = 0; i < visible.width(); ++i)
        columns[static_cast<size_t>(i)]
            = source(visible.left() + i - target.left(), target.width(), picture.width());
    // The part is sampled into a buffer the thread keeps, up to the size of a large tile: a
    // tile's part is too large for the allocator to hand out without fresh pages each time.
    constexpr size_t KeptPixels = 4 << 20;
    thread_local std::vector<QRgb> kept;
    std::vector<QRgb> once;
    const size_t width = static_cast<size_t>(visible.width());
    const size_t pixels = width * static_cast<size_t>(visible.height());
    std::vector<QRgb> &buffer = pixels <= KeptPixels ? kept : once;
    if (buffer.size() < pixels)
        buffer.resize(pixels);
    int previous = -1;
    for (int j = 0; j < visible.height(); ++j) {
        const int row = source(visible.top() + j - target.top(), target.height(), picture.height());
        QRgb *to = buffer.data() + static_cast<size_t>(j) * width;
        if (row == previous) {
            // Stretched, rows repeat: copied, not sampled again.
            std::copy(to - width, to, to);
            continue;
        }
        const auto *from = reinterpret_cast<const QRgb *>(picture.constScanLine(row));
        for (size_t i = 0; i < width; ++i)
            to[i] = from[columns[i]];
        previous = row;
    }
    const QImage part(reinterpret_cast<const uchar *>(buffer.data()), visible.width(),
        visible.height(), static_cast<qsizetype>(visible.width()) * 4, picture.format());
    m_painter.drawImage(visible.topLeft(), part);
    return true;
}

std::shared_ptr<const TPlatformImage> QtCanvas::LoadImage(const std::string &path)
{
    return m_images->load(path);
}

void QtCanvas::SetDirectTarget(QImage &image, const QRect &clip)
{
    // Pixels written as 0xAARRGGBB, opaque, into the image the painter paints on unmoved.
    const QImage::Format format = image.format();
    const bool fits = m_painter.device() == &image && m_painter.transform().isIdentity()
        && m_painter.opacity() == 1.0
        && (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
            || format == QImage::Format_ARGB32_Premultiplied)
        && image.rect().contains(clip);
    m_directBits = fits ? image.bits() : nullptr;
    m_directStride = image.bytesPerLine();
    m_directClip = clip;
}

void QtCanvas::drawWideLine(const QPolygon &line)
{
    const int count = static_cast<int>(line.size());
    if (WideLine::Handles(line.constData(), count, m_pen.width))
        WideLine::Fill({ m_directBits, m_directStride, m_directClip }, line.constData(), count,
            m_pen.width, toQColor(m_pen.color).rgb());
    else
        m_painter.drawPolyline(line);
}

TRect QtCanvas::ClipBounds() const
{
    QRect area;
    if (m_painter.hasClipping()) {
        area = m_painter.clipBoundingRect().toAlignedRect();
    } else if (const QPaintDevice *device = m_painter.device()) {
        area = m_painter.worldTransform().inverted().mapRect(
            QRect(0, 0, device->width(), device->height()));
    } else {
        return { INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2 };
    }
    return { area.left(), area.top(), area.right() + 1, area.bottom() + 1 };
}
