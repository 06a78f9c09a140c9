/*
 * Runs the search window: four pages of fields, a results tree and the windows opened from it.
 * SetProject has to come before a search, since it makes the search engine and the tree model.
 * Find now then copies the visible page's fields into the engine, lets it filter the project's
 * lists, builds the tree from them and takes the filters off again. Choosing another page by hand
 * goes through New search, which empties the fields and resets the engine. When the project is
 * released the window drops its pointers and closes itself, and closing saves its position and
 * tells the export window.
 */
#include "search/SearchForm.h"

#include "model/Container.h"
#include "model/ContainerSearch.h"
#include "model/Errors.h"
#include "model/ExportData.h"
#include "model/NoteItem.h"
#include "model/SheetItem.h"
#include "platform/CodePage.h"
#include "platform/DialogService.h"
#include "platform/Help.h"
#include "platform/QtCanvas.h"
#include "platform/Settings.h"
#include "properties/NoteProp.h"
#include "properties/PropertyWindows.h"
#include "search/ExpDataFrm.h"
#include "search/ResultTree.h"
#include "search/SearchHost.h"
#include "widgets/NavIcons.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <exception>
#include <new>
#include <stdexcept>

// The order is the tab order, and the names are more than labels: CopyCriteria chooses its branch
// by them, and Engine->Search and ExportResults receive them as the kind of search. A change here
// has to fit those as well.
const QStringList TfrmSearch::PageNames = { QStringLiteral("Global"), QStringLiteral("Notes"),
    QStringLiteral("Sheets"), QStringLiteral("Attachments") };

// The window's own page of the bundled help.
const QString TfrmSearch::HelpPage = QStringLiteral("html/search.htm");

namespace {

const QString CaseText = QStringLiteral(" Case sensitive");

// Red goes into the low byte, then green, then blue, so QColor(255, 128, 0) becomes 255 + 128 *
// 256 = 33023. The alpha value is dropped.
TColor toTColor(const QColor &c)
{
    return TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
}

/** The window's five page icons: 0 the search itself, 1 sheets, 2 notes, 3 attachments, 4 all. */
QList<QPixmap> kindIcons()
{
    QPixmap search(16, 16);
    search.fill(Qt::transparent);
    {
        QPainter p(&search);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(40, 40, 40), 2));
        p.drawEllipse(QRectF(2, 2, 8, 8));
        p.drawLine(QPointF(9, 9), QPointF(14, 14));
    }
    QPixmap global(16, 16);
    global.fill(Qt::transparent);
    {
        QPainter p(&global);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(90, 150, 220));
        p.setPen(QPen(QColor(20, 60, 120), 1));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(5, 1.5, 6, 13));
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
    }
    return { search, NavIcons::Image(NavIcons::Sheet), NavIcons::Image(NavIcons::Note),
        NavIcons::Image(NavIcons::Attachment), global };
}

/** The page icon of each page, in page order. */
constexpr int PageIcon[4] = { 4, 2, 1, 3 };

QLabel *label(const QString &text, QWidget *parent)
{
    return new QLabel(text, parent);
}

QCheckBox *checkBox(const QString &name, const QString &text, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

QLineEdit *lineEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

/** A caption with its case box on one row, and the field below them. */
void termField(QVBoxLayout *lay, QWidget *page, const QString &caption, QLineEdit *&edit,
    const QString &name, QCheckBox *&box, const QString &boxName)
{
    // edit and box are references to the window's member pointers, so the new widgets are stored
    // there as they are made.
    auto *head = new QHBoxLayout;
    head->addWidget(label(caption, page));
    head->addStretch();
    box = checkBox(boxName, CaseText, page);
    head->addWidget(box);
    lay->addLayout(head);
    edit = lineEdit(name, page);
    lay->addWidget(edit);
}

// Converts interface text to the project's code page, the form in which terms and page names reach
// the engine.
std::string model(const QString &text)
{
    return CodePage::fromQString(text);
}

/** Trims the field's text and writes the trimmed text back. */
QString trimmed(QLineEdit *edit)
{
    const QString text = edit->text().trimmed();
    if (text != edit->text())
        edit->setText(text);
    return text;
}

} // namespace

// --- the colour swatch -----------------------------------------------------------------------

TFilterSwatch::TFilterSwatch(QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setFixedSize(22, 22);
}

void TFilterSwatch::SetColor(const QColor &color)
{
    m_color = color;
    update();
}

