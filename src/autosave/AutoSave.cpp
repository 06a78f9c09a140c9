/*
 * Builds a modeless dialog that sets how often the open project and its backup are saved, stores
 * these choices in the settings and hands the intervals to the timers object. Text from the hour
 * and minute fields passes through AutoSaveInterval, which gives milliseconds or nothing, and
 * ApplySettings stores and hands on values only when both intervals exist. The constructor does
 * not read the settings; LoadStoredSettings must be called for stored values to replace the
 * built-in ones. BackupFileName depends on m_backupChosenFor, the project that was open when the
 * backup file was chosen, so code that sets a new choice has to update that too.
 */
#include "autosave/AutoSave.h"

#include "platform/DialogService.h"
#include "platform/Help.h"
#include "platform/Settings.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <limits>

namespace {

// ApplySettings writes these keys and LoadStoredSettings reads them back, so renaming one loses
// the value already stored under it. This first one is only written here: the field it comes from
// shows the open project and is never restored.
const QString kWorkFiles = QStringLiteral("LocateWorkFiles");
const QString kWorkHours = QStringLiteral("WorkFileAutoSaveHours");
const QString kWorkMinutes = QStringLiteral("WorkFileAutoSaveMinutes");
const QString kBackupFile = QStringLiteral("LocateBackupWorkFiles");
// Holds the path of the project the backup file was chosen for, not the path of a backup.
const QString kBackupProject = QStringLiteral("LocateBackupWorkFilesProject");
const QString kBackupHours = QStringLiteral("BackupWorkFileAutoSaveHours");
const QString kBackupMinutes = QStringLiteral("BackupWorkFileAutoSaveMinutes");

// Reads a count of hours or minutes, ignoring blanks around it. Empty text, a negative number or
// anything that is not a decimal number gives no value, so callers can tell "nothing entered" from
// 0.
std::optional<int64_t> parseCount(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The largest number of 18 digits is below 9.2e18, the limit of a 64-bit integer, so the
    // conversion itself cannot run out of range.
    if (trimmed.isEmpty() || trimmed.size() > 18)
        return std::nullopt;
    bool ok = false;
    const qlonglong value = trimmed.toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

// The validator acts on typing only. Text put in with setText, as LoadStoredSettings does, is not
// checked by it, which is why parseCount still has to refuse bad text.
QLineEdit *timeField(const QString &text, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    // Digits only: every other typed character is dropped.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setMaximumWidth(50);
    return edit;
}

/** A blue disc with a question mark, as on the other help buttons. */
QIcon helpIcon()
{
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined contents, so without this the corners around the disc could show
    // garbage.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 128, 192));
    // The inset of half a pixel keeps the smoothed edge, from 0.5 to 15.5, inside the 16 pixels.
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
    // Painting must end before the pixmap is copied into the icon.
    p.end();
    return QIcon(pixmap);
}

} // namespace

// Turns hours and minutes into milliseconds. If either text is not a count there is no interval at
// all, so a bad minutes field is not taken as 0.
std::optional<int32_t> AutoSaveInterval(const QString &hours, const QString &minutes)
{
    const std::optional<int64_t> h = parseCount(hours);
    const std::optional<int64_t> m = parseCount(minutes);
    if (!h || !m)
        return std::nullopt;
    // For example, "1" and "30" give 3600000 + 1800000 = 5400000.
    const int64_t total = *h * 3600000 + *m * 60000;
    // The result has to fit 32 bits, at most 2147483647: 596 hours 31 minutes is 2147460000 and
    // passes, 596 hours 32 minutes is 2147520000 and does not.
    if (total > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(total);
}

// The timers may be null: the dialog then takes the last project from the settings as the open
// one, and ApplySettings only stores the values.
TfrmAutoSave::TfrmAutoSave(TAutoSaveTimers *timers, QWidget *parent)
    : QDialog(parent)
    , m_timers(timers)
{
    setObjectName(QStringLiteral("frmAutoSave"));
    setWindowTitle(QStringLiteral("AutoSave"));
    resize(522, 327);
    setModal(false);

    auto *gbQivfiles = new QGroupBox(QStringLiteral("Brix"), this);
    gbQivfiles->setObjectName(QStringLiteral("gbQivfiles"));
    edLocateWorkFiles = new QLineEdit(gbQivfiles);
    edLocateWorkFiles->setObjectName(QStringLiteral("edLocateWorkFiles"));
    // Read-only because the path follows the open project and is not a choice made here.
    edLocateWorkFiles->setReadOnly(true);
    edWorkFileAutoSaveHours = timeField(QStringLiteral("1"), gbQivfiles);
    edWorkFileAutoSaveMinutes = timeField(QStringLiteral("0"), gbQivfiles);
    edWorkFileAutoSaveHours->setObjectName(QStringLiteral("edWorkFileAutoSaveHours"));
    edWorkFileAutoSaveMinutes->setObjectName(QStringLiteral("edWorkFileAutoSaveMinutes"));
    auto *workLayout = new QGridLayout(gbQivfiles);
    workLayout->addWidget(edLocateWorkFiles, 0, 0, 1, 5);
    workLayout->addWidget(
        new QLabel(QStringLiteral("Save Brix datafiles every "), gbQivfiles), 1, 0);
    workLayout->addWidget(edWorkFileAutoSaveHours, 1, 1);
    workLayout->addWidget(new QLabel(QStringLiteral("hours and"), gbQivfiles), 1, 2);
    workLayout->addWidget(edWorkFileAutoSaveMinutes, 1, 3);
    workLayout->addWidget(new QLabel(QStringLiteral("minutes"), gbQivfiles), 1, 4);

    auto *gbQivBackup = new QGroupBox(QStringLiteral("Brix backup"), this);
    gbQivBackup->setObjectName(QStringLiteral("gbQivBackup"));
    btnLocateBackupWorkfiles = new QPushButton(QStringLiteral("Locate &backupfiles"), gbQivBackup);
    btnLocateBackupWorkfiles->setObjectName(QStringLiteral("btnLocateBackupWorkfiles"));
    btnLocateBackupWorkfiles->setToolTip(
        QStringLiteral("Navigate to location for backup workfiles"));
    edLocateBackupWorkFiles = new QLineEdit(gbQivBackup);
    edLocateBackupWorkFiles->setObjectName(QStringLiteral("edLocateBackupWorkFiles"));
    edBackupWorkFileAutoSaveHours = timeField(QStringLiteral("6"), gbQivBackup);
    edBackupWorkFileAutoSaveMinutes = timeField(QStringLiteral("0"), gbQivBackup);
    edBackupWorkFileAutoSaveHours->setObjectName(QStringLiteral("edBackupWorkFileAutoSaveHours"));
    edBackupWorkFileAutoSaveMinutes->setObjectName(
        QStringLiteral("edBackupWorkFileAutoSaveMinutes"));
    auto *backupLayout = new QGridLayout(gbQivBackup);
    backupLayout->addWidget(btnLocateBackupWorkfiles, 0, 0);
    backupLayout->addWidget(edLocateBackupWorkFiles, 0, 1, 1, 4);
    backupLayout->addWidget(
        new QLabel(QStringLiteral("Save Brix backupfiles every"), gbQivBackup), 1, 0);
    backupLayout->addWidget(edBackupWorkFileAutoSaveHours, 1, 1);
    backupLayout->addWidget(new QLabel(QStringLiteral("hours and"), gbQivBackup), 1, 2);
    backupLayout->addWidget(edBackupWorkFileAutoSaveMinutes, 1, 3);
    backupLayout->addWidget(new QLabel(QStringLiteral("minutes"), gbQivBackup), 1, 4);

    btnSetAutoSave = new QPushButton(QStringLiteral("&Set autosave"), this);
    btnSetAutoSave->setObjectName(QStringLiteral("btnSetAutoSave"));
    btnSetAutoSave->setToolTip(QStringLiteral("Set autosave for workfiles and backup workfiles"));
    btnSetAutoSave->setAutoDefault(false);
    // Lets eventFilter see the button lose the focus, which is when its confirmation text is taken
    // back.
    btnSetAutoSave->installEventFilter(this);
    // Zero width: reachable by Escape/Enter handling and by tests, not seen.
    bnAutoSaveFinish = new QPushButton(QStringLiteral("Finish"), this);
    bnAutoSaveFinish->setObjectName(QStringLiteral("bnAutoSaveFinish"));
    bnAutoSaveFinish->setFixedWidth(0);
    bnAutoSaveFinish->setAutoDefault(false);
    btnHelp = new QPushButton(this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setIcon(helpIcon());
    btnHelp->setToolTip(QStringLiteral("Help"));
    btnHelp->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch();
    buttons->addWidget(bnAutoSaveFinish);
    buttons->addWidget(btnSetAutoSave);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gbQivfiles);
    layout->addWidget(gbQivBackup);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(btnLocateBackupWorkfiles, &QPushButton::clicked, this,
        &TfrmAutoSave::btnLocateBackupWorkfilesClick);
    // A backup file typed in is chosen as much as one picked in the chooser.
    connect(edLocateBackupWorkFiles, &QLineEdit::textEdited, this, &TfrmAutoSave::BackupFileChosen);
    connect(btnSetAutoSave, &QPushButton::clicked, this, &TfrmAutoSave::btnSetAutoSaveClick);
    connect(bnAutoSaveFinish, &QPushButton::clicked, this, &QDialog::close);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmAutoSave::btnHelpClick);
}

QString TfrmAutoSave::LastProject()
{
    return Settings().readString(QStringLiteral("LastProject"));
}

// The project the timers name comes first; without timers, or while they name none, the last
// project in the settings stands in. The result can still be empty.
QString TfrmAutoSave::OpenProject() const
{
    const QString open = m_timers ? m_timers->ProjectFileName() : QString();
    return open.isEmpty() ? LastProject() : open;
}

// Ties the current choice to the project open now. The textEdited signal fires for the user's
// edits but not for setText, so code that fills the field has to call this or set
// m_backupChosenFor itself.
void TfrmAutoSave::BackupFileChosen()
{
    m_backupChosenFor = OpenProject();
}

// Replaces empty time fields by 0, since AutoSaveInterval would otherwise refuse them, and
// refreshes the project path shown.
void TfrmAutoSave::FillDefaults()
{
    const QString project = OpenProject();
    edLocateWorkFiles->setText(project);
    // Not filled in: a default written here would be stored as a choice and outlive the project.
    edLocateBackupWorkFiles->setPlaceholderText(project);
    for (QLineEdit *field : { edWorkFileAutoSaveHours, edWorkFileAutoSaveMinutes,
             edBackupWorkFileAutoSaveHours, edBackupWorkFileAutoSaveMinutes }) {
        if (field->text().isEmpty())
            field->setText(QStringLiteral("0"));
    }
}

std::optional<int32_t> TfrmAutoSave::WorkFileInterval() const
{
    return AutoSaveInterval(edWorkFileAutoSaveHours->text(), edWorkFileAutoSaveMinutes->text());
}

std::optional<int32_t> TfrmAutoSave::BackupInterval() const
{
    return AutoSaveInterval(
        edBackupWorkFileAutoSaveHours->text(), edBackupWorkFileAutoSaveMinutes->text());
}

// Works out where the backup goes. With nothing chosen it is the project's own path. A choice is
// used as it stands for the project it was made for; for another project only its folder is kept,
// so that two projects do not write to one backup file.
QString TfrmAutoSave::BackupFileName() const
{
    const QString project = OpenProject();
    const QString chosen = edLocateBackupWorkFiles->text().trimmed();
    if (chosen.isEmpty())
        return project;
    const QFileInfo projectFile(project);
    const QFileInfo chosenFile(chosen);
    // The choice also stands when no project is known or when its file name already equals the
    // project's. Paths are compared in absolute form, so a relative and a full spelling of one
    // path match.
    if (project.isEmpty()
        || projectFile.absoluteFilePath() == QFileInfo(m_backupChosenFor).absoluteFilePath()
        || chosenFile.fileName() == projectFile.fileName())
        return chosen;
    // With /b/one.brx chosen for /p/one.brx and /p/two.brx now open, this gives /b/two.brx.
    return chosenFile.dir().filePath(projectFile.fileName());
}

bool TfrmAutoSave::ApplySettings()
{
    // Must come before the intervals are read, or an empty field would count as an error instead
    // of 0.
    FillDefaults();
    const std::optional<int32_t> work = WorkFileInterval();
    const std::optional<int32_t> backup = BackupInterval();
    // Both intervals are checked before anything is written, so a refusal leaves the stored
    // settings and the running timers as they were.
    if (!work || !backup) {
        DialogService::error(this,
            QStringLiteral("An interval must be shorter than 596 hours. The "
                           "autosave settings have not been changed."));
        return false;
    }
    Settings settings;
    settings.writeString(kWorkFiles, edLocateWorkFiles->text());
    settings.writeString(kWorkHours, edWorkFileAutoSaveHours->text());
    settings.writeString(kWorkMinutes, edWorkFileAutoSaveMinutes->text());
    settings.writeString(kBackupFile, edLocateBackupWorkFiles->text());
    // An empty backup field is stored with no project, so that no stale pairing remains.
    settings.writeString(
        kBackupProject, edLocateBackupWorkFiles->text().isEmpty() ? QString() : m_backupChosenFor);
    settings.writeString(kBackupHours, edBackupWorkFileAutoSaveHours->text());
    settings.writeString(kBackupMinutes, edBackupWorkFileAutoSaveMinutes->text());
    if (m_timers) {
        m_timers->SetAutoSaveInterval(*work);
        m_timers->SetBackupInterval(*backup);
    }
    return true;
}

// A key that is absent leaves its field as the constructor filled it: 1 hour for the project, 6
// hours for the backup.
void TfrmAutoSave::LoadStoredSettings()
{
    const Settings settings;
    const std::pair<const QString &, QLineEdit *> fields[] = {
        { kWorkHours, edWorkFileAutoSaveHours },
        { kWorkMinutes, edWorkFileAutoSaveMinutes },
        { kBackupFile, edLocateBackupWorkFiles },
        { kBackupHours, edBackupWorkFileAutoSaveHours },
        { kBackupMinutes, edBackupWorkFileAutoSaveMinutes },
    };
    for (const auto &[name, field] : fields) {
        if (settings.exists(name))
            field->setText(settings.readString(name));
    }
    // A backup file stored without its project (by an earlier version) belongs to no project.
    if (settings.exists(kBackupFile))
        m_backupChosenFor = settings.readString(kBackupProject);
}

void TfrmAutoSave::btnLocateBackupWorkfilesClick()
{
    DialogService::FileRequest request;
    request.filter = QStringLiteral("brx|*.brx");
    request.defaultExtension = QStringLiteral("brx");
    request.fileName = m_chosenBackupFile;
    // The chooser opens in the folder of the file last picked in this dialog, or in the project's
    // folder before the first pick.
    request.initialFolder
        = QFileInfo(m_chosenBackupFile.isEmpty() ? OpenProject() : m_chosenBackupFile)
              .absolutePath();
    if (const std::optional<QString> chosen = DialogService::instance().saveFile(this, request)) {
        m_chosenBackupFile = *chosen;
        // Needed here because the setText below does not emit textEdited.
        BackupFileChosen();
    }
    edLocateBackupWorkFiles->setText(m_chosenBackupFile);
}

void TfrmAutoSave::btnSetAutoSaveClick()
{
    // The confirmation appears only after ApplySettings succeeded and stays until the button loses
    // the focus.
    if (ApplySettings())
        btnSetAutoSave->setText(QStringLiteral("Autosave set !"));
}

void TfrmAutoSave::btnHelpClick()
{
    Help::openPage(QStringLiteral("html/autosaveandautobackup.htm"));
}

bool TfrmAutoSave::event(QEvent *event)
{
    // The dialog is not modal, so another project may have been opened while it was in the
    // background; the paths are refreshed each time it becomes active.
    if (event->type() == QEvent::WindowActivate) {
        edLocateWorkFiles->setText(OpenProject());
        edLocateBackupWorkFiles->setPlaceholderText(OpenProject());
    }
    return QDialog::event(event);
}

bool TfrmAutoSave::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == btnSetAutoSave && event->type() == QEvent::FocusOut)
        btnSetAutoSave->setText(QStringLiteral("Set Autosave"));
    // The event is passed on, so the button still handles its own loss of focus.
    return QDialog::eventFilter(watched, event);
}
