#pragma once

#include <QObject>
#include <QPointer>
#include <QTextLayout>
#include <QTimer>

class QAction;
class QMenu;
class QTextBlock;
class QTextDocument;
class QTextEdit;

/**
 * Marks the misspelt words of one rich-text editor with a wavy underline, judged by the
 * SpellChecker. The marks are extra formats of the blocks' layouts, so they are drawn but never
 * stored, copied or undone. An edit re-checks the blocks it touched at once; a new document, a
 * change of language and the like re-check everything in short slices on a zero timer, the
 * visible part first, so that a long note never holds up typing. The word being typed is left
 * unmarked until the caret leaves it.
 */
class SpellHighlighter : public QObject
{
    Q_OBJECT

public:
    explicit SpellHighlighter(QTextEdit *editor);

    /** Follows the editor's current document (call after it was replaced). */
    void followDocument();

    /** The marked word at a document position: its start and length, or length 0. */
    QTextLayout::FormatRange markAt(int position) const;

    /**
     * Adds the entries for the word at position to a context menu: its suggestions, "&Ignore
     * All" and "&Add to Dictionary", before the action before (at the end when null); nothing
     * when the word is not marked.
     */
    void addWordActions(QMenu *menu, int position, QAction *before = nullptr);
    /** Adds "Check &Spelling" and the "&Language" sub-menu. */
    void addSettingActions(QMenu *menu);

    /** True while blocks wait for their slice. */
    bool isBusy() const { return m_timer.isActive(); }
    /** Checks whatever still waits, now (tests and measurements). */
    void finish();
    /** Checks the unchecked blocks on screen now. */
    void checkVisible();

    /** The format of a mark. */
    static QTextCharFormat markFormat();

private:
    void recheckAll();
    void contentsChanged(int position, int removed, int added);
    void caretMoved();
    void slice();
    void scheduleFrom(int position);
    void checkBlock(const QTextBlock &block);
    QList<QTextLayout::FormatRange> misspelt(const QTextBlock &block) const;

    QTextEdit *m_editor;
    QPointer<QTextDocument> m_document;
    QTimer m_timer;
    int m_scanFrom = 0;
    // Stored in each checked block's user state: a block holding another number is unchecked.
    int m_generation = 1;
    // Where the word being typed ends, or -1.
    int m_typingEnd = -1;
};
