#include "sheets/SheetForm.h"

#include "drawing/LinkDrawBot.h"
#include "drawing/SelDrawBot.h"
#include "drawing/SheetView.h"
#include "drawing/VCanvas.h"
#include "model/Container.h"
#include "model/Errors.h"
#include "model/LinkItem.h"
#include "model/NoteItem.h"
#include "model/PosItem.h"
#include "model/SheetItem.h"
#include "model/SheetQueries.h"
#include "platform/CodePage.h"
#include "platform/DialogService.h"
#include "platform/QtCanvas.h"
#include "sheets/DragObjects.h"
#include "sheets/EditLink.h"
#include "sheets/NewLink.h"
#include "sheets/SheetHost.h"
#include "sheets/SheetSize.h"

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

constexpr int32_t MinZoom = 10;
constexpr int32_t MaxZoom = 10000;

TColor FromQColor(const QColor &c)
{
    return TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
}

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
    setMouseTracking(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::ClickFocus);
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
            m_owner->LastMouse = p;
            m_owner->PB_SheetClick();
        }
    }
    m_owner->PB_SheetMouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

void TDrawSheet::TPaintBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint p = PosOf(event);
    if (event->button() == Qt::LeftButton) {
        // The second press of a double-click reports the double-click, then the press; the
        // release that follows is no click.
        m_clickPending = false;
        m_owner->LastMouse = p;
        m_owner->PB_SheetDblClick();
    }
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
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0)
        return;
    const QPoint anchor = mapTo(m_owner->SB_Sheet->viewport(), event->position().toPoint());
    int32_t zoom = m_owner->Sheet->Zoom();
    for (int i = 0; i < std::abs(steps); ++i)
        zoom += steps > 0 ? 10 : -10;
    m_owner->ZoomAround(std::clamp(zoom, MinZoom, MaxZoom), anchor);
    event->accept();
}

void TDrawSheet::TPaintBox::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_owner->SheetAlive())
        return;
    m_owner->SheetView->PruneSelection();
    m_owner->UpdateMenu();
    m_owner->ME_FormPopup->popup(event->globalPos());
}