void TFilterSwatch::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    const QRect inside = contentsRect();
    p.fillRect(inside, m_color);
    // The disabled look covers the colour with a white field and a grey cross pattern, but m_color
    // is kept and shows again when the filter is switched on.
    if (!isEnabled()) {
        p.fillRect(inside, Qt::white);
        p.fillRect(inside, QBrush(Qt::gray, Qt::DiagCrossPattern));
    }
}

void TFilterSwatch::mousePressEvent(QMouseEvent *event)
{
    QFrame::mousePressEvent(event);
    if (isEnabled())
        emit clicked();
}

// Qt sends a press before the double-click, so a double-click emits clicked and then
// doubleClicked. Each swatch of the window has just one of the two signals connected.
void TFilterSwatch::mouseDoubleClickEvent(QMouseEvent *event)
{
    QFrame::mouseDoubleClickEvent(event);
    if (isEnabled())
        emit doubleClicked();
}

// --- the busy sign ---------------------------------------------------------------------------

TBusySpinner::TBusySpinner(QWidget *parent)
    : QWidget(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(80);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_frame = (m_frame + 1) % 12;
        update();
    });
    setFixedSize(20, 20);
}

void TBusySpinner::Start()
{
    m_running = true;
    ++m_starts;
    m_frame = 0;
    m_timer->start();
    // repaint draws at once, whereas update would wait for the event loop, and FindNow starts and
    // stops this sign within a single call.
    repaint();
}

void TBusySpinner::Stop()
{
    m_running = false;
    m_timer->stop();
    update();
}

void TBusySpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double radius = std::min(width(), height()) / 2.0 - 2.5;
    for (int i = 0; i < 12; ++i) {
        // Dot 0 sits at the top and the numbers run clockwise, because y grows downwards: dot 3
        // has sine 1 and cosine 0 and lies to the right.
        const double angle = 2 * M_PI * i / 12;
        const QPointF dot = centre + QPointF(std::sin(angle), -std::cos(angle)) * radius;
        // Running: the dots fade behind the turning head; stopped: all faint.
        const int age = (m_frame - i + 12) % 12;
        // Adding 12 above keeps the remainder from going negative: with the head at frame 2, dot 5
        // has age 9 and alpha 255 - 162 = 93. The oldest dot, age 11, still has alpha 57.
        const int alpha = m_running ? 255 - age * 18 : 60;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 90, 160, alpha));
        p.drawEllipse(dot, 1.6, 1.6);
    }
}

// --- the window ------------------------------------------------------------------------------

TfrmSearch::TfrmSearch(TSearchHost *host, QWidget *owner)
    : QWidget(owner, Qt::Window)
    , m_host(host)
    , m_exportWindow(host ? host->ExportWindow() : nullptr)
    , m_kindIcons(kindIcons())
{
    setObjectName(QStringLiteral("frmSearch"));
    // Closing destroys the window, so others should hold it only through a pointer that notices
    // this, as the export window does with its QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Search"));
    setProperty("helpPage", HelpPage);
    setProperty("helpContext", 2107);
    BuildControls();
    resize(194, 688);
}

TfrmSearch::~TfrmSearch()
{
    // The tree's model goes before the view that reads it.
    trvSearchResults->setModel(nullptr);
    // A drawing window that was destroyed earlier has left a null QPointer here, and deleting null
    // does nothing.
    for (const QPointer<QWidget> &window : DrawingWindows)
        delete window.data();
}

