#pragma once

#include "model/BackgroundCopy.h"
#include "model/ChangeNotices.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QLockFile;
class QSocketNotifier;
class QTimer;
class TContainer;

/**
 * The recovery copy of the open project. While the project has changes not yet saved, a copy of
 * it is written every few minutes (setting "RecoveryMinutes", 2 unless set; 0 writes only after
 * pauses) and after a pause in editing, into the user's state folder
 * (AppLocalDataLocation/recovery), one folder per project, never into the project's own folder.
 * The copy is written by a child process (TBackgroundCopy) with the commit a save uses, so the
 * program does not wait for it and a write cut short leaves the previous copy whole. A clean
 * save, closing the project and leaving the program remove it.
 *
 * A folder holds the copy under the project's own file name, a file "origin" with the project's
 * real path, and a lock held by the program writing it, so that a second program running at the
 * same time does not take a copy that is still in use for one left behind.
 */
class TRecovery : public QObject, private TChangeObserver
{
public:
    /** A copy left behind by a program that ended without closing its project. */
    struct TCopy
    {
        QString Folder;
        /** The project it is a copy of, as it was named when the copy was written. */
        QString ProjectPath;
        /** The copy's own project file, to read it from. */
        QString CopyFile;
    };

    /** The folder of every project's recovery copy. */
    static QString Root();
    /** The folder of one project's copy: named after the project, and its path, to tell apart. */
    static QString FolderFor(const QString &projectPath);
    /**
     * The copies left behind that are newer than their projects, newest first. Copies that a
     * running program is writing are not among them; leftovers of a write cut short are cleared
     * up first.
     */
    static std::vector<TCopy> LeftBehind();
    /** Removes a copy left behind. */
    static void Discard(const TCopy &copy);

    explicit TRecovery(QObject *parent = nullptr);
    /** Leaving the program: the copy goes. */
    ~TRecovery() override;

    /** Follows this project from now on; the copy of the one before goes with it. */
    void SetProject(TContainer *project);
    /** The project's state needs no copy (as saved, or as every new project starts). */
    void MarkCurrent();
    /** The project was saved: its copy goes. */
    void Saved();
    /**
     * The project was read from this copy left behind: it becomes the project's own, and stays
     * until the project is saved or closed.
     */
    void Adopt(const TCopy &copy);
    /** Writing stops while false (the start-up's questions are asked with it off). */
    void SetActive(bool active);
    /** Reads the interval from the settings. */
    void ApplySettings();
    /**
     * Lets go of the copy and leaves it where it is, as a program that is killed does: for tests
     * of what the next start finds.
     */
    void Abandon();
    /** Writes the copy now, when the project has changes not yet saved and not yet copied. */
    void WriteNow();

    bool Writing() const { return m_copy.Running(); }
    /** Waits for a write under way to end; answers its report ("" when it was written). */
    std::string WaitForWrite();
    /** While it answers true (a command waits for a dialog), copies wait for the next pause. */
    std::function<bool()> Busy;
    /** Called after every write that ended, with its report. */
    std::function<void(const std::string &report)> Written;
    /** The folder of the copy this program keeps, empty when none. */
    QString CopyFolder() const { return m_folder; }

    QTimer *IntervalTimer() const { return m_interval; }
    QTimer *PauseTimer() const { return m_pause; }
    /** How long editing rests before a copy is written. */
    static constexpr int kPauseMilliseconds = 5000;

private:
    void ItemsAdded(std::span<TPoolItem *const>) override { NoteChange(); }
    void ItemsChanged(std::span<TPoolItem *const>) override { NoteChange(); }
    void ItemsDeleted(std::span<TPoolItem *const>) override { NoteChange(); }
    void ProjectReset(TResetReason reason) override;

    void NoteChange();
    void WriteEnded();
    bool TakeFolder(const QString &folder, const QString &projectPath);
    void RemoveCopy();
    QString ProjectPath() const;

    TContainer *m_project = nullptr;
    TBackgroundCopy m_copy;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_interval;
    QTimer *m_pause;
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    bool m_active = true;
    bool m_changed = false; // changes the copy does not hold yet
    bool m_again = false; // changes came while a write was under way
};
