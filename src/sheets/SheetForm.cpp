/*
 * Runs the window that shows one sheet of a project and lets the user edit it with mouse,
 * keyboard, menu and drag and drop. The inner paint widget turns Qt events into handler calls; the
 * gesture object decides what a press, move or release means, the view answers hit tests and holds
 * the selection, and changes go through the project's edit interface. The project reports changes
 * back through an observer, which redraws the window or closes it when its sheet is gone.
 * OpenSheet must run before there is anything to draw, and handlers begin by asking SheetAlive,
 * because the sheet can vanish through work done elsewhere. Two canvases, one for the stored image
 * and one for feedback drawn over it, must be kept at the same zoom.
 */
#include "sheets/SheetForm.h"

#include "drawing/LinkDrawBot.h"
#include "drawing/SelDrawBot.h"
#include "drawing/SheetView.h"
#include "drawing/VCanvas.h"
#include "model/Container.h"
#include "model/EditHistory.h"
#include "model/Errors.h"
#include "model/LinkItem.h"
#include "model/NoteItem.h"
#include "model/PosItem.h"
#include "model/ProjectEdits.h"
#include "model/RelationItem.h"
#include "model/SheetItem.h"
#include "model/SheetQueries.h"
#include "platform/CodePage.h"
#include "platform/DialogService.h"
#include "platform/QtCanvas.h"
#include "sheets/EditLink.h"
#include "sheets/NewLink.h"
#include "sheets/SheetDrop.h"
#include "sheets/SheetExport.h"
#include "sheets/SheetSize.h"
#include "widgets/DragObjects.h"
#include "widgets/SheetHost.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// Zoom limits in percent. ZoomAround divides by the scale and does not clamp, so its callers must
// pass a value within these limits.
constexpr int32_t MinZoom = 10;
constexpr int32_t MaxZoom = 10000;

// Packs red into the low byte, green into the next and blue above them, and drops alpha. Red 255,
// green 128, blue 0 gives 255 + 128 * 256 = 33023.
TColor FromQColor(const QColor &c)
{
    return TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// The result is relative to the paint box, which is as large as the whole zoomed sheet, so it
// already includes the scroll offset.
QPoint PosOf(const QMouseEvent *event)
{
    return event->position().toPoint();
}

} // namespace

const QString TDrawSheet::DeleteQuestion
    = QStringLiteral("Are you sure about deleting the selected notes ?");
const QString TDrawSheet::LinkHintText = QStringLiteral("Link to this note...");

// ---- paint area ---------------------------------------------------------------------------------

TDrawSheet::TPaintBox::TPaintBox(TDrawSheet *owner)
    : QWidget(nullptr)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("PB_Sheet"));
    // Without tracking, moves would arrive only while a button is held, and the cursor could not
    // change over corners and handles.
    setMouseTracking(true);
    setAcceptDrops(true);
    // A click puts the focus here, since the scroll box takes none. Keys this widget does not
    // handle travel up through its parents to TDrawSheet::keyPressEvent.
    setFocusPolicy(Qt::ClickFocus);
    // Qt no longer clears the background before a paint, so PB_SheetPaint has to cover the exposed
    // area itself, even when there is no sheet to show.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TDrawSheet::TPaintBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    m_owner->PB_SheetPaint(painter, event->rect());
}

void TDrawSheet::TPaintBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_clickPending = true;
    const QPoint p = PosOf(event);
    m_owner->PB_SheetMouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TDrawSheet::TPaintBox::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = PosOf(event);
    m_owner->PB_SheetMouseMove(event->buttons(), event->modifiers(), p.x(), p.y());
}

void TDrawSheet::TPaintBox::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint p = PosOf(event);
    // As on the original platform, a click is reported before the release that completes it,
    // and only for a press that began here and a release inside the area.
    if (event->button() == Qt::LeftButton && m_clickPending) {
        m_clickPending = false;
        if (rect().contains(p)) {
            // PB_SheetClick takes no coordinates and reads the last mouse position, so that must
            // be set first.
            m_owner->Gesture.SetLastMouse(p);
            m_owner->PB_SheetClick();
        }
    }
    m_owner->PB_SheetMouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

// Qt sends press, release, double-click, release. The handlers therefore see down, click, up,
// double-click, down, up.
void TDrawSheet::TPaintBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint p = PosOf(event);
    if (event->button() == Qt::LeftButton) {
        // The second press of a double-click reports the double-click, then the press; the
        // release that follows is no click.
        m_clickPending = false;
        m_owner->Gesture.SetLastMouse(p);
        m_owner->PB_SheetDblClick();
    }
    // The double-click handler may run a dialog or open another window, and the sheet may be
    // deleted meanwhile.
    if (!m_owner->SheetAlive())
        return;
    m_owner->PB_SheetMouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TDrawSheet::TPaintBox::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier) || !m_owner->SheetAlive()) {
        event->ignore(); // the scroll box scrolls
        return;
    }
    // One wheel notch is 120 units, and the division keeps whole notches only: 240 gives two
    // steps, so 100 percent becomes 120, while 90 gives none.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0)
        return;
    // ZoomAround wants the anchor in viewport coordinates, but the event is in those of the paint
    // box, which moves as the view scrolls.
    const QPoint anchor = mapTo(m_owner->SB_Sheet->viewport(), event->position().toPoint());
    int32_t zoom = m_owner->Sheet->Zoom();
    for (int i = 0; i < std::abs(steps); ++i)
        zoom += steps > 0 ? 10 : -10;
    // The clamp is applied once, after all steps: one step down from 15 gives 5, which becomes 10.
    m_owner->ZoomAround(std::clamp(zoom, MinZoom, MaxZoom), anchor);
    event->accept();
}

void TDrawSheet::TPaintBox::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_owner->SheetAlive())
        return;
    // UpdateMenu enables its entries from the selection, so notes that have left the sheet must be
    // dropped from it first.
    m_owner->SheetView->PruneSelection();
    m_owner->UpdateMenu();
    m_owner->ME_FormPopup->popup(event->globalPos());
}

