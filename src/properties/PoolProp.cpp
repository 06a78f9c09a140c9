#include "properties/PoolProp.h"

#include "model/Container.h"
#include "properties/PropertyWindows.h"
#include "widgets/DragObjects.h"

#include <QDrag>
#include <QHeaderView>
#include <QVBoxLayout>

namespace {
constexpr int kItemRole = Qt::UserRole + 1;
}

TPoolListView::TPoolListView(TPoolPrp *owner)
    : QTreeWidget(owner)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("LV_Contents"));
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setAcceptDrops(false);
    setColumnCount(1);
}

QMimeData *TPoolListView::CreateDragObject() const
{
    if (topLevelItemCount() == 0)
        return nullptr;
    // The kind follows the list, so a stale entry is never looked at to decide it.
    TMultiDragObject *drag = nullptr;
    switch (m_owner->GetItem().kind()) {
    case TItemRef::Kind::SheetPool:
        drag = new TDragSheets(m_owner);
        break;
    case TItemRef::Kind::NotePool:
        drag = new TDragNotes(m_owner);
        break;
    case TItemRef::Kind::AttachPool:
        drag = new TDragAttach(m_owner);
        break;
    default:
        return nullptr;
    }
    drag->Assign(m_owner->SelectedItems());
    return drag;
}

void TPoolListView::startDrag(Qt::DropActions supportedActions)
{
    QMimeData *data = CreateDragObject();
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(supportedActions | Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

TPoolPrp::TPoolPrp(QWidget *parent)
    : TPropertyFrm(parent)
{
    LV_Contents = new TPoolListView(this);
    ClientLayout()->addWidget(LV_Contents);
    connect(LV_Contents, &QTreeWidget::itemDoubleClicked, this, [this] { OpenSelected(); });
}

TPoolItem *TPoolPrp::EntryItem(const QTreeWidgetItem *entry)
{
    if (!entry)
        return nullptr;
    return static_cast<TPoolItem *>(entry->data(0, kItemRole).value<void *>());
}

std::vector<TPoolItem *> TPoolPrp::SelectedItems() const
{
    // The list shows the pool as it was at the last load; items deleted since are left out.
    TPoolItemList *pool = ShownPool();
    std::vector<TPoolItem *> items;
    for (int i = 0; i < LV_Contents->topLevelItemCount(); ++i) {
        QTreeWidgetItem *entry = LV_Contents->topLevelItem(i);
        TPoolItem *item = EntryItem(entry);
        if (entry->isSelected() && pool && pool->Contains(item))
            items.push_back(item);
    }
    return items;
}

void TPoolPrp::OpenSelected()
{
    std::vector<TPoolItem *> items = SelectedItems();
    if (items.empty())
        return;
    TPoolItem *item = items.front();
    PropertyWindows::OpenFloating(this, Project, TItemRef::FromItem(item));
}

void TPoolPrp::StoreAndShow()
{
    LV_Contents->setIconSize(QSize(16, 16));
    ShowItemCommon();
}

bool TPoolPrp::Transfer(bool toItem)
{
    if (toItem)
        return true;
    TPoolItemList *pool = ShownPool();
    SetInfoText(Header());
    LV_Contents->clear();
    LV_Contents->setColumnCount(1);
    LV_Contents->setHeaderLabels({ QStringLiteral("Name") });
    LV_Contents->header()->resizeSection(0, 250);
    PrepareIcons();
    if (!pool)
        return true;
    for (int32_t i = 0; i < pool->Count(); ++i) {
        TPoolItem *item = pool->Item(i);
        auto *entry = new QTreeWidgetItem(LV_Contents, { EntryText(item) });
        entry->setData(0, kItemRole, QVariant::fromValue(static_cast<void *>(item)));
        int icon = EntryIcon(item);
        if (icon >= 0 && icon < IL_Property.size())
            entry->setIcon(0, IL_Property.at(icon));
    }
    return true;
}
