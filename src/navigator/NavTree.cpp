#include "navigator/NavTree.h"

#include "model/AttachItem.h"
#include "model/Container.h"
#include "model/NoteItem.h"
#include "model/PosItem.h"
#include "model/RelationShip.h"
#include "model/SheetItem.h"
#include "model/TreeNodeItem.h"
#include "platform/CodePage.h"
#include "widgets/NavIcons.h"

#include <QFile>
#include <QItemSelectionModel>

#include <algorithm>
#include <climits>
#include <type_traits>

namespace {

/** What kind of rows a node holds, by what it stands for (none: it holds no item rows). */
enum class RowKind
{
    None,
    Sheets,
    Notes,
    Attachments,
    Positions,
    NoteAttachments
};

RowKind rowKindOf(const TNavTreeNode *parent, const TNavTreeNode *notesNode)
{
    switch (parent->Data().kind()) {
    case TItemRef::Kind::SheetPool:
        return RowKind::Sheets;
    case TItemRef::Kind::NotePool:
        return RowKind::Notes;
    case TItemRef::Kind::AttachPool:
        return RowKind::Attachments;
    case TItemRef::Kind::Sheet:
        return RowKind::Positions;
    case TItemRef::Kind::Note:
        // A note under a sheet stands for its position there and never has children.
        return parent->ParentNode() == notesNode ? RowKind::NoteAttachments : RowKind::None;
    default:
        return RowKind::None;
    }
}

const std::string &captionOf(RowKind kind, TPoolItem *item)
{
    switch (kind) {
    case RowKind::Sheets:
        return static_cast<TSheetItem *>(item)->Caption();
    case RowKind::Notes:
        return static_cast<TNoteItem *>(item)->Caption();
    case RowKind::Positions:
        return static_cast<TPosItem *>(item)->Note()->Caption();
    default:
        return static_cast<TAttachItem *>(item)->Caption();
    }
}

} // namespace

// ---- TNavTreeNode --------------------------------------------------------------------------

TNavTreeNode::TNavTreeNode(TNavTree *tree, TNavTreeNode *parent, const TItemRef &data, int image)
    : m_tree(tree)
    , m_parent(parent)
    , m_data(data)
    , m_image(image)
{ }

TNavTreeNode::~TNavTreeNode()
{
    if (m_handle)
        m_handle->m_node = nullptr;
}

void TNavTreeNode::SetImageIndex(int image)
{
    if (m_image == image)
        return;
    m_image = image;
    m_tree->NodeChanged(this);
}

int TNavTreeNode::Level() const
{
    int level = 0;
    for (const TNavTreeNode *p = ParentNode(); p; p = p->ParentNode())
        ++level;
    return level;
}

void TNavTreeNode::SetHasChildrenMark(bool mark)
{
    if (m_mark == mark)
        return;
    m_mark = mark;
    m_tree->NodeChanged(this);
}

TNavTreeNode *TNavTreeNode::ParentNode() const
{
    return m_parent && m_parent != m_tree->m_top ? m_parent : nullptr;
}

QString TNavTreeNode::text(int) const
{
    if (!m_rowItem)
        return m_text;
    return m_tree->RowText(m_parent, m_row);
}

TNavTreeNode *TNavTreeNode::child(int i) const
{
    if (i < 0 || i >= childCount())
        return nullptr;
    return m_tree->Materialise(const_cast<TNavTreeNode *>(this), i);
}

QModelIndex TNavTreeNode::Index() const
{
    if (!m_parent)
        return {};
    return m_tree->createIndex(m_row, 0, m_parent);
}

Qt::ItemFlags TNavTreeNode::flags() const
{
    return m_tree->flags(Index());
}

QIcon TNavTreeNode::icon(int) const
{
    return NavIcons::Icon(m_image);
}

bool TNavTreeNode::isExpanded() const
{
    return m_tree->TreeView && m_tree->TreeView->isExpanded(Index());
}

void TNavTreeNode::setExpanded(bool expanded)
{
    if (m_tree->TreeView)
        m_tree->TreeView->setExpanded(Index(), expanded);
}

bool TNavTreeNode::isSelected() const
{
    QTreeView *view = m_tree->TreeView;
    return view && view->selectionModel() && view->selectionModel()->isSelected(Index());
}

// ---- TNavNodeHandle ------------------------------------------------------------------------