void TDrawSheet::TPaintBox::dragEnterEvent(QDragEnterEvent *event)
{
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
    if (const QMimeData *data = m_owner->m_currentDrag.data())
        m_owner->PB_SheetDragOver(
            data, m_owner->LastMouse.x(), m_owner->LastMouse.y(), TDragState::Leave);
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
    , m_idleImage(1, 1, QImage::Format_RGB32)
{
    m_idlePainter.begin(&m_idleImage);
    m_idleCanvas = std::make_unique<QtCanvas>(m_idlePainter);
    FormCreate();
}

TDrawSheet::~TDrawSheet()
{
    // The bots refer to the canvases and the view; they go first.
    SelBot.reset();
    SheetView.reset();
    ScreenCanvas.reset();
    OffscreenCanvas.reset();
    m_idleCanvas.reset();
    m_idlePainter.end();
}

void TDrawSheet::FormCreate()
{
    setWindowTitle(QStringLiteral("WorkSheet - "));
    QFont windowFont(QStringLiteral("MS Sans Serif"));
    windowFont.setPixelSize(11);
    setFont(windowFont);
    setAttribute(Qt::WA_DeleteOnClose);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SB_Sheet);
    SB_Sheet->setObjectName(QStringLiteral("SB_Sheet"));
    SB_Sheet->setFrameShape(QFrame::NoFrame);
    SB_Sheet->setBackgroundRole(QPalette::Base);
    SB_Sheet->setWidgetResizable(false);
    SB_Sheet->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SB_Sheet->setWidget(PB_Sheet);
    SB_Sheet->setFocusPolicy(Qt::NoFocus);
    PB_Sheet->resize(1, 1);
    // A scroll needs a new image only when it leaves the part already drawn (checked at paint).
    auto scrolled = [this] { PB_Sheet->update(); };
    connect(SB_Sheet->horizontalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
    connect(SB_Sheet->verticalScrollBar(), &QScrollBar::valueChanged, this, scrolled);

    TSheet_Size1 = new TSheet_Size(SB_Sheet->viewport());
    TSheet_Size1->setObjectName(QStringLiteral("TSheet_Size1"));
    TSheet_Size1->move(80, 3); // 191 x 30, or wider where the labels need it
    TSheet_Size1->hide();
    connect(TSheet_Size1, &TSheet_Size::WidthEntered, this, &TDrawSheet::SetWindowWidth);
    connect(TSheet_Size1, &TSheet_Size::HeightEntered, this, &TDrawSheet::SetWindowHeight);

    MI_AllLinks = ME_FormPopup->addAction(QStringLiteral("Show &All Relations"));
    MI_AllLinks->setCheckable(true);
    MI_AllLinks->setChecked(true);
    ME_FormPopup->addSeparator();
    MI_Expand = ME_FormPopup->addAction(QStringLiteral("&Expand"));
    MI_LineStyle = ME_FormPopup->addAction(QStringLiteral("&Curved Line"));
    MI_LineStyle->setCheckable(true);
    ME_FormPopup->addSeparator();
    SheetBackgroundColor1 = ME_FormPopup->addAction(QStringLiteral("Sheet C&olor"));
    SizeSheet1 = ME_FormPopup->addAction(QStringLiteral("Sheet &Size "));
    connect(MI_AllLinks, &QAction::triggered, this, &TDrawSheet::MI_AllLinksClick);
    connect(MI_Expand, &QAction::triggered, this, &TDrawSheet::Expand);
    connect(MI_LineStyle, &QAction::triggered, this, &TDrawSheet::MI_LineStyleClick);
    connect(
        SheetBackgroundColor1, &QAction::triggered, this, &TDrawSheet::SheetBackgroundColor1Click);
    connect(SizeSheet1, &QAction::triggered, this, &TDrawSheet::SizeSheet1Click);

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

    EditLinkDialog = std::make_unique<TEditLinkForm>(this);
    NewLinkDialog = std::make_unique<TNewLinkForm>(this);
}

void TDrawSheet::OpenSheet(TContainer *project, TSheetItem *sheet)
{
    Project = project;
    Sheet = sheet;
    OffscreenCanvas = std::make_unique<TVCanvas>(*m_idleCanvas);
    ScreenCanvas = std::make_unique<TVCanvas>(*m_idleCanvas);
    SheetView = std::make_unique<TSheetView>(project, sheet, OffscreenCanvas.get());
    const int32_t zoom = std::clamp(sheet->Zoom(), MinZoom, MaxZoom);
    OffscreenCanvas->SetZoom(zoom);
    ScreenCanvas->SetZoom(zoom);
    OffscreenCanvas->OriginX = OffscreenCanvas->OriginY = 0;
    ScreenCanvas->OriginX = ScreenCanvas->OriginY = 0;
    SelBot = std::make_unique<TSelDrawBot>(ScreenCanvas.get());
    SelBot->Sheet = sheet;
    Redraw(true);
}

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

TDrawSheet *TDrawSheet::WindowOf(const QMdiArea &area, const TSheetItem *sheet)
{
    for (QMdiSubWindow *frame : area.subWindowList()) {
        auto *window = qobject_cast<TDrawSheet *>(frame->widget());
        if (window && window->Sheet == sheet)
            return window;
    }
    return nullptr;
}

TDrawSheet *TDrawSheet::ActiveWindow(const QMdiArea &area)
{
    QMdiSubWindow *frame = area.activeSubWindow();
    return frame ? qobject_cast<TDrawSheet *>(frame->widget()) : nullptr;
}

void TDrawSheet::SyncWindows(const QMdiArea &area, const TContainer &project)
{
    for (QMdiSubWindow *frame : area.subWindowList()) {
        auto *window = qobject_cast<TDrawSheet *>(frame->widget());
        if (!window)
            continue;
        if (project.ContainsSheet(window->Sheet))
            window->Redraw(false);
        else
            frame->close();
    }
}

bool TDrawSheet::SheetAlive() const
{
    return Project && Sheet && SheetView && Project->ContainsSheet(Sheet);
}

void TDrawSheet::Bind(TVCanvas &canvas, QtCanvas &platform)
{
    canvas.Canvas = &platform;
    canvas.VPen->Pen = &platform.Pen();
}

// ---- zoom ---------------------------------------------------------------------------------------

int TDrawSheet::ZoomComboIndex(int32_t zoom)
{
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

void TDrawSheet::ZoomAround(int32_t percent, QPoint anchor)
{
    QWidget *viewport = SB_Sheet->viewport();
    if (anchor.x() < 0 || anchor.y() < 0)
        anchor = QPoint(viewport->width() / 2, viewport->height() / 2);
    QScrollBar *h = SB_Sheet->horizontalScrollBar();
    QScrollBar *v = SB_Sheet->verticalScrollBar();
    const double oldScale = OffscreenCanvas->Scale;
    const double sheetX = (h->value() + anchor.x()) / oldScale;
    const double sheetY = (v->value() + anchor.y()) / oldScale;

    OffscreenCanvas->SetZoom(percent);
    ScreenCanvas->SetZoom(percent);
    Sheet->SetZoom(OffscreenCanvas->Zoom);
    SyncZoomCombo();
    ResizePaintArea();
    const double newScale = OffscreenCanvas->Scale;
    h->setValue(static_cast<int>(std::lround(sheetX * newScale)) - anchor.x());
    v->setValue(static_cast<int>(std::lround(sheetY * newScale)) - anchor.y());
    Redraw(true);
}

// ---- drawing ------------------------------------------------------------------------------------

void TDrawSheet::ResizePaintArea()
{
    const int w = std::clamp(OffscreenCanvas->ToDevice(Sheet->Width()), 1, QWIDGETSIZE_MAX);
    const int h = std::clamp(OffscreenCanvas->ToDevice(Sheet->Height()), 1, QWIDGETSIZE_MAX);
    if (PB_Sheet->size() != QSize(w, h)) {
        PB_Sheet->resize(w, h);
        m_offscreenStale = true;
    }
}

void TDrawSheet::Redraw(bool notify)
{
    if (!SheetAlive())
        return;
    SheetView->PruneSelection();
    ResizePaintArea();
    std::vector<QRect> parts;
    // Parts out of sight wait for a scroll; when many have piled up, drawing afresh is cheaper.
    constexpr size_t MaxPendingParts = 4096;
    if (MarksChanged(parts) && m_pendingParts.size() + parts.size() <= MaxPendingParts) {
        // Only the selection or the highlight moved: their parts are drawn again at the next
        // paint, and only those reach the screen.
        for (const QRect &part : parts)
            PB_Sheet->update(part);
        m_pendingParts.insert(m_pendingParts.end(), parts.begin(), parts.end());
        m_drawnSelection = SheetView->Selection;
        m_drawnHighlight = SheetView->HighlightedLink;
    } else {
        m_offscreenStale = true;
        PB_Sheet->update();
    }
    setWindowTitle(QStringLiteral("Worksheet - ") + CodePage::toQString(Sheet->Caption())
        + QStringLiteral(" (") + QString::number(OffscreenCanvas->Zoom) + QStringLiteral("%)"));
    UpdateMenu();
    if (notify && m_host) {
        m_host->RefreshNavigators(nullptr);
        m_host->SyncSheetWindows();
        if (m_host->IsNoteWindowVisible(this))
            m_host->RefreshNoteWindow(this);
    }
}

void TDrawSheet::RenderOffscreen()
{
    const int hs = SB_Sheet->horizontalScrollBar()->value();
    const int vs = SB_Sheet->verticalScrollBar()->value();
    const int cw = SB_Sheet->viewport()->width();
    const int ch = SB_Sheet->viewport()->height();
    const double scale = OffscreenCanvas->Scale;

    // The image reaches half a window beyond the visible part on every side, so that scrolling
    // by less than that only copies it. Its origin is a whole number of sheet units at or left of
    // its first pixel, so every pixel it should cover is covered.
    const int wantX = std::max(0, hs - cw / 2);
    const int wantY = std::max(0, vs - ch / 2);
    const int32_t left = static_cast<int32_t>(std::floor(wantX / scale));
    const int32_t top = static_cast<int32_t>(std::floor(wantY / scale));
    OffscreenCanvas->OriginX = -left;
    OffscreenCanvas->OriginY = -top;
    const int x0 = std::min(OffscreenCanvas->ToDevice(left), wantX);
    const int y0 = std::min(OffscreenCanvas->ToDevice(top), wantY);
    const int margin = static_cast<int>(std::ceil(scale)) + 2;
    const int w = std::max(1, std::min(hs + cw + cw / 2 - x0 + margin, PB_Sheet->width() - x0));
    const int h = std::max(1, std::min(vs + ch + ch / 2 - y0 + margin, PB_Sheet->height() - y0));
    if (Offscreen.size() != QSize(w, h))
        Offscreen = QImage(w, h, QImage::Format_RGB32);

    m_offscreenPos = QPoint(x0, y0);
    QPainter painter(&Offscreen);
    QtCanvas canvas(painter);
    PaintSheet(canvas);

    m_offscreenStale = false;
    m_drawnKey = SheetView->PaintKey();
    m_drawnSelection = SheetView->Selection;
    m_drawnHighlight = SheetView->HighlightedLink;
    m_pendingParts.clear();
}

void TDrawSheet::PaintSheet(QtCanvas &canvas)
{
    Bind(*OffscreenCanvas, canvas);
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetColor(clBlack);
    canvas.Pen().SetStyle(TPenStyle::Solid);
    canvas.Pen().SetMode(TPenMode::Copy);
    canvas.Brush().SetStyle(TBrushStyle::Solid);
    canvas.Brush().SetColor(Sheet->Color());
    // The whole paint area, outlined, in the sheet's colour.
    const int x0 = m_offscreenPos.x(), y0 = m_offscreenPos.y();
    canvas.Rectangle(-x0, -y0, PB_Sheet->width() - x0, PB_Sheet->height() - y0);
    SheetView->Paint();
    Bind(*OffscreenCanvas, *m_idleCanvas);
}

void TDrawSheet::RenderOffscreenParts(const QRect &visible)
{
    // Each part is drawn whole, background first, in the order of a full paint; what lies
    // outside it is skipped by the view and the canvas, so a part costs what crosses it. Parts
    // out of sight wait until a scroll brings them into view.
    QPainter painter(&Offscreen);
    std::vector<QRect> waiting;
    for (const QRect &part : m_pendingParts) {
        if (!part.intersects(visible)) {
            waiting.push_back(part);
            continue;
        }
        const QRect local = part.translated(-m_offscreenPos).intersected(Offscreen.rect());
        if (local.isEmpty())
            continue;
        painter.setClipRect(local);
        QtCanvas canvas(painter);
        PaintSheet(canvas);
    }
    m_pendingParts = std::move(waiting);
}

bool TDrawSheet::MarksChanged(std::vector<QRect> &parts) const
{
    if (m_offscreenStale || !(SheetView->PaintKey() == m_drawnKey))
        return false;
    // Long links are cut into pieces of about 256 pixels; three pixels more on every side cover
    // the one-pixel pens and the rounding between sheet units and the image.
    const double scale = OffscreenCanvas->Scale;
    const int32_t piece = std::max(1, static_cast<int32_t>(256 / scale));
    const QRect area = PB_Sheet->rect();
    for (const TRect &r : SheetView->ChangedAreas(m_drawnSelection, m_drawnHighlight, piece)) {
        const double l = std::floor(std::min(r.Left, r.Right) * scale) - 3;
        const double t = std::floor(std::min(r.Top, r.Bottom) * scale) - 3;
        const double rr = std::ceil(std::max(r.Left, r.Right) * scale) + 3;
        const double b = std::ceil(std::max(r.Top, r.Bottom) * scale) + 3;
        // Clamped first: a link may reach far beyond the paint area in sheet units.
        auto clamp = [](double v, int size) {
            return static_cast<int>(std::clamp<double>(v, -1, size + 1));
        };
        const QRect part = QRect(QPoint(clamp(l, area.width()), clamp(t, area.height())),
            QPoint(clamp(rr, area.width()), clamp(b, area.height())))
                               .intersected(area);
        if (!part.isEmpty())
            parts.push_back(part);
    }
    return true;
}

void TDrawSheet::PB_SheetPaint(QPainter &painter, const QRect &area)
{
    if (!SheetAlive()) {
        painter.fillRect(area, palette().color(QPalette::Window));
        return;
    }
    TSheet_Size1->SetColor(QtCanvas::toQColor(Sheet->Color()));
    const QPoint scroll(
        SB_Sheet->horizontalScrollBar()->value(), SB_Sheet->verticalScrollBar()->value());
    const QRect visible(scroll, SB_Sheet->viewport()->size());
    const QRect covered(m_offscreenPos, Offscreen.size());
    if (m_offscreenStale || !covered.contains(visible.intersected(PB_Sheet->rect())))
        RenderOffscreen();
    else if (!m_pendingParts.empty())
        RenderOffscreenParts(visible);
    painter.drawImage(m_offscreenPos, Offscreen);

    // Feedback of the gesture under way, in XOR over the finished image.
    QtCanvas screen(painter);
    Bind(*ScreenCanvas, screen);
    if ((BandActive || Resizing) && BandEnd.x() != BandStart.x() && BandEnd.y() != BandStart.y()) {
        screen.Pen().SetWidth(1);
        screen.Pen().SetColor(clWhite);
        screen.Pen().SetStyle(TPenStyle::Dot);
        screen.Pen().SetMode(TPenMode::Xor);
        screen.Brush().SetStyle(TBrushStyle::Clear);
        screen.Rectangle(BandStart.x(), BandStart.y(), BandEnd.x(), BandEnd.y());
    }
    if (m_ghostShown && !SelBot->Notes.empty())
        SelBot->FlipGhost();
    if (HandleDragging && m_handleFeedback) {
        if (TLinkItem *link = LiveHighlight()) {
            TLinkDrawBot bot(ScreenCanvas.get());
            bot.SetLink(link, Sheet);
            bot.XorMode = true;
            bot.ShowLabel = false;
            bot.Draw();
        }
    }
    Bind(*ScreenCanvas, *m_idleCanvas);
}

void TDrawSheet::RenderClientArea(QPainter &painter, const QRect &target)
{
    if (!SheetAlive() || target.isEmpty())
        return;
    const int hs = SB_Sheet->horizontalScrollBar()->value();
    const int vs = SB_Sheet->verticalScrollBar()->value();
    const int cw = std::min(SB_Sheet->viewport()->width(), PB_Sheet->width() - hs);
    const int ch = std::min(SB_Sheet->viewport()->height(), PB_Sheet->height() - vs);
    if (cw <= 0 || ch <= 0)
        return;
    const double factor = std::min(double(target.width()) / cw, double(target.height()) / ch);
    const double scale = OffscreenCanvas->Scale * factor;
    const int32_t zoom
        = std::max(1, static_cast<int32_t>(std::lround(OffscreenCanvas->Zoom * factor)));

    painter.save();
    const QRect area(
        target.topLeft(), QSize(int(std::lround(cw * factor)), int(std::lround(ch * factor))));
    painter.setClipRect(area);
    // Sheet unit u lies at target.left + (u - hs / screenScale) * scale.
    const double leftUnits = hs / OffscreenCanvas->Scale;
    const double topUnits = vs / OffscreenCanvas->Scale;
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
    m_offscreenStale = true;
}

void TDrawSheet::UpdateMenu()
{
    if (!SheetView)
        return;
    const std::vector<TNoteItem *> selected = SheetView->SelectedNotes();
    MI_Expand->setEnabled(selected.size() == 1 && !selected.front()->IsAggregation());
    TLinkItem *link = LiveHighlight();
    MI_LineStyle->setVisible(link != nullptr);
    if (link && link->LineStyle() == 0)
        MI_LineStyle->setChecked(true);
    else if (link && link->LineStyle() == 1)
        MI_LineStyle->setChecked(false);
}

// ---- helpers ------------------------------------------------------------------------------------

TLinkItem *TDrawSheet::LiveHighlight() const
{
    TLinkItem *link = SheetView ? SheetView->HighlightedLink : nullptr;
    if (!link || !Project->Links().Contains(link))
        return nullptr;
    return link;
}

bool TDrawSheet::LinkIsDrawn(TLinkItem *link) const
{
    return link && (SheetView->ShowAllRelations || SheetQueries::IsLinkOnSheet(link, Sheet));
}

// ---- mouse --------------------------------------------------------------------------------------

void TDrawSheet::PB_SheetMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int X, int Y)
{
    if (button != Qt::LeftButton || !SheetAlive())
        return;
    SheetView->PruneSelection();
    LastMouse = QPoint(X, Y);

    // Corner and handle come from hovering; they only count while the pointer is still on that
    // corner or handle (a stale one would resize or bend from far away).
    const std::vector<TNoteItem *> selected = SheetView->SelectedNotes();
    if (Corner != 4
        && !(selected.size() == 1 && SheetView->NoteAt(X, Y) == selected.front()
            && SheetView->CornerAt(X, Y) == Corner))
        Corner = 4;
    if (HandleHit != 2 && (!LiveHighlight() || SheetView->HandleAt(X, Y) != HandleHit))
        HandleHit = 2;

    if (Corner == 4 && HandleHit == 2) {
        TNoteItem *n = SheetView->NoteAt(X, Y);
        TLinkItem *l = n ? nullptr : SheetView->LinkAt(X, Y);
        if (n) {
            if (!SheetView->IsSelected(n))
                SheetView->ClearSelection();
            SheetView->SelectNote(n);
            SheetView->ClearHighlight();
            DownPoint = QPoint(X, Y);
            Moving = true;
            SelBot->StartGhost(SheetView->SelectedNotes(), OffscreenCanvas->ToSheet(X),
                OffscreenCanvas->ToSheet(Y));
            m_ghostShown = false;
        } else if (LinkIsDrawn(l)) {
            SheetView->HighlightLink(l);
            Redraw(true);
        } else {
            SheetView->ClearSelection();
            SheetView->ClearHighlight();
            BandActive = true;
            BandStart = BandEnd = QPoint(X, Y);
            SuppressDrag = false;
        }
    } else if (Corner != 4) {
        Resizing = true;
        SetupResize(selected.front());
        PB_Sheet->update();
    } else {
        TLinkItem *link = LiveHighlight();
        HandleDragging = true;
        FirstHandleMove = true;
        m_handleFeedback = false;
        DownPoint = QPoint(X, Y);
        SavedHandle = HandleHit == 0 ? QPoint(link->Handle1X(), link->Handle1Y())
                                     : QPoint(link->Handle2X(), link->Handle2Y());
    }
}

void TDrawSheet::SetupResize(TNoteItem *note)
{
    const TPosItem *pos = Project->PositionOf(note, Sheet);
    const int32_t x = pos->X(), y = pos->Y(), w = note->Width(), h = note->Height();
    auto D = [this](int32_t v) { return OffscreenCanvas->ToDevice(v); };
    switch (Corner) {
    case 0:
        BandEnd = QPoint(D(x), D(y));
        BandStart = QPoint(BandEnd.x() + D(w), BandEnd.y() + D(h));
        break;
    case 1:
        BandEnd = QPoint(D(x + w), D(y));
        BandStart = QPoint(BandEnd.x() - D(w), BandEnd.y() + D(h));
        break;
    case 2:
        BandEnd = QPoint(D(x), D(y + h));
        BandStart = QPoint(BandEnd.x() + D(w), BandEnd.y() - D(h));
        break;
    default:
        BandEnd = QPoint(D(x + w), D(y + h));
        BandStart = QPoint(BandEnd.x() - D(w), BandEnd.y() - D(h));
        break;
    }
}

void TDrawSheet::DrawBand(int X, int Y)
{
    BandEnd = QPoint(X, Y);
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
    if (c.ToSheet(px) >= Sheet->Width())
        px = c.ToDevice(Sheet->Width() - 1);
    else if (c.ToSheet(px) <= 0)
        px = 1;
    if (c.ToSheet(py) >= Sheet->Height())
        py = c.ToDevice(Sheet->Height() - 1);
    else if (c.ToSheet(py) <= 0)
        py = 1;
    const int32_t dx = c.ToSheet(px - DownPoint.x());
    const int32_t dy = c.ToSheet(py - DownPoint.y());
    if (HandleHit == 0) {
        link->SetHandle1X(SavedHandle.x() + dx);
        link->SetHandle1Y(SavedHandle.y() + dy);
    } else if (HandleHit == 1) {
        link->SetHandle2X(SavedHandle.x() + dx);
        link->SetHandle2Y(SavedHandle.y() + dy);
    }
}

void TDrawSheet::XorLink(int px, int py)
{
    DragHandleTo(px, py);
    m_handleFeedback = true;
    PB_Sheet->update();
}

void TDrawSheet::PB_SheetMouseMove(
    Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int X, int Y)
{
    if (!SheetAlive())
        return;
    // 1. Feedback.
    if (BandActive || Resizing) {
        DrawBand(X, Y);
    } else if (HandleDragging) {
        FirstHandleMove = false;
        XorLink(X, Y);
    }

    // 2. Cursor and hover state. Another window may have taken a selected note off the sheet.
    SheetView->PruneSelection();
    const std::vector<TNoteItem *> selected = SheetView->SelectedNotes();
    if (!BandActive && selected.size() == 1 && !Resizing && !HandleDragging
        && SheetView->NoteAt(X, Y) == selected.front()) {
        Corner = SheetView->CornerAt(X, Y);
        if (Corner == 0 || Corner == 3)
            PB_Sheet->setCursor(Qt::SizeFDiagCursor);
        else if (Corner == 1 || Corner == 2)
            PB_Sheet->setCursor(Qt::SizeBDiagCursor);
        else
            PB_Sheet->setCursor(Qt::ArrowCursor);
    } else if (BandActive || !LiveHighlight() || HandleDragging) {
        PB_Sheet->setCursor(Qt::ArrowCursor);
        if (!(buttons == Qt::LeftButton && shift == Qt::NoModifier))
            Corner = 4;
    } else {
        HandleHit = SheetView->HandleAt(X, Y);
        PB_Sheet->setCursor(HandleHit != 2 ? Qt::CrossCursor : Qt::ArrowCursor);
    }

    // 3. Drag start. The button must still be down: the release that ends a platform drag never
    // reaches the paint area, and a stale press must not start another drag.
    LastMouse = QPoint(X, Y);
    if ((std::abs(X - DownPoint.x()) > 5 || std::abs(Y - DownPoint.y()) > 5) && !m_dragInProgress
        && Moving && !SuppressDrag && (buttons & Qt::LeftButton)) {
        BeginDrag();
        SuppressDrag = false;
    }
}

void TDrawSheet::BeginDrag()
{
    std::unique_ptr<TDragNotes> data = PB_SheetStartDrag();
    if (!data) {
        Moving = false;
        return;
    }
    emit DragStarted();
    QPointer<TDrawSheet> self(this);
    auto *drag = new QDrag(PB_Sheet);
    drag->setMimeData(data.release());
    QPointer<QDrag> running(drag);
    m_dragInProgress = true;
    drag->exec(Qt::MoveAction);
    if (running)
        running->deleteLater();
    if (!self)
        return;
    // The drag is over, dropped or not: no gesture survives it.
    m_dragInProgress = false;
    Moving = false;
    SuppressDrag = false;
    m_ghostShown = false;
    HideLinkHint();
    m_currentDrag = nullptr;
    Redraw(false);
}

void TDrawSheet::PB_SheetMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y)
{
    if (button != Qt::LeftButton || !SheetAlive())
        return;
    SheetView->PruneSelection();
    if (Resizing) {
        EraseBand();
        const std::vector<TNoteItem *> selected = SheetView->SelectedNotes();
        const int ax = BandStart.x(), ay = BandStart.y();
        auto T = [this](int v) { return OffscreenCanvas->ToSheet(v); };
        if (selected.size() == 1 && Project->PositionOf(selected.front(), Sheet)) {
            TNoteItem *note = selected.front();
            switch (Corner) {
            case 0:
                Project->SetNoteBounds(T(X), T(BandEnd.y()), T(ax - X), T(ay - Y), note, Sheet);
                break;
            case 1:
                Project->SetNoteBounds(T(ax), T(Y), T(X - ax), T(ay - Y), note, Sheet);
                break;
            case 2:
                Project->SetNoteBounds(T(X), T(ay), T(ax - X), T(Y - ay), note, Sheet);
                break;
            case 3:
                Project->SetNoteBounds(T(ax), T(ay), T(X - ax), T(Y - ay), note, Sheet);
                break;
            default:
                break;
            }
        }
        Resizing = false;
        Corner = 4;
        Redraw(false);
    } else if (HandleDragging) {
        HandleHit = 2;
        HandleDragging = false;
        m_handleFeedback = false;
        Redraw(false);
    } else {
        TNoteItem *underPoint = SheetView->NoteAt(X, Y);
        if (!(shift & Qt::ControlModifier) || !underPoint) {
            if (!m_dragInProgress)
                SheetView->ClearHighlight();
        } else if (!m_dragInProgress) {
            Redraw(true);
        }
        TLinkItem *l = SheetView->LinkAt(X, Y);
        TNoteItem *n = SheetView->NoteAt(X, Y);
        bool found = false;
        if (n) {
            SheetView->SelectNote(n);
            found = true;
        } else if (LinkIsDrawn(l)) {
            SheetView->HighlightLink(l);
            found = true;
        }
        if (found && !m_dragInProgress)
            Redraw(false);
        if (BandActive) {
            EraseBand();
            SheetView->SelectInRect(BandStart.x(), BandStart.y(), X, Y);
            BandActive = false;
            Redraw(false);
        }
        Moving = false;
        SuppressDrag = false;
    }
}

