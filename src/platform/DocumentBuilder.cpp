#include "platform/DocumentBuilder.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <private/qtextdocument_p.h>
#include <private/qtextformat_p.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <new>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

using FragmentMap = QTextDocumentPrivate::FragmentMap;
using FragmentTree = QFragmentMapData<QTextFragmentData>;

// The tree of fragments is rebuilt through the one pointer the map holds: its node array, whose
// first entry is the map's header.
static_assert(sizeof(FragmentMap) == sizeof(QTextFragmentData *)
    && std::is_standard_layout_v<FragmentMap> && std::is_standard_layout_v<FragmentTree>);

QTextFragmentData *&nodesOf(FragmentMap &map)
{
    return *reinterpret_cast<QTextFragmentData **>(&map);
}

FragmentTree::Header *headerOf(FragmentMap &map)
{
    return reinterpret_cast<FragmentTree::Header *>(nodesOf(map));
}

/** Makes the map's node array hold at least that many nodes, the header included. */
void growNodes(FragmentMap &map, quint32 allocated)
{
    void *grown = std::realloc(nodesOf(map), allocated * sizeof(QTextFragmentData));
    if (!grown)
        throw std::bad_alloc();
    QTextFragmentData *nodes = static_cast<QTextFragmentData *>(grown);
    nodesOf(map) = nodes;
    FragmentTree::Header *head = headerOf(map);
    // The free list goes on past its last node into the new ones; a list that pointed at the
    // old end now leads into them.
    if (head->freelist == head->allocated)
        nodes[head->freelist].right = 0;
    head->allocated = allocated;
}

/** Room for that many more nodes, in one step rather than many. */
void reserveNodes(FragmentMap &map, quint32 more)
{
    const FragmentTree::Header *head = headerOf(map);
    if (head->allocated - 1 - head->node_count < more)
        growNodes(map, head->node_count + 1 + more);
}

/** A free node of the map, taken as the map itself takes one: from its free list, else new. */
uint takeNode(FragmentMap &map)
{
    FragmentTree::Header *head = headerOf(map);
    const uint node = head->freelist;
    if (node == head->allocated) {
        growNodes(map, std::max<quint32>(head->allocated * 2, node + 1));
        head = headerOf(map);
    }
    QTextFragmentData *nodes = nodesOf(map);
    uint next = nodes[node].right;
    if (!next) {
        next = node + 1;
        if (next < head->allocated)
            nodes[next].right = 0;
    }
    head->freelist = next;
    ++head->node_count;
    return node;
}

/**
 * Links the nodes, in document order, into a balanced tree: every level full but the last,
 * whose nodes are red, so that every path down holds as many black nodes.
 */
struct Subtree
{
    uint root;
    quint32 size; // of all its fragments
};

Subtree linkBalanced(QTextFragmentData *nodes, const std::vector<uint> &order, size_t from,
    size_t to, uint parent, int depth, int red)
{
    if (from >= to)
        return { 0, 0 };
    const size_t mid = from + (to - from) / 2;
    const uint root = order[mid];
    const Subtree left = linkBalanced(nodes, order, from, mid, root, depth + 1, red);
    const Subtree right = linkBalanced(nodes, order, mid + 1, to, root, depth + 1, red);
    QTextFragmentData &node = nodes[root];
    node.parent = parent;
    node.left = left.root;
    node.right = right.root;
    node.size_left_array[0] = left.size;
    node.color = depth == red ? 0 : 1; // the map's Red and Black
    return { root, left.size + node.size_array[0] + right.size };
}

/**
 * The first position from i on whose character may end a block (CR, LF and the separators
 * from U+2029 up), else end: eight characters a step where the processor allows.
 */