void TfrmSearch::BuildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    // The window is placed 181 pixels wide beside the main window: narrower than the controls'
    // own wish, which then share what there is.
    layout->setSizeConstraint(QLayout::SetNoConstraint);

    auto *top = new QHBoxLayout;
    imgSearchKind = new QLabel(this);
    imgSearchKind->setObjectName(QStringLiteral("imgSearchKind"));
    imgSearchKind->setPixmap(m_kindIcons[0]);
    top->addWidget(imgSearchKind);
    top->addStretch();
    layout->addLayout(top);

    SearchKind = new QTabWidget(this);
    SearchKind->setObjectName(QStringLiteral("SearchKind"));
    SearchKind->setUsesScrollButtons(true);
    SearchKind->setElideMode(Qt::ElideNone);
    SearchKind->addTab(BuildGlobalPage(), PageNames[0]);
    SearchKind->addTab(BuildNotesPage(), PageNames[1]);
    SearchKind->addTab(BuildSheetsPage(), PageNames[2]);
    SearchKind->addTab(BuildAttachmentsPage(), PageNames[3]);
    // Connected after the tabs are in place: adding the first tab changes the current page, and
    // PageChangedByUser would then run NewSearch before the results tree and the other pages
    // exist.
    connect(SearchKind, &QTabWidget::currentChanged, this, &TfrmSearch::PageChangedByUser);
    layout->addWidget(SearchKind);

    auto *buttons = new QHBoxLayout;
    btnNewSearch = new QPushButton(QStringLiteral("&New search"), this);
    btnNewSearch->setObjectName(QStringLiteral("btnNewSearch"));
    // A button that holds the focus takes Enter itself; elsewhere Enter finds.
    btnNewSearch->setAutoDefault(true);
    connect(btnNewSearch, &QPushButton::clicked, this, &TfrmSearch::NewSearch);
    Animate1 = new TBusySpinner(this);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    btnFindNow = new QPushButton(QStringLiteral("&Find now"), this);
    btnFindNow->setObjectName(QStringLiteral("btnFindNow"));
    btnFindNow->setDefault(true);
    connect(btnFindNow, &QPushButton::clicked, this, &TfrmSearch::FindNow);
    btnHelp = new QPushButton(this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setIcon(NavIcons::Icon(NavIcons::HelpPage));
    btnHelp->setToolTip(QStringLiteral("Help"));
    btnHelp->setAutoDefault(true);
    btnHelp->setFixedSize(24, 22);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmSearch::ShowHelp);
    // The two buttons and the animation share the 181 pixels of the default width: the buttons
    // give up their padding before their text, and the help button sits in the top row.
    for (QPushButton *b : { btnNewSearch, btnFindNow }) {
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // The width is measured without the '&', which marks the shortcut and is not drawn as a
        // character, plus 12 pixels of room.
        b->setMinimumWidth(
            b->fontMetrics().horizontalAdvance(b->text().remove(QLatin1Char('&'))) + 12);
    }
    buttons->setSpacing(2);
    buttons->addWidget(btnNewSearch);
    buttons->addWidget(Animate1);
    buttons->addWidget(btnFindNow);
    layout->addLayout(buttons);
    top->addWidget(btnHelp);

    trvSearchResults = new TResultTreeView(this, this);
    trvSearchResults->setObjectName(QStringLiteral("trvSearchResults"));
    trvSearchResults->hide();
    trvSearchResults->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(trvSearchResults, &QTreeView::clicked, this, &TfrmSearch::ResultClicked);
    connect(trvSearchResults, &QTreeView::doubleClicked, this, &TfrmSearch::ResultDoubleClicked);
    layout->addWidget(trvSearchResults, 1);
    layout->addStretch(0);

    ME_Results = new QMenu(this);
    ME_Results->setObjectName(QStringLiteral("ME_Results"));
    MI_Open = ME_Results->addAction(QStringLiteral("&Open..."));
    MI_Open->setObjectName(QStringLiteral("MI_Open"));
    MI_Open->setEnabled(false);
    connect(MI_Open, &QAction::triggered, this, &TfrmSearch::OpenSelected);
    // The position comes in viewport coordinates for a scrolling view, hence the mapping through
    // viewport() and not through the tree itself.
    connect(trvSearchResults, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        ME_Results->popup(trvSearchResults->viewport()->mapToGlobal(at));
    });
}

QWidget *TfrmSearch::BuildGlobalPage()
{
    TS_Global = new QWidget;
    TS_Global->setObjectName(QStringLiteral("TS_Global"));
    auto *lay = new QVBoxLayout(TS_Global);
    lay->setContentsMargins(2, 2, 2, 2);
    auto *head = new QHBoxLayout;
    head->addWidget(label(QStringLiteral("Text:"), TS_Global));
    head->addStretch();
    chk_globaltextcasesensitive
        = checkBox(QStringLiteral("chk_globaltextcasesensitive"), CaseText, TS_Global);
    head->addWidget(chk_globaltextcasesensitive);
    lay->addLayout(head);
    // The object names count from 1 while the array counts from 0, so cbGlobalText[0] is
    // "cbGlobalText1"; CopyCriteria makes the same shift for the engine's slots.
    for (int k = 0; k < 4; ++k) {
        if (k > 0)
            lay->addWidget(label(QStringLiteral("and"), TS_Global), 0, Qt::AlignHCenter);
        auto *box = new QComboBox(TS_Global);
        box->setObjectName(QStringLiteral("cbGlobalText%1").arg(k + 1));
        box->setEditable(true);
        // Find now appends to the list itself, every time.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setToolTip(QStringLiteral("Space between words will be treated as logical 'OR'"));
        cbGlobalText[k] = box;
        lay->addWidget(box);
    }
    btnExport = new QPushButton(QStringLiteral("E&xport results"), TS_Global);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport->setAutoDefault(true);
    connect(btnExport, &QPushButton::clicked, this, &TfrmSearch::ShowExportWindow);
    lay->addWidget(btnExport);
    lay->addStretch();
    return TS_Global;
}

