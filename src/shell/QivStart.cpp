/*
 * Builds the small frameless window seen while a project loads and tracks when it has been up long
 * enough. The constructor lays out the controls at fixed pixel positions and starts a one-second
 * timer. Each tick raises Ticks, and Done turns true once the count passes 2. Clicks reach
 * FormClick by two routes, the window's own handler and an event filter on the panel and logo that
 * cover it.
 */
#include "shell/QivStart.h"

#include "shell/Artwork.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

namespace {

QFont sylfaen(int pixels)
{
    QFont font(QStringLiteral("Sylfaen"));
    font.setPixelSize(pixels);
    return font;
}

} // namespace

TStartForm::TStartForm(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("StartForm"));
    setFixedSize(251, 197);
    // Both centres are whole pixels: on a 1920 by 1080 screen at the origin, (959, 539) minus
    // (125, 98) puts the corner at (834, 441).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setGeometry(rect());
    Panel1->installEventFilter(this);

    img_orrellogo = new QLabel(Panel1);
    img_orrellogo->setObjectName(QStringLiteral("img_orrellogo"));
    img_orrellogo->setGeometry(8, 8, 234, 109);
    img_orrellogo->setPixmap(Artwork::OrrelLogo(QSize(234, 109)));
    img_orrellogo->setAlignment(Qt::AlignCenter);
    img_orrellogo->installEventFilter(this);

    auto *staticText1 = new QLabel(QStringLiteral("Brix 1.8"), Panel1);
    staticText1->setObjectName(QStringLiteral("StaticText1"));
    staticText1->setFont(sylfaen(12));
    staticText1->move(8, 122);
    auto *bevel1 = new QFrame(Panel1);
    bevel1->setObjectName(QStringLiteral("Bevel1"));
    bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    bevel1->setGeometry(8, 142, 234, 2);
    auto *staticText2 = new QLabel(QStringLiteral("Opening last project..."), Panel1);
    staticText2->setObjectName(QStringLiteral("StaticText2"));
    staticText2->setFont(sylfaen(15));
    staticText2->move(9, 144);

    PB_StartUp = new QProgressBar(Panel1);
    PB_StartUp->setObjectName(QStringLiteral("PB_StartUp"));
    PB_StartUp->setGeometry(8, 167, 234, 16);
    PB_StartUp->setTextVisible(false);
    PB_StartUp->setRange(0, 6);
    PB_StartUp->setValue(0);

    TR_KillTimer = new QTimer(this);
    TR_KillTimer->setInterval(1000);
    connect(TR_KillTimer, &QTimer::timeout, this, &TStartForm::TR_KillTimerTimer);
    TR_KillTimer->start();
}

void TStartForm::TR_KillTimerTimer()
{
    ++Ticks;
    if (Ticks > 2)
        Done = true;
}

void TStartForm::FormClick()
{
    // Done is left to the next tick, which makes the count 4, so a click still waits up to a
    // second.
    Ticks = 3;
}

void TStartForm::mousePressEvent(QMouseEvent *event)
{
    FormClick();
    QWidget::mousePressEvent(event);
}

bool TStartForm::eventFilter(QObject *watched, QEvent *event)
{
    // The press is passed on, so one click may also arrive at mousePressEvent; setting Ticks to 3
    // twice does no harm.
    if ((watched == Panel1 || watched == img_orrellogo)
        && event->type() == QEvent::MouseButtonPress)
        FormClick();
    return QWidget::eventFilter(watched, event);
}
