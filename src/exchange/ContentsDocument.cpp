/*
 * Saves a text document as ODF text, HTML or Markdown. The output is first built in memory as
 * bytes, whichever the format, and then goes through a QSaveFile, so a file already at the path is
 * replaced only when the commit succeeds. HTML is made from a clone: the clone is given the
 * pictures, its picture names are swapped for data addresses, and the caller's document keeps its
 * own names.
 */
#include "exchange/ContentsDocument.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextFragment>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <stdexcept>
#include <vector>

namespace ContentsDocument {

namespace {

/** Where a picture stands in a document, and its format. */
struct ImageAt
{
    int position;
    int length;
    QTextImageFormat format;
};

// Positions and formats are copied out before a caller changes the text, because changing formats
// while walking the blocks would upset the iterators. Neighbouring pictures with the same format
// can share one fragment, so the length is kept and not taken to be 1.
std::vector<ImageAt> imagesOf(const QTextDocument &document)
{
    std::vector<ImageAt> images;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().isImageFormat())
                images.push_back({ fragment.position(), fragment.length(),
                    fragment.charFormat().toImageFormat() });
        }
    }
    return images;
}

/** HTML names pictures by resource; they go into the file as data addresses. */
void embedImages(QTextDocument &document)
{
    // Setting a character format adds and removes no characters, so the positions collected
    // beforehand stay right through the loop.
    for (ImageAt &image : imagesOf(document)) {
        const QString name = image.format.name();
        if (name.startsWith(QLatin1String("data:")))
            continue;
        const QImage picture
            = document.resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
        // A name without a usable picture behind it stays as it was in the HTML; the export goes
        // on.
        if (picture.isNull())
            continue;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        image.format.setName(
            QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
        QTextCursor cursor(&document);
        cursor.setPosition(image.position);
        cursor.setPosition(image.position + image.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(image.format);
    }
}

[[noreturn]] void fail(const QString &path, const QString &why)
{
    throw std::runtime_error(
        QStringLiteral("The file %1 could not be written: %2").arg(path, why).toStdString());
}

} // namespace

void takeImages(QTextDocument &target, const QTextDocument &source)
{
    // The resource is stored under the same address, so the names in target's text find it without
    // being changed. Pictures that source cannot supply are skipped.
    for (const ImageAt &image : imagesOf(source)) {
        const QUrl name(image.format.name());
        const QVariant picture = source.resource(QTextDocument::ImageResource, name);
        if (picture.isValid())
            target.addResource(QTextDocument::ImageResource, name, picture);
    }
}

bool formatOfSuffix(const QString &path, Format &format)
{
    // Only the part after the last dot counts: "plan.v2.ODT" gives "odt". For another suffix the
    // result is false and format keeps its value.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("odt"))
        format = Format::Odf;
    else if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        format = Format::Html;
    else if (suffix == QLatin1String("md") || suffix == QLatin1String("markdown"))
        format = Format::Markdown;
    else
        return false;
    return true;
}

void write(const QTextDocument &document, const QString &path, Format format)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(path, file.errorString());
    QByteArray bytes;
    if (format == Format::Odf) {
        // The ODF writer closes its device when done, which a QSaveFile does not allow.
        QBuffer buffer(&bytes);
        QTextDocumentWriter writer(&buffer, "ODF");
        if (!writer.write(&document))
            fail(path, QStringLiteral("the document could not be written as ODF text"));
    } else {
        if (format == Format::Html) {
            const std::unique_ptr<QTextDocument> copy(document.clone());
            // The pictures must be in the copy before embedImages runs, since it looks them up
            // there.
            takeImages(*copy, document);
            embedImages(*copy);
            bytes = copy->toHtml().toUtf8();
        } else {
            bytes = document.toMarkdown(QTextDocument::MarkdownDialectGitHub).toUtf8();
        }
    }
    // A short write and the error result -1 both differ from the size. The exception leaves before
    // commit, and an uncommitted QSaveFile discards its data.
    if (file.write(bytes) != bytes.size())
        fail(path, file.errorString());
    if (!file.commit())
        fail(path, file.errorString());
}

} // namespace ContentsDocument
