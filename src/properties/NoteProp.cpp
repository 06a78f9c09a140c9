/*
 * The editor window for one note: its text and links, its picture, logo and colour, the sheets it
 * lies on, and its attachments. Transfer moves data both ways between the controls and the note,
 * and which part a commit writes depends on the active page. Typing is stored after a short pause,
 * and m_textPending, m_lastStored and m_editorNote together decide whether the editor may be
 * loaded again without losing it. With a project, changes go through its edit layer and can be
 * undone; without one they are set on the note directly. Gone has to be asked before a note that
 * may have been deleted is used.
 */
#include "properties/NoteProp.h"

#include "model/AttachItem.h"
#include "model/Container.h"
#include "model/EditHistory.h"
#include "model/LinkItem.h"
#include "model/NoteItem.h"
#include "model/PosItem.h"
#include "model/RelationItem.h"
#include "model/SheetItem.h"
#include "platform/CodePage.h"
#include "platform/DialogService.h"
#include "platform/Help.h"
#include "platform/Settings.h"
#include "widgets/DragObjects.h"
#include "widgets/NavIcons.h"
#include "widgets/RichEdit.h"
#include "widgets/RichRuler.h"
#include "widgets/TrvActionsResource.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Marks a drag of the logo. The data under it is empty; the cells look only at whether the format
// is present.
const QString kLogoMime = QStringLiteral("application/x-brix-note-logo");
constexpr int kCell = 40;
constexpr int kCellXs[3] = { 0, 140, 280 };
constexpr int kCellYs[3] = { 0, 60, 120 };

// This hook and the two below are shared by all note windows and are made at first use, so they
// can be set whatever the order of static initialisation. An empty function switches the feature
// off, as the callers test it before calling.
TNotePrp::AttachmentWindowOpener &AttachmentOpener()
{
    static TNotePrp::AttachmentWindowOpener opener;
    return opener;
}

std::function<void()> &RefreshNavigatorsHook()
{
    static std::function<void()> refresh;
    return refresh;
}

TNotePrp::SheetNamer &SheetNamerHook()
{
    static TNotePrp::SheetNamer namer;
    return namer;
}

// A TColor keeps red in the lowest byte, then green, then blue: 0x0080FF becomes red 255, green
// 128, blue 0. Bits above the third byte are dropped, so converting back with FromQColor does not
// restore them.
QColor ToQColor(TColor c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

TColor FromQColor(const QColor &c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

QString Q(const std::string &s)
{
    return CodePage::toQString(s);
}

/** a / b to the nearest integer, halves to the even neighbour. */
int RoundedQuotient(int a, int b)
{
    // With the default rounding mode 5 / 2 gives 2 and 7 / 2 gives 4. ShareLinkHeights depends on
    // this rounding, which integer division would not give.
    return static_cast<int>(std::nearbyint(static_cast<double>(a) / b));
}

/** Reads any image format Qt knows, whatever the file's extension says. */
QPixmap ReadPicture(const std::string &file)
{
    // An empty name, a missing file and a file that cannot be decoded all end in a null pixmap.
    // ShowPicture and ShowLogo use that as their single test for having nothing to show.
    if (file.empty() || !QFileInfo::exists(Q(file)))
        return {};
    QImageReader reader(Q(file));
    reader.setDecideFormatFromContent(true);
    return QPixmap::fromImage(reader.read());
}

bool StartsWithNoCase(const std::string &t, const char *prefix)
{
    return QString::fromLatin1(t.c_str()).startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

bool ContainsNoCase(const std::string &t, const std::string &part)
{
    return QString::fromLatin1(t.c_str()).contains(
        QString::fromLatin1(part.c_str()), Qt::CaseInsensitive);
}

/** A sheet entry of the two sheet lists; a sorted list orders them alphabetically, any case. */
class TSheetEntry : public QListWidgetItem
{
public:
    using QListWidgetItem::QListWidgetItem;
    bool operator<(const QListWidgetItem &other) const override
    {
        return text().compare(other.text(), Qt::CaseInsensitive) < 0;
    }
    // MoveSelectedEntries clones entries from one list to the other. The base class's clone would
    // make a plain QListWidgetItem, which loses the ordering that ignores case.
    QListWidgetItem *clone() const override { return new TSheetEntry(*this); }
};

} // namespace

// Shared by all note windows: closeEvent writes it and MakeFloatingNote reads it. A Height of 0
// stands for no placement remembered yet.
TNotePrp::TPlacement TNotePrp::NotePlacement;
int TNotePrp::StoreDelayMs = 300;

// ---- helper widgets --------------------------------------------------------------------------

TNoteSheetList::TNoteSheetList(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
}

void TNoteSheetList::dragEnterEvent(QDragEnterEvent *event)
{
    // The source is null for a drag from another program, which would equal a Partner not set yet;
    // hence the second test.
    if (event->source() == Partner && Partner)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TNoteSheetList::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->source() == Partner && Partner)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TNoteSheetList::dropEvent(QDropEvent *event)
{
    if (event->source() != Partner || !Partner) {
        event->ignore();
        return;
    }
    // The window moves the entries itself; the list's own move would copy them a second time.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (DroppedFromPartner)
        DroppedFromPartner();
}

TLogoCell::TLogoCell(int number, QWidget *parent)
    : QFrame(parent)
    , Number(number)
{
    setObjectName(QStringLiteral("pos%1").arg(number));
    setAcceptDrops(true);
    // Cells are numbered row by row, three to a row: cell 5 has column 5 % 3 = 2 and row 5 / 3 =
    // 1, so it lies at (280, 60), and cell 8 is the bottom right one.
    setGeometry(kCellXs[number % 3], kCellYs[number / 3], kCell, kCell);
    setFrameShape(QFrame::NoFrame);
}

void TLogoCell::SetOutlined(bool outlined)
{
    setStyleSheet(outlined ? QStringLiteral("TLogoCell { border: 1px dotted black; }") : QString());
}

void TLogoCell::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()->hasFormat(kLogoMime))
        return event->ignore();
    event->acceptProposedAction();
    // Entering a cell is what moves the logo. The drop itself changes nothing, so the logo stays
    // in the last cell the drag entered.
    if (Passed)
        Passed(Number);
}

void TLogoCell::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(kLogoMime))
        event->acceptProposedAction();
}

void TLogoCell::dropEvent(QDropEvent *event)
{
    event->acceptProposedAction();
}

TColorSwatch::TColorSwatch(QWidget *parent)
    : QFrame(parent)
    , m_click(new QTimer(this))
{
    m_click->setSingleShot(true);
    connect(m_click, &QTimer::timeout, this, [this] {
        if (Clicked)
            Clicked();
    });
}

void TColorSwatch::SetColor(const QColor &color)
{
    m_color = color;
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

void TColorSwatch::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The release that ends a double-click belongs to the double-click.
    if (m_afterDoubleClick) {
        m_afterDoubleClick = false;
        return;
    }
    // A single click cannot be told from the start of a double-click yet, so it is reported only
    // after the double-click interval has passed without a second press. Reporting it at once
    // would open the colour dialog before the second press could arrive.
    m_click->start(QApplication::doubleClickInterval());
}

