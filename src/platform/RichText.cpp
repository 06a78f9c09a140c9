/*
 * Converts between stored bytes and a QTextDocument, and edits web links in it. Bytes that look
 * like RTF go to the RTF reader and others are inserted as plain text, while saving goes through
 * the RTF writer whichever form was loaded. Plain text comes from a recursive walk over frames,
 * tables and blocks. One Numbering object is passed through the whole walk, so the blocks must be
 * visited once each and in document order for list labels to count correctly.
 */
#include "platform/RichText.h"

#include "platform/CodePage.h"
#include "platform/RtfList.h"
#include "platform/RtfReader.h"
#include "platform/RtfWriter.h"

#include <QColor>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

namespace {

void insertPlain(QTextCursor &cursor, std::string_view bytes)
{
    QString text = CodePage::toQString(bytes);
    // Pairs are replaced before single carriage returns; the other way round, "a\r\nb" would
    // become two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Drops the remaining control characters, but keeps tabs and the line feeds that start new
    // paragraphs.
    text.removeIf([](QChar c) { return c.unicode() < 0x20 && c != u'\n' && c != u'\t'; });
    cursor.insertText(text);
}

void appendBlockText(const QTextBlock &block, QString &out, RtfList::Numbering &numbering)
{
    if (const QTextList *list = block.textList()) {
        // List labels are part of the text, as word processors give it.
        const RtfList::LevelDef def = RtfList::levelOf(list->format());
        // The list format's indent counts from 1 and the label's level from 0, so an outermost
        // list with indent 1 is level 0.
        out += RtfList::plainLabel(
            numbering, RtfList::keyOf(list), list->format().indent() - 1, def);
    }
    const QString text = block.text();
    out.reserve(out.size() + text.size() + 1);
    for (const QChar c : text) {
        // This character stands for an embedded object such as a picture, which has no text.
        if (c == QChar::ObjectReplacementCharacter)
            continue;
        if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            out.append(QLatin1Char('\n'));
        else
            out.append(c);
    }
}

void appendFrameText(const QTextFrame *frame, QString &out, RtfList::Numbering &numbering);

// Writes tabs between cells and a line feed after each row: two rows of two cells give
// "a\tb\nc\td\n".
void appendTableText(const QTextTable *table, QString &out, RtfList::Numbering &numbering)
{
    for (int r = 0; r < table->rows(); ++r) {
        for (int c = 0; c < table->columns(); ++c) {
            if (c > 0)
                out.append(QLatin1Char('\t'));
            const QTextTableCell cell = table->cellAt(r, c);
            // A merged cell is returned for every position it covers, so its text is written only
            // at its top left one. The tab is already out by then, which keeps later columns in
            // place.
            if (cell.row() != r || cell.column() != c)
                continue;
            bool first = true;
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                if (!first)
                    out.append(QLatin1Char('\n'));
                first = false;
                if (const auto *inner = qobject_cast<const QTextTable *>(it.currentFrame())) {
                    appendTableText(inner, out, numbering);
                    // The inner table ended its last row with a line feed; the cell's own
                    // separator or the outer row's end takes its place.
                    if (out.endsWith(QLatin1Char('\n')))
                        out.chop(1);
                } else if (it.currentFrame()) {
                    appendFrameText(it.currentFrame(), out, numbering);
                } else {
                    appendBlockText(it.currentBlock(), out, numbering);
                }
            }
        }
        out.append(QLatin1Char('\n'));
    }
}

// Ends each paragraph with a line feed; tables bring their own row ends.
void appendFrameText(const QTextFrame *frame, QString &out, RtfList::Numbering &numbering)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (const QTextFrame *child = it.currentFrame()) {
            if (const auto *table = qobject_cast<const QTextTable *>(child))
                appendTableText(table, out, numbering);
            else
                appendFrameText(child, out, numbering);
            continue;
        }
        appendBlockText(it.currentBlock(), out, numbering);
        out.append(QLatin1Char('\n'));
    }
}

bool isPrefix(const QString &text, const char *prefix)
{
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

} // namespace

void RichText::load(QTextDocument &document, std::string_view stored)
{
    document.clear();
    QTextCursor cursor(&document);
    insert(cursor, stored);
}

