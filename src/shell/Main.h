#pragma once

#include "model/ModelHost.h"
#include "model/Pools.h"
#include "properties/NoteProp.h"
#include "search/SearchHost.h"
#include "shell/ProjectManager.h"
#include "widgets/NavigatorHost.h"
#include "widgets/PropertyHost.h"
#include "widgets/SheetHost.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMdiArea;
class QMenu;
class QProgressBar;
class QTimer;
class QToolBar;
class QToolButton;
class TContainer;
class TDragNewNote;
class TDrawSheet;
class TEditKeys;
class TExpDataFrm;
class TfrmAutoSave;
class TfrmSearch;
class TNavForm;
class TQivToExcl;
class TRelationForm;
class TSheetPrp;
class TSaveLoadFrm;
class TSheetItem;
class TStartForm;
class TadpMRU;
class Tfrm_about;

/** The model's progress indicator shown on a progress bar; forgets a bar that was deleted. */
class TProgressBarIndicator : public TProgressIndicator
{
public:
    explicit TProgressBarIndicator(QProgressBar *bar);
    void SetMinimum(int value) override;
    void SetMaximum(int value) override;
    void SetPosition(int value) override;

private:
    QPointer<QProgressBar> m_bar;
};

/**
 * The main window: an MDI parent that carries every menu and tool bar and offers the services
 * the child windows call. The open project and its commands (new, open, reopen, save, save as,
 * import, the close check, automatic saving, undo and redo) belong to its project manager.
 */