TNavNodeHandle::TNavNodeHandle(TNavTree *tree, TNavTreeNode *node)
    : m_tree(tree)
    , m_node(node)
{
    // A node has room for one handle, so it must be registered just once; a second handle would
    // leave the first pointing at the node with no way back.
    node->m_handle = this;
}

// The handle can go first, when the map of handles is cleared. The node must then forget it, or
// its destructor would write into freed memory.
TNavNodeHandle::~TNavNodeHandle()
{
    if (m_node)
        m_node->m_handle = nullptr;
}

void TNavNodeHandle::SetText(const std::string &)
{
    // The node reads its text from its item; the view only needs to hear of it.
    if (!m_node)
        return;
    m_tree->NodeChanged(m_node);
    m_tree->TextChanged(m_node);
}

void TNavNodeHandle::SetImageIndex(int imageIndex, int)
{
    if (m_node)
        m_node->SetImageIndex(imageIndex);
}

void TNavNodeHandle::DeleteNode()
{
    // The change notice takes the rows away before the items go; a deletion it did not announce
    // still takes the node's row.
    if (TNavTreeNode *node = m_node)
        m_tree->RemoveRows(node->m_parent, node->m_row, node->m_row);
    // The registration that called is going away and was the handle's only user.
    m_tree->ReleaseHandle(this);
}

// ---- TNavTree ------------------------------------------------------------------------------

int PositionNodeImage(TNoteItem *note, const TSheetItem *sheet)
{
    // Aggregation is tested first, so such a note keeps the sheet image whether or not it is
    // placed.
    if (note->IsAggregation())
        return NavIcons::Sheet;
    return note->IsPlacedOn(sheet) ? NavIcons::PlacedNote : NavIcons::Note;
}

TNavTree::TNavTree()
    : m_top(new TNavTreeNode(this, nullptr, TItemRef(), -1))
{
    m_top->m_filled = true;
}

TNavTree::~TNavTree()
{
    NodeDestroyed = nullptr;
    for (auto &[key, handle] : m_handles) {
        if (handle->m_node) {
            handle->m_node->m_handle = nullptr;
            handle->m_node = nullptr;
        }
    }
    DestroyNode(m_top);
}

TNavTreeNode *TNavTree::NewNode(TNavTreeNode *parent, const TItemRef &data, int image)
{
    ++m_nodeCount;
    return new TNavTreeNode(this, parent, data, image);
}

void TNavTree::DestroyNode(TNavTreeNode *node)
{
    for (TNavRow &row : node->m_rows)
        if (row.node)
            DestroyNode(row.node);
    if (node == LastAdded)
        LastAdded = nullptr;
    if (node == RootNode)
        RootNode = nullptr;
    if (node == AttachmentsNode)
        AttachmentsNode = nullptr;
    if (node == NotesNode)
        NotesNode = nullptr;
    if (node == SheetsNode)
        SheetsNode = nullptr;
    if (node != m_top) {
        if (NodeDestroyed)
            NodeDestroyed(node);
        --m_nodeCount;
    }
    delete node;
}

void TNavTree::ClearNodes()
{
    m_attachedKnown = false;
    for (TNavRow &row : m_top->m_rows)
        DestroyNode(row.node);
    m_top->m_rows.clear();
    m_handles.clear();
    RootNode = AttachmentsNode = NotesNode = SheetsNode = nullptr;
    LastAdded = nullptr;
}

void TNavTree::Build(TContainer *project, QTreeView *treeView)
{
    Project = project;
    TreeView = treeView;
    if (TreeView && TreeView->model() != this) {
        TreeView->setUniformRowHeights(true);
        TreeView->setModel(this);
    }
    Rebuild();
}

void TNavTree::Rebuild()
{
    if (!TreeView || !Project)
        return;
    beginResetModel();
    DropRegistrations();
    ClearNodes();
    // Only the skeleton: the groups and items get their rows when first expanded.
    AddSkeleton();
    endResetModel();
    TreeView->setCurrentIndex(RootNode->Index());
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
            // The registration is needed to find its item's list, so it leaves that list first and
            // the pool last.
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
    if (RootNode->m_text != text) {
        RootNode->m_text = text;
        NodeChanged(RootNode);
    }
}