void RichText::insert(QTextCursor &cursor, std::string_view stored)
{
    if (RtfReader::looksLikeRtf(stored))
        RtfReader::read(stored, cursor);
    else if (!stored.empty())
        insertPlain(cursor, stored);
}

std::string RichText::save(const QTextDocument &document)
{
    return RtfWriter::write(document);
}

QString RichText::plainText(const QTextDocument &document)
{
    QString out;
    RtfList::Numbering numbering;
    // With "a" followed by an empty paragraph the walk gives "a\n\n", cut to "a\n" below. A lone
    // "a" keeps its "\n", and an empty document gives an empty string.
    appendFrameText(document.rootFrame(), out, numbering);
    // The document always ends with a paragraph; an empty last one adds no line.
    if (out.endsWith(QLatin1String("\n\n")) || out == QLatin1String("\n"))
        out.chop(1);
    return out;
}

QString RichText::toPlainText(std::string_view stored)
{
    if (RtfReader::looksLikeRtf(stored))
        return RtfReader::plainText(stored);
    // Plain bytes take the way through a document too, so line breaks and the final line feed come
    // out as plainText gives them.
    QTextDocument document;
    QTextCursor cursor(&document);
    if (!stored.empty())
        insertPlain(cursor, stored);
    return plainText(document);
}

bool RichText::linkWebAddressAt(QTextDocument &document, int caret)
{
    const QTextBlock block = document.findBlock(caret);
    if (!block.isValid())
        return false;
    const QString text = block.text();
    // Offsets are relative to the block from here on; block.position() is added back for the
    // cursors.
    qsizetype end = caret - block.position();
    if (end <= 0 || end > text.size())
        return false;
    qsizetype start = end;
    while (start > 0) {
        const QChar c = text.at(start - 1);
        if (c.isSpace() || c == QChar::ObjectReplacementCharacter || c == QChar::LineSeparator)
            break;
        --start;
    }
    static const QString leading = QStringLiteral("([<\"'");
    static const QString trailing = QStringLiteral(".,;:!?)]>\"'");
    while (start < end && leading.contains(text.at(start)))
        ++start;
    while (end > start && trailing.contains(text.at(end - 1)))
        --end;
    const QString address = text.mid(start, end - start);
    qsizetype prefix = 0;
    for (const char *p : { "www.", "http://", "https://", "ftp://" }) {
        if (isPrefix(address, p))
            prefix = static_cast<qsizetype>(qstrlen(p));
    }
    if (prefix == 0 || address.size() <= prefix)
        return false;
    QTextCursor cursor(&document);
    cursor.setPosition(block.position() + static_cast<int>(start));
    cursor.setPosition(block.position() + static_cast<int>(end), QTextCursor::KeepAnchor);
    // The link target needs a scheme; the visible text stays as typed.
    const QString target
        = isPrefix(address, "www.") ? QStringLiteral("http://") + address : address;
    // Already a link to the same place: nothing to do.
    QTextCursor probe(cursor);
    // Without a selection, charFormat() describes the character before the cursor, here the last
    // one of the address. The copy leaves the selection in cursor untouched.
    probe.setPosition(block.position() + static_cast<int>(end));
    if (probe.charFormat().isAnchor() && probe.charFormat().anchorHref() == target)
        return false;
    QTextCharFormat format;
    format.setAnchor(true);
    format.setAnchorHref(target);
    format.setFontUnderline(true);
    format.setForeground(QColor(0, 0, 255));
    // Merging sets just these properties, so the text's font and size survive.
    cursor.mergeCharFormat(format);
    return true;
}

QTextTableFormat RichText::newTableFormat()
{
    QTextTableFormat format;
    format.setBorder(1);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellPadding(2);
    format.setCellSpacing(0);
    return format;
}

// Properties can't be removed by merging, so the whole format is copied, stripped of the link, its
// colour and underline, and set again. With no selection this affects the text typed next, not the
// link before the cursor.
void RichText::endHyperlinkAt(QTextCursor &cursor)
{
    QTextCharFormat format = cursor.charFormat();
    if (!format.isAnchor())
        return;
    format.setAnchor(false);
    format.clearProperty(QTextFormat::AnchorHref);
    format.clearProperty(QTextFormat::IsAnchor);
    format.clearForeground();
    format.setFontUnderline(false);
    cursor.setCharFormat(format);
}
