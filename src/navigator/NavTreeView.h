#pragma once

#include <QStyledItemDelegate>
#include <QTreeWidget>

class QMimeData;
class TNavForm;

/** The navigator's tree view: keys, drags and drops go to the navigator window. */
class TNavTreeView : public QTreeWidget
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