void TDrawSheet::TPaintBox::dragEnterEvent(QDragEnterEvent *event)
{
    // Kept because a leave event carries no data of its own; dragLeaveEvent hands this back to the
    // drag-over handler.
    m_owner->m_currentDrag = event->mimeData();
    const QPoint p = event->position().toPoint();
    if (m_owner->PB_SheetDragOver(event->mimeData(), p.x(), p.y(), TDragState::Enter))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDrawSheet::TPaintBox::dragMoveEvent(QDragMoveEvent *event)
{
    m_owner->m_currentDrag = event->mimeData();
    const QPoint p = event->position().toPoint();
    if (m_owner->PB_SheetDragOver(event->mimeData(), p.x(), p.y(), TDragState::Move))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDrawSheet::TPaintBox::dragLeaveEvent(QDragLeaveEvent *event)
{
    // The leave is reported at the last known mouse position, as the event brings no position
    // either.
    if (const QMimeData *data = m_owner->m_currentDrag.data())
        m_owner->PB_SheetDragOver(data, m_owner->Gesture.LastMouse().x(),
            m_owner->Gesture.LastMouse().y(), TDragState::Leave);
    m_owner->m_currentDrag = nullptr;
    event->accept();
}

void TDrawSheet::TPaintBox::dropEvent(QDropEvent *event)
{
    m_owner->m_currentDrag = nullptr;
    const QPoint p = event->position().toPoint();
    // A drop arrives only after an accepted move on the platform; tests and odd sources may
    // drop without one, so the answer is asked again.
    const QMimeData *data = event->mimeData();
    const bool notes = TDragObject::From<TDragNotes>(data) != nullptr;
    const bool newNote = TDragObject::From<TDragNewNote>(data) != nullptr;
    // A new note needs only a live sheet. Dragged notes must also pass the same acceptance test
    // that is used while hovering.
    if (!m_owner->SheetAlive() || (!notes && !newNote)
        || (notes && !m_owner->AcceptNotes(*TDragObject::From<TDragNotes>(data)))) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    m_owner->PB_SheetDragDrop(data, p.x(), p.y());
}

// ---- creation -----------------------------------------------------------------------------------

TDrawSheet::TDrawSheet(TSheetHost *host, QWidget *parent)
    : QWidget(parent)
    , LinkHint(new QLabel(this, Qt::ToolTip))
    , SB_Sheet(new QScrollArea(this))
    , PB_Sheet(new TPaintBox(this))
    , TSheet_Size1(nullptr)
    , ME_FormPopup(new QMenu(this))
    , m_host(host)
    , m_drop(std::make_unique<TSheetDrop>(*this))
    , m_watch(*this)
{
    // Builds the widgets only. Nothing can be shown or edited until OpenSheet supplies a project
    // and a sheet.
    FormCreate();
}

TDrawSheet::~TDrawSheet()
{
    // The project holds a pointer to m_watch, which is part of this object, so it must be taken
    // off the observer list before the members go.
    Watch(nullptr);
    // The bots refer to the canvases and the view; they go first.
    SelBot.reset();
    SheetView.reset();
    ScreenCanvas.reset();
    OffscreenCanvas.reset();
}

// Moves the observer from the project watched so far to the given one. The same project again
// changes nothing, which prevents a double registration; null only stops watching.
void TDrawSheet::Watch(TContainer *project)
{
    if (m_watched == project)
        return;
    if (m_watched)
        m_watched->RemoveObserver(&m_watch);
    m_watched = project;
    if (m_watched)
        m_watched->AddObserver(&m_watch);
}

void TDrawSheet::FormCreate()
{
    setWindowTitle(QStringLiteral("WorkSheet - "));
    setProperty("helpPage", QStringLiteral("html/sheetwindow.htm"));
    QFont windowFont(QStringLiteral("MS Sans Serif"));
    windowFont.setPixelSize(11);
    setFont(windowFont);
    // Closing the window also deletes it, so code that lets events run must not assume the window
    // is still there afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SB_Sheet);
    SB_Sheet->setObjectName(QStringLiteral("SB_Sheet"));
    SB_Sheet->setFrameShape(QFrame::NoFrame);
    SB_Sheet->setBackgroundRole(QPalette::Base);
    // The paint box keeps the size ResizePaintArea gives it, and the scroll ranges follow from
    // that. A resizable widget would be stretched to the viewport instead.
    SB_Sheet->setWidgetResizable(false);
    SB_Sheet->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SB_Sheet->setWidget(PB_Sheet);
    SB_Sheet->setFocusPolicy(Qt::NoFocus);
    PB_Sheet->resize(1, 1);
    // A scroll needs a new image only when it leaves the part already drawn (checked at paint).
    auto scrolled = [this] { PB_Sheet->update(); };
    connect(SB_Sheet->horizontalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
    connect(SB_Sheet->verticalScrollBar(), &QScrollBar::valueChanged, this, scrolled);

    // A child of the viewport, not of the paint box, so it stays in place while the sheet scrolls
    // beneath it.
    TSheet_Size1 = new TSheet_Size(SB_Sheet->viewport());
    TSheet_Size1->setObjectName(QStringLiteral("TSheet_Size1"));
    TSheet_Size1->move(80, 3); // 191 x 30, or wider where the labels need it
    TSheet_Size1->hide();
    connect(TSheet_Size1, &TSheet_Size::WidthEntered, this, &TDrawSheet::SetWindowWidth);
    connect(TSheet_Size1, &TSheet_Size::HeightEntered, this, &TDrawSheet::SetWindowHeight);

    ME_FormPopup->setObjectName(QStringLiteral("ME_FormPopup"));
    MI_AllLinks = ME_FormPopup->addAction(QStringLiteral("Show &All Relations"));
    MI_AllLinks->setObjectName(QStringLiteral("MI_AllLinks"));
    MI_AllLinks->setCheckable(true);
    MI_AllLinks->setChecked(true);
    ME_FormPopup->addSeparator();
    MI_Expand = ME_FormPopup->addAction(QStringLiteral("&Expand"));
    MI_Expand->setObjectName(QStringLiteral("MI_Expand"));
    MI_LineStyle = ME_FormPopup->addAction(QStringLiteral("&Curved Line"));
    MI_LineStyle->setObjectName(QStringLiteral("MI_LineStyle"));
    MI_LineStyle->setCheckable(true);
    ME_FormPopup->addSeparator();
    SheetBackgroundColor1 = ME_FormPopup->addAction(QStringLiteral("Sheet C&olor"));
    SheetBackgroundColor1->setObjectName(QStringLiteral("SheetBackgroundColor1"));
    SizeSheet1 = ME_FormPopup->addAction(QStringLiteral("Sheet &Size "));
    SizeSheet1->setObjectName(QStringLiteral("SizeSheet1"));
    ME_FormPopup->addSeparator();
    MI_ExportSheet = ME_FormPopup->addAction(QStringLiteral("Export Sheet..."));
    MI_ExportSheet->setObjectName(QStringLiteral("MI_ExportSheet"));
    // The triggered signal comes from the user activating an entry and not from setChecked, so
    // UpdateMenu can set the check marks without running these handlers.
    connect(MI_AllLinks, &QAction::triggered, this, &TDrawSheet::MI_AllLinksClick);
    connect(MI_Expand, &QAction::triggered, this, &TDrawSheet::Expand);
    connect(MI_LineStyle, &QAction::triggered, this, &TDrawSheet::MI_LineStyleClick);
    connect(
        SheetBackgroundColor1, &QAction::triggered, this, &TDrawSheet::SheetBackgroundColor1Click);
    connect(SizeSheet1, &QAction::triggered, this, &TDrawSheet::SizeSheet1Click);
    connect(MI_ExportSheet, &QAction::triggered, this, &TDrawSheet::ExportSheet);

    LinkHint->setObjectName(QStringLiteral("LinkHint"));
    // A top-level hint does not inherit the window's small font; the text must fit 100 x 15.
    LinkHint->setFont(windowFont);
    LinkHint->setContentsMargins(0, 0, 0, 0);
    LinkHint->setIndent(1);
    LinkHint->setText(LinkHintText);
    LinkHint->setFrameShape(QFrame::Box);
    LinkHint->setAutoFillBackground(true);
    LinkHint->setBackgroundRole(QPalette::ToolTipBase);
    LinkHint->setForegroundRole(QPalette::ToolTipText);
    LinkHint->hide();

    EditLinkDialog = new TEditLinkForm(this);
    EditLinkDialog->setObjectName(QStringLiteral("EditLinkDialog"));
    NewLinkDialog = new TNewLinkForm(this);
    NewLinkDialog->setObjectName(QStringLiteral("NewLinkDialog"));
}

// Builds the drawing chain in the order of its references: canvases, then the view that draws on
// one of them, then the renderer and the selection bot. Both canvases start on the renderer's idle
// canvas; the screen canvas gets a real painter only during a paint. Redraw comes last because
// SheetAlive needs project, sheet and view all set.
void TDrawSheet::OpenSheet(TContainer *project, TSheetItem *sheet)
{
    Project = project;
    Sheet = sheet;
    OffscreenCanvas = std::make_unique<TVCanvas>(m_renderer.IdleCanvas());
    ScreenCanvas = std::make_unique<TVCanvas>(m_renderer.IdleCanvas());
    SheetView = std::make_unique<TSheetView>(project, sheet, OffscreenCanvas.get());
    m_renderer.Attach(SheetView.get(), OffscreenCanvas.get(), sheet);
    // Only the canvases get the clamped value and the sheet keeps its own: a stored 0 is shown at
    // 10 percent without changing the project.
    const int32_t zoom = std::clamp(sheet->Zoom(), MinZoom, MaxZoom);
    OffscreenCanvas->SetZoom(zoom);
    ScreenCanvas->SetZoom(zoom);
    OffscreenCanvas->OriginX = OffscreenCanvas->OriginY = 0;
    ScreenCanvas->OriginX = ScreenCanvas->OriginY = 0;
    SelBot = std::make_unique<TSelDrawBot>(ScreenCanvas.get());
    SelBot->Sheet = sheet;
    Watch(project);
    Redraw(true);
}

// The frame owns the window and both are deleted on close, so the returned pointer is good only
// until then.
TDrawSheet *TDrawSheet::OpenInArea(
    QMdiArea &area, TSheetHost *host, TContainer *project, TSheetItem *sheet)
{
    auto *window = new TDrawSheet(host);
    QMdiSubWindow *frame = area.addSubWindow(window);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    window->OpenSheet(project, sheet);
    frame->show();
    return window;
}

// Matches by pointer. Frames that hold some other kind of widget fail the cast and are passed
// over.
TDrawSheet *TDrawSheet::WindowOf(const QMdiArea &area, const TSheetItem *sheet)
{
    for (QMdiSubWindow *frame : area.subWindowList()) {
        auto *window = qobject_cast<TDrawSheet *>(frame->widget());
        if (window && window->Sheet == sheet)
            return window;
    }
    return nullptr;
}

// Returns null both when no frame is active and when the active one holds another kind of window.
TDrawSheet *TDrawSheet::ActiveWindow(const QMdiArea &area)
{
    QMdiSubWindow *frame = area.activeSubWindow();
    return frame ? qobject_cast<TDrawSheet *>(frame->widget()) : nullptr;
}

void TDrawSheet::SyncWindows(const QMdiArea &area, const TContainer &project)
{
    // subWindowList returns a list by value, so closing a frame inside the loop does not disturb
    // the walk.
    for (QMdiSubWindow *frame : area.subWindowList()) {
        auto *window = qobject_cast<TDrawSheet *>(frame->widget());
        if (!window)
            continue;
        // Redraws without notifying, so the host is not called back from within a pass over its
        // windows.
        if (project.ContainsSheet(window->Sheet))
            window->Redraw(false);
        else
            frame->close();
    }
}

bool TDrawSheet::SheetAlive() const
{
    // The null tests come first, so that the project is asked about the sheet only when there is
    // one. Before OpenSheet this is false, which makes the handlers that ask it do nothing.
    return Project && Sheet && SheetView && Project->ContainsSheet(Sheet);
}

bool TDrawSheet::GhostShown() const
{
    return m_drop->GhostShown();
}

// ---- following the project ----------------------------------------------------------------------

bool TDrawSheet::Shows(const TPoolItem *item) const
{
    // Decides whether a change to the item can alter this window's picture. It uses SheetView
    // without a test, so callers check SheetAlive first.
    if (item == Sheet)
        return true;
    if (auto *pos = dynamic_cast<const TPosItem *>(item))
        return pos->Sheet() == Sheet;
    if (auto *note = dynamic_cast<const TNoteItem *>(item))
        return note->HasPositionOn(Sheet);
    // A link counts if it belongs to this sheet or, with all relations shown, if both of its notes
    // are placed here.
    if (auto *link = dynamic_cast<const TLinkItem *>(item))
        return link->Sheet() == Sheet
            || (SheetView->ShowAllRelations && link->FromNote()->HasPositionOn(Sheet)
                && link->ToNote()->HasPositionOn(Sheet));
    // A relation type's caption labels links; an attachment shows nowhere on a sheet.
    return dynamic_cast<const TRelationItem *>(item) != nullptr;
}

void TDrawSheet::ProjectChanged()
{
    if (!SheetAlive())
        return;
    // A handle drag changes its link at every move and shows it as feedback; the sheet is
    // drawn again when the drag ends.
    if (Gesture.HandleDragging()) {
        m_redrawAfterGesture = true;
        return;
    }
    Redraw(false);
}

// Watching stops before the close, so no further notice reaches a window on its way out. Inside an
// MDI area the frame must be closed, as closing only the content would leave the frame to be dealt
// with.
void TDrawSheet::SheetGone()
{
    Watch(nullptr);
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
    else
        close();
}

void TDrawSheet::TProjectWatch::ItemsAdded(std::span<TPoolItem *const> items)
{
    if (!m_window.SheetAlive())
        return;
    // One item that shows is enough: the first match redraws once for the whole batch and ends the
    // loop.
    for (TPoolItem *item : items) {
        if (m_window.Shows(item)) {
            m_window.ProjectChanged();
            return;
        }
    }
}

void TDrawSheet::TProjectWatch::ItemsChanged(std::span<TPoolItem *const> items)
{
    // A changed item calls for the same test and the same redraw as an added one.
    ItemsAdded(items);
}

void TDrawSheet::TProjectWatch::ItemsAboutToBeDeleted(std::span<TPoolItem *const> items)
{
    // Once deleted the items may be gone: what they were is decided now.
    if (!m_window.SheetAlive())
        return;
    // Only takes notes, since the items are still in the project and a redraw now would show them
    // again. The loop goes on after finding a shown item because the sheet itself may come later
    // in the batch.
    for (TPoolItem *item : items) {
        if (item == m_window.Sheet)
            m_sheetGoing = true;
        else if (!m_shownGoing && m_window.Shows(item))
            m_shownGoing = true;
    }
}

void TDrawSheet::TProjectWatch::ItemsDeleted(std::span<TPoolItem *const>)
{
    // Both flags are cleared as they are read, so the next batch starts afresh whatever the calls
    // below lead to.
    const bool sheetGone = std::exchange(m_sheetGoing, false);
    const bool shownGone = std::exchange(m_shownGoing, false);
    // A lost sheet outranks lost items. The second test also catches a sheet that went without
    // being listed in the batch.
    if (sheetGone || (m_window.Project && !m_window.SheetAlive()))
        m_window.SheetGone();
    else if (shownGone)
        m_window.ProjectChanged();
}

void TDrawSheet::TProjectWatch::ProjectReset(TResetReason reason)
{
    if (reason == TResetReason::Released) {
        // The project is going away: nothing may read it any more, not even to ask.
        m_window.SheetGone();
        // close() only schedules the deletion, so the window still exists here. A null project
        // makes SheetAlive false without touching the released one.
        m_window.Project = nullptr;
    } else if (!m_window.SheetAlive()) {
        m_window.SheetGone();
    } else
        m_window.ProjectChanged();
}

// ---- zoom ---------------------------------------------------------------------------------------

int TDrawSheet::ZoomComboIndex(int32_t zoom)
{
    // The entries run from the largest zoom to the smallest, and a value between two of them takes
    // the larger: 75 falls in 61 to 80 and gives 2. Above 200 there is no entry, and -1 makes
    // SyncZoomCombo show the number itself.
    if (zoom <= 20)
        return 5;
    if (zoom <= 40)
        return 4;
    if (zoom <= 60)
        return 3;
    if (zoom <= 80)
        return 2;
    if (zoom <= 100)
        return 1;
    if (zoom <= 200)
        return 0;
    return -1;
}

// Reads the zoom stored in the sheet, so ZoomAround must have written the new value before calling
// this.
void TDrawSheet::SyncZoomCombo()
{
    if (!m_host)
        return;
    const int index = ZoomComboIndex(Sheet->Zoom());
    if (index >= 0)
        m_host->SelectZoomEntry(index);
    else
        m_host->ShowUnlistedZoom(Sheet->Zoom());
}

void TDrawSheet::ZoomIn()
{
    if (!SheetAlive())
        return;
    // A negative anchor stands for the middle of the visible area.
    ZoomAround(
        std::min(OffscreenCanvas->Zoom + OffscreenCanvas->ZoomStep, MaxZoom), QPoint(-1, -1));
}

void TDrawSheet::ZoomOut()
{
    if (!SheetAlive())
        return;
    ZoomAround(
        std::max(OffscreenCanvas->Zoom - OffscreenCanvas->ZoomStep, MinZoom), QPoint(-1, -1));
}

void TDrawSheet::SetZoom(int32_t percent)
{
    if (!SheetAlive())
        return;
    // A zoom of 0 or less (from a damaged file, say) would make the sheet vanish.
    ZoomAround(std::clamp(percent, MinZoom, MaxZoom), QPoint(-1, -1));
}

// Changes the zoom so that the sheet point under the anchor stays where it is on screen. With
// scroll 100, anchor 50 and scale 1 the point is at 150; at scale 2 it lies at pixel 300, so the
// scroll becomes 300 - 50 = 250. The anchor is in viewport pixels, and the caller must have
// checked that the sheet is alive.
void TDrawSheet::ZoomAround(int32_t percent, QPoint anchor)
{
    QWidget *viewport = SB_Sheet->viewport();
    if (anchor.x() < 0 || anchor.y() < 0)
        anchor = QPoint(viewport->width() / 2, viewport->height() / 2);
    QScrollBar *h = SB_Sheet->horizontalScrollBar();
    QScrollBar *v = SB_Sheet->verticalScrollBar();
    // Must be read before SetZoom replaces it, since the scroll values still belong to the old
    // scale.
    const double oldScale = OffscreenCanvas->Scale;
    const double sheetX = (h->value() + anchor.x()) / oldScale;
    const double sheetY = (v->value() + anchor.y()) / oldScale;

    OffscreenCanvas->SetZoom(percent);
    ScreenCanvas->SetZoom(percent);
    // A view setting: saved with the project, but no step of its history.
    Project->Edits().SetSheetZoom(Sheet, OffscreenCanvas->Zoom);
    SyncZoomCombo();
    // The scroll bars limit values to their range, which follows from the size of the paint box.
    // Setting the new positions before this resize could cut them off at the old range.
    ResizePaintArea();
    const double newScale = OffscreenCanvas->Scale;
    h->setValue(static_cast<int>(std::lround(sheetX * newScale)) - anchor.x());
    v->setValue(static_cast<int>(std::lround(sheetY * newScale)) - anchor.y());
    Redraw(true);
}

// ---- drawing ------------------------------------------------------------------------------------

void TDrawSheet::ResizePaintArea()
{
    // Kept between one pixel and the largest size Qt allows a widget, so a tiny or hugely
    // magnified sheet still gives a valid size.
    const int w = std::clamp(OffscreenCanvas->ToDevice(Sheet->Width()), 1, QWIDGETSIZE_MAX);
    const int h = std::clamp(OffscreenCanvas->ToDevice(Sheet->Height()), 1, QWIDGETSIZE_MAX);
    // The renderer's image is thrown away only when the size really differs, which keeps ordinary
    // redraws cheap.
    if (PB_Sheet->size() != QSize(w, h)) {
        PB_Sheet->resize(w, h);
        m_renderer.Invalidate();
    }
}

// Brings picture, title and menu in line with the project. With notify set, the host is told last,
// when this window is already up to date; pass false for a redraw that other windows need not
// follow.
void TDrawSheet::Redraw(bool notify)
{
    if (!SheetAlive())
        return;
    SheetView->PruneSelection();
    ResizePaintArea();
    std::vector<QRect> parts;
    // When the renderer can name the changed parts, only those are repainted; otherwise the whole
    // area is.
    if (m_renderer.Changed(Viewport(), parts)) {
        for (const QRect &part : parts)
            PB_Sheet->update(part);
    } else {
        PB_Sheet->update();
    }
    // The title shows the canvas zoom, which is the clamped one and may differ from the value
    // stored in the sheet.
    setWindowTitle(QStringLiteral("Worksheet - ") + CodePage::toQString(Sheet->Caption())
        + QStringLiteral(" (") + QString::number(OffscreenCanvas->Zoom) + QStringLiteral("%)"));
    UpdateMenu();
    if (notify && m_host) {
        m_host->RefreshNavigators(nullptr);
        m_host->SyncSheetWindows();
    }
}

// The three values are the full paint area, the scroll offset and the visible size, all in device
// pixels.
TSheetRenderer::TViewport TDrawSheet::Viewport() const
{
    return { PB_Sheet->size(),
        QPoint(SB_Sheet->horizontalScrollBar()->value(), SB_Sheet->verticalScrollBar()->value()),
        SB_Sheet->viewport()->size() };
}

void TDrawSheet::PB_SheetPaint(QPainter &painter, const QRect &area)
{
    // The widget promises to paint every pixel, so without a sheet the area is filled with the
    // plain window colour.
    if (!SheetAlive()) {
        painter.fillRect(area, palette().color(QPalette::Window));
        return;
    }
    TSheet_Size1->SetColor(QtCanvas::toQColor(Sheet->Color()));
    // The stored image goes down first, because the feedback below is combined with the pixels
    // already there.
    m_renderer.Paint(painter, Viewport());

    // Feedback of the gesture under way, in XOR over the finished image.
    QtCanvas screen(painter);
    // The selection bot and the link bot draw through ScreenCanvas, and the painter lives only for
    // this paint event, so the canvas is bound to it here before either of them runs.
    TCanvasBinding binding(*ScreenCanvas, screen, m_renderer.IdleCanvas());
    const QPoint BandStart = Gesture.BandStart(), BandEnd = Gesture.BandEnd();
    // Rubber band and resize outline share the same two points. A band without width or height is
    // left out: from (10, 10) to (10, 40) nothing is drawn.
    if ((Gesture.BandActive() || Gesture.Resizing()) && BandEnd.x() != BandStart.x()
        && BandEnd.y() != BandStart.y()) {
        screen.Pen().SetWidth(1);
        screen.Pen().SetColor(clWhite);
        screen.Pen().SetStyle(TPenStyle::Dot);
        screen.Pen().SetMode(TPenMode::Xor);
        screen.Brush().SetStyle(TBrushStyle::Clear);
        screen.Rectangle(BandStart.x(), BandStart.y(), BandEnd.x(), BandEnd.y());
    }
    if (m_drop->GhostShown() && !SelBot->Notes.empty())
        SelBot->FlipGhost();
    if (Gesture.HandleFeedbackShown()) {
        if (TLinkItem *link = LiveHighlight()) {
            // ProjectChanged holds back the redraw while a handle is dragged, so this overlay is
            // what shows the link's new shape.
            TLinkDrawBot bot(ScreenCanvas.get());
            bot.SetLink(link, Sheet);
            bot.XorMode = true;
            bot.ShowLabel = false;
            bot.Draw();
        }
    }
}

// Draws the part of the sheet now visible in the window into the target, scaled to fit, with the
// same selection, highlight and relation setting.
void TDrawSheet::RenderClientArea(QPainter &painter, const QRect &target)
{
    if (!SheetAlive() || target.isEmpty())
        return;
    const int hs = SB_Sheet->horizontalScrollBar()->value();
    const int vs = SB_Sheet->verticalScrollBar()->value();
    // A sheet that ends before the viewport does contributes only what is left of it after the
    // scroll offset.
    const int cw = std::min(SB_Sheet->viewport()->width(), PB_Sheet->width() - hs);
    const int ch = std::min(SB_Sheet->viewport()->height(), PB_Sheet->height() - vs);
    if (cw <= 0 || ch <= 0)
        return;
    // The smaller ratio keeps the proportions: 800 x 600 visible pixels in a 400 x 400 target give
    // a factor of 0.5 and a picture of 400 x 300.
    const double factor = std::min(double(target.width()) / cw, double(target.height()) / ch);
    const double scale = OffscreenCanvas->Scale * factor;
    const int32_t zoom
        = std::max(1, static_cast<int32_t>(std::lround(OffscreenCanvas->Zoom * factor)));

    // Clip and translation set below must not leak into the caller's painter; restore at the end
    // undoes both.
    painter.save();
    const QRect area(
        target.topLeft(), QSize(int(std::lround(cw * factor)), int(std::lround(ch * factor))));
    painter.setClipRect(area);
    // Sheet unit u lies at target.left + (u - hs / screenScale) * scale.
    const double leftUnits = hs / OffscreenCanvas->Scale;
    const double topUnits = vs / OffscreenCanvas->Scale;
    // The canvas origin takes whole sheet units only, so the translation makes up for the
    // fraction. A scroll of 15 at scale 2 is 7.5 units: the origin takes 7, and the remaining half
    // unit shifts the painter.
    const int32_t left = static_cast<int32_t>(std::floor(leftUnits));
    const int32_t top = static_cast<int32_t>(std::floor(topUnits));
    painter.translate(
        target.left() - (leftUnits - left) * scale, target.top() - (topUnits - top) * scale);

    QtCanvas platform(painter);
    TVCanvas canvas(platform);
    canvas.SetZoom(zoom);
    canvas.OriginX = -left;
    canvas.OriginY = -top;
    platform.Pen().SetColor(clBlack);
    platform.Brush().SetStyle(TBrushStyle::Solid);
    platform.Brush().SetColor(Sheet->Color());
    platform.Rectangle(canvas.ToDeviceX(0), canvas.ToDeviceY(0), canvas.ToDeviceX(Sheet->Width()),
        canvas.ToDeviceY(Sheet->Height()));
    // A view of its own draws on the given painter, so the window's view stays tied to the
    // offscreen canvas.
    TSheetView view(Project, Sheet, &canvas);
    view.Selection = SheetView->Selection;
    view.HighlightedLink = SheetView->HighlightedLink;
    view.ShowAllRelations = SheetView->ShowAllRelations;
    view.Paint();
    painter.restore();
}

void TDrawSheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The image is drawn for a particular visible part, and a new window size changes that part.
    m_renderer.Invalidate();
}

void TDrawSheet::UpdateMenu()
{
    if (!SheetView)
        return;
    // Expects a pruned selection; Redraw and the context menu prune just before they call this.
    const std::vector<TNoteItem *> selected = SheetView->SelectedNotes();
    // The same condition that Expand tests again before it acts.
    MI_Expand->setEnabled(selected.size() == 1 && !selected.front()->IsAggregation());
    TLinkItem *link = LiveHighlight();
    MI_LineStyle->setVisible(link != nullptr);
    // Style 0 is the curved line and style 1 the other one. Any further value leaves the check
    // mark as it was.
    if (link && link->LineStyle() == 0)
        MI_LineStyle->setChecked(true);
    else if (link && link->LineStyle() == 1)
        MI_LineStyle->setChecked(false);
}

// ---- helpers ------------------------------------------------------------------------------------

TLinkItem *TDrawSheet::LiveHighlight() const
{
    // The view's pointer may outlast the link it names. Membership in the project is tested before
    // anything reads the link, so use this rather than HighlightedLink directly.
    TLinkItem *link = SheetView ? SheetView->HighlightedLink : nullptr;
    if (!link || !Project->Links().Contains(link))
        return nullptr;
    return link;
}

bool TDrawSheet::LinkIsDrawn(TLinkItem *link) const
{
    // LinkAt alone does not settle whether a link is visible: one from elsewhere counts only while
    // all relations are shown. A null link gives false, so a hit test result can be passed
    // straight in.
    return link && (SheetView->ShowAllRelations || SheetQueries::IsLinkOnSheet(link, Sheet));
}

// ---- mouse --------------------------------------------------------------------------------------

TSheetGesture::THit TDrawSheet::HitAt(int X, int Y, bool press) const
{
    // A hover asks only what the cursor needs: finding a link under the pointer costs a walk
    // over the drawn links, which only a press needs.
    TSheetGesture::THit hit;
    const std::vector<TNoteItem *> selected = SheetView->SelectedNotes();
    // While hovering, a note matters only when exactly one is selected, since only that one offers
    // corners to resize.
    TNoteItem *n = press || selected.size() == 1 ? SheetView->NoteAt(X, Y) : nullptr;
    if (n)
        hit.What = TSheetGesture::THit::Note;
    else if (press && LinkIsDrawn(SheetView->LinkAt(X, Y)))
        hit.What = TSheetGesture::THit::Link;
    hit.OnSingleSelected = n && selected.size() == 1 && selected.front() == n;
    if (hit.OnSingleSelected)
        hit.Corner = SheetView->CornerAt(X, Y);
    hit.Highlight = LiveHighlight() != nullptr;
    // Handles are asked for whether or not a note lies under the pointer; which of the two wins is
    // left to the gesture.
    if (hit.Highlight)
        hit.Handle = SheetView->HandleAt(X, Y);
    return hit;
}

void TDrawSheet::PB_SheetMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int X, int Y)
{
    if (button != Qt::LeftButton || !SheetAlive())
        return;
    SheetView->PruneSelection();
    // The gesture weighs the hit and names the action. The cases below only carry it out on the
    // view, the bots and the project.
    switch (Gesture.Press(QPoint(X, Y), HitAt(X, Y, true))) {
    case TSheetGesture::TPress::SelectAndMove: {
        TNoteItem *n = SheetView->NoteAt(X, Y);
        // Pressing a note that is already selected keeps the whole selection, so a group can be
        // dragged by any of its members. Pressing another note starts a new selection.
        if (!SheetView->IsSelected(n))
            SheetView->ClearSelection();
        SheetView->SelectNote(n);
        SheetView->ClearHighlight();
        SelBot->StartGhost(
            SheetView->SelectedNotes(), OffscreenCanvas->ToSheet(X), OffscreenCanvas->ToSheet(Y));
        m_drop->Reset();
        break;
    }
    case TSheetGesture::TPress::HighlightLink:
        SheetView->HighlightLink(SheetView->LinkAt(X, Y));
        Redraw(true);
        break;
    case TSheetGesture::TPress::StartBand:
        SheetView->ClearSelection();
        SheetView->ClearHighlight();
        break;
    case TSheetGesture::TPress::StartResize:
        SetupResize(SheetView->SelectedNotes().front());
        PB_Sheet->update();
        break;
    case TSheetGesture::TPress::StartHandleDrag: {
        TLinkItem *link = LiveHighlight();
        // The handle's place at the press is the base for the whole drag. DragHandleTo adds the
        // full distance to it each time, so rounding does not build up from move to move.
        Gesture.SetSavedHandle(Gesture.HandleHit() == 0
                ? QPoint(link->Handle1X(), link->Handle1Y())
                : QPoint(link->Handle2X(), link->Handle2Y()));
        // The drag's moves merge into one step, apart from any step before it.
        Project->History().BreakMerge();
        break;
    }
    }
}

// Sets the band so that start is the corner that stays and end is the one being dragged. Corners
// are 0 top left, 1 top right, 2 bottom left and otherwise bottom right. The note must have a
// position on this sheet.
void TDrawSheet::SetupResize(TNoteItem *note)
{
    const TPosItem *pos = Project->PositionOf(note, Sheet);
    const int32_t x = pos->X(), y = pos->Y(), w = note->Width(), h = note->Height();
    auto D = [this](int32_t v) { return OffscreenCanvas->ToDevice(v); };
    QPoint start, end;
    switch (Gesture.Corner()) {
    case 0:
        end = QPoint(D(x), D(y));
        start = QPoint(end.x() + D(w), end.y() + D(h));
        break;
    case 1:
        // For a note at (10, 20) of size 100 x 50 at scale 1, the dragged corner is (110, 20) and
        // the fixed one is (10, 70).
        end = QPoint(D(x + w), D(y));
        start = QPoint(end.x() - D(w), end.y() + D(h));
        break;
    case 2:
        end = QPoint(D(x), D(y + h));
        start = QPoint(end.x() + D(w), end.y() - D(h));
        break;
    default:
        end = QPoint(D(x + w), D(y + h));
        start = QPoint(end.x() - D(w), end.y() - D(h));
        break;
    }
    Gesture.SetBand(start, end);
}

void TDrawSheet::DrawBand(int, int)
{
    // The band is drawn from the gesture's state at each paint.
    PB_Sheet->update();
}

void TDrawSheet::EraseBand()
{
    // The band is drawn from state at each paint; ending the gesture removes it.
    PB_Sheet->update();
}

void TDrawSheet::DragHandleTo(int px, int py)
{
    TLinkItem *link = LiveHighlight();
    if (!link)
        return;
    const TVCanvas &c = *OffscreenCanvas;
    // The pointer, not the handle, is held inside the sheet. With a width of 800 at scale 1, 900
    // becomes 799 and -5 becomes 1.
    if (c.ToSheet(px) >= Sheet->Width())
        px = c.ToDevice(Sheet->Width() - 1);
    else if (c.ToSheet(px) <= 0)
        px = 1;
    if (c.ToSheet(py) >= Sheet->Height())
        py = c.ToDevice(Sheet->Height() - 1);
    else if (c.ToSheet(py) <= 0)
        py = 1;
    const QPoint down = Gesture.DownPoint(), saved = Gesture.SavedHandle();
    // The travel since the press, in sheet units: pressed at 100 and now at 120 gives 20 at scale
    // 1, so a handle that began at 300 goes to 320.
    const int32_t dx = c.ToSheet(px - down.x());
    const int32_t dy = c.ToSheet(py - down.y());
    // Every move of one drag merges into the drag's step.
    if (Gesture.HandleHit() == 0)
        Project->Edits().SetLinkHandles(
            link, saved.x() + dx, saved.y() + dy, link->Handle2X(), link->Handle2Y());
    else if (Gesture.HandleHit() == 1)
        Project->Edits().SetLinkHandles(
            link, link->Handle1X(), link->Handle1Y(), saved.x() + dx, saved.y() + dy);
}

void TDrawSheet::XorLink(int px, int py)
{
    // The link is changed before the repaint is asked for, so the overlay is drawn with the new
    // handles.
    DragHandleTo(px, py);
    Gesture.HandleFeedbackDrawn();
    PB_Sheet->update();
}

void TDrawSheet::PB_SheetMouseMove(
    Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int X, int Y)
{
    if (!SheetAlive())
        return;
    // Another window may have taken a selected note off the sheet.
    SheetView->PruneSelection();
    // The first flag is true only for the left button alone with no modifier key; the second also
    // accepts other buttons and keys along with it. The gesture answers with the feedback to draw,
    // the cursor and whether a drag should start.
    const TSheetGesture::TMove move
        = Gesture.Move(QPoint(X, Y), buttons == Qt::LeftButton && shift == Qt::NoModifier,
            (buttons & Qt::LeftButton) != 0, HitAt(X, Y, false));
    switch (move.Feedback) {
    case TSheetGesture::TFeedback::Band:
        DrawBand(X, Y);
        break;
    case TSheetGesture::TFeedback::HandleCurve:
        XorLink(X, Y);
        break;
    case TSheetGesture::TFeedback::None:
        break;
    }
    switch (move.Cursor) {
    case TSheetGesture::TCursor::SizeFDiag:
        PB_Sheet->setCursor(Qt::SizeFDiagCursor);
        break;
    case TSheetGesture::TCursor::SizeBDiag:
        PB_Sheet->setCursor(Qt::SizeBDiagCursor);
        break;
    case TSheetGesture::TCursor::Cross:
        PB_Sheet->setCursor(Qt::CrossCursor);
        break;
    case TSheetGesture::TCursor::Arrow:
        PB_Sheet->setCursor(Qt::ArrowCursor);
        break;
    }
    // Comes last because BeginDrag lets events run until the drop, and the window may be gone when
    // it returns.
    if (move.StartDrag)
        BeginDrag();
}

// Runs a whole drag from start to drop and returns only when it is over. During that time the drag
// and drop handlers of this same window may be called.
void TDrawSheet::BeginDrag()
{
    std::unique_ptr<TDragNotes> data = PB_SheetStartDrag();
    // With nothing selected there is no drag, and the gesture must be ended here since no drop
    // will do it.
    if (!data) {
        Gesture.DragEnded();
        return;
    }
    emit DragStarted();
    // The window can be closed and deleted while exec runs; this pointer then turns null and no
    // member is touched afterwards.
    QPointer<TDrawSheet> self(this);
    auto *drag = new QDrag(PB_Sheet);
    // The drag object takes ownership of the data, hence the release.
    drag->setMimeData(data.release());
    // Qt may delete the drag object itself, so it is deleted below only if it still exists.
    QPointer<QDrag> running(drag);
    // Must come before exec, whose nested event loop already delivers moves that depend on this
    // state.
    Gesture.DragBegan();
    drag->exec(Qt::MoveAction);
    if (running)
        running->deleteLater();
    if (!self)
        return;
    // The drag is over, dropped or not: no gesture survives it.
    Gesture.DragEnded();
    m_drop->Reset();
    m_currentDrag = nullptr;
    Redraw(false);
}

void TDrawSheet::PB_SheetMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y)
{
    if (button != Qt::LeftButton || !SheetAlive())
        return;
    SheetView->PruneSelection();
    // The result carries its own copy of band, corner and drag state, so the cases below do not
    // read the gesture again.
    const TSheetGesture::TReleaseResult release = Gesture.Release(QPoint(X, Y));
    switch (release.Kind) {
    case TSheetGesture::TRelease::Resize: {
        EraseBand();
        const std::vector<TNoteItem *> selected = SheetView->SelectedNotes();
        const int ax = release.BandStart.x(), ay = release.BandStart.y();
        auto T = [this](int v) { return OffscreenCanvas->ToSheet(v); };
        // The note may have left the sheet since the press, and without a position there are no
        // bounds to set.
        if (selected.size() == 1 && Project->PositionOf(selected.front(), Sheet)) {
            TNoteItem *note = selected.front();
            TProjectEdits &edits = Project->Edits();
            // BandStart is the corner that stayed. The arguments are left, top, width and height
            // in sheet units, followed by the note and the sheet.
            switch (release.Corner) {
            case 0:
                edits.SetNoteBounds(
                    T(X), T(release.BandEnd.y()), T(ax - X), T(ay - Y), note, Sheet);
                break;
            case 1:
                // With the fixed corner at (10, 70) and the release at (120, 15), scale 1 gives
                // left 10, top 15, width 110 and height 55.
                edits.SetNoteBounds(T(ax), T(Y), T(X - ax), T(ay - Y), note, Sheet);
                break;
            case 2:
                edits.SetNoteBounds(T(X), T(ay), T(ax - X), T(Y - ay), note, Sheet);
                break;
            case 3:
                edits.SetNoteBounds(T(ax), T(ay), T(X - ax), T(Y - ay), note, Sheet);
                break;
            default:
                break;
            }
        }
        Redraw(false);
        break;
    }
    case TSheetGesture::TRelease::HandleDrag:
        // The next drag of this link is a step of its own.
        Project->History().BreakMerge();
        m_redrawAfterGesture = false;
        Redraw(false);
        break;
    case TSheetGesture::TRelease::Plain: {
        const bool dragging = release.DragInProgress;
        TNoteItem *underPoint = SheetView->NoteAt(X, Y);
        // A release without Ctrl, or away from any note, drops the link highlight. With Ctrl on a
        // note the highlight stays.
        if (!(shift & Qt::ControlModifier) || !underPoint) {
            if (!dragging)
                SheetView->ClearHighlight();
        } else if (!dragging) {
            Redraw(true);
        }
        TLinkItem *l = SheetView->LinkAt(X, Y);
        TNoteItem *n = SheetView->NoteAt(X, Y);
        bool found = false;
        // A note wins over a link at the same point. The link counts only if it is really drawn.
        if (n) {
            SheetView->SelectNote(n);
            found = true;
        } else if (LinkIsDrawn(l)) {
            SheetView->HighlightLink(l);
            found = true;
        }
        if (found && !dragging)
            Redraw(false);
        // The band is settled last, with the rectangle running from its start to the release
        // point.
        if (release.Band) {
            EraseBand();
            SheetView->SelectInRect(release.BandStart.x(), release.BandStart.y(), X, Y);
            Redraw(false);
        }
        break;
    }
    }
}

