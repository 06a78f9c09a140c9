/*
 * Shows a file read-only in the view that suits its type: picture, PDF pages, plain text,
 * formatted text or a summary of file details. ShowFile() clears the previous content, picks a
 * loader by MIME type and falls through to later choices when a picture or PDF fails to load. A
 * loader fills its widget and then calls Present(), which switches the stack and records the kind
 * of view that the query methods check. Pictures and PDF pages are painted by two small widgets
 * that cache their scaled or rendered pixels.
 */
#include "properties/AttachmentPreview.h"

#include "platform/CodePage.h"
#include "platform/RichText.h"
#include "platform/RtfReader.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeDatabase>
#include <QPainter>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStringDecoder>
#include <QTextEdit>
#include <QUrl>

namespace {

/** Formatted documents larger than this show their details instead of being laid out. */
constexpr qint64 kFormattedByteLimit = qint64(16) << 20;

// Gives at most limit bytes; a file that cannot be opened looks the same as an empty one.
QByteArray readBytes(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(limit);
}

/**
 * Text files carry no code page: a byte-order mark decides, then UTF-8 when the bytes are valid
 * UTF-8, else Windows-1252 as the project's own texts. An incomplete character at the end of a
 * cut-off read is not an error.
 */
QString decodeText(const QByteArray &bytes)
{
    if (auto encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*encoding);
        return decoder(bytes);
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    // The decoder returns a lazy result, and converting it to QString does the work. With auto
    // here, hasError() would be asked before anything was decoded.
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // Reached for bytes such as E9 followed by a space, which is invalid UTF-8 but reads as "é" in
    // Windows-1252.
    return CodePage::toQString(std::string_view(bytes.constData(), size_t(bytes.size())));
}

bool isOneOf(const QMimeType &mime, std::initializer_list<const char *> names)
{
    // inherits() also accepts aliases and derived types, so a format based on a listed one matches
    // too.
    for (const char *name : names)
        if (mime.inherits(QLatin1String(name)))
            return true;
    return false;
}

} // namespace

TFittedImage::TFittedImage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PreviewImage"));
    setAutoFillBackground(true);
}

void TFittedImage::SetImage(QImage image)
{
    m_image = std::move(image);
    // paintEvent() recognises a stale pixmap by its size alone, so without this a new picture of
    // the same size would show the old one.
    m_scaled = QPixmap();
    update();
}

QRect TFittedImage::ImageRect() const
{
    if (m_image.isNull())
        return {};
    QSize size = m_image.size();
    // Pictures are shrunk to fit but not enlarged. In an 800 by 800 widget, 4000 by 3000 becomes
    // 800 by 600 at (0, 100), while 100 by 50 keeps its size at (350, 375).
    if (size.width() > width() || size.height() > height())
        size = size.scaled(this->size(), Qt::KeepAspectRatio);
    const QPoint corner((width() - size.width()) / 2, (height() - size.height()) / 2);
    return QRect(corner, size);
}

void TFittedImage::resizeEvent(QResizeEvent *event)
{
    m_scaled = QPixmap();
    QWidget::resizeEvent(event);
}

void TFittedImage::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    const QRect target = ImageRect();
    // A very narrow picture can shrink to a width or height of zero, which leaves nothing to draw.
    if (target.isEmpty())
        return;
    // Scaled once per size, smoothly, at the screen's pixel density.
    const qreal ratio = devicePixelRatioF();
    // Device pixels: a 400 by 300 target at a ratio of 1.5 needs 600 by 450.
    const QSize pixels = (QSizeF(target.size()) * ratio).toSize();
    if (m_scaled.isNull() || m_scaled.size() != pixels) {
        // The target already has the right proportions. Ignoring the aspect ratio yields exactly
        // the requested size; a result one pixel off would fail the size test above and be scaled
        // again at each paint.
        m_scaled = QPixmap::fromImage(m_image.size() == pixels
                ? m_image
                : m_image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        // Makes the pixmap draw at its logical size. Its size() still counts device pixels, so the
        // comparison above stays valid.
        m_scaled.setDevicePixelRatio(ratio);
    }
    QPainter painter(this);
    painter.drawPixmap(target.topLeft(), m_scaled);
}

namespace {
/** Room around and between the pages. */
constexpr int kPageGap = 6;
/** What the rendered pages of one view may take together. */
constexpr int kRenderedKilobytes = 64 * 1024;
} // namespace