QWidget *TfrmSearch::BuildNotesPage()
{
    TS_Notes = new QWidget;
    TS_Notes->setObjectName(QStringLiteral("TS_Notes"));
    auto *lay = new QVBoxLayout(TS_Notes);
    lay->setContentsMargins(2, 2, 2, 2);
    auto field = [&](const QString &caption, QLineEdit *&edit, const QString &name, QCheckBox *&box,
                     const QString &boxName) {
        termField(lay, TS_Notes, caption, edit, name, box, boxName);
    };
    // Only the note's own colour filter carries hints; the one of the note's sheets has none.
    auto colorFilter = [&](QCheckBox *&box, const QString &boxName, TFilterSwatch *&swatch,
                           const QString &swatchName, bool hints) {
        // box and swatch refer to member pointers. The swatch starts disabled to match the
        // unchecked box, and the toggled signal keeps the two in step, also when NewSearch clears
        // the box.
        auto *row = new QHBoxLayout;
        row->addWidget(label(QStringLiteral("Color"), TS_Notes));
        box = checkBox(boxName, QString(), TS_Notes);
        row->addWidget(box);
        swatch = new TFilterSwatch(TS_Notes);
        swatch->setObjectName(swatchName);
        if (hints) {
            box->setToolTip(QStringLiteral("search color"));
            swatch->setToolTip(QStringLiteral("select color"));
        }
        swatch->setEnabled(false);
        connect(box, &QCheckBox::toggled, swatch, &QWidget::setEnabled);
        connect(swatch, &TFilterSwatch::clicked, this, [this, swatch] { ChooseColor(swatch); });
        row->addWidget(swatch);
        row->addStretch();
        lay->addLayout(row);
    };
    field(QStringLiteral("Caption:"), edt_notecaption, QStringLiteral("edt_notecaption"),
        chk_notecaptioncasesensitive, QStringLiteral("chk_notecaptioncasesensitive"));
    field(QStringLiteral("Memo:"), edt_notememo, QStringLiteral("edt_notememo"),
        chk_notememocasesensitive, QStringLiteral("chk_notememocasesensitive"));
    colorFilter(chk_notecolor, QStringLiteral("chk_notecolor"), pnl_notecolor,
        QStringLiteral("pnl_notecolor"), true);
    auto *onSheets = label(QStringLiteral("Notes on sheets with properties:"), TS_Notes);
    onSheets->setWordWrap(true);
    lay->addWidget(onSheets);
    field(QStringLiteral("Caption:"), edt_noteonsheetcaption,
        QStringLiteral("edt_noteonsheetcaption"), chk_noteonsheetcaptioncasesensitive,
        QStringLiteral("chk_noteonsheetcaptioncasesensitive"));
    colorFilter(chk_noteonsheetcolor, QStringLiteral("chk_noteonsheetcolor"), pnl_noteonsheetcolor,
        QStringLiteral("pnl_noteonsheetcolor"), false);
    lay->addStretch();
    return TS_Notes;
}

QWidget *TfrmSearch::BuildSheetsPage()
{
    TS_Sheets = new QWidget;
    TS_Sheets->setObjectName(QStringLiteral("TS_Sheets"));
    auto *lay = new QVBoxLayout(TS_Sheets);
    lay->setContentsMargins(2, 2, 2, 2);
    termField(lay, TS_Sheets, QStringLiteral("Caption:"), edt_sheetcaption,
        QStringLiteral("edt_sheetcaption"), chk_sheetcaptioncasesensitive,
        QStringLiteral("chk_sheetcaptioncasesensitive"));
    chk_Description = checkBox(
        QStringLiteral("chk_Description"), QStringLiteral(" Include description"), TS_Sheets);
    chk_Description->setChecked(true);
    lay->addWidget(chk_Description);
    auto *row = new QHBoxLayout;
    chk_sheetcolor = checkBox(QStringLiteral("chk_sheetcolor"), QString(), TS_Sheets);
    row->addWidget(chk_sheetcolor);
    pnl_sheetcolor = new TFilterSwatch(TS_Sheets);
    pnl_sheetcolor->setObjectName(QStringLiteral("pnl_sheetcolor"));
    pnl_sheetcolor->setEnabled(false);
    connect(chk_sheetcolor, &QCheckBox::toggled, pnl_sheetcolor, &QWidget::setEnabled);
    // This swatch opens the chooser on a double-click.
    connect(pnl_sheetcolor, &TFilterSwatch::doubleClicked, this,
        [this] { ChooseColor(pnl_sheetcolor); });
    row->addWidget(pnl_sheetcolor);
    row->addStretch();
    lay->addLayout(row);
    lay->addStretch();
    return TS_Sheets;
}

