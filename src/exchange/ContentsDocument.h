#pragma once

#include <QString>

class QTextDocument;

/**
 * The sheet property window's description and contents document, saved as one text document:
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

/**
 * Gives target the pictures of source that target's text names: pictures live as resources of
 * the document they were read into, and text copied elsewhere only names them.
 */
void takeImages(QTextDocument &target, const QTextDocument &source);

/** The format a file name's extension asks for (odt, html or htm, md or markdown). */
bool formatOfSuffix(const QString &path, Format &format);

/** Writes the document to path as a whole or not at all; throws std::runtime_error on failure. */
void write(const QTextDocument &document, const QString &path, Format format);

} // namespace ContentsDocument
