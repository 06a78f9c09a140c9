#include "shell/ProjectManager.h"

#include "model/Container.h"
#include "model/Errors.h"
#include "model/NoteItem.h"
#include "model/ProjectFile.h"
#include "model/SheetItem.h"
#include "platform/CodePage.h"
#include "platform/DialogService.h"
#include "platform/Settings.h"
#include "shell/SaveLoadFrm.h"
#include "shell/adpMRU.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

namespace {

const QString NonameFile = QStringLiteral("Noname.brx");

/** File paths as the model opens them: the file system's own encoding. */
std::string toPath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

QString fromPath(const std::string &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

/** A failure's own text: UTF-8 where it is (paths), else the project's code page. */
QString failureText(const std::exception &error)
{
    const QByteArray bytes(error.what());
    const QString text = QString::fromUtf8(bytes);
    return text.contains(QChar::ReplacementCharacter) ? CodePage::toQString(error.what()) : text;
}

QString fileNamePart(const QString &path)
{
    return QFileInfo(path).fileName();
}

/** Changes the process's current directory; raises the failure like the model does. */
void changeDirectory(const QString &folder)
{
    if (!QDir::setCurrent(folder))
        throw EInOutError(
            QStringLiteral("Cannot change to the folder %1").arg(folder).toUtf8().toStdString());
}

/** A project that could not be read; a new one takes its place. */
void showLoadFailure(QWidget *parent, const std::exception &error)
{
    DialogService::instance().message(parent, DialogService::Icon::None, DialogService::Buttons::Ok,
        QStringLiteral("An error occurred while loading. File may be of older version...\n"
                       "A new project (Noname.brx) will be created...")
            + failureText(error));
}

const QString SaveFailure
    = QStringLiteral("An error occurred while trying to save the current project!\nDetailInfo: ");

/**
 * The small note shown while a save runs. The main window owns it, as its other windows; it is
 * hidden at once when the save is over (it stays on top and would cover a message) and goes
 * with the next pass of the event loop.
 */
class TProgressNote
{
public:
    TProgressNote(QWidget *owner, const QPoint &place, const QString &text)
        : m_note(new TSaveLoadFrm(owner))
    {
        m_note->SetText(text);
        m_note->move(place);
        m_note->show();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~TProgressNote() { Close(); }
    TProgressNote(const TProgressNote &) = delete;
    TProgressNote &operator=(const TProgressNote &) = delete;

    void Close()
    {
        if (!m_note)
            return;
        m_note->hide();
        m_note->deleteLater();
        m_note = nullptr;
    }

private:
    QPointer<TSaveLoadFrm> m_note;
};

/** The limits of the undo history, from the settings. */
void applyLimits(TEditHistory &history)
{
    Settings settings;
    const auto steps = settings.readInteger(QStringLiteral("UndoSteps"));
    const auto megabytes = settings.readInteger(QStringLiteral("UndoMegabytes"));
    history.SetLimits(steps && *steps > 0 ? size_t(*steps) : TEditHistory::kDefaultSteps,
        megabytes && *megabytes > 0 ? size_t(*megabytes) << 20 : TEditHistory::kDefaultBytes);
}

} // namespace

class TProjectManager::TCommandScope
{
public:
    explicit TCommandScope(TProjectManager *manager)
        : m_manager(manager)
    {
        ++m_manager->m_commandDepth;
    }
    ~TCommandScope() { --m_manager->m_commandDepth; }
    TCommandScope(const TCommandScope &) = delete;
    TCommandScope &operator=(const TCommandScope &) = delete;

private:
    TProjectManager *m_manager;
};

TProjectManager::TProjectManager(TProjectWindows &windows, TItemAddedObserver *itemObserver,
    TMessageSink *messages, QObject *parent)
    : QObject(parent)
    , m_windows(windows)
    , m_itemObserver(itemObserver)
    , m_messages(messages)
    , m_recovery(new TRecovery(this))
{
    // As the automatic save, a copy does not take a project that a command is half way through.
    m_recovery->Busy = [this] { return m_commandDepth > 0; };
    ReplaceProject();
    m_recent = new TadpMRU(this);
    m_recent->SetOnClick([this](TadpMRU *, const QString &path) { Reopen(path); });

    m_autoSaveTimer = new QTimer(this);
    m_autoSaveTimer->setInterval(m_autoSaveInterval);
    connect(m_autoSaveTimer, &QTimer::timeout, this, &TProjectManager::AutoSaveTick);
    m_autoSaveTimer->start();
    m_backupTimer = new QTimer(this);
    m_backupTimer->setInterval(m_backupInterval);
    connect(m_backupTimer, &QTimer::timeout, this, &TProjectManager::BackupTick);
    m_backupTimer->start();
}

TProjectManager::~TProjectManager()
{
    // The list is stored while the settings key is known.
    delete m_recent;
    m_recent = nullptr;
}

void TProjectManager::SetRecentMenu(QMenu *menu)
{
    m_recent->SetParentMenuItem(menu);
    m_recent->SetRegistryPath(Settings::MainKey);
}

// --- the project and its history ---------------------------------------------------------

void TProjectManager::ReplaceProject()
{
    // The windows let go of the old project's items before it goes.
    if (m_project)
        m_project->History().Changed = nullptr;
    auto project = std::make_unique<TContainer>();
    // Never the folder the program happened to start in: automatic saves land there too.
    project->FileName = toPath(QDir(NewProjectFolder()).filePath(NonameFile));
    project->Observer = m_itemObserver;
    project->Messages = m_messages;
    applyLimits(project->History());
    project->History().Changed = [this] { emit HistoryChanged(); };
    m_project = std::move(project);
    // The project before is closed: its recovery copy goes.
    m_recovery->SetProject(m_project.get());
    emit HistoryChanged();
}

void TProjectManager::ShowProject()
{
    m_windows.ShowProject(m_project.get());
    m_windows.SyncSheetWindows();
}

void TProjectManager::Undo()
{
    TEditHistory &history = m_project->History();
    if (!history.CanUndo())
        return;
    history.Undo();
    AfterHistoryStep();
}

void TProjectManager::Redo()
{
    TEditHistory &history = m_project->History();
    if (!history.CanRedo())
        return;
    history.Redo();
    AfterHistoryStep();
}

void TProjectManager::AfterHistoryStep()
{
    // Windows that do not follow the notices yet are brought up to date once.
    m_windows.RefreshNavigators(nullptr);
    m_windows.SyncSheetWindows();
}

// --- paths and settings ------------------------------------------------------------------

QString TProjectManager::NewProjectFolder()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    return QDir(documents).filePath(QStringLiteral("My Brix files"));
}

QString TProjectManager::ProjectFolder() const
{
    const QString folder = QFileInfo(fromPath(m_project->FileName)).absolutePath();
    // The documents folder of new projects is made when it is first needed.
    if (folder == NewProjectFolder())
        QDir().mkpath(folder);
    return folder;
}

QString TProjectManager::ReadLastProject() const
{
    return Settings().readString(QStringLiteral("LastProject"));
}

void TProjectManager::WriteLastProject()
{
    if (m_project->FileName.empty())
        m_project->FileName = toPath(QDir(NewProjectFolder()).filePath(NonameFile));
    Settings settings;
    settings.writeString(
        QStringLiteral("LastProject"), QFileInfo(fromPath(m_project->FileName)).absoluteFilePath());
    settings.sync();
}

QString TProjectManager::ProjectFileName() const
{
    return QFileInfo(fromPath(m_project->FileName)).absoluteFilePath();
}

// --- open ----------------------------------------------------------------------------------

void TProjectManager::OpenLastProject()
{
    if (OfferRecovery())
        return;
    const QString path = m_startProject.isEmpty() ? ReadLastProject() : m_startProject;
    if (!path.isEmpty()) {
        // A first save that was interrupted may not have put the project file in place yet.
        try {
            TContainer::Recover(toPath(path));
        } catch (const EInternalError &) {
            throw;
        } catch (const EBrixError &) {
            // The open below reports it.
        }
    }
    if (!m_startProject.isEmpty() || (!path.isEmpty() && QFileInfo(path).isFile())) {
        OpenProject(QFileInfo(path).absoluteFilePath());
    } else {
        AddDefaultRelationTypes();
        m_windows.ShowProjectName(fileNamePart(fromPath(m_project->FileName)));
    }
}

void TProjectManager::OpenProject(const QString &path)
{
    try {
        const std::string file = toPath(path);
        TContainer::Recover(file); // an interrupted save may still have the project file to switch
        if (QFileInfo(path).isFile()) {
            m_project->ShowGrid = ProjectFile::ReadShowGrid(file);
            m_project->ProgressBar = m_startProgress;
        }
        m_project->Open(file);
        m_project->ProgressBar = nullptr;
        m_project->FileName = file;
        changeDirectory(QFileInfo(path).absolutePath());
        WriteLastProject();
        ApplyAutoSaveSettings();
        m_windows.ShowProjectName(fileNamePart(path));
    } catch (const EInternalError &) {
        m_project->ProgressBar = nullptr;
        throw; // a fault of the program is no broken file
    } catch (const EBrixError &error) {
        // The indicator may belong to a start screen that is about to go.
        m_project->ProgressBar = nullptr;
        showLoadFailure(m_windows.DialogParent(), error);
        NewProject();
    }
}

bool TProjectManager::OfferRecovery()
{
    TCommandScope command(this);
    // Nothing is copied while the questions wait: the fresh project could take a copy's place.
    m_recovery->SetActive(false);
    bool recovered = false;
    for (const TRecovery::TCopy &copy : TRecovery::LeftBehind()) {
        const int answer = DialogService::instance().choose(m_windows.DialogParent(),
            DialogService::Icon::Confirmation,
            QStringLiteral("Brix did not close properly. Recover the changes made to %1 since it "
                           "was last saved?")
                .arg(copy.ProjectPath),
            { QStringLiteral("&Recover"), QStringLiteral("&Discard"), QStringLiteral("&Later") });
        if (answer == 0) {
            RecoverProject(copy);
            recovered = true;
            break;
        }
        if (answer == 1)
            TRecovery::Discard(copy);
    }
    m_recovery->SetActive(true);
    return recovered;
}

void TProjectManager::RecoverProject(const TRecovery::TCopy &copy)
{
    ReplaceProject();
    try {
        const std::string file = toPath(copy.ProjectPath);
        if (QFileInfo(copy.ProjectPath).isFile())
            m_project->ShowGrid = ProjectFile::ReadShowGrid(file);
        m_project->ProgressBar = m_startProgress;
        m_project->Open(toPath(copy.CopyFile));
        m_project->ProgressBar = nullptr;
        // The project's own name and folder, so that the next save writes it in place; nothing
        // of it is on disk there yet, and no undo leads back to a state that is.
        const QString folder = QFileInfo(copy.ProjectPath).absolutePath();
        m_project->FileName = file;
        m_project->Folder = toPath(folder) + "/";
        m_project->SetModified(true);
        m_project->History().Clear();
        m_recovery->Adopt(copy); // kept until the project is saved or closed
        if (QFileInfo(folder).isDir())
            changeDirectory(folder);
        WriteLastProject();
        ApplyAutoSaveSettings();
        m_windows.ShowProjectName(fileNamePart(copy.ProjectPath));
    } catch (const EInternalError &) {
        m_project->ProgressBar = nullptr;
        throw;
    } catch (const EBrixError &error) {
        m_project->ProgressBar = nullptr;
        showLoadFailure(m_windows.DialogParent(), error);
        NewProject();
        return;
    }
    ShowProject();
}

void TProjectManager::ProjectClosed()
{
    m_recovery->Saved();
}

void TProjectManager::NewProject()
{
    ReplaceProject();
    m_windows.ShowProjectName(fileNamePart(fromPath(m_project->FileName)));
    ShowProject();
    AddDefaultRelationTypes();
}

void TProjectManager::AddDefaultRelationTypes()
{
    // Part of every new project rather than a step of the user's: they are added around the
    // history, which starts after them (the project counts as modified until it is saved).
    for (const char *caption : { "leads to", "consists of", "assumes" }) {
        TRelation relation = DefaultRelation;
        relation.Caption = caption;
        m_project->NewRelation(relation);
    }
    m_recovery->MarkCurrent(); // as every new project starts: nothing worth recovering
}

// --- save ----------------------------------------------------------------------------------

bool TProjectManager::SaveProject(const QString &path)
{
    TCommandScope command(this);
    const QString file = QFileInfo(path).absoluteFilePath();
    if (QFileInfo(file).absolutePath() == NewProjectFolder())
        QDir().mkpath(NewProjectFolder());
    TProgressNote progress(
        m_windows.DialogParent(), m_windows.SaveProgressPlace(), QStringLiteral("Saving data..."));
    try {
        m_project->Save(toPath(file), "7.0"); // the project file goes with the data files
        m_project->FileName = toPath(file);
        m_recovery->Saved();
        changeDirectory(QFileInfo(file).absolutePath());
        WriteLastProject();
        m_windows.ShowProjectName(fileNamePart(file));
        return true;
    } catch (const EInternalError &) {
        throw;
    } catch (const EBrixError &error) {
        progress.Close();
        DialogService::instance().message(m_windows.DialogParent(), DialogService::Icon::None,
            DialogService::Buttons::Ok, SaveFailure + failureText(error));
        return false;
    }
}

void TProjectManager::SaveBackup(const QString &path)
{
    TCommandScope command(this);
    if (path.isEmpty())
        return; // no backup file chosen and no last project to default to
    // A backup is a copy: the project keeps its name, folder, modified state, the state its
    // history takes for the saved one, and the current directory.
    const std::string fileName = m_project->FileName;
    const std::string folder = m_project->Folder;
    const bool modified = m_project->IsModified();
    const auto savedMark = m_project->History().SavedMark();
    const QString directory = QDir::currentPath();
    {
        TProgressNote progress(m_windows.DialogParent(), m_windows.SaveProgressPlace(),
            QStringLiteral("Saving backup..."));
        try {
            m_project->Save(toPath(QFileInfo(path).absoluteFilePath()), "1.0");
        } catch (const EInternalError &) {
            throw;
        } catch (const EBrixError &error) {
            progress.Close();
            DialogService::instance().message(m_windows.DialogParent(), DialogService::Icon::None,
                DialogService::Buttons::Ok, SaveFailure + failureText(error));
        }
    }
    m_project->FileName = fileName;
    m_project->Folder = folder;
    if (modified)
        m_project->SetModified(true);
    m_project->History().RestoreSavedMark(savedMark);
    QDir::setCurrent(directory);
}

bool TProjectManager::ConfirmClose()
{
    TCommandScope command(this);
    if (!m_project->IsModified())
        return true;
    const DialogService::Answer answer
        = DialogService::confirm(m_windows.DialogParent(), DialogService::Buttons::YesNoCancel,
            fromPath(m_project->FileName) + QStringLiteral(" is modified. Save before closing?"));
    switch (answer) {
    case DialogService::Answer::Yes:
        // A failed save keeps the project: closing now would lose the changes just asked about.
        return SaveProject(fromPath(m_project->FileName));
    case DialogService::Answer::No:
        return true;
    default:
        return false;
    }
}

bool TProjectManager::AskSaveAsName()
{
    TCommandScope command(this);
    const QFileInfo current(fromPath(m_project->FileName));
    DialogService::FileRequest request;
    request.filter = QStringLiteral("Brix|*.brx|Qiv|*.qiv");
    request.defaultExtension = QStringLiteral("qiv");
    request.initialFolder = ProjectFolder();
    request.fileName = current.fileName();
    // The filter of the project's own kind is chosen at first; the extension follows the filter.
    request.selectedFilter
        = current.suffix().compare(QLatin1String("qiv"), Qt::CaseInsensitive) == 0
        ? QStringLiteral("Qiv")
        : QStringLiteral("Brix");
    request.askBeforeOverwriting = true;
    const std::optional<QString> chosen
        = DialogService::instance().saveFile(m_windows.DialogParent(), request);
    if (chosen && !chosen->isEmpty()) {
        const QString file = QFileInfo(*chosen).absoluteFilePath();
        m_project->FileName = toPath(file);
        // The pictures follow the project into its new folder.
        CopyPictures(QFileInfo(file).absolutePath());
    }
    m_windows.RefreshNavigators(nullptr);
    return chosen && !chosen->isEmpty();
}

void TProjectManager::CopyPictures(const QString &folder)
{
    const QDir target(folder);
    for (int32_t i = 0; i < m_project->NoteCount(); ++i) {
        const QString picture = CodePage::toQString(m_project->Note(i)->PictureFile());
        const QFileInfo source(picture);
        if (picture.isEmpty() || !source.isFile())
            continue; // no picture or a missing file: skipped
        const QString destination = target.filePath(source.fileName());
        // Replacing a file by itself would delete the only copy.
        if (QFileInfo(destination).canonicalFilePath() == source.canonicalFilePath())
            continue;
        QFile::remove(destination);
        QFile::copy(source.absoluteFilePath(), destination);
    }
}

void TProjectManager::NotesOnNewSheet()
{
    TCommandScope command(this);
    for (int32_t i = 0; i < m_project->SheetCount(); ++i) {
        TSheetItem *sheet = m_project->Sheet(i);
        if (sheet->Caption() != "New Sheet" || sheet->PositionCount() == 0)
            continue;
        const DialogService::Answer answer
            = DialogService::instance().message(m_windows.DialogParent(),
                DialogService::Icon::Information, DialogService::Buttons::YesNoCancel,
                QStringLiteral("You have put notes on a New Sheet without changing the name of "
                               "the Sheet.\nDo you want to rename it now?"));
        if (answer == DialogService::Answer::Cancel)
            return;
        if (answer == DialogService::Answer::Yes) {
            const QString name = DialogService::instance().inputBox(m_windows.DialogParent(),
                QStringLiteral("New sheet name?"), QStringLiteral("Prompt"),
                QStringLiteral("New sheet"));
            m_project->Edits().Rename(sheet, CodePage::fromQString(name));
            m_windows.SyncSheetWindows(); // the open window's caption shows the new name at once
        }
    }
    SaveProject(fromPath(m_project->FileName));
}

// --- auto-save timers ----------------------------------------------------------------------

void TProjectManager::ApplyAutoSaveSettings()
{
    m_recovery->ApplySettings();
    if (!m_autoSaveForm)
        return;
    m_autoSaveForm->LoadStoredSettings();
    m_autoSaveForm->FillDefaults();
    const std::optional<int32_t> work = m_autoSaveForm->WorkFileInterval();
    const std::optional<int32_t> backup = m_autoSaveForm->BackupInterval();
    // Stored intervals that do not fit leave the timers as they are.
    if (work && backup) {
        SetAutoSaveInterval(*work);
        SetBackupInterval(*backup);
    }
}

void TProjectManager::ApplyInterval(QTimer *timer, int32_t &current, int32_t milliseconds)
{
    if (milliseconds == current)
        return;
    current = milliseconds;
    // A QTimer with interval 0 would fire at every pass of the loop; 0 means stopped.
    if (milliseconds <= 0) {
        timer->stop();
        return;
    }
    timer->start(milliseconds);
}

void TProjectManager::SetAutoSaveInterval(int32_t milliseconds)
{
    ApplyInterval(m_autoSaveTimer, m_autoSaveInterval, milliseconds);
}

void TProjectManager::SetBackupInterval(int32_t milliseconds)
{
    ApplyInterval(m_backupTimer, m_backupInterval, milliseconds);
}

void TProjectManager::AutoSaveTick()
{
    if (m_commandDepth > 0)
        return; // inside another command's dialog: the next tick saves
    SaveProject(fromPath(m_project->FileName));
}

void TProjectManager::BackupTick()
{
    if (m_commandDepth > 0 || !m_autoSaveForm)
        return;
    SaveBackup(m_autoSaveForm->BackupFileName());
}

// --- commands ------------------------------------------------------------------------------

void TProjectManager::New()
{
    TCommandScope command(this);
    if (DialogService::confirm(m_windows.DialogParent(), DialogService::Buttons::YesNo,
            QStringLiteral("Are you sure you want to start a new project ?"))
        != DialogService::Answer::Yes)
        return;
    if (!ConfirmClose())
        return;
    NewProject();
}

void TProjectManager::Open()
{
    TCommandScope command(this);
    DialogService::FileRequest request;
    request.filter = QStringLiteral("brix|*.brx|qiv|*.qiv");
    request.defaultExtension = QStringLiteral("qiv");
    request.initialFolder = ProjectFolder();
    if (ConfirmClose()) {
        const std::optional<QString> chosen
            = DialogService::instance().openFile(m_windows.DialogParent(), request);
        if (chosen && !chosen->isEmpty()) {
            const QString path = QFileInfo(*chosen).absoluteFilePath();
            ReplaceProject();
            OpenProject(path);
            m_recent->AddFile(path);
        }
    }
    ShowProject();
}

void TProjectManager::Reopen(const QString &path)
{
    TCommandScope command(this);
    // Unsaved changes are not dropped without asking, as Open asks too.
    if (!ConfirmClose())
        return;
    // OpenProject reports the failures of reading; what else goes wrong is a fault of the
    // program and is not hidden.
    ReplaceProject();
    OpenProject(QFileInfo(path).absoluteFilePath());
    ShowProject();
}

void TProjectManager::Save()
{
    TCommandScope command(this);
    m_windows.CommitNavigatorPage();
    m_windows.CommitNewNoteWindow();
    if (fileNamePart(fromPath(m_project->FileName)) != NonameFile) {
        NotesOnNewSheet();
    } else if (AskSaveAsName()) {
        NotesOnNewSheet();
    }
}

void TProjectManager::SaveAs()
{
    TCommandScope command(this);
    if (AskSaveAsName())
        SaveProject(fromPath(m_project->FileName));
}

void TProjectManager::Import()
{
    TCommandScope command(this);
    ImportBase = m_project->ImportBase();
    if (ConfirmClose()) {
        DialogService::FileRequest request;
        request.filter = QStringLiteral("brix|*.brx|qiv|*.qiv");
        request.defaultExtension = QStringLiteral("qiv");
        request.initialFolder = m_importFolder.isEmpty() ? ProjectFolder() : m_importFolder;
        request.fileName = m_importFileName;
        const std::optional<QString> chosen
            = DialogService::instance().openFile(m_windows.DialogParent(), request);
        if (chosen && !chosen->isEmpty()) {
            const QFileInfo file(*chosen);
            m_importFolder = file.absolutePath();
            m_importFileName = file.fileName();
            try {
                // One step that can be undone; the items read before a failure stay in it.
                m_project->Edits().Import(toPath(file.absoluteFilePath()), ImportBase);
            } catch (const EInternalError &) {
                throw;
            } catch (const EBrixError &error) {
                // The items read so far stay; the tree below shows them.
                DialogService::error(m_windows.DialogParent(), failureText(error));
            }
        }
    }
    ShowProject();
}