void TColorSwatch::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_click->stop();
    // Qt sends press, release, double-click, release. The flag makes mouseReleaseEvent swallow
    // that last release, and it is set before the callback so that it already holds if the release
    // arrives while the callback runs.
    m_afterDoubleClick = true;
    if (DoubleClicked)
        DoubleClicked();
}

void TLogoPicture::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    m_pressPos = event->position().toPoint();
}

void TLogoPicture::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed
        || (event->position().toPoint() - m_pressPos).manhattanLength()
            < QApplication::startDragDistance())
        return;
    // Cleared before the drag begins, so one press starts at most one drag.
    m_pressed = false;
    if (DragStarted)
        DragStarted();
    auto *drag = new QDrag(this);
    auto *data = new QMimeData;
    data->setData(kLogoMime, QByteArray());
    drag->setMimeData(data);
    if (pixmap().isNull() == false)
        drag->setPixmap(pixmap().scaled(kCell, kCell));
    // This call returns only when the drag is over, dropped or cancelled. DragEnded therefore
    // follows DragStarted in both cases, which the owner needs to close the history group it
    // opened at the start.
    drag->exec(Qt::MoveAction);
    if (DragEnded)
        DragEnded();
}

// ---- the window ------------------------------------------------------------------------------

TNotePrp::TNotePrp(QWidget *parent)
    : TPropertyFrm(parent)
{
    setObjectName(QStringLiteral("NotePrp"));
    setWindowTitle(QStringLiteral("Note"));
    // The caption and the attachment strip; each page names its own topic.
    setProperty("helpPage", QStringLiteral("html/captureideas.htm"));
    resize(757, 442);
    // FillAttachments cuts IL_Property back to this length before it appends file icons, so icons
    // of the previous note do not pile up.
    m_ownIcons = static_cast<int>(NavIcons::Icons().size());

    m_storeTimer = new QTimer(this);
    m_storeTimer->setSingleShot(true);
    connect(m_storeTimer, &QTimer::timeout, this, &TNotePrp::StorePendingText);

    PC_Note = new QTabWidget(this);
    PC_Note->setObjectName(QStringLiteral("PC_Note"));
    // The pages are built before currentChanged is connected below. Adding the first tab makes it
    // current and emits that signal, which would run a commit on a half-built window.
    BuildMemoPage();
    BuildPropertiesPage();
    BuildSheetsPage();
    auto *split = new QSplitter(Qt::Vertical, this);
    split->setChildrenCollapsible(false);
    split->addWidget(PC_Note);
    BuildAttachmentStrip();
    split->addWidget(LV_Contents);
    split->setStretchFactor(0, 1);
    split->setSizes({ 360, 70 });
    ClientLayout()->addWidget(split, 1);

    // Switching pages commits, decided by the page that has just become active.
    connect(PC_Note, &QTabWidget::currentChanged, this, [this] {
        if (!Closing)
            Transfer(true);
    });
    // textEdited is emitted for the user's typing but not for setText, so loading a caption does
    // not overwrite the info text that LoadControls has just set.
    connect(ED_Caption, &QLineEdit::textEdited, this, [this] { SetInfoText(ED_Caption->text()); });
}

TNotePrp::~TNotePrp()
{
    // A window freed with its owner keeps the last edit too.
    StorePendingText();
}

void TNotePrp::SetProject(TContainer *project)
{
    m_project = project;
}

void TNotePrp::SetAttachmentWindowOpener(AttachmentWindowOpener opener)
{
    AttachmentOpener() = std::move(opener);
}

void TNotePrp::SetRefreshNavigators(std::function<void()> refresh)
{
    RefreshNavigatorsHook() = std::move(refresh);
}

void TNotePrp::SetSheetNamer(SheetNamer namer)
{
    SheetNamerHook() = std::move(namer);
}

QPushButton *TNotePrp::HelpButton(QWidget *parent, const QString &page)
{
    auto *b = new QPushButton(QStringLiteral("?"), parent);
    // The object name comes from the page's base name: "html/changeanote.htm" gives
    // "BT_Help_changeanote".
    b->setObjectName(QStringLiteral("BT_Help_") + QFileInfo(page).baseName());
    b->setFixedWidth(28);
    b->setToolTip(QStringLiteral("Help"));
    // The page is captured by value because the connection outlives this call.
    connect(b, &QPushButton::clicked, this, [page] { Help::openPage(page); });
    return b;
}

void TNotePrp::BuildMemoPage()
{
    TS_Memo = new QWidget;
    TS_Memo->setObjectName(QStringLiteral("TS_Memo"));
    TS_Memo->setProperty("helpPage", QStringLiteral("html/captureideas.htm"));
    auto *lay = new QVBoxLayout(TS_Memo);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    RichViewEdit1 = new RichEdit(TS_Memo);
    RichViewEdit1->setObjectName(QStringLiteral("RichViewEdit1"));
    auto &actions = TrvActionsResource::instance();
    actions.attach(RichViewEdit1);
    RichViewEdit1->setContextActions(
        actions.contextEditActions(true), actions.contextTableActions());

    ToolBand = new QWidget(TS_Memo);
    ToolBand->setObjectName(QStringLiteral("ToolBand"));
    auto *band = new QHBoxLayout(ToolBand);
    band->setContentsMargins(0, 0, 0, 0);
    auto *help = new QAction(QStringLiteral("Help"), ToolBand);
    help->setObjectName(QStringLiteral("AC_HelpMemo"));
    connect(help, &QAction::triggered, this,
        [] { Help::openPage(QStringLiteral("html/captureideas.htm")); });
    band->addWidget(actions.createFormattingToolBar(ToolBand));
    band->addWidget(actions.createMainToolBar(ToolBand, help));
    band->addStretch(1);
    lay->addWidget(ToolBand);

    RVRuler1 = new RichRuler(RichViewEdit1, TS_Memo);
    RVRuler1->setObjectName(QStringLiteral("RVRuler1"));
    lay->addWidget(RVRuler1);

    // FillLinks puts the note at the far end of the link in column 0 of both lists. A double-click
    // in whichever column therefore jumps by the text of column 0.
    auto makeLinks = [this](const char *name, const QStringList &columns, const QString &hint) {
        auto *list = new TDragSourceList<QTreeWidget>(TS_Memo);
        list->setObjectName(QLatin1String(name));
        list->setColumnCount(4);
        list->setHeaderLabels(columns);
        list->setRootIsDecorated(false);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setToolTip(hint);
        list->setDragEnabled(true);
        list->DragData = [this, list] { return LinkDragData(list); };
        connect(list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { JumpTo(item->text(0)); });
        return list;
    };
    LV_LinksFrom = makeLinks("LV_LinksFrom",
        { QStringLiteral("From"), QStringLiteral("Relation"), QStringLiteral("To"),
            QStringLiteral("On Sheet") },
        QStringLiteral("Double click 'From' to jump"));
    LV_LinksTo = makeLinks("LV_LinksTo",
        { QStringLiteral("To"), QStringLiteral("Relation"), QStringLiteral("From"),
            QStringLiteral("On Sheet") },
        QStringLiteral("Double click 'To' to jump"));

    Splitter1 = new QSplitter(Qt::Vertical, TS_Memo);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    // The order fixed here, text, From, To, is the one SplitterMoved relies on when it reads and
    // sets the sizes by index.
    Splitter1->addWidget(RichViewEdit1);
    Splitter1->addWidget(LV_LinksFrom);
    Splitter1->addWidget(LV_LinksTo);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setSizes({ 300, 60, 60 });
    // splitterMoved comes from the user's dragging, not from setSizes, so the handler can correct
    // the sizes without calling itself again.
    connect(Splitter1, &QSplitter::splitterMoved, this, &TNotePrp::SplitterMoved);
    lay->addWidget(Splitter1, 1);

    connect(RichViewEdit1, &RichEdit::storedTextChanged, this, &TNotePrp::TextEdited);
    connect(RichViewEdit1, &RichEdit::wordEnded, this, &TNotePrp::WordEnded);
    connect(
        RichViewEdit1, &RichEdit::jumpToLabelRequested, this, [this] { ED_Caption->setFocus(); });

    PC_Note->addTab(TS_Memo, QStringLiteral("&Memo"));
}

