// render: draws one sheet of a project to a PNG or PDF file, as the sheet window shows it.
#include "../Command.h"
#include "QtApplication.h"

#include "drawing/Geometry.h"
#include "exchange/SheetPicture.h"
#include "model/Container.h"
#include "model/NoteItem.h"
#include "platform/CodePage.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Larger images than this are refused rather than allocated (a 9999-unit sheet at a high zoom).
constexpr qint64 MaxPixels = 400LL * 1000 * 1000;
// Limits each side on its own, besides the limit on the area. 20000 x 20000 is exactly 400 million
// pixels and passes both; 32767 x 12208 keeps to the side limit but has 400,019,536 pixels and is
// refused.
constexpr int MaxSide = 32767;

// The texts are kept as the bytes of the command line; render() converts the captions before it
// compares them with the project's.
struct RenderOptions
{
    std::string project;
    std::string sheet;
    int zoom = 0; // 0: the sheet's own
    std::string output;
    std::vector<std::string> selected; // note captions shown selected
};

// Walks the arguments once from left to right, so options may stand before or after the project. A
// repeated --sheet, --zoom or --output replaces the earlier value, while each --select adds one
// more caption.
RenderOptions parse(const std::vector<std::string> &args)
{
    RenderOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // Takes the argument after the current one and moves i onto it, so the loop's own step
        // goes past it: with "--zoom" at index 1 it returns argument 2, and the loop goes on at 3.
        // The value is taken whatever it looks like, even with a leading dash. The reference
        // points into args, so it stays valid after the call.
        auto value = [&]() -> const std::string & {
            if (i + 1 >= args.size())
                throw BrixToolUsageError(arg + " needs a value");
            return args[++i];
        };
        if (arg == "--sheet") {
            options.sheet = value();
        } else if (arg == "--zoom") {
            const std::string &text = value();
            char *end = nullptr;
            const long zoom = std::strtol(text.c_str(), &end, 10);
            // The end pointer must have reached the terminator, which refuses "150%" or "1.5". A
            // number too large for long comes back from strtol as the largest long and fails the
            // range test. The lower bound also keeps 0 free to mean the sheet's own zoom.
            if (text.empty() || *end != '\0' || zoom < 10 || zoom > 10000)
                throw BrixToolUsageError("--zoom takes a percentage from 10 to 10000");
            options.zoom = static_cast<int>(zoom);
        } else if (arg == "--select") {
            options.selected.push_back(value());
        } else if (arg == "--output") {
            options.output = value();
        } else if (!arg.empty() && arg[0] == '-') {
            // A lone "-" ends up here too, so it cannot stand for standard input or output.
            throw BrixToolUsageError("unknown option " + arg);
        } else if (options.project.empty()) {
            options.project = arg;
        } else {
            throw BrixToolUsageError("more than one project given");
        }
    }
    // Emptiness is the only sign that an option was missing, so an explicit empty value such as
    // --sheet "" is refused in the same way.
    if (options.project.empty() || options.sheet.empty() || options.output.empty())
        throw BrixToolUsageError("a project, --sheet and --output are required");
    return options;
}

/** The sheet window's picture, with the notes captioned as selected shown selected. */
void drawSheet(QPainter &painter, TContainer &project, TSheetItem *sheet, int zoom,
    const std::vector<std::string> &selected)
{
    // Every note with a wanted caption is collected, so notes that share a caption are all shown
    // selected. A caption that matches no note adds nothing and raises no error.
    std::vector<TNoteItem *> notes;
    for (const std::string &caption : selected) {
        for (int32_t i = 0; i < project.NoteCount(); ++i) {
            if (project.Note(i)->Caption() == caption)
                notes.push_back(project.Note(i));
        }
    }
    // The area is read from the paint device, so each output branch must give its device the
    // sheet's pixel size before the painter begins.
    const QRect area(0, 0, painter.device()->width(), painter.device()->height());
    SheetPicture::paint(painter, project, sheet, zoom, area, true, notes);
}

