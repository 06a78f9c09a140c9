#pragma once

#include "model/ChangeNotices.h"
#include "widgets/ItemRef.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QList>
#include <QTreeView>
#include <cstdint>
#include <vector>

class TContainer;
class TPoolItem;
class TPosItem;

/**
 * The search result tree: builds the tree of a search's hits from the project's item lists while
 * they are filtered, and serves it as an item model. The hits are taken when the tree is built,
 * so the lists may be unfiltered afterwards; the nodes are plain records that the view reads only
 * as far as it shows them, which keeps a tree of a hundred thousand hits quick to show.
 *
 * The tree follows the project's change notices: nodes of deleted items go, changed items show
 * their new captions, and a project that is reopened or released empties the tree.
 */
class TTVEngine : public QAbstractItemModel, public TChangeObserver
{
    Q_OBJECT

public:
    /** Builds nothing yet; listens to the project until it goes. */
    explicit TTVEngine(TContainer *project, QObject *parent = nullptr);
    ~TTVEngine() override;

    /** The image index of a node, within Icons(). */
    static constexpr int ImageIndexRole = Qt::UserRole + 1;

    /**
     * Empties the tree and builds it from the item lists as they stand: the root, then the groups
     * wanted ("Sheets", "Notes", "Attachments" in this order) with their items and children.
     */
    void Build(bool sheets, bool notes, bool attachments);
    void Clear();

    /** What a node refers to: the project, an item list, or a sheet, note or attachment. */
    TItemRef Ref(const QModelIndex &index) const;
    /** The node's image in Icons(); an attachment's file icon is appended on first use. */
    int ImageIndex(const QModelIndex &index) const;
    /** The navigator's icons followed by the file icons this build has appended. */
    const QList<QIcon> &Icons() const { return m_icons; }
    /** Nodes, root included, that are still in the tree. */
    int NodeCount() const { return m_liveNodes; }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void ItemsChanged(std::span<TPoolItem *const> items) override;
    /** The project is going away; the tree is empty and follows no project any more. */
    Q_SIGNAL void ProjectReleased();
    void ItemsAboutToBeDeleted(std::span<TPoolItem *const> items) override;
    void ProjectReset(TResetReason reason) override;

private:
    static constexpr int32_t FileIconPending = -1;

    struct Node
    {
        TItemRef ref;
        /** The position a note node under a sheet stands for; its deletion takes the node. */
        TPoolItem *via = nullptr;
        int32_t parent = -1;
        int32_t row = 0;
        mutable int32_t image = 0;
        bool alive = true;
        std::vector<int32_t> children;
    };

    int32_t AddNode(int32_t parent, const TItemRef &ref, int32_t image, TPoolItem *via = nullptr);
    void AddAttachmentNode(int32_t parent, TPoolItem *attachment);
    static int32_t NoteImage(const TItemRef &note);
    /** Under a sheet: a note placed there, one not placed, or one standing for a sheet. */
    static int32_t PositionImage(const TPosItem &position);
    const Node *NodeAt(const QModelIndex &index) const;
    QModelIndex IndexOf(int32_t id) const;
    QString Text(const Node &node) const;
    void Kill(int32_t id);
    void Release();

    TContainer *m_project;
    std::vector<Node> m_nodes;
    int m_liveNodes = 0;
    mutable QList<QIcon> m_icons;
};

/**
 * The view of the result tree: read-only, the selection shown also without focus, drags of the
 * selected note or attachment, and no drops.
 */
class TResultTreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit TResultTreeView(QWidget *dragSource, QWidget *parent = nullptr);

    /** What a drag from the selected node carries (a note or an attachment), or nullptr. */
    QMimeData *CreateDragObject() const;

protected:
    void startDrag(Qt::DropActions supportedActions) override;

private:
    QWidget *m_dragSource;
};
