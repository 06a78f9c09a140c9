#include "properties/AttachmentProp.h"

#include "model/AttachItem.h"
#include "model/Container.h"
#include "platform/CodePage.h"
#include "platform/DialogService.h"
#include "platform/ShellService.h"
#include "properties/AttachmentPreview.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

constexpr int kUpperPanelHeight = 129;

QPushButton *makeButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

/** A read-only target field; a target of any length is shown and kept whole. */
QLineEdit *makeTargetField(QWidget *parent, const char *name)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setReadOnly(true);
    field->setMaxLength(std::numeric_limits<int>::max());
    return field;
}

bool startsWithNoCase(const std::string &text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

} // namespace

TAttachPrp::TAttachPrp(QWidget *parent)
    : TPropertyFrm(parent)
{
    setWindowTitle(QStringLiteral("Attachment"));
    setProperty("helpPage", QStringLiteral("html/changeanote.htm"));
    resize(346, 319);

    PN_Upper = new QWidget(this);
    PN_Upper->setObjectName(QStringLiteral("PN_Upper"));
    auto *grid = new QGridLayout(PN_Upper);
    grid->setContentsMargins(4, 4, 4, 4);

    auto *fileLabel = new QLabel(QStringLiteral("Filename."), PN_Upper);
    ED_AttachFile = makeTargetField(PN_Upper, "ED_AttachFile");
    BTN_BrowseFile = makeButton(PN_Upper, "BTN_BrowseFile", QStringLiteral("..."));
    BTN_BrowseFile->setToolTip(QStringLiteral("Browse Attachment"));
    auto *urlLabel = new QLabel(QStringLiteral("URL"), PN_Upper);
    ED_AttachURL = makeTargetField(PN_Upper, "ED_AttachURL");
    BTN_EnterURL = makeButton(PN_Upper, "BTN_EnterURL", QStringLiteral("..."));
    BTN_EnterURL->setToolTip(QStringLiteral("Enter URL"));
    for (QPushButton *dots : { BTN_BrowseFile, BTN_EnterURL })
        dots->setFixedWidth(dots->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    grid->addWidget(fileLabel, 0, 0);
    grid->addWidget(ED_AttachFile, 0, 1);
    grid->addWidget(BTN_BrowseFile, 0, 2);
    grid->addWidget(urlLabel, 1, 0);
    grid->addWidget(ED_AttachURL, 1, 1);
    grid->addWidget(BTN_EnterURL, 1, 2);

    PN_Warning = new QWidget(PN_Upper);
    PN_Warning->setObjectName(QStringLiteral("PN_Warning"));
    auto *warningRow = new QHBoxLayout(PN_Warning);
    warningRow->setContentsMargins(0, 0, 0, 0);
    auto *warningPicture = new QLabel(PN_Warning);
    warningPicture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    auto *warningText = new QLabel(QStringLiteral("The file does not exist!  "), PN_Warning);
    warningText->setObjectName(QStringLiteral("LB_Warning"));
    warningRow->addWidget(warningPicture);
    warningRow->addWidget(warningText, 1);
    PN_Warning->hide();
    grid->addWidget(PN_Warning, 2, 0, 1, 3);

    auto *buttons = new QHBoxLayout;
    BTN_Preview = makeButton(PN_Upper, "BTN_Preview", QStringLiteral("&Preview"));
    // "&Open URL" and "&Open" share one place; at most one of them shows.
    BTN_OpenURL = makeButton(PN_Upper, "BTN_OpenURL", QStringLiteral("&Open URL"));
    BTN_Open = makeButton(PN_Upper, "BTN_Open", QStringLiteral("&Open"));
    BTN_OpenURL->hide();
    buttons->addWidget(BTN_Preview);
    buttons->addWidget(BTN_OpenURL);
    buttons->addWidget(BTN_Open);
    buttons->addStretch(1);
    grid->addLayout(buttons, 3, 0, 1, 3);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(1, 1);

    OLE_Attach = new TAttachmentPreview(this);
    OLE_Attach->setObjectName(QStringLiteral("OLE_Attach"));

    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setChildrenCollapsible(false);
    Splitter->addWidget(PN_Upper);
    Splitter->addWidget(OLE_Attach);
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({ kUpperPanelHeight, height() - kUpperPanelHeight });
    ClientLayout()->addWidget(Splitter, 1);

    ED_Caption->setReadOnly(false);
    ColourFields();

    connect(BTN_BrowseFile, &QPushButton::clicked, this, &TAttachPrp::BTN_BrowseFileClick);
    connect(BTN_EnterURL, &QPushButton::clicked, this, &TAttachPrp::BTN_EnterURLClick);
    connect(BTN_Preview, &QPushButton::clicked, this, &TAttachPrp::BTN_PreviewClick);
    connect(BTN_Open, &QPushButton::clicked, this, &TAttachPrp::BTN_OpenClick);
    connect(BTN_OpenURL, &QPushButton::clicked, this, &TAttachPrp::BTN_OpenURLClick);
    connect(OLE_Attach, &TAttachmentPreview::OpenRequested, this, &TAttachPrp::MI_OpenClick);
}

TAttachPrp::~TAttachPrp() = default;

bool TAttachPrp::IsWebAddress(const std::string &target)
{
    // "https://" is taken too: addresses found in note texts are mostly that today.
    return startsWithNoCase(target, "www.") || startsWithNoCase(target, "http://")
        || startsWithNoCase(target, "https://") || startsWithNoCase(target, "ftp://");
}

QString TAttachPrp::ExistingFile(const std::string &target)
{
    if (target.empty())
        return {};
    QString file = CodePage::toQString(target);
    QFileInfo info(file);
    if (!info.isFile() && file.contains(QLatin1Char('\\'))) {
        // Projects made on Windows name their files with backslashes.
        file.replace(QLatin1Char('\\'), QLatin1Char('/'));
        info.setFile(file);
    }
    return info.isFile() ? info.absoluteFilePath() : QString();
}

QColor TAttachPrp::WindowColour() const
{
    return palette().color(QPalette::Active, QPalette::Base);
}

QColor TAttachPrp::GreyColour() const
{
    // The desktop's inactive-border grey: a shade darker than the window background, so it reads
    // as grey on light and dark themes alike.
    return palette().color(QPalette::Active, QPalette::Window).darker(115);
}

void TAttachPrp::ColourFields()
{
    auto paint = [](QLineEdit *field, const QColor &colour) {
        QPalette palette = field->palette();
        palette.setColor(QPalette::Base, colour);
        field->setPalette(palette);
    };
    paint(ED_AttachFile, m_fileChosen ? WindowColour() : GreyColour());
    paint(ED_AttachURL, m_urlChosen ? WindowColour() : GreyColour());
}

void TAttachPrp::changeEvent(QEvent *event)
{
    TPropertyFrm::changeEvent(event);
    // The two colours follow the desktop's palette when it changes.
    if (event->type() == QEvent::PaletteChange)
        ColourFields();
}

void TAttachPrp::ChooseKind(bool file)
{
    m_fileChosen = file;
    m_urlChosen = !file;
    ColourFields();
}

void TAttachPrp::ShowItem(TAttachItem *attachment)
{
    if (attachment != m_attachment) {
        m_attachment = attachment;
        OLE_Attach->Clear();
        // Another attachment starts as a fresh window does: no kind chosen until it is loaded,
        // so an attachment of an unknown kind never takes the previous one's choice.
        m_fileChosen = m_urlChosen = false;
        ColourFields();
    }
    ED_Caption->show();
    UpdateKindControls();
    ShowItemCommon();
}

bool TAttachPrp::Concerns(std::span<TPoolItem *const> items) const
{
    return std::find(items.begin(), items.end(), m_attachment) != items.end();
}

void TAttachPrp::ProjectReleased()
{
    m_attachment = nullptr;
    Project = nullptr;
    OLE_Attach->Clear();
}

bool TAttachPrp::ItemVanished() const
{
    return !m_attachment || (Project && !Project->ContainsAttachment(m_attachment));
}

void TAttachPrp::UpdateKindControls()
{
    if (!m_attachment)
        return;
    const uint8_t kind = m_attachment->AttachKind();
    PN_Warning->setVisible(kind == 0 && ExistingFile(m_attachment->Target()).isEmpty()
        && !ED_AttachFile->text().isEmpty());
    if (kind != 0 && kind != 1)
        return; // colours and buttons stay as they are
    ChooseKind(kind == 0);
    BTN_OpenURL->setVisible(kind == 1);
    BTN_Preview->setVisible(kind == 0);
    BTN_Open->setVisible(kind == 0);
}

bool TAttachPrp::Transfer(bool toItem)
{
    CatchUp(toItem);
    if (ItemVanished()) {
        if (m_attachment)
            CloseForMissingItem();
        return true;
    }
    if (!toItem) {
        const QString caption = CodePage::toQString(m_attachment->Caption());
        ED_Caption->setText(caption);
        SetInfoText(QStringLiteral("Attachment - ") + caption);
        const QString target = CodePage::toQString(m_attachment->Target());
        if (m_attachment->AttachKind() == 0) {
            ED_AttachURL->clear();
            ED_AttachFile->setText(target);
        } else if (m_attachment->AttachKind() == 1) {
            ED_AttachFile->clear();
            ED_AttachURL->setText(target);
        } else {
            // Neither field is this attachment's: neither may hold another one's target.
            ED_AttachFile->clear();
            ED_AttachURL->clear();
        }
        ED_AttachFile->setCursorPosition(0);
        ED_AttachURL->setCursorPosition(0);
        UpdateKindControls();
        return TPropertyFrm::Transfer(false);
    }
    if (!Project)
        return true; // changes go through the project's history; a window without one only shows
    {
        // The notices wait for the whole commit: whoever shows the attachment again on hearing of
        // the caption would load the fields over the target still to be written.
        TChangeHub::TBatch batch(Project->Hub());
        TProjectEdits &edits = Project->Edits();
        edits.Rename(m_attachment, CodePage::fromQString(ED_Caption->text()));
        // A grey file field means a web address was chosen; a grey address field, a file. With
        // neither chosen (an attachment of an unknown kind) kind and target stay as they are.
        uint8_t kind = m_attachment->AttachKind();
        if (!m_fileChosen && m_urlChosen)
            kind = 1;
        else if (!m_urlChosen && m_fileChosen)
            kind = 0;
        if (kind == 0 || kind == 1) {
            const QLineEdit *field = kind == 0 ? ED_AttachFile : ED_AttachURL;
            const std::string target = CodePage::fromQString(field->text());
            if (target != m_attachment->Target() || kind != m_attachment->AttachKind())
                edits.SetAttachmentTarget(m_attachment, target, kind);
        }
    }
    SetInfoText(QStringLiteral("Attachment - ") + CodePage::toQString(m_attachment->Caption()));
    return TPropertyFrm::Transfer(true);
}

void TAttachPrp::BTN_BrowseFileClick()
{
    if (Closing || !m_attachment)
        return;
    DialogService::FileRequest request;
    const QString current = ExistingFile(m_attachment->Target());
    request.initialFolder
        = current.isEmpty() ? QDir::currentPath() : QFileInfo(current).absolutePath();
    const std::optional<QString> chosen = DialogService::instance().openFile(this, request);
    if (!chosen || chosen->isEmpty())
        return;
    TakeTarget(true, *chosen);
}

void TAttachPrp::BTN_EnterURLClick()
{
    if (Closing || !m_attachment)
        return;
    // The input box gives back its preset, empty, when cancelled.
    const QString url = DialogService::instance().inputBox(
        this, QStringLiteral("Enter URL"), QStringLiteral("URL "), QString());
    if (url.isEmpty())
        return;
    TakeTarget(false, url);
}

void TAttachPrp::TakeTarget(bool file, const QString &target)
{
    ChooseKind(file);
    QLineEdit *chosen = file ? ED_AttachFile : ED_AttachURL;
    chosen->setText(target);
    chosen->setCursorPosition(0);
    (file ? ED_AttachURL : ED_AttachFile)->clear();
    Transfer(true);
    if (Closing)
        return;
    UpdateKindControls();
    // A new target empties the preview area (a preview of a web address shows nothing either).
    OLE_Attach->Clear();
}

void TAttachPrp::Preview()
{
    OLE_Attach->Clear();
    if (!m_attachment || m_attachment->AttachKind() != 0)
        return;
    const QString file = ExistingFile(m_attachment->Target());
    if (!file.isEmpty())
        OLE_Attach->ShowFile(file);
}

void TAttachPrp::BTN_PreviewClick()
{
    Preview();
}

void TAttachPrp::OpenPreviewed()
{
    // The file shown is handed over whole, whatever its length.
    const QString file = OLE_Attach->File();
    if (OLE_Attach->IsEmpty() || !QFileInfo(file).isFile()
        || !ShellService::instance().openFile(file))
        DialogService::error(this, QStringLiteral("No File To Open..."));
}

void TAttachPrp::BTN_OpenClick()
{
    if (OLE_Attach->IsEmpty())
        Preview();
    OpenPreviewed();
}

void TAttachPrp::MI_OpenClick()
{
    OpenPreviewed();
}

void TAttachPrp::BTN_OpenURLClick()
{
    if (!m_attachment || m_attachment->AttachKind() != 1)
        return;
    const std::string &target = m_attachment->Target();
    if (!IsWebAddress(target)) {
        DialogService::error(this,
            QStringLiteral("The Specified URL is invalid...\nURLs start with www. or http://"));
        return;
    }
    // fromUserInput gives "www." its scheme and drops the blank an address found in a note text
    // may end with; the address itself is passed whole.
    ShellService::instance().openUrl(QUrl::fromUserInput(CodePage::toQString(target)));
}
