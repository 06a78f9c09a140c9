/*
 * Shows a navigator tree in a QTreeView and translates between Qt's model indexes and the tree's
 * nodes, so that callers deal with nodes alone. The base view resolves an index through its model,
 * cast to TNavTree, and repeats Qt's index signals with nodes in them. The derived view takes the
 * input: keys, focus, context menu and drops are turned into calls on the TNavForm it was built
 * with, which decides what they mean. The delegate completes in-place editing by giving the typed
 * text to that form, not to the model.
 */
#include "navigator/NavTreeView.h"

#include "navigator/NavTree.h"
#include "navigator/Navigator.h"
#include "widgets/DragObjects.h"
#include "widgets/NavIcons.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

// ---- TNavItemView --------------------------------------------------------------------------

TNavItemView::TNavItemView(QWidget *parent)
    : QTreeView(parent)
{
    setHeaderHidden(true);
    // One height for all rows: the view lays out a million rows without asking each its size.
    setUniformRowHeights(true);
    connect(this, &QTreeView::clicked, this,
        [this](const QModelIndex &index) { emit itemClicked(NodeAt(index)); });
    connect(this, &QTreeView::doubleClicked, this,
        [this](const QModelIndex &index) { emit itemDoubleClicked(NodeAt(index)); });
    connect(this, &QTreeView::expanded, this,
        [this](const QModelIndex &index) { emit itemExpanded(NodeAt(index)); });
}

TNavTree *TNavItemView::Tree() const
{
    // The cast gives nullptr when no model is set and also when the model is of another kind, so
    // callers test the result before using it.
    return qobject_cast<TNavTree *>(model());
}

TNavTreeNode *TNavItemView::NodeAt(const QModelIndex &index) const
{
    TNavTree *tree = Tree();
    return tree ? tree->NodeFromIndex(index) : nullptr;
}

TNavTreeNode *TNavItemView::currentItem() const
{
    return NodeAt(currentIndex());
}

void TNavItemView::setCurrentItem(TNavTreeNode *node)
{
    // An invalid index is Qt's way of saying that nothing is current.
    setCurrentIndex(node ? node->Index() : QModelIndex());
}

TNavTreeNode *TNavItemView::itemAt(const QPoint &point) const
{
    return NodeAt(indexAt(point));
}

QRect TNavItemView::visualItemRect(const TNavTreeNode *node) const
{
    return node ? visualRect(node->Index()) : QRect();
}

void TNavItemView::scrollToItem(const TNavTreeNode *node)
{
    if (node)
        scrollTo(node->Index());
}

void TNavItemView::editItem(const TNavTreeNode *node)
{
    if (node)
        edit(node->Index());
}

int TNavItemView::topLevelItemCount() const
{
    return model() ? model()->rowCount() : 0;
}

TNavTreeNode *TNavItemView::topLevelItem(int i) const
{
    return model() ? NodeAt(model()->index(i, 0)) : nullptr;
}

TNavTreeNode *TNavItemView::invisibleRootItem() const
{
    TNavTree *tree = Tree();
    return tree ? tree->TopNode() : nullptr;
}

void TNavItemView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The base class finishes its own work for the change first; listeners hear of the new node
    // afterwards.
    QTreeView::currentChanged(current, previous);
    emit currentItemChanged(NodeAt(current));
}

void TNavItemView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    // The rows a node gets while the view opens it: the view lays them out as part of opening
    // it, and a second layout of a million rows afterwards would double the wait.
    if (state() == QAbstractItemView::ExpandingState && start == 0 && model()
        && model()->rowCount(parent) == end + 1) {
        // Calling the grandparent skips QTreeView's own layout step. The test above holds when the
        // new rows are the node's whole content: 500 rows put into an empty node give start 0, end
        // 499 and a row count of 500. Had 3 rows been there before, the count would be 503 and the
        // normal path below would run.
        QAbstractItemView::rowsInserted(parent, start, end);
        return;
    }
    QTreeView::rowsInserted(parent, start, end);
}

