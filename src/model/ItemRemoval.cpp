/*
 * Takes items and all that their deletion brings down out of the project, and puts them back where
 * they were. Remove records the ranks in pools and owner lists while everything is in place, then
 * deletes the roots with this object as the pools' keeper; Restore replays the records: pools,
 * back-reference lists, then aggregation notes. While m_removed is true the detached items in
 * m_kept belong to this object, otherwise to the project. The two calls must alternate, Remove
 * first, or they throw.
 */
#include "model/ItemRemoval.h"

#include "model/ChangeNotices.h"
#include "model/Container.h"
#include "model/Errors.h"

#include <algorithm>

TItemRemoval::~TItemRemoval()
{
    if (m_removed) {
        for (TPoolItem *item : m_kept)
            TPoolItemList::FreeDetached(item);
    }
}

void TItemRemoval::Keep(TPoolItem *item)
{
    m_kept.push_back(item);
}

void TItemRemoval::Remove(TContainer &project, std::span<TPoolItem *const> roots)
{
    if (m_removed)
        throw EInternalError("TItemRemoval: already removed");
    m_items = CollectCascade(roots);
    m_places.clear();
    m_memberships.clear();
    m_aggregations.clear();
    m_kept.clear();
    m_places.reserve(m_items.size());

    // Every position is taken before anything moves: they are the positions a restore recreates.
    std::vector<TPoolItemList *> pools;
    // OwnerLists fills this fixed array, so an item may have at most four owner lists.
    TRelationShip *lists[4];
    for (TPoolItem *item : m_items) {
        TPoolItemList *pool = item->Pool();
        if (std::find(pools.begin(), pools.end(), pool) == pools.end())
            pools.push_back(pool);
        m_places.push_back({ pool->IndexOf(item), pool->ViewIndexOf(item) });
        const int count = item->OwnerLists(lists);
        for (int l = 0; l < count; ++l)
            m_memberships.push_back({ lists[l], { lists[l]->RankOf(item), item } });
        if (auto *note = dynamic_cast<TNoteItem *>(item); note && note->Sheet()) {
            TRelationShip &aggregates = note->Sheet()->AggregationNotes();
            m_aggregations.push_back({ note, note->Sheet(), aggregates.RankOf(note) });
        } else if (auto *sheet = dynamic_cast<TSheetItem *>(item)) {
            // The sheet's deletion clears their Sheet and leaves them in its list.
            sheet->AggregationNotes().ForEach([&](TPoolItem *member) {
                // Rank -1 marks a note that needs its Sheet back but no place in the list. A note
                // removed along with its sheet gets two records, this one and one with its rank.
                m_aggregations.push_back({ static_cast<TNoteItem *>(member), sheet, -1 });
            });
        }
    }

    TChangeHub &hub = project.Hub();
    TChangeHub::TBatch batch(hub);
    hub.AnnounceDeletion(roots);
    for (TPoolItemList *pool : pools)
        pool->SetKeeper(this);
    try {
        for (TPoolItem *root : roots) {
            // An earlier root's cascade may have taken this one already; asking it for its pool
            // still works because detached items are kept alive.
            if (root->Pool()->IndexOf(root) >= 0)
                root->Delete();
        }
    } catch (...) {
        for (TPoolItemList *pool : pools)
            pool->SetKeeper(nullptr);
        // Set on failure too, so the destructor frees what was detached before the throw.
        m_removed = true;
        throw;
    }
    for (TPoolItemList *pool : pools)
        pool->SetKeeper(nullptr);
    m_removed = true;
    if (m_kept.size() != m_items.size())
        throw EInternalError("TItemRemoval: the cascade took other items than expected");
}

