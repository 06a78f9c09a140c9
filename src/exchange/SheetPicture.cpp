/*
 * Draws a sheet with a TSheetView onto a QPainter and saves the result as PNG, SVG or PDF. The
 * options are first turned into a rectangle of device pixels, and paint shifts the drawing so that
 * this rectangle starts at the painter's origin. A PNG is drawn band by band into an image in
 * memory, and the file is opened only when that is done; SVG and PDF are drawn in one go straight
 * into the save file. In both cases the target is replaced only by the final commit.
 */
#include "exchange/SheetPicture.h"

#include "drawing/SheetView.h"
#include "drawing/VCanvas.h"
#include "model/Container.h"
#include "model/SheetItem.h"
#include "platform/CodePage.h"
#include "platform/QtCanvas.h"

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <cmath>
#include <stdexcept>

namespace SheetPicture {

namespace {

// Rows drawn at a time: small enough to report progress often, large enough that the notes and
// links crossing several bands cost little more than one full drawing.
constexpr int BandHeight = 512;

[[noreturn]] void fail(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

QString cannotWrite(const QString &path, const QString &why)
{
    return QStringLiteral("The file %1 could not be written: %2").arg(path, why);
}

// The zoom option counts for PNG only; SVG and PDF ignore it.
int32_t zoomOf(const Options &options)
{
    return options.format == Format::Png ? options.zoom : 100;
}

void commit(QSaveFile &file, const QString &path)
{
    if (!file.commit())
        fail(cannotWrite(path, file.errorString()));
}

} // namespace

// Works in pixels of the zoomed sheet. A side has at least one pixel, even when a small sheet or
// zoom would round to 0.
QRect deviceArea(const TSheetItem *sheet, const Options &options)
{
    const double scale = zoomOf(options) / 100.0;
    // The paint area covers the zoomed sheet, as in the window.
    const QRect whole(0, 0, std::max(1, RoundHalfEven(sheet->Width() * scale)),
        std::max(1, RoundHalfEven(sheet->Height() * scale)));
    if (options.part.isEmpty())
        return whole;
    const QRect &p = options.part;
    // Rounds outwards so that partly covered pixels are included. QRect's right and bottom are the
    // last units inside, hence the +1 before scaling and the -1 after. At 150 percent, a part from
    // 3 to 7 runs from floor(4.5) = 4 to ceil(12) - 1 = 11.
    const QRect part(QPoint(static_cast<int>(std::floor(p.left() * scale)),
                         static_cast<int>(std::floor(p.top() * scale))),
        QPoint(static_cast<int>(std::ceil((p.right() + 1) * scale)) - 1,
            static_cast<int>(std::ceil((p.bottom() + 1) * scale)) - 1));
    const QRect area = part.intersected(whole);
    // A part lying wholly outside the sheet gives the whole sheet, not an empty picture.
    return area.isEmpty() ? whole : area;
}

void paint(QPainter &painter, TContainer &project, TSheetItem *sheet, int32_t zoom,
    const QRect &area, bool showAllRelations, const std::vector<TNoteItem *> &selected)
{
    // Saving and restoring lets write call this once for each band with the same painter;
    // otherwise the shifts would add up.
    painter.save();
    painter.translate(-area.topLeft());
    QtCanvas platform(painter);
    TVCanvas canvas(platform);
    canvas.SetZoom(zoom);
    platform.Pen().SetWidth(1);
    platform.Pen().SetColor(clBlack);
    platform.Pen().SetStyle(TPenStyle::Solid);
    platform.Pen().SetMode(TPenMode::Copy);
    platform.Brush().SetStyle(TBrushStyle::Solid);
    platform.Brush().SetColor(sheet->Color());
    // The background spans the whole zoomed sheet, not just area; the painter's clip or the edge
    // of the device cuts off the rest. It must be drawn before the view, or it would cover the
    // notes.
    platform.Rectangle(0, 0, std::max(1, canvas.ToDevice(sheet->Width())),
        std::max(1, canvas.ToDevice(sheet->Height())));
    TSheetView view(&project, sheet, &canvas);
    view.ShowAllRelations = showAllRelations;
    for (TNoteItem *note : selected)
        view.SelectNote(note);
    view.Paint();
    painter.restore();
}

bool write(TContainer &project, TSheetItem *sheet, const Options &options, const QString &path,
    const Progress &progress)
{
    const QRect area = deviceArea(sheet, options);
    const int32_t zoom = zoomOf(options);
    // Without a progress function the export goes on.
    auto goOn = [&](int done, int total) { return !progress || progress(done, total); };
    QSaveFile file(path);

    if (options.format == Format::Png) {
        // Checked before the image is allocated: at the limit of 16384 on both sides, 4 bytes a
        // pixel already take 1 GiB.
        if (area.width() > MaxPngSide || area.height() > MaxPngSide)
            fail(QStringLiteral("The picture would be %1 x %2 pixels; a PNG picture can have at "
                                "most %3 pixels on a side. Choose a smaller zoom or export "
                                "only the visible part.")
                     .arg(area.width())
                     .arg(area.height())
                     .arg(MaxPngSide));
        QImage image(area.size(), QImage::Format_RGB32);
        if (image.isNull())
            fail(QStringLiteral("There is not enough memory for a picture of %1 x %2 pixels.")
                     .arg(area.width())
                     .arg(area.height()));
        image.fill(Qt::white);
        // Rounds up so that a last, lower band is included: a height of 1100 gives (1100 + 511) /
        // 512 = 3 bands. Progress counts one step more, for saving the file.
        const int bands = (area.height() + BandHeight - 1) / BandHeight;
        {
            // The inner scope ends the painter before the image is handed to the writer.
            QPainter painter(&image);
            for (int band = 0; band < bands; ++band) {
                if (!goOn(band, bands + 1))
                    return false;
                // Replaces the previous band's clip. It is set before paint shifts the painter, so
                // it is in image coordinates.
                painter.setClipRect(0, band * BandHeight, area.width(), BandHeight);
                paint(painter, project, sheet, zoom, area, options.showAllRelations);
            }
        }
        // The last point at which the PNG export can be stopped; the answer to the final report is
        // ignored.
        if (!goOn(bands, bands + 1))
            return false;
        if (!file.open(QIODevice::WriteOnly))
            fail(cannotWrite(path, file.errorString()));
        QImageWriter writer(&file, "png");
        // Zlib's fastest level: flat colours compress nearly as well, and much faster.
        writer.setCompression(80);
        if (!writer.write(image))
            fail(cannotWrite(path, writer.errorString()));
        commit(file, path);
        goOn(bands + 1, bands + 1);
        return true;
    }

    // These formats are drawn in a single step, so they can only be stopped before it begins.
    if (!goOn(0, 1))
        return false;
    if (!file.open(QIODevice::WriteOnly))
        fail(cannotWrite(path, file.errorString()));
    const QString title = CodePage::toQString(sheet->Caption());
    if (options.format == Format::Svg) {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(area.size());
        svg.setViewBox(QRect(QPoint(0, 0), area.size()));
        svg.setTitle(title);
        QPainter painter;
        if (!painter.begin(&svg))
            fail(cannotWrite(path, file.errorString()));
        paint(painter, project, sheet, zoom, area, options.showAllRelations);
        // Ending the painter makes the generator write out its document, so it has to happen
        // before the error check and the commit.
        painter.end();
    } else {
        // One device pixel is one point on the page.
        QPdfWriter pdf(&file);
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("Brix"));
        pdf.setResolution(72);
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        // ExactMatch keeps the page from being changed to a standard size that is nearly the same.
        // Page size, margins and resolution are set before the painter begins the first page.
        pdf.setPageSize(QPageSize(QSizeF(area.width(), area.height()), QPageSize::Point, QString(),
            QPageSize::ExactMatch));
        QPainter painter;
        if (!painter.begin(&pdf))
            fail(cannotWrite(path, file.errorString()));
        paint(painter, project, sheet, zoom, area, options.showAllRelations);
        painter.end();
    }
    // The drawing calls report no write errors, so a full disk, for example, is noticed through
    // the file's state.
    if (file.error() != QFileDevice::NoError)
        fail(cannotWrite(path, file.errorString()));
    commit(file, path);
    goOn(1, 1);
    return true;
}

bool formatOfSuffix(const QString &path, Format &format)
{
    // Only the last suffix counts, in either case; for an unknown one format is left unchanged.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        format = Format::Png;
    else if (suffix == QLatin1String("svg"))
        format = Format::Svg;
    else if (suffix == QLatin1String("pdf"))
        format = Format::Pdf;
    else
        return false;
    return true;
}

} // namespace SheetPicture
