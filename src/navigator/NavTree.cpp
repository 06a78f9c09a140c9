#include "navigator/NavTree.h"

#include "model/Container.h"
#include "model/RelationShip.h"
#include "model/TreeNodeItem.h"
#include "platform/CodePage.h"
#include "widgets/NavIcons.h"

#include <QFile>
#include <QTreeWidget>

#include <climits>
#include <type_traits>

// ---- TNavTreeNode --------------------------------------------------------------------------

TNavTreeNode::TNavTreeNode(TNavTree *tree, const TItemRef &data, int image)
    : m_tree(tree)
    , m_data(data)
{
    SetImageIndex(image);
}

TNavTreeNode::~TNavTreeNode()
{
    // Runs before the base class deletes the children, whose destructors do the same for them.
    if (m_handle)
        m_handle->m_node = nullptr;
    if (m_tree)
        m_tree->NodeGone(this);
}

void TNavTreeNode::SetImageIndex(int image)
{
    m_image = image;
    setIcon(0, NavIcons::Icon(image));
}

int TNavTreeNode::Level() const
{
    int level = 0;
    for (const QTreeWidgetItem *p = parent(); p; p = p->parent())
        ++level;
    return level;
}

void TNavTreeNode::SetHasChildrenMark(bool mark)
{
    setChildIndicatorPolicy(
        mark ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

bool TNavTreeNode::operator<(const QTreeWidgetItem &other) const
{
    const auto *node = dynamic_cast<const TNavTreeNode *>(&other);
    if (node && m_tree && m_tree->m_comparison)
        return m_tree->m_comparison(*this, *node) < 0;
    return QTreeWidgetItem::operator<(other);
}

// ---- TNavNodeHandle ------------------------------------------------------------------------

TNavNodeHandle::TNavNodeHandle(TNavTree *tree, TNavTreeNode *node)
    : m_tree(tree)
    , m_node(node)
{
    node->m_handle = this;
}

TNavNodeHandle::~TNavNodeHandle()
{
    if (m_node)
        m_node->m_handle = nullptr;
}

void TNavNodeHandle::SetText(const std::string &text)
{
    if (!m_node)
        return;
    m_node->setText(0, CodePage::toQString(text));
    m_tree->TextChanged(m_node);
}

void TNavNodeHandle::SetImageIndex(int imageIndex, int)
{
    if (m_node)
        m_node->SetImageIndex(imageIndex);
}

void TNavNodeHandle::DeleteNode()
{
    delete m_node; // nulls m_node through the node's destructor
    // The registration that called is going away and was the handle's only user.
    m_tree->ReleaseHandle(this);
}

// ---- TNavTree ------------------------------------------------------------------------------

int PositionNodeImage(TNoteItem *note, const TSheetItem *sheet)
{
    if (note->IsAggregation())
        return NavIcons::Sheet;
    return note->IsPlacedOn(sheet) ? NavIcons::PlacedNote : NavIcons::Note;
}

TNavTree::TNavTree() = default;

TNavTree::~TNavTree()
{
    // The tree view may outlive us (it belongs to the window); its nodes must not call back.
    if (TreeView) {
        std::vector<QTreeWidgetItem *> stack;
        for (int i = 0; i < TreeView->topLevelItemCount(); ++i)
            stack.push_back(TreeView->topLevelItem(i));
        while (!stack.empty()) {
            QTreeWidgetItem *item = stack.back();
            stack.pop_back();
            if (auto *node = dynamic_cast<TNavTreeNode *>(item))
                node->m_tree = nullptr;
            for (int i = 0; i < item->childCount(); ++i)
                stack.push_back(item->child(i));
        }
    }
    for (auto &[key, handle] : m_handles) {
        if (handle->m_node) {
            handle->m_node->m_handle = nullptr;
            handle->m_node = nullptr;
        }
    }
}

void TNavTree::Build(TContainer *project, QTreeWidget *treeView)
{
    Project = project;
    TreeView = treeView;
    Rebuild();
}

void TNavTree::Rebuild()
{
    if (!TreeView || !Project)
        return;
    const bool updates = TreeView->updatesEnabled();
    TreeView->setUpdatesEnabled(false);
    DropRegistrations();
    TreeView->clear();
    m_handles.clear();
    RootNode = AttachmentsNode = NotesNode = SheetsNode = nullptr;
    LastAdded = nullptr;
    // Only the skeleton: the groups and items get their children when first expanded.
    AddSkeleton();
    TreeView->setCurrentItem(RootNode);
    TreeView->setUpdatesEnabled(updates);
}

void TNavTree::DropRegistrations()
{
    // Removed from their items and pools without touching their nodes, which the clear that
    // follows deletes. Every registration's item is alive: a deleted item takes its own along.
    TTreeNodePool *pools[] = { &Project->AttachNodes(), &Project->NoteNodes(),
        &Project->SheetNodes(), &Project->PosNodes() };
    for (TTreeNodePool *pool : pools) {
        for (TPoolItem *item : pool->AllItems()) {
            auto *registration = static_cast<TTreeNodeItem *>(item);
            registration->OwnerList()->Remove(registration);
            pool->RemoveItem(registration);
        }
    }
}

void TNavTree::UpdateRootName()
{
    if (!RootNode || !Project)
        return;
    const std::string &fileName = Project->FileName;
    const size_t slash = fileName.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    // A path holds the file system's bytes, not the project's code page.
    const QString text = QFile::decodeName(QByteArray::fromStdString(name));
    if (RootNode->text(0) != text)
        RootNode->setText(0, text);
}

void TNavTree::AddSkeleton()
{
    RootNode = new TNavTreeNode(this, TItemRef(Project), NavIcons::Project);
    UpdateRootName();
    RootNode->setFlags(RootNode->flags() & ~Qt::ItemIsEditable);
    RootNode->m_filled = true;
    TreeView->addTopLevelItem(RootNode);
    AttachmentsNode
        = AddNode(RootNode, "Attachments", TItemRef(&Project->Attachments()), NavIcons::Attachment);
    NotesNode = AddNode(RootNode, "Notes", TItemRef(&Project->Notes()), NavIcons::Note);
    SheetsNode = AddNode(RootNode, "Sheets", TItemRef(&Project->Sheets()), NavIcons::Sheet);
    for (TNavTreeNode *group : { AttachmentsNode, NotesNode, SheetsNode })
        group->SetHasChildrenMark(true);
}

TNavTreeNode *TNavTree::MakeNode(const std::string &text, const TItemRef &data, int image)
{
    auto *node = new TNavTreeNode(this, data, image);
    node->setText(0, CodePage::toQString(text));
    Qt::ItemFlags flags = node->flags() | Qt::ItemIsDragEnabled;
    if (data.IsItem())
        flags |= Qt::ItemIsEditable;
    else
        flags &= ~Qt::ItemIsEditable;
    node->setFlags(flags);
    return node;
}

TNavTreeNode *TNavTree::AddNode(
    QTreeWidgetItem *parent, const std::string &text, const TItemRef &data, int image)
{
    TNavTreeNode *node = MakeNode(text, data, image);
    InsertNode(parent, node, -1);
    return node;
}

void TNavTree::InsertNode(QTreeWidgetItem *parent, TNavTreeNode *node, int index)
{
    if (index >= 0 && index < parent->childCount())
        parent->insertChild(index, node);
    else
        parent->addChild(node);
    if (AutoSort && m_comparison)
        SortChildren(parent);
}

void TNavTree::Register(TTreeNodePool &pool, TPoolItem *item, TNavTreeNode *node)
{
    auto handle = std::make_unique<TNavNodeHandle>(this, node);
    TTreeNode record = DefaultTreeNode;
    record.Item = item;
    record.Node = handle.get();
    pool.AddNode(record);
    const TNavNodeHandle *key = handle.get();
    m_handles.emplace(key, std::move(handle));
}

TNavTreeNode *TNavTree::MakeSheetItemNode(TSheetItem *sheet)
{
    TNavTreeNode *node = MakeNode(sheet->Caption(), TItemRef(sheet), NavIcons::Sheet);
    Register(Project->SheetNodes(), sheet, node);
    node->SetHasChildrenMark(sheet->PositionCount() > 0);
    return node;
}

TNavTreeNode *TNavTree::MakeNoteItemNode(TNoteItem *note)
{
    const bool aggregation = note->IsAggregation();
    TNavTreeNode *node
        = MakeNode(note->Caption(), TItemRef(note), aggregation ? NavIcons::Sheet : NavIcons::Note);
    Register(Project->NoteNodes(), note, node);
    if (aggregation)
        node->m_filled = true; // stands for a sheet and never has children
    else
        node->SetHasChildrenMark(note->AttachmentCount() > 0);
    return node;
}

TNavTreeNode *TNavTree::MakePositionNode(TPosItem *position)
{
    TNoteItem *note = position->Note();
    TNavTreeNode *node
        = MakeNode(note->Caption(), TItemRef(note), PositionNodeImage(note, position->Sheet()));
    node->m_filled = true;
    Register(Project->PosNodes(), position, node);
    return node;
}

TNavTreeNode *TNavTree::MakeAttachmentNode(TAttachItem *attachment)
{
    TNavTreeNode *node
        = MakeNode(attachment->Caption(), TItemRef(attachment), NavIcons::Attachment);
    node->m_filled = true;
    Register(Project->AttachNodes(), attachment, node);
    return node;
}

void TNavTree::FillNode(TNavTreeNode *node)
{
    if (!node || !Project || node->m_filled || node->childCount() > 0)
        return;
    const TItemRef &data = node->Data();
    // Made first and handed to the view in one go: one insertion for the view to follow instead
    // of one per child.
    QList<QTreeWidgetItem *> children;
    auto reserve = [&](int32_t count) {
        children.reserve(count);
        m_handles.reserve(m_handles.size() + static_cast<size_t>(count));
    };
    switch (data.kind()) {
    case TItemRef::Kind::SheetPool:
        reserve(Project->SheetCount());
        for (int32_t i = 0; i < Project->SheetCount(); ++i)
            children.append(MakeSheetItemNode(Project->Sheet(i)));
        break;
    case TItemRef::Kind::NotePool:
        reserve(Project->NoteCount());
        for (int32_t i = 0; i < Project->NoteCount(); ++i)
            children.append(MakeNoteItemNode(Project->Note(i)));
        break;
    case TItemRef::Kind::AttachPool:
        reserve(Project->AttachmentCount());
        for (int32_t i = 0; i < Project->AttachmentCount(); ++i)
            children.append(MakeAttachmentNode(Project->Attachment(i)));
        break;
    case TItemRef::Kind::Sheet: {
        TSheetItem *sheet = data.Sheet();
        reserve(sheet->PositionCount());
        for (int32_t i = 0; i < sheet->PositionCount(); ++i)
            children.append(MakePositionNode(sheet->Position(i)));
        break;
    }
    case TItemRef::Kind::Note: {
        // A note under a sheet stands for its position there and never has children.
        TNoteItem *note = data.Note();
        if (note->IsAggregation() || node->parent() != NotesNode)
            break;
        reserve(note->AttachmentCount());
        for (int32_t i = 0; i < note->AttachmentCount(); ++i)
            children.append(MakeAttachmentNode(note->Attachment(i)));
        break;
    }
    default:
        return;
    }
    node->m_filled = true;
    // Not sorted here: the sorts leave every level but the sorted group's in pool order (their
    // comparison holds the other nodes equal), and the sorted group is filled before it is sorted.
    node->addChildren(children);
}

void TNavTree::FillGroupOf(TPoolItem *item)
{
    if (dynamic_cast<TSheetItem *>(item))
        FillNode(SheetsNode);
    else if (dynamic_cast<TNoteItem *>(item))
        FillNode(NotesNode);
    else if (dynamic_cast<TAttachItem *>(item))
        FillNode(AttachmentsNode);
}

TNavTreeNode *TNavTree::FirstNodeOf(TSheetItem *sheet)
{
    if (!sheet || sheet->TreeNodeCount() == 0)
        return nullptr;
    auto *handle = dynamic_cast<TNavNodeHandle *>(sheet->TreeNode(0)->Node());
    return handle ? handle->Node() : nullptr;
}

TNavTreeNode *TNavTree::FirstNodeOf(TNoteItem *note)
{
    if (!note || note->TreeNodeCount() == 0)
        return nullptr;
    auto *handle = dynamic_cast<TNavNodeHandle *>(note->TreeNode(0)->Node());
    return handle ? handle->Node() : nullptr;
}

TNavTreeNode *TNavTree::OwnNode(TRelationShip &registrations, int32_t which) const
{
    int32_t seen = 0;
    for (int32_t i = 0; i < registrations.Count(); ++i) {
        auto *registration = static_cast<TTreeNodeItem *>(registrations.Item(i));
        auto *handle = dynamic_cast<TNavNodeHandle *>(registration->Node());
        if (handle && handle->m_tree == this && handle->Node() && seen++ == which)
            return handle->Node();
    }
    return nullptr;
}

TNavTreeNode *TNavTree::OwnNodeUnder(
    TRelationShip &registrations, const QTreeWidgetItem *parent) const
{
    for (int32_t i = 0;; ++i) {
        TNavTreeNode *node = OwnNode(registrations, i);
        if (!node || node->parent() == parent)
            return node;
    }
}

int TNavTree::InsertionIndex(QTreeWidgetItem *parent, int32_t own,
    const std::function<int32_t(const TNavTreeNode &)> &rank) const
{
    // The children stand in the order of their items' lists (a sort aside): a new item's rank
    // is past the last one, a restored item's finds its old place by bisection.
    const int count = parent->childCount();
    auto rankAt = [&](int i) {
        auto *node = dynamic_cast<TNavTreeNode *>(parent->child(i));
        return node ? rank(*node) : INT32_MAX;
    };
    if (count == 0 || own < 0 || rankAt(count - 1) < own)
        return count;
    int low = 0;
    int high = count;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (rankAt(middle) < own)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

TNavTreeNode *TNavTree::AddSheetNode(TSheetItem *sheet)
{
    // A group not yet filled gets the new sheet with all others when it is.
    if (!SheetsNode || !SheetsNode->m_filled)
        return nullptr;
    if (TNavTreeNode *existing = OwnNode(sheet->TreeNodes()))
        return existing;
    TSheetPool &pool = Project->Sheets();
    const int index = InsertionIndex(SheetsNode, pool.IndexOf(sheet),
        [&](const TNavTreeNode &node) { return pool.IndexOf(node.Data().Sheet()); });
    TNavTreeNode *node = MakeSheetItemNode(sheet);
    InsertNode(SheetsNode, node, index);
    // Filled at once, so that the nodes of its positions go under it as they come (an undo
    // brings the sheet back with its positions; a new sheet has none).
    FillNode(node);
    LastAdded = node;
    return node;
}

TNavTreeNode *TNavTree::AddNoteNode(TNoteItem *note)
{
    if (!NotesNode || !NotesNode->m_filled)
        return nullptr;
    if (TNavTreeNode *existing = OwnNode(note->TreeNodes()))
        return existing;
    TNotePool &pool = Project->Notes();
    const int index = InsertionIndex(NotesNode, pool.IndexOf(note),
        [&](const TNavTreeNode &node) { return pool.IndexOf(node.Data().Note()); });
    TNavTreeNode *node = MakeNoteItemNode(note);
    InsertNode(NotesNode, node, index);
    FillNode(node);
    LastAdded = node;
    // A note brought back by an undo brings its attachments along, announced after it.
    return node;
}

TNavTreeNode *TNavTree::AddPositionNode(TPosItem *position)
{
    if (TNavTreeNode *existing = OwnNode(position->TreeNodes()))
        return existing;
    // Without the sheet's node (not yet shown, or a tree built for another project) there is
    // nowhere to add it; a sheet node not yet filled gets it with the others when it is.
    TSheetItem *sheet = position->Sheet();
    TNavTreeNode *sheetNode = OwnNode(sheet->TreeNodes());
    if (!sheetNode)
        return nullptr;
    if (!sheetNode->m_filled) {
        sheetNode->SetHasChildrenMark(true);
        return nullptr;
    }
    TRelationShip &positions = sheet->Positions();
    const int index
        = InsertionIndex(sheetNode, positions.RankOf(position), [&](const TNavTreeNode &node) {
              TPosItem *other = Project->PositionOf(node.Data().Note(), sheet);
              return other ? positions.RankOf(other) : INT32_MAX;
          });
    TNavTreeNode *node = MakePositionNode(position);
    InsertNode(sheetNode, node, index);
    LastAdded = node;
    return node;
}

TNavTreeNode *TNavTree::AddAttachmentNode(TAttachItem *attachment)
{
    if (!AttachmentsNode)
        return nullptr;
    // Either node may exist already: the group and the note's node are filled independently.
    TNavTreeNode *node = OwnNodeUnder(attachment->TreeNodes(), AttachmentsNode);
    if (!node && AttachmentsNode->m_filled) {
        TAttachPool &pool = Project->Attachments();
        const int index = InsertionIndex(AttachmentsNode, pool.IndexOf(attachment),
            [&](const TNavTreeNode &other) { return pool.IndexOf(other.Data().Attachment()); });
        node = MakeAttachmentNode(attachment);
        InsertNode(AttachmentsNode, node, index);
        LastAdded = node;
    }
    TNoteItem *note = attachment->Note();
    TNavTreeNode *noteNode = note ? OwnNode(note->TreeNodes()) : nullptr;
    if (!noteNode)
        return node;
    if (!noteNode->m_filled) {
        noteNode->SetHasChildrenMark(true);
        return node;
    }
    if (TNavTreeNode *existing = OwnNodeUnder(attachment->TreeNodes(), noteNode))
        return existing;
    TRelationShip &attachments = note->Attachments();
    const int index = InsertionIndex(noteNode, attachments.RankOf(attachment),
        [&](const TNavTreeNode &other) { return attachments.RankOf(other.Data().Attachment()); });
    node = MakeAttachmentNode(attachment);
    InsertNode(noteNode, node, index);
    LastAdded = node;
    return node;
}

TNavTreeNode *TNavTree::AddItemNodes(TPoolItem *item)
{
    if (!Project)
        return nullptr;
    if (auto *sheet = dynamic_cast<TSheetItem *>(item))
        return AddSheetNode(sheet);
    if (auto *position = dynamic_cast<TPosItem *>(item))
        return AddPositionNode(position);
    if (auto *note = dynamic_cast<TNoteItem *>(item))
        return AddNoteNode(note);
    if (auto *attachment = dynamic_cast<TAttachItem *>(item))
        return AddAttachmentNode(attachment);
    return nullptr;
}

void TNavTree::ItemChanged(TPoolItem *item)
{
    if (!Project)
        return;
    auto retext = [&](TRelationShip &registrations, const std::string &caption) {
        const QString text = CodePage::toQString(caption);
        for (int32_t i = 0;; ++i) {
            TNavTreeNode *node = OwnNode(registrations, i);
            if (!node)
                break;
            if (node->text(0) != text) {
                node->setText(0, text);
                TextChanged(node);
            }
        }
    };
    if (auto *sheet = dynamic_cast<TSheetItem *>(item)) {
        retext(sheet->TreeNodes(), sheet->Caption());
    } else if (auto *note = dynamic_cast<TNoteItem *>(item)) {
        retext(note->TreeNodes(), note->Caption());
        for (int32_t i = 0; i < note->PositionCount(); ++i)
            retext(note->Position(i)->TreeNodes(), note->Caption());
    } else if (auto *attachment = dynamic_cast<TAttachItem *>(item)) {
        retext(attachment->TreeNodes(), attachment->Caption());
    } else if (auto *position = dynamic_cast<TPosItem *>(item)) {
        // An undone placement takes the placed image away again.
        if (TNavTreeNode *node = OwnNode(position->TreeNodes())) {
            const int image = PositionNodeImage(position->Note(), position->Sheet());
            if (node->ImageIndex() != image)
                node->SetImageIndex(image);
        }
    }
}

void TNavTree::Release()
{
    // Nothing may point into the project once it is gone: the nodes' data, the registrations.
    if (Project && TreeView) {
        const bool updates = TreeView->updatesEnabled();
        TreeView->setUpdatesEnabled(false);
        DropRegistrations();
        TreeView->clear();
        TreeView->setUpdatesEnabled(updates);
    }
    m_handles.clear();
    RootNode = AttachmentsNode = NotesNode = SheetsNode = nullptr;
    LastAdded = nullptr;
    Project = nullptr;
}

void TNavTree::SortChildren(QTreeWidgetItem *parent)
{
    if (!parent || m_sorting)
        return;
    if (BeforeSort)
        BeforeSort();
    SortChildrenOnly(parent);
}

void TNavTree::SortChildrenOnly(QTreeWidgetItem *parent)
{
    if (m_sorting)
        return;
    m_sorting = true;
    parent->sortChildren(0, Qt::AscendingOrder);
    m_sorting = false;
}

void TNavTree::SortAll()
{
    if (!TreeView)
        return;
    if (BeforeSort)
        BeforeSort();
    std::vector<QTreeWidgetItem *> stack;
    for (int i = 0; i < TreeView->topLevelItemCount(); ++i)
        stack.push_back(TreeView->topLevelItem(i));
    while (!stack.empty()) {
        QTreeWidgetItem *item = stack.back();
        stack.pop_back();
        SortChildrenOnly(item);
        for (int i = 0; i < item->childCount(); ++i)
            stack.push_back(item->child(i));
    }
}

void TNavTree::TextChanged(TNavTreeNode *node)
{
    if (AutoSort && m_comparison && node->parent())
        SortChildren(node->parent());
}

void TNavTree::NodeGone(TNavTreeNode *node)
{
    if (LastAdded == node)
        LastAdded = nullptr;
    if (RootNode == node)
        RootNode = nullptr;
    if (AttachmentsNode == node)
        AttachmentsNode = nullptr;
    if (NotesNode == node)
        NotesNode = nullptr;
    if (SheetsNode == node)
        SheetsNode = nullptr;
    if (NodeDestroyed)
        NodeDestroyed(node);
}

void TNavTree::ReleaseHandle(TNavNodeHandle *handle)
{
    m_handles.erase(handle);
}

// ---- TNavFollower --------------------------------------------------------------------------

TNavFollower::TNavFollower(TNavTree &tree)
    : m_tree(tree)
{ }

TNavFollower::~TNavFollower()
{
    Follow(nullptr);
}

void TNavFollower::Follow(TContainer *project)
{
    if (project == m_project)
        return;
    m_freshBuild = false;
    if (m_project)
        m_project->RemoveObserver(this);
    m_project = project;
    if (m_project)
        m_project->AddObserver(this);
}

void TNavFollower::Tell()
{
    if (Changed)
        Changed();
}

void TNavFollower::ItemsAdded(std::span<TPoolItem *const> items)
{
    m_freshBuild = false;
    // Owners first: a position needs its sheet's node, an attachment its note's.
    auto add = [&](auto *kind) {
        using Kind = std::remove_pointer_t<decltype(kind)>;
        for (TPoolItem *item : items)
            if (auto *typed = dynamic_cast<Kind *>(item))
                m_tree.AddItemNodes(typed);
    };
    add(static_cast<TSheetItem *>(nullptr));
    add(static_cast<TNoteItem *>(nullptr));
    add(static_cast<TAttachItem *>(nullptr));
    add(static_cast<TPosItem *>(nullptr));
    Tell();
}

void TNavFollower::ItemsChanged(std::span<TPoolItem *const> items)
{
    m_freshBuild = false;
    for (TPoolItem *item : items)
        m_tree.ItemChanged(item);
    Tell();
}

void TNavFollower::ItemsDeleted(std::span<TPoolItem *const>)
{
    m_freshBuild = false;
    // Their registrations took their nodes along.
    Tell();
}

void TNavFollower::ProjectReset(TResetReason reason)
{
    if (reason == TResetReason::Released) {
        Follow(nullptr);
        m_tree.Release();
        if (Released)
            Released();
        return;
    }
    m_tree.Rebuild();
    m_freshBuild = true;
    Tell();
}