void TDrawSheet::PB_SheetClick()
{
    // A single click goes on only while the note window is already visible; a double-click is what
    // opens it.
    if (!SheetAlive() || !m_host || !m_host->IsNoteWindowVisible(this))
        return;
    TNoteItem *n = SheetView->NoteAt(Gesture.LastMouse().x(), Gesture.LastMouse().y());
    if (!n)
        return;
    if (!n->IsAggregation())
        m_host->ShowInNoteWindow(this, n);
    // The click is reported before the release, so the press still counts as held. This keeps
    // further moves from turning it into a drag.
    Gesture.SuppressDragOfPress();
}

// Takes its place from the last mouse position. A link opens its dialog, an ordinary note its own
// window, and an aggregation the sheet it stands for.
void TDrawSheet::PB_SheetDblClick()
{
    if (!SheetAlive())
        return;
    SheetView->PruneSelection();
    const QPoint at = Gesture.LastMouse();
    TNoteItem *n = SheetView->NoteAt(at.x(), at.y());
    TLinkItem *l = SheetView->LinkAt(at.x(), at.y());
    if (!n) {
        if (!LinkIsDrawn(l))
            return;
        // If the dialog cannot be set up for this link, the message is shown and nothing has been
        // changed yet.
        try {
            EditLinkDialog->Setup(Project, l);
        } catch (const EInternalError &error) {
            DialogService::error(this, QString::fromUtf8(error.what()));
            return;
        }
        // Events run while the dialog is open, so the sheet or the link may have been deleted even
        // though the dialog was accepted.
        if (EditLinkDialog->exec() != QDialog::Accepted || !SheetAlive()
            || !Project->Links().Contains(l))
            return;
        {
            // The look and the relation type the dialog chose are one step.
            TEditGroup step(Project->History(), "Change Link");
            const TLinkLook look { EditLinkDialog->ChosenArrowStyle, EditLinkDialog->ChosenColor,
                EditLinkDialog->ChosenWidth };
            Project->Edits().SetLinkLook(l, look);
            // No chosen relation, or one that has left the project, keeps the present type. The
            // edit returns the link to go on with, so the highlight below must use that result
            // rather than the old pointer.
            if (EditLinkDialog->ChosenRelation
                && Project->Relations().Contains(EditLinkDialog->ChosenRelation))
                l = Project->Edits().ChangeLinkRelation(l, EditLinkDialog->ChosenRelation);
        }
        SheetView->ClearHighlight();
        SheetView->HighlightLink(l);
    } else if (!n->IsAggregation()) {
        if (m_host) {
            m_host->CommitNavigatorPage();
            m_host->ShowNoteWindow(this, n);
        }
    } else {
        if (m_host) {
            m_host->CommitNavigatorPage();
            m_host->ShowSheetWindow(this, n->Sheet());
        }
    }
    // The dialog and the host calls above can lead to the sheet's removal.
    if (!SheetAlive())
        return;
    Gesture.SuppressDragOfPress();
    Redraw(true);
}

