#include "properties/PropertyForm.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QVBoxLayout>

#include "widgets/NavIcons.h"

namespace {
TPropertyHost *g_host = nullptr;
}

TPropertyFrm::TPropertyFrm(QWidget *parent)
    : QWidget(parent)
{
    resize(475, 146);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    InfoBar = new QStatusBar(this);
    InfoBar->setObjectName(QStringLiteral("InfoBar"));
    InfoBar->setSizeGripEnabled(false);
    InfoBar->setFixedHeight(25);
    m_infoLabel = new QLabel(InfoBar);
    InfoBar->addWidget(m_infoLabel, 1);
    InfoBar->installEventFilter(this);
    layout->addWidget(InfoBar);

    m_clientLayout = new QVBoxLayout;
    m_clientLayout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(m_clientLayout, 1);

    // Lies over the left part of the header line, not in the layout.
    ED_Caption = new QLineEdit(this);
    ED_Caption->setObjectName(QStringLiteral("ED_Caption"));
    ED_Caption->setGeometry(0, 2, InfoBar->width(), 21);
    ED_Caption->hide();
    ED_Caption->installEventFilter(this);

    IL_Property = NavIcons::Icons();
}

TPropertyFrm::~TPropertyFrm() = default;

bool TPropertyFrm::Transfer(bool toItem)
{
    if (toItem && g_host)
        g_host->SyncSheetWindows();
    return true;
}

void TPropertyFrm::SetInfoText(const QString &text)
{
    m_infoLabel->setText(text);
}

QString TPropertyFrm::InfoText() const
{
    return m_infoLabel->text();
}

void TPropertyFrm::SetHost(TPropertyHost *host)
{
    g_host = host;
}

TPropertyHost *TPropertyFrm::Host()
{
    return g_host;
}

QRect TPropertyFrm::StandardFloatingGeometry() const
{
    int height = this->height();
    if (g_host)
        height = g_host->MainClientHeight() - g_host->MainToolBarHeight();
    return QRect(0, 71, 250, height);
}

void TPropertyFrm::MakeFloating(QWidget *owner)
{
    // A top-level window with a parent is freed with its owner and kept above it by the window
    // manager, which is what the floating windows need.
    setParent(owner, Qt::Window);
    setGeometry(StandardFloatingGeometry());
}

void TPropertyFrm::ShowItemCommon()
{
    IL_Property = NavIcons::Icons();
    Closing = false;
    if (!isWindow() && isHidden())
        show(); // an embedded window that closed for a vanished item comes back
    MakeCaptionActiveControl();
    Transfer(false);
}

void TPropertyFrm::MakeCaptionActiveControl()
{
    if (!ED_Caption->isVisibleTo(this) || !ED_Caption->isEnabled())
        return;
    // A page embedded in the navigator is part of another window and never the active one: it
    // is reloaded whenever a sheet window repaints, and taking the keyboard then would pull it,
    // and with it the active child window, away from where the user works. A floating window
    // keeps the caption as its focus child: Qt gives it the keyboard at once only when the
    // window is active, otherwise when the window next becomes active.
    if (isWindow())
        ED_Caption->setFocus();
}

void TPropertyFrm::CloseForMissingItem()
{
    Closing = true;
    close();
}

bool TPropertyFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == InfoBar && event->type() == QEvent::Resize) {
        FitCaptionEditor();
    } else if (watched == ED_Caption) {
        if (event->type() == QEvent::FocusOut) {
            if (!Closing)
                Transfer(true);
        } else if (event->type() == QEvent::KeyRelease) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->modifiers() & Qt::ControlModifier) {
                if (key->key() == Qt::Key_C)
                    ED_Caption->copy();
                else if (key->key() == Qt::Key_X && !ED_Caption->isReadOnly())
                    ED_Caption->cut();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TPropertyFrm::hideEvent(QHideEvent *event)
{
    if (!Closing)
        ED_Caption->hide();
    QWidget::hideEvent(event);
}

void TPropertyFrm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!Closing)
        FitCaptionEditor();
}

void TPropertyFrm::FitCaptionEditor()
{
    ED_Caption->setGeometry(0, 2, InfoBar->width(), 21);
    ED_Caption->raise();
}