// Pages are fitted to the viewport, so no horizontal bar is needed. The document is not owned and
// must outlive any painting or layout done here. The cache limit is in kilobytes, and inserted
// costs must use the same unit.
TPdfPages::TPdfPages(QPdfDocument *document, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_document(document)
    , m_rendered(kRenderedKilobytes)
{
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(20);
}

// Must be called after the document is loaded or closed, because the page rectangles and cached
// images still describe the previous one.
void TPdfPages::Reset()
{
    verticalScrollBar()->setValue(0);
    Layout();
}

void TPdfPages::Layout()
{
    // Cached images are keyed by page number alone, so they are wrong as soon as the document or
    // the page size changes.
    m_rendered.clear();
    m_pages.clear();
    const QSize room = viewport()->size() - QSize(2 * kPageGap, 2 * kPageGap);
    int top = kPageGap;
    const int count
        = m_document->status() == QPdfDocument::Status::Ready ? m_document->pageCount() : 0;
    // A viewport of 12 pixels or less in either direction leaves no room between the gaps, and
    // then no page is laid out.
    for (int page = 0; page < count && room.width() > 0 && room.height() > 0; ++page) {
        QSizeF points = m_document->pagePointSize(page);
        // A page without a usable size still gets a rectangle, so that the index in m_pages
        // remains the page number.
        if (points.isEmpty())
            points = QSizeF(612, 792);
        // Fits the whole page in the viewport. With a viewport of 612 by 812 the room is 600 by
        // 800, so a page of 612 by 792 becomes 600 by 776 at (6, 6) and the next one starts at
        // 788.
        const QSize size = points.scaled(QSizeF(room), Qt::KeepAspectRatio).toSize();
        m_pages.append(QRect(QPoint((viewport()->width() - size.width()) / 2, top), size));
        top += size.height() + kPageGap;
    }
    verticalScrollBar()->setPageStep(viewport()->height());
    // Two such pages end at 1570 including the last gap, which gives a range of 0 to 758. Content
    // shorter than the viewport gives 0.
    verticalScrollBar()->setRange(0, qMax(0, top - viewport()->height()));
    viewport()->update();
}

QRect TPdfPages::PageRect(int page) const
{
    // The rectangle is in content coordinates, before scrolling; a page number out of range gives
    // a null rectangle.
    return m_pages.value(page);
}

void TPdfPages::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    Layout();
}

void TPdfPages::scrollContentsBy(int, int)
{
    // paintEvent() applies the scroll offset itself, so a repaint replaces the moving of viewport
    // contents.
    viewport()->update();
}

void TPdfPages::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const int offset = verticalScrollBar()->value();
    // Page rectangles are in content coordinates, so the exposed area is moved into them; the
    // offset is taken off again when drawing.
    const QRect seen = event->rect().translated(0, offset);
    const qreal ratio = devicePixelRatioF();
    for (int page = 0; page < m_pages.size(); ++page) {
        const QRect where = m_pages[page];
        // Pages are stored from top to bottom, so the first one below the exposed area ends the
        // search.
        if (where.top() > seen.bottom())
            break;
        if (!where.intersects(seen))
            continue;
        const QImage *cached = m_rendered.object(page);
        QImage rendered;
        if (!cached) {
            // Only the pages in sight are rendered, so a long document opens at once.
            rendered = m_document->render(page, (QSizeF(where.size()) * ratio).toSize());
            rendered.setDevicePixelRatio(ratio);
            // The cache owns the new image and may drop it at once if it costs more than the
            // limit, so the local copy is what gets drawn. The two share their pixels. At 4 bytes
            // a pixel, 800 by 1000 costs 3125, so about 20 such pages fit. The minimum of 1 keeps
            // tiny images from being free.
            m_rendered.insert(
                page, new QImage(rendered), qMax<qsizetype>(1, rendered.sizeInBytes() / 1024));
        }
        const QRect target = where.translated(0, -offset);
        // Rendered pages can have a transparent background, which would let the dark viewport show
        // through.
        painter.fillRect(target, Qt::white);
        painter.drawImage(target.topLeft(), cached ? *cached : rendered);
    }
}

