/*
 * Keeps a copy of the modified project in a locked folder of its own, and finds the copies that
 * earlier runs left behind. A change starts the pause timer; that timer and the interval timer
 * both lead to WriteNow, which takes the folder, starts the write and returns, and WriteEnded
 * collects the result. Saving, switching projects or destroying the object removes the copy, while
 * Abandon leaves it on disk. The lock is held as long as the folder is in use, which is how
 * LeftBehind tells a live copy from an orphaned one.
 */
#include "shell/Recovery.h"

#include "model/Container.h"
#include "model/Errors.h"
#include "platform/Settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <limits>

namespace fs = std::filesystem;

namespace {

const QString OriginFile = QStringLiteral("origin");
const QString LockFile = QStringLiteral("lock");

std::string toPath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

/** A lock that a program killed long ago leaves stale, and one that is alive never is. */
std::unique_ptr<QLockFile> makeLock(const QString &folder)
{
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(LockFile));
    // Zero turns off expiry by age; with QLockFile's default of 30 seconds, a long session's lock
    // could be taken from it.
    lock->setStaleLockTime(0);
    return lock;
}

/** The project's real path, as the folder records it; empty when it records none. */
QString readOrigin(const QString &folder)
{
    QFile file(QDir(folder).filePath(OriginFile));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QFile::decodeName(file.readAll().trimmed());
}

// Empty when the time cannot be read, as for a file that does not exist; the error code keeps this
// from throwing.
std::optional<fs::file_time_type> modified(const QString &path)
{
    std::error_code ec;
    const auto time = fs::last_write_time(toPath(path), ec);
    if (ec)
        return std::nullopt;
    return time;
}

} // namespace

QString TRecovery::Root()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("recovery"));
}

// The readable part is for people, the hash of the whole path keeps equal names in different
// folders apart. "/home/me/plan A.v2.x" gives "plan_A_v2-" and 16 hex digits.
QString TRecovery::FolderFor(const QString &projectPath)
{
    const QString path = QFileInfo(projectPath).absoluteFilePath();
    QString name = QFileInfo(path).completeBaseName().left(40);
    for (QChar &c : name) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    }
    const QByteArray hash
        = QCryptographicHash::hash(QFile::encodeName(path), QCryptographicHash::Sha1).toHex();
    return QDir(Root()).filePath(name + QLatin1Char('-') + QString::fromLatin1(hash.left(16)));
}

std::vector<TRecovery::TCopy> TRecovery::LeftBehind()
{
    struct TFound
    {
        TCopy copy;
        fs::file_time_type time;
    };
    std::vector<TFound> found;
    const QDir root(Root());
    for (const QString &name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString folder = root.filePath(name);
        const QString origin = readOrigin(folder);
        if (origin.isEmpty())
            continue;
        // Held until the end of this pass, so no other program takes the folder during the
        // recovery below; it is free again when the list is returned, and Adopt must lock it anew.
        auto lock = makeLock(folder);
        if (!lock->tryLock(0))
            continue; // a running program's copy
        TCopy copy { folder, origin, QDir(folder).filePath(QFileInfo(origin).fileName()) };
        try {
            TContainer::Recover(toPath(copy.CopyFile));
        } catch (const EInternalError &) {
            throw;
        } catch (const EBrixError &) {
            continue; // its journal cannot be carried out: nothing whole to offer
        }
        const auto copyTime = modified(copy.CopyFile);
        if (!copyTime)
            continue; // cut short before its first copy was whole
        const auto projectTime = modified(origin);
        // Equal times count as saved. A project file that is gone has no time, so its copy is
        // still offered.
        if (projectTime && *projectTime >= *copyTime)
            continue; // the project was saved after it
        found.push_back({ copy, *copyTime });
    }
    // Newest first; copies of the same time keep the folder name order of the listing.
    std::stable_sort(found.begin(), found.end(),
        [](const TFound &a, const TFound &b) { return a.time > b.time; });
    std::vector<TCopy> copies;
    for (const TFound &f : found)
        copies.push_back(f.copy);
    return copies;
}

void TRecovery::Discard(const TCopy &copy)
{
    QDir(copy.Folder).removeRecursively();
}

TRecovery::TRecovery(QObject *parent)
    : QObject(parent)
    , m_interval(new QTimer(this))
    , m_pause(new QTimer(this))
{
    m_pause->setSingleShot(true);
    m_pause->setInterval(kPauseMilliseconds);
    connect(m_pause, &QTimer::timeout, this, &TRecovery::WriteNow);
    connect(m_interval, &QTimer::timeout, this, &TRecovery::WriteNow);
    ApplySettings();
}

TRecovery::~TRecovery()
{
    RemoveCopy();
    if (m_project)
        m_project->RemoveObserver(this);
}

void TRecovery::ApplySettings()
{
    constexpr int32_t kMinute = 60000;
    // The upper limit is 35791 minutes, the most whose milliseconds fit in 32 bits. Zero or less
    // stops only the interval timer; the pause timer still leads to copies.
    const int32_t minutes
        = std::clamp(Settings().readInteger(QStringLiteral("RecoveryMinutes")).value_or(2), 0,
            std::numeric_limits<int32_t>::max() / kMinute);
    if (minutes == 0) {
        m_interval->stop();
        return;
    }
    // An unchanged interval is left running, since a restart would put off the next tick.
    if (!m_interval->isActive() || m_interval->interval() != minutes * kMinute)
        m_interval->start(minutes * kMinute);
}