void TNavTree::AddSkeleton()
{
    // Made before the views hear of them (inside a reset), so no insertion is announced.
    RootNode = NewNode(m_top, TItemRef(Project), NavIcons::Project);
    RootNode->m_filled = true;
    m_top->m_rows.push_back({ nullptr, RootNode });
    UpdateRootName();
    auto group = [&](const QString &text, const TItemRef &data, int image) {
        TNavTreeNode *node = NewNode(RootNode, data, image);
        node->m_text = text;
        node->m_mark = true;
        node->m_row = static_cast<int>(RootNode->m_rows.size());
        RootNode->m_rows.push_back({ nullptr, node });
        return node;
    };
    AttachmentsNode
        = group(NavGroups::Attachments(), TItemRef(&Project->Attachments()), NavIcons::Attachment);
    NotesNode = group(NavGroups::Notes(), TItemRef(&Project->Notes()), NavIcons::Note);
    SheetsNode = group(NavGroups::Sheets(), TItemRef(&Project->Sheets()), NavIcons::Sheet);
}

// Ties node to item in the model. The record carries a plain pointer to the handle, while
// m_handles keeps the ownership; moving the unique_ptr does not move the handle, so the pointer
// stays valid.
void TNavTree::Register(TTreeNodePool &pool, TPoolItem *item, TNavTreeNode *node)
{
    auto handle = std::make_unique<TNavNodeHandle>(this, node);
    TTreeNode record = DefaultTreeNode;
    record.Item = item;
    record.Node = handle.get();
    pool.AddNode(record);
    // The key is taken before the move, because the order in which the arguments of emplace are
    // evaluated is not fixed.
    const TNavNodeHandle *key = handle.get();
    m_handles.emplace(key, std::move(handle));
}

TNavTreeNode *TNavTree::Materialise(TNavTreeNode *parent, int i)
{
    TNavRow &row = parent->m_rows[static_cast<size_t>(i)];
    if (row.node)
        return row.node;
    // What the row shows, and the pool its registration goes to.
    TItemRef data;
    TTreeNodePool *pool = nullptr;
    bool filled = true;
    bool mark = false;
    switch (rowKindOf(parent, NotesNode)) {
    case RowKind::Sheets: {
        auto *sheet = static_cast<TSheetItem *>(row.item);
        data = TItemRef(sheet);
        pool = &Project->SheetNodes();
        filled = false;
        mark = sheet->PositionCount() > 0;
        break;
    }
    case RowKind::Notes: {
        auto *note = static_cast<TNoteItem *>(row.item);
        data = TItemRef(note);
        pool = &Project->NoteNodes();
        // An aggregation note stands for a sheet and never has children.
        filled = note->IsAggregation();
        mark = !filled && note->AttachmentCount() > 0;
        break;
    }
    case RowKind::Positions:
        data = TItemRef(static_cast<TPosItem *>(row.item)->Note());
        pool = &Project->PosNodes();
        break;
    case RowKind::Attachments:
    case RowKind::NoteAttachments:
        data = TItemRef(static_cast<TAttachItem *>(row.item));
        pool = &Project->AttachNodes();
        break;
    case RowKind::None:
        return nullptr;
    }
    TNavTreeNode *node = NewNode(parent, data, RowImage(parent, row));
    node->m_filled = filled;
    node->m_mark = mark;
    node->m_rowItem = row.item;
    node->m_row = i;
    row.node = node;
    Register(*pool, row.item, node);
    return node;
}

namespace {

/** The rows of a group: its pool's items in the order Item(i) gives them. */
std::vector<TNavRow> poolRows(const TPoolItemList &pool)
{
    std::vector<TNavRow> rows;
    rows.reserve(static_cast<size_t>(pool.Count()));
    if (pool.Filtered()) {
        for (int32_t i = 0; i < pool.Count(); ++i)
            rows.push_back({ pool.Item(i), nullptr });
    } else {
        // Straight from the slots: a million rows in one pass.
        pool.ForEachItem([&](TPoolItem *item) { rows.push_back({ item, nullptr }); });
    }
    return rows;
}

} // namespace

