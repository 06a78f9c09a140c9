/*
 * Builds and runs the window that exports a search window's results to a folder and file name the
 * user gives. ShowFor remembers the search window and shows the form; the radio buttons set Mode,
 * the path button fills the folder field, and the export button joins both fields into a target
 * and hands it to that search window's ExportResults. The export button's caption doubles as the
 * success message, so several handlers put the plain caption back. An event filter makes keyboard
 * focus act like a click on four of the controls.
 */
#include "search/ExpDataFrm.h"

#include "model/ExportData.h"
#include "platform/CodePage.h"
#include "platform/DialogService.h"
#include "platform/Help.h"
#include "search/SearchForm.h"
#include "widgets/NavIcons.h"

#include <QCloseEvent>
#include <QFile>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <exception>

const QString TExpDataFrm::ExportCaption = QStringLiteral("&Export data !");
const QString TExpDataFrm::ExportedCaption = QStringLiteral("Data exported!");
const QString TExpDataFrm::HelpPage = QStringLiteral("html/exportaproject.htm");

namespace {

/** Focus that the user moved with the keyboard, as opposed to a click or a window change. */
bool keyboardFocus(const QEvent *event)
{
    // The cast is valid only for focus events, so a caller has to test the event type first, as
    // eventFilter does.
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason;
}

} // namespace