void TItemRemoval::Restore(TContainer &project)
{
    if (!m_removed)
        throw EInternalError("TItemRemoval: nothing to restore");
    TChangeHub::TBatch batch(project.Hub());
    auto byRank = [](const TRankedItem &a, const TRankedItem &b) { return a.Rank < b.Rank; };

    // Pools first, each in one pass.
    std::vector<size_t> order(m_items.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorting indexes instead of items keeps m_items and m_places parallel. Pools A, B, A give the
    // order 0, 2, 1 when A sorts first, so A gets both its items in one RestoreItems call.
    std::stable_sort(order.begin(), order.end(),
        [&](size_t a, size_t b) { return m_items[a]->Pool() < m_items[b]->Pool(); });
    std::vector<TRankedItem> all;
    std::vector<TRankedItem> view;
    for (size_t begin = 0; begin < order.size();) {
        TPoolItemList *pool = m_items[order[begin]]->Pool();
        size_t end = begin;
        all.clear();
        view.clear();
        for (; end < order.size() && m_items[order[end]]->Pool() == pool; ++end) {
            const size_t i = order[end];
            all.push_back({ m_places[i].AllRank, m_items[i] });
            // A negative rank means the item was not in the view, so it returns to the full list
            // alone.
            if (m_places[i].ViewRank >= 0)
                view.push_back({ m_places[i].ViewRank, m_items[i] });
        }
        // Ranks were taken from the full list, so they fit in ascending order: with a b c d e less
        // b and d, b goes to 1 first, and then 3 is the place of d.
        std::sort(all.begin(), all.end(), byRank);
        std::sort(view.begin(), view.end(), byRank);
        pool->RestoreItems(all, view);
        begin = end;
    }

    // Then every back-reference list, each in one pass.
    std::sort(
        m_memberships.begin(), m_memberships.end(), [](const TMembership &a, const TMembership &b) {
            return a.List != b.List ? a.List < b.List : a.Entry.Rank < b.Entry.Rank;
        });
    std::vector<TRankedItem> entries;
    for (size_t begin = 0; begin < m_memberships.size();) {
        TRelationShip *list = m_memberships[begin].List;
        entries.clear();
        size_t end = begin;
        for (; end < m_memberships.size() && m_memberships[end].List == list; ++end)
            entries.push_back(m_memberships[end].Entry);
        list->Restore(entries);
        begin = end;
    }

    // Aggregation notes get their sheet back, and those that left its list their place there.
    for (const TAggregation &aggregation : m_aggregations)
        aggregation.Note->m_data.Sheet = aggregation.Sheet;
    std::vector<TAggregation> missing;
    for (const TAggregation &aggregation : m_aggregations) {
        // Notes with rank -1 need no place, and one already in the list is skipped so that it does
        // not appear twice.
        if (aggregation.Rank >= 0
            && !aggregation.Sheet->AggregationNotes().Contains(aggregation.Note))
            missing.push_back(aggregation);
    }
    std::sort(missing.begin(), missing.end(), [](const TAggregation &a, const TAggregation &b) {
        return a.Sheet != b.Sheet ? a.Sheet < b.Sheet : a.Rank < b.Rank;
    });
    for (size_t begin = 0; begin < missing.size();) {
        TSheetItem *sheet = missing[begin].Sheet;
        entries.clear();
        size_t end = begin;
        for (; end < missing.size() && missing[end].Sheet == sheet; ++end)
            entries.push_back({ missing[end].Rank, missing[end].Note });
        sheet->AggregationNotes().Restore(entries);
        begin = end;
    }
    // The pools own the items again, so the destructor must find nothing to free.
    m_kept.clear();
    m_removed = false;

    // The navigators learn of the items as of new ones: owners before what they hold.
    if (project.Observer) {
        // The argument is a typed null pointer that just carries the class to look for. Each call
        // walks all of m_items, so the order of the calls below sets the order of the notices.
        auto tell = [&](auto *kind) {
            using Kind = std::remove_pointer_t<decltype(kind)>;
            for (TPoolItem *item : m_items) {
                if (dynamic_cast<Kind *>(item))
                    project.Observer->RefreshNavigators(item);
            }
        };
        tell(static_cast<TSheetItem *>(nullptr));
        tell(static_cast<TNoteItem *>(nullptr));
        tell(static_cast<TRelationItem *>(nullptr));
        tell(static_cast<TAttachItem *>(nullptr));
        tell(static_cast<TPosItem *>(nullptr));
    }
}

size_t TItemRemoval::Bytes() const
{
    // m_places holds one entry for each item, so the capacity of m_items stands for both.
    size_t bytes = sizeof(*this) + m_items.capacity() * (sizeof(TPoolItem *) + sizeof(TPlace))
        + m_memberships.capacity() * sizeof(TMembership)
        + m_aggregations.capacity() * sizeof(TAggregation);
    // Only detached items are the history's to pay for; restored ones belong to the project.
    if (m_removed) {
        for (TPoolItem *item : m_kept) {
            // Texts count by their length; items of the remaining classes, positions and relations
            // included, count at the size of a link.
            if (auto *note = dynamic_cast<TNoteItem *>(item))
                bytes += sizeof(TNoteItem) + note->Caption().size() + note->Text().size();
            else if (auto *sheet = dynamic_cast<TSheetItem *>(item))
                bytes += sizeof(TSheetItem) + sheet->Caption().size() + sheet->Description().size();
            else if (auto *attachment = dynamic_cast<TAttachItem *>(item))
                bytes += sizeof(TAttachItem) + attachment->Caption().size()
                    + attachment->Target().size() + attachment->Description().size();
            else
                bytes += sizeof(TLinkItem);
        }
    }
    return bytes;
}