void TNotePrp::BuildPropertiesPage()
{
    TS_NoteProp = new QWidget;
    TS_NoteProp->setObjectName(QStringLiteral("TS_NoteProp"));
    TS_NoteProp->setProperty("helpPage", QStringLiteral("html/changeanote.htm"));
    auto *lay = new QVBoxLayout(TS_NoteProp);

    GB_Picture = new QGroupBox(TS_NoteProp);
    GB_Picture->setObjectName(QStringLiteral("GB_Picture"));
    auto *gl = new QVBoxLayout(GB_Picture);
    SB_Picture = new QScrollArea(GB_Picture);
    SB_Picture->setObjectName(QStringLiteral("SB_Picture"));
    auto *box = new QWidget;
    // 280 + 40 by 120 + 40 is 320 by 160, just enough for the bottom right cell. With
    // widgetResizable set, a smaller scroll area gets scroll bars instead of cutting the cells
    // off.
    box->setMinimumSize(kCellXs[2] + kCell, kCellYs[2] + kCell);
    IM_Picture = new QLabel(box);
    IM_Picture->setObjectName(QStringLiteral("IM_Picture"));
    IM_Picture->setToolTip(QStringLiteral(
        "Notes on open Sheets are visualized as 'yellows'. Here you can color them, or put icons "
        "in them for instant recognition in any Sheet."));
    IM_Picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (int i = 0; i < 9; ++i) {
        // The cells are created after IM_Picture and the logo after the cells. Later siblings lie
        // on top, so the cells receive the drag events rather than the picture beneath them.
        pos[i] = new TLogoCell(i, box);
        pos[i]->Passed = [this](int cell) { LogoDragPass(cell); };
    }
    IM_Logo = new TLogoPicture(box);
    IM_Logo->setObjectName(QStringLiteral("IM_Logo"));
    IM_Logo->setFixedSize(kCell, kCell);
    IM_Logo->setScaledContents(true);
    IM_Logo->setAlignment(Qt::AlignCenter);
    IM_Logo->setCursor(Qt::PointingHandCursor);
    IM_Logo->DragStarted = [this] { LogoDragStart(); };
    IM_Logo->DragEnded = [this] { LogoDragEnd(); };
    IM_Logo->hide();
    SB_Picture->setWidget(box);
    SB_Picture->setWidgetResizable(true);
    gl->addWidget(SB_Picture);
    lay->addWidget(GB_Picture, 1);

    auto *strip = new QHBoxLayout;
    auto button = [this, strip](const char *name, const QString &text) {
        auto *b = new QPushButton(text, TS_NoteProp);
        b->setObjectName(QLatin1String(name));
        strip->addWidget(b);
        return b;
    };
    BT_Stretch = button("BT_Stretch", QStringLiteral("&Stretch Image"));
    BT_Stretch->setEnabled(false);
    BT_LoadImage = button("BT_LoadImage", QStringLiteral("Load &Image"));
    auto *colorLabel = new QLabel(QStringLiteral("C&olor"), TS_NoteProp);
    strip->addWidget(colorLabel);
    PN_NoteColor = new TColorSwatch(TS_NoteProp);
    PN_NoteColor->setObjectName(QStringLiteral("PN_NoteColor"));
    PN_NoteColor->setFixedSize(40, 22);
    PN_NoteColor->setFrameShape(QFrame::Box);
    // A single click changes only the swatch; the colour reaches the note with the next commit
    // made while the Properties page is active. A double-click commits right away.
    PN_NoteColor->Clicked = [this] { ChooseColor(false); };
    PN_NoteColor->DoubleClicked = [this] { ChooseColor(true); };
    strip->addWidget(PN_NoteColor);
    colorLabel->setBuddy(PN_NoteColor);
    BT_ClearImage = button("BT_ClearImage", QStringLiteral("&Clear Image"));
    BT_LoadLogo = button("BT_LoadLogo", QStringLiteral("L&oad Logo"));
    BT_ClearLogo = button("BT_ClearLogo", QStringLiteral("Cle&ar Logo"));
    strip->addStretch(1);
    strip->addWidget(HelpButton(TS_NoteProp, QStringLiteral("html/changeanote.htm")));
    lay->addLayout(strip);

    connect(BT_Stretch, &QPushButton::clicked, this, &TNotePrp::ToggleStretch);
    connect(BT_LoadImage, &QPushButton::clicked, this, &TNotePrp::LoadImage);
    connect(BT_ClearImage, &QPushButton::clicked, this, &TNotePrp::ClearImage);
    connect(BT_LoadLogo, &QPushButton::clicked, this, &TNotePrp::LoadLogo);
    connect(BT_ClearLogo, &QPushButton::clicked, this, &TNotePrp::ClearLogo);

    PC_Note->addTab(TS_NoteProp, QStringLiteral("&Properties"));
}

