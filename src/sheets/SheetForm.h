#pragma once

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include "drawing/SheetView.h"
#include "model/ChangeNotices.h"
#include "sheets/SheetGesture.h"
#include "sheets/SheetRenderer.h"

#include <cstdint>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QMimeData;
class QScrollArea;
class QtCanvas;
class TContainer;
class TDragNotes;
class TEditLinkForm;
class TLinkItem;
class TNewLinkForm;
class TNoteItem;
class TPosItem;
class TSelDrawBot;
class TSheetHost;
class TSheetItem;
class TSheetDrop;
class TSheet_Size;
class TVCanvas;

/**
 * The window of one open sheet, an MDI child of the main window. It draws its sheet through a
 * sheet view into an offscreen image and turns mouse and keyboard gestures into changes of the
 * project: selecting, moving and resizing notes, rubber-band selection, highlighting links and
 * dragging their handles, linking two notes by dropping one on the other, taking notes off the
 * sheet and accepting notes dragged from other windows.
 *
 * It assembles three parts: the gesture state (TSheetGesture) says what a press, move or release
 * means; the drop handling (TSheetDrop) decides what drags are accepted and what a drop does;
 * the renderer (TSheetRenderer) keeps the offscreen image. Feedback while the mouse moves (rubber
 * band, resize outline, outline of moved notes, dragged link curve) is drawn in XOR over that
 * image at each paint, so a mouse move costs a copy of the visible image, never a repaint of the
 * sheet.
 *
 * Every change goes through the project's edit layer, one step per user action, and the window
 * follows the project through its change notices: it redraws when an item it shows changed,
 * came or went (an undo in another window shows at once), and closes when its sheet is deleted.
 */
class TDrawSheet : public QWidget
{
    Q_OBJECT

public:
    /** The paint area: exactly the zoomed sheet, inside the scroll box. */
    class TPaintBox : public QWidget
    {
    public:
        explicit TPaintBox(TDrawSheet *owner);
        static constexpr int HelpContext = 2047;

    protected:
        void paintEvent(QPaintEvent *event) override;
        void mousePressEvent(QMouseEvent *event) override;
        void mouseMoveEvent(QMouseEvent *event) override;
        void mouseReleaseEvent(QMouseEvent *event) override;
        void mouseDoubleClickEvent(QMouseEvent *event) override;
        void wheelEvent(QWheelEvent *event) override;
        void contextMenuEvent(QContextMenuEvent *event) override;
        void dragEnterEvent(QDragEnterEvent *event) override;
        void dragMoveEvent(QDragMoveEvent *event) override;
        void dragLeaveEvent(QDragLeaveEvent *event) override;
        void dropEvent(QDropEvent *event) override;

    private:
        TDrawSheet *m_owner;
        bool m_clickPending = false;
    };

    enum class TDragState
    {
        Enter,
        Move,
        Leave
    };

    explicit TDrawSheet(TSheetHost *host, QWidget *parent = nullptr);
    ~TDrawSheet() override;

    static const QString DeleteQuestion;
    static const QString LinkHintText;

    /** Binds the new window to a sheet of the project and draws it. */
    void OpenSheet(TContainer *project, TSheetItem *sheet);

    // The main window's services around its sheet windows, for an MDI area holding them.
    /** A new window for the sheet in the area, bound and shown (the caller then fits it). */
    static TDrawSheet *OpenInArea(
        QMdiArea &area, TSheetHost *host, TContainer *project, TSheetItem *sheet);
    /** The area's window showing the sheet, or nullptr (IsSheetOpen is whether there is one). */
    static TDrawSheet *WindowOf(const QMdiArea &area, const TSheetItem *sheet);
    /** The active child when it is a sheet window, else nullptr. */
    static TDrawSheet *ActiveWindow(const QMdiArea &area);
    /** Redraws every sheet window whose sheet the project still holds and closes the others. */
    static void SyncWindows(const QMdiArea &area, const TContainer &project);

    /** Zoom steps of 10 within 10..10000; the view's centre stays where it was. */
    void ZoomIn();
    void ZoomOut();
    /** Any percentage, kept within 10..10000. */
    void SetZoom(int32_t percent);
    /** The zoom box entry for a zoom (0 "200%" to 5 "20%"), or -1 above 200: leave it alone. */
    static int ZoomComboIndex(int32_t zoom);
    void SyncZoomCombo();

    /**
     * Brings the window up to date: caption, paint area size, menu; the sheet is drawn again at
     * the next paint. With notify the navigators, the other sheet windows and the note window
     * follow.
     */
    void Redraw(bool notify);
    void UpdateMenu();
    /** Whether the window's sheet is still part of its project. */
    bool SheetAlive() const;

