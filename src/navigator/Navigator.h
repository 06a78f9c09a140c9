#pragma once

#include "navigator/NavTree.h"
#include "navigator/NavTreeView.h"
#include "widgets/ItemRef.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QAction;
class QMenu;
class QSplitter;
class QStackedWidget;
class QToolBar;
class QTimer;
class QToolButton;
class TAttachPoolPrp;
class TNavCommands;
class TNavOverlap;
class TOverLp;
class TNavPages;
class TAttachPrp;
class TContainer;
class TNotePrp;
class TSheetPrp;
class TContainerPrp;
class TNavForm;
class TNavigatorHost;
class TNotePoolPrp;
class TPoolItem;
class TPropertyFrm;
class TSheetPoolPrp;

/**
 * The navigator: the project tree with its tool bar on the left, the property page of the selected
 * node on the right. From here the user creates, renames, deletes, sorts and drags sheets, notes
 * and attachments and opens sheets. One exists for the life of the main window, as an MDI child
 * that refuses to close.
 *
 * The navigator's registrations point into the project given last: hand it the new project with
 * SetProject before the old one is changed again (releasing the old one is fine).
 */
class TNavForm : public QWidget
{
    Q_OBJECT

public:
    explicit TNavForm(TNavigatorHost *host, QWidget *parent = nullptr);
    ~TNavForm() override;

    TContainer *Project = nullptr;
    std::unique_ptr<TNavTree> Tree;
    /** Keeps Tree in step with Project through its change notices. */
    std::unique_ptr<TNavFollower> Follower;
    /** What the tool bar, the menu, the keys and the drops do. */
    std::unique_ptr<TNavCommands> Commands;
    /** The property panel's pages. */
    std::unique_ptr<TNavPages> Pages;
    bool PropertiesVisible = true;
    int PropertiesWidth = 0;
    TItemRef LastShown;
    TNavTreeNode *CurrentNode = nullptr;
    /** The overlap window made last, while it exists. */
    QPointer<TOverLp> OverlapWindow;
    /** 0, or 1, 2, 3 after a chronological sort of "Attachments", "Notes", "Sheets". */
    static int SortMode;

    // ---- controls ----------------------------------------------------------------------------
    QWidget *Panel1 = nullptr;
    QToolBar *TB_Navigator = nullptr;
    QToolButton *TB_NewSheet = nullptr;
    QToolButton *TB_NewNote = nullptr;
    QToolButton *TB_NewAttach = nullptr;
    QToolButton *TB_OpenActiveSheet = nullptr;
    QToolButton *btn_toggleprop = nullptr;
    QToolButton *ToolButton2 = nullptr;
    TNavTreeView *TV_Container = nullptr;
    QSplitter *Splitter1 = nullptr;
    QWidget *Panel2 = nullptr;
    QStackedWidget *PC_Property = nullptr;
    QMenu *TV_PopUp = nullptr;
    QAction *MI_Delete = nullptr;
    QAction *MI_Open = nullptr;
    QAction *MI_OpenSeparator = nullptr;
    QAction *MI_CollapseAll = nullptr;
    QAction *MI_ChangeName = nullptr;
    QAction *MI_SortAttachmentsChronologically = nullptr;
    QAction *MI_SortAttachmentsAlphabetically = nullptr;
    QAction *MI_SortNotesChronologically = nullptr;
    QAction *MI_SortNotesAlphabetically = nullptr;
    QAction *MI_SortSheetsChronologically = nullptr;
    QAction *MI_SortSheetsAlphabetically = nullptr;
    QAction *MI_ShowHidePanel = nullptr;

    /** The embedded property windows, pages 0 to 6. */
    TContainerPrp *ProjectPage = nullptr;
    TSheetPoolPrp *SheetPoolPage = nullptr;
    TNotePoolPrp *NotePoolPage = nullptr;
    TAttachPoolPrp *AttachPoolPage = nullptr;
    TSheetPrp *SheetPage = nullptr;
    TNotePrp *NotePage = nullptr;
    TAttachPrp *AttachPage = nullptr;
    TPropertyFrm *Page(int index) const;