TAttachmentPreview::TAttachmentPreview(QWidget *parent)
    : QWidget(parent)
{
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    // A blank page for the state in which no file is shown.
    m_empty = new QWidget(this);
    m_stack->addWidget(m_empty);

    m_image = new TFittedImage(this);
    m_stack->addWidget(m_image);

    m_pdf = new QPdfDocument(this);
    m_pdfView = new TPdfPages(m_pdf, this);
    m_pdfView->setObjectName(QStringLiteral("PreviewPdf"));
    m_pdfView->setContextMenuPolicy(Qt::NoContextMenu); // the area's own menu
    m_stack->addWidget(m_pdfView);

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("PreviewText"));
    m_text->setReadOnly(true);
    // With this policy the widget leaves the context menu event to its parent, so
    // contextMenuEvent() below serves the text views as well.
    m_text->setContextMenuPolicy(Qt::NoContextMenu);
    m_stack->addWidget(m_text);

    m_formatted = new QTextEdit(this);
    m_formatted->setObjectName(QStringLiteral("PreviewFormatted"));
    m_formatted->setReadOnly(true);
    m_formatted->setContextMenuPolicy(Qt::NoContextMenu);
    m_stack->addWidget(m_formatted);

    m_details = new QWidget(this);
    m_details->setObjectName(QStringLiteral("PreviewDetails"));
    auto *row = new QHBoxLayout(m_details);
    m_detailsIcon = new QLabel(m_details);
    m_detailsIcon->setAlignment(Qt::AlignTop);
    m_detailsText = new QLabel(m_details);
    m_detailsText->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_detailsText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_detailsText->setWordWrap(true);
    row->addWidget(m_detailsIcon);
    row->addWidget(m_detailsText, 1);
    m_stack->addWidget(m_details);

    m_menu = new QMenu(this);
    m_menu->setToolTipsVisible(true); // the item's hint
    QAction *open = m_menu->addAction(QStringLiteral("&Open"));
    open->setObjectName(QStringLiteral("MI_OpenAttachment"));
    open->setStatusTip(QStringLiteral("Opens the attachment for editing"));
    open->setToolTip(open->statusTip());
    connect(open, &QAction::triggered, this, &TAttachmentPreview::OpenRequested);
}

TAttachmentPreview::~TAttachmentPreview() = default;

void TAttachmentPreview::Clear()
{
    m_shown = Shown::Nothing;
    m_file.clear();
    m_stack->setCurrentWidget(m_empty);
    // Nothing stays in memory for a file no longer shown.
    m_image->SetImage(QImage());
    // Closing comes before Reset(), whose layout then finds no ready document and drops its pages
    // and rendered images.
    m_pdf->close();
    m_pdfView->Reset();
    m_text->clear();
    m_formatted->clear();
    m_detailsIcon->clear();
    m_detailsText->clear();
}

// Keeps the visible widget and m_shown in step. PdfPageCount(), Text() and DetailsText() rely on
// m_shown, so loaders should switch views through here.
void TAttachmentPreview::Present(QWidget *view, Shown shown)
{
    m_shown = shown;
    m_stack->setCurrentWidget(view);
}

void TAttachmentPreview::ShowFile(const QString &path)
{
    Clear();
    const QFileInfo info(path);
    // A missing file or a folder leaves the blank view that Clear() has just set.
    if (!info.isFile())
        return;
    m_file = info.absoluteFilePath();
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info);
    // A file that claims to be a PDF but does not load goes on to the checks below and can end at
    // its details.
    if (mime.inherits(QStringLiteral("application/pdf")) && ShowPdf(m_file))
        return;
    // Only files that call themselves pictures go to the image reader: some formats (TGA) have
    // no signature, and would take any text for a picture.
    const bool picture = mime.name().startsWith(QLatin1String("image/"))
        || QImageReader::supportedMimeTypes().contains(mime.name().toLatin1())
        || QImageReader::supportedImageFormats().contains(info.suffix().toLower().toLatin1());
    if (picture && ShowImage(m_file))
        return;
    // Tested before plain text, because types such as text/html also inherit text/plain. A file
    // over the size limit goes to ShowDetails(), since the else branch is not tried for it.
    if (isOneOf(mime,
            { "text/rtf", "application/rtf", "text/html", "application/xhtml+xml", "text/markdown",
                "text/x-markdown" })) {
        if (info.size() <= kFormattedByteLimit) {
            ShowFormatted(m_file, mime.name());
            return;
        }
    } else if (mime.inherits(QStringLiteral("text/plain"))
        || mime.name() == QLatin1String("application/x-zerosize")) {
        ShowText(m_file);
        return;
    }
    ShowDetails(m_file);
}

