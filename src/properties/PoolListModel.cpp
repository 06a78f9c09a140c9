#include "properties/PoolListModel.h"

#include "model/PoolItem.h"
#include "model/PoolItemList.h"

#include <algorithm>
#include <climits>
#include <unordered_set>

namespace {
// More separate runs than this are told as one layout change: each row insertion or removal
// moves the rows behind it and makes the view lay out the list again.
constexpr size_t kRunLimit = 8;

/** The runs of neighbouring values in a sorted list, as (first index, length) into it. */
template <class Key> std::vector<std::pair<size_t, size_t>> runsOf(size_t count, Key &&key)
{
    std::vector<std::pair<size_t, size_t>> runs;
    size_t i = 0;
    while (i < count) {
        size_t j = i + 1;
        while (j < count && key(j - 1, j))
            ++j;
        runs.emplace_back(i, j - i);
        i = j;
    }
    return runs;
}
} // namespace

TPoolListModel::TPoolListModel(QObject *parent)
    : QAbstractItemModel(parent)
{ }

TPoolListModel::~TPoolListModel()
{
    Follow(nullptr);
}

void TPoolListModel::Follow(TChangeHub *hub)
{
    if (hub == m_hub)
        return;
    if (m_hub)
        m_hub->RemoveObserver(this);
    m_hub = hub;
    if (m_hub)
        m_hub->AddObserver(this);
}

void TPoolListModel::Load(TPoolItemList *pool)
{
    beginResetModel();
    m_pool = pool;
    m_loadedFiltered = pool && pool->Filtered();
    m_rows = pool ? pool->CurrentItems() : std::vector<TPoolItem *>();
    Follow(pool ? pool->Hub() : nullptr);
    endResetModel();
}

TPoolItem *TPoolListModel::ItemOf(const QModelIndex &index)
{
    return index.isValid() ? static_cast<TPoolItem *>(index.internalPointer()) : nullptr;
}

int32_t TPoolListModel::RankOf(const TPoolItem *item) const
{
    if (!m_pool)
        return -1;
    return m_pool->Filtered() ? m_pool->ViewIndexOf(item) : m_pool->IndexOf(item);
}

bool TPoolListModel::InStep() const
{
    // Unfiltered, Item(i) reads the items in the order they were added, and every add and
    // removal is told. A search may change a filtered pool's view without a notice.
    return m_pool && !m_pool->Filtered() && !m_loadedFiltered;
}

std::vector<int> TPoolListModel::RowsOf(std::span<TPoolItem *const> items) const
{
    // The rows stand in the pool's order: an item's rank is its row. Rows that may be out of
    // step with the pool are looked for in one pass, however many items are asked about.
    std::vector<int> rows;
    std::unordered_set<const TPoolItem *> missed;
    for (TPoolItem *item : items) {
        if (item->Pool() != m_pool)
            continue;
        const int32_t rank = RankOf(item);
        if (rank >= 0 && rank < Count() && m_rows[static_cast<size_t>(rank)] == item)
            rows.push_back(rank);
        else if (!InStep())
            missed.insert(item);
    }
    if (!missed.empty()) {
        for (size_t row = 0; row < m_rows.size(); ++row)
            if (missed.count(m_rows[row]))
                rows.push_back(static_cast<int>(row));
    }
    return rows;
}

int TPoolListModel::RowOf(TPoolItem *item) const
{
    const std::vector<int> rows = RowsOf({ &item, 1 });
    return rows.empty() ? -1 : rows.front();
}

int TPoolListModel::InsertionRow(int32_t rank) const
{
    auto rankAt = [this](int row) {
        const int32_t r = RankOf(m_rows[static_cast<size_t>(row)]);
        return r < 0 ? INT32_MAX : r;
    };
    // A new item comes last; one an undo brought back finds its old place by bisection.
    const int count = Count();
    if (count == 0 || rankAt(count - 1) < rank)
        return count;
    int low = 0;
    int high = count;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (rankAt(middle) < rank)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

void TPoolListModel::Relayout(std::vector<TPoolItem *> rows, const std::function<int(int)> &moved)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &index : from) {
        const int row = moved(index.row());
        to.append(row < 0 ? QModelIndex()
                          : createIndex(row, index.column(), rows[static_cast<size_t>(row)]));
    }
    m_rows = std::move(rows);
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TPoolListModel::RemoveRowsAt(std::vector<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty())
        return;
    const auto runs
        = runsOf(rows.size(), [&](size_t a, size_t b) { return rows[b] == rows[a] + 1; });
    if (runs.size() <= kRunLimit) {
        // From the last, so that the rows of the runs before stay where they are.
        for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
            const int first = rows[run->first];
            const int last = first + static_cast<int>(run->second) - 1;
            beginRemoveRows({}, first, last);
            m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
            endRemoveRows();
        }
        return;
    }
    std::vector<TPoolItem *> kept;
    kept.reserve(m_rows.size() - rows.size());
    size_t next = 0;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        if (next < rows.size() && rows[next] == static_cast<int>(r))
            ++next;
        else
            kept.push_back(m_rows[r]);
    }
    Relayout(std::move(kept), [&rows](int row) {
        auto at = std::lower_bound(rows.begin(), rows.end(), row);
        if (at != rows.end() && *at == row)
            return -1;
        return row - static_cast<int>(at - rows.begin());
    });
}

