#pragma once

#include "model/ChangeNotices.h"
#include "model/DataStructures.h"
#include "widgets/ItemRef.h"

#include <QPointer>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <functional>
#include <memory>
#include <unordered_map>

class TContainer;
class TNavTree;
class TNavNodeHandle;
class TNoteItem;
class TPosItem;
class TSheetItem;
class TAttachItem;
class TRelationShip;
class TTreeNodePool;

/** One node of the navigator tree: a text, the object it shows, an image of IL_Nav. */
class TNavTreeNode : public QTreeWidgetItem
{
public:
    TNavTreeNode(TNavTree *tree, const TItemRef &data, int image);
    ~TNavTreeNode() override;

    const TItemRef &Data() const { return m_data; }
    int ImageIndex() const { return m_image; }
    void SetImageIndex(int image);
    /** Number of ancestors; the root has level 0. */
    int Level() const;
    /** Whether the node shows an expand button before it has children. */
    void SetHasChildrenMark(bool mark);

    bool operator<(const QTreeWidgetItem &other) const override;
    /** Whether the node has been given its children (a leaf counts as filled). */
    bool Filled() const { return m_filled; }

    /** The item as a navigator node, or nullptr. */
    static TNavTreeNode *From(QTreeWidgetItem *item) { return dynamic_cast<TNavTreeNode *>(item); }
    TNavTreeNode *ParentNode() const { return From(parent()); }

private:
    friend class TNavTree;
    friend class TNavNodeHandle;
    TNavTree *m_tree;
    TItemRef m_data;
    int m_image = -1;
    bool m_filled = false;
    TNavNodeHandle *m_handle = nullptr;
};

/**
 * What the model holds for a registered node. A handle outlives its tree node: when the node goes
 * (deleted through the model, with its parent, or when the tree is cleared) the handle turns into
 * a no-op, so a registration can never reach a deleted node.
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
 * Builds the navigator tree of a project (the root, the groups "Attachments", "Notes", "Sheets",
 * their items, each sheet's notes and each note's attachments), registers every item node with its
 * item so that renames, placements and deletions in the model reach the tree, and adds nodes for
 * items created later.
 */
class TNavTree
{
public:
    TNavTree();
    ~TNavTree();
    TNavTree(const TNavTree &) = delete;
    TNavTree &operator=(const TNavTree &) = delete;

    /** Guarded: the view belongs to a window and may go first. */
    QPointer<QTreeWidget> TreeView;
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

    void Build(TContainer *project, QTreeWidget *treeView);
    /**
     * Drops the project's earlier registrations, clears the tree and builds it anew; nothing
     * without a tree view or a project.
     */
    void Rebuild();
    void AddSkeleton();
    /** The root shows the file-name part of the project's file, which Save As changes. */
    void UpdateRootName();
    /**
     * Adds the children of a group, sheet or ordinary note node (under "Notes") not yet filled.
     * A build makes only the root and the groups; everything else is made here, when a node is
     * first expanded (or a command needs it), so that a large project opens at once.
     */
    void FillNode(TNavTreeNode *node);
    /** Fills the group that shows items of the item's kind (sheets, notes, attachments). */
    void FillGroupOf(TPoolItem *item);

    /**
     * The nodes of a new item. A node goes where the item stands in its list: at the end for a
     * new item, at its old place for one an undo brought back. An item that already has its
     * node in this tree gets no second one (the main window's announcement and the change
     * notice may both ask for it); the node it has is answered. Under a parent not yet filled
     * no node is made (the parent gets it with the others when it is filled): nullptr.
     */
    TNavTreeNode *AddSheetNode(TSheetItem *sheet);
    TNavTreeNode *AddNoteNode(TNoteItem *note);
    TNavTreeNode *AddPositionNode(TPosItem *position);
    TNavTreeNode *AddAttachmentNode(TAttachItem *attachment);
    /** The Add...Node of the item's kind; nothing for links and relation types. */
    TNavTreeNode *AddItemNodes(TPoolItem *item);
    /**
     * Brings the nodes of a changed item in line with it: the texts of its nodes (a note's also
     * under the sheets) and, for a position, the image of its node.
     */
    void ItemChanged(TPoolItem *item);
    /** The project is going away: the tree drops its registrations and its nodes. */
    void Release();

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
    void SortChildren(QTreeWidgetItem *parent);
    /** Sorts the children of every node of the tree, top down. */
    void SortAll();

    /** Called with every node of this tree just before it is destroyed. */
    std::function<void(TNavTreeNode *)> NodeDestroyed;

    /** The node of an item, found among its registrations (first = its node in its group). */
    static TNavTreeNode *FirstNodeOf(TSheetItem *sheet);
    static TNavTreeNode *FirstNodeOf(TNoteItem *note);

private:
    friend class TNavTreeNode;
    friend class TNavNodeHandle;

    TNavTreeNode *MakeNode(const std::string &text, const TItemRef &data, int image);
    TNavTreeNode *AddNode(
        QTreeWidgetItem *parent, const std::string &text, const TItemRef &data, int image);
    /** At index among parent's children (-1: at the end), re-sorted while AutoSort is on. */
    void InsertNode(QTreeWidgetItem *parent, TNavTreeNode *node, int index);
    /** The registered nodes of one item, outside any parent until inserted. */
    TNavTreeNode *MakeSheetItemNode(TSheetItem *sheet);
    TNavTreeNode *MakeNoteItemNode(TNoteItem *note);
    TNavTreeNode *MakePositionNode(TPosItem *position);
    TNavTreeNode *MakeAttachmentNode(TAttachItem *attachment);
    TNavTreeNode *OwnNodeUnder(TRelationShip &registrations, const QTreeWidgetItem *parent) const;
    /** Where an item of rank own goes among parent's children, ranked by rank. */
    int InsertionIndex(QTreeWidgetItem *parent, int32_t own,
        const std::function<int32_t(const TNavTreeNode &)> &rank) const;
    /** This tree's node among the item's registrations (first = in its group), or nullptr. */
    TNavTreeNode *OwnNode(TRelationShip &registrations, int32_t which = 0) const;
    void Register(TTreeNodePool &pool, TPoolItem *item, TNavTreeNode *node);
    void DropRegistrations();
    void NodeGone(TNavTreeNode *node);
    void ReleaseHandle(TNavNodeHandle *handle);
    void TextChanged(TNavTreeNode *node);
    void SortChildrenOnly(QTreeWidgetItem *parent);

    Comparison m_comparison;
    bool m_sorting = false;
    std::unordered_map<const TNavNodeHandle *, std::unique_ptr<TNavNodeHandle>> m_handles;
};

/**
 * Keeps a tree in step with its project through the project's change notices: nodes for the
 * items added (created, or brought back by an undo or redo), the texts and images of changed
 * ones, a new build after an open or an import. Deleted items take their nodes along through
 * their registrations. Changed runs after every notice, for the window around the tree.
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
