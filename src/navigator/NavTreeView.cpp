#include "navigator/NavTreeView.h"

#include "navigator/Navigator.h"
#include "widgets/DragObjects.h"
#include "widgets/NavIcons.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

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
    TNavTreeNode *target = TNavTreeNode::From(itemAt(event->position().toPoint()));
    if (m_form->AcceptsDrop(event->mimeData(), target)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TNavTreeView::dropEvent(QDropEvent *event)
{
    TNavTreeNode *target = TNavTreeNode::From(itemAt(event->position().toPoint()));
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
    TNavTreeNode *node = TNavTreeNode::From(m_form->TV_Container->itemFromIndex(index));
    if (node && edit->text() != node->text(0))
        m_form->CaptionEdited(node, edit->text());
}