// ---- drag and drop ------------------------------------------------------------------------------

std::unique_ptr<TDragNotes> TDrawSheet::PB_SheetStartDrag()
{
    // A null result tells BeginDrag that there is nothing to drag.
    if (!SheetAlive())
        return nullptr;
    SheetView->PruneSelection();
    const std::vector<TNoteItem *> notes = SheetView->SelectedNotes();
    if (notes.empty())
        return nullptr;
    auto drag = std::make_unique<TDragNotes>(this);
    drag->Assign(std::vector<TPoolItem *>(notes.begin(), notes.end()));
    // Offsets are measured from the point of the press, not from where the pointer is now, so the
    // notes keep their distance to the spot where they were grabbed.
    drag->ComputeOffsets(Sheet, OffscreenCanvas->ToSheet(Gesture.DownPoint().x()),
        OffscreenCanvas->ToSheet(Gesture.DownPoint().y()));
    return drag;
}

bool TDrawSheet::AcceptNotes(const TDragNotes &drag) const
{
    return m_drop->AcceptNotes(drag);
}

bool TDrawSheet::PB_SheetDragOver(const QMimeData *source, int X, int Y, TDragState state)
{
    if (!SheetAlive())
        return false;
    const auto dropState = state == TDragState::Enter ? TSheetDrop::TState::Enter
        : state == TDragState::Move                   ? TSheetDrop::TState::Move
                                                      : TSheetDrop::TState::Leave;
    return m_drop->DragOver(source, X, Y, dropState);
}

