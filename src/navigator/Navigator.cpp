/*
 * Runs the navigator window: a toolbar and tree on the left, a stack of property pages on the
 * right, and the logic that keeps pages, buttons and menu in step with the selected node. A click
 * or the release of an arrow key refreshes them at once through ShowAgainNow, while a change
 * notice from the project starts a zero-length timer that ends in the same function. Commands on
 * items are passed to TNavCommands and the overlap windows to TNavOverlap. A node's children are
 * filled in when it is expanded. Building and teardown follow a fixed order, because the tree, the
 * follower and the pages hold callbacks into the form.
 */
#include "navigator/Navigator.h"

#include "model/Container.h"
#include "navigator/NavCommands.h"
#include "navigator/NavOverlap.h"
#include "navigator/NavPages.h"
#include "platform/Help.h"
#include "platform/Settings.h"
#include "properties/NoteProp.h"
#include "properties/PropertyForm.h"
#include "widgets/NavIcons.h"
#include "widgets/NavigatorHost.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

int TNavForm::SortMode = 0;

namespace {

constexpr int kSplitterWidth = 6;
constexpr int kTreePanelWidth = 250;
// Least width the property panel gets when it is shown again; the splitter handle is not counted
// in it.
constexpr int kMinPropertiesWidth = 349;

} // namespace

// ---- TNavForm ------------------------------------------------------------------------------

TNavForm::TNavForm(TNavigatorHost *host, QWidget *parent)
    : QWidget(parent)
    , Tree(std::make_unique<TNavTree>())
    , Follower(std::make_unique<TNavFollower>(*Tree))
    , Commands(std::make_unique<TNavCommands>(*this, host))
    , m_host(host)
    , m_overlap(std::make_unique<TNavOverlap>(*this))
{
    setObjectName(QStringLiteral("NavForm"));
    // The page is shown again once the change is over: a notice is raised while windows are
    // still writing (a page's own commit among them), and the page must not be loaded over
    // what is still to be written, nor jump back from where the user took it.
    m_showAgain = new QTimer(this);
    // An interval of zero fires once control is back in the event loop. Starting a running timer
    // restarts it, so ten notices in a row lead to one refresh.
    m_showAgain->setSingleShot(true);
    m_showAgain->setInterval(0);
    connect(m_showAgain, &QTimer::timeout, this, [this] { ShowAgainNow(); });
    Follower->Changed = [this] { ProjectChanged(); };
    Follower->Released = [this] {
        // The pending refresh is stopped first, so it cannot run after the project is gone.
        // LastShown and the pages then drop what they remember of its items.
        m_showAgain->stop();
        Project = nullptr;
        LastShown = TItemRef();
        Pages->Forget();
    };
    // The controls come first because Page() below reads the Pages object made there. The menu
    // must exist before the tree is first filled, since the handler for a changed current node
    // uses MI_ChangeName.
    BuildControls();
    BuildMenu();
    // Page() returns nullptr past the last page, which ends the loop. If a refresh is still
    // pending when a page is about to commit, it runs first, so the page does not write back
    // values older than the project's.
    for (int i = 0; TPropertyFrm *page = Page(i); ++i)
        page->BeforeCommit = [this] {
            if (m_showAgain->isActive())
                ShowAgainNow();
        };
    // CurrentNode is a plain pointer; clearing it here keeps it from outliving its node.
    Tree->NodeDestroyed = [this](TNavTreeNode *node) {
        if (CurrentNode == node)
            CurrentNode = nullptr;
    };
}

TNavForm::~TNavForm()
{
    // The pages commit as they go: what they write back is what the project holds now.
    if (m_showAgain->isActive())
        ShowAgainNow();
    // The pages are child widgets and are destroyed after this destructor's body, when the form's
    // own members are gone. A commit at that point must not call back into the form.
    for (int i = 0; TPropertyFrm *page = Page(i); ++i)
        page->BeforeCommit = nullptr;
    // The overlap windows call back into the navigator; they go before it does.
    qDeleteAll(findChildren<TOverLp *>(Qt::FindDirectChildrenOnly));
    // The follower was built on a reference to the tree, so it is destroyed before the tree.
    Follower.reset();
    // The tree view goes with the window's children; the tree model must not hear of it.
    Tree.reset();
}

