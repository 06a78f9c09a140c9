#pragma once

#include "autosave/AutoSave.h"
#include "model/Pools.h"
#include "shell/Recovery.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <memory>

class QMenu;
class QTimer;
class QWidget;
class TContainer;
class TItemAddedObserver;
class TMessageSink;
class TPoolItem;
class TProgressIndicator;
class TRecovery;
class TadpMRU;
class TfrmAutoSave;

/**
 * What the project manager needs from the window that shows the project: where its dialogs
 * belong, the title, and the windows that show the project's contents.
 */
class TProjectWindows
{
public:
    virtual ~TProjectWindows() = default;
    virtual QWidget *DialogParent() = 0;
    /** The title names the project file: "Brix - " + its file name. */
    virtual void ShowProjectName(const QString &fileName) = 0;
    /** The navigators take this project (a new one, or one whose items all changed). */
    virtual void ShowProject(TContainer *project) = 0;
    virtual void SyncSheetWindows() = 0;
    virtual void RefreshNavigators(TPoolItem *item) = 0;
    /** Writes what the visible property pages hold back into their items. */
    virtual void CommitNavigatorPage() = 0;
    /** Writes what the stand-alone note window of New Note holds back into its note. */
    virtual void CommitNewNoteWindow() = 0;
    /** The screen point where the save progress note's top left corner goes. */
    virtual QPoint SaveProgressPlace() = 0;
};

/**
 * Owns the one open project and its lifecycle: new, open, reopen, save, save as, backup, import,
 * the close check, the two automatic-save timers, the recent-projects list, "LastProject", and
 * the undo and redo of its history. The main window only places the commands that call it.
 */
class TProjectManager : public QObject, public TAutoSaveTimers
{
    Q_OBJECT

public:
    TProjectManager(TProjectWindows &windows, TItemAddedObserver *itemObserver,
        TMessageSink *messages, QObject *parent = nullptr);
    ~TProjectManager() override;

    TContainer *Project() const { return m_project.get(); }
    /** Where projects that were never saved live: "My Brix files" in the documents folder. */
    static QString NewProjectFolder();
    /** Where the open and save choosers start: the open project's folder. */
    QString ProjectFolder() const;
    QString ReadLastProject() const;

    /** The recent-projects list shows its entries under this menu. */
    void SetRecentMenu(QMenu *menu);
    TadpMRU *RecentList() const { return m_recent; }
    /** The settings window whose fields give the timers' intervals and the backup file. */
    void SetAutoSaveForm(TfrmAutoSave *form) { m_autoSaveForm = form; }
    TfrmAutoSave *AutoSaveForm() const { return m_autoSaveForm; }
    /** The indicator the loader advances (the start screen's bar), or nullptr. */
    void SetStartProgress(TProgressIndicator *progress) { m_startProgress = progress; }
    /** Opens this project at start-up instead of the stored last one (a command-line argument). */
    void SetStartProject(const QString &path) { m_startProject = path; }

    /** The recovery copy of the open project. */
    TRecovery *Recovery() const { return m_recovery; }

    // ---- the steps the commands are made of --------------------------------------------------
    /** Offers the recovery copies left behind first; opens the last project unless one is taken. */
    void OpenLastProject();
    /**
     * Asks about each recovery copy left behind, newest first: "&Recover" opens it as the project
     * (and ends the questions), "&Discard" removes it, "&Later" keeps it for the next start.
     * True when a copy was taken.
     */
    bool OfferRecovery();
    /** The program is leaving with the project closed (after ConfirmClose). */
    void ProjectClosed();
    void OpenProject(const QString &path);
    /** False when the save failed (the failure has been reported). */
    bool SaveProject(const QString &path);
    void SaveBackup(const QString &path);
    void WriteLastProject();
    bool ConfirmClose();
    bool AskSaveAsName();
    void AddDefaultRelationTypes();
    void ApplyAutoSaveSettings();
    void NotesOnNewSheet();
    /** The counts taken before the last import. */
    TImportBase ImportBase;

    // ---- commands ----------------------------------------------------------------------------
    void New();
    void Open();
    void Reopen(const QString &path);
    void Save();
    void SaveAs();
    void Import();
    /** Undo and Redo of the project's last step; the windows show the state they leave. */
    void Undo();
    void Redo();

    // ---- auto-save timers --------------------------------------------------------------------
    void SetAutoSaveInterval(int32_t milliseconds) override;
    void SetBackupInterval(int32_t milliseconds) override;
    QString ProjectFileName() const override;
    int32_t AutoSaveInterval() const { return m_autoSaveInterval; }
    int32_t BackupInterval() const { return m_backupInterval; }
    void AutoSaveTick();
    void BackupTick();
    QTimer *AutoSaveTimer() const { return m_autoSaveTimer; }
    QTimer *BackupTimer() const { return m_backupTimer; }

signals:
    /** The open project's history changed, or another project took its place. */
    void HistoryChanged();

private:
    /** Marks a command in progress so that a timer firing inside one of its dialogs waits. */
    class TCommandScope;

    void ReplaceProject();
    void NewProject();
    /** Opens a recovery copy as the project: its own name and folder, marked modified. */
    void RecoverProject(const TRecovery::TCopy &copy);
    void ShowProject();
    void ApplyHistoryLimits();
    void CopyPictures(const QString &folder);
    void AfterHistoryStep();
    static void ApplyInterval(QTimer *timer, int32_t &current, int32_t milliseconds);

    TProjectWindows &m_windows;
    TItemAddedObserver *m_itemObserver;
    TMessageSink *m_messages;
    TRecovery *m_recovery;
    std::unique_ptr<TContainer> m_project;
    TadpMRU *m_recent;
    QPointer<TfrmAutoSave> m_autoSaveForm;
    TProgressIndicator *m_startProgress = nullptr;
    QString m_startProject;
    QTimer *m_autoSaveTimer;
    QTimer *m_backupTimer;
    int32_t m_autoSaveInterval = 1800000;
    int32_t m_backupInterval = 1800000;
    int m_commandDepth = 0;
    QString m_importFolder;
    QString m_importFileName;
};
