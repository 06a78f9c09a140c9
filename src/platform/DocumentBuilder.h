#pragma once

#include <QString>

#include <vector>

class QTextBlockFormat;
class QTextCharFormat;
class QTextCursor;
class QTextDocumentPrivate;

/**
 * Puts text and paragraphs into a document at a cursor straight into Qt's piece table, with
 * formats given by their index in the document's format collection.
 *
 * The result is what QTextCursor::insertText() and insertBlock() make, but a reader that looks
 * each format up once saves what the cursor does on every call: copying the format, finding its
 * index by comparing properties and asking for the block's format. In a document without undo
 * history the runs of a paragraph go in as one insertion, and their fragments are made later,
 * all together, by building Qt's tree of fragments anew: one tree insertion per run costs more
 * than the rest of reading a densely formatted text.
 *
 * This is the one place that uses Qt's private text API, and the tree is reached through the
 * layout of Qt's fragment map: both tie the program to the exact Qt release it was built with
 * (the package depends on it). Meant for use inside an edit block, as the cursor's own
 * insertions are.
 */
class DocumentBuilder
{
public:
    explicit DocumentBuilder(QTextCursor &cursor);

    /** The index of the format in the document's collection, added when new; -1 without one. */
    int charFormat(const QTextCharFormat &format);
    int blockFormat(const QTextBlockFormat &format);

    /**
     * The collection's own copy of a block format: handing it to the cursor's setBlockFormat()
     * finds its index without comparing properties.
     */
    QTextBlockFormat blockFormatAt(int index) const;

    /**
     * Inserts the text at the cursor as QTextCursor::insertText() does (a selection is removed
     * first); paragraph separators, CR, LF and CR LF in it start new blocks with the format of
     * the cursor's block. The cursor ends after the text.
     */
    void insertText(const QString &text, int charFormat);

    /** A part of a text in one character format: from start to the next run's start. */
    struct Run
    {
        qsizetype start;
        int format;
    };

    /**
     * The same as insertText() of each run in turn. Where the document keeps no undo history
     * (a document being loaded), the runs between two block separators go in as one insertion
     * in the first run's format, and flush() gives the others their own fragments.
     */
    void insertRuns(const QString &text, const std::vector<Run> &runs);

    /** Starts a new block at the cursor, as QTextCursor::insertBlock() does. */
    void insertBlock(int blockFormat, int charFormat);

    /**
     * Gives the cursor's block that character format, as QTextCursor::setBlockCharFormat()
     * does: the format of its block separator, in which a list item's marker is drawn.
     */
    void setBlockCharFormat(int charFormat);

    /**
     * Gives the runs inserted so far their own fragments. Due before the document is changed
     * other than by appending at the cursor (tables merge cells, for one), and before the edit
     * block ends; the destructor does it too.
     */
    void flush();

    ~DocumentBuilder() { flush(); }
    DocumentBuilder(const DocumentBuilder &) = delete;
    DocumentBuilder &operator=(const DocumentBuilder &) = delete;

private:
    void removeSelection();
    void insertPiece(
        const QString &text, qsizetype from, qsizetype to, const Run *run, const Run *runsEnd);
    void cutPieces(size_t firstCut);
    void rebuildFragments();

    // A run inserted as part of a longer fragment, to get a fragment of its own.
    struct Cut
    {
        int position;
        int length;
        int format;
    };
    std::vector<Cut> m_cuts; // in document order
    size_t m_lastPieceCuts = 0; // those of the piece inserted last
    int m_cutsEnd = -1; // where that piece ends

    QTextCursor &m_cursor;
    QTextDocumentPrivate *m_doc;
    QString m_piece; // part of a text on its way in
};
