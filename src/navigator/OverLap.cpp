/*
 * Lays out a window with a sheet list and a note list and passes the real work to its host. The
 * sheet list is filled once, in the constructor. A key released there empties the note list and
 * has the host fill it again, and a drag from the note list carries data the host makes. Resizing
 * places the controls anew, and closing stores the bounds in the settings.
 */
#include "navigator/OverLap.h"

#include "model/Container.h"
#include "model/SheetItem.h"
#include "platform/CodePage.h"
#include "platform/Help.h"
#include "platform/Settings.h"
#include "widgets/NavIcons.h"

#include <QCloseEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

TOverlapNoteList::TOverlapNoteList(TOverLp *window)
    : QListWidget(window)
    , m_window(window)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
}

// The window gets the data from its host, and null means there is nothing to drag, so no drag
// begins. setMimeData hands the data over to the QDrag. The actions passed in are ignored: copy
// and move are both offered, with copy as the default.
void TOverlapNoteList::startDrag(Qt::DropActions)
{
    QMimeData *data = m_window->OvlpSheetStartDrag();
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(NavIcons::Image(NavIcons::Note));
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

// Qt::Window makes this a separate top-level window although it has a parent, which still owns it.
// The host is kept as a plain pointer and may be null; a null project leaves the sheet list empty.
TOverLp::TOverLp(TOverlapHost *host, TContainer *project, QWidget *parent)
    : QWidget(parent,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
            | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint
            | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
    , m_host(host)
{
    setObjectName(QStringLiteral("OverLp"));
    setWindowTitle(QStringLiteral("Overlap"));
    setToolTip(HintText());
    setProperty("helpPage", QStringLiteral("html/overlap.htm"));

    Label1 = new QLabel(QStringLiteral("Sheets"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(4, 1);
    OvlpSheet = new QListWidget(this);
    OvlpSheet->setObjectName(QStringLiteral("OvlpSheet"));
    OvlpSheet->setSelectionMode(QAbstractItemView::SingleSelection);
    // Only the y of 17 lasts: FormResize keeps it and sets x, width and height itself. The same
    // goes for the note list.
    OvlpSheet->move(0, 17);
    OvlpSheet->installEventFilter(this);

    Label2 = new QLabel(QStringLiteral("Notes"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->move(58, 1);
    ListBox1 = new TOverlapNoteList(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->move(55, 17);

    BitBtn4 = new QToolButton(this);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn4->setIcon(NavIcons::Icon(NavIcons::HelpPage));
    BitBtn4->setToolTip(QStringLiteral("Help"));
    BitBtn4->setProperty("helpPage", QStringLiteral("html/overlap.htm"));
    BitBtn4->resize(25, 25);
    connect(BitBtn4, &QToolButton::clicked, this, [this] { Button1Click(); });

    // FormCreate: the sheets as they are now; the list is not updated afterwards.
    if (project)
        for (int32_t i = 0; i < project->SheetCount(); ++i)
            OvlpSheet->addItem(CodePage::toQString(project->Sheet(i)->Caption()));

    // Comes last because FormResize, which runs on each resize event, uses the controls without
    // checking that they exist.
    SetBounds(DesignBounds());
}

// x() and y() include the window frame, as move() expects. With geometry().topLeft() instead, each
// save and restore would shift the window by the thickness of its frame.
QRect TOverLp::Bounds() const
{
    return { x(), y(), width(), height() };
}

void TOverLp::SetBounds(const QRect &bounds)
{
    move(bounds.topLeft());
    resize(bounds.size());
}

QStringList TOverLp::SelectedTexts(const QListWidget &list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->isSelected())
            texts << list.item(i)->text();
    return texts;
}

void TOverLp::FormResize()
{
    // At the design size of 200 by 120 each list is 90 wide and 39 high. The sheets start at x 4,
    // the notes at 98, and the button stands at 163, 60.
    const int listWidth = (width() - 20) / 2;
    const int listHeight = height() - 81;
    OvlpSheet->setGeometry(4, OvlpSheet->y(), listWidth, listHeight);
    // Reads the x just given to OvlpSheet, and the label and button below read the x of ListBox1,
    // so the order of these calls matters.
    ListBox1->setGeometry(OvlpSheet->x() + listWidth + 4, ListBox1->y(), listWidth, listHeight);
    Label2->move(ListBox1->x(), Label2->y());
    BitBtn4->move(ListBox1->x() + listWidth - 25, OvlpSheet->y() + listHeight + 4);
}

void TOverLp::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TOverLp::closeEvent(QCloseEvent *event)
{
    SavedTop = y();
    SavedLeft = x();
    SavedHeight = height();
    SavedWidth = width();
    Settings settings;
    settings.createKey();
    settings.writeInteger(QStringLiteral("OvlTop"), SavedTop);
    settings.writeInteger(QStringLiteral("OvlLeft"), SavedLeft);
    settings.writeInteger(QStringLiteral("OvlHeight"), SavedHeight);
    settings.writeInteger(QStringLiteral("OvlWidth"), SavedWidth);
    settings.sync();
    // Hidden, not destroyed: the navigator keeps it.
    event->accept();
}

// Only watches: the base class returns false, so the list still handles the key itself.
bool TOverLp::eventFilter(QObject *watched, QEvent *event)
{
    // One key-up per key press: a held key repeats its press only.
    if (watched == OvlpSheet && event->type() == QEvent::KeyRelease
        && !static_cast<QKeyEvent *>(event)->isAutoRepeat())
        OvlpSheetKeyUp();
    return QWidget::eventFilter(watched, event);
}

// Clears first because the host only adds entries; without this the captions of earlier
// comparisons would pile up. With no host the list stays empty.
void TOverLp::OvlpSheetKeyUp()
{
    ListBox1->clear();
    if (m_host)
        m_host->OvlapLoop(*this);
}

QMimeData *TOverLp::OvlpSheetStartDrag()
{
    return m_host ? m_host->OvlpSheetStartDrag2(*this) : nullptr;
}

void TOverLp::Button1Click()
{
    Help::openPage(QStringLiteral("html/overlap.htm"));
}
