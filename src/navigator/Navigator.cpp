#include "navigator/Navigator.h"

#include "model/CaseMapping.h"
#include "model/Container.h"
#include "model/SaveLoad.h"
#include "navigator/NavigatorHost.h"
#include "platform/CodePage.h"
#include "platform/DialogService.h"
#include "platform/Help.h"
#include "platform/NavIcons.h"
#include "platform/Settings.h"
#include "properties/AttachPoolProp.h"
#include "properties/CaptionProp.h"
#include "properties/ContainerProp.h"
#include "properties/NotePoolProp.h"
#include "properties/SheetPoolProp.h"
#include "sheets/DragObjects.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <charconv>
#include <unordered_map>

int TNavForm::SortMode = 0;

namespace {

constexpr int kSplitterWidth = 6;
constexpr int kTreePanelWidth = 250;
constexpr int kMinPropertiesWidth = 349;

const QString kAttachments = QStringLiteral("Attachments");
const QString kNotes = QStringLiteral("Notes");
const QString kSheets = QStringLiteral("Sheets");

TNavTreeNode *asNode(QTreeWidgetItem *item)
{
    return dynamic_cast<TNavTreeNode *>(item);
}

TNavTreeNode *parentNode(const TNavTreeNode *node)
{
    return node ? asNode(node->parent()) : nullptr;
}

/** What get picks out of the node, or else of its parent (nullptr when neither has it). */
template <class Get> auto ofNodeOrParent(const TNavTreeNode *node, Get get) -> decltype(get(node))
{
    if (!node)
        return nullptr;
    if (auto *item = get(node))
        return item;
    const TNavTreeNode *parent = parentNode(node);
    return parent ? get(parent) : nullptr;
}

bool containsIgnoringCase(const QString &text, const QString &part)
{
    return text.contains(part, Qt::CaseInsensitive);
}

/**
 * The stored index of each caption in one data file of the project named by "LastProject": the
 * index of the last line carrying the caption. Read once per sort instead of once per comparison.
 */
struct TChronology
{
    std::unordered_map<std::string, int32_t> indexes;

    int32_t IndexOf(const std::string &caption) const
    {
        auto found = indexes.find(caption);
        return found == indexes.end() ? 0 : found->second;
    }
};

std::string_view suffixOf(int mode)
{
    switch (mode) {
    case 1:
        return SaveLoad::AttachmentsSuffix;
    case 2:
        return SaveLoad::NotesSuffix;
    default:
        return SaveLoad::SheetsSuffix;
    }
}

/** Empty with the failure text set when the file cannot be read. */
TChronology readChronology(int mode, QString &failure)
{
    TChronology chronology;
    const std::string project
        = CodePage::fromQString(Settings().readString(QStringLiteral("LastProject")));
    const std::string path
        = SaveLoad::ResolveExisting(SaveLoad::DataFilePath(project, suffixOf(mode)));
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        failure = QStringLiteral("Cannot open file \"%1\". %2")
                      .arg(CodePage::toQString(path), file.errorString());
        return chronology;
    }
    const QByteArray bytes = file.readAll();
    const int captionField = mode == 1 ? 2 : 1; // the attachment file has the note index between
    bool first = true;
    for (QByteArray line : bytes.split('\n')) {
        if (mode == 3 && first) { // the sheet file starts with its header line
            first = false;
            continue;
        }
        first = false;
        if (line.endsWith('\r'))
            line.chop(1);
        std::string_view text(line.data(), static_cast<size_t>(line.size()));
        std::vector<std::string_view> fields;
        size_t start = 0;
        while (true) {
            size_t end = text.find('\xFF', start);
            fields.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
            if (end == std::string_view::npos)
                break;
            start = end + 1;
        }
        if (static_cast<int>(fields.size()) <= captionField)
            continue;
        int32_t index = 0;
        std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), index);
        chronology.indexes[std::string(fields[captionField])] = index;
    }
    return chronology;
}

const QString &groupOf(int mode)
{
    switch (mode) {
    case 1:
        return kAttachments;
    case 2:
        return kNotes;
    default:
        return kSheets;
    }
}

} // namespace

// ---- TNavTreeView --------------------------------------------------------------------------