QWidget *TfrmSearch::BuildAttachmentsPage()
{
    TS_Attachments = new QWidget;
    TS_Attachments->setObjectName(QStringLiteral("TS_Attachments"));
    auto *lay = new QVBoxLayout(TS_Attachments);
    lay->setContentsMargins(2, 2, 2, 2);
    auto field = [&](const QString &caption, QLineEdit *&edit, const QString &name, QCheckBox *&box,
                     const QString &boxName) {
        termField(lay, TS_Attachments, caption, edit, name, box, boxName);
    };
    field(QStringLiteral("Caption:"), edt_attachmentcaption,
        QStringLiteral("edt_attachmentcaption"), chk_attachmentcaptioncasesensitive,
        QStringLiteral("chk_attachmentcaptioncasesensitive"));
    field(QStringLiteral("Filename:"), edt_attachmentfilename,
        QStringLiteral("edt_attachmentfilename"), chk_attachmentfilenamecasesensitive,
        QStringLiteral("chk_attachmentfilenamecasesensitive"));
    lay->addStretch();
    return TS_Attachments;
}

// NewSearch clears and FindNow trims exactly the fields in this list, so a new text field has to
// be added here too. The four combo boxes are handled apart from it.
QList<QLineEdit *> TfrmSearch::TextFields() const
{
    return { edt_notecaption, edt_notememo, edt_noteonsheetcaption, edt_sheetcaption,
        edt_attachmentcaption, edt_attachmentfilename };
}

// Covers the case boxes only; NewSearch handles the colour boxes in a list of their own and sets
// the description box back to checked.
QList<QCheckBox *> TfrmSearch::CaseBoxes() const
{
    return { chk_globaltextcasesensitive, chk_notecaptioncasesensitive, chk_notememocasesensitive,
        chk_noteonsheetcaptioncasesensitive, chk_sheetcaptioncasesensitive,
        chk_attachmentcaptioncasesensitive, chk_attachmentfilenamecasesensitive };
}

void TfrmSearch::SetProject(TContainer *project)
{
    // The view lets go of the old model before the assignment to TreeEngine destroys it.
    trvSearchResults->setModel(nullptr);
    Project = project;
    Engine = std::make_unique<TContainerSearch>(project);
    TreeEngine = std::make_unique<TTVEngine>(project);
    trvSearchResults->setModel(TreeEngine.get());
    // setModel makes a new selection model, so this connection can only be made after it, and anew
    // for each project.
    connect(trvSearchResults->selectionModel(), &QItemSelectionModel::currentChanged, this,
        &TfrmSearch::UpdateOpenCommand);
    // The signal is sent by TreeEngine itself, so the handler leaves that object alone and drops
    // only the search engine; destroying the sender here would pull it away under its own running
    // method.
    connect(TreeEngine.get(), &TTVEngine::ProjectReleased, this, [this] {
        // The hits, the criteria's project and the windows opened from them are the old
        // project's: the window lets go of it at once and closes once the release is over.
        Project = nullptr;
        Engine.reset();
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    });
    // A reset drops the current index without a currentChanged signal, so the Open command has to
    // be refreshed from here.
    connect(
        TreeEngine.get(), &QAbstractItemModel::modelReset, this, &TfrmSearch::UpdateOpenCommand);
    connect(
        TreeEngine.get(), &QAbstractItemModel::rowsRemoved, this, &TfrmSearch::UpdateOpenCommand);
}

// Chooses a page from code: the flag is up while setCurrentIndex sends its signal, so
// PageChangedByUser returns early and title, icon and fields stay as they are. An index outside
// the tabs changes nothing.
void TfrmSearch::SelectPage(int kind)
{
    if (kind < 0 || kind >= SearchKind->count())
        return;
    m_selectingPage = true;
    SearchKind->setCurrentIndex(kind);
    m_selectingPage = false;
}

QString TfrmSearch::CurrentPageName() const
{
    // value gives an empty string when no tab is current and the index is -1, where operator[]
    // would not accept it.
    return PageNames.value(SearchKind->currentIndex());
}