void TNavForm::BuildControls()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(kSplitterWidth);
    Splitter1->setChildrenCollapsible(false);
    layout->addWidget(Splitter1);

    Panel1 = new QWidget(Splitter1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *left = new QVBoxLayout(Panel1);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    TB_Navigator = new QToolBar(Panel1);
    TB_Navigator->setObjectName(QStringLiteral("TB_Navigator"));
    TB_Navigator->setIconSize(QSize(16, 16));
    auto addButton = [this](const char *name, const QString &hint, int image) {
        auto *button = new QToolButton(TB_Navigator);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoRaise(true);
        button->setToolTip(hint);
        button->setIcon(NavIcons::Icon(image));
        TB_Navigator->addWidget(button);
        return button;
    };
    TB_NewSheet = addButton("TB_NewSheet", QStringLiteral("New Sheet"), NavIcons::Sheet);
    TB_NewNote = addButton("TB_NewNote", QStringLiteral("New Note"), NavIcons::Note);
    TB_NewAttach
        = addButton("TB_NewAttach", QStringLiteral("New Attachment"), NavIcons::Attachment);
    TB_Navigator->addSeparator();
    TB_OpenActiveSheet
        = addButton("TB_OpenActiveSheet", QStringLiteral("Open active sheet"), NavIcons::OpenSheet);
    // Stays disabled until UpdateButtons finds a sheet selected.
    TB_OpenActiveSheet->setEnabled(false);
    TB_Navigator->addSeparator();
    btn_toggleprop = addButton(
        "btn_toggleprop", QStringLiteral("Show / Hide Properties"), NavIcons::HideProperties);
    ToolButton2 = addButton("ToolButton2", QString(), NavIcons::HelpPage);
    left->addWidget(TB_Navigator);

    // The constructor's argument serves both as parent and as the form to call. Moving the view
    // into Panel1 changes the parent and leaves the form pointer as it was.
    TV_Container = new TNavTreeView(this);
    TV_Container->setParent(Panel1);
    // A view does not take ownership of its delegate; the form, given as parent, deletes it.
    TV_Container->setItemDelegate(new TNavCaptionDelegate(this));
    left->addWidget(TV_Container, 1);

    Panel2 = new QWidget(Splitter1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *right = new QVBoxLayout(Panel2);
    right->setContentsMargins(0, 0, 0, 0);
    PC_Property = new QStackedWidget(Panel2);
    PC_Property->setObjectName(QStringLiteral("PC_Property"));
    right->addWidget(PC_Property);

    // The page members below are shortcuts to the pages held by TNavPages.
    Pages = std::make_unique<TNavPages>(PC_Property);
    ProjectPage = Pages->ProjectPage;
    SheetPoolPage = Pages->SheetPoolPage;
    NotePoolPage = Pages->NotePoolPage;
    AttachPoolPage = Pages->AttachPoolPage;
    SheetPage = Pages->SheetPage;
    NotePage = Pages->NotePage;
    AttachPage = Pages->AttachPage;

    // Stretch 0 and 1 give extra window width to the property panel, so the tree keeps its own.
    // The starting width is 250 + 6 + 475 = 731.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({ kTreePanelWidth, 475 });
    resize(kTreePanelWidth + kSplitterWidth + 475, 400);

    connect(TB_NewSheet, &QToolButton::clicked, this, [this] { TB_NewSheetClick(); });
    connect(TB_NewNote, &QToolButton::clicked, this, [this] { TB_NewNoteClick(); });
    connect(TB_NewAttach, &QToolButton::clicked, this, [this] { TB_NewAttachClick(); });
    connect(TB_OpenActiveSheet, &QToolButton::clicked, this, [this] { OpenSelected(); });
    connect(btn_toggleprop, &QToolButton::clicked, this, [this] { btn_togglepropClick(); });
    connect(ToolButton2, &QToolButton::clicked, this, [this] { ShowHelp(); });

    // A click counts as choosing the node, hence the true, which makes ShowProperties call Show
    // instead of ShowAgain.
    connect(TV_Container, &TNavItemView::itemClicked, this, [this] {
        m_captionsEditable = false;
        Tree->UpdateRootName();
        ShowAgainNow(true);
    });
    // A change of the current node is merely recorded here and loads no page; that waits for the
    // click or the arrow release. Change Name is made visible again because PopUpAboutToShow may
    // have hidden it for a group node.
    connect(TV_Container, &TNavItemView::currentItemChanged, this, [this](TNavTreeNode *item) {
        MI_ChangeName->setVisible(true);
        CurrentNode = item;
        if (m_autoExpand && item)
            item->setExpanded(true);
    });
    connect(TV_Container, &TNavItemView::itemExpanded, this,
        [this](TNavTreeNode *item) { NodeExpanded(item); });
    // A double click opens a hidden property panel but does not close an open one.
    connect(TV_Container, &TNavItemView::itemDoubleClicked, this, [this] {
        if (!PropertiesVisible)
            btn_togglepropClick();
    });
}

void TNavForm::BuildMenu()
{
    TV_PopUp = new QMenu(this);
    TV_PopUp->setObjectName(QStringLiteral("TV_PopUp"));
    auto add = [this](QMenu *menu, const QString &text, const QKeySequence &key, auto slot) {
        QAction *action = menu->addAction(text);
        if (!key.isEmpty()) {
            // Shown in the menu; the tree view handles the keys itself.
            action->setShortcut(key);
            // Widget context confines the shortcut to the menu it was added to, so a key pressed
            // in the tree does not also trigger the action.
            action->setShortcutContext(Qt::WidgetShortcut);
        }
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    MI_Delete = add(
        TV_PopUp, QStringLiteral("&Delete"), QKeySequence(Qt::Key_Delete), [this] { Delete(); });
    MI_Open = add(TV_PopUp, QStringLiteral("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O),
        [this] { OpenSelected(); });
    MI_OpenSeparator = TV_PopUp->addSeparator();
    MI_CollapseAll
        = add(TV_PopUp, QStringLiteral("&Collapse All"), QKeySequence(), [this] { CollapseAll(); });
    MI_ChangeName = add(TV_PopUp, QStringLiteral("Change &Name"), QKeySequence(Qt::Key_F2),
        [this] { ChangeName(); });
    QMenu *sort = TV_PopUp->addMenu(QStringLiteral("Tree &Sort"));
    // The two actions are returned through references to the form's members. The slots capture
    // group and mode by value because they run long after this helper has returned. The mode (1, 2
    // or 3 below) goes with the chronological sort alone.
    auto addGroup = [&](const QString &title, const QString &group, int mode, QAction *&chrono,
                        QAction *&alpha) {
        QMenu *menu = sort->addMenu(title);
        chrono = add(menu, QStringLiteral("&Chronologically"), QKeySequence(),
            [this, group, mode] { SortChronologically(group, mode); });
        alpha = add(menu, QStringLiteral("&Alphabetically"), QKeySequence(),
            [this, group] { SortAlphabetically(group); });
    };
    addGroup(QStringLiteral("&Attachments"), NavGroups::Attachments(), 1,
        MI_SortAttachmentsChronologically, MI_SortAttachmentsAlphabetically);
    addGroup(QStringLiteral("&Notes"), NavGroups::Notes(), 2, MI_SortNotesChronologically,
        MI_SortNotesAlphabetically);
    addGroup(QStringLiteral("&Sheets"), NavGroups::Sheets(), 3, MI_SortSheetsChronologically,
        MI_SortSheetsAlphabetically);
    MI_ShowHidePanel = add(TV_PopUp, QStringLiteral("&Show/Hide Panel"),
        QKeySequence(Qt::CTRL | Qt::Key_S), [this] { btn_togglepropClick(); });
}

TPropertyFrm *TNavForm::Page(int index) const
{
    return Pages->Page(index);
}

QRect TNavForm::RestoredGeometry(int mainClientWidth, int mainClientHeight, int toolBarRowHeight)
{
    // A client area of 1200 by 800 with a tool bar row of 40 gives a window at 10, 10 that is 1019
    // wide and 756 high.
    return QRect(10, 10, mainClientWidth - 181, mainClientHeight - toolBarRowHeight - 4);
}

TNavTreeNode *TNavForm::SelectedNode() const
{
    return TV_Container->currentItem();
}

void TNavForm::closeEvent(QCloseEvent *event)
{
    event->ignore(); // the navigator lives as long as the main window
}

// ---- project and refresh -------------------------------------------------------------------

void TNavForm::SetProject(TContainer *project)
{
    // After an import the reset notice has built the tree already; a second build of a large
    // project would only cost its time again.
    const bool built = project && project == Project && Follower->FreshBuild();
    // The test above compares with the old Project, so it has to come before this assignment.
    Project = project;
    NotePage->SetProject(project);
    Follower->Follow(project);
    // Nothing remembered from the former project may be shown again, so this is cleared before the
    // refresh at the end.
    LastShown = TItemRef();
    Pages->Forget();
    if (!built) {
        // The former state is saved and put back, so a caller that had already switched updates
        // off finds them still off.
        const bool updates = TV_Container->updatesEnabled();
        TV_Container->setUpdatesEnabled(false);
        Tree->Build(project, TV_Container);
        TV_Container->setUpdatesEnabled(updates);
    }
    Refresh(nullptr, false);
}

void TNavForm::Refresh(TPoolItem *item, bool syncSheets)
{
    Tree->UpdateRootName();
    // The change notice adds the node too; whichever comes first makes it.
    if (item && Project) {
        // With an item, the node is made at once but the page waits for the timer, as after a
        // change notice. Without an item, or without a project, the page is reloaded immediately.
        Tree->AddItemNodes(item);
        ProjectChanged();
    } else {
        ShowAgainNow();
    }
    // The host may be null, in which case there are no sheet windows to bring in line.
    if (syncSheets && m_host)
        m_host->SyncSheetWindows();
}

void TNavForm::ShowProperties(TNavTreeNode *node, bool chosen)
{
    if (!node)
        return;
    // A node the user has just chosen goes through Show; a refresh after a change goes through
    // ShowAgain. LastShown is then copied from the pages, which decide what was really shown.
    if (chosen)
        Pages->Show(Project, node->Data());
    else
        Pages->ShowAgain(Project, node->Data());
    LastShown = Pages->LastShown;
}

void TNavForm::ProjectChanged()
{
    // What the page, the buttons and the menu show may have changed with the project (an undo
    // or redo from the main window as well as the navigator's own commands).
    m_showAgain->start();
}

void TNavForm::ShowAgainNow(bool chosen)
{
    // A direct call also settles a pending refresh. Left running, the timer would load the page a
    // second time. With nothing selected, the page, buttons and menu stay as they are.
    m_showAgain->stop();
    if (TNavTreeNode *node = SelectedNode()) {
        ShowProperties(node, chosen);
        UpdateButtons(node);
        UpdateMenu(node);
    }
}

void TNavForm::UpdateButtons(TNavTreeNode *node)
{
    if (!node)
        return;
    const TItemRef &data = node->Data();
    bool attach = false;
    bool open = false;
    switch (data.kind()) {
    case TItemRef::Kind::Sheet:
        open = true;
        break;
    case TItemRef::Kind::Note:
        attach = true;
        break;
    case TItemRef::Kind::Attachment: {
        // An attachment allows a new one beside it when its parent node is a note. The same
        // attachment listed under another kind of node leaves the button disabled.
        TNavTreeNode *parent = (node ? node->ParentNode() : nullptr);
        attach = parent && parent->Data().Is<TNoteItem>();
        break;
    }
    default:
        break;
    }
    // New sheets and notes can be made whatever kind of node is selected.
    TB_NewSheet->setEnabled(true);
    TB_NewNote->setEnabled(true);
    TB_NewAttach->setEnabled(attach);
    TB_OpenActiveSheet->setEnabled(open);
}

void TNavForm::UpdateMenu(TNavTreeNode *node)
{
    if (!node)
        return;
    const TItemRef &data = node->Data();
    MI_Open->setVisible(data.Is<TSheetItem>());
    // The project itself and the pools are not items and cannot be deleted. A note, for example,
    // shows Delete and the separator but not Open, which is kept for sheets.
    const bool item = !(data.Is<TContainer>() || data.IsPool());
    MI_Delete->setVisible(item);
    MI_OpenSeparator->setVisible(item);
}

void TNavForm::CommitProperties()
{
    // The page commits against the selected node's item; without a selection nothing is written.
    if (TNavTreeNode *node = SelectedNode())
        Pages->Commit(node->Data());
}

// ---- property panel ------------------------------------------------------------------------

QWidget *TNavForm::Frame()
{
    // Inside the main window the MDI frame carries the size; alone, the window itself.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        return frame;
    return this;
}

void TNavForm::ResizeFrameBy(int dx)
{
    QWidget *frame = Frame();
    frame->resize(frame->width() + dx, frame->height());
}

int TNavForm::TreePanelWidth() const
{
    // With the property panel hidden, the tree panel fills the window and its width says nothing
    // about the split, so the remembered width is returned.
    return PropertiesVisible ? Panel1->width() : m_treeWidth;
}

void TNavForm::SetTreePanelWidth(int width)
{
    QList<int> sizes = Splitter1->sizes();
    if (sizes.size() < 2)
        return;
    // The sum stays the same and the property panel gives or takes the difference: 250 and 475
    // with a new width of 300 become 300 and 425. The second size does not go below 0.
    const int total = sizes[0] + sizes[1];
    sizes[0] = width;
    sizes[1] = std::max(0, total - width);
    Splitter1->setSizes(sizes);
    if (!PropertiesVisible)
        m_treeWidth = width;
}

void TNavForm::btn_togglepropClick()
{
    if (PropertiesVisible) {
        // Both widths must be read before the panel is hidden. PropertiesWidth includes the
        // handle: a panel of 475 with a handle of 6 stores 481, and a frame of 731 shrinks to 250.
        m_treeWidth = Panel1->width();
        PropertiesWidth = Panel2->width() + Splitter1->handleWidth();
        Panel2->hide();
        // The splitter learns of a hidden or shown pane only from a posted layout request;
        // it must count without it now, or the minimum size keeps (or lacks) the panel's share
        // depending on whether some other request happened to be pending.
        Splitter1->refresh();
        layout()->activate(); // drop the panel's share of the minimum size before shrinking
        ResizeFrameBy(-PropertiesWidth);
        PropertiesVisible = false;
        btn_toggleprop->setIcon(NavIcons::Icon(NavIcons::ShowProperties));
    } else {
        // The stored width includes the handle, so it is taken off before the comparison and added
        // back afterwards. A stored 300 leaves 294 for the panel, less than 349, and is raised to
        // 355.
        if (PropertiesWidth - Splitter1->handleWidth() < kMinPropertiesWidth)
            PropertiesWidth = Splitter1->handleWidth() + kMinPropertiesWidth;
        Panel2->show();
        Splitter1->refresh();
        // The frame grows by the same amount that hiding took away, unless the minimum raised it.
        ResizeFrameBy(PropertiesWidth);
        layout()->activate(); // the splitter must have its new width before it is divided
        // The tree panel keeps its width; the property panel takes what the window gained.
        Splitter1->setSizes({ m_treeWidth, PropertiesWidth - Splitter1->handleWidth() });
        PropertiesVisible = true;
        btn_toggleprop->setIcon(NavIcons::Icon(NavIcons::HideProperties));
    }
}

// ---- tree events ---------------------------------------------------------------------------

void TNavForm::TreeKeyPressed(int key, Qt::KeyboardModifiers modifiers, bool &handled)
{
    // Enter on the numeric keypad carries KeypadModifier and would otherwise fail the test for no
    // modifiers.
    const auto mods = modifiers & ~Qt::KeypadModifier;
    // Assumed true for the chain below; the final branch takes it back, so that the view handles
    // the key itself.
    handled = true;
    if (mods == Qt::NoModifier && (key == Qt::Key_Return || key == Qt::Key_Enter))
        OpenSelected();
    else if (mods == Qt::NoModifier && key == Qt::Key_Delete)
        Delete();
    else if (mods == Qt::NoModifier && key == Qt::Key_F2)
        ChangeName();
    else if (mods == Qt::ControlModifier && key == Qt::Key_O)
        OpenSelected();
    else if (mods == Qt::ControlModifier && key == Qt::Key_S)
        btn_togglepropClick();
    else
        handled = false;
}

void TNavForm::TreeArrowReleased()
{
    Tree->UpdateRootName();
    // Letting go of an arrow key counts as choosing the row it stopped on, just like a click.
    ShowAgainNow(true);
}

void TNavForm::TreeFocused()
{
    m_captionsEditable = false;
}

void TNavForm::PopUpAboutToShow()
{
    if (TNavTreeNode *node = SelectedNode()) {
        // A right click selects without the refresh of a left click: the menu must still be
        // the one of the node it opens for, not of the node selected before.
        UpdateMenu(node);
        // The three group nodes are recognised by their captions and offer no Change Name.
        // UpdateMenu does not touch that entry; it comes back when another node becomes current.
        const QString text = node->text(0);
        if (text == NavGroups::Sheets() || text == NavGroups::Notes()
            || text == NavGroups::Attachments())
            MI_ChangeName->setVisible(false);
    }
}

void TNavForm::NodeExpanded(TNavTreeNode *node)
{
    if (!node || !Project)
        return;
    // The override cursor is a stack in Qt, so this call needs the matching restore at the end. No
    // path between the two returns early.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TItemRef &data = node->Data();
    // The counts come from the project's data rather than from the tree, so an empty node is
    // recognised without making any child nodes.
    bool hasItems = true;
    bool handled = true;
    switch (data.kind()) {
    case TItemRef::Kind::SheetPool:
        hasItems = Project->SheetCount() > 0;
        break;
    case TItemRef::Kind::NotePool:
        hasItems = Project->NoteCount() > 0;
        break;
    case TItemRef::Kind::AttachPool:
        hasItems = Project->AttachmentCount() > 0;
        break;
    case TItemRef::Kind::Sheet:
        hasItems = data.Sheet()->PositionCount() > 0;
        break;
    case TItemRef::Kind::Note:
        // An aggregation counts as having no children here, even if it has attachments.
        hasItems = !data.Note()->IsAggregation() && data.Note()->AttachmentCount() > 0;
        break;
    default:
        handled = false;
        break;
    }
    if (handled) {
        if (hasItems) {
            Tree->FillNode(node);
        } else {
            // An expanded node that proves empty loses its expand mark and is closed again. Kinds
            // not listed in the switch are left untouched.
            node->SetHasChildrenMark(false);
            node->setExpanded(false);
        }
    }
    QApplication::restoreOverrideCursor();
}

void TNavForm::CaptionEdited(TNavTreeNode *node, const QString &text)
{
    // The node's text is not changed here; the command gets both the node and the new text.
    Commands->Rename(node, text);
}

// ---- commands ------------------------------------------------------------------------------

void TNavForm::SelectAndEdit(TNavTreeNode *node)
{
    if (!node)
        return;
    TV_Container->setCurrentItem(node);
    TV_Container->scrollToItem(node);
    // New items open for naming at once, as Change Name does: a fresh caption is what the user
    // wants to type next.
    m_captionsEditable = true;
    // A node that does not allow editing is still selected and scrolled into view, but no editor
    // opens.
    if (node->flags() & Qt::ItemIsEditable)
        TV_Container->editItem(node);
}

void TNavForm::OpenSelected()
{
    Commands->OpenSelected();
}

void TNavForm::TB_NewSheetClick()
{
    Commands->NewSheet();
}

void TNavForm::TB_NewNoteClick()
{
    Commands->NewNote();
}

void TNavForm::TB_NewAttachClick()
{
    Commands->NewAttachment();
}

void TNavForm::ChangeName()
{
    Commands->ChangeName();
}

void TNavForm::CollapseAll()
{
    TV_Container->collapseAll();
    // Without an item the refresh reloads the page at once; the true also has the host sync its
    // sheet windows.
    Refresh(nullptr, true);
}

void TNavForm::ShowHelp()
{
    Help::openPage(QStringLiteral("html/showhideproperties.htm"));
}

void TNavForm::Delete()
{
    Commands->Delete();
}

void TNavForm::DeleteSelected()
{
    Commands->DeleteSelected();
}

bool TNavForm::AcceptsDrop(const QMimeData *data, TNavTreeNode *target) const
{
    return Commands->AcceptsDrop(data, target);
}

void TNavForm::DropOn(const QMimeData *data, TNavTreeNode *target)
{
    Commands->DropOn(data, target);
}

void TNavForm::SortAlphabetically(const QString &group)
{
    Commands->SortAlphabetically(group);
}

void TNavForm::SortChronologically(const QString &group, int mode)
{
    Commands->SortChronologically(group, mode);
}

// ---- overlap window ------------------------------------------------------------------------

TOverLp *TNavForm::RecreateOverLp(QWidget *mainWindow)
{
    // The form is the parent, which is how the destructor finds the window among its direct
    // children and deletes it early.
    auto *window = new TOverLp(m_overlap.get(), Project, this);
    OverlapWindow = window;
    Settings settings;
    settings.createKey();
    // A stored OvlTop decides whether saved bounds are used at all. Once it exists, a missing
    // value among the others falls back to the window's design bounds.
    if (settings.exists(QStringLiteral("OvlTop"))) {
        const QRect design = window->Bounds();
        auto read = [&settings](const char *name, int fallback) {
            return settings.readInteger(QString::fromLatin1(name)).value_or(fallback);
        };
        window->SetBounds(QRect(read("OvlLeft", design.x()), read("OvlTop", design.y()),
            read("OvlWidth", design.width()), read("OvlHeight", design.height())));
    }
    // A top of 0, stored or by design, places the window along the main window's right edge at
    // full height. With the main window at x 100 and 1200 wide, a window 300 wide goes to x 1000.
    if (window->Bounds().top() == 0 && mainWindow) {
        const int width = window->Bounds().width();
        window->SetBounds(QRect(mainWindow->x() + mainWindow->width() - width, mainWindow->y(),
            width, mainWindow->height()));
    }
    return window;
}

void TNavForm::OvlapLoop()
{
    // Until RecreateOverLp has made a window there is nothing to run, and the drag function below
    // returns nullptr for the same reason.
    if (OverlapWindow)
        m_overlap->OvlapLoop(*OverlapWindow);
}

QMimeData *TNavForm::OvlpSheetStartDrag2()
{
    return OverlapWindow ? m_overlap->OvlpSheetStartDrag2(*OverlapWindow) : nullptr;
}