bool TAttachmentPreview::ShowImage(const QString &path)
{
    QImageReader reader(path);
    // Applies the orientation stored in the picture, so photographs taken sideways appear upright.
    reader.setAutoTransform(true);
    // A photograph of many megapixels is decoded no larger than any screen shows it.
    const QSize size = reader.size();
    // The size comes from the header, before decoding, and the scaled size must be set before
    // read(). With a limit of L, a picture of 2L by L is read as L by L/2. The bounding box is
    // square, so a later quarter turn stays within it. A format that reports no size is read in
    // full.
    if (size.isValid() && (size.width() > ImageSideLimit || size.height() > ImageSideLimit))
        reader.setScaledSize(size.scaled(ImageSideLimit, ImageSideLimit, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return false;
    m_image->SetImage(std::move(image));
    Present(m_image, Shown::Image);
    return true;
}

bool TAttachmentPreview::ShowPdf(const QString &path)
{
    // Loading from a path finishes before load() returns, so the page count can be checked at
    // once. A document that needs a password fails here too.
    if (m_pdf->load(path) != QPdfDocument::Error::None || m_pdf->pageCount() < 1) {
        m_pdf->close();
        return false;
    }
    m_pdfView->Reset();
    Present(m_pdfView, Shown::Pdf);
    return true;
}

void TAttachmentPreview::ShowText(const QString &path)
{
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(path);
    // Prose wraps; source code keeps its lines and its columns.
    const bool prose = mime.name() == QLatin1String("text/plain");
    m_text->setLineWrapMode(prose ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    m_text->setFont(prose ? font() : QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Text beyond TextByteLimit is not read, so the view may hold just the beginning of a long
    // file.
    m_text->setPlainText(decodeText(readBytes(path, TextByteLimit)));
    Present(m_text, Shown::Text);
}

void TAttachmentPreview::ShowFormatted(const QString &path, const QString &mime)
{
    const QByteArray bytes = readBytes(path, kFormattedByteLimit);
    QTextDocument *document = m_formatted->document();
    document->clear();
    // Pictures named relative to the file are looked up beside it; nothing is fetched remotely.
    document->setBaseUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath() + QLatin1Char('/')));
    const QMimeType type = QMimeDatabase().mimeTypeForName(mime);
    // The content is checked too, so RTF saved under an HTML or Markdown name is still loaded as
    // RTF.
    if (type.inherits(QStringLiteral("text/rtf"))
        || type.inherits(QStringLiteral("application/rtf"))
        || RtfReader::looksLikeRtf(std::string_view(bytes.constData(), size_t(bytes.size())))) {
        RichText::load(*document, std::string_view(bytes.constData(), size_t(bytes.size())));
    } else if (type.inherits(QStringLiteral("text/markdown"))
        || type.inherits(QStringLiteral("text/x-markdown"))) {
        document->setMarkdown(decodeText(bytes));
    } else {
        // Looks at the byte-order mark and the charset named in the page. There is no result when
        // QStringConverter lacks that charset, for example windows-1252; decodeText() then tries
        // UTF-8 before that code page.
        const auto encoding = QStringConverter::encodingForHtml(bytes);
        if (encoding) {
            QStringDecoder decoder(*encoding);
            document->setHtml(decoder(bytes));
        } else {
            document->setHtml(decodeText(bytes));
        }
    }
    Present(m_formatted, Shown::FormattedText);
}

void TAttachmentPreview::ShowDetails(const QString &path)
{
    const QFileInfo info(path);
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info);
    QIcon icon = QFileIconProvider().icon(info);
    // Without an icon from the file icon provider, the desktop theme's icon for the MIME type is
    // tried.
    if (icon.isNull())
        icon = QIcon::fromTheme(mime.iconName());
    m_detailsIcon->setPixmap(icon.pixmap(48, 48));
    const QLocale locale;
    // Gives, for example, "PDF document (application/pdf)", or the bare MIME name when there is no
    // description.
    const QString type = mime.comment().isEmpty()
        ? mime.name()
        : mime.comment() + QStringLiteral(" (") + mime.name() + QLatin1Char(')');
    // Sizes and dates follow the user's locale. In an English one, 2048 bytes read "2.00 KiB
    // (2,048 bytes)".
    m_detailsText->setText(info.fileName() + QLatin1Char('\n') + QStringLiteral("Size: ")
        + locale.formattedDataSize(info.size()) + QStringLiteral(" (")
        + locale.toString(info.size()) + QStringLiteral(" bytes)\n") + QStringLiteral("Type: ")
        + type + QLatin1Char('\n') + QStringLiteral("Modified: ")
        + locale.toString(info.lastModified(), QLocale::ShortFormat));
    Present(m_details, Shown::Details);
}

const QImage &TAttachmentPreview::Image() const
{
    // Null unless a picture is shown, because Clear() empties the image widget. The reference
    // follows the widget, so copy the image to keep it past the next ShowFile().
    return m_image->Image();
}

int TAttachmentPreview::PdfPageCount() const
{
    return m_shown == Shown::Pdf ? m_pdf->pageCount() : 0;
}

QString TAttachmentPreview::Text() const
{
    // Returns the text as displayed: without markup for formatted files, and possibly cut off for
    // long plain ones.
    switch (m_shown) {
    case Shown::Text:
        return m_text->toPlainText();
    case Shown::FormattedText:
        return m_formatted->toPlainText();
    default:
        return {};
    }
}

QString TAttachmentPreview::DetailsText() const
{
    return m_shown == Shown::Details ? m_detailsText->text() : QString();
}

void TAttachmentPreview::contextMenuEvent(QContextMenuEvent *event)
{
    // popup() returns at once, and the choice arrives later through the OpenRequested signal.
    // Accepting the event keeps it from reaching the parent widget.
    m_menu->popup(event->globalPos());
    event->accept();
}
