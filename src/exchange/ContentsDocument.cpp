#include "exchange/ContentsDocument.h"

#include <QBuffer>
#include <QImage>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextDocumentWriter>
#include <QTextFragment>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <stdexcept>

namespace ContentsDocument {

namespace {

/** Calls f(cursor over the fragment, its image format) for every picture of the document. */
template <class F> void forEachImage(QTextDocument &document, F &&f)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                continue;
            QTextCursor cursor(&document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            f(cursor, fragment.charFormat().toImageFormat());
        }
    }
}

/** Pictures live as resources of their document; a copied fragment names them only. */
void copyImages(QTextDocument &target, const QTextDocument &source)
{
    auto &from = const_cast<QTextDocument &>(source);
    forEachImage(from, [&](QTextCursor &, const QTextImageFormat &format) {
        const QUrl name(format.name());
        const QVariant image = source.resource(QTextDocument::ImageResource, name);
        if (image.isValid())
            target.addResource(QTextDocument::ImageResource, name, image);
    });
}

void append(QTextCursor &cursor, const QTextDocument &source)
{
    cursor.insertFragment(QTextDocumentFragment(&source));
}

/** HTML names pictures by resource; they go into the file as data addresses. */
void embedImages(QTextDocument &document)
{
    forEachImage(document, [&](QTextCursor &cursor, QTextImageFormat format) {
        const QString name = format.name();
        if (name.startsWith(QLatin1String("data:")))
            return;
        const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(name));
        const QImage image = resource.value<QImage>();
        if (image.isNull())
            return;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        format.setName(
            QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
        cursor.setCharFormat(format);
    });
}

[[noreturn]] void fail(const QString &path, const QString &why)
{
    throw std::runtime_error(
        QStringLiteral("The file %1 could not be written: %2").arg(path, why).toStdString());
}

} // namespace

void combine(QTextDocument &target, const QTextDocument &description, const QTextDocument &contents)
{
    target.clear();
    target.setDefaultFont(description.defaultFont());
    QTextCursor cursor(&target);
    cursor.beginEditBlock();
    if (!description.isEmpty()) {
        append(cursor, description);
        cursor.insertBlock();
    }
    append(cursor, contents);
    cursor.endEditBlock();
    copyImages(target, description);
    copyImages(target, contents);
}

void write(const QTextDocument &document, const QString &path, Format format)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(path, file.errorString());
    if (format == Format::Odf) {
        QTextDocumentWriter writer(&file, "ODF");
        if (!writer.write(&document))
            fail(path, file.errorString());
    } else {
        QByteArray bytes;
        if (format == Format::Html) {
            std::unique_ptr<QTextDocument> copy(document.clone());
            copyImages(*copy, document);
            embedImages(*copy);
            bytes = copy->toHtml().toUtf8();
        } else {
            bytes = document.toMarkdown(QTextDocument::MarkdownDialectGitHub).toUtf8();
        }
        if (file.write(bytes) != bytes.size())
            fail(path, file.errorString());
    }
    if (!file.commit())
        fail(path, file.errorString());
}

} // namespace ContentsDocument
