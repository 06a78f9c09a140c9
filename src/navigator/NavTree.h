#pragma once

#include "model/ChangeNotices.h"
#include "model/DataStructures.h"
#include "widgets/ItemRef.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QTreeView>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TContainer;
class TNavTree;
class TNavTreeNode;
class TNavNodeHandle;
class TNoteItem;
class TPosItem;
class TSheetItem;
class TAttachItem;
class TPoolItem;
class TRelationShip;
class TTreeNodePool;

/**
 * One row of a parent's children: the item the row stands for (the sheet, note or attachment in a
 * group, the position under a sheet, the attachment under a note) and, once the row has been
 * shown or asked for, its node. Rows nobody looked at are just these two pointers.
 */
struct TNavRow
{
    TPoolItem *item = nullptr;
    TNavTreeNode *node = nullptr; // owned
};

/**
 * A node of the navigator tree that exists: the root, the groups, and every row that was shown,
 * filled or asked for. It shows a text, the object it stands for and an image of IL_Nav, and keeps
 * its parent's place for it and its own rows.
 */
class TNavTreeNode
{
public:
    /** Whether an expand button shows before the children exist. */
    enum ChildIndicatorPolicy
    {
        ShowIndicator,
        DontShowIndicatorWhenChildless
    };

    TNavTreeNode(const TNavTreeNode &) = delete;
    TNavTreeNode &operator=(const TNavTreeNode &) = delete;

    const TItemRef &Data() const { return m_data; }
    int ImageIndex() const { return m_image; }
    void SetImageIndex(int image);
    /** Number of ancestors; the root has level 0. */
    int Level() const;
    void SetHasChildrenMark(bool mark);
    ChildIndicatorPolicy childIndicatorPolicy() const
    {
        return m_mark ? ShowIndicator : DontShowIndicatorWhenChildless;
    }
    /** Whether the node has been given its children (a leaf counts as filled). */
    bool Filled() const { return m_filled; }

    /** The parent node; nullptr for the root. */
    TNavTreeNode *ParentNode() const;
    TNavTreeNode *parent() const { return ParentNode(); }
    /** The text shown: the item's caption, the group's name, the project file's name. */
    QString text(int column = 0) const;
    int childCount() const { return static_cast<int>(m_rows.size()); }
    /** The node of row i, made now when it was not made yet. */
    TNavTreeNode *child(int i) const;
    /** The node's row among its parent's children. */
    int Row() const { return m_row; }
    QModelIndex Index() const;
    Qt::ItemFlags flags() const;
    QIcon icon(int column = 0) const;

    /** The tree view's state of the node. */
    bool isExpanded() const;
    void setExpanded(bool expanded);
    bool isSelected() const;

    /** The item the node's registration is made with (the position for a note under a sheet). */
    TPoolItem *RowItem() const { return m_rowItem; }

private:
    friend class TNavTree;
    friend class TNavNodeHandle;
    TNavTreeNode(TNavTree *tree, TNavTreeNode *parent, const TItemRef &data, int image);
    ~TNavTreeNode();

    TNavTree *m_tree;
    TNavTreeNode *m_parent;
    TItemRef m_data;
    TPoolItem *m_rowItem = nullptr;
    QString m_text; // the root's and the groups'; items show their captions
    int m_image = -1;
    int m_row = 0;
    bool m_filled = false;
    bool m_mark = false;
    TNavNodeHandle *m_handle = nullptr;
    std::vector<TNavRow> m_rows;
};

/**
 * What the model holds for a registered node. A handle outlives its tree node: when the node goes
 * (its row removed, with its parent, or when the tree is cleared) the handle turns into a no-op,
 * so a registration can never reach a deleted node.
 */
class TNavNodeHandle : public TNavNode
{
public:
    TNavNodeHandle(TNavTree *tree, TNavTreeNode *node);
    ~TNavNodeHandle() override;

    void SetText(const std::string &text) override;
    void SetImageIndex(int imageIndex, int selectedIndex) override;
    void DeleteNode() override;

    TNavTreeNode *Node() const { return m_node; }

private:
    friend class TNavTreeNode;
    friend class TNavTree;
    TNavTree *m_tree;
    TNavTreeNode *m_node;
};

/**
 * The navigator tree of a project as an item model: the root, the groups "Attachments", "Notes",
 * "Sheets", their items, each sheet's notes and each note's attachments.
 *
 * A parent gets its rows when it is first expanded (fetchMore) or a command needs them; a row is
 * two pointers until the view asks for its data or a command for its node, and only then is the
 * node made and registered with its item, so that renames and placements in the model reach it.
 * Rows come and go through the project's change notices (a TNavFollower hands them over; without
 * one only the rows that have nodes follow deletions, through their registrations): a large
 * project opens, and a group of a million notes expands, without a node per item.
 */
class TNavTree : public QAbstractItemModel
{
    Q_OBJECT

public:
    TNavTree();
    ~TNavTree() override;