void TNotePrp::BuildSheetsPage()
{
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet1->setProperty("helpPage", QStringLiteral("html/sheets_in_notes.htm"));
    auto *lay = new QHBoxLayout(TabSheet1);

    lst_presentinsheets = new TNoteSheetList(TabSheet1);
    lst_presentinsheets->setObjectName(QStringLiteral("lst_presentinsheets"));
    lst_availablesheets = new TNoteSheetList(TabSheet1);
    lst_availablesheets->setObjectName(QStringLiteral("lst_availablesheets"));
    lst_presentinsheets->Partner = lst_availablesheets;
    lst_availablesheets->Partner = lst_presentinsheets;
    // Dragging and double-clicking end in the same two methods, which work on the selection of the
    // list the entries leave.
    lst_presentinsheets->DroppedFromPartner = [this] { MoveToPresent(); };
    lst_availablesheets->DroppedFromPartner = [this] { MoveToAvailable(); };
    connect(
        lst_presentinsheets, &QListWidget::itemDoubleClicked, this, [this] { MoveToAvailable(); });
    connect(
        lst_availablesheets, &QListWidget::itemDoubleClicked, this, [this] { MoveToPresent(); });

    AC_AddSheet = new QAction(QStringLiteral("&Add Sheet"), lst_presentinsheets);
    AC_AddSheet->setObjectName(QStringLiteral("AC_AddSheet"));
    lst_presentinsheets->setContextMenuPolicy(Qt::ActionsContextMenu);
    lst_presentinsheets->addAction(AC_AddSheet);
    connect(AC_AddSheet, &QAction::triggered, this, &TNotePrp::NewSheet);

    auto column = [this, lay](const QString &title, QListWidget *list, QPushButton *&sort,
                      const char *sortName) {
        auto *col = new QVBoxLayout;
        auto *head = new QHBoxLayout;
        head->addWidget(new QLabel(title, TabSheet1));
        sort = new QPushButton(QStringLiteral("Sort"), TabSheet1);
        sort->setObjectName(QLatin1String(sortName));
        sort->setCheckable(true);
        head->addWidget(sort);
        col->addLayout(head);
        col->addWidget(list, 1);
        lay->addLayout(col, 1);
        // Sorting mode orders entries as they are inserted; sortItems is needed for those already
        // there. Switching it off leaves the order as it is until FillSheets fills the lists again
        // in project order.
        connect(sort, &QPushButton::toggled, list, [list](bool on) {
            list->setSortingEnabled(on);
            if (on)
                list->sortItems();
        });
        return head;
    };
    QHBoxLayout *presentHead = column(QStringLiteral("Note present in Sheets"), lst_presentinsheets,
        BT_SortPresent, "BT_SortPresent");
    presentHead->addWidget(HelpButton(TabSheet1, QStringLiteral("html/sheets_in_notes.htm")));
    QHBoxLayout *availableHead = column(QStringLiteral("Available Sheets"), lst_availablesheets,
        BT_SortAvailable, "BT_SortAvailable");
    BT_NewSheet = new QPushButton(QStringLiteral("New Sheet"), TabSheet1);
    BT_NewSheet->setObjectName(QStringLiteral("BT_NewSheet"));
    availableHead->addWidget(BT_NewSheet);
    connect(BT_NewSheet, &QPushButton::clicked, this, &TNotePrp::NewSheet);

    PC_Note->addTab(TabSheet1, QStringLiteral("&Sheets"));
}

void TNotePrp::BuildAttachmentStrip()
{
    LV_Contents = new TDragSourceList<QListWidget>(this);
    LV_Contents->setObjectName(QStringLiteral("LV_Contents"));
    LV_Contents->setViewMode(QListView::IconMode);
    LV_Contents->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LV_Contents->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LV_Contents->setMovement(QListView::Static);
    LV_Contents->setDragEnabled(true);
    LV_Contents->setAcceptDrops(false);
    LV_Contents->setMinimumHeight(50);
    LV_Contents->DragData = [this]() -> QMimeData * {
        auto *drag = new TDragAttach(this);
        for (QListWidgetItem *item : LV_Contents->selectedItems())
            drag->Add(static_cast<TAttachItem *>(item->data(Qt::UserRole).value<void *>()));
        // With nothing selected there is no drag. The empty object has not been handed to anyone
        // yet, so it is deleted here.
        if (drag->Count() == 0) {
            delete drag;
            return nullptr;
        }
        return drag;
    };
    AC_AddAttachment = new QAction(QStringLiteral("&Add Attachment"), LV_Contents);
    AC_AddAttachment->setObjectName(QStringLiteral("AC_AddAttachment"));
    auto *separator = new QAction(LV_Contents);
    separator->setSeparator(true);
    AC_OpenAttachment = new QAction(QStringLiteral("&Open Attachment"), LV_Contents);
    AC_OpenAttachment->setObjectName(QStringLiteral("AC_OpenAttachment"));
    LV_Contents->setContextMenuPolicy(Qt::ActionsContextMenu);
    LV_Contents->addActions({ AC_AddAttachment, separator, AC_OpenAttachment });
    connect(AC_AddAttachment, &QAction::triggered, this, &TNotePrp::AddAttachment);
    connect(AC_OpenAttachment, &QAction::triggered, this, &TNotePrp::OpenAttachment);
    connect(LV_Contents, &QListWidget::itemDoubleClicked, this, &TNotePrp::OpenAttachment);
}

void TNotePrp::MakeFloatingNote(QWidget *owner)
{
    MakeFloating(owner);
    // Changing the flags hides a window that is already visible, so this belongs before the window
    // is shown.
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    if (NotePlacement.Height != 0) {
        setGeometry(
            NotePlacement.Left, NotePlacement.Top, NotePlacement.Width, NotePlacement.Height);
    } else {
        QWidget *main = Host() ? Host()->MainWindow() : nullptr;
        // The first floating note gets a narrow column at the top left, as tall as the main window
        // if there is one.
        setGeometry(0, 0, 250, main ? main->height() : height());
    }
}

// ---- showing, loading, committing ------------------------------------------------------------

void TNotePrp::ShowItem(TNoteItem *note, TPoolItem *relationTypes, TPoolItem *links)
{
    if (note != m_note) {
        // Has to come before m_note changes: the text in the editor belongs to the old note and
        // would otherwise be stored in the new one.
        StorePendingText();
        m_note = note;
        // The text edits made on the next note are a step of their own.
        if (m_project)
            m_project->History().BreakMerge();
    }
    m_relationTypes = relationTypes;
    m_links = links;
    ED_Caption->setReadOnly(false);
    ED_Caption->show();
    ShowItemCommon();
}

// Without a project this is never true. With one, having no note counts as gone too, so JumpTo
// closes the window when it finds no match.
bool TNotePrp::Gone() const
{
    return m_project && (!m_note || !m_project->ContainsNote(m_note));
}

// The pending text is dropped before the window closes, because closing stores whatever is still
// pending and the note it belongs to has left the project.
void TNotePrp::NoteGone()
{
    m_storeTimer->stop();
    m_textPending = false;
    CloseForMissingItem();
}

