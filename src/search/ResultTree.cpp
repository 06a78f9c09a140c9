/*
 * Keeps search hits as a flat table of nodes and serves them to a tree view. Build copies the
 * filtered item lists into m_nodes, and a node's place in that table is also the internal id of
 * its model index, so lookups go straight from index to node and back. Change notices from the
 * project then refresh nodes, remove them or empty the tree; a removed node keeps its slot so that
 * the ids of the others stay valid until the next Clear or Build. The view class adds the
 * selection colours and turns the current note or attachment into a drag.
 */
#include "search/ResultTree.h"

#include "model/AttachItem.h"
#include "model/Container.h"
#include "model/NoteItem.h"
#include "model/PosItem.h"
#include "model/SheetItem.h"
#include "platform/CodePage.h"
#include "widgets/DragObjects.h"
#include "widgets/NavIcons.h"

#include <QDrag>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QPalette>
#include <algorithm>
#include <unordered_set>

namespace {

QString projectFileName(const TContainer &project)
{
    // Both separators are accepted, so "/a/trip.dat" and "C:\a\trip.dat" each give "trip.dat", and
    // a name without a separator is returned whole.
    const std::string &fileName = project.FileName;
    const size_t slash = fileName.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    // A path holds the file system's bytes, not the project's code page.
    return QFile::decodeName(QByteArray::fromStdString(name));
}

/**
 * The items of one notice, asked for every node of the tree: a few (a rename, a placement) are
 * compared directly, many (a deletion's cascade) through a hash set.
 */
class TItemSet
{
public:
    // Only the span is stored, not a copy of the list, so the set must not outlive the notice it
    // was made from. The hash set is filled above 8 items and Contains has to use the same limit:
    // with 9 items it asks m_set, with 8 it scans the span.
    explicit TItemSet(std::span<TPoolItem *const> items)
        : m_items(items)
    {
        if (items.size() > 8)
            m_set.insert(items.begin(), items.end());
    }
    bool Contains(const void *item) const
    {
        if (!item)
            return false;
        if (m_items.size() > 8)
            return m_set.count(item) != 0;
        return std::find(m_items.begin(), m_items.end(), item) != m_items.end();
    }

private:
    std::span<TPoolItem *const> m_items;
    std::unordered_set<const void *> m_set;
};

} // namespace

TTVEngine::TTVEngine(TContainer *project, QObject *parent)
    : QAbstractItemModel(parent)
    , m_project(project)
    , m_icons(NavIcons::Icons())
{
    if (m_project)
        m_project->Hub().AddObserver(this);
}

// Release clears m_project, so the observer is taken off here only if the project is still there.
TTVEngine::~TTVEngine()
{
    if (m_project)
        m_project->Hub().RemoveObserver(this);
}

void TTVEngine::Clear()
{
    beginResetModel();
    m_nodes.clear();
    m_liveNodes = 0;
    // File icons of the build before go: the set starts again from the navigator's own icons.
    m_icons = NavIcons::Icons();
    endResetModel();
}

// Appends a node and returns its id; parent -1 makes the root. In a tree with sheets the project
// is 0, the group 1, the first sheet 2 and its two notes 3 and 4, so the next sheet is 5, with row
// 1 under node 1.
int32_t TTVEngine::AddNode(int32_t parent, const TItemRef &ref, int32_t image, TPoolItem *via)
{
    const auto id = static_cast<int32_t>(m_nodes.size());
    Node node;
    node.ref = ref;
    node.via = via;
    node.parent = parent;
    node.image = image;
    if (parent >= 0) {
        // This reference points into m_nodes, and the push_back below may move the table, so the
        // parent must be updated before the new node is appended.
        auto &siblings = m_nodes[static_cast<size_t>(parent)].children;
        node.row = static_cast<int32_t>(siblings.size());
        siblings.push_back(id);
    }
    m_nodes.push_back(std::move(node));
    ++m_liveNodes;
    return id;
}

int32_t TTVEngine::NoteImage(const TItemRef &note)
{
    return note.Note() && note.Note()->IsAggregation() ? NavIcons::Sheet : NavIcons::Note;
}