void TfrmSearch::PlaceWindow()
{
    Settings settings;
    // The presence of SearchTop stands for the whole saved set; if one of the others is missing,
    // the window's present value is used.
    if (settings.exists(QStringLiteral("SearchTop"))) {
        const int top = settings.readInteger(QStringLiteral("SearchTop")).value_or(y());
        const int left = settings.readInteger(QStringLiteral("SearchLeft")).value_or(x());
        const int h = settings.readInteger(QStringLiteral("SearchHeight")).value_or(height());
        const int w = settings.readInteger(QStringLiteral("SearchWidth")).value_or(width());
        move(left, top);
        resize(w, h);
        return;
    }
    QWidget *main = m_host ? m_host->MainWindow() : nullptr;
    if (!main)
        return;
    const QRect frame = main->frameGeometry();
    // Without saved values the window covers the right edge of the main window: with the main
    // frame at left 100 and a width of 1200, it starts at 1119 and is 181 wide, as high as the
    // main frame.
    move(frame.left() + main->width() - 181, frame.top());
    resize(181, frame.height());
}

void TfrmSearch::FocusFirstField()
{
    QWidget *first[4]
        = { cbGlobalText[0], edt_notecaption, edt_sheetcaption, edt_attachmentcaption };
    const int page = SearchKind->currentIndex();
    if (page >= 0 && page < 4)
        first[page]->setFocus();
}

// Changing the page by hand throws away what was typed on all pages, because NewSearch clears them
// all. The icon goes through PageIcon, since pages and icons differ in order: page 1, Notes, takes
// icon 2.
void TfrmSearch::PageChangedByUser(int index)
{
    if (m_selectingPage || index < 0 || index >= 4)
        return;
    setWindowTitle(QStringLiteral("Search ") + PageNames[index]);
    imgSearchKind->setPixmap(m_kindIcons[PageIcon[index]]);
    NewSearch();
}

// Goes back to an empty search. The tree is only hidden, its nodes stay until the next build, and
// the combo boxes lose their text but keep their lists of earlier terms.
void TfrmSearch::NewSearch()
{
    trvSearchResults->hide();
    for (QLineEdit *edit : TextFields())
        edit->clear();
    for (QComboBox *box : cbGlobalText)
        box->setEditText(QString());
    for (QCheckBox *box : CaseBoxes())
        box->setChecked(false);
    for (QCheckBox *box : { chk_notecolor, chk_noteonsheetcolor, chk_sheetcolor })
        box->setChecked(false);
    // Unchecking the boxes has already disabled the swatches through the toggled connections, but
    // their colours have to be set back separately.
    for (TFilterSwatch *swatch : { pnl_notecolor, pnl_noteonsheetcolor, pnl_sheetcolor })
        swatch->SetColor(Qt::white);
    chk_Description->setChecked(true);
    if (Engine)
        Engine->Reset();
    if (SearchKind->currentIndex() == 0)
        cbGlobalText[0]->setFocus();
}

