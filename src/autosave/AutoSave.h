#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <optional>

class QGroupBox;
class QLineEdit;
class QPushButton;

/** The two timers the settings window sets: the work-file save and the backup. */
class TAutoSaveTimers
{
public:
    virtual ~TAutoSaveTimers() = default;
    virtual void SetAutoSaveInterval(int32_t milliseconds) = 0;
    virtual void SetBackupInterval(int32_t milliseconds) = 0;
    /** The open project's file; empty when the owner does not know one (the last project then). */
    virtual QString ProjectFileName() const { return {}; }
};

/**
 * hours * 3,600,000 + minutes * 60,000 from the two decimal texts. None when a text is no
 * non-negative integer or the sum does not fit a 32-bit signed integer: such a setting would
 * wrap to a wrong or negative interval, so it is refused and the timers keep their intervals.
 */
std::optional<int32_t> AutoSaveInterval(const QString &hours, const QString &minutes);

/**
 * The settings window for the automatic save of the project and its backup copy: two intervals
 * and the backup file, stored as strings under the program's settings key. One instance lives for
 * the whole run and is shown without blocking.
 */
class TfrmAutoSave : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmAutoSave(TAutoSaveTimers *timers, QWidget *parent = nullptr);

    /**
     * The project file := the open project (it is shown for information and always follows it);
     * each empty time field := "0". An empty backup file field stays empty: the backups then
     * follow the open project.
     */
    void FillDefaults();
    /**
     * FillDefaults, store the six values, set both timer intervals. False (nothing stored, the
     * timers unchanged, the user told) when an interval does not fit.
     */
    bool ApplySettings();
    /** Puts the stored values that exist into their fields (the project file excepted). */
    void LoadStoredSettings();

    std::optional<int32_t> WorkFileInterval() const;
    std::optional<int32_t> BackupInterval() const;
    /**
     * Where the backup timer writes, read at each tick: the open project's own file when no
     * backup file was chosen; the chosen file while the project it was chosen for is open; for
     * any other project a file of that project's name in the chosen file's folder, so that one
     * project's backup never overwrites another's.
     */
    QString BackupFileName() const;

    QLineEdit *edLocateWorkFiles;
    QLineEdit *edWorkFileAutoSaveHours;
    QLineEdit *edWorkFileAutoSaveMinutes;
    QLineEdit *edLocateBackupWorkFiles;
    QLineEdit *edBackupWorkFileAutoSaveHours;
    QLineEdit *edBackupWorkFileAutoSaveMinutes;
    QPushButton *btnLocateBackupWorkfiles;
    QPushButton *btnSetAutoSave;
    QPushButton *bnAutoSaveFinish;
    QPushButton *btnHelp;

public slots:
    void btnLocateBackupWorkfilesClick();
    void btnSetAutoSaveClick();
    void btnHelpClick();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QString LastProject();
    QString OpenProject() const;
    void BackupFileChosen();

    TAutoSaveTimers *m_timers;
    QString m_chosenBackupFile; // what the chooser returned last; kept over a cancel
    QString m_backupChosenFor; // the project open when the backup file was chosen, or empty
};
