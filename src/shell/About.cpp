/*
 * Builds the fixed-size About box in code and opens the web address when its label is clicked. The
 * constructor places two sunken panels and their contents at pixel positions and leaves lbWebsite
 * without text; SetWebsite later fills, shortens and centres it. A mouse release on that label
 * comes in through the dialog's event filter, as a plain QLabel has no clicked signal, and goes on
 * to lbWebsiteClick.
 */
#include "shell/About.h"

#include "platform/ShellService.h"
#include "shell/Artwork.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {

QFont sylfaen(int pixels)
{
    QFont font(QStringLiteral("Sylfaen"));
    // Pixels rather than points, so that the text keeps its size against the fixed pixel positions
    // whatever the screen's resolution setting.
    font.setPixelSize(pixels);
    return font;
}

QFrame *panel(QWidget *parent, const QRect &geometry)
{
    // The parent owns the frame, and the geometry counts from the parent's corner.
    auto *frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setLineWidth(2);
    frame->setGeometry(geometry);
    return frame;
}

} // namespace

Tfrm_about::Tfrm_about(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frm_about"));
    setWindowTitle(QStringLiteral("About Brix"));
    setFixedSize(265, 289);
    setProperty("helpPage", QStringLiteral("html/about.htm"));

    QFrame *panel1 = panel(this, QRect(7, 4, 250, 125));
    panel1->setObjectName(QStringLiteral("Panel1"));
    auto *logo = new QLabel(panel1);
    logo->setObjectName(QStringLiteral("img_orrellogo"));
    logo->setGeometry(8, 8, 234, 109);
    logo->setPixmap(Artwork::OrrelLogo(QSize(234, 109)));

    QFrame *panel2 = panel(this, QRect(7, 134, 250, 148));
    panel2->setObjectName(QStringLiteral("Panel2"));
    Label1 = new QLabel(QStringLiteral("Brix Visual Idea"), panel2);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(sylfaen(19));
    Label1->move(22, 12);
    Label3 = new QLabel(QStringLiteral("Organiser"), panel2);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFont(sylfaen(19));
    Label3->move(32, 37);
    Label2 = new QLabel(QStringLiteral("Version 1.8.22.14"), panel2);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(sylfaen(13));
    Label2->move(81, 66);
    lbWebsite = new QLabel(panel2);
    lbWebsite->setObjectName(QStringLiteral("lbWebsite"));
    QFont link = sylfaen(13);
    link.setUnderline(true);
    lbWebsite->setFont(link);
    lbWebsite->setStyleSheet(QStringLiteral("color: rgb(0, 128, 192);"));
    lbWebsite->setCursor(Qt::PointingHandCursor);
    lbWebsite->move(10, 89);
    lbWebsite->installEventFilter(this);

    // A child of the dialog, not of panel2, so its place counts from the dialog: rows 249 to 269
    // lie within the panel's 134 to 282. Created after the panel, it is stacked above it.
    btn_ok = new QPushButton(QStringLiteral("&Ok"), this);
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    btn_ok->setGeometry(102, 249, 66, 20);
    btn_ok->setDefault(true);
    connect(btn_ok, &QPushButton::clicked, this, &QDialog::accept);
}

void Tfrm_about::SetWebsite(const QUrl &address)
{
    m_website = address;
    // Centred in the panel: the address is a build setting and its length varies. One too long
    // for the panel loses its middle, not its end; the whole address shows on hover.
    const QString shown = address.toDisplayString();
    auto *panel = lbWebsite->parentWidget();
    // Leaves 4 pixels free at each side, the same margin qMax keeps as the smallest offset below.
    const int room = panel->contentsRect().width() - 8;
    lbWebsite->setText(lbWebsite->fontMetrics().elidedText(shown, Qt::ElideMiddle, room));
    lbWebsite->setToolTip(shown);
    lbWebsite->adjustSize();
    lbWebsite->move(panel->contentsRect().left()
            + qMax(4, (panel->contentsRect().width() - lbWebsite->width()) / 2),
        89);
}

// An address that was never set is an invalid QUrl, so the click then does nothing.
void Tfrm_about::lbWebsiteClick()
{
    // Failures of the shell are not reported.
    if (m_website.isValid())
        ShellService::instance().openUrl(m_website);
}

bool Tfrm_about::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lbWebsite && event->type() == QEvent::MouseButtonRelease)
        lbWebsiteClick();
    // The release is passed on after the click is handled, so the label still gets it.
    return QDialog::eventFilter(watched, event);
}