// A load ends in LoadControls. A commit always writes the caption, then only what the active page
// edits: the text on the Memo page or the colour on the Properties page. Pictures, logos and sheet
// positions are not written here, as their own commands store them at once. Text pending while
// another page is active stays with its timer.
bool TNotePrp::Transfer(bool toItem)
{
    CatchUp(toItem);
    if (Gone()) {
        NoteGone();
        return true;
    }
    if (!m_note)
        return true;
    try {
        if (!toItem) {
            // An edit still waiting for its pause is the user's typing: it stays and is stored.
            // A text the editor holds already is not read in again: the navigator shows its
            // page anew after every change, the window's own stores too, and the caret would
            // jump to the start while the user types.
            LoadControls(TextToLoad());
            return true;
        }
        TContainer *project = m_project;
        // The notices wait for the whole commit: whoever shows the note again on hearing of
        // the caption would load the controls over the colour still to be written.
        std::optional<TChangeHub::TBatch> batch;
        // Declared after the batch, so that it is destroyed first if something below throws: the
        // undo step is closed while the notices are still held back.
        std::optional<TEditGroup> group;
        if (project) {
            batch.emplace(project->Hub());
            group.emplace(project->History(), "Change Note \"" + m_note->Caption() + "\"");
        }
        const std::string caption = CodePage::fromQString(ED_Caption->text());
        // Equal values are skipped so that a commit without changes, such as a mere page switch,
        // makes no rename.
        if (caption != m_note->Caption()) {
            if (project)
                project->Edits().Rename(m_note, caption);
            else
                m_note->SetCaption(caption);
        }
        QWidget *page = PC_Note->currentWidget();
        if (page == TS_Memo) {
            StorePendingText();
        } else if (page == TS_NoteProp) {
            const TColor color = FromQColor(PN_NoteColor->Color());
            if (color != m_note->Color()) {
                if (project)
                    project->Edits().SetNoteColor(m_note, color);
                else
                    m_note->SetColor(color);
            }
        }
        // The group ends first and the notices go out next, so listeners hear of a finished step.
        // The sheet lists are filled after both.
        group.reset();
        batch.reset();
        FillSheets();
    } catch (...) {
        // A failing load or commit stops where it failed; the window keeps what it shows.
        return true;
    }
    return TPropertyFrm::Transfer(toItem);
}

// True only if nothing typed is waiting and the editor holds another note's text or an outdated
// one. After the window's own store the note's text equals m_lastStored and the editor is left
// alone; after an undo the two differ and the text is read in again.
bool TNotePrp::TextToLoad() const
{
    return !m_textPending && (m_editorNote != m_note || m_note->Text().View() != m_lastStored);
}

// Needs a note, which Transfer and Reload check beforehand. The flag comes from TextToLoad and
// spares the editor; the other controls are always filled afresh, so a swatch colour not yet
// committed is replaced by the note's.
void TNotePrp::LoadControls(bool text)
{
    SetInfoText(QStringLiteral("Note"));
    ED_Caption->setText(Q(m_note->Caption()));
    if (text)
        LoadText();
    PN_NoteColor->SetColor(ToQColor(m_note->Color()));
    ShowPicture();
    ShowLogo();
    FillLinks();
    FillAttachments();
    FillSheets();
}

void TNotePrp::LoadText()
{
    // Clearing and filling the editor can report text changes. While this is set TextEdited
    // ignores them, so a load is not taken for typing and written back to the note.
    m_loading = true;
    RichViewEdit1->clear();
    RichViewEdit1->repaint();
    // This copy and the note beside it record what the editor was loaded with; TextToLoad compares
    // against both.
    m_lastStored = m_note->Text().Str();
    m_editorNote = m_note;
    RichViewEdit1->setStoredText(m_lastStored);
    m_loading = false;
}

void TNotePrp::TextEdited()
{
    if (m_loading || !m_note)
        return;
    m_textPending = true;
    // Starting a running timer sets it back, so the text is stored once typing pauses. With the
    // 300 ms delay, edits at 0, 200 and 400 ms lead to one store at about 700 ms.
    m_storeTimer->start(StoreDelayMs);
}

// Can be called at any time and does nothing unless an edit is waiting. The destructor, a change
// of note, a jump and closing all use it so as not to wait for the timer.
void TNotePrp::StorePendingText()
{
    m_storeTimer->stop();
    if (!m_textPending || !m_note)
        return;
    // Cleared before the edit is made, and m_lastStored is set before it too. A listener that
    // reloads this window during the store then finds the editor up to date and leaves text and
    // caret alone. If the note is gone, the typing is dropped.
    m_textPending = false;
    if (Gone())
        return;
    m_lastStored = RichViewEdit1->storedText();
    if (m_project)
        m_project->Edits().SetNoteText(m_note, m_lastStored);
    else
        m_note->SetText(m_lastStored);
}

void TNotePrp::ShowPicture()
{
    m_picture = ReadPicture(m_note->PictureFile());
    const bool shown = !m_picture.isNull();
    // Each load starts at the original size. The mode belongs to the window and is not stored in
    // the note.
    m_stretched = false;
    BT_Stretch->setText(QStringLiteral("&Stretch Image"));
    IM_Picture->setScaledContents(false);
    IM_Picture->setPixmap(m_picture);
    IM_Picture->setVisible(shown);
    if (shown)
        IM_Picture->setGeometry(0, 0, m_picture.width(), m_picture.height());
    BT_ClearImage->setEnabled(shown);
    BT_Stretch->setEnabled(shown);
}

void TNotePrp::ToggleStretch()
{
    m_stretched = !m_stretched;
    IM_Picture->setScaledContents(m_stretched);
    if (m_stretched)
        IM_Picture->setGeometry(IM_Picture->parentWidget()->rect());
    else
        IM_Picture->setGeometry(0, 0, m_picture.width(), m_picture.height());
    // The button names the mode the next click leads to, not the present one.
    BT_Stretch->setText(
        m_stretched ? QStringLiteral("&Original Image") : QStringLiteral("&Stretch Image"));
}

// A cell outside 0 to 8 falls back to 8, the bottom right one, which is also where LoadLogo puts a
// new logo. Raising keeps the logo above the cells so that it can be grabbed again.
void TNotePrp::PlaceLogo(int cell)
{
    if (cell < 0 || cell > 8)
        cell = 8;
    IM_Logo->move(pos[cell]->pos());
    IM_Logo->raise();
}

void TNotePrp::ShowLogo()
{
    const QPixmap logo = ReadPicture(m_note->LogoFile());
    const bool shown = !logo.isNull();
    IM_Logo->setPixmap(logo);
    if (shown)
        PlaceLogo(m_note->LogoCell());
    IM_Logo->setVisible(shown);
    BT_ClearLogo->setEnabled(shown);
}

