#pragma once

#include "model/ChangeNotices.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QString>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class TChangeHub;
class TPoolItem;
class TPoolItemList;

/**
 * A pool as a flat list model: one row per item, in the order the pool's Item(i) gives them, one
 * column "Name". Rows are the item pointers; texts and icons are asked for when a view draws the
 * row, so a list of a million notes costs its pointers and what is on screen.
 *
 * The rows follow the pool's change notices: new and restored items get their rows at their
 * places, the rows of items about to be deleted go before the items are freed, changed items
 * are drawn again. Few scattered changes are told as row insertions and removals; many at once
 * as one layout change that carries every persistent index (a view's selection among them) to
 * its item's new row.
 */
class TPoolListModel : public QAbstractItemModel, private TChangeObserver
{
    Q_OBJECT

public:
    explicit TPoolListModel(QObject *parent = nullptr);
    ~TPoolListModel() override;

    /** The text and the icon of an item's row. */
    std::function<QString(TPoolItem *)> Text;
    std::function<QIcon(TPoolItem *)> Icon;
    /** Called for an item that changed or is about to be deleted, to drop what was kept for it. */
    std::function<void(TPoolItem *)> Forget;

    /** Lists the pool as it is now (nullptr: nothing) and follows its project's notices. */
    void Load(TPoolItemList *pool);
    TPoolItemList *Pool() const { return m_pool; }
    int32_t Count() const { return static_cast<int32_t>(m_rows.size()); }
    /** The item of a row; the row must exist. */
    TPoolItem *ItemAt(int row) const { return m_rows[static_cast<size_t>(row)]; }
    /** The item an index of this model stands for, or nullptr. */
    static TPoolItem *ItemOf(const QModelIndex &index);
    /** The row of an item, or -1. */
    int RowOf(TPoolItem *item) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void ItemsAdded(std::span<TPoolItem *const> items) override;
    void ItemsChanged(std::span<TPoolItem *const> items) override;
    void ItemsAboutToBeDeleted(std::span<TPoolItem *const> items) override;
    void ProjectReset(TResetReason reason) override;

    void Follow(TChangeHub *hub);
    /** Whether the rows are the pool's Item order followed since the load, with nothing else. */
    bool InStep() const;
    /** The rows of those of the items that are this pool's and have rows. */
    std::vector<int> RowsOf(std::span<TPoolItem *const> items) const;
    void ForgetItems(std::span<TPoolItem *const> items);
    /** Where the item stands in the pool's Item order, or -1 when it is not listed there. */
    int32_t RankOf(const TPoolItem *item) const;
    /** Where an item of that rank goes among the rows (which stand in rank order). */
    int InsertionRow(int32_t rank) const;
    void RemoveRowsAt(std::vector<int> rows);
    void InsertItems(std::vector<std::pair<int, TPoolItem *>> inserts);
    /** One layout change: rows replaced, persistent index on old row r moved to moved(r). */
    void Relayout(std::vector<TPoolItem *> rows, const std::function<int(int)> &moved);

    TPoolItemList *m_pool = nullptr;
    TChangeHub *m_hub = nullptr;
    bool m_loadedFiltered = false;
    std::vector<TPoolItem *> m_rows;
};
