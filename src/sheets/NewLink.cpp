/*
 * Lets the user pick type, colour and width for a link and keeps the answer for the caller. Setup
 * stores the project, notes and sheet and resets the controls through FillControls, so it has to
 * run before the dialog is shown. The list is sorted while the pool has its own order, so
 * SelectedRelation goes from entry to caption to pool index. The colour lives in m_panelColor and
 * the panel's palette only displays it. BTN_OkClick turns a duplicate away, otherwise Choose
 * copies the controls into the Chosen fields and accepts.
 */
#include "sheets/NewLink.h"

#include "model/Container.h"
#include "model/RelationItem.h"
#include "platform/CodePage.h"
#include "platform/DialogService.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <algorithm>

namespace {

// TColor holds red in the lowest byte, then green, then blue: 0xFF8000 gives red 0, green 128,
// blue 255. Higher bits are dropped.
QColor ToQColor(TColor c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The inverse for the low 24 bits: red 0, green 128, blue 255 becomes 0xFF8000. Alpha is lost.
TColor FromQColor(const QColor &c)
{
    return TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
}

/** A spin box whose text field can be reached, so that it serves as the read-only width field. */
class TUpDown : public QSpinBox
{
public:
    using QSpinBox::lineEdit;
    using QSpinBox::QSpinBox;
};

} // namespace

const QString TNewLinkForm::DuplicateMessage
    = QStringLiteral("Notes already have this type of relation...");

TNewLinkForm::TNewLinkForm(QWidget *parent)
    : QDialog(parent)
    , CB_LinkType(new QComboBox(this))
    , PN_LinkColor(new QFrame(this))
    , LB_Arrows(new QLabel(QStringLiteral("Arrows"), this))
    , CB_ArrowType(new QComboBox(this))
    , BTN_Ok(new QPushButton(QStringLiteral("&Ok"), this))
    , BTN_Cancel(new QPushButton(QStringLiteral("&Cancel"), this))
{
    setWindowTitle(QStringLiteral("New Relation"));
    setFixedSize(265, 145);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *typeLabel = new QLabel(QStringLiteral("Type"), this);
    typeLabel->setGeometry(8, 10, 60, 16);
    CB_LinkType->setObjectName(QStringLiteral("CB_LinkType"));
    CB_LinkType->setEditable(false);
    CB_LinkType->setGeometry(80, 8, 145, 22);

    auto *colorLabel = new QLabel(QStringLiteral("Color"), this);
    colorLabel->setGeometry(8, 40, 60, 16);
    PN_LinkColor->setObjectName(QStringLiteral("PN_LinkColor"));
    PN_LinkColor->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PN_LinkColor->setAutoFillBackground(true);
    PN_LinkColor->setGeometry(80, 40, 145, 17);
    PN_LinkColor->setToolTip(QStringLiteral("Double-click to choose the line colour"));
    // QFrame has no double-click signal, so eventFilter picks the event up.
    PN_LinkColor->installEventFilter(this);

    auto *widthLabel = new QLabel(QStringLiteral("Line width"), this);
    widthLabel->setGeometry(8, 68, 70, 16);
    auto *upDown = new TUpDown(this);
    SP_LinkWidth = upDown;
    SP_LinkWidth->setObjectName(QStringLiteral("SP_LinkWidth"));
    SP_LinkWidth->setRange(1, 10);
    SP_LinkWidth->setValue(1);
    SP_LinkWidth->setGeometry(80, 66, 50, 22);
    ED_LinkWidth = upDown->lineEdit();
    ED_LinkWidth->setObjectName(QStringLiteral("ED_LinkWidth"));
    // Only typing is blocked: the spin box itself is not read-only, so its arrows still step from
    // 1 to 10.
    ED_LinkWidth->setReadOnly(true);

    LB_Arrows->setGeometry(140, 68, 40, 16);
    LB_Arrows->hide();
    CB_ArrowType->setObjectName(QStringLiteral("CB_ArrowType"));
    CB_ArrowType->setGeometry(180, 66, 45, 22);
    CB_ArrowType->hide();

    BTN_Ok->setObjectName(QStringLiteral("BTN_Ok"));
    BTN_Ok->setGeometry(56, 108, 75, 25);
    BTN_Ok->setDefault(true);
    BTN_Cancel->setObjectName(QStringLiteral("BTN_Cancel"));
    BTN_Cancel->setGeometry(140, 108, 75, 25);
    // BTN_OkClick is virtual, so the click reaches the override of a derived dialog.
    connect(BTN_Ok, &QPushButton::clicked, this, [this] { BTN_OkClick(); });
    connect(BTN_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    SetPanelColor(DefaultLink.LineColor);
}

void TNewLinkForm::Setup(TContainer *project, TNoteItem *from, TSheetItem *sheet, TNoteItem *to)
{
    Project = project;
    FromNote = from;
    Sheet = sheet;
    ToNote = to;
    FillControls();
}

int TNewLinkForm::RelationCount() const
{
    // Every relation type of the project, also while a search shows only some of them.
    return Project ? Project->Relations().AllCount() : 0;
}

// Needs a project and an index below RelationCount, which is 0 without a project, so loops bounded
// by it do not get here with a null Project.
TRelationItem *TNewLinkForm::RelationAt(int poolIndex) const
{
    return Project->Relations().AllItem(poolIndex);
}

void TNewLinkForm::FillControls()
{
    Template = DefaultLink;
    SetPanelColor(Template.LineColor);

    QStringList captions;
    for (int i = 0; i < RelationCount(); ++i)
        captions << CodePage::toQString(RelationAt(i)->Caption());
    // Captions that differ only in case compare equal here and keep their pool order.
    std::stable_sort(captions.begin(), captions.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    CB_LinkType->clear();
    CB_LinkType->addItems(captions);
    // With no captions, -1 makes SelectedRelation return nullptr, and OK then does nothing.
    CB_LinkType->setCurrentIndex(captions.isEmpty() ? -1 : 0);

    // The spin box clamps to its range: a template width of 0 would show as 1, one of 12 as 10.
    SP_LinkWidth->setValue(Template.LineWidth);
    ED_LinkWidth->setText(QString::number(SP_LinkWidth->value()));
}

int TNewLinkForm::RelationIndexOf(int entry) const
{
    const QString text = CB_LinkType->itemText(entry);
    for (int i = 0; i < RelationCount(); ++i) {
        // Unlike the sort, this comparison is exact: "Cause" and "cause" are found as two types.
        if (CodePage::toQString(RelationAt(i)->Caption()) == text)
            return i;
    }
    return CB_LinkType->count();
}

int TNewLinkForm::ComboIndexOf(int poolIndex) const
{
    if (poolIndex < 0 || poolIndex >= RelationCount())
        return CB_LinkType->count();
    const QString caption = CodePage::toQString(RelationAt(poolIndex)->Caption());
    for (int i = 0; i < CB_LinkType->count(); ++i) {
        if (CB_LinkType->itemText(i) == caption)
            return i;
    }
    return CB_LinkType->count();
}

TRelationItem *TNewLinkForm::SelectedRelation() const
{
    const int entry = CB_LinkType->currentIndex();
    if (entry < 0)
        return nullptr;
    const int index = RelationIndexOf(entry);
    // RelationIndexOf reports a miss as the entry count. With one entry per type, a list of 5
    // types gives 5, which fails this test and becomes nullptr.
    return index < RelationCount() ? RelationAt(index) : nullptr;
}

void TNewLinkForm::SetPanelColor(TColor color)
{
    m_panelColor = color;
    QPalette p = PN_LinkColor->palette();
    p.setColor(QPalette::Window, ToQColor(color));
    PN_LinkColor->setPalette(p);
}

void TNewLinkForm::PN_LinkColorDblClick()
{
    // An empty answer leaves the colour as it was.
    if (const auto chosen = DialogService::instance().color(this, ToQColor(m_panelColor)))
        SetPanelColor(FromQColor(*chosen));
}

bool TNewLinkForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PN_LinkColor && event->type() == QEvent::MouseButtonDblClick) {
        PN_LinkColorDblClick();
        // The double-click ends here and is not passed on to QDialog.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TNewLinkForm::setVisible(bool visible)
{
    // Only the change from hidden to shown moves the dialog; a further call while it is visible
    // leaves it where the user put it.
    if (visible && !isVisible()) {
        // Placed before each showing, which also keeps QDialog from centring it on its parent.
        QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen();
        QRect frame = frameGeometry();
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
    QDialog::setVisible(visible);
}

void TNewLinkForm::Choose()
{
    // The results have to be in place before accept() ends the caller's exec(). The arrow box is
    // hidden, so the style is fixed at 2.
    ChosenRelation = SelectedRelation();
    ChosenColor = m_panelColor;
    ChosenArrowStyle = 2;
    ChosenWidth = SP_LinkWidth->value();
    accept();
}

void TNewLinkForm::BTN_OkClick()
{
    TRelationItem *relation = SelectedRelation();
    // With no relation type at all there is nothing to choose; the dialog stays open.
    if (!relation)
        return;
    if (Project->LinkExists(FromNote, ToNote, relation, Sheet)) {
        DialogService::instance().message(
            this, DialogService::Icon::None, DialogService::Buttons::Ok, DuplicateMessage);
        return;
    }
    Choose();
}