// For a link "causes" from note A to note B, A's window lists "B, causes, A" in LV_LinksTo and B's
// window lists "A, causes, B" in LV_LinksFrom. A link without a relation or sheet leaves that
// column empty.
void TNotePrp::FillLinks()
{
    auto caption = [](const auto *item) { return item ? Q(item->Caption()) : QString(); };
    auto fill = [&](QTreeWidget *list, bool outgoing) {
        list->clear();
        const int n = outgoing ? m_note->LinkOutCount() : m_note->LinkInCount();
        for (int i = 0; i < n; ++i) {
            TLinkItem *link = outgoing ? m_note->LinkOut(i) : m_note->LinkIn(i);
            auto *row = new QTreeWidgetItem(list);
            row->setText(0, caption(outgoing ? link->ToNote() : link->FromNote()));
            row->setText(1, caption(link->Relation()));
            row->setText(2, Q(m_note->Caption()));
            row->setText(3, caption(link->Sheet()));
            row->setIcon(0, NavIcons::Icon(2));
            row->setData(0, Qt::UserRole, QVariant::fromValue<void *>(link));
        }
    };
    fill(LV_LinksTo, true);
    fill(LV_LinksFrom, false);
}

void TNotePrp::FillAttachments()
{
    LV_Contents->clear();
    while (IL_Property.size() > m_ownIcons)
        IL_Property.removeLast();
    static QFileIconProvider icons;
    for (int i = 0; i < m_note->AttachmentCount(); ++i) {
        TAttachItem *a = m_note->Attachment(i);
        QIcon icon = NavIcons::Icon(3);
        const QFileInfo target(Q(a->Target()));
        // Only a target found on disk gets the desktop's icon for it; web addresses, missing files
        // and empty targets keep the general attachment icon.
        if (!a->Target().empty() && target.exists()) {
            icon = icons.icon(target);
            IL_Property.append(icon);
        }
        auto *item = new QListWidgetItem(icon, Q(a->Caption()), LV_Contents);
        // Stored as a void pointer made from a TAttachItem, so readers must cast back to exactly
        // that type. The entry does not own the attachment.
        item->setData(Qt::UserRole, QVariant::fromValue<void *>(a));
    }
}

void TNotePrp::FillSheets()
{
    lst_presentinsheets->clear();
    lst_availablesheets->clear();
    if (!m_project)
        return;
    for (int i = 0; i < m_project->SheetCount(); ++i) {
        TSheetItem *sheet = m_project->Sheet(i);
        // Each sheet goes into exactly one of the two lists. Filling them again drops the
        // selection, so callers take what they need from it first.
        auto *list = m_note->HasPositionOn(sheet) ? lst_presentinsheets : lst_availablesheets;
        // Added once whole, so that a sorted list places it by its own order.
        auto *item = new TSheetEntry(Q(sheet->Caption()));
        item->setData(Qt::UserRole, QVariant::fromValue<void *>(sheet));
        list->addItem(item);
    }
}

// ---- properties page -------------------------------------------------------------------------

std::optional<QString> TNotePrp::ChooseImage(const QString &title, const QString &extension)
{
    DialogService::FileRequest request;
    request.title = title;
    request.filter = QStringLiteral("Bitmaps (*.bmp)|*.bmp");
    request.defaultExtension = extension;
    request.initialFolder = m_project ? Q(m_project->Folder) : QString();
    return DialogService::instance().openFile(this, request);
}

std::string TNotePrp::CopyIntoFolder(const QString &path) const
{
    const QString folder = m_project ? Q(m_project->Folder) : QString();
    // Folder and name are joined without a separator, so the project's folder has to end with one:
    // "/proj/" and "/pics/a.bmp" give "/proj/a.bmp".
    const QString target = folder + QFileInfo(path).fileName();
    // If the user picks the file that already lies in the folder, source and target are the same,
    // and removing the target would delete the very picture that was chosen.
    if (QFileInfo(path).absoluteFilePath() != QFileInfo(target).absoluteFilePath()) {
        // An existing file of that name is replaced; a failure leaves the name all the same.
        QFile::remove(target);
        QFile::copy(path, target);
    }
    return CodePage::fromQString(target);
}

void TNotePrp::LoadImage()
{
    if (!m_note)
        return;
    const auto chosen = ChooseImage(QStringLiteral("Load Image"), QStringLiteral("bmp"));
    if (!chosen || !QFileInfo::exists(*chosen))
        return;
    const std::string file = CopyIntoFolder(*chosen);
    if (m_project)
        m_project->Edits().SetNotePicture(m_note, file);
    else
        m_note->SetPictureFile(file);
    ShowPicture();
}

void TNotePrp::ClearImage()
{
    if (!m_note
        || DialogService::confirm(this, DialogService::Buttons::YesNo,
               QStringLiteral("Are you sure ?"), QStringLiteral("Clear Image"))
            != DialogService::Answer::Yes)
        return;
    // Only the note's reference is emptied; the file copied into the folder stays there.
    if (m_project)
        m_project->Edits().SetNotePicture(m_note, std::string());
    else
        m_note->SetPictureFile(std::string());
    Transfer(true);
    ShowPicture();
}

void TNotePrp::LoadLogo()
{
    if (!m_note)
        return;
    const auto chosen = ChooseImage(QStringLiteral("Load Logo"), QString());
    if (!chosen || !QFileInfo::exists(*chosen))
        return;
    const std::string file = CopyIntoFolder(*chosen);
    // File and cell go into one edit here, while a note without a project needs two calls.
    if (m_project)
        m_project->Edits().SetNoteLogo(m_note, file, 8);
    else {
        m_note->SetLogoFile(file);
        m_note->SetLogoCell(8);
    }
    PlaceLogo(8);
    Transfer(true);
    ShowLogo();
}

void TNotePrp::ClearLogo()
{
    if (!m_note
        || DialogService::confirm(this, DialogService::Buttons::YesNo,
               QStringLiteral("Are you sure ?"), QStringLiteral("Clear Logo"))
            != DialogService::Answer::Yes)
        return;
    if (m_project)
        m_project->Edits().SetNoteLogo(m_note, std::string(), m_note->LogoCell());
    else
        m_note->SetLogoFile(std::string());
    Transfer(true);
    ShowLogo();
}

void TNotePrp::ChooseColor(bool commit)
{
    const auto color = DialogService::instance().color(this, PN_NoteColor->Color());
    // Cancelling leaves the swatch as it was. A double-click still goes on from there, so it
    // stores a colour picked by an earlier single click even if this dialog was cancelled.
    if (color)
        PN_NoteColor->SetColor(*color);
    if (!commit || !m_note)
        return;
    // A double-click stores the swatch at once, whichever page the window is on.
    const TColor value = FromQColor(PN_NoteColor->Color());
    if (value != m_note->Color() && !Gone()) {
        if (m_project)
            m_project->Edits().SetNoteColor(m_note, value);
        else
            m_note->SetColor(value);
    }
    Transfer(true);
}

void TNotePrp::LogoDragStart()
{
    LogoDragging = true;
    for (TLogoCell *cell : pos)
        cell->SetOutlined(true);
    // The cells the drag passes and the commit at its end are one step.
    if (m_project)
        m_project->History().BeginGroup(
            "Move Logo of \"" + (m_note ? m_note->Caption() : "") + "\"");
}