    // ---- operations --------------------------------------------------------------------------
    void SetProject(TContainer *project);
    /**
     * Adds the node of a new item, shows the selected node's page again and sets the buttons and
     * the menu, may sync. A new item comes while the change that made it is still being written:
     * the page waits until that is over, as after every change notice.
     */
    void Refresh(TPoolItem *item, bool syncSheets);
    /**
     * Shows the node's page again (Refresh), keeping the page's own state; chosen (the user
     * clicked the node or moved onto it) shows the node's item as selecting it does.
     */
    void ShowProperties(TNavTreeNode *node, bool chosen = false);
    void UpdateButtons(TNavTreeNode *node);
    void UpdateMenu(TNavTreeNode *node);
    /** Writes the selected item's page back into its item. */
    void CommitProperties();
    bool PropertiesShown() const { return PropertiesVisible; }
    void btn_togglepropClick();
    void TB_NewSheetClick();
    void TB_NewNoteClick();
    void TB_NewAttachClick();
    void OpenSelected();
    void ChangeName();
    void CollapseAll();
    void Delete();
    void DeleteSelected();
    void SortAlphabetically(const QString &group);
    void SortChronologically(const QString &group, int mode);
    void ShowHelp();
    /**
     * Makes a new overlap window, owned here, as OverlapWindow (an earlier one stays open), placed
     * where the settings say or else at its design bounds; a top of 0 docks it to the right edge
     * of mainWindow, as high as it.
     */
    TOverLp *RecreateOverLp(QWidget *mainWindow);
    /** Adds the captions the compared sheets share to OverlapWindow's note list. */
    void OvlapLoop();
    /** The drag object for OverlapWindow's selected note entries, or nullptr. */
    QMimeData *OvlpSheetStartDrag2();
    /** The tree panel's width (Fit to screen sets it to 240). */
    void SetTreePanelWidth(int width);
    int TreePanelWidth() const;

    /** The selected node, or nullptr. */
    TNavTreeNode *SelectedNode() const;
    /** The geometry the window has when not maximised, from the main window's sizes. */
    static QRect RestoredGeometry(int mainClientWidth, int mainClientHeight, int toolBarRowHeight);

    // ---- tree events (public for the tree view and tests) -----------------------------------
    bool AcceptsDrop(const QMimeData *data, TNavTreeNode *target) const;
    void DropOn(const QMimeData *data, TNavTreeNode *target);
    void CaptionEdited(TNavTreeNode *node, const QString &text);
    void TreeKeyPressed(int key, Qt::KeyboardModifiers modifiers, bool &handled);
    void TreeArrowReleased();
    void TreeFocused();
    void PopUpAboutToShow();

    // ---- for the commands --------------------------------------------------------------------
    /** Selects the node and opens its caption for editing. */
    void SelectAndEdit(TNavTreeNode *node);
    void SetCaptionsEditable(bool editable) { m_captionsEditable = editable; }
    void SetAutoExpand(bool on) { m_autoExpand = on; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildControls();
    void BuildMenu();
    void NodeExpanded(TNavTreeNode *node);
    /**
     * After every change notice: the selected node's page, buttons and menu read the project
     * again once the change is over (ShowAgainNow), for any number of notices once.
     */
    void ProjectChanged();
    /** What a pending ProjectChanged asked for, at once; chosen as for ShowProperties. */
    void ShowAgainNow(bool chosen = false);
    QWidget *Frame();
    void ResizeFrameBy(int dx);

    TNavigatorHost *m_host;
    QTimer *m_showAgain = nullptr; // pending while a change has not been shown yet
    std::unique_ptr<TNavOverlap> m_overlap;
    bool m_captionsEditable = false;
    bool m_autoExpand = false;
    int m_treeWidth = 250; // the tree panel's width while the property panel is hidden
};