// Writes the fields of one page into the engine; Engine must not be null, which FindNow has
// tested. The active flag follows whether the text is empty, so a blank field sets no condition.
void TfrmSearch::CopyCriteria(const QString &page)
{
    TContainerSearch &e = *Engine;
    // A page with its own fields uses slot 1 of each text criterion and does not touch slots 2 to
    // 4, which the Global page also fills. A page change by hand passes through NewSearch, so the
    // engine has been reset by then.
    if (page == PageNames[1]) {
        const std::string caption = model(edt_notecaption->text());
        e.SetNoteCaptionTerms(1, caption);
        e.SetNoteCaptionActive(1, !caption.empty());
        e.SetNoteCaptionCase(chk_notecaptioncasesensitive->isChecked());
        e.SetNoteColorActive(chk_notecolor->isChecked());
        e.SetNoteColor(toTColor(pnl_notecolor->Color()));
        const std::string memo = model(edt_notememo->text());
        e.SetNoteTextTerms(1, memo);
        e.SetNoteTextActive(1, !memo.empty());
        e.SetNoteTextCase(chk_notememocasesensitive->isChecked());
        const std::string onSheet = model(edt_noteonsheetcaption->text());
        e.SetNoteSheetTerms(1, onSheet);
        e.SetNoteSheetActive(1, !onSheet.empty());
        e.SetNoteSheetCase(chk_noteonsheetcaptioncasesensitive->isChecked());
        e.SetNoteSheetColorActive(chk_noteonsheetcolor->isChecked());
        e.SetNoteSheetColor(toTColor(pnl_noteonsheetcolor->Color()));
    } else if (page == PageNames[2]) {
        const std::string caption = model(edt_sheetcaption->text());
        e.SetSheetCaptionTerms(1, caption);
        e.SetSheetCaptionActive(1, !caption.empty());
        e.SetSheetCaptionCase(chk_sheetcaptioncasesensitive->isChecked());
        e.SetSheetColorActive(chk_sheetcolor->isChecked());
        e.SetSheetColor(toTColor(pnl_sheetcolor->Color()));
        e.SetIncludeDescription(chk_Description->isChecked());
    } else if (page == PageNames[3]) {
        const std::string caption = model(edt_attachmentcaption->text());
        e.SetAttachCaptionTerms(1, caption);
        e.SetAttachCaptionActive(1, !caption.empty());
        e.SetAttachCaptionCase(chk_attachmentcaptioncasesensitive->isChecked());
        const std::string target = model(edt_attachmentfilename->text());
        e.SetAttachTargetTerms(1, target);
        e.SetAttachTargetActive(1, !target.empty());
        e.SetAttachTargetCase(chk_attachmentfilenamecasesensitive->isChecked());
    } else if (page == PageNames[0]) {
        // Each of the four terms goes into the same slot of all six text criteria: with "red" in
        // the first box and "car" in the second, slot 1 holds "red" and slot 2 "car" throughout,
        // while slots 3 and 4 are inactive.
        for (int k = 1; k <= 4; ++k) {
            const std::string term = model(cbGlobalText[k - 1]->currentText());
            const bool active = !term.empty();
            e.SetNoteCaptionTerms(k, term);
            e.SetNoteCaptionActive(k, active);
            e.SetNoteTextTerms(k, term);
            e.SetNoteTextActive(k, active);
            e.SetNoteSheetTerms(k, term);
            e.SetNoteSheetActive(k, active);
            e.SetSheetCaptionTerms(k, term);
            e.SetSheetCaptionActive(k, active);
            e.SetAttachCaptionTerms(k, term);
            e.SetAttachCaptionActive(k, active);
            e.SetAttachTargetTerms(k, term);
            e.SetAttachTargetActive(k, active);
        }
        const bool caseSensitive = chk_globaltextcasesensitive->isChecked();
        e.SetNoteCaptionCase(caseSensitive);
        e.SetNoteTextCase(caseSensitive);
        e.SetNoteSheetCase(caseSensitive);
        e.SetSheetCaptionCase(caseSensitive);
        e.SetAttachCaptionCase(caseSensitive);
        e.SetAttachTargetCase(caseSensitive);
        // This page has no colour fields, so the colour criteria are switched off instead of
        // keeping an earlier value.
        e.SetNoteColorActive(false);
        e.SetNoteSheetColorActive(false);
        e.SetSheetColorActive(false);
    }
}

void TfrmSearch::FindNow()
{
    if (!Project || !Engine)
        return;
    trvSearchResults->show();
    // The fields of all pages are trimmed, not just those of the visible one, so the text shown is
    // the text searched for and a field of blanks counts as empty.
    for (QLineEdit *edit : TextFields())
        trimmed(edit);
    for (QComboBox *box : cbGlobalText) {
        const QString text = box->currentText().trimmed();
        box->setEditText(text);
        box->addItem(text);
        // Adding to an empty list selects the entry; the box keeps showing what was typed.
        box->setEditText(text);
    }
    Animate1->Start();
    const QString page = CurrentPageName();
    CopyCriteria(page);
    // The order of the next steps is fixed: Search filters the project's lists, Build reads them
    // in that state, and ClearFilters then gives other users of the project the full lists back.
    // The tree is not affected by that, as it holds its own nodes.
    Engine->Search(model(page));
    const int kind = SearchKind->currentIndex();
    // The flags are sheets, notes, attachments, while the tabs run Notes 1, Sheets 2, Attachments
    // 3: kind 2 gives true, false, false, and kind 0 gives all three.
    TreeEngine->Build(kind == 0 || kind == 2, kind == 0 || kind == 1, kind == 0 || kind == 3);
    Project->ClearFilters();
    const QModelIndex root = TreeEngine->index(0, 0);
    trvSearchResults->setCurrentIndex(root);
    trvSearchResults->expandAll();
    Animate1->Stop();
}

// Called by the export window, with the target already in file system bytes. Exceptions pass
// through to TExpDataFrm::btnImExClick, which shows them. The call needs the leading :: because
// the member's own name hides the free function.
void TfrmSearch::ExportResults(const std::string &mode, const std::string &target)
{
    if (!Engine || !Project)
        return;
    ::ExportResults(*Engine, model(CurrentPageName()), mode, target);
}