qsizetype nextCandidate(const QChar *s, qsizetype i, qsizetype end)
{
#ifdef __SSE2__
    // Unsigned comparisons as signed ones, the sign bit flipped.
    const __m128i flip = _mm_set1_epi16(-0x8000);
    const __m128i low = _mm_set1_epi16(static_cast<short>((u'\r' + 1) ^ 0x8000));
    const __m128i high = _mm_set1_epi16(static_cast<short>((0x2029 - 1) ^ 0x8000));
    for (; i + 8 <= end; i += 8) {
        const __m128i c
            = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i)), flip);
        const __m128i hit = _mm_or_si128(_mm_cmplt_epi16(c, low), _mm_cmpgt_epi16(c, high));
        if (const int mask = _mm_movemask_epi8(hit))
            return i + std::countr_zero(static_cast<unsigned>(mask)) / 2;
    }
#endif
    for (; i < end; ++i) {
        const char16_t ch = s[i].unicode();
        if (ch <= u'\r' || ch >= QChar::ParagraphSeparator)
            return i;
    }
    return end;
}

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
    for (qsizetype i = nextCandidate(s, 0, n); i < n; i = nextCandidate(s, i + 1, n)) {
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
    const Run *r = runs.data();
    for (qsizetype i = nextCandidate(s, 0, text.size()); i < text.size();
         i = nextCandidate(s, i + 1, text.size())) {
        while (endOf(r) <= i)
            ++r; // the run holding the character
        char16_t ch = s[i].unicode();
        const qsizetype blockEnd = i;
        // CR LF is one break within one run, two where a run ends between them.
        if (ch == u'\r' && i + 1 < endOf(r) && s[i + 1] == u'\n')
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
    // Text that joins a piece still to be cut would join it in the wrong format.
    if (!m_cuts.empty() && pos == m_cutsEnd)
        cutPieces(m_lastPieceCuts);
    // One insertion of the whole piece in the first run's format: the document's blocks,
    // cursors and change range follow as for any insertion.
    if (from == 0 && to == text.size()) {
        m_doc->insert(pos, text, run->format);
    } else {
        m_piece.resize(0); // keeps its buffer from piece to piece
        m_piece.append(text.constData() + from, to - from);
        m_doc->insert(pos, m_piece, run->format);
    }
    // Each further run becomes a fragment of its own format over its part of the text, as its
    // own insertion would have made it; they are cut all together later, in one pass.
    m_lastPieceCuts = m_cuts.size();
    int format = run->format;
    for (qsizetype at = std::min(endOf(run), to); at < to; ++run) {
        const qsizetype end = std::min(endOf(run + 1), to);
        if (end <= at)
            continue;
        const int length = static_cast<int>(end - at);
        if (run[1].format == format) {
            // Its own insertion would have joined the fragment before, text being contiguous.
            if (m_cuts.size() > m_lastPieceCuts)
                m_cuts.back().length += length;
        } else {
            m_cuts.push_back({ static_cast<int>(pos + (at - from)), length, run[1].format });
            format = run[1].format;
        }
        at = end;
    }
    if (m_cuts.size() > m_lastPieceCuts)
        m_cutsEnd = static_cast<int>(pos + (to - from));
}

void DocumentBuilder::cutPieces(size_t firstCut)
{
    QTextDocumentPrivate::FragmentMap &fragments = m_doc->fragmentMap();
    for (size_t i = firstCut; i < m_cuts.size(); ++i) {
        const Cut &cut = m_cuts[i];
        // The fragment holding the cut, what of it comes before the cut, and what after.
        const uint holder = fragments.findNode(cut.position);
        const int holderPos = static_cast<int>(fragments.position(holder));
        const int before = cut.position - holderPos;
        const int after = static_cast<int>(fragments.size(holder)) - before - cut.length;
        const int stringPos = fragments.fragment(holder)->stringPosition;
        const int holderFormat = fragments.fragment(holder)->format;
        uint piece = holder;
        if (before > 0) {
            fragments.setSize(holder, before);
            piece = fragments.insert_single(cut.position, static_cast<uint>(cut.length + after));
            fragments.fragment(piece)->stringPosition = stringPos + before;
        }
        fragments.fragment(piece)->format = cut.format;
        if (after > 0) {
            fragments.setSize(piece, cut.length);
            const uint rest
                = fragments.insert_single(cut.position + cut.length, static_cast<uint>(after));
            fragments.fragment(rest)->format = holderFormat;
            fragments.fragment(rest)->stringPosition = stringPos + before + cut.length;
        }
    }
    m_cuts.resize(firstCut);
    m_lastPieceCuts = std::min(m_lastPieceCuts, firstCut);
}

void DocumentBuilder::flush()
{
    if (!m_doc || m_cuts.empty())
        return;
    QTextDocumentPrivate::FragmentMap &fragments = m_doc->fragmentMap();
    // A few cuts go in one by one; many are cheaper made in one pass that builds the whole
    // tree of fragments anew. That pass relies on the map's memory layout, checked for this one
    // Qt release (the package depends on it): any other gets the cuts one by one.
#if QT_VERSION == QT_VERSION_CHECK(6, 4, 2)
    if (m_cuts.size() * 4 >= static_cast<size_t>(fragments.numNodes())) {
        rebuildFragments();
        m_cuts.clear();
        m_lastPieceCuts = 0;
        return;
    }
#endif
    cutPieces(0);
    m_cuts.clear();
    m_lastPieceCuts = 0;
}

void DocumentBuilder::rebuildFragments()
{
    FragmentMap &fragments = m_doc->fragmentMap();
    // The fragments in document order, the cut ones replaced by their parts.
    // Walking the old tree reads only its links, which change last.
    std::vector<uint> order;
    order.reserve(static_cast<size_t>(fragments.numNodes()) + 2 * m_cuts.size());
    reserveNodes(fragments, static_cast<quint32>(2 * m_cuts.size()));
    const auto add = [&](uint node, int size, int format, int stringPosition) {
        QTextFragmentData *data = fragments.fragment(node);
        data->size_array[0] = static_cast<quint32>(size);
        data->format = format;
        data->stringPosition = stringPosition;
        order.push_back(node);
    };
    const Cut *cut = m_cuts.data();
    const Cut *const cutsEnd = cut + m_cuts.size();
    int pos = 0;
    for (uint node = static_cast<uint>(fragments.firstNode()); node; node = fragments.next(node)) {
        const int size = static_cast<int>(fragments.size(node));
        const int end = pos + size;
        const QTextFragmentData held = *fragments.fragment(node);
        if (cut == cutsEnd || cut->position >= end) {
            order.push_back(node);
            pos = end;
            continue;
        }
        int at = pos; // what comes before is placed
        uint reuse = node;
        const auto part = [&](int from, int length, int format) {
            const uint n = reuse ? reuse : takeNode(fragments);
            reuse = 0;
            add(n, length, format, held.stringPosition + (from - pos));
        };
        for (; cut != cutsEnd && cut->position < end; ++cut) {
            if (cut->position > at)
                part(at, cut->position - at, held.format);
            part(cut->position, cut->length, cut->format);
            at = cut->position + cut->length;
        }
        if (at < end)
            part(at, end - at, held.format);
        pos = end;
    }
    int deepest = 0;
    while ((size_t(2) << deepest) <= order.size())
        ++deepest;
    const bool full = order.size() + 1 == (size_t(1) << (deepest + 1));
    headerOf(fragments)->root
        = linkBalanced(nodesOf(fragments), order, 0, order.size(), 0, 0, full ? -1 : deepest).root;
}

void DocumentBuilder::insertBlock(int blockFormat, int charFormat)
{
    if (!m_doc)
        return;
    removeSelection();
    m_doc->insertBlock(m_cursor.position(), blockFormat, charFormat);
}

void DocumentBuilder::setBlockCharFormat(int charFormat)
{
    if (!m_doc || charFormat < 0)
        return;
    const int separator = m_cursor.block().position() - 1;
    if (separator >= 0 && !m_doc->isUndoRedoEnabled()) {
        // Without history, what the document would do besides is to note a change that the
        // block's own insertions have noted already: the separator is a fragment of its own.
        FragmentMap &fragments = m_doc->fragmentMap();
        fragments.fragment(fragments.findNode(separator))->format = charFormat;
        return;
    }
    // Only the separator changes: the runs still to be cut keep their places.
    m_doc->setCharFormat(separator, 1, m_doc->formatCollection()->charFormat(charFormat),
        QTextDocumentPrivate::SetFormatAndPreserveObjectIndices);
}