std::vector<TNavRow> TNavTree::RowsFor(TNavTreeNode *node) const
{
    std::vector<TNavRow> rows;
    switch (rowKindOf(node, NotesNode)) {
    case RowKind::Sheets:
        return poolRows(Project->Sheets());
    case RowKind::Notes:
        return poolRows(Project->Notes());
    case RowKind::Attachments:
        return poolRows(Project->Attachments());
    case RowKind::Positions: {
        TSheetItem *sheet = node->Data().Sheet();
        rows.reserve(static_cast<size_t>(sheet->PositionCount()));
        for (int32_t i = 0; i < sheet->PositionCount(); ++i)
            rows.push_back({ sheet->Position(i), nullptr });
        break;
    }
    case RowKind::NoteAttachments: {
        TNoteItem *note = node->Data().Note();
        if (!note->IsAggregation()) {
            rows.reserve(static_cast<size_t>(note->AttachmentCount()));
            for (int32_t i = 0; i < note->AttachmentCount(); ++i)
                rows.push_back({ note->Attachment(i), nullptr });
        }
        break;
    }
    case RowKind::None:
        break;
    }
    return rows;
}

bool TNavTree::Fillable(const TNavTreeNode *node) const
{
    return node && Project && !node->m_filled && node->m_rows.empty()
        && (node->Data().IsItem() || node->Data().IsPool());
}

void TNavTree::FillNode(TNavTreeNode *node)
{
    if (!Fillable(node))
        return;
    // Not sorted here: the sorts leave every level but the sorted group's in pool order (their
    // comparison holds the other nodes equal), and the sorted group is filled before it is sorted.
    std::vector<TNavRow> rows = RowsFor(node);
    if (rows.empty()) {
        node->m_filled = true;
        return;
    }
    beginInsertRows(node->Index(), 0, static_cast<int>(rows.size()) - 1);
    node->m_rows = std::move(rows);
    node->m_filled = true;
    endInsertRows();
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

TNavTreeNode *TNavTree::NodeInGroup(
    TNavTreeNode *group, TPoolItem *item, TRelationShip &registrations, int32_t rank)
{
    if (TNavTreeNode *node = OwnNode(registrations))
        return node;
    const int row = group ? FindRow(group, item, rank) : -1;
    return row < 0 ? nullptr : Materialise(group, row);
}

TNavTreeNode *TNavTree::FirstNodeOf(TSheetItem *sheet)
{
    if (!sheet || !Project)
        return nullptr;
    return NodeInGroup(SheetsNode, sheet, sheet->TreeNodes(), Project->Sheets().IndexOf(sheet));
}

TNavTreeNode *TNavTree::FirstNodeOf(TNoteItem *note)
{
    if (!note || !Project)
        return nullptr;
    return NodeInGroup(NotesNode, note, note->TreeNodes(), Project->Notes().IndexOf(note));
}

// Counts only live nodes of this tree, since seen rises only after the other tests have passed.
// With registrations of another tree, then A and B of this one, which 0 gives A, 1 gives B and 2
// gives nullptr. Callers use that nullptr to end a loop.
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

int TNavTree::FindRow(const TNavTreeNode *parent, const TPoolItem *item, int32_t rank) const
{
    // Rows stand in their list's order unless a sort moved them: the rank is the first guess.
    const auto &rows = parent->m_rows;
    if (rank >= 0 && static_cast<size_t>(rank) < rows.size() && rows[rank].item == item)
        return rank;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].item == item)
            return static_cast<int>(i);
    return -1;
}

int32_t TNavTree::RankOf(const TNavTreeNode *parent, TPoolItem *item) const
{
    switch (rowKindOf(parent, NotesNode)) {
    case RowKind::Sheets:
        return Project->Sheets().IndexOf(item);
    case RowKind::Notes:
        return Project->Notes().IndexOf(item);
    case RowKind::Attachments:
        return Project->Attachments().IndexOf(item);
    case RowKind::Positions:
        return parent->Data().Sheet()->Positions().RankOf(item);
    case RowKind::NoteAttachments:
        return parent->Data().Note()->Attachments().RankOf(item);
    case RowKind::None:
        break;
    }
    return -1;
}

