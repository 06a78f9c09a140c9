#pragma once

#include <QStyledItemDelegate>
#include <QTreeView>

class QMimeData;
class TNavForm;
class TNavTree;
class TNavTreeNode;

/**
 * A tree view over a navigator tree that speaks in its nodes: the current node, the node at a
 * point, a node's rectangle. Used by the navigator and wherever a bare navigator tree is shown.
 */
class TNavItemView : public QTreeView
{
    Q_OBJECT

public:
    explicit TNavItemView(QWidget *parent = nullptr);

    /** The navigator tree shown, or nullptr. */
    TNavTree *Tree() const;
    /** The current node (made when its row was not shown yet), or nullptr. */
    TNavTreeNode *currentItem() const;
    /** Makes the node current and selects it; nullptr clears the current node. */
    void setCurrentItem(TNavTreeNode *node);
    TNavTreeNode *itemAt(const QPoint &point) const;
    QRect visualItemRect(const TNavTreeNode *node) const;
    void scrollToItem(const TNavTreeNode *node);
    void editItem(const TNavTreeNode *node);
    int topLevelItemCount() const;
    TNavTreeNode *topLevelItem(int i) const;
    /** The hidden node whose only child is the root. */
    TNavTreeNode *invisibleRootItem() const;

signals:
    void currentItemChanged(TNavTreeNode *current);
    void itemClicked(TNavTreeNode *node);
    void itemExpanded(TNavTreeNode *node);
    void itemDoubleClicked(TNavTreeNode *node);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;

private:
    TNavTreeNode *NodeAt(const QModelIndex &index) const;
};

/** The navigator's tree view: keys, drags and drops go to the navigator window. */
class TNavTreeView : public TNavItemView
{
    Q_OBJECT

public:
    explicit TNavTreeView(TNavForm *form);
    /** True while a caption is being edited in place. */
    bool IsEditing() const { return state() == QAbstractItemView::EditingState; }
    /** The drag object a drag of the selected node would carry, or nullptr. */
    QMimeData *CreateDragObject() const;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    TNavForm *m_form;
};

/** Hands a caption edited in place to the item instead of writing it into the node. */
class TNavCaptionDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TNavCaptionDelegate(TNavForm *form);
    void setModelData(
        QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    TNavForm *m_form;
};
