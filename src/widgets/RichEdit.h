#pragma once

#include <QDateTime>
#include <QTextEdit>

#include <functional>
#include <string>
#include <string_view>

class QTextTable;
class QTextTableCell;
class SpellHighlighter;

/**
 * The rich-text editor the note and sheet windows embed. Its content is stored as the rich-text
 * layer's RTF (storedText / setStoredText); every command of the shared action set
 * (TrvActionsResource) is a public function here, so the actions only pick the focused editor
 * and call it. The host chooses the context menu's actions (setContextActions).
 */
class RichEdit : public QTextEdit
{
    Q_OBJECT

public:
    /** The steps of a paragraph's indent and the largest one, in pixels. */
    static constexpr int kIndentStep = 20;
    static constexpr int kIndentLimit = 200;

    explicit RichEdit(QWidget *parent = nullptr);

    /** Replaces the content by a stored text, not as an edit to undo. */
    void setStoredText(std::string_view stored);
    /** The whole content as a complete RTF document. */
    std::string storedText() const;

    /** The run of one format the caret is in (before it at its end), as the host reads it. */
    QString currentItemText() const;
    /** The link target at the caret, or empty. */
    QString linkAtCaret() const;

    /** Context menu: the actions of its "&Edit" and "&Table" sub-menus (null: separator). */
    void setContextActions(const QList<QAction *> &edit, const QList<QAction *> &table);
    /**
     * The menu a right click at a document position shows (-1: the caret's): the spelling of a
     * marked word there, the host's sub-menus, then the spelling settings.
     */
    QMenu *createContextMenu(QWidget *parent, int position = -1);

    /** The marks of misspelt words. */
    SpellHighlighter *spelling() const { return m_spelling; }

    /** Tests set the time "Add &Timestamp" writes. */
    static void setClock(std::function<QDateTime()> clock);

    // Commands of the action set.
    void pasteSpecial();
    void insertTimestamp();
    void find();
    void findNext();
    void replace();
    void insertSymbol();
    void insertPictureFile();
    bool insertPicture(const QString &path);
    void setWordWrap(bool wrap);
    bool wordWrap() const;
    void browseUrl();
    void increaseIndent();
    void decreaseIndent();
    bool canDecreaseIndent() const;
    bool canIncreaseIndent() const;
    void toggleBold();
    void toggleItalic();
    void toggleUnderline();
    void chooseFont();
    void setAlignment(Qt::Alignment alignment);
    void toggleList(bool numbered);
    void printPreview();
    void print();

    // Tables.
    QTextTable *currentTable() const;
    void insertTableDialog();
    void insertTable(int rows, int columns);
    void insertColumns(bool right);
    void insertRows(bool below);
    bool canMergeCells() const;
    void mergeCells();
    bool canSplitCell() const;
    void splitCellsDialog();
    void splitCell(int rows, int columns);
    void tablePropertiesDialog();
    void selectCell();
    void selectColumns();
    void setGridLinesShown(bool shown);
    bool gridLinesShown() const { return m_gridLines; }
    enum class Border
    {
        All,
        Bottom,
        Left,
        None,
        Right,
        Top
    };
    void setCellBorders(Border border);
    void setCellVerticalAlignment(QTextCharFormat::VerticalAlignment alignment);
    void deleteColumns();
    void deleteRows();
    void deleteTable();

    /** Finds text from the caret; true when found (the match is selected). */
    bool findText(const QString &text, bool matchCase, bool wholeWords, bool backward);
    /** Replaces every match; the number replaced. One step to undo. */
    int replaceAll(const QString &text, const QString &with, bool matchCase, bool wholeWords);

signals:
    /** Every change of the content (by the user or a command); the host stores storedText(). */
    void storedTextChanged();
    /** "&Jump to label": the host moves the focus to its caption. */
    void jumpToLabelRequested();
    /** Enter or the blank key went down, after the web-address detection ran. */
    void wordEnded(int key);
    /** setStoredText gave the editor a new document; who watches document() connects again. */
    void documentReplaced();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    void watchDocument();
    void showFindDialog(bool replace);
    void forSelectedCells(const std::function<void(QTextTableCell &)> &change);
    void insertLink(const QString &text, const QString &target);
    void insertImage(const QImage &image, const QByteArray &data, const QString &kind);
    void setListLevel(QTextCursor cursor, int level);
    void paintGridLines(QTextTable *table, QPainter &painter);
    struct CellRange
    {
        int row = 0, column = 0, rows = 1, columns = 1;
    };
    CellRange selectedCells(QTextTable *table) const;

    QList<QAction *> m_editActions;
    QList<QAction *> m_tableActions;
    bool m_gridLines = true;
    QPoint m_pressPos;
    QString m_pressLink;
    QString m_lastFind;
    bool m_lastMatchCase = false, m_lastWholeWords = false, m_lastBackward = false;
    bool m_loading = false;
    SpellHighlighter *m_spelling = nullptr;
};