int32_t TTVEngine::PositionImage(const TPosItem &position)
{
    // The position must have a note, which is used here without a test. An aggregation gets the
    // sheet image whether it is placed or not, so that is asked first.
    const TNoteItem *note = position.Note();
    if (note->IsAggregation())
        return NavIcons::Sheet;
    return note->IsPlacedOn(position.Sheet()) ? NavIcons::PlacedNote : NavIcons::Note;
}

void TTVEngine::AddAttachmentNode(int32_t parent, TPoolItem *attachment)
{
    // Whether its file exists is asked when the node is first shown.
    AddNode(parent, static_cast<TAttachItem *>(attachment), FileIconPending);
}

// Has to run while the lists still carry the search's filter, since CurrentItems decides which
// sheets, notes and attachments get in; the rows below a hit come from the item itself. A null
// project leaves an empty tree.
void TTVEngine::Build(bool sheets, bool notes, bool attachments)
{
    beginResetModel();
    m_nodes.clear();
    m_liveNodes = 0;
    m_icons = NavIcons::Icons();
    if (m_project) {
        const int32_t root = AddNode(-1, m_project, NavIcons::Project);
        if (sheets) {
            const std::vector<TPoolItem *> items = m_project->Sheets().CurrentItems();
            const int32_t group = AddNode(root, &m_project->Sheets(), NavIcons::Sheet);
            for (TPoolItem *item : items) {
                auto *sheet = static_cast<TSheetItem *>(item);
                const int32_t sheetNode = AddNode(group, sheet, NavIcons::Sheet);
                sheet->Positions().ForEach([&](TPoolItem *p) {
                    auto *position = static_cast<TPosItem *>(p);
                    // The node shows the note but remembers the position in via, so deleting the
                    // position removes this node and leaves the note's nodes elsewhere alone.
                    AddNode(sheetNode, position->Note(), PositionImage(*position), position);
                });
            }
        }
        if (notes) {
            const std::vector<TPoolItem *> items = m_project->Notes().CurrentItems();
            const int32_t group = AddNode(root, &m_project->Notes(), NavIcons::Note);
            m_nodes.reserve(m_nodes.size() + items.size());
            for (TPoolItem *item : items) {
                auto *note = static_cast<TNoteItem *>(item);
                const int32_t noteNode = AddNode(group, note, NoteImage(note));
                note->Attachments().ForEach([&](TPoolItem *a) { AddAttachmentNode(noteNode, a); });
            }
        }
        if (attachments) {
            const std::vector<TPoolItem *> items = m_project->Attachments().CurrentItems();
            const int32_t group = AddNode(root, &m_project->Attachments(), NavIcons::Attachment);
            for (TPoolItem *item : items) {
                auto *attachment = static_cast<TAttachItem *>(item);
                const int32_t node = AddNode(group, attachment, FileIconPending);
                TNoteItem *note = attachment->Note();
                AddNode(node, note, NoteImage(note));
            }
        }
    }
    endResetModel();
}

const TTVEngine::Node *TTVEngine::NodeAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    const auto id = static_cast<size_t>(index.internalId());
    return id < m_nodes.size() ? &m_nodes[id] : nullptr;
}

QModelIndex TTVEngine::IndexOf(int32_t id) const
{
    // The root's parent is -1, and the invalid index returned for it is how Qt marks the top
    // level.
    if (id < 0)
        return {};
    return createIndex(m_nodes[static_cast<size_t>(id)].row, 0, static_cast<quintptr>(id));
}

TItemRef TTVEngine::Ref(const QModelIndex &index) const
{
    const Node *node = NodeAt(index);
    return node ? node->ref : TItemRef();
}