    // Gesture handlers; X and Y are paint-area pixels.
    void PB_SheetMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y);
    void PB_SheetMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int X, int Y);
    void PB_SheetMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y);
    void PB_SheetClick();
    void PB_SheetDblClick();
    /** The drag object for the selected notes, or nullptr with no selection. */
    std::unique_ptr<TDragNotes> PB_SheetStartDrag();
    /** Whether the drag is accepted at (X, Y); shows and hides the ghost and the link hint. */
    bool PB_SheetDragOver(const QMimeData *source, int X, int Y, TDragState state);
    void PB_SheetDragDrop(const QMimeData *source, int X, int Y);
    /** Whether notes dragged from their source may be dropped here, decided by the first note. */
    bool AcceptNotes(const TDragNotes &drag) const;
    void FormKeyDown(int key, Qt::KeyboardModifiers shift);

    /** Brings the selected note's absent neighbours onto the sheet below it. */
    void Expand();
    /** "Export Sheet...": the sheet as drawn here, to a picture, document or canvas file. */
    void ExportSheet();
    /** The part of the sheet the window shows, in sheet units. */
    QRect VisiblePart() const;

    /**
     * Draws what the window shows (its client area) into target: the sheet at the painter's
     * resolution, scaled proportionally, with the selection and highlight as on screen.
     */
    void RenderClientArea(QPainter &painter, const QRect &target);

    TContainer *Project = nullptr;
    TSheetItem *Sheet = nullptr;
    std::unique_ptr<TSheetView> SheetView;
    /** The offscreen image as last drawn. */
    const QImage &Offscreen() const { return m_renderer.Image(); }
    /** Where the offscreen image lies on the paint area. */
    QPoint OffscreenPos() const { return m_renderer.Position(); }
    std::unique_ptr<TVCanvas> OffscreenCanvas;
    std::unique_ptr<TVCanvas> ScreenCanvas;
    std::unique_ptr<TSelDrawBot> SelBot;
    // The dialogs are the window's children; Qt deletes them with it.
    TEditLinkForm *EditLinkDialog;
    TNewLinkForm *NewLinkDialog;
    QLabel *LinkHint;

    QScrollArea *SB_Sheet;
    TPaintBox *PB_Sheet;
    TSheet_Size *TSheet_Size1;
    QMenu *ME_FormPopup;
    QAction *MI_AllLinks;
    QAction *MI_Expand;
    QAction *MI_LineStyle;
    QAction *SheetBackgroundColor1;
    QAction *SizeSheet1;
    QAction *MI_ExportSheet;

    /** What the mouse is doing: the gesture state and its points. */
    TSheetGesture Gesture;

    /** Whether the outline of the dragged notes is shown. */
    bool GhostShown() const;
    /** Whether a platform drag started here is running. */
    bool DragInProgress() const { return Gesture.DragInProgress(); }

signals:
    /** A drag of the selected notes begins (before the platform runs it). */
    void DragStarted();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class TPaintBox;
    friend class TSheetDrop;

    /** Learns of the project's changes for the window. */
    class TProjectWatch : public TChangeObserver
    {
    public:
        explicit TProjectWatch(TDrawSheet &window)
            : m_window(window)
        { }
        void ItemsAdded(std::span<TPoolItem *const> items) override;
        void ItemsChanged(std::span<TPoolItem *const> items) override;
        void ItemsAboutToBeDeleted(std::span<TPoolItem *const> items) override;
        void ItemsDeleted(std::span<TPoolItem *const> items) override;
        void ProjectReset(TResetReason reason) override;

    private:
        TDrawSheet &m_window;
        bool m_shownGoing = false;
        bool m_sheetGoing = false;
    };

    void FormCreate();
    void PB_SheetPaint(QPainter &painter, const QRect &area);
    TSheetRenderer::TViewport Viewport() const;
    /** Whether the window shows the item (or something drawn from it). */
    bool Shows(const TPoolItem *item) const;
    /** The project changed what the window shows: draw it again (later, in a handle drag). */
    void ProjectChanged();
    /** The window's sheet left the project, or the project goes: the window closes. */
    void SheetGone();
    void Watch(TContainer *project);
    /** What lies under the pointer, for a press (everything) or a hover (what the cursor needs). */
    TSheetGesture::THit HitAt(int X, int Y, bool press) const;
    void ResizePaintArea();
    /** Zooms to percent keeping the sheet point under anchor (viewport pixels) in place. */
    void ZoomAround(int32_t percent, QPoint anchor);
    void SetupResize(TNoteItem *note);
    void DrawBand(int X, int Y);
    void EraseBand();
    void DragHandleTo(int px, int py);
    void XorLink(int px, int py);
    /** The highlighted link if it still exists and is drawn here, else nullptr. */
    TLinkItem *LiveHighlight() const;
    bool LinkIsDrawn(TLinkItem *link) const;
    void BeginDrag();
    void SetWindowWidth(int width);
    void SetWindowHeight(int height);

    void MI_AllLinksClick();
    void MI_LineStyleClick();
    void SheetBackgroundColor1Click();
    void SizeSheet1Click();

    TSheetHost *m_host;
    QPointer<const QMimeData> m_currentDrag;
    TSheetRenderer m_renderer;
    std::unique_ptr<TSheetDrop> m_drop;
    TProjectWatch m_watch;
    TContainer *m_watched = nullptr;
    // A redraw the project asked for while a handle drag was under way, done at its end.
    bool m_redrawAfterGesture = false;
};
