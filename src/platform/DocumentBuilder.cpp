#include "platform/DocumentBuilder.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <private/qtextdocument_p.h>
#include <private/qtextformat_p.h>

#include <algorithm>

DocumentBuilder::DocumentBuilder(QTextCursor &cursor)
    : m_cursor(cursor)
    , m_doc(cursor.isNull() ? nullptr : QTextDocumentPrivate::get(cursor.document()))
{ }

int DocumentBuilder::charFormat(const QTextCharFormat &format)
{
    return m_doc ? m_doc->formatCollection()->indexForFormat(format) : -1;
}

int DocumentBuilder::blockFormat(const QTextBlockFormat &format)
{
    return m_doc ? m_doc->formatCollection()->indexForFormat(format) : -1;
}

QTextBlockFormat DocumentBuilder::blockFormatAt(int index) const
{
    return m_doc ? m_doc->formatCollection()->blockFormat(index) : QTextBlockFormat();
}

void DocumentBuilder::removeSelection()
{
    if (m_cursor.hasSelection())
        m_cursor.removeSelectedText();
    // What the cursor's own insertions leave inside an edit block: the column to keep when
    // moving up and down is found again later.
    m_cursor.setVerticalMovementX(-1);
}

namespace {

bool isBlockSeparator(char16_t ch)
{
    return ch == u'\n' || ch == QChar::ParagraphSeparator || ch == 0xFDD0 || ch == 0xFDD1
        || ch == u'\r';
}

} // namespace

void DocumentBuilder::insertText(const QString &text, int charFormat)
{
    if (!m_doc)
        return;
    removeSelection();
    const qsizetype n = text.size();
    const QChar *s = text.constData();
    qsizetype blockStart = 0;
    int blockFmt = -1;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype blockEnd = i;
        char16_t ch = s[i].unicode();
        if (ch == u'\r' && i + 1 < n && s[i + 1] == u'\n')
            ch = s[++i].unicode();
        if (isBlockSeparator(ch)) {
            // The cursor's block format as the text began, as QTextCursor::insertText() keeps it.
            if (blockFmt < 0)
                blockFmt = blockFormat(m_cursor.blockFormat());
            if (blockEnd > blockStart)
                m_doc->insert(
                    m_cursor.position(), text.mid(blockStart, blockEnd - blockStart), charFormat);
            m_doc->insertBlock(m_cursor.position(), blockFmt, charFormat);
            blockStart = i + 1;
        }
    }
    if (blockStart == 0)
        m_doc->insert(m_cursor.position(), text, charFormat);
    else if (blockStart < n)
        m_doc->insert(m_cursor.position(), text.mid(blockStart), charFormat);
}

void DocumentBuilder::insertRuns(const QString &text, const std::vector<Run> &runs)
{
    if (!m_doc || text.isEmpty() || runs.empty())
        return;
    const Run *const runsEnd = runs.data() + runs.size();
    const auto endOf = [&](const Run *r) { return r + 1 < runsEnd ? r[1].start : text.size(); };
    if (m_doc->isUndoRedoEnabled()) {
        // Undo and redo replay insertions as they were made: one per run.
        for (const Run *r = runs.data(); r != runsEnd; ++r) {
            if (endOf(r) > r->start)
                insertText(text.mid(r->start, endOf(r) - r->start), r->format);
        }
        return;
    }
    removeSelection();
    const QChar *s = text.constData();
    qsizetype pieceStart = 0;
    const Run *pieceRun = runs.data();
    int blockFmt = -1;
    for (const Run *r = runs.data(); r != runsEnd; ++r) {
        const qsizetype end = endOf(r);
        for (qsizetype i = r->start; i < end; ++i) {
            char16_t ch = s[i].unicode();
            if (ch > u'\r' && ch < QChar::ParagraphSeparator)
                continue; // nearly every character
            const qsizetype blockEnd = i;
            // CR LF is one break within one run, two where a run ends between them.
            if (ch == u'\r' && i + 1 < end && s[i + 1] == u'\n')
                ch = s[++i].unicode();
            if (!isBlockSeparator(ch))
                continue;
            if (blockFmt < 0)
                blockFmt = blockFormat(m_cursor.blockFormat());
            insertPiece(text, pieceStart, blockEnd, pieceRun, runsEnd);
            m_doc->insertBlock(m_cursor.position(), blockFmt, r->format);
            pieceStart = i + 1;
            pieceRun = r;
        }
    }
    insertPiece(text, pieceStart, text.size(), pieceRun, runsEnd);
}

void DocumentBuilder::insertPiece(
    const QString &text, qsizetype from, qsizetype to, const Run *run, const Run *runsEnd)
{
    if (from >= to)
        return;
    const auto endOf = [&](const Run *r) { return r + 1 < runsEnd ? r[1].start : text.size(); };
    while (endOf(run) <= from)
        ++run;
    const int pos = m_cursor.position();
    const qsizetype firstEnd = std::min(endOf(run), to);
    // One insertion of the whole piece in the first run's format: the document's blocks,
    // cursors and change range follow as for any insertion.
    if (from == 0 && to == text.size())
        m_doc->insert(pos, text, run->format);
    else
        m_doc->insert(pos, text.mid(from, to - from), run->format);
    if (firstEnd == to)
        return;
    // Then its fragment is cut: the first run keeps it, each further run becomes a fragment of
    // its own format over its part of the text, as its own insertion would have made it.
    QTextDocumentPrivate::FragmentMap &fragments = m_doc->fragmentMap();
    const uint first = fragments.findNode(pos);
    const int firstPos = static_cast<int>(fragments.position(first));
    const int stringPos = fragments.fragment(first)->stringPosition + (pos - firstPos);
    fragments.setSize(first, static_cast<int>(pos - firstPos + (firstEnd - from)));
    qsizetype at = firstEnd;
    uint last = first;
    for (++run; at < to; ++run) {
        const qsizetype end = std::min(endOf(run), to);
        if (end <= at)
            continue;
        if (fragments.fragment(last)->format == run->format) {
            // Its own insertion would have joined the fragment before, text being contiguous.
            fragments.setSize(last, static_cast<int>(fragments.size(last) + (end - at)));
        } else {
            last = fragments.insert_single(
                static_cast<int>(pos + (at - from)), static_cast<uint>(end - at));
            QTextFragmentData *data = fragments.fragment(last);
            data->format = run->format;
            data->stringPosition = static_cast<int>(stringPos + (at - from));
        }
        at = end;
    }
}

void DocumentBuilder::insertBlock(int blockFormat, int charFormat)
{
    if (!m_doc)
        return;
    removeSelection();
    m_doc->insertBlock(m_cursor.position(), blockFormat, charFormat);
}