// --- the results -----------------------------------------------------------------------------

TItemRef TfrmSearch::SelectedRef() const
{
    return TreeEngine ? TreeEngine->Ref(trvSearchResults->currentIndex()) : TItemRef();
}

void TfrmSearch::UpdateOpenCommand()
{
    MI_Open->setEnabled(SelectedRef().IsItem());
}

// A single click opens no window; it only turns a note window that is already open and visible to
// the clicked note.
void TfrmSearch::ResultClicked(const QModelIndex &index)
{
    TNoteItem *note = TreeEngine ? TreeEngine->Ref(index).Note() : nullptr;
    if (!note || !NoteWindow || !NoteWindow->isVisible())
        return;
    if (auto *window = qobject_cast<TNotePrp *>(NoteWindow.data()))
        window->ShowItem(note);
}

void TfrmSearch::OpenNoteWindow(TNoteItem *note)
{
    TPropertyFrm *window = PropertyWindows::OpenFloating(this, Project, note);
    if (!window)
        return;
    // Aggregations are kept in SheetWindow, so ResultClicked, which looks at NoteWindow, does not
    // replace what they show. If no window was made, both pointers keep their old value.
    if (note->IsAggregation())
        SheetWindow = window;
    else
        NoteWindow = window;
}

// Opens sheets as drawings and notes as property windows; an attachment does nothing here and is
// reached through the Open command. A sheet that the host reports as open is not opened again.
void TfrmSearch::ResultDoubleClicked(const QModelIndex &index)
{
    if (!TreeEngine)
        return;
    const TItemRef ref = TreeEngine->Ref(index);
    if (TSheetItem *sheet = ref.Sheet()) {
        if (!m_host || m_host->IsSheetOpen(sheet))
            return;
        // As the navigator opens sheets: a window that cannot be made (no memory, no window)
        // stays unopened; a broken program is not taken for that.
        try {
            if (QWidget *window = m_host->OpenSheetWindow(this, Project, sheet))
                DrawingWindows << window;
            m_host->FitToScreen();
        } catch (const EInternalError &) {
            // Handlers are tried in order, so this one has to stand before the runtime_error
            // handler, which swallows what it catches.
            throw;
        } catch (const std::bad_alloc &) {
        } catch (const std::runtime_error &) { }
    } else if (TNoteItem *note = ref.Note()) {
        OpenNoteWindow(note);
    }
}

// Unlike a double-click, this opens the properties of a sheet, not its drawing.
void TfrmSearch::OpenSelected()
{
    const TItemRef ref = SelectedRef();
    if (TNoteItem *note = ref.Note())
        OpenNoteWindow(note);
    else if (ref.Sheet() || ref.Attachment())
        PropertyWindows::OpenFloating(this, Project, ref);
}

void TfrmSearch::ShowExportWindow()
{
    if (m_exportWindow)
        m_exportWindow->ShowFor(this);
}

void TfrmSearch::ShowHelp()
{
    Help::openPage(HelpPage);
}

void TfrmSearch::ChooseColor(TFilterSwatch *swatch)
{
    // A cancelled dialog gives no value and leaves the swatch as it was.
    if (const auto color = DialogService::instance().color(this, swatch->Color()))
        swatch->SetColor(*color);
}

void TfrmSearch::keyPressEvent(QKeyEvent *event)
{
    // Find now is the default button: Enter in any field that passes it on starts a search.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Both keys are handled, the main Return and the keypad's Enter, and click sends them down
        // the same path as the button.
        btnFindNow->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmSearch::closeEvent(QCloseEvent *event)
{
    Settings settings;
    // x and y include the window frame while width and height do not, which matches the move and
    // resize in PlaceWindow that read these four values back.
    settings.writeInteger(QStringLiteral("SearchTop"), y());
    settings.writeInteger(QStringLiteral("SearchLeft"), x());
    settings.writeInteger(QStringLiteral("SearchHeight"), height());
    settings.writeInteger(QStringLiteral("SearchWidth"), width());
    for (const QPointer<QWidget> &window : DrawingWindows) {
        if (window)
            window->close();
    }
    // With the list empty, the destructor has no drawing windows left to delete after a normal
    // close.
    DrawingWindows.clear();
    // Not through the host: a search window also closes while the main window is destroyed.
    if (m_exportWindow)
        m_exportWindow->SearchWindowClosed(this);
    event->accept();
}