    /** Guarded: the view belongs to a window and may go first. */
    QPointer<QTreeView> TreeView;
    TContainer *Project = nullptr;
    TNavTreeNode *RootNode = nullptr;
    TNavTreeNode *AttachmentsNode = nullptr;
    TNavTreeNode *NotesNode = nullptr;
    TNavTreeNode *SheetsNode = nullptr;
    const bool ShowSheets = true;
    const bool ShowNotes = true;
    const bool ShowAttachments = true;
    /** The node most recently added for a new item. */
    TNavTreeNode *LastAdded = nullptr;

    /** Shows the project in the view (the model is set on it). */
    void Build(TContainer *project, QTreeView *treeView);
    /**
     * Drops the project's earlier registrations, clears the tree and builds it anew; nothing
     * without a tree view or a project.
     */
    void Rebuild();
    void AddSkeleton();
    /** The root shows the file-name part of the project's file, which Save As changes. */
    void UpdateRootName();
    /** Gives a group, sheet or ordinary note node (under "Notes") its rows, once. */
    void FillNode(TNavTreeNode *node);
    /** Fills the group that shows items of the item's kind (sheets, notes, attachments). */
    void FillGroupOf(TPoolItem *item);

    /**
     * The nodes of a new item. A row goes where the item stands in its list: at the end for a
     * new item, at its old place for one an undo brought back. An item that already has its
     * row gets no second one (the main window's announcement and the change notice may both ask
     * for it); the node of the row it has is answered. Under a parent not yet filled no row is
     * made (the parent gets it with the others when it is filled): nullptr.
     */
    TNavTreeNode *AddSheetNode(TSheetItem *sheet);
    TNavTreeNode *AddNoteNode(TNoteItem *note);
    TNavTreeNode *AddPositionNode(TPosItem *position);
    TNavTreeNode *AddAttachmentNode(TAttachItem *attachment);
    /** The Add...Node of the item's kind; nothing for links and relation types. */
    TNavTreeNode *AddItemNodes(TPoolItem *item);
    /** A position's image follows its placement (an undone placement takes it back). */
    void ItemChanged(TPoolItem *item);
    /** The rows of items about to leave the project go, before any of them is touched. */
    void ItemsAboutToBeDeleted(std::span<TPoolItem *const> items);
    /** The project is going away: the tree drops its registrations and its nodes. */
    void Release();
    /**
     * Items added or changed that may be attachments: which notes have some is read again when
     * next asked. A deletion needs nothing: a note the set names is still read before it is
     * said to have children.
     */
    void AttachmentsChanged(std::span<TPoolItem *const> items);

    /**
     * Sibling order used by sorting and, while AutoSort is on, whenever a child is added or
     * renamed: negative puts the first node before the second.
     */
    using Comparison = std::function<int(const TNavTreeNode &, const TNavTreeNode &)>;
    void SetComparison(Comparison comparison) { m_comparison = std::move(comparison); }
    const Comparison &GetComparison() const { return m_comparison; }
    /** Run once before each sort, for a comparison that reads what it compares by. */
    std::function<void()> BeforeSort;
    bool AutoSort = false;
    /** Sorts the node's children by the comparison (by text without one), keeping equals. */
    void SortChildren(TNavTreeNode *parent);
    /** Sorts the children of every filled node of the tree, top down. */
    void SortAll();

    /** Called with every node of this tree just before it is destroyed. */
    std::function<void(TNavTreeNode *)> NodeDestroyed;

    /** The node of a sheet or note in its group, made when its row exists but was not shown. */
    TNavTreeNode *FirstNodeOf(TSheetItem *sheet);
    TNavTreeNode *FirstNodeOf(TNoteItem *note);
    /** This tree's node among the item's registrations (first = in its group), or nullptr. */
    TNavTreeNode *OwnNode(TRelationShip &registrations, int32_t which = 0) const;

    /** The node of an index of this model (made when not yet made), or nullptr. */
    TNavTreeNode *NodeFromIndex(const QModelIndex &index) const;
    /** The text row i of parent shows, without making its node. */
    QString RowText(const TNavTreeNode *parent, int i) const;
    /** The caption row i of parent shows, in the project's code page; empty for fixed nodes. */
    const std::string *RowCaption(const TNavTreeNode *parent, int i) const;
    /** The hidden node above the root, whose only row is the root. */
    TNavTreeNode *TopNode() const { return m_top; }
    /** How many nodes exist (root and groups included), for tests and measurements. */
    size_t NodeCount() const { return m_nodeCount; }

    // ---- QAbstractItemModel ----------------------------------------------------------------
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    friend class TNavTreeNode;
    friend class TNavNodeHandle;