void TDrawSheet::PB_SheetClick()
{
    if (!SheetAlive() || !m_host || !m_host->IsNoteWindowVisible(this))
        return;
    TNoteItem *n = SheetView->NoteAt(LastMouse.x(), LastMouse.y());
    if (!n)
        return;
    if (!n->IsAggregation())
        m_host->ShowNoteWindow(this, n);
    SuppressDrag = true;
}

void TDrawSheet::PB_SheetDblClick()
{
    if (!SheetAlive())
        return;
    SheetView->PruneSelection();
    TNoteItem *n = SheetView->NoteAt(LastMouse.x(), LastMouse.y());
    TLinkItem *l = SheetView->LinkAt(LastMouse.x(), LastMouse.y());
    if (!n) {
        if (!LinkIsDrawn(l))
            return;
        try {
            EditLinkDialog->Setup(Project, l);
        } catch (const EInternalError &error) {
            DialogService::error(this, QString::fromUtf8(error.what()));
            return;
        }
        if (EditLinkDialog->exec() != QDialog::Accepted || !Project->Links().Contains(l))
            return;
        l->SetArrowStyle(EditLinkDialog->ChosenArrowStyle);
        l->SetLineColor(EditLinkDialog->ChosenColor);
        l->SetLineWidth(EditLinkDialog->ChosenWidth);
        if (EditLinkDialog->ChosenRelation
            && Project->Relations().Contains(EditLinkDialog->ChosenRelation))
            l = Project->ChangeLinkRelation(l, EditLinkDialog->ChosenRelation);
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
    if (!SheetAlive())
        return;
    SuppressDrag = true;
    Redraw(true);
}

// ---- drag and drop ------------------------------------------------------------------------------

std::unique_ptr<TDragNotes> TDrawSheet::PB_SheetStartDrag()
{
    if (!SheetAlive())
        return nullptr;
    SheetView->PruneSelection();
    const std::vector<TNoteItem *> notes = SheetView->SelectedNotes();
    if (notes.empty())
        return nullptr;
    auto drag = std::make_unique<TDragNotes>(this);
    drag->Assign(std::vector<TPoolItem *>(notes.begin(), notes.end()));
    drag->ComputeOffsets(
        Sheet, OffscreenCanvas->ToSheet(DownPoint.x()), OffscreenCanvas->ToSheet(DownPoint.y()));
    return drag;
}

bool TDrawSheet::AcceptNotes(const TDragNotes &drag) const
{
    auto *first = dynamic_cast<TNoteItem *>(drag.Item(0));
    if (!first || !Project->ContainsNote(first))
        return false;
    if (!first->HasPositionOn(Sheet))
        return true;
    if (first->IsPlacedOn(Sheet) && drag.SourceForm == this)
        return true;
    return m_host && m_host->IsNavigatorOrPropertyWindow(drag.SourceForm);
}

bool TDrawSheet::LinkCondition(
    const TDragNotes &drag, TNoteItem *target, bool *onlyAggregation) const
{
    auto *dragged = drag.Count() == 1 ? dynamic_cast<TNoteItem *>(drag.Item(0)) : nullptr;
    const bool basic = target && dragged && target != dragged && Project->RelationCount() > 0;
    const bool aggregation = basic && (target->IsAggregation() || dragged->IsAggregation());
    if (onlyAggregation)
        *onlyAggregation = aggregation;
    return basic && !aggregation;
}

void TDrawSheet::HideLinkHint()
{
    LinkHint->hide();
    HintShown = false;
    LinkOnDrop = false;
}

void TDrawSheet::ShowLinkHint(TNoteItem *target)
{
    const TPosItem *pos = Project->PositionOf(target, Sheet);
    const QPoint topLeft = PB_Sheet->mapToGlobal(
        QPoint(OffscreenCanvas->ToDevice(pos->X()), OffscreenCanvas->ToDevice(pos->Y())));
    // 100 x 15 fits the text in the original font; a wider substitute font widens the hint.
    const int width = std::max(100, LinkHint->fontMetrics().horizontalAdvance(LinkHintText) + 4);
    LinkHint->setGeometry(QRect(topLeft, QSize(width, 15)));
    LinkHint->show();
}

bool TDrawSheet::PB_SheetDragOver(const QMimeData *source, int X, int Y, TDragState state)
{
    if (!SheetAlive())
        return false;
    bool accept = false;
    if (const auto *notes = TDragObject::From<TDragNotes>(source)) {
        accept = AcceptNotes(*notes);
        const bool fromHere = notes->SourceForm == this;
        switch (state) {
        case TDragState::Leave:
            if (fromHere && !HintShown) {
                m_ghostShown = !m_ghostShown;
                PB_Sheet->update();
            }
            if (HintShown)
                HideLinkHint();
            break;
        case TDragState::Enter:
            if (fromHere && !HintShown && !SelBot->Notes.empty()) {
                m_ghostShown = !m_ghostShown;
                PB_Sheet->update();
            }
            break;
        case TDragState::Move: {
            if (!fromHere)
                break;
            if (!HintShown && !SelBot->Notes.empty()) {
                SelBot->LastX = OffscreenCanvas->ToSheet(X);
                SelBot->LastY = OffscreenCanvas->ToSheet(Y);
                PB_Sheet->update();
            }
            TNoteItem *n = SheetView->NoteAt(X, Y);
            bool onlyAggregation = false;
            if (LinkCondition(*notes, n, &onlyAggregation)) {
                if (!HintShown) {
                    HintShown = true;
                    m_ghostShown = !m_ghostShown;
                    PB_Sheet->update();
                }
                ShowLinkHint(n);
                LinkOnDrop = true;
            } else if (onlyAggregation || !HintShown) {
                // nothing more
            } else {
                HideLinkHint();
                m_ghostShown = !m_ghostShown;
                PB_Sheet->update();
            }
            break;
        }
        }
        LastMouse = QPoint(X, Y);
    } else if (TDragObject::From<TDragNewNote>(source)) {
        accept = true;
    }
    return accept;
}

void TDrawSheet::PB_SheetDragDrop(const QMimeData *source, int X, int Y)
{
    if (!SheetAlive())
        return;
    if (const auto *notes = TDragObject::From<TDragNotes>(source)) {
        m_ghostShown = false;
        if (LinkOnDrop)
            LinkDraggedNote(*notes, X, Y);
        else
            PlaceDraggedNotes(*notes, X, Y);
    } else if (TDragObject::From<TDragNewNote>(source)) {
        DropNewNote(X, Y);
    }
}

void TDrawSheet::PlaceDraggedNotes(const TDragNotes &drag, int X, int Y)
{
    const int32_t vX = OffscreenCanvas->ToSheet(X);
    const int32_t vY = OffscreenCanvas->ToSheet(Y);
    for (int i = 0; i < drag.Count(); ++i) {
        auto *note = dynamic_cast<TNoteItem *>(drag.Item(i));
        if (note && Project->ContainsNote(note))
            Project->PlaceNote(note, Sheet, vX + drag.OffsetX(i), vY + drag.OffsetY(i));
    }
    Redraw(true);
    if (m_host && SheetAlive())
        m_host->SyncSheetWindows();
}

void TDrawSheet::LinkDraggedNote(const TDragNotes &drag, int X, int Y)
{
    HideLinkHint();
    TNoteItem *target = SheetView->NoteAt(X, Y);
    // The hint may outlive the target (it stays up over an aggregation note): linking is only
    // done when the drop point still makes a link possible, otherwise the notes just move.
    if (!LinkCondition(drag, target, nullptr)) {
        PlaceDraggedNotes(drag, X, Y);
        return;
    }
    auto *from = dynamic_cast<TNoteItem *>(drag.Item(0));
    NewLinkDialog->Setup(Project, from, Sheet, target);
    if (NewLinkDialog->exec() != QDialog::Accepted || !SheetAlive())
        return;
    if (TLinkItem *link = Project->CreateLink(from, target, Sheet, NewLinkDialog->ChosenRelation)) {
        link->SetLineWidth(NewLinkDialog->ChosenWidth);
        link->SetLineColor(NewLinkDialog->ChosenColor);
        link->SetArrowStyle(NewLinkDialog->ChosenArrowStyle);
    }
    Redraw(true);
}

void TDrawSheet::DropNewNote(int X, int Y)
{
    TNoteItem *note = Project->NewNote(DefaultNote);
    if (!note)
        return;
    Project->PlaceNote(note, Sheet, OffscreenCanvas->ToSheet(X), OffscreenCanvas->ToSheet(Y));
    Redraw(true);
    if (m_host && SheetAlive())
        m_host->ShowNoteWindow(this, note);
    Redraw(true);
}

// ---- keyboard and menu --------------------------------------------------------------------------

void TDrawSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && m_host) {
        m_host->ShowContextHelp(TPaintBox::HelpContext);
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        FormKeyDown(event->key(), event->modifiers());
        return;
    }
    QWidget::keyPressEvent(event);
}

