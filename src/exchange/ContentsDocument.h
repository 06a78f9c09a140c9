#pragma once

#include <QString>

class QTextDocument;

/**
 * The sheet property window's description and contents document saved together as one text:
 * ODF text and HTML keep the pictures (HTML carries them inside the file), Markdown keeps the
 * text and its formatting.
 */
namespace ContentsDocument {

enum class Format
{
    Odf,
    Html,
    Markdown
};

/** The description followed by the contents, as one document with both documents' pictures. */
void combine(
    QTextDocument &target, const QTextDocument &description, const QTextDocument &contents);

/** Writes the document to path as a whole or not at all; throws std::runtime_error on failure. */
void write(const QTextDocument &document, const QString &path, Format format);

} // namespace ContentsDocument