int TNavTree::InsertionIndex(TNavTreeNode *parent, int32_t own) const
{
    // The rows stand in the order of their items' lists (a sort aside): a new item's rank is
    // past the last one, a restored item's finds its old place by bisection.
    const auto &rows = parent->m_rows;
    const int count = static_cast<int>(rows.size());
    auto rankAt = [&](int i) {
        const int32_t rank = RankOf(parent, rows[static_cast<size_t>(i)].item);
        return rank < 0 ? INT32_MAX : rank;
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

void TNavTree::RenumberFrom(TNavTreeNode *parent, int first)
{
    auto &rows = parent->m_rows;
    for (size_t i = static_cast<size_t>(std::max(first, 0)); i < rows.size(); ++i)
        if (rows[i].node)
            rows[i].node->m_row = static_cast<int>(i);
}

TNavTreeNode *TNavTree::InsertRow(TNavTreeNode *parent, int row, TPoolItem *item)
{
    beginInsertRows(parent->Index(), row, row);
    parent->m_rows.insert(parent->m_rows.begin() + row, TNavRow { item, nullptr });
    RenumberFrom(parent, row + 1);
    // Made and filled before the views hear of the row: a sheet or note brought back by an undo
    // arrives with its rows, and nothing is left for a view to fetch in the middle of it.
    TNavTreeNode *node = Materialise(parent, row);
    if (Fillable(node)) {
        node->m_rows = RowsFor(node);
        node->m_filled = true;
    }
    endInsertRows();
    return node;
}

void TNavTree::RemoveRows(TNavTreeNode *parent, int first, int last)
{
    if (!parent || first < 0 || last < first || last >= parent->childCount())
        return;
    beginRemoveRows(parent->Index(), first, last);
    std::vector<TNavTreeNode *> gone;
    for (int i = first; i <= last; ++i)
        if (TNavTreeNode *node = parent->m_rows[static_cast<size_t>(i)].node)
            gone.push_back(node);
    parent->m_rows.erase(parent->m_rows.begin() + first, parent->m_rows.begin() + last + 1);
    RenumberFrom(parent, first);
    endRemoveRows();
    // Once the views have let go of them.
    for (TNavTreeNode *node : gone)
        DestroyNode(node);
}

TNavTreeNode *TNavTree::AddRow(TNavTreeNode *parent, TPoolItem *item)
{
    const int32_t rank = RankOf(parent, item);
    int row = FindRow(parent, item, rank);
    if (row < 0) {
        row = InsertionIndex(parent, rank);
        TNavTreeNode *node = InsertRow(parent, row, item);
        LastAdded = node;
        if (AutoSort && m_comparison)
            SortChildren(parent);
        return node;
    }
    return Materialise(parent, row);
}

TNavTreeNode *TNavTree::AddSheetNode(TSheetItem *sheet)
{
    // A group not yet filled gets the new sheet with all others when it is.
    if (!SheetsNode || !SheetsNode->m_filled)
        return nullptr;
    // Filled at once, so that the rows of its positions go under it as they come (an undo
    // brings the sheet back with its positions; a new sheet has none).
    TNavTreeNode *node = AddRow(SheetsNode, sheet);
    FillNode(node);
    return node;
}

TNavTreeNode *TNavTree::AddNoteNode(TNoteItem *note)
{
    if (!NotesNode || !NotesNode->m_filled)
        return nullptr;
    TNavTreeNode *node = AddRow(NotesNode, note);
    // A note brought back by an undo brings its attachments along, announced after it.
    FillNode(node);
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
    return AddRow(sheetNode, position);
}

TNavTreeNode *TNavTree::AddAttachmentNode(TAttachItem *attachment)
{
    if (!AttachmentsNode)
        return nullptr;
    // Either row may exist already: the group and the note's node are filled independently.
    TNavTreeNode *node = nullptr;
    if (AttachmentsNode->m_filled)
        node = AddRow(AttachmentsNode, attachment);
    TNoteItem *note = attachment->Note();
    TNavTreeNode *noteNode = note ? OwnNode(note->TreeNodes()) : nullptr;
    if (!noteNode || noteNode->ParentNode() != NotesNode)
        return node;
    if (!noteNode->m_filled) {
        noteNode->SetHasChildrenMark(true);
        return node;
    }
    return AddRow(noteNode, attachment);
}

// Picks the method by the item's actual class. Without a project, or for any other class, nothing
// is added and the answer is nullptr.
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
    // Captions reach the shown nodes through their registrations; rows not shown read theirs
    // when they are.
    if (auto *position = dynamic_cast<TPosItem *>(item)) {
        if (TNavTreeNode *node = OwnNode(position->TreeNodes()))
            node->SetImageIndex(PositionNodeImage(position->Note(), position->Sheet()));
    }
}

void TNavTree::ItemsAboutToBeDeleted(std::span<TPoolItem *const> items)
{
    if (!Project || !RootNode)
        return;
    // Parents first: a sheet's or a note's row takes the rows under it along, so only then are
    // the rows of positions and attachments under other parents looked for.
    std::unordered_map<TNavTreeNode *, std::vector<int>> doomed;
    auto mark = [&](TNavTreeNode *parent, TPoolItem *item) {
        if (!parent || !parent->m_filled)
            return;
        const int row = FindRow(parent, item, RankOf(parent, item));
        if (row >= 0)
            doomed[parent].push_back(row);
    };
    auto removeMarked = [&] {
        for (auto &[parent, rows] : doomed) {
            std::sort(rows.begin(), rows.end(), std::greater<>());
            rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
            // Runs of neighbouring rows go in one removal each, from the last.
            size_t i = 0;
            while (i < rows.size()) {
                size_t j = i;
                while (j + 1 < rows.size() && rows[j + 1] == rows[j] - 1)
                    ++j;
                RemoveRows(parent, rows[j], rows[i]);
                i = j + 1;
            }
        }
        doomed.clear();
    };
    for (TPoolItem *item : items) {
        if (auto *sheet = dynamic_cast<TSheetItem *>(item))
            mark(SheetsNode, sheet);
        else if (auto *note = dynamic_cast<TNoteItem *>(item))
            mark(NotesNode, note);
    }
    removeMarked();
    for (TPoolItem *item : items) {
        if (auto *position = dynamic_cast<TPosItem *>(item)) {
            mark(OwnNode(position->Sheet()->TreeNodes()), position);
        } else if (auto *attachment = dynamic_cast<TAttachItem *>(item)) {
            mark(AttachmentsNode, attachment);
            if (TNoteItem *note = attachment->Note()) {
                TNavTreeNode *noteNode = OwnNode(note->TreeNodes());
                if (noteNode && noteNode->ParentNode() == NotesNode)
                    mark(noteNode, attachment);
            }
        }
    }
    removeMarked();
}

void TNavTree::Release()
{
    // Nothing may point into the project once it is gone: the rows, the registrations.
    beginResetModel();
    if (Project)
        DropRegistrations();
    ClearNodes();
    Project = nullptr;
    endResetModel();
}

void TNavTree::SortChildren(TNavTreeNode *parent)
{
    if (!parent || m_sorting)
        return;
    if (BeforeSort)
        BeforeSort();
    SortChildrenOnly(parent);
}

void TNavTree::SortChildrenOnly(TNavTreeNode *parent)
{
    if (m_sorting || parent->m_rows.size() < 2)
        return;
    m_sorting = true;
    // The comparison reads nodes: every row gets its node (a sort is the user's explicit ask).
    for (int i = 0; i < parent->childCount(); ++i)
        Materialise(parent, i);
    std::vector<TNavRow> rows = parent->m_rows;
    std::stable_sort(rows.begin(), rows.end(), [&](const TNavRow &a, const TNavRow &b) {
        if (m_comparison)
            return m_comparison(*a.node, *b.node) < 0;
        return a.node->text() < b.node->text();
    });
    bool moved = false;
    for (size_t i = 0; i < rows.size() && !moved; ++i)
        moved = rows[i].node != parent->m_rows[i].node;
    if (moved) {
        const QList<QPersistentModelIndex> parents { QPersistentModelIndex(parent->Index()) };
        emit layoutAboutToBeChanged(parents, QAbstractItemModel::VerticalSortHint);
        QModelIndexList from;
        QModelIndexList to;
        for (const QModelIndex &index : persistentIndexList()) {
            if (index.internalPointer() != parent)
                continue;
            from << index;
            to << index; // placeholder, set below once the rows are renumbered
        }
        std::vector<TNavTreeNode *> movedNodes;
        for (const QModelIndex &index : from)
            movedNodes.push_back(parent->m_rows[static_cast<size_t>(index.row())].node);
        parent->m_rows = std::move(rows);
        RenumberFrom(parent, 0);
        for (qsizetype i = 0; i < from.size(); ++i)
            to[i]
                = createIndex(movedNodes[static_cast<size_t>(i)]->m_row, from[i].column(), parent);
        changePersistentIndexList(from, to);
        emit layoutChanged(parents, QAbstractItemModel::VerticalSortHint);
    }
    m_sorting = false;
}

void TNavTree::SortAll()
{
    if (!RootNode)
        return;
    if (BeforeSort)
        BeforeSort();
    std::vector<TNavTreeNode *> stack { RootNode };
    while (!stack.empty()) {
        TNavTreeNode *node = stack.back();
        stack.pop_back();
        SortChildrenOnly(node);
        for (TNavRow &row : node->m_rows)
            if (row.node && !row.node->m_rows.empty())
                stack.push_back(row.node);
    }
}

void TNavTree::TextChanged(TNavTreeNode *node)
{
    if (AutoSort && m_comparison && node->ParentNode())
        SortChildren(node->ParentNode());
}

void TNavTree::NodeChanged(TNavTreeNode *node)
{
    if (!node->m_parent)
        return;
    const QModelIndex index = node->Index();
    emit dataChanged(index, index);
}

void TNavTree::ReleaseHandle(TNavNodeHandle *handle)
{
    m_handles.erase(handle);
}

// ---- rows as the views see them --------------------------------------------------------------

const std::string *TNavTree::RowCaption(const TNavTreeNode *parent, int i) const
{
    const TNavRow &row = parent->m_rows[static_cast<size_t>(i)];
    if (!row.item)
        return nullptr;
    return &captionOf(rowKindOf(parent, NotesNode), row.item);
}

QString TNavTree::RowText(const TNavTreeNode *parent, int i) const
{
    if (const std::string *caption = RowCaption(parent, i))
        return CodePage::toQString(*caption);
    const TNavRow &row = parent->m_rows[static_cast<size_t>(i)];
    return row.node ? row.node->m_text : QString();
}

int TNavTree::RowImage(const TNavTreeNode *parent, const TNavRow &row) const
{
    if (row.node)
        return row.node->m_image;
    switch (rowKindOf(parent, NotesNode)) {
    case RowKind::Sheets:
        return NavIcons::Sheet;
    case RowKind::Notes:
        return static_cast<TNoteItem *>(row.item)->IsAggregation() ? NavIcons::Sheet
                                                                   : NavIcons::Note;
    case RowKind::Positions: {
        auto *position = static_cast<TPosItem *>(row.item);
        if (position->Note()->IsAggregation())
            return NavIcons::Sheet;
        return position->X() >= 0 && position->Y() >= 0 ? NavIcons::PlacedNote : NavIcons::Note;
    }
    default:
        return NavIcons::Attachment;
    }
}

bool TNavTree::RowHasChildren(const TNavTreeNode *parent, const TNavRow &row) const
{
    // A mark shows the expand button whether or not the rows exist yet.
    if (row.node)
        return !row.node->m_rows.empty() || row.node->m_mark;
    switch (rowKindOf(parent, NotesNode)) {
    case RowKind::Sheets:
        return static_cast<TSheetItem *>(row.item)->PositionCount() > 0;
    case RowKind::Notes: {
        // The view asks every row of an opened group; the notes are read only when they have
        // attachments, which the attachments say.
        if (!HasAttachments(row.item))
            return false;
        auto *note = static_cast<TNoteItem *>(row.item);
        return !note->IsAggregation() && note->AttachmentCount() > 0;
    }
    default:
        return false;
    }
}

bool TNavTree::HasAttachments(const TPoolItem *note) const
{
    if (!m_attachedKnown) {
        m_attached.clear();
        if (Project)
            Project->Attachments().ForEachItem([&](TPoolItem *item) {
                if (TNoteItem *owner = static_cast<TAttachItem *>(item)->Note())
                    m_attached.insert(owner);
            });
        m_attachedKnown = true;
    }
    return m_attached.count(note) > 0;
}

void TNavTree::AttachmentsChanged(std::span<TPoolItem *const> items)
{
    for (TPoolItem *item : items)
        if (dynamic_cast<TAttachItem *>(item)) {
            m_attachedKnown = false;
            return;
        }
}

Qt::ItemFlags TNavTree::RowFlags(const TNavTreeNode *parent, const TNavRow &row) const
{
    Qt::ItemFlags flags
        = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (row.item)
        flags |= Qt::ItemIsEditable; // the project and the groups keep their captions
    // Leaves say so, which spares the view asking each of them for children. Decided by the
    // kind of rows alone: the view asks every row of an opened group, and reading a million
    // items scattered in memory would cost more than the whole layout.
    switch (rowKindOf(parent, NotesNode)) {
    case RowKind::Attachments:
    case RowKind::NoteAttachments:
    case RowKind::Positions:
        flags |= Qt::ItemNeverHasChildren;
        break;
    default:
        break;
    }
    return flags;
}

TNavTreeNode *TNavTree::ParentOf(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<TNavTreeNode *>(index.internalPointer());
}

const TNavRow *TNavTree::RowOf(const QModelIndex &index) const
{
    TNavTreeNode *parent = ParentOf(index);
    if (!parent || index.row() < 0 || index.row() >= parent->childCount())
        return nullptr;
    return &parent->m_rows[static_cast<size_t>(index.row())];
}

TNavTreeNode *TNavTree::NodeFromIndex(const QModelIndex &index) const
{
    TNavTreeNode *parent = ParentOf(index);
    if (!parent || index.row() < 0 || index.row() >= parent->childCount())
        return nullptr;
    return const_cast<TNavTree *>(this)->Materialise(parent, index.row());
}

QModelIndex TNavTree::index(int row, int column, const QModelIndex &parent) const
{
    TNavTreeNode *node = m_top;
    if (parent.isValid()) {
        const TNavRow *parentRow = RowOf(parent);
        node = parentRow ? parentRow->node : nullptr;
    }
    if (!node || column != 0 || row < 0 || row >= node->childCount())
        return {};
    return createIndex(row, 0, node);
}

QModelIndex TNavTree::parent(const QModelIndex &child) const
{
    TNavTreeNode *parent = ParentOf(child);
    if (!parent || parent == m_top)
        return {};
    return createIndex(parent->m_row, 0, parent->m_parent);
}

int TNavTree::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_top->childCount();
    if (parent.column() != 0)
        return 0;
    const TNavRow *row = RowOf(parent);
    return row && row->node ? row->node->childCount() : 0;
}