// Called for each cell the drag enters. LogoDragging is set only in the window whose logo is being
// dragged, so cells of another note window, which accept the same format, change nothing in their
// own note.
void TNotePrp::LogoDragPass(int cell)
{
    if (!LogoDragging || !m_note || Gone())
        return;
    // Re-entering the cell the logo is already in makes no edit.
    if (m_note->LogoCell() != cell) {
        if (m_project)
            m_project->Edits().SetNoteLogo(m_note, m_note->LogoFile(), cell);
        else
            m_note->SetLogoCell(cell);
    }
    PlaceLogo(cell);
}

void TNotePrp::LogoDragEnd()
{
    LogoDragging = false;
    for (TLogoCell *cell : pos)
        cell->SetOutlined(false);
    // EndGroup is called only while a group is open, as the drag may have begun without a project.
    if (m_project && m_project->History().InGroup())
        m_project->History().EndGroup();
    Transfer(true);
}

// ---- sheets page -----------------------------------------------------------------------------

namespace {

/** The selected entries top to bottom (QListWidget::selectedItems answers in selection order). */
QList<QListWidgetItem *> selectedInListOrder(const QListWidget *list)
{
    QList<QListWidgetItem *> selected;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->isSelected())
            selected.append(list->item(i));
    }
    return selected;
}

} // namespace

// Works from the bottom up: with A and C selected out of A, B, C, an unsorted target gets C and
// then A, and the result is in that order too. The selection is collected beforehand because
// deleting an entry also takes it out of its list and shifts the rows below.
std::vector<TSheetItem *> TNotePrp::MoveSelectedEntries(QListWidget *from, QListWidget *to)
{
    const QList<QListWidgetItem *> selected = selectedInListOrder(from);
    std::vector<TSheetItem *> sheets;
    for (auto entry = selected.rbegin(); entry != selected.rend(); ++entry) {
        sheets.push_back(static_cast<TSheetItem *>((*entry)->data(Qt::UserRole).value<void *>()));
        to->addItem((*entry)->clone());
        delete *entry;
    }
    return sheets;
}

void TNotePrp::MoveToPresent()
{
    if (!m_note || !m_project || Gone())
        return;
    // Kept in locals because the edits below send notices, and a listener may change what this
    // window shows while the loop still runs.
    TNoteItem *const note = m_note;
    TContainer *const project = m_project;
    // The entries move before the project changes: whoever hears of the change may fill the
    // lists anew, and the entries taken here would be gone.
    const std::vector<TSheetItem *> sheets
        = MoveSelectedEntries(lst_availablesheets, lst_presentinsheets);
    if (sheets.empty())
        return;
    {
        TEditGroup group(project->History(), "Put \"" + note->Caption() + "\" on Sheets");
        for (TSheetItem *sheet : sheets) {
            // Asked again for each sheet, since a listener to the edit before may have removed the
            // sheet or the note.
            if (project->ContainsSheet(sheet) && project->ContainsNote(note))
                project->Edits().PutNoteOnSheet(note, sheet);
        }
    }
    // Runs after the block has closed the group, so the navigators are refreshed once for the
    // finished step and not for each sheet.
    if (RefreshNavigatorsHook())
        RefreshNavigatorsHook()();
}

void TNotePrp::MoveToAvailable()
{
    if (!m_note || !m_project || Gone())
        return;
    TNoteItem *const note = m_note;
    TContainer *const project = m_project;
    const std::vector<TSheetItem *> sheets
        = MoveSelectedEntries(lst_presentinsheets, lst_availablesheets);
    if (sheets.empty())
        return;
    {
        TEditGroup group(project->History(), "Take \"" + note->Caption() + "\" off Sheets");
        for (TSheetItem *sheet : sheets) {
            // A position deleted elsewhere meanwhile leaves nothing to delete.
            if (TPosItem *position = project->ContainsSheet(sheet) && project->ContainsNote(note)
                    ? project->PositionOf(note, sheet)
                    : nullptr)
                project->Edits().Delete(position);
        }
    }
    if (RefreshNavigatorsHook())
        RefreshNavigatorsHook()();
    // Taking a note off a sheet also has to reach the sheet windows that are open.
    if (Host())
        Host()->SyncSheetWindows();
}

void TNotePrp::NewSheet()
{
    if (!m_project)
        return;
    try {
        // The group covers creating and naming, so one Undo removes the sheet. Its destructor
        // closes it on the early return and after an exception as well.
        TEditGroup group(m_project->History(), "New Sheet");
        TSheetItem *sheet = m_project->Edits().NewSheet(DefaultSheet);
        if (!sheet)
            return;
        // The namer is asked while the sheet already exists. Without one the caption stays empty.
        const std::string caption = SheetNamerHook() ? SheetNamerHook()(this) : std::string();
        m_project->Edits().Rename(sheet, caption);
        m_project->History().SetGroupText("New Sheet \"" + caption + "\"");
    } catch (...) {
        // Naming a new sheet is best effort: whatever failed, the window goes on.
    }
    // Commits the window's own edits and, through FillSheets, brings the new sheet into the lists.
    Transfer(true);
}

// ---- links -----------------------------------------------------------------------------------

void TNotePrp::JumpTo(const QString &caption)
{
    // Must precede the change of m_note, since the store writes to the note m_note points to.
    StorePendingText();
    TNoteItem *found = nullptr;
    if (m_project) {
        const std::string wanted = CodePage::fromQString(caption);
        // The loop does not stop at a match, so the last of several notes with the same caption is
        // taken. LinkDragData chooses in the same way, so a jump and a drag from one row lead to
        // the same note.
        for (int i = 0; i < m_project->NoteCount(); ++i)
            if (m_project->Note(i)->Caption() == wanted)
                found = m_project->Note(i);
    }
    if (found != m_note && m_project)
        m_project->History().BreakMerge();
    // With no match this is null; in a window with a project the Transfer below then finds the
    // note gone and closes the window.
    m_note = found;
    FollowShownItem();
    Transfer(false);
}

QMimeData *TNotePrp::LinkDragData(QTreeWidget *list)
{
    QTreeWidgetItem *row = list->currentItem();
    if (!row || !m_project)
        return nullptr;
    const std::string wanted = CodePage::fromQString(row->text(0));
    TNoteItem *found = nullptr;
    for (int i = 0; i < m_project->NoteCount(); ++i)
        if (m_project->Note(i)->Caption() == wanted)
            found = m_project->Note(i);
    if (!found)
        return nullptr; // no note has that caption any more: nothing to drag
    auto *drag = new TDragNotes(this);
    drag->Add(found);
    return drag;
}

// Works out the heights of the two link lists after the user moved a splitter handle. With 60 for
// To, 100 for From and 420 available, the sum 160 is below 370: To becomes 80 and From (80 + 100)
// / 2 = 90. With 80 each and 200 available the sum is not below 150, so both get 147 / 2, rounded
// to 74.
std::pair<int, int> TNotePrp::ShareLinkHeights(int toHeight, int fromHeight, int available)
{
    const int h = toHeight + fromHeight;
    if (h < available - 50) {
        const int to = RoundedQuotient(h, 2);
        return { to, RoundedQuotient(to + fromHeight, 2) };
    }
    const int both = RoundedQuotient(available - 53, 2);
    return { both, both };
}

