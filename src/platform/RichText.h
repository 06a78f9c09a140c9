#pragma once

#include <QString>
#include <string>
#include <string_view>

#include <QTextFormat>

class QTextCursor;
class QTextDocument;

/**
 * The rich-text layer the note and sheet windows use: note texts and sheet descriptions are
 * complete RTF documents held as 8-bit strings, shown and edited as QTextDocuments. Nothing
 * outside this layer touches RTF syntax.
 */
class RichText
{
public:
    /**
     * Replaces the document's content by the stored text. A stored text that is not RTF is read
     * as Windows-1252 plain text, one paragraph per line; an empty one leaves the document empty.
     */
    static void load(QTextDocument &document, std::string_view stored);

    /** Inserts the stored text at the cursor, as load() reads it. */
    static void insert(QTextCursor &cursor, std::string_view stored);

    /** The whole document as a complete RTF document (7-bit ASCII, no CR or LF). */
    static std::string save(const QTextDocument &document);

    /**
     * The document's text: paragraphs end in LF, table cells are separated by a tab and rows end
     * in LF; line breaks become LF and pictures are left out.
     */
    static QString plainText(const QTextDocument &document);

    /** Plain text of a stored text, as plainText() gives it, without decoding pictures. */
    static QString toPlainText(std::string_view stored);

    /**
     * Web-address detection for the editor: when the text just before the caret position is a
     * typed address ("www.", "http://", "https://" or "ftp://" and more), it becomes a hyperlink.
     * An address starting with "www." gets the target "http://" plus the address. Trailing
     * punctuation is not part of the address. Returns true when a hyperlink was made.
     */
    static bool linkWebAddressAt(QTextDocument &document, int caret);

    /** A table as tables are read and made: solid borders of 1 collapsed, padding 2. */
    static QTextTableFormat newTableFormat();

    /** Ends a hyperlink at the cursor: what is typed next is ordinary text. */
    static void endHyperlinkAt(QTextCursor &cursor);
};
