/*
 * Shows one pool of items as a single-column list in a property window, from which entries can be
 * opened or dragged out. The window gives its list model callbacks for text, icons and clean-up,
 * and the view draws from that model. Transfer(false) loads the pool; from then on the model
 * follows the pool's change notices. Double-clicks and drags both get their items from
 * SelectedItems, which maps selected rows back to items.
 */
#include "properties/PoolProp.h"

#include "model/Container.h"
#include "properties/PoolListModel.h"
#include "properties/PropertyWindows.h"
#include "widgets/DragObjects.h"

#include <QDrag>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QVBoxLayout>

#include <algorithm>

TPoolListView::TPoolListView(TPoolPrp *owner)
    : QTreeView(owner)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("LV_Contents"));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Every row is one line: the view never measures a million rows to place them.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setAcceptDrops(false);
}

int TPoolListView::EntryCount() const
{
    return model() ? model()->rowCount() : 0;
}

QModelIndex TPoolListView::Entry(int row) const
{
    // A row outside the list gives an invalid index, as the model checks the range.
    return model() ? model()->index(row, 0) : QModelIndex();
}

void TPoolListView::SetEntrySelected(int row, bool selected)
{
    // Without a Clear flag, the other rows keep their selection.
    selectionModel()->select(Entry(row),
        (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
            | QItemSelectionModel::Rows);
}

QMimeData *TPoolListView::CreateDragObject() const
{
    if (EntryCount() == 0)
        return nullptr;
    // The kind follows the list, so no entry is looked at to decide it.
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
    // The drag takes ownership of the data, so nothing here deletes it.
    drag->setMimeData(data);
    drag->exec(supportedActions | Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

TPoolPrp::TPoolPrp(QWidget *parent)
    : TPropertyFrm(parent)
    , m_model(new TPoolListModel(this))
{
    m_model->Text = [this](TPoolItem *item) { return EntryText(item); };
    m_model->Icon = [this](TPoolItem *item) {
        const int icon = EntryIcon(item);
        // An index outside the image list becomes a null icon, which the model reports as no
        // decoration.
        return icon >= 0 && icon < IL_Property.size() ? IL_Property.at(icon) : QIcon();
    };
    m_model->Forget = [this](TPoolItem *item) { ForgetEntry(item); };
    LV_Contents = new TPoolListView(this);
    LV_Contents->setModel(m_model);
    ClientLayout()->addWidget(LV_Contents);
    connect(LV_Contents, &QAbstractItemView::doubleClicked, this, [this] { OpenSelected(); });
}

TPoolPrp::~TPoolPrp()
{
    // The view goes with the window's children; it must not ask a model that is half gone.
    LV_Contents->setModel(nullptr);
}

TPoolItem *TPoolPrp::EntryItem(const QModelIndex &entry)
{
    return TPoolListModel::ItemOf(entry);
}

std::vector<TPoolItem *> TPoolPrp::SelectedItems() const
{
    // The selection's ranges in list order; every row's item is in the project, since the rows
    // of deleted items go before the items do.
    std::vector<std::pair<int, int>> ranges;
    // Qt keeps the ranges in no promised row order, hence the sort below.
    for (const QItemSelectionRange &range : LV_Contents->selectionModel()->selection())
        ranges.emplace_back(range.top(), range.bottom());
    std::sort(ranges.begin(), ranges.end());
    std::vector<TPoolItem *> items;
    int next = 0;
    for (const auto &[top, bottom] : ranges) {
        // Starting at next keeps an item from being listed twice: ranges 2-5 and 4-7 give rows 2
        // to 5, then 6 and 7.
        for (int row = std::max(top, next); row <= bottom && row < m_model->Count(); ++row)
            items.push_back(m_model->ItemAt(row));
        next = std::max(next, bottom + 1);
    }
    return items;
}

void TPoolPrp::OpenSelected()
{
    std::vector<TPoolItem *> items = SelectedItems();
    if (items.empty())
        return;
    // Of several selected entries, the topmost opens.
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
    // The list holds no edits to store, so this direction just reports success.
    if (toItem)
        return true;
    SetInfoText(Header());
    PrepareIcons();
    // Loading resets the model, which drops the view's selection even if the pool is the same. A
    // null pool leaves the list empty.
    m_model->Load(ShownPool());
    LV_Contents->header()->resizeSection(0, 250);
    return true;
}