void TDrawSheet::PB_SheetDragDrop(const QMimeData *source, int X, int Y)
{
    if (SheetAlive())
        m_drop->Drop(source, X, Y);
}

// ---- keyboard and menu --------------------------------------------------------------------------

void TDrawSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && m_host) {
        m_host->ShowContextHelp(TPaintBox::HelpContext);
        return;
    }
    // Delete is handled here and goes no further. Other keys go to the base class, which passes
    // unused ones on to the parent.
    if (event->key() == Qt::Key_Delete) {
        FormKeyDown(event->key(), event->modifiers());
        return;
    }
    QWidget::keyPressEvent(event);
}

// Selected notes come before a highlighted link. The link is deleted without a question, while
// notes are taken off the sheet only after the user agrees.
void TDrawSheet::FormKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_Delete || !SheetAlive())
        return;
    SheetView->PruneSelection();
    const std::vector<TNoteItem *> selected = SheetView->SelectedNotes();
    if (selected.empty()) {
        if (TLinkItem *link = LiveHighlight()) {
            // The view must let go of the link before it is deleted, or it would keep pointing to
            // it.
            SheetView->ClearHighlight();
            Project->Edits().Delete(link);
            Redraw(true);
        }
        return;
    }
    if (DialogService::confirm(this, DialogService::Buttons::YesNo, DeleteQuestion)
        != DialogService::Answer::Yes)
        return;
    // Every position of the selected notes on this sheet goes; the notes stay in the project.
    std::vector<TPosItem *> positions;
    // A note may have positions on other sheets, and those are left alone. Positions are gathered
    // first and deleted later, so no list changes while it is being walked.
    for (TNoteItem *note : selected) {
        note->Positions().ForEach([&](TPoolItem *item) {
            auto *pos = static_cast<TPosItem *>(item);
            if (pos->Sheet() == Sheet)
                positions.push_back(pos);
        });
    }
    // The selection is emptied before the edit, because the edit can already trigger a redraw
    // through the observer.
    SheetView->ClearSelection();
    {
        // One step for all of them.
        TEditGroup step(Project->History(),
            "Remove " + std::to_string(positions.size()) + " Notes from Sheet \"" + Sheet->Caption()
                + "\"");
        Project->Edits().Delete(std::vector<TPoolItem *>(positions.begin(), positions.end()));
    }
    Redraw(true);
}

