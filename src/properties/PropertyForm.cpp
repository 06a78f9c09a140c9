#include "properties/PropertyForm.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "model/ChangeNotices.h"
#include "model/Container.h"
#include "widgets/NavIcons.h"

#include <algorithm>

namespace {
TPropertyHost *g_host = nullptr;
}

/**
 * The window's ear on its project. Nothing is read or redrawn while a change is raised (the
 * window's own commit may be what raised it): the window is only told to look again once the
 * change is over.
 */
class TPropertyFrm::TFollower : public TChangeObserver
{
public:
    explicit TFollower(TPropertyFrm &owner)
        : m_owner(owner)
    { }
    ~TFollower() override { Follow(nullptr); }

    void Follow(TContainer *project)
    {
        if (project == m_project)
            return;
        if (m_project)
            m_project->RemoveObserver(this);
        m_project = project;
        if (m_project)
            m_project->AddObserver(this);
    }

    void ItemsAdded(std::span<TPoolItem *const> items) override { Changed(items); }
    void ItemsChanged(std::span<TPoolItem *const> items) override { Changed(items); }
    void ItemsAboutToBeDeleted(std::span<TPoolItem *const> items) override
    {
        if (m_owner.m_shown
            && std::find(items.begin(), items.end(), m_owner.m_shown) != items.end()) {
            m_owner.m_shownGone = true;
            m_owner.ItemLeaving();
        }
        m_owner.m_followTimer->start();
    }
    void ItemsDeleted(std::span<TPoolItem *const>) override { m_owner.m_followTimer->start(); }
    void ProjectReset(TResetReason reason) override
    {
        if (reason == TResetReason::Released) {
            Follow(nullptr);
            m_owner.m_followTimer->stop();
            m_owner.m_shown = nullptr;
            m_owner.m_shownGone = false;
            m_owner.ProjectReleased();
            return;
        }
        m_owner.m_followTimer->start();
    }

private:
    void Changed(std::span<TPoolItem *const> items)
    {
        if (!m_owner.m_followTimer->isActive() && m_owner.Concerns(items))
            m_owner.m_followTimer->start();
    }

    TPropertyFrm &m_owner;
    TContainer *m_project = nullptr;
};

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

    m_follower = std::make_unique<TFollower>(*this);
    m_followTimer = new QTimer(this);
    m_followTimer->setSingleShot(true);
    m_followTimer->setInterval(0);
    connect(m_followTimer, &QTimer::timeout, this, &TPropertyFrm::FollowChange);
}

TPropertyFrm::~TPropertyFrm() = default;

bool TPropertyFrm::Concerns(std::span<TPoolItem *const>) const
{
    return true;
}

void TPropertyFrm::Follow(TContainer *project)
{
    m_follower->Follow(project);
}

void TPropertyFrm::FollowChange()
{
    if (m_shownGone) {
        m_shownGone = false;
        m_shown = nullptr;
        // A window hidden for later keeps quiet; its next ShowItem brings another item. The
        // navigator moves its own pages on.
        if (isWindow() && isVisible())
            CloseForMissingItem();
        return;
    }
    if (m_shown && isWindow() && isVisible() && !Closing)
        KeepingTyping([this] { Reload(); });
}

void TPropertyFrm::KeepingTyping(const std::function<void()> &load)
{
    // The line being typed in is written back when it loses the keyboard; until then it keeps
    // what the user typed, where the cursor was.
    QPointer<QLineEdit> typing = qobject_cast<QLineEdit *>(focusWidget());
    if (typing && !(typing->hasFocus() && typing->isModified()))
        typing = nullptr;
    const QString text = typing ? typing->text() : QString();
    const int cursor = typing ? typing->cursorPosition() : 0;
    load();
    if (typing && typing->text() != text) {
        typing->setText(text);
        typing->setCursorPosition(cursor);
        typing->setModified(true);
    }
}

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
    TPoolItem *const shown = GetItem().Item();
    const bool again = shown && shown == m_shown && !m_shownGone;
    FollowShownItem();
    if (!isWindow() && isHidden())
        show(); // an embedded window that closed for a vanished item comes back
    MakeCaptionActiveControl();
    // The navigator shows its page's item again after every change: the line being typed in
    // stays as it is then too.
    if (again)
        KeepingTyping([this] { Transfer(false); });
    else
        Transfer(false);
}

void TPropertyFrm::FollowShownItem()
{
    m_shown = GetItem().Item();
    m_shownGone = false;
    Follow(m_shown ? ItemProject() : nullptr);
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