int TNavTree::columnCount(const QModelIndex &) const
{
    return 1;
}

bool TNavTree::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_top->childCount() > 0;
    const TNavRow *row = RowOf(parent);
    return row && parent.column() == 0 && RowHasChildren(ParentOf(parent), *row);
}

QVariant TNavTree::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::DecorationRole)
        return {};
    // A text alone is read from the item: a search through the rows (the view's type-ahead)
    // makes no nodes.
    if (role != Qt::DecorationRole) {
        const TNavRow *row = RowOf(index);
        if (row && !row->node)
            return RowText(ParentOf(index), index.row());
    }
    // A row drawn (with its image) is a row made: from now on its item's changes reach it.
    TNavTreeNode *node = NodeFromIndex(index);
    if (!node)
        return {};
    if (role == Qt::DecorationRole)
        return NavIcons::Icon(node->m_image);
    return node->text();
}

Qt::ItemFlags TNavTree::flags(const QModelIndex &index) const
{
    const TNavRow *row = RowOf(index);
    return row ? RowFlags(ParentOf(index), *row) : Qt::NoItemFlags;
}

bool TNavTree::canFetchMore(const QModelIndex &parent) const
{
    const TNavRow *row = RowOf(parent);
    if (!row)
        return false;
    if (!row->node)
        return RowHasChildren(ParentOf(parent), *row);
    return !row->node->m_filled;
}

