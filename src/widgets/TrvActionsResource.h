#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <array>
#include <functional>

class QAction;
class QKeySequence;
class QToolBar;
class QWidget;
class RichEdit;

/**
 * The one set of rich-text editing actions, made once for the program. Each action acts on the
 * current editor (the rich-text editor that has or last had the keyboard focus) and is enabled
 * and checked as that editor's state says. Hosts only place the actions: the two tool bars come
 * ready made, and each host picks the actions of its editor's context menu.
 */
class TrvActionsResource : public QObject
{
    Q_OBJECT

public:
    enum Action
    {
        Undo,
        Redo,
        Cut,
        Copy,
        Paste,
        PasteSpecial,
        SelectAll,
        Timestamp,
        Find,
        FindNext,
        Replace,
        Symbol,
        Picture,
        WordWrap,
        BrowseUrl,
        JumpToLabel,
        DecreaseIndent,
        IncreaseIndent,
        Bold,
        Italic,
        Underline,
        Font,
        AlignLeft,
        AlignCenter,
        AlignRight,
        Bullets,
        Numbering,
        PrintPreview,
        Print,
        // Table sub-menu
        InsertTable,
        InsertColumnLeft,
        InsertColumnRight,
        InsertRowAbove,
        InsertRowBelow,
        MergeCells,
        TableProperties,
        SelectCell,
        SelectColumns,
        SplitCells,
        ShowGridLines,
        AllBorders,
        BottomBorder,
        LeftBorder,
        NoBorders,
        RightBorder,
        TopBorder,
        AlignCellBottom,
        AlignCellDefault,
        AlignCellMiddle,
        AlignCellTop,
        DeleteColumns,
        DeleteRows,
        DeleteTable,
        ActionCount
    };

    /** The program's action set, made at the first call (the program makes it at start). */
    static TrvActionsResource &instance();

    QAction *action(Action which) const { return m_actions[which]; }
    QList<QAction *> actions(const QList<Action> &which) const;

    /** The editor the actions act on; null when no editor had the focus yet. */
    RichEdit *currentEditor() const { return m_current; }
    /** Makes an editor current (focusing it does the same). */
    void setCurrentEditor(RichEdit *editor);

    /**
     * Readies an editor for the actions: their shortcuts work in its window and its context
     * menu shows the default commands (the note window's; see contextEditActions).
     */
    void attach(RichEdit *editor);

    /** The context menu's "&Edit" commands (null: separator); the sheet window leaves out indents.
     */
    QList<QAction *> contextEditActions(bool withIndents = true) const;
    /** The context menu's "&Table" commands. */
    QList<QAction *> contextTableActions() const;

    /** "Formatting": timestamp, Bold, Italic, Underline, Font..., the three alignments. */
    QToolBar *createFormattingToolBar(QWidget *parent) const;
    /**
     * "Main": Replace..., Undo, Redo, Picture..., Insert Table... with its size grid, Find...,
     * Print Preview..., Print..., and the host's help action last when given.
     */
    QToolBar *createMainToolBar(QWidget *parent, QAction *help = nullptr) const;

    /** Enables and checks the actions as the current editor's state says. */
    void updateStates();

private:
    TrvActionsResource();
    void make(Action which, const QString &text, const QKeySequence &shortcut, const char *icon,
        std::function<void(RichEdit &, bool)> run, bool checkable = false);

    std::array<QAction *, ActionCount> m_actions {};
    QPointer<RichEdit> m_current;
    QList<QMetaObject::Connection> m_watch;
};