TExpDataFrm::TExpDataFrm(QWidget *owner)
    : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("ExpDataFrm"));
    setWindowTitle(QStringLiteral("Export data"));
    setProperty("helpPage", HelpPage);
    setProperty("helpContext", 1050);

    RadioGroup1 = new QGroupBox(QStringLiteral("Choose what data to export"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setProperty("helpContext", 121);
    rbNotAtt = new QRadioButton(QStringLiteral("&Notes and Attachments"), RadioGroup1);
    rbNotAtt->setObjectName(QStringLiteral("rbNotAtt"));
    rbNotAtt->setProperty("helpContext", 122);
    rbNotAtt->setChecked(true);
    rbShNotLnkAtt
        = new QRadioButton(QStringLiteral("&Sheets, Notes, Links and Attachments"), RadioGroup1);
    rbShNotLnkAtt->setObjectName(QStringLiteral("rbShNotLnkAtt"));
    rbShNotLnkAtt->setProperty("helpContext", 123);
    auto *radios = new QVBoxLayout(RadioGroup1);
    radios->addWidget(rbNotAtt);
    radios->addWidget(rbShNotLnkAtt);
    connect(rbNotAtt, &QRadioButton::clicked, this, [this] { Mode = std::string(ExportSmall); });
    connect(rbShNotLnkAtt, &QRadioButton::clicked, this, [this] { Mode = std::string(ExportBig); });

    GroupBox1 = new QGroupBox(QStringLiteral("Choose a path and filename :"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setProperty("helpContext", 115);
    btnExDir = new QPushButton(QStringLiteral("&Path :"), GroupBox1);
    btnExDir->setObjectName(QStringLiteral("btnExDir"));
    btnExDir->setProperty("helpContext", 118);
    mExDir = new QLineEdit(GroupBox1);
    mExDir->setObjectName(QStringLiteral("mExDir"));
    mExDir->setProperty("helpContext", 117);
    lblFilename = new QLabel(QStringLiteral("&Filename :"), GroupBox1);
    lblFilename->setObjectName(QStringLiteral("lblFilename"));
    lblFilename->setProperty("helpContext", 116);
    edtExFn = new QLineEdit(GroupBox1);
    edtExFn->setObjectName(QStringLiteral("edtExFn"));
    edtExFn->setProperty("helpContext", 119);
    // The buddy gives the label's shortcut a target: Alt+F moves the focus to the file name field.
    lblFilename->setBuddy(edtExFn);
    auto *paths = new QGridLayout(GroupBox1);
    paths->addWidget(btnExDir, 0, 0);
    paths->addWidget(mExDir, 0, 1);
    paths->addWidget(lblFilename, 1, 0);
    paths->addWidget(edtExFn, 1, 1);
    connect(btnExDir, &QPushButton::clicked, this, &TExpDataFrm::btnExDirClick);

    btnImEx = new QPushButton(ExportCaption, this);
    btnImEx->setObjectName(QStringLiteral("btnImEx"));
    btnImEx->setProperty("helpContext", 120);
    connect(btnImEx, &QPushButton::clicked, this, &TExpDataFrm::btnImExClick);
    BitBtn2 = new QPushButton(NavIcons::Icon(NavIcons::HelpPage), QStringLiteral("&Help"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setProperty("helpContext", 2063);
    connect(BitBtn2, &QPushButton::clicked, this, [] { Help::openPage(HelpPage); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnImEx);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(RadioGroup1);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);

    // The filter sees the focus events of these four before they do, which is how eventFilter can
    // start their actions; the help button is not among them and opens its page on a click.
    for (QWidget *w : { static_cast<QWidget *>(rbNotAtt), static_cast<QWidget *>(rbShNotLnkAtt),
             static_cast<QWidget *>(btnExDir), static_cast<QWidget *>(btnImEx) })
        w->installEventFilter(this);
    resize(517, 258);
}

// The window is centred only while hidden, so a second call leaves it where the user moved it and
// just switches the search window it exports for. On a screen area of 1920 by 1040 at the origin,
// a 517 by 258 window gets its top left corner at 701, 391.
void TExpDataFrm::ShowFor(TfrmSearch *search)
{
    m_search = search;
    if (!isVisible()) {
        if (const QScreen *screen = this->screen()) {
            QRect bounds(QPoint(), size());
            bounds.moveCenter(screen->availableGeometry().center());
            move(bounds.topLeft());
        }
    }
    show();
    raise();
    activateWindow();
}

void TExpDataFrm::SearchWindowClosed(TfrmSearch *search)
{
    // The closing of a search window that did not show this form last must not take the results of
    // another one away.
    if (m_search != search)
        return;
    m_search = nullptr;
    // Nothing is left to export: the results were that window's.
    hide();
}

void TExpDataFrm::btnExDirClick()
{
    // The folder picked last wins over the text in the field, which is the starting point only
    // until a first pick.
    const QString start = m_lastFolder.isEmpty() ? mExDir->text() : m_lastFolder;
    const auto folder
        = DialogService::instance().folder(this, QStringLiteral("Select a folder"), start);
    if (!folder)
        return;
    m_lastFolder = *folder;
    mExDir->setText(*folder);
}

void TExpDataFrm::btnImExClick()
{
    if (!m_search)
        return;
    // Folder "/tmp/out" and name "trip" give "/tmp/out/trip"; encodeName then turns the text into
    // the bytes the file system expects.
    const QString target = mExDir->text() + QLatin1Char('/') + edtExFn->text();
    try {
        m_search->ExportResults(Mode, QFile::encodeName(target).toStdString());
    } catch (const std::exception &failure) {
        // The caption goes back before the message opens, so an earlier success is not left
        // showing beside the failure.
        btnImEx->setText(ExportCaption);
        DialogService::error(this, CodePage::toQString(failure.what()));
        return;
    }
    btnImEx->setText(ExportedCaption);
}

bool TExpDataFrm::eventFilter(QObject *watched, QEvent *event)
{
    // A mouse click also brings focus, but with another reason, so it runs the action once through
    // clicked and not a second time here.
    if (event->type() == QEvent::FocusIn && keyboardFocus(event)) {
        if (watched == rbNotAtt)
            Mode = std::string(ExportSmall);
        else if (watched == rbShNotLnkAtt)
            Mode = std::string(ExportBig);
        else if (watched == btnExDir)
            btnExDirClick();
        else if (watched == btnImEx)
            btnImExClick();
    } else if (event->type() == QEvent::FocusOut && watched == btnImEx) {
        // Leaving the button, not the window being deactivated, ends the message.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            btnImEx->setText(ExportCaption);
    }
    return QWidget::eventFilter(watched, event);
}

void TExpDataFrm::closeEvent(QCloseEvent *event)
{
    btnImEx->setText(ExportCaption);
    QWidget::closeEvent(event);
}

void TExpDataFrm::hideEvent(QHideEvent *event)
{
    // Hiding without closing, as SearchWindowClosed does, sends no close event, so the caption has
    // to be reset here as well.
    btnImEx->setText(ExportCaption);
    QWidget::hideEvent(event);
}