class TQivMain : public QMainWindow,
                 public TItemAddedObserver,
                 public TMessageSink,
                 public TProjectWindows,
                 public TNavigatorHost,
                 public TSheetHost,
                 public TPropertyHost,
                 public TSearchHost
{
    Q_OBJECT

public:
    explicit TQivMain(QWidget *parent = nullptr);
    ~TQivMain() override;

    /** Creates the windows the main window keeps for the whole run, in their start-up order. */
    void CreateProgramWindows();
    /** Opens this project at start-up instead of the stored last one (a command-line argument). */
    void SetStartProject(const QString &path) { m_projects->SetStartProject(path); }
    /** Called with the start screen once it is shown; tests click it. */
    std::function<void(TStartForm *)> StartScreenShown;

    // ---- services for the other windows ------------------------------------------------------
    TContainer *Project() const { return m_projects->Project(); }
    /** The open project and its lifecycle. */
    TProjectManager &Projects() const { return *m_projects; }
    void RefreshNavigators(TPoolItem *item) override;
    void SyncSheetWindows() override;
    bool SheetExists(const TSheetItem *sheet) const;
    bool IsSheetOpen(const TSheetItem *sheet) override;
    void RefreshAggregationNotes();
    void CommitNavigatorPage() override;
    void FitToScreen() override;
    QString ReadLastProject() const { return m_projects->ReadLastProject(); }
    static QString NewProjectFolder() { return TProjectManager::NewProjectFolder(); }
    QMdiArea *MdiArea() const { return m_mdi; }
    QList<TNavForm *> Navigators() const;
    QList<TDrawSheet *> SheetWindows() const;
    TDrawSheet *ActiveSheetWindow() const;

    // ---- what the navigator and the sheet windows call ---------------------------------------
    QWidget *OpenSheetWindow(QWidget *owner, TContainer *project, TSheetItem *sheet) override;
    void SetDrawingSuspended(bool suspended) override;
    QList<QWidget *> MdiChildren() override;
    void BringToFront(QWidget *child) override;
    void CloseSheetWindows() override;
    void SelectZoomEntry(int index) override;
    void ShowUnlistedZoom(int32_t zoom) override;
    bool IsNavigatorOrPropertyWindow(const QObject *sourceForm) const override;
    QWidget *MainWindow() override { return this; }
    TExpDataFrm *ExportWindow() override { return m_exportWindow; }
    /**
     * A new search window for the project, placed, shown on page (0 "Global" to 3
     * "Attachments") and, when asked, with the focus in the page's first field.
     */
    TfrmSearch *Search(int page, bool focusFirstField);

    // ---- the sheet windows' own property windows ---------------------------------------------
    bool IsNoteWindowVisible(TDrawSheet *window) const override;
    void ShowNoteWindow(TDrawSheet *window, TNoteItem *note) override;
    void ShowInNoteWindow(TDrawSheet *window, TNoteItem *note) override;
    void ShowSheetWindow(TDrawSheet *window, TSheetItem *sheet) override;
    /** The sheet window's note window (one per sheet window, made on first use), or nullptr. */
    static TNotePrp *NoteWindowOf(const TDrawSheet *window);
    /** The sheet window's sheet property window, or nullptr before its first use. */
    static TSheetPrp *SheetWindowOf(const TDrawSheet *window);
    /** The note window New Note opened last, while it exists. */
    TNotePrp *NewNoteWindow() const { return m_newNoteWindow; }
    int MainClientHeight() override;
    int MainToolBarHeight() override;
    /** What a drag from the new-note panel carries; the drop target owns it. */
    TDragNewNote *CreateNewNoteDrag() const;
    /** The navigator created at program entry, or nullptr before. */
    TNavForm *Navigator() const { return m_navigator; }

    QComboBox *CB_Zoom;
    QList<QPixmap> IL_Nav;

    /** The default font of new notes' text; process-wide, set by the two font boxes. */
    static QString DefaultNoteFontName;
    static int DefaultNoteFontSize;
    /**
     * The face of new notes' text: the font box's choice, else the stored "FontNaam" when it is
     * available here, else a real default; always the face really drawn.
     */
    static QString NewNoteFontName();

    // ---- the model's messages ----------------------------------------------------------------
    void ShowMessage(const std::string &text) override;
    void ShowErrorMessage(const std::string &text) override;

    // ---- what the project manager calls ------------------------------------------------------
    QWidget *DialogParent() override { return this; }
    void ShowProjectName(const QString &fileName) override;
    void ShowProject(TContainer *project) override;
    QPoint SaveProgressPlace() override;
    void CommitNewNoteWindow() override;

    // ---- auto-save timers --------------------------------------------------------------------
    int32_t AutoSaveInterval() const { return m_projects->AutoSaveInterval(); }
    int32_t BackupInterval() const { return m_projects->BackupInterval(); }
    QTimer *trAutoSave;
    QTimer *trAutoSaveBackup;

    // ---- project commands, run by the project manager -----------------------------------------
    void StartUp();
    void OpenLastProject() { m_projects->OpenLastProject(); }
    void OpenProject(const QString &path) { m_projects->OpenProject(path); }
    /** False when the save failed (the failure has been reported). */
    bool SaveProject(const QString &path) { return m_projects->SaveProject(path); }
    void SaveBackup(const QString &path) { m_projects->SaveBackup(path); }
    bool ConfirmClose() { return m_projects->ConfirmClose(); }
    void ApplyAutoSaveSettings() { m_projects->ApplyAutoSaveSettings(); }

    void RestoreWindowGeometry();
    void StoreSettings();

    TadpMRU *adpMRU1;
    TfrmAutoSave *AutoSaveForm() const { return m_projects->AutoSaveForm(); }
    Tfrm_about *AboutBox() const { return m_about; }
    TRelationForm *RelationForm() const { return m_relations; }

    // Menu items and tool buttons, named as their handlers expect.
    QMenu *MI_Reopen;
    QMenu *MI_Window;
    QAction *MI_New, *MI_Open, *MI_Save, *MI_FileSaveAs, *MI_AutoSave, *MI_ExportToExcel, *MI_Print,
        *MI_Exit;
    QAction *MI_Undo, *MI_Redo, *MI_NewNote, *MI_NewSheet;
    QAction *MI_ExportSheet, *MI_ImportCanvas;
    QAction *MI_SearchGlobal, *MI_SearchNotes, *MI_SearchSheets, *MI_SearchAttachments, *MI_Overlap;
    QAction *MI_ZoomIn, *MI_ZoomOut, *MI_Relations;
    QAction *MI_Cascade, *MI_Tile, *MI_FitToScreen;
    QAction *MI_Contents, *MI_About;
    QAction *TB_new, *TB_Open, *TB_Save, *TB_Print, *TB_Exit, *tbImport, *tbAutoSave;
    QAction *TB_Search, *TB_Tile, *TB_Cascade, *TB_FitToScreen, *TB_Relations, *TB_NewNote,
        *TB_NewSheet;
    QAction *TB_ZoomIn, *TB_ZoomOut, *ToolButton15;
    QAction *TB_Undo, *TB_Redo;
    QWidget *PN_NewNote;
    QComboBox *cmbFont;
    QComboBox *cmbFontSize;
    QToolBar *FileBar, *MiscBar, *NewNoteBar, *ViewBar;

public slots:
    void TB_NewClick();
    void TB_OpenClick();
    void TB_SaveClick();
    void MI_FileSaveAsClick();
    void tbImportClick();
    void adpMRU1Click(const QString &path);
    void Undo();
    void Redo();
    void trAutoSaveTimer();
    void trAutoSaveBackupTimer();
    void ShowAutoSave();
    void ShowAbout();
    void ZoomIn();
    void ZoomOut();
    void CB_ZoomChange();
    void Tile();
    void Cascade();
    void Print();
    /** The active sheet window's "Export Sheet...". */
    void ExportSheet();
    /** A JSON Canvas file as a new last sheet of the project, one step; opened in a window. */
    void ImportCanvas();
    void Exit();
    void NewSheet();
    /** Hands the project to the relation type window and shows it modally. */
    void RelationTypes();
    /** Creates a note on no sheet (one step) and opens a floating note window on it. */
    void NewNote();
    void FontBoxChange();
    /** Opens a new overlap window and fills it. */
    void ShowOverlap();
    void ExportToExcel();
    void HelpContents();
    /** F1: opens the help page of the window that holds the keyboard focus. */
    void HelpForFocus();
    /** The page a widget's window names ("helpPage" on it or a parent), else the main window's. */
    QString HelpPageFor(const QWidget *widget) const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBars();
    void UpdateCommands();
    /** The Undo and Redo items name the steps they would take, or are greyed. */
    void UpdateUndoCommands();
    /** The zoom box follows the sheet window that became active. */
    void ActiveChildChanged();
    void BuildWindowList();
    void PlaceNavigator();
    /** Installs the property windows' hooks and the pool lists' window factories. */
    void InstallPropertyWindows();

    QMdiArea *m_mdi = nullptr;
    TProjectManager *m_projects;
    std::unique_ptr<TProgressBarIndicator> m_startIndicator;
    TRelationForm *m_relations = nullptr;
    Tfrm_about *m_about = nullptr;
    TSaveLoadFrm *m_saveLoadFrm = nullptr;
    TNavForm *m_navigator = nullptr;
    TExpDataFrm *m_exportWindow = nullptr;
    TEditKeys *m_editKeys = nullptr;
    bool m_startedUp = false;
    QPoint m_dragStart;
    QPointer<TNotePrp> m_newNoteWindow;
    std::unique_ptr<TQivToExcl> m_excel;
};
