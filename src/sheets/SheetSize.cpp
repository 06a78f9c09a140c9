#include "sheets/SheetSize.h"

#include "platform/DialogService.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

TSheet_Size::TSheet_Size(QWidget *parent)
    : QFrame(parent)
    , LB_Width(new QLabel(QStringLiteral("Width"), this))
    , LB_Height(new QLabel(QStringLiteral("Height"), this))
    , ED_SheetWidth(new QLineEdit(this))
    , ED_SheetHeight(new QLineEdit(this))
    , SheetSizeOK(new QPushButton(QStringLiteral("OK"), this))
{
    setAutoFillBackground(true);
    // The frame lies on the sheet's scroll box, whose background role (Base) it would inherit;
    // the sheet's colour goes into Window.
    setBackgroundRole(QPalette::Window);
    setFrameShape(QFrame::StyledPanel);

    // Laid out rather than placed, so that each label keeps the width its text needs in the
    // font the window really gets.
    // Tight enough to keep the frame at 191 x 30 with the usual fonts; a wider font widens it.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);
    row->addWidget(LB_Width);
    row->addSpacing(1);
    row->addWidget(ED_SheetWidth);
    row->addSpacing(4);
    row->addWidget(LB_Height);
    row->addSpacing(1);
    row->addWidget(ED_SheetHeight);
    row->addSpacing(2);
    row->addWidget(SheetSizeOK);
    for (QWidget *field : std::initializer_list<QWidget *> { ED_SheetWidth, ED_SheetHeight })
        field->setFixedSize(40, 21);
    SheetSizeOK->setFixedSize(27, 21);

    for (QLineEdit *field : { ED_SheetWidth, ED_SheetHeight }) {
        // Up to four digits, none required; unfilled places are blanks.
        field->setInputMask(QStringLiteral("0000; "));
        field->setText(QStringLiteral("9999"));
        field->installEventFilter(this);
    }
    ED_SheetWidth->setObjectName(QStringLiteral("ED_SheetWidth"));
    ED_SheetHeight->setObjectName(QStringLiteral("ED_SheetHeight"));
    SheetSizeOK->setObjectName(QStringLiteral("SheetSizeOK"));
    for (QWidget *control : std::initializer_list<QWidget *> {
             this, LB_Width, LB_Height, ED_SheetWidth, ED_SheetHeight, SheetSizeOK })
        control->setToolTip(QStringLiteral("Set sheet size"));

    connect(SheetSizeOK, &QPushButton::clicked, this, &TSheet_Size::SheetSizeOKClick);
    resize(std::max(191, sizeHint().width()), std::max(30, sizeHint().height()));
}

void TSheet_Size::SetColor(const QColor &color)
{
    // Called at every paint of the sheet; an unchanged palette must not cause another paint.
    if (palette().color(QPalette::Window) == color)
        return;
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

bool TSheet_Size::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == ED_SheetWidth)
            ED_SheetWidthExit();
        else if (watched == ED_SheetHeight)
            ED_SheetHeightExit();
    }
    return QFrame::eventFilter(watched, event);
}

std::optional<int> TSheet_Size::FieldValue(QLineEdit *field)
{
    const QString text = field->text().trimmed();
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok) {
        DialogService::error(this, QStringLiteral("'%1' is not a valid integer value").arg(text));
        return std::nullopt;
    }
    return value;
}

void TSheet_Size::ED_SheetWidthExit()
{
    if (const auto width = FieldValue(ED_SheetWidth))
        emit WidthEntered(*width);
}

void TSheet_Size::ED_SheetHeightExit()
{
    if (const auto height = FieldValue(ED_SheetHeight))
        emit HeightEntered(*height);
}

void TSheet_Size::SheetSizeOKClick()
{
    hide();
}