TNavTreeView::TNavTreeView(TNavForm *form)
    : QTreeWidget(form)
    , m_form(form)
{
    setObjectName(QStringLiteral("TV_Container"));
    setHeaderHidden(true);
    setColumnCount(1);
    setIndentation(19);
    setIconSize(QSize(16, 16));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

bool TNavTreeView::event(QEvent *event)
{
    // The navigator's keys win over the main window's shortcuts while the tree has the focus.
    if (event->type() == QEvent::ShortcutOverride && !IsEditing()) {
        auto *key = static_cast<QKeyEvent *>(event);
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool ctrl = mods == Qt::ControlModifier;
        if ((ctrl && (key->key() == Qt::Key_S || key->key() == Qt::Key_O))
            || (mods == Qt::NoModifier
                && (key->key() == Qt::Key_F2 || key->key() == Qt::Key_Delete))) {
            event->accept();
            return true;
        }
    }
    return QTreeWidget::event(event);
}

void TNavTreeView::keyPressEvent(QKeyEvent *event)
{
    if (!IsEditing()) {
        bool handled = false;
        m_form->TreeKeyPressed(event->key(), event->modifiers(), handled);
        if (handled) {
            event->accept();
            return;
        }
    }
    QTreeWidget::keyPressEvent(event);
}

void TNavTreeView::keyReleaseEvent(QKeyEvent *event)
{
    QTreeWidget::keyReleaseEvent(event);
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (!event->isAutoRepeat())
            m_form->TreeArrowReleased();
        break;
    default:
        break;
    }
}

void TNavTreeView::focusInEvent(QFocusEvent *event)
{
    m_form->TreeFocused();
    QTreeWidget::focusInEvent(event);
}

void TNavTreeView::contextMenuEvent(QContextMenuEvent *event)
{
    if (event->reason() == QContextMenuEvent::Mouse) {
        if (QTreeWidgetItem *item = itemAt(event->pos()))
            setCurrentItem(item);
    }
    m_form->PopUpAboutToShow();
    m_form->TV_PopUp->exec(event->globalPos());
}

QMimeData *TNavTreeView::CreateDragObject() const
{
    TNavTreeNode *node = m_form->SelectedNode();
    if (!node)
        return nullptr;
    const TItemRef &data = node->Data();
    TMultiDragObject *drag = nullptr;
    switch (data.kind) {
    case TItemRef::Kind::Note:
        drag = new TDragNotes(m_form);
        break;
    case TItemRef::Kind::Attachment:
        drag = new TDragAttach(m_form);
        break;
    case TItemRef::Kind::Sheet:
        drag = new TDragSheets(m_form);
        break;
    default:
        return nullptr;
    }
    drag->Add(data.Item());
    return drag;
}