void TRecovery::SetProject(TContainer *project)
{
    // Goes first, while the folder still belongs to the former project.
    RemoveCopy();
    if (m_project)
        m_project->RemoveObserver(this);
    m_project = project;
    if (m_project)
        m_project->AddObserver(this);
    m_changed = false;
}

void TRecovery::MarkCurrent()
{
    m_changed = false;
    m_pause->stop();
}

void TRecovery::Saved()
{
    RemoveCopy();
    MarkCurrent();
}

// Takes over the folder with the copy in it and writes nothing: the copy stays as it is until a
// later write, a save or a change of project.
void TRecovery::Adopt(const TCopy &copy)
{
    RemoveCopy();
    TakeFolder(copy.Folder, copy.ProjectPath);
    MarkCurrent();
}

void TRecovery::SetActive(bool active)
{
    // Changes made while inactive are only remembered in m_changed; activation starts the pause
    // for them.
    m_active = active;
    if (m_active && m_changed)
        m_pause->start();
}

void TRecovery::ProjectReset(TResetReason reason)
{
    switch (reason) {
    case TResetReason::Released:
        m_project = nullptr; // it is going: nothing to let go of
        break;
    case TResetReason::Opened:
        MarkCurrent();
        break;
    case TResetReason::Imported:
        NoteChange();
        break;
    }
}

// Under steady changes the pause never runs out, and the interval timer does the writing instead.
void TRecovery::NoteChange()
{
    m_changed = true;
    if (m_active)
        m_pause->start(); // restarted by every change: the copy waits for a pause
}

QString TRecovery::ProjectPath() const
{
    return QFileInfo(QFile::decodeName(QByteArray::fromStdString(m_project->FileName)))
        .absoluteFilePath();
}

void TRecovery::WriteNow()
{
    if (!m_active || !m_project || !m_changed || !m_project->IsModified())
        return;
    // The pause is started again rather than the tick dropped, so the copy follows soon after the
    // work ends.
    if (Busy && Busy()) {
        m_pause->start();
        return;
    }
    if (Writing()) {
        m_again = true;
        return;
    }
    const QString path = ProjectPath();
    const QString folder = FolderFor(path);
    if (!TakeFolder(folder, path))
        return; // another program has this project open and keeps its copy
    // Cleared before the write starts, so that a change made while it runs sets it again and is
    // not lost.
    m_changed = false;
    try {
        m_copy.Start(*m_project, toPath(QDir(folder).filePath(QFileInfo(path).fileName())), "7.0");
    } catch (const EInternalError &) {
        throw;
    } catch (const EBrixError &) {
        m_changed = true; // no child could be made: the next tick tries again
        return;
    }
    m_notifier = new QSocketNotifier(m_copy.Descriptor(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TRecovery::WriteEnded);
}

// Blocks until a running write ends and returns its report, empty on success or when nothing was
// running. The notifier goes first so that WriteEnded does not collect the same write; Written is
// not called here.
std::string TRecovery::WaitForWrite()
{
    if (!Writing())
        return {};
    delete m_notifier;
    m_notifier = nullptr;
    const std::string report = m_copy.Wait();
    if (!report.empty())
        m_changed = true;
    return report;
}

void TRecovery::WriteEnded()
{
    // Called by the notifier itself: it goes once the call is over.
    m_notifier->setEnabled(false);
    m_notifier->deleteLater();
    m_notifier = nullptr;
    const std::string report = m_copy.Wait();
    if (!report.empty())
        m_changed = true; // not written: the next tick tries again
    if (Written)
        Written(report);
    // A tick came during the write; WriteNow repeats its own checks, so nothing is written if
    // nothing changed since.
    if (m_again) {
        m_again = false;
        WriteNow();
    }
}

// Makes the folder this object's own: lock first, then the origin file, and the members only once
// both succeeded. On a failure the local lock is released as it goes out of scope, and m_folder
// stays empty.
bool TRecovery::TakeFolder(const QString &folder, const QString &projectPath)
{
    if (m_folder == folder && m_lock)
        return true;
    RemoveCopy(); // the copy of the project's former name
    if (!QDir().mkpath(folder))
        return false;
    auto lock = makeLock(folder);
    if (!lock->tryLock(0))
        return false;
    // Replaced as a whole on commit, so a crash cannot leave half a path for readOrigin.
    QSaveFile origin(QDir(folder).filePath(OriginFile));
    if (!origin.open(QIODevice::WriteOnly) || origin.write(QFile::encodeName(projectPath)) < 0
        || !origin.commit())
        return false;
    m_lock = std::move(lock);
    m_folder = folder;
    return true;
}

// Lets a running write finish, then unlocks the folder but keeps its files, so that LeftBehind can
// find them.
void TRecovery::Abandon()
{
    WaitForWrite();
    m_lock.reset();
    m_folder.clear();
}

void TRecovery::RemoveCopy()
{
    // The notifier and the write end before the folder is removed, so no late WriteEnded follows.
    delete m_notifier;
    m_notifier = nullptr;
    m_copy.Cancel();
    m_again = false;
    // Needed before the removal: a QDir made from an empty path means the current directory, which
    // would be deleted with all it holds.
    if (m_folder.isEmpty())
        return;
    m_lock.reset();
    QDir(m_folder).removeRecursively();
    m_folder.clear();
}