void TNotePrp::SplitterMoved()
{
    QList<int> sizes = Splitter1->sizes();
    if (sizes.size() != 3)
        return;
    const int available = TS_Memo->height() - RVRuler1->height() - ToolBand->height();
    const auto [to, from] = ShareLinkHeights(sizes[2], sizes[1], available);
    const int total = sizes[0] + sizes[1] + sizes[2];
    // The text area takes what the lists leave, so the total stays the same: {260, 100, 60}
    // becomes {250, 90, 80} if there is room. The bound at 0 keeps a negative size from being
    // passed on.
    Splitter1->setSizes({ std::max(0, total - to - from), from, to });
}

// ---- attachments -----------------------------------------------------------------------------

void TNotePrp::AddAttachment()
{
    if (!m_note || !m_project || Gone())
        return;
    // A copy of the default record that differs only in the note it hangs on; caption and target
    // are left to the window opened below.
    TAttachment record = DefaultAttachment;
    record.Note = m_note;
    TAttachItem *attachment = m_project->Edits().NewAttachment(record);
    if (!attachment)
        return;
    if (AttachmentOpener())
        AttachmentOpener()(*this, attachment, true);
    // Loads the controls so that the strip shows the new attachment. Typing still waiting to be
    // stored survives, because TextToLoad then answers false.
    Transfer(false);
}

void TNotePrp::OpenAttachment()
{
    const auto selected = LV_Contents->selectedItems();
    // A selection that is not empty guarantees that the loop below finds an entry, so first is not
    // null when it is used.
    if (selected.isEmpty())
        return;
    // The first selected in the strip's order.
    QListWidgetItem *first = nullptr;
    for (int i = 0; i < LV_Contents->count() && !first; ++i)
        if (LV_Contents->item(i)->isSelected())
            first = LV_Contents->item(i);
    auto *attachment = static_cast<TAttachItem *>(first->data(Qt::UserRole).value<void *>());
    if (AttachmentOpener())
        AttachmentOpener()(*this, attachment, false);
}

std::string TNotePrp::AutoUrlCaption(const std::string &target)
{
    const size_t blank = target.find(' ');
    const size_t p = blank == std::string::npos ? target.size() + 1 : blank + 1; // 1-based
    if (StartsWithNoCase(target, "www."))
        return p >= 5 ? target.substr(4, p - 5) : std::string();
    if (StartsWithNoCase(target, "http://"))
        return p >= 8 ? target.substr(7, p - 8) : std::string();
    return {};
}

bool TNotePrp::MakesAutoUrl(const std::string &t, const std::string &last)
{
    return ContainsNoCase(t, "www.")
        || (ContainsNoCase(t, "http://") && t.find(' ') == std::string::npos)
        || (!last.empty() && ContainsNoCase(t, last));
}

void TNotePrp::WordEnded(int)
{
    if (!m_note || !m_project || Gone())
        return;
    std::string t = CodePage::fromQString(RichViewEdit1->currentItemText());
    if (!MakesAutoUrl(t, LastAutoUrl))
        return;
    // The blank becomes part of the stored target and of LastAutoUrl; AutoUrlCaption stops in
    // front of it.
    t += ' ';
    const std::string caption = AutoUrlCaption(t);
    LastAutoUrl = t;
    // Stored before the group opens, so the typing is not part of the attachment's undo step, and
    // so that the Reload at the end finds the editor's text equal to the note's.
    StorePendingText();
    TAttachment record = DefaultAttachment;
    record.Note = m_note;
    TAttachItem *attachment = nullptr;
    {
        TEditGroup group(m_project->History(), "Add Attachment \"" + caption + "\"");
        attachment = m_project->Edits().NewAttachment(record);
        if (attachment) {
            m_project->Edits().Rename(attachment, caption);
            // Kind 1 is a web address; the attachment window reads the target as a file for kind
            // 0.
            m_project->Edits().SetAttachmentTarget(attachment, t, 1);
        }
    }
    if (!attachment)
        return;
    // The editor holds what was just stored, so the reload leaves it alone: reading the text in
    // again would give the caret the link's format back, and the typing after the address would
    // run on as part of the link.
    Reload();
}

// ---- notices and window events ---------------------------------------------------------------

void TNotePrp::Reload()
{
    if (Gone()) {
        NoteGone();
        return;
    }
    if (!m_note)
        return;
    // The editor is loaded again only for a text changed elsewhere (an undo, another window),
    // never over an edit still waiting to be stored; the caret stays where it was.
    const bool text = TextToLoad();
    // Read before the load, because filling the editor moves the caret.
    const int caret = RichViewEdit1->textCursor().position();
    try {
        LoadControls(text);
    } catch (...) {
        // A failing load stops where it failed; the window keeps what it shows.
        return;
    }
    if (text) {
        QTextCursor c = RichViewEdit1->textCursor();
        // characterCount includes the final paragraph mark, so the last valid position is one
        // less. If the text shrank to 12 characters the count is 13, and a caret at 40 goes to 12.
        c.setPosition(std::min(caret, RichViewEdit1->document()->characterCount() - 1));
        RichViewEdit1->setTextCursor(c);
    }
}

// Typing not yet stored is given up, since the item it belongs to is on its way out and a later
// timer or close event must not write to it.
void TNotePrp::ItemLeaving()
{
    m_textPending = false;
    m_storeTimer->stop();
}

// With both pointers null, Gone answers false and Transfer and Reload return early, so a window
// that outlives its project stays inert.
void TNotePrp::ProjectReleased()
{
    ItemLeaving();
    m_note = nullptr;
    m_project = nullptr;
}

void TNotePrp::hideEvent(QHideEvent *event)
{
    // A spontaneous hide comes from the window system, for instance when the window is minimised,
    // and needs no commit; a hide by the program does. During closing the commit has already been
    // made or must not be made.
    if (!Closing && !event->spontaneous())
        Transfer(true);
    TPropertyFrm::hideEvent(event);
}

void TNotePrp::closeEvent(QCloseEvent *event)
{
    if (!Closing)
        Transfer(true);
    // Transfer stores the text only while the Memo page is active. Typing followed by a quick
    // change of page may still be pending, and this call saves it.
    StorePendingText();
    const QRect g = geometry();
    // The order is top, left, height, width, unlike setGeometry's. The next floating note opens in
    // this place.
    NotePlacement = { g.top(), g.left(), g.height(), g.width() };
    Settings settings;
    settings.writeInteger(QStringLiteral("NoteTop"), g.top());
    settings.writeInteger(QStringLiteral("NoteLeft"), g.left());
    settings.writeInteger(QStringLiteral("NoteHeight"), g.height());
    settings.writeInteger(QStringLiteral("NoteWidth"), g.width());
    TPropertyFrm::closeEvent(event);
}