int TTVEngine::ImageIndex(const QModelIndex &index) const
{
    const Node *node = NodeAt(index);
    if (!node)
        return -1;
    // The file is looked up once per node: the plain attachment image is stored first and stays
    // when the target is empty, is no file or has no icon. File icons are appended, not inserted,
    // so indexes already given out keep their meaning; with 20 icons in the list the new one
    // becomes index 20.
    if (node->image == FileIconPending) {
        node->image = NavIcons::Attachment;
        const std::string &target = node->ref.Attachment()->Target();
        const QFileInfo file(CodePage::toQString(target));
        if (!target.empty() && file.isFile()) {
            static QFileIconProvider provider;
            const QIcon icon = provider.icon(file);
            if (!icon.isNull()) {
                m_icons.append(icon);
                node->image = static_cast<int32_t>(m_icons.size() - 1);
            }
        }
    }
    return node->image;
}

QModelIndex TTVEngine::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row == 0 && !m_nodes.empty() ? createIndex(0, 0, quintptr(0)) : QModelIndex();
    const Node *node = NodeAt(parent);
    if (!node || row >= static_cast<int>(node->children.size()))
        return {};
    return createIndex(row, 0, static_cast<quintptr>(node->children[static_cast<size_t>(row)]));
}

QModelIndex TTVEngine::parent(const QModelIndex &child) const
{
    const Node *node = NodeAt(child);
    return node ? IndexOf(node->parent) : QModelIndex();
}

int TTVEngine::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_nodes.empty() ? 0 : 1;
    const Node *node = NodeAt(parent);
    return node ? static_cast<int>(node->children.size()) : 0;
}

int TTVEngine::columnCount(const QModelIndex &) const
{
    return 1;
}

QString TTVEngine::Text(const Node &node) const
{
    switch (node.ref.kind()) {
    case TItemRef::Kind::Project:
        return projectFileName(*node.ref.Project());
    case TItemRef::Kind::SheetPool:
        return QStringLiteral("Sheets");
    case TItemRef::Kind::NotePool:
        return QStringLiteral("Notes");
    case TItemRef::Kind::AttachPool:
        return QStringLiteral("Attachments");
    case TItemRef::Kind::Sheet:
        return CodePage::toQString(node.ref.Sheet()->Caption());
    case TItemRef::Kind::Note:
        return CodePage::toQString(node.ref.Note()->Caption());
    case TItemRef::Kind::Attachment:
        return CodePage::toQString(node.ref.Attachment()->Caption());
    case TItemRef::Kind::None:
        break;
    }
    return {};
}

QVariant TTVEngine::data(const QModelIndex &index, int role) const
{
    const Node *node = NodeAt(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return Text(*node);
    case Qt::DecorationRole: {
        // ImageIndex comes first because it may append the icon that is then read from m_icons.
        const int image = ImageIndex(index);
        return image >= 0 && image < m_icons.size() ? m_icons[image] : QIcon();
    }
    case ImageIndexRole:
        return ImageIndex(index);
    default:
        return {};
    }
}

