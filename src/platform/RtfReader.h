#pragma once

#include <QString>
#include <QTextFormat>
#include <string_view>

class QTextCursor;

/**
 * Reads an RTF document, as word processors write it, into a QTextDocument at a cursor.
 *
 * One pass over the bytes, with the document built inside one edit block: text and paragraphs
 * go in through DocumentBuilder, each character format looked up once. Malformed input is read
 * as far as it makes sense: group depth, parameter values and \bin lengths are capped, so
 * memory stays bounded by the input's size.
 */
class RtfReader
{
public:
    struct Options
    {
        /** Decode pictures and put them in the document; off for plain-text extraction. */
        bool images = true;
        /**
         * Decoded pixels all pictures of one read may take together. A picture the rest of the
         * budget does not cover is not decoded: a placeholder of its size takes its place.
         */
        qint64 pictureBudget = qint64(256) << 20;
    };

    /** Inserts the RTF document at the cursor; the cursor ends after the inserted content. */
    static void read(std::string_view rtf, QTextCursor &cursor, const Options &options);
    static void read(std::string_view rtf, QTextCursor &cursor) { read(rtf, cursor, Options()); }

    /**
     * The document's plain text, exactly as RichText::plainText() gives it of the document read,
     * but without building one.
     */
    static QString plainText(std::string_view rtf);

    /** True when the bytes start, after white space, with "{\rtf". */
    static bool looksLikeRtf(std::string_view bytes);
};

/**
 * Properties the reader leaves on image formats so that the writer can write a picture back as
 * it came: the original encoded bytes (PNG, JPEG or a metafile) and their RTF picture kind.
 */
namespace RtfImageProperty {
constexpr int Data = QTextFormat::UserProperty + 0x5201; // QByteArray
constexpr int Kind = QTextFormat::UserProperty + 0x5202; // QString, e.g. "pngblip", "wmetafile8"
constexpr int PicW = QTextFormat::UserProperty + 0x5203; // int, \picw as read
constexpr int PicH = QTextFormat::UserProperty + 0x5204; // int, \pich as read
} // namespace RtfImageProperty