// ---- TNavTreeView --------------------------------------------------------------------------

TNavTreeView::TNavTreeView(TNavForm *form)
    : TNavItemView(form)
    , m_form(form)
{
    setObjectName(QStringLiteral("TV_Container"));
    setIndentation(19);
    setIconSize(QSize(16, 16));
    // With no triggers set, an editor opens through an explicit edit() call, as in editItem.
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
        // Delete on the numeric keypad carries KeypadModifier; masking it lets that key count as
        // unmodified.
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool ctrl = mods == Qt::ControlModifier;
        if ((ctrl && (key->key() == Qt::Key_S || key->key() == Qt::Key_O))
            || (mods == Qt::NoModifier
                && (key->key() == Qt::Key_F2 || key->key() == Qt::Key_Delete))) {
            // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary press, which
            // then reaches keyPressEvent and the form. During editing this branch is skipped, so
            // F2 and Delete are not claimed from the editor.
            event->accept();
            return true;
        }
    }
    return TNavItemView::event(event);
}

void TNavTreeView::keyPressEvent(QKeyEvent *event)
{
    if (!IsEditing()) {
        bool handled = false;
        // The form sets handled for the keys it uses; the rest, such as the arrows, go on to
        // QTreeView for navigation.
        m_form->TreeKeyPressed(event->key(), event->modifiers(), handled);
        if (handled) {
            event->accept();
            return;
        }
    }
    TNavItemView::keyPressEvent(event);
}

void TNavTreeView::keyReleaseEvent(QKeyEvent *event)
{
    TNavItemView::keyReleaseEvent(event);
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        // A held arrow key can produce repeated releases. Skipping those means the form loads the
        // property page once, when the key is really let go, not for the rows passed on the way.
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
    TNavItemView::focusInEvent(event);
}

void TNavTreeView::contextMenuEvent(QContextMenuEvent *event)
{
    // A right click first makes the node under the pointer current, because the menu acts on the
    // selected node. A menu opened from the keyboard, or over empty space, keeps the current node.
    if (event->reason() == QContextMenuEvent::Mouse) {
        if (TNavTreeNode *node = itemAt(event->pos()))
            setCurrentItem(node);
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
    switch (data.kind()) {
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
    // The view is in single selection mode, so the drag carries one item. The caller owns the
    // returned object.
    drag->Add(data.Item());
    return drag;
}

void TNavTreeView::startDrag(Qt::DropActions)
{
    QMimeData *data = CreateDragObject();
    if (!data)
        return;
    auto *drag = new QDrag(this);
    // The QDrag takes ownership of the data here, so startDrag has nothing to delete.
    drag->setMimeData(data);
    if (TNavTreeNode *node = m_form->SelectedNode())
        drag->setPixmap(NavIcons::Image(node->ImageIndex()));
    // The result is not looked at: nothing is removed from the tree here when a target reports a
    // move.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

void TNavTreeView::dragEnterEvent(QDragEnterEvent *event)
{
    // Entering checks the format alone; whether a particular node takes the drop is decided per
    // position in dragMoveEvent.
    if (event->mimeData()->hasFormat(TDragObject::MimeType))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TNavTreeView::dragMoveEvent(QDragMoveEvent *event)
{
    TNavTreeNode *target = itemAt(event->position().toPoint());
    if (m_form->AcceptsDrop(event->mimeData(), target)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TNavTreeView::dropEvent(QDropEvent *event)
{
    TNavTreeNode *target = itemAt(event->position().toPoint());
    // The form is asked again because the target is looked up afresh at the drop position.
    if (!m_form->AcceptsDrop(event->mimeData(), target)) {
        event->ignore();
        return;
    }
    // Reporting a copy tells the drag source that its data stays where it is.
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
    TNavTreeNode *node = m_form->TV_Container->Tree()
        ? m_form->TV_Container->Tree()->NodeFromIndex(index)
        : nullptr;
    // Closing the editor with the text unchanged starts no rename.
    if (node && edit->text() != node->text(0))
        m_form->CaptionEdited(node, edit->text());
}