Qt::ItemFlags TTVEngine::flags(const QModelIndex &index) const
{
    const Node *node = NodeAt(index);
    if (!node)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (node->ref.Is<TNoteItem>() || node->ref.Is<TAttachItem>())
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

// One item can have several nodes, a note for instance under a sheet, under the notes group and
// under an attachment, so the whole table is walked without stopping at a match.
void TTVEngine::ItemsChanged(std::span<TPoolItem *const> items)
{
    if (m_nodes.empty())
        return;
    const TItemSet changed(items);
    for (size_t id = 0; id < m_nodes.size(); ++id) {
        Node &node = m_nodes[id];
        if (node.alive && (changed.Contains(node.ref.Item()) || changed.Contains(node.via))) {
            // The image depends on whether the note is placed on the position's sheet, so a
            // changed position has it worked out again.
            if (changed.Contains(node.via))
                node.image = PositionImage(*static_cast<TPosItem *>(node.via));
            const QModelIndex at = IndexOf(static_cast<int32_t>(id));
            emit dataChanged(at, at);
        }
    }
}

// Marks the node and everything below it dead without changing the table's size. The test at the
// top keeps a node from being taken off m_liveNodes twice.
void TTVEngine::Kill(int32_t id)
{
    Node &node = m_nodes[static_cast<size_t>(id)];
    if (!node.alive)
        return;
    node.alive = false;
    node.ref = TItemRef();
    node.via = nullptr;
    --m_liveNodes;
    for (int32_t child : node.children)
        Kill(child);
}

void TTVEngine::ItemsAboutToBeDeleted(std::span<TPoolItem *const> items)
{
    if (m_nodes.empty())
        return;
    const TItemSet deleted(items);
    std::vector<int32_t> doomed;
    // Starts after the root, which therefore stays, so a doomed node has a parent with id 0 or
    // more. The ids are collected first because removing rows changes the children lists.
    for (size_t id = 1; id < m_nodes.size(); ++id) {
        const Node &node = m_nodes[id];
        if (node.alive && (deleted.Contains(node.ref.Item()) || deleted.Contains(node.via)))
            doomed.push_back(static_cast<int32_t>(id));
    }
    // Parents come before their children in the table, so a doomed child of a doomed parent is
    // already dead when its turn comes.
    for (int32_t id : doomed) {
        Node &node = m_nodes[static_cast<size_t>(id)];
        if (!node.alive)
            continue;
        const int32_t parentId = node.parent;
        // The row is read now and not while collecting, because an earlier removal may have
        // shifted it.
        const int32_t row = node.row;
        beginRemoveRows(IndexOf(parentId), row, row);
        auto &siblings = m_nodes[static_cast<size_t>(parentId)].children;
        // Later siblings move up by one: with children 4, 7 and 9, removing row 1 leaves 4 and 9,
        // and node 9 goes from row 2 to row 1. IndexOf relies on these numbers.
        siblings.erase(siblings.begin() + row);
        for (size_t r = static_cast<size_t>(row); r < siblings.size(); ++r)
            m_nodes[static_cast<size_t>(siblings[r])].row = static_cast<int32_t>(r);
        Kill(id);
        endRemoveRows();
    }
}

void TTVEngine::ProjectReset(TResetReason reason)
{
    if (reason == TResetReason::Released) {
        Release();
        return;
    }
    // Every item may be another now: the hits of the last search are no longer known.
    Clear();
}

void TTVEngine::Release()
{
    // The observer is taken off before the pointer to the project is cleared, and the signal comes
    // last, when its receivers find an empty tree that follows no project.
    Clear();
    if (m_project)
        m_project->Hub().RemoveObserver(this);
    m_project = nullptr;
    emit ProjectReleased();
}

// --- the view --------------------------------------------------------------------------------

TResultTreeView::TResultTreeView(QWidget *dragSource, QWidget *parent)
    : QTreeView(parent)
    , m_dragSource(dragSource)
{
    setHeaderHidden(true);
    // Equal row heights spare the view measuring each row, which matters for large results.
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setAcceptDrops(false);
    // The selection stays as visible as with the focus when the tree loses it.
    QPalette shades = palette();
    shades.setColor(QPalette::Inactive, QPalette::Highlight,
        shades.color(QPalette::Active, QPalette::Highlight));
    shades.setColor(QPalette::Inactive, QPalette::HighlightedText,
        shades.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(shades);
}

// The caller owns the returned object; startDrag passes it on to QDrag.
QMimeData *TResultTreeView::CreateDragObject() const
{
    auto *engine = qobject_cast<TTVEngine *>(model());
    if (!engine)
        return nullptr;
    const TItemRef ref = engine->Ref(currentIndex());
    TMultiDragObject *drag = nullptr;
    if (ref.Note())
        drag = new TDragNotes(m_dragSource);
    else if (ref.Attachment())
        drag = new TDragAttach(m_dragSource);
    else
        return nullptr;
    drag->Add(ref.Item());
    return drag;
}

void TResultTreeView::startDrag(Qt::DropActions)
{
    QMimeData *data = CreateDragObject();
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    if (auto *engine = qobject_cast<TTVEngine *>(model())) {
        const int image = engine->ImageIndex(currentIndex());
        if (image >= 0 && image < engine->Icons().size())
            drag->setPixmap(engine->Icons()[image].pixmap(16, 16));
    }
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}
