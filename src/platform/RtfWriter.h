#pragma once

#include <string>

class QTextDocument;

/**
 * Writes a QTextDocument as a complete RTF 1.x document that word processors read.
 *
 * The output is 7-bit ASCII without any CR or LF: characters outside ASCII are written as \'hh
 * (Windows-1252) or \uN?, so the string survives the project's line-based data files unchanged.
 * Hyperlinks become HYPERLINK fields, pictures \pngblip/\jpegblip (or the metafile they were
 * read from), tables \trowd rows; a table nested in a cell is written as tab-separated text.
 */
class RtfWriter
{
public:
    static std::string write(const QTextDocument &document);
};