void TDrawSheet::MI_AllLinksClick()
{
    if (!SheetAlive())
        return;
    // Qt has switched the check mark by the time the signal arrives, so the entry already holds
    // the new setting.
    SheetView->ShowAllRelations = MI_AllLinks->isChecked();
    Redraw(false);
}

void TDrawSheet::MI_LineStyleClick()
{
    if (!SheetAlive())
        return;
    if (TLinkItem *link = LiveHighlight()) {
        // Switches between 0 and 1 by the link's own style rather than by the check mark; other
        // styles stay as they are.
        if (link->LineStyle() == 0)
            Project->Edits().SetLinkStyle(link, 1);
        else if (link->LineStyle() == 1)
            Project->Edits().SetLinkStyle(link, 0);
    }
    // Besides the picture this refreshes the menu, whose mark is set again from the style the link
    // now has.
    Redraw(false);
}

void TDrawSheet::SheetBackgroundColor1Click()
{
    if (!SheetAlive())
        return;
    // A cancelled dialog gives an empty result, and the sheet keeps its colour.
    if (const auto chosen
        = DialogService::instance().color(this, QtCanvas::toQColor(Sheet->Color())))
        Project->Edits().SetSheetColor(Sheet, FromQColor(*chosen));
    Redraw(true);
}