    /** The item's registered node, else the node of its row in the group (made now). */
    TNavTreeNode *NodeInGroup(
        TNavTreeNode *group, TPoolItem *item, TRelationShip &registrations, int32_t rank);
    /** The node of row i of parent, made and registered now when it was not made yet. */
    TNavTreeNode *Materialise(TNavTreeNode *parent, int i);
    TNavTreeNode *NewNode(TNavTreeNode *parent, const TItemRef &data, int image);
    void DestroyNode(TNavTreeNode *node);
    void ClearNodes();
    /** The parent whose rows an index is in (the hidden top node for the root's index). */
    TNavTreeNode *ParentOf(const QModelIndex &index) const;
    const TNavRow *RowOf(const QModelIndex &index) const;
    /** What a row shows before its node exists. */
    bool RowHasChildren(const TNavTreeNode *parent, const TNavRow &row) const;
    Qt::ItemFlags RowFlags(const TNavTreeNode *parent, const TNavRow &row) const;
    int RowImage(const TNavTreeNode *parent, const TNavRow &row) const;
    /** The row of item among parent's rows (rank: where it stands when nothing moved it). */
    int FindRow(const TNavTreeNode *parent, const TPoolItem *item, int32_t rank) const;
    /** The item's place in the list the parent's rows follow. */
    int32_t RankOf(const TNavTreeNode *parent, TPoolItem *item) const;
    /** A row made for item, its node made (and filled) with it; the node is answered. */
    TNavTreeNode *InsertRow(TNavTreeNode *parent, int row, TPoolItem *item);
    /** The rows a node gets when it is filled, from its item or pool. */
    std::vector<TNavRow> RowsFor(TNavTreeNode *node) const;
    bool Fillable(const TNavTreeNode *node) const;
    void RemoveRows(TNavTreeNode *parent, int first, int last);
    void RenumberFrom(TNavTreeNode *parent, int first);
    /** Where an item of rank own goes among parent's rows, ranked by rank. */
    int InsertionIndex(TNavTreeNode *parent, int32_t own) const;
    /** The row for a new item under parent (made unless it exists), its node answered. */
    TNavTreeNode *AddRow(TNavTreeNode *parent, TPoolItem *item);
    void Register(TTreeNodePool &pool, TPoolItem *item, TNavTreeNode *node);
    void DropRegistrations();
    void NodeChanged(TNavTreeNode *node);
    void ReleaseHandle(TNavNodeHandle *handle);
    void TextChanged(TNavTreeNode *node);
    void SortChildrenOnly(TNavTreeNode *parent);
    /** Whether an attachment of the project names the note (which is not read). */
    bool HasAttachments(const TPoolItem *note) const;

    /** Holds the root as its only row; no index stands for it. */
    TNavTreeNode *m_top = nullptr;
    Comparison m_comparison;
    bool m_sorting = false;
    size_t m_nodeCount = 0;
    /**
     * The notes that have attachments, made from the attachments when first needed: a note not
     * in it has none; one in it is read to be sure.
     */
    mutable std::unordered_set<const TPoolItem *> m_attached;
    mutable bool m_attachedKnown = false;
    std::unordered_map<const TNavNodeHandle *, std::unique_ptr<TNavNodeHandle>> m_handles;
};

/**
 * Keeps a tree in step with its project through the project's change notices: rows for the
 * items added (created, or brought back by an undo or redo), the rows of items about to be
 * deleted removed, images of changed positions, a new build after an open or an import.
 * Changed runs after every notice, for the window around the tree.
 */
class TNavFollower : public TChangeObserver
{
public:
    explicit TNavFollower(TNavTree &tree);
    ~TNavFollower() override;
    TNavFollower(const TNavFollower &) = delete;
    TNavFollower &operator=(const TNavFollower &) = delete;

    /** Listens to project (nullptr: to none) instead of the one before. */
    void Follow(TContainer *project);
    TContainer *Project() const { return m_project; }
    /** The tree was built by a reset notice and nothing has reached it since. */
    bool FreshBuild() const { return m_freshBuild; }

    std::function<void()> Changed;
    /** The followed project is going away. */
    std::function<void()> Released;

    void ItemsAdded(std::span<TPoolItem *const> items) override;
    void ItemsChanged(std::span<TPoolItem *const> items) override;
    void ItemsAboutToBeDeleted(std::span<TPoolItem *const> items) override;
    void ItemsDeleted(std::span<TPoolItem *const> items) override;
    void ProjectReset(TResetReason reason) override;

private:
    void Tell();

    TNavTree &m_tree;
    TContainer *m_project = nullptr;
    bool m_freshBuild = false;
};

/** The texts of the three group nodes. */
namespace NavGroups {
inline QString Attachments()
{
    return QStringLiteral("Attachments");
}
inline QString Notes()
{
    return QStringLiteral("Notes");
}
inline QString Sheets()
{
    return QStringLiteral("Sheets");
}
} // namespace NavGroups

/** The image of a note's node under a sheet: 1 aggregation, 4 placed there, else 2. */
int PositionNodeImage(TNoteItem *note, const TSheetItem *sheet);