void TNavTreeView::startDrag(Qt::DropActions)
{
    QMimeData *data = CreateDragObject();
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    if (TNavTreeNode *node = m_form->SelectedNode())
        drag->setPixmap(NavIcons::Image(node->ImageIndex()));
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

void TNavTreeView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(TDragObject::MimeType))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TNavTreeView::dragMoveEvent(QDragMoveEvent *event)
{
    TNavTreeNode *target = asNode(itemAt(event->position().toPoint()));
    if (m_form->AcceptsDrop(event->mimeData(), target)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TNavTreeView::dropEvent(QDropEvent *event)
{
    TNavTreeNode *target = asNode(itemAt(event->position().toPoint()));
    if (!m_form->AcceptsDrop(event->mimeData(), target)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    m_form->DropOn(event->mimeData(), target);
}

// ---- TNavCaptionDelegate -------------------------------------------------------------------

TNavCaptionDelegate::TNavCaptionDelegate(TNavForm *form)
    : QStyledItemDelegate(form)
    , m_form(form)
{ }

void TNavCaptionDelegate::setModelData(
    QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit)
        return;
    TNavTreeNode *node = asNode(m_form->TV_Container->itemFromIndex(index));
    if (node && edit->text() != node->text(0))
        m_form->CaptionEdited(node, edit->text());
}

// ---- TNavForm ------------------------------------------------------------------------------

TNavForm::TNavForm(TNavigatorHost *host, QWidget *parent)
    : QWidget(parent)
    , Tree(std::make_unique<TNavTree>())
    , m_host(host)
{
    setObjectName(QStringLiteral("NavForm"));
    BuildControls();
    BuildMenu();
    Tree->NodeDestroyed = [this](TNavTreeNode *node) {
        if (CurrentNode == node)
            CurrentNode = nullptr;
    };
}

TNavForm::~TNavForm()
{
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
    TB_OpenActiveSheet->setEnabled(false);
    TB_Navigator->addSeparator();
    btn_toggleprop = addButton(
        "btn_toggleprop", QStringLiteral("Show / Hide Properties"), NavIcons::HideProperties);
    ToolButton2 = addButton("ToolButton2", QString(), NavIcons::HelpPage);
    left->addWidget(TB_Navigator);

    TV_Container = new TNavTreeView(this);
    TV_Container->setParent(Panel1);
    TV_Container->setItemDelegate(new TNavCaptionDelegate(this));
    left->addWidget(TV_Container, 1);

    Panel2 = new QWidget(Splitter1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *right = new QVBoxLayout(Panel2);
    right->setContentsMargins(0, 0, 0, 0);
    PC_Property = new QStackedWidget(Panel2);
    PC_Property->setObjectName(QStringLiteral("PC_Property"));
    right->addWidget(PC_Property);

    ProjectPage = new TContainerPrp;
    SheetPoolPage = new TSheetPoolPrp;
    NotePoolPage = new TNotePoolPrp;
    AttachPoolPage = new TAttachPoolPrp;
    SheetPage = new TCaptionPrp;
    NotePage = new TCaptionPrp;
    AttachPage = new TCaptionPrp;
    for (TPropertyFrm *page : std::initializer_list<TPropertyFrm *> { ProjectPage, SheetPoolPage,
             NotePoolPage, AttachPoolPage, SheetPage, NotePage, AttachPage }) {
        auto *holder = new QWidget;
        auto *fill = new QVBoxLayout(holder);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(page);
        PC_Property->addWidget(holder);
    }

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

    connect(TV_Container, &QTreeWidget::itemClicked, this, [this] {
        m_captionsEditable = false;
        Refresh(nullptr, false);
    });
    connect(TV_Container, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        MI_ChangeName->setVisible(true);
        CurrentNode = asNode(item);
        if (m_autoExpand && item)
            item->setExpanded(true);
    });
    connect(TV_Container, &QTreeWidget::itemExpanded, this,
        [this](QTreeWidgetItem *item) { NodeExpanded(item); });
    connect(TV_Container, &QTreeWidget::itemDoubleClicked, this, [this] {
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
    auto addGroup = [&](const QString &title, const QString &group, int mode, QAction *&chrono,
                        QAction *&alpha) {
        QMenu *menu = sort->addMenu(title);
        chrono = add(menu, QStringLiteral("&Chronologically"), QKeySequence(),
            [this, group, mode] { SortChronologically(group, mode); });
        alpha = add(menu, QStringLiteral("&Alphabetically"), QKeySequence(),
            [this, group] { SortAlphabetically(group); });
    };
    addGroup(QStringLiteral("&Attachments"), kAttachments, 1, MI_SortAttachmentsChronologically,
        MI_SortAttachmentsAlphabetically);
    addGroup(QStringLiteral("&Notes"), kNotes, 2, MI_SortNotesChronologically,
        MI_SortNotesAlphabetically);
    addGroup(QStringLiteral("&Sheets"), kSheets, 3, MI_SortSheetsChronologically,
        MI_SortSheetsAlphabetically);
    MI_ShowHidePanel = add(TV_PopUp, QStringLiteral("&Show/Hide Panel"),
        QKeySequence(Qt::CTRL | Qt::Key_S), [this] { btn_togglepropClick(); });
}

TPropertyFrm *TNavForm::Page(int index) const
{
    switch (index) {
    case 0:
        return ProjectPage;
    case 1:
        return SheetPoolPage;
    case 2:
        return NotePoolPage;
    case 3:
        return AttachPoolPage;
    case 4:
        return SheetPage;
    case 5:
        return NotePage;
    case 6:
        return AttachPage;
    default:
        return nullptr;
    }
}

QRect TNavForm::RestoredGeometry(int mainClientWidth, int mainClientHeight, int toolBarRowHeight)
{
    return QRect(10, 10, mainClientWidth - 181, mainClientHeight - toolBarRowHeight - 4);
}

TNavTreeNode *TNavForm::SelectedNode() const
{
    return asNode(TV_Container->currentItem());
}

void TNavForm::closeEvent(QCloseEvent *event)
{
    event->ignore(); // the navigator lives as long as the main window
}

// ---- project and refresh -------------------------------------------------------------------

void TNavForm::SetProject(TContainer *project)
{
    Project = project;
    LastShown = TItemRef();
    const bool updates = TV_Container->updatesEnabled();
    TV_Container->setUpdatesEnabled(false);
    Tree->Build(project, TV_Container);
    TV_Container->setUpdatesEnabled(updates);
    Refresh(nullptr, false);
}

void TNavForm::Refresh(TPoolItem *item, bool syncSheets)
{
    Tree->UpdateRootName();
    if (item && Project) {
        if (auto *sheet = dynamic_cast<TSheetItem *>(item))
            Tree->AddSheetNode(sheet);
        else if (auto *position = dynamic_cast<TPosItem *>(item))
            Tree->AddPositionNode(position);
        else if (auto *note = dynamic_cast<TNoteItem *>(item))
            Tree->AddNoteNode(note);
        else if (auto *attachment = dynamic_cast<TAttachItem *>(item))
            Tree->AddAttachmentNode(attachment);
    }
    if (TNavTreeNode *node = SelectedNode()) {
        ShowProperties(node);
        UpdateButtons(node);
        UpdateMenu(node);
    }
    if (syncSheets && m_host)
        m_host->SyncSheetWindows();
}

void TNavForm::ShowProperties(TNavTreeNode *node)
{
    if (!node)
        return;
    const TItemRef data = node->Data();
    if (data.IsPool() && data == LastShown)
        return;
    try {
        switch (data.kind) {
        case TItemRef::Kind::Project:
            ProjectPage->ShowItem(data.Project());
            PC_Property->setCurrentIndex(0);
            break;
        case TItemRef::Kind::SheetPool:
            SheetPoolPage->Project = Project;
            SheetPoolPage->ShowItem(data.SheetPool());
            PC_Property->setCurrentIndex(1);
            break;
        case TItemRef::Kind::NotePool:
            NotePoolPage->Project = Project;
            NotePoolPage->ShowItem(data.NotePool());
            PC_Property->setCurrentIndex(2);
            break;
        case TItemRef::Kind::AttachPool:
            AttachPoolPage->Project = Project;
            AttachPoolPage->ShowItem(data.AttachPool());
            PC_Property->setCurrentIndex(3);
            break;
        case TItemRef::Kind::Sheet:
            SheetPage->Project = Project;
            SheetPage->ShowItem(data);
            PC_Property->setCurrentIndex(4);
            break;
        case TItemRef::Kind::Note:
            if (data.Note()->IsAggregation()) {
                if (TSheetItem *sheet = data.Note()->Sheet()) {
                    SheetPage->Project = Project;
                    SheetPage->ShowItem(TItemRef(sheet));
                    PC_Property->setCurrentIndex(4);
                }
            } else {
                NotePage->Project = Project;
                NotePage->ShowItem(data);
                PC_Property->setCurrentIndex(5);
            }
            break;
        case TItemRef::Kind::Attachment:
            AttachPage->Project = Project;
            AttachPage->ShowItem(data);
            PC_Property->setCurrentIndex(6);
            break;
        default:
            break;
        }
    } catch (const std::exception &) {
        // A page that cannot show its item keeps what it showed; the tree stays usable.
    }
    LastShown = data;
}

void TNavForm::UpdateButtons(TNavTreeNode *node)
{
    if (!node)
        return;
    const TItemRef &data = node->Data();
    bool attach = false;
    bool open = false;
    switch (data.kind) {
    case TItemRef::Kind::Sheet:
        open = true;
        break;
    case TItemRef::Kind::Note:
        attach = true;
        break;
    case TItemRef::Kind::Attachment: {
        TNavTreeNode *parent = parentNode(node);
        attach = parent && parent->Data().kind == TItemRef::Kind::Note;
        break;
    }
    default:
        break;
    }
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
    MI_Open->setVisible(data.kind == TItemRef::Kind::Sheet);
    const bool item = !(data.kind == TItemRef::Kind::Project || data.IsPool());
    MI_Delete->setVisible(item);
    MI_OpenSeparator->setVisible(item);
}

void TNavForm::CommitProperties()
{
    TNavTreeNode *node = SelectedNode();
    if (!node)
        return;
    const TItemRef &data = node->Data();
    switch (data.kind) {
    case TItemRef::Kind::Sheet:
        SheetPage->Transfer(true);
        break;
    case TItemRef::Kind::Note:
        if (data.Note()->IsAggregation())
            SheetPage->Transfer(true);
        else
            NotePage->Transfer(true);
        break;
    case TItemRef::Kind::Attachment:
        AttachPage->Transfer(true);
        break;
    default:
        break;
    }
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
    return PropertiesVisible ? Panel1->width() : m_treeWidth;
}

void TNavForm::SetTreePanelWidth(int width)
{
    QList<int> sizes = Splitter1->sizes();
    if (sizes.size() < 2)
        return;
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
        if (PropertiesWidth - Splitter1->handleWidth() < kMinPropertiesWidth)
            PropertiesWidth = Splitter1->handleWidth() + kMinPropertiesWidth;
        Panel2->show();
        Splitter1->refresh();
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
    const auto mods = modifiers & ~Qt::KeypadModifier;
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
    Refresh(nullptr, false);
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
        const QString text = node->text(0);
        if (text == kSheets || text == kNotes || text == kAttachments)
            MI_ChangeName->setVisible(false);
    }
}

void TNavForm::NodeExpanded(QTreeWidgetItem *item)
{
    TNavTreeNode *node = asNode(item);
    if (!node || !Project)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TItemRef &data = node->Data();
    bool hasItems = true;
    bool handled = true;
    switch (data.kind) {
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
            node->SetHasChildrenMark(false);
            node->setExpanded(false);
        }
    }
    QApplication::restoreOverrideCursor();
}

void TNavForm::CaptionEdited(TNavTreeNode *node, const QString &text)
{
    const std::string caption = CodePage::fromQString(text);
    const TItemRef &data = node->Data();
    switch (data.kind) {
    case TItemRef::Kind::Sheet:
        data.Sheet()->SetCaption(caption);
        break;
    case TItemRef::Kind::Note:
        data.Note()->SetCaption(caption);
        break;
    case TItemRef::Kind::Attachment:
        data.Attachment()->SetCaption(caption);
        break;
    default:
        return; // the project and the groups keep their captions
    }
    Refresh(nullptr, true);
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
    if (node->flags() & Qt::ItemIsEditable)
        TV_Container->editItem(node);
}

void TNavForm::OpenSelected()
{
    TNavTreeNode *node = SelectedNode();
    CurrentNode = node;
    if (!node || !Project || !m_host)
        return;
    TSheetItem *sheet = node->Data().Sheet();
    if (!sheet)
        return;
    try {
        if (m_host->IsSheetOpen(sheet)) {
            const QString text = node->text(0);
            for (QWidget *child : m_host->MdiChildren())
                if (containsIgnoringCase(child->windowTitle(), text))
                    m_host->BringToFront(child);
            return;
        }
        m_host->SetDrawingSuspended(true);
        try {
            m_host->OpenSheetWindow(this, Project, sheet);
            m_host->FitToScreen();
        } catch (const std::exception &) {
            m_host->SetDrawingSuspended(false);
            DialogService::error(this,
                QStringLiteral("Your system is too low on memory to open another sheet.\r"
                               "Close one or more sheets."));
            return;
        }
        m_host->SetDrawingSuspended(false);
    } catch (const std::exception &) {
        // Any other failure of the command is silent.
    }
}

void TNavForm::TB_NewSheetClick()
{
    if (!Project)
        return;
    TV_Container->update();
    if (m_host) {
        bool windowNamedNew = false;
        for (QWidget *child : m_host->MdiChildren())
            if (containsIgnoringCase(child->windowTitle(), QStringLiteral("New Sheet")))
                windowNamedNew = true;
        if (windowNamedNew) {
            for (int32_t i = 0; i < Project->SheetCount(); ++i) {
                if (Project->Sheet(i)->Caption() == "New Sheet") {
                    OpenFurtherSheet(Project->Sheet(i));
                    return;
                }
            }
        }
    }
    TSheetItem *sheet = Project->NewSheet(DefaultSheet);
    if (!sheet)
        return;
    if (m_host) {
        try {
            QWidget *window = m_host->OpenSheetWindow(this, Project, sheet);
            m_host->FitToScreen();
            m_host->BringToFront(window);
        } catch (const std::exception &) {
            DialogService::error(this,
                QStringLiteral("Your system is too low on memory to open another sheet.\r"
                               "Close one or more sheets."));
        }
    }
    SelectAndEdit(Tree->LastAdded);
    TV_Container->setFocus();
    Refresh(nullptr, false);
}

void TNavForm::OpenFurtherSheet(TSheetItem *sheet)
{
    m_host->SetDrawingSuspended(true);
    try {
        QWidget *window = m_host->OpenSheetWindow(this, Project, sheet);
        m_host->FitToScreen();
        m_host->BringToFront(window);
    } catch (const std::exception &) {
        m_host->SetDrawingSuspended(false);
        DialogService::error(this,
            QStringLiteral("Your system is too low on memory to open another sheet.\r"
                           "Close one or more sheets."));
        return;
    }
    m_host->SetDrawingSuspended(false);
}

void TNavForm::TB_NewNoteClick()
{
    if (!Project)
        return;
    TSheetItem *target
        = ofNodeOrParent(SelectedNode(), [](const TNavTreeNode *n) { return n->Data().Sheet(); });
    TNoteItem *note = Project->NewNote(DefaultNote);
    if (!note)
        return;
    if (target) {
        TPosition position = DefaultPosition;
        position.Note = note;
        position.Sheet = target;
        Project->NewPosition(position);
    }
    if (Tree->LastAdded) {
        SelectAndEdit(Tree->LastAdded);
        Refresh(nullptr, false);
    }
}

void TNavForm::TB_NewAttachClick()
{
    if (!Project)
        return;
    TNoteItem *target
        = ofNodeOrParent(SelectedNode(), [](const TNavTreeNode *n) { return n->Data().Note(); });
    if (target) {
        TAttachment attachment = DefaultAttachment;
        attachment.Note = target;
        if (Project->NewAttachment(attachment))
            SelectAndEdit(Tree->LastAdded);
    }
    Refresh(nullptr, false);
}

void TNavForm::ChangeName()
{
    Tree->AutoSort = false;
    m_captionsEditable = true;
    if (CurrentNode && (CurrentNode->flags() & Qt::ItemIsEditable))
        TV_Container->editItem(CurrentNode);
}

void TNavForm::CollapseAll()
{
    TV_Container->collapseAll();
    Refresh(nullptr, true);
}

void TNavForm::ShowHelp()
{
    Help::openPage(QStringLiteral("html/showhideproperties.htm"));
}

// ---- deleting ------------------------------------------------------------------------------

void TNavForm::Delete()
{
    TNavTreeNode *node = SelectedNode();
    if (!node || !Project)
        return;
    const int level = node->Level();
    if (level < 2)
        return;
    const TItemRef &data = node->Data();
    const QString text = node->text(0);
    using A = DialogService::Answer;
    using B = DialogService::Buttons;
    using I = DialogService::Icon;
    if (level == 2 && data.kind == TItemRef::Kind::Sheet) {
        const A answer = DialogService::instance().message(this, I::Information, B::YesNo,
            QStringLiteral("You are deleting Sheet [") + text
                + QStringLiteral("] including all its Notes and Relations between the Notes from "
                                 "this Sheet. Notes will still be available, but Relations are "
                                 "permanently removed from the project.\r\rYou cannot undo this "
                                 "action. Are you sure?"));
        if (answer == A::Yes) {
            QCoreApplication::processEvents();
            DeleteSelected();
        }
        return;
    }
    if (level == 3 && data.kind == TItemRef::Kind::Note) {
        const A answer = DialogService::instance().message(this, I::Information, B::YesNoCancel,
            QStringLiteral("You are deleting the Note [") + text
                + QStringLiteral("] only from the Sheet.\rDo you want to remove it from all other "
                                 "places too?"));
        if (answer == A::Yes) {
            data.Note()->Delete();
            // Show the change at once instead of leaving the page and the sheets stale.
            Refresh(nullptr, true);
        } else if (answer == A::No) {
            DeleteSelected();
        }
        return;
    }
    if (data.kind == TItemRef::Kind::Note || data.kind == TItemRef::Kind::Attachment) {
        const QString kind = data.kind == TItemRef::Kind::Note ? QStringLiteral("Note")
                                                               : QStringLiteral("Attachment");
        const A answer = DialogService::instance().message(this, I::Confirmation, B::YesNoCancel,
            QStringLiteral("Are you sure you want to permanently delete ") + kind
                + QStringLiteral(" [") + text + QStringLiteral("]?"));
        if (answer == A::Yes)
            DeleteSelected();
    }
}

void TNavForm::DeleteSelected()
{
    if (TV_Container->IsEditing() || !Project)
        return;
    TNavTreeNode *node = SelectedNode();
    if (!node || !node->Data().IsItem())
        return;
    const TItemRef data = node->Data();
    TNavTreeNode *parent = parentNode(node);
    switch (data.kind) {
    case TItemRef::Kind::Sheet:
        data.Sheet()->Delete();
        Project->RefreshAggregationNotes();
        // With no sheet left no sheet window has anything to show.
        if (Project->SheetCount() == 0 && m_host)
            m_host->CloseSheetWindows();
        break;
    case TItemRef::Kind::Note:
        if (parent && parent->Data().kind == TItemRef::Kind::Sheet) {
            if (TPosItem *position = Project->PositionOf(data.Note(), parent->Data().Sheet()))
                position->Delete();
        } else {
            data.Note()->Delete();
        }
        break;
    case TItemRef::Kind::Attachment:
        data.Attachment()->Delete();
        break;
    default:
        break;
    }
    Refresh(nullptr, true);
}

// ---- drag and drop -------------------------------------------------------------------------

bool TNavForm::AcceptsDrop(const QMimeData *data, TNavTreeNode *target) const
{
    if (!target || !Project)
        return false;
    const TItemRef &kind = target->Data();
    if (kind.kind == TItemRef::Kind::Sheet)
        return TDragObject::From<TDragNotes>(data) || TDragObject::From<TDragSheets>(data);
    if (kind.kind == TItemRef::Kind::Note)
        return TDragObject::From<TDragAttach>(data) != nullptr;
    return false;
}

void TNavForm::DropOn(const QMimeData *data, TNavTreeNode *target)
{
    if (!AcceptsDrop(data, target))
        return;
    const TItemRef &targetData = target->Data();
    if (const auto *notes = TDragObject::From<TDragNotes>(data)) {
        TSheetItem *sheet = targetData.Sheet();
        for (TPoolItem *item : notes->Items()) {
            auto *note = dynamic_cast<TNoteItem *>(item);
            if (!note || !Project->ContainsNote(note))
                continue; // deleted while the drag was under way
            if (!Project->PutNoteOnSheet(note, sheet))
                DialogService::error(this,
                    CodePage::toQString(note->Caption())
                        + QStringLiteral(" is already positioned on ")
                        + CodePage::toQString(sheet->Caption()) + QStringLiteral(" ..."));
        }
        Refresh(nullptr, true);
    } else if (const auto *attachments = TDragObject::From<TDragAttach>(data)) {
        TNoteItem *note = targetData.Note();
        for (TPoolItem *item : attachments->Items()) {
            auto *attachment = dynamic_cast<TAttachItem *>(item);
            if (attachment && Project->ContainsAttachment(attachment))
                Project->CopyAttachment(attachment, note);
        }
        Refresh(nullptr, true);
    } else if (const auto *sheets = TDragObject::From<TDragSheets>(data)) {
        TSheetItem *sheet = targetData.Sheet();
        for (TPoolItem *item : sheets->Items()) {
            auto *dragged = dynamic_cast<TSheetItem *>(item);
            if (!dragged || !Project->ContainsSheet(dragged))
                continue;
            if (Project->HasAggregationOf(dragged, sheet)) {
                DialogService::error(this,
                    CodePage::toQString(dragged->Caption())
                        + QStringLiteral(" is already positioned on ")
                        + CodePage::toQString(sheet->Caption())
                        + QStringLiteral(" as an aggregation note..."));
                continue;
            }
            TNote record = DefaultNote;
            record.Kind = 0;
            record.Sheet = dragged;
            record.Color = dragged->Color();
            record.Caption = dragged->Caption();
            TNoteItem *note = Project->NewNote(record);
            if (!note)
                return;
            Project->PutNoteOnSheet(note, sheet);
        }
        Refresh(nullptr, true);
    }
}

// ---- sorting -------------------------------------------------------------------------------

namespace {

/** Every node whose text is text, in tree order. */
std::vector<TNavTreeNode *> nodesWithText(QTreeWidget *tree, const QString &text)
{
    std::vector<TNavTreeNode *> found;
    std::vector<QTreeWidgetItem *> stack;
    for (int i = tree->topLevelItemCount() - 1; i >= 0; --i)
        stack.push_back(tree->topLevelItem(i));
    while (!stack.empty()) {
        QTreeWidgetItem *item = stack.back();
        stack.pop_back();
        if (item->text(0) == text)
            if (TNavTreeNode *node = asNode(item))
                found.push_back(node);
        for (int i = item->childCount() - 1; i >= 0; --i)
            stack.push_back(item->child(i));
    }
    return found;
}

} // namespace

void TNavForm::SortAlphabetically(const QString &group)
{
    m_autoExpand = true;
    // A chronological order that re-sorts on changes stays in force for later additions.
    TNavTree::Comparison saved = Tree->GetComparison();
    std::function<void()> savedPrepare = Tree->BeforeSort;
    Tree->BeforeSort = nullptr;
    Tree->SetComparison([](const TNavTreeNode &a, const TNavTreeNode &b) {
        const std::string x = CaseMapping::LowerCase(CodePage::fromQString(a.text(0)));
        const std::string y = CaseMapping::LowerCase(CodePage::fromQString(b.text(0)));
        return x < y ? -1 : (x == y ? 0 : 1);
    });
    for (TNavTreeNode *node : nodesWithText(TV_Container, group)) {
        Tree->SortChildren(node);
        TV_Container->setCurrentItem(node);
        node->setExpanded(true);
    }
    Tree->SetComparison(std::move(saved));
    Tree->BeforeSort = std::move(savedPrepare);
}

void TNavForm::SortChronologically(const QString &group, int mode)
{
    try {
        SortMode = mode;
        if (mode == 3)
            Tree->AutoSort = true;
        auto chronology = std::make_shared<TChronology>();
        // Read again for every sort, also the automatic ones, as a save may have rewritten it.
        Tree->BeforeSort = [this, chronology] {
            QString failure;
            *chronology = readChronology(SortMode, failure);
            if (!failure.isEmpty())
                DialogService::instance().message(
                    this, DialogService::Icon::None, DialogService::Buttons::Ok, failure);
        };
        Tree->SetComparison([chronology](const TNavTreeNode &a, const TNavTreeNode &b) {
            const int level = a.Level();
            if (level == 1) {
                const std::string x = CodePage::fromQString(a.text(0));
                const std::string y = CodePage::fromQString(b.text(0));
                return x < y ? -1 : (x == y ? 0 : 1);
            }
            const QTreeWidgetItem *parent = a.parent();
            if (level != 2 || !parent || parent->text(0) != groupOf(SortMode))
                return 0;
            const int32_t x = chronology->IndexOf(CodePage::fromQString(a.text(0)));
            const int32_t y = chronology->IndexOf(CodePage::fromQString(b.text(0)));
            return x < y ? -1 : (x > y ? 1 : 0);
        });
        Tree->SortAll();
        m_autoExpand = true;
        for (TNavTreeNode *node : nodesWithText(TV_Container, group)) {
            TV_Container->setCurrentItem(node);
            node->setExpanded(true);
        }
    } catch (const std::exception &) {
        // A sort that fails leaves the tree as it is.
    }
}