void TNavTree::fetchMore(const QModelIndex &parent)
{
    FillNode(NodeFromIndex(parent));
}

// ---- TNavFollower --------------------------------------------------------------------------

TNavFollower::TNavFollower(TNavTree &tree)
    : m_tree(tree)
{ }

TNavFollower::~TNavFollower()
{
    // Takes the follower off the project's list of observers, so that no notice reaches a
    // destroyed object.
    Follow(nullptr);
}

// Only changes who is listened to; the tree is neither built nor cleared here. Following the same
// project again changes nothing, not even the fresh-build flag.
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
    m_tree.AttachmentsChanged(items);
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
    m_tree.AttachmentsChanged(items);
    for (TPoolItem *item : items)
        m_tree.ItemChanged(item);
    Tell();
}

void TNavFollower::ItemsAboutToBeDeleted(std::span<TPoolItem *const> items)
{
    m_freshBuild = false;
    m_tree.ItemsAboutToBeDeleted(items);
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
        // Listening stops while the project still exists, and the tree then lets go of it.
        // Released is called in place of Changed on this path.
        Follow(nullptr);
        m_tree.Release();
        if (Released)
            Released();
        return;
    }
    // Rebuild works on the tree's own Project, which therefore has to be the one followed. The
    // flag is set before Tell, so Changed can already ask FreshBuild; the next notice about items
    // clears it.
    m_tree.Rebuild();
    m_freshBuild = true;
    Tell();
}
