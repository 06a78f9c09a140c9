#pragma once

#include <QListWidget>
#include <QRect>
#include <QWidget>

class QLabel;
class QMimeData;
class QToolButton;
class TContainer;
class TOverLp;

/**
 * What the overlap window asks of the window that made it (the navigator): filling the note list
 * from the two sheets compared, and the drag object for the note entries chosen.
 */
class TOverlapHost
{
public:
    virtual ~TOverlapHost() = default;
    /** Adds the captions the two sheets share to window's note list. */
    virtual void OvlapLoop(TOverLp &window) = 0;
    /** The drag object for the selected note entries; nullptr when none names a note. */
    virtual QMimeData *OvlpSheetStartDrag2(TOverLp &window) = 0;
};

/** The note list: a drag starts when the mouse moves with the button down. */
class TOverlapNoteList : public QListWidget
{
    Q_OBJECT

public:
    explicit TOverlapNoteList(TOverLp *window);

protected:
    void startDrag(Qt::DropActions supportedActions) override;

private:
    TOverLp *m_window;
};

/**
 * The overlap window compares the sheet selected in the navigator with the sheet chosen in its
 * own list and lists the notes both show, by the captions of the navigator tree; an entry can be
 * dragged onto a sheet window to place that note there. It stays on top of the other windows.
 * Closing hides it and stores where it stood.
 */
class TOverLp : public QWidget
{
    Q_OBJECT

public:
    /** A window of its own, owned by parent; lists the captions of project's sheets. */
    TOverLp(TOverlapHost *host, TContainer *project, QWidget *parent);

    /** Where the window stands before anything is read from the settings. */
    static QRect DesignBounds() { return { 692, 1, 200, 120 }; }
    static QString HintText() { return QStringLiteral("Open window in tree and other one here"); }

    QLabel *Label1 = nullptr;
    QListWidget *OvlpSheet = nullptr;
    QLabel *Label2 = nullptr;
    TOverlapNoteList *ListBox1 = nullptr;
    QToolButton *BitBtn4 = nullptr;

    /** The bounds at the last close. */
    int SavedTop = 0;
    int SavedLeft = 0;
    int SavedHeight = 0;
    int SavedWidth = 0;

    /** The window's bounds as the settings keep them: frame position, inner size. */
    QRect Bounds() const;
    void SetBounds(const QRect &bounds);

    /** The texts of the selected entries of a list, in list order. */
    static QStringList SelectedTexts(const QListWidget &list);

    void FormResize();
    void OvlpSheetKeyUp();
    QMimeData *OvlpSheetStartDrag();
    void Button1Click();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TOverlapHost *m_host;
};