// Checks the arguments and the output's suffix first, so a usage error costs neither an
// application nor an opened project. It then finds the sheet, works out the pixel size and hands
// drawSheet() a painter on one of three devices. Failures after the argument checks are runtime
// errors, not usage errors.
int render(const std::vector<std::string> &args)
{
    const RenderOptions options = parse(args);
    const QString output = QString::fromLocal8Bit(options.output.c_str());
    // Only the part after the last dot counts, in lower case, so "map.v2.PNG" gives "png".
    const QString suffix = QFileInfo(output).suffix().toLower();
    if (suffix != QStringLiteral("png") && suffix != QStringLiteral("pdf")
        && suffix != QStringLiteral("svg"))
        throw BrixToolUsageError("the output file must end in .png, .pdf or .svg");

    // Must exist before text is measured or drawn, and must live until the painting is done, hence
    // the variable.
    const auto app = makeApplication();
    TContainer project;
    project.Open(options.project);
    project.FileName = options.project;

    // Captions are Windows-1252 bytes; the command line is the locale's text.
    const std::string caption
        = CodePage::fromQString(QString::fromLocal8Bit(options.sheet.c_str()));
    // The loop stops as soon as a sheet is found, so the first of several sheets with the same
    // caption is drawn.
    TSheetItem *sheet = nullptr;
    for (int32_t i = 0; i < project.SheetCount() && !sheet; ++i) {
        if (project.Sheet(i)->Caption() == caption)
            sheet = project.Sheet(i);
    }
    if (!sheet)
        throw std::runtime_error("no sheet captioned \"" + options.sheet + "\"");

    // Converted to the model's code page like the sheet's caption, since drawSheet() compares
    // bytes.
    std::vector<std::string> selected;
    for (const std::string &text : options.selected)
        selected.push_back(CodePage::fromQString(QString::fromLocal8Bit(text.c_str())));

    // The sheet's own zoom comes from the project file and has not passed the range test in
    // parse(), so it is checked for zero and below here.
    const int zoom = options.zoom ? options.zoom : sheet->Zoom();
    if (zoom <= 0)
        throw std::runtime_error("the sheet's zoom " + std::to_string(zoom) + " cannot be drawn");
    // The paint area covers the zoomed sheet; its outline's right and bottom edges are exclusive.
    const double scale = zoom / 100.0;
    // A sheet 760 x 560 at 80 % becomes 608 x 448 pixels. The lower limit of 1 keeps a small sheet
    // at a low zoom from rounding to an empty image.
    const qint64 width = std::max<qint64>(RoundHalfEven(sheet->Width() * scale), 1);
    const qint64 height = std::max<qint64>(RoundHalfEven(sheet->Height() * scale), 1);
    // The sides are tested before the area, so the product is formed only from sides of at most
    // 32767 and cannot overflow.
    if (width > MaxSide || height > MaxSide || width * height > MaxPixels)
        throw std::runtime_error("the sheet is too large to draw at " + std::to_string(zoom)
            + " %: " + std::to_string(width) + " x " + std::to_string(height) + " pixels");

    if (suffix == QStringLiteral("png")) {
        QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
        // A new QImage holds uninitialised memory, so it needs a background before anything is
        // drawn on it.
        image.fill(Qt::white);
        {
            // The inner scope ends the painter before the image is saved.
            QPainter painter(&image);
            drawSheet(painter, project, sheet, zoom, selected);
        }
        // Zlib's fastest level: a large sheet took longer to compress than to draw, and flat
        // colours compress nearly as well this way (about a tenth larger).
        constexpr int FastCompression = 80;
        // The PNG quality argument works against compression: a higher value means less packing
        // and a larger file, without loss in the picture.
        if (!image.save(output, "PNG", FastCompression))
            throw std::runtime_error("cannot write " + options.output);
        return 0;
    }

    if (suffix == QStringLiteral("svg")) {
        QSvgGenerator svg;
        svg.setFileName(output);
        // Size and view box are equal, so one unit of the drawing is one pixel of the picture.
        // Both are set before begin(), because the generator takes no changes while it is being
        // painted on.
        svg.setSize(QSize(static_cast<int>(width), static_cast<int>(height)));
        svg.setViewBox(QRect(0, 0, static_cast<int>(width), static_cast<int>(height)));
        svg.setTitle(QString::fromLocal8Bit(options.sheet.c_str()));
        QPainter painter;
        if (!painter.begin(&svg))
            throw std::runtime_error("cannot write " + options.output);
        drawSheet(painter, project, sheet, zoom, selected);
        // The generator writes its document when painting ends, so the file can be looked for only
        // after this call.
        painter.end();
        if (!QFileInfo::exists(output))
            throw std::runtime_error("cannot write " + options.output);
        return 0;
    }

    // One device pixel is one point on the page.
    QPdfWriter pdf(output);
    // At 72 dots per inch the device is as many pixels wide as the page has points, which
    // drawSheet() relies on for its area. At QPdfWriter's default of 1200, a page 608 points wide
    // would report about 10133 pixels.
    pdf.setResolution(72);
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    // ExactMatch keeps the page at the computed size; a looser match could replace it with a
    // standard paper size that is nearly the same.
    pdf.setPageSize(QPageSize(QSizeF(static_cast<qreal>(width), static_cast<qreal>(height)),
        QPageSize::Point, QString(), QPageSize::ExactMatch));
    QPainter painter;
    if (!painter.begin(&pdf))
        throw std::runtime_error("cannot write " + options.output);
    drawSheet(painter, project, sheet, zoom, selected);
    painter.end();
    return 0;
}

const BrixToolRegistration renderCommand({ "render",
    "PROJECT.brx --sheet CAPTION [--zoom PERCENT] [--select NOTE]... --output FILE",
    "Draws the first sheet with that caption as the sheet window does, at the sheet's own "
    "zoom unless --zoom is given, to a .png, .pdf or .svg file; --select shows the notes with that "
    "caption selected.",
    render });

} // namespace