void TDrawSheet::SizeSheet1Click()
{
    if (!SheetAlive())
        return;
    TSheet_Size1->SetColor(QtCanvas::toQColor(Sheet->Color()));
    // Sizes entered in the panel come back through its signals to SetWindowWidth and
    // SetWindowHeight. They resize the window, not the sheet.
    TSheet_Size1->show();
}

void TDrawSheet::SetWindowWidth(int width)
{
    // In an MDI area the frame has to be resized, since the content follows it; a window on its
    // own resizes itself.
    QWidget *frame = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
    frame->resize(width, frame->height());
}

void TDrawSheet::SetWindowHeight(int height)
{
    QWidget *frame = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
    frame->resize(frame->width(), height);
}

// Returns the visible part in whole sheet units, rounded outward so that units cut by the edge are
// included. QRect counts its right edge inclusively, hence the + 1 and - 1: pixels 15 to 114 at
// scale 2 give floor(7.5) = 7 and ceil(57.5) = 58, so units 7 to 57.
QRect TDrawSheet::VisiblePart() const
{
    const TSheetRenderer::TViewport viewport = Viewport();
    // A sheet smaller than the viewport leaves empty space beside it, which the intersection cuts
    // off.
    const QRect shown
        = QRect(viewport.Scroll, viewport.Visible).intersected(QRect(QPoint(0, 0), viewport.Area));
    const double scale = OffscreenCanvas->Scale;
    const int left = static_cast<int>(std::floor(shown.left() / scale));
    const int top = static_cast<int>(std::floor(shown.top() / scale));
    const int right = static_cast<int>(std::ceil((shown.right() + 1) / scale));
    const int bottom = static_cast<int>(std::ceil((shown.bottom() + 1) / scale));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void TDrawSheet::ExportSheet()
{
    if (!SheetAlive())
        return;
    SheetExport::Run(this, *Project, Sheet, VisiblePart(), SheetView->ShowAllRelations);
}

// Places the linked notes that this sheet lacks in a descending row below the single selected
// note, those with links into it first and those it links to after them.
void TDrawSheet::Expand()
{
    if (!SheetAlive())
        return;
    SheetView->PruneSelection();
    const std::vector<TNoteItem *> selected = SheetView->SelectedNotes();
    if (selected.size() != 1 || selected.front()->IsAggregation())
        return;
    TNoteItem *N = selected.front();
    const TPosItem *pos = Project->PositionOf(N, Sheet);
    if (!pos)
        return;
    // The row starts 50 units below the note's lower edge.
    const int32_t y0 = pos->Y() + N->Height() + 50;
    const int32_t e = Project->MissingLinkedWidth(N, Sheet);
    const int32_t f = Project->MissingLinkedCount(N, Sheet);
    // Centres the row under the note: its middle, less half the total width of the missing notes,
    // less half of the 20-unit gaps between them. At X 300 and width 100, with 3 missing notes of
    // 240 units in all, this is 300 + 50 - 120 - 20 = 210. The sum is in 64 bits so that large
    // positions cannot overflow.
    int64_t x = int64_t { pos->X() } + RoundHalfEven(N->Width() / 2.0) - RoundHalfEven(e / 2.0)
        - int64_t { f - 1 } * 10;
    if (x < 0)
        x = 0;

    auto bring = [&](const std::vector<TNoteItem *> &others) {
        for (size_t h = 0; h < others.size(); ++h) {
            TNoteItem *M = others[h];
            // Tested again for each entry, so a note linked more than once is placed only the
            // first time.
            if (M->IsPlacedOn(Sheet))
                continue;
            // The widths placed so far collect in x, and the index adds the gap and the step down.
            // From x 210 and y0 200, a first note 80 wide goes to (210, 200) and the next to (310,
            // 225).
            const int64_t px = x + 20 * int64_t(h);
            const int64_t py = int64_t { y0 } + 25 * int64_t(h);
            // Cut to the 32-bit range before the cast, which could otherwise wrap to a negative
            // position.
            Project->Edits().PlaceNote(M, Sheet,
                static_cast<int32_t>(std::min<int64_t>(px, INT32_MAX)),
                static_cast<int32_t>(std::min<int64_t>(py, INT32_MAX)));
            x += M->Width();
        }
    };
    std::vector<TNoteItem *> from, to;
    // Neighbours are gathered before any edit, so the link lists are not walked while the project
    // changes.
    N->LinksIn().ForEach(
        [&](TPoolItem *item) { from.push_back(static_cast<TLinkItem *>(item)->FromNote()); });
    N->LinksOut().ForEach(
        [&](TPoolItem *item) { to.push_back(static_cast<TLinkItem *>(item)->ToNote()); });
    {
        // Every neighbour brought down is part of one step.
        TEditGroup step(Project->History(), "Expand Note \"" + N->Caption() + "\"");
        bring(from);
        // Continues to the right of the first group, because x is shared between the calls, but
        // starts again at the height y0.
        bring(to);
    }
    Redraw(true);
}