void TDrawSheet::FormKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_Delete || !SheetAlive())
        return;
    SheetView->PruneSelection();
    const std::vector<TNoteItem *> selected = SheetView->SelectedNotes();
    if (selected.empty()) {
        if (TLinkItem *link = LiveHighlight()) {
            link->Delete();
            SheetView->ClearHighlight();
            Redraw(true);
        }
        return;
    }
    if (DialogService::confirm(this, DialogService::Buttons::YesNo, DeleteQuestion)
        != DialogService::Answer::Yes)
        return;
    // Every position of the selected notes on this sheet goes; the notes stay in the project.
    std::vector<TPosItem *> positions;
    for (TNoteItem *note : selected) {
        note->Positions().ForEach([&](TPoolItem *item) {
            auto *pos = static_cast<TPosItem *>(item);
            if (pos->Sheet() == Sheet)
                positions.push_back(pos);
        });
    }
    SheetView->ClearSelection();
    for (TPosItem *pos : positions) {
        if (Project->Positions().Contains(pos))
            pos->Delete();
    }
    Redraw(true);
}

void TDrawSheet::MI_AllLinksClick()
{
    if (!SheetAlive())
        return;
    SheetView->ShowAllRelations = MI_AllLinks->isChecked();
    Redraw(false);
}