void TPoolListModel::InsertItems(std::vector<std::pair<int, TPoolItem *>> inserts)
{
    // Each pair: the row (among the rows as they are) the item goes before. Items going before
    // the same row keep their order.
    std::stable_sort(inserts.begin(), inserts.end(),
        [](const auto &a, const auto &b) { return a.first < b.first; });
    if (inserts.empty())
        return;
    const auto runs = runsOf(
        inserts.size(), [&](size_t a, size_t b) { return inserts[a].first == inserts[b].first; });
    if (runs.size() <= kRunLimit) {
        for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
            const int at = inserts[run->first].first;
            const int count = static_cast<int>(run->second);
            beginInsertRows({}, at, at + count - 1);
            std::vector<TPoolItem *> items;
            for (size_t k = run->first; k < run->first + run->second; ++k)
                items.push_back(inserts[k].second);
            m_rows.insert(m_rows.begin() + at, items.begin(), items.end());
            endInsertRows();
        }
        return;
    }
    std::vector<TPoolItem *> merged;
    merged.reserve(m_rows.size() + inserts.size());
    size_t next = 0;
    for (size_t r = 0; r <= m_rows.size(); ++r) {
        while (next < inserts.size() && inserts[next].first == static_cast<int>(r))
            merged.push_back(inserts[next++].second);
        if (r < m_rows.size())
            merged.push_back(m_rows[r]);
    }
    std::vector<int> before;
    before.reserve(inserts.size());
    for (const auto &insert : inserts)
        before.push_back(insert.first);
    Relayout(std::move(merged), [&before](int row) {
        return row
            + static_cast<int>(
                std::upper_bound(before.begin(), before.end(), row) - before.begin());
    });
}

void TPoolListModel::ItemsAdded(std::span<TPoolItem *const> items)
{
    std::vector<std::pair<int32_t, TPoolItem *>> ranked;
    for (TPoolItem *item : items) {
        if (item->Pool() != m_pool)
            continue;
        const int32_t rank = RankOf(item);
        if (rank >= 0)
            ranked.emplace_back(rank, item);
    }
    std::sort(ranked.begin(), ranked.end());
    std::vector<std::pair<int, TPoolItem *>> inserts;
    for (const auto &[rank, item] : ranked) {
        const int row = InsertionRow(rank);
        // A list loaded in the middle of the operation has the item already.
        if (row < Count() && m_rows[static_cast<size_t>(row)] == item)
            continue;
        inserts.emplace_back(row, item);
    }
    InsertItems(std::move(inserts));
}

void TPoolListModel::ForgetItems(std::span<TPoolItem *const> items)
{
    if (!Forget)
        return;
    for (TPoolItem *item : items)
        if (item->Pool() == m_pool)
            Forget(item);
}

void TPoolListModel::ItemsChanged(std::span<TPoolItem *const> items)
{
    ForgetItems(items);
    const std::vector<int> rows = RowsOf(items);
    if (rows.empty())
        return;
    // One range: a view draws again only the rows of it that are on screen.
    const auto [first, last] = std::minmax_element(rows.begin(), rows.end());
    emit dataChanged(index(*first, 0), index(*last, 0));
}

void TPoolListModel::ItemsAboutToBeDeleted(std::span<TPoolItem *const> items)
{
    // What was kept for them goes too: other items may come to live at their addresses.
    ForgetItems(items);
    RemoveRowsAt(RowsOf(items));
}

void TPoolListModel::ProjectReset(TResetReason reason)
{
    // Read in or imported: listed again. Going away: nothing may point into it any more.
    Load(reason == TResetReason::Released ? nullptr : m_pool);
}

QModelIndex TPoolListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || column != 0 || row < 0 || row >= Count())
        return {};
    return createIndex(row, column, m_rows[static_cast<size_t>(row)]);
}

QModelIndex TPoolListModel::parent(const QModelIndex &) const
{
    return {};
}

int TPoolListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Count();
}

int TPoolListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant TPoolListModel::data(const QModelIndex &index, int role) const
{
    TPoolItem *item = ItemOf(index);
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return Text ? Text(item) : QString();
    case Qt::DecorationRole:
        if (Icon) {
            QIcon icon = Icon(item);
            if (!icon.isNull())
                return icon;
        }
        return {};
    default:
        return {};
    }
}

QVariant TPoolListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("Name");
    return {};
}

Qt::ItemFlags TPoolListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled
        | Qt::ItemNeverHasChildren;
}