void TDrawSheet::MI_LineStyleClick()
{
    if (!SheetAlive())
        return;
    if (TLinkItem *link = LiveHighlight()) {
        if (link->LineStyle() == 0)
            link->SetLineStyle(1);
        else if (link->LineStyle() == 1)
            link->SetLineStyle(0);
    }
    Redraw(false);
}

void TDrawSheet::SheetBackgroundColor1Click()
{
    if (!SheetAlive())
        return;
    if (const auto chosen
        = DialogService::instance().color(this, QtCanvas::toQColor(Sheet->Color())))
        Sheet->SetColor(FromQColor(*chosen));
    Redraw(true);
}

void TDrawSheet::SizeSheet1Click()
{
    if (!SheetAlive())
        return;
    TSheet_Size1->SetColor(QtCanvas::toQColor(Sheet->Color()));
    TSheet_Size1->show();
}

void TDrawSheet::SetWindowWidth(int width)
{
    QWidget *frame = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
    frame->resize(width, frame->height());
}

void TDrawSheet::SetWindowHeight(int height)
{
    QWidget *frame = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
    frame->resize(frame->width(), height);
}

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
    const int32_t y0 = pos->Y() + N->Height() + 50;
    const int32_t e = Project->MissingLinkedWidth(N, Sheet);
    const int32_t f = Project->MissingLinkedCount(N, Sheet);
    int64_t x = int64_t { pos->X() } + RoundHalfEven(N->Width() / 2.0) - RoundHalfEven(e / 2.0)
        - int64_t { f - 1 } * 10;
    if (x < 0)
        x = 0;

    auto bring = [&](const std::vector<TNoteItem *> &others) {
        for (size_t h = 0; h < others.size(); ++h) {
            TNoteItem *M = others[h];
            if (M->IsPlacedOn(Sheet))
                continue;
            const int64_t px = x + 20 * int64_t(h);
            const int64_t py = int64_t { y0 } + 25 * int64_t(h);
            Project->PlaceNote(M, Sheet, static_cast<int32_t>(std::min<int64_t>(px, INT32_MAX)),
                static_cast<int32_t>(std::min<int64_t>(py, INT32_MAX)));
            x += M->Width();
        }
    };
    std::vector<TNoteItem *> from, to;
    N->LinksIn().ForEach(
        [&](TPoolItem *item) { from.push_back(static_cast<TLinkItem *>(item)->FromNote()); });
    N->LinksOut().ForEach(
        [&](TPoolItem *item) { to.push_back(static_cast<TLinkItem *>(item)->ToNote()); });
    bring(from);
    bring(to);
    Redraw(true);
}
