/*
 * Keeps a pool's items in numbered slots of All, with a View that is either a lazy prefix of those
 * slots or a sequence of its own. Each item stores its own slots, so lookups need no search, but
 * whatever moves slots must write the new numbers back. View stays a prefix as long as a slot
 * limit can describe it; a change that does not fit copies it out through MaterializeView, and
 * ResetView goes back to the prefix. Adds, reads, restores, removals and item changes raise the
 * generation.
 */
#include "model/PoolItemList.h"

#include "model/ChangeNotices.h"
#include "model/Errors.h"
#include "model/PoolItem.h"

#include <new>

TPoolItemList::TPoolItemList()
{
    ResetView();
}

TPoolItemList::~TPoolItemList()
{
    // Releasing a project frees the items without any cascade: item destructors touch nothing else.
    m_all.ForEach([](TPoolItem *item) { Free(item); });
    // The blocks go last, because the items destroyed above may live inside them.
    for (const Block &block : m_blocks)
        ::operator delete(block.storage, std::align_val_t(block.alignment));
}

void TPoolItemList::Free(TPoolItem *item)
{
    // An item in a block has no allocation of its own, so only its destructor runs and the block
    // keeps the memory.
    if (item->m_inBlock)
        item->~TPoolItem();
    else
        delete item;
}

void TPoolItemList::AdoptBlock(void *storage, size_t alignment)
{
    m_blocks.push_back({ storage, alignment });
}

int32_t TPoolItemList::Count() const
{
    return m_filtered ? ViewCount() : AllCount();
}

TPoolItem *TPoolItemList::Item(int32_t i) const
{
    if (i < 0 || i >= Count())
        throw EIndexOutOfRange(i);
    return m_filtered ? ViewItem(i) : m_all.At(i);
}

std::vector<TPoolItem *> TPoolItemList::CurrentItems() const
{
    if (!m_filtered)
        return AllItems();
    std::vector<TPoolItem *> items;
    const int32_t count = ViewCount();
    items.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        items.push_back(ViewItem(i));
    return items;
}

std::span<TPoolItem *const> TPoolItemList::DenseItems() const
{
    if (m_filtered)
        return {};
    return m_all.Dense();
}

TPoolItem *TPoolItemList::AllItem(int32_t i) const
{
    if (i < 0 || i >= AllCount())
        throw EIndexOutOfRange(i);
    return m_all.At(i);
}

bool TPoolItemList::InAll(const TPoolItem *item) const
{
    // A live item of this pool has a slot exactly while it is in All (removal clears it), so the
    // slot array need not be read: saves a cache miss per reference when a data file is written.
    return item && item->m_pool == this && item->m_allSlot >= 0;
}

int32_t TPoolItemList::IndexOf(const TPoolItem *item) const
{
    // A slot number counts the holes left by removed items, a rank does not: slot 5 with two holes
    // below it has rank 3.
    return InAll(item) ? m_all.RankOfSlot(item->m_allSlot) : -1;
}

void TPoolItemList::PrepareSharedLookups(bool contains) const
{
    // These lookups fill caches from const methods, so two threads asking first at the same time
    // would both write them.
    m_all.PrepareRanks();
    if (contains)
        BuildMembers();
}

void TPoolItemList::BuildMembers() const
{
    if (!m_members) {
        m_members = std::make_unique<std::unordered_set<const TPoolItem *>>();
        m_members->reserve(static_cast<size_t>(m_all.Count()));
        m_all.ForEach([this](TPoolItem *member) { m_members->insert(member); });
    }
}

bool TPoolItemList::Contains(const TPoolItem *item) const
{
    if (!item)
        return false;
    BuildMembers();
    return m_members->count(item) != 0;
}

int32_t TPoolItemList::AppendToAll(TPoolItem *item)
{
    ++m_generation;
    item->m_allSlot = m_all.Append(item);
    if (m_members)
        m_members->insert(item);
    return item->m_allSlot;
}

bool TPoolItemList::AddItem(TPoolItem *item)
{
    if (InAll(item))
        return true;
    // This must be asked before the append. With 5 slots and a limit of 5 the view covers all;
    // after the append there are 6 slots and the comparison would fail.
    const bool viewCoversAll = m_viewIsPrefix && m_viewLimit == m_all.SlotCount();
    AppendToAll(item);
    m_modified = true;
    if (m_filtered) {
        if (viewCoversAll) {
            m_viewLimit = m_all.SlotCount();
        } else {
            // The new item's slot is not below the limit, so a prefix copied out here leaves it
            // out and the next line appends it exactly once.
            MaterializeView();
            item->m_viewSlot = m_view.Append(item);
        }
    }
    if (m_hub)
        m_hub->Added(item);
    return true;
}

TPoolItemList::TReadBatch TPoolItemList::BeginRead(int32_t count)
{
    TReadBatch batch;
    // The count is taken before the slots are added. With 10 slots of which 3 are holes, the batch
    // starts at Id 7 but at slot 10.
    batch.FirstId = m_all.Count();
    batch.FirstSlot = m_all.AppendSlots(count);
    return batch;
}

void TPoolItemList::Place(const TReadBatch &batch, int32_t i, TPoolItem *item)
{
    // From here on Free runs only the destructor for this item.
    item->m_inBlock = true;
    item->SetId(batch.FirstId + i);
    item->m_allSlot = batch.FirstSlot + i;
    m_all.SetSlot(item->m_allSlot, item);
}

void TPoolItemList::EndRead(const TReadBatch &batch, int32_t count)
{
    ++m_generation;
    // Place leaves the member set alone because it may run on several threads, so a set that
    // already exists catches up here. The view limit is not raised either, which keeps the read
    // items out of View until it is reset or they are shown.
    if (m_members) {
        for (int32_t i = 0; i < count; ++i)
            m_members->insert(m_all.AtSlot(batch.FirstSlot + i));
    }
}

void TPoolItemList::RemoveItem(TPoolItem *item)
{
    if (!InAll(item))
        return;
    EraseFromView(item);
    EraseFromAll(item);
    m_modified = true;
    ++m_generation;
    // The hub is told while the item is still alive, before it is kept or freed.
    if (m_hub)
        m_hub->Removed(item);
    if (m_keeper)
        m_keeper->Keep(item);
    else
        Free(item);
}

void TPoolItemList::ItemChanged(TPoolItem *item)
{
    // The list's own flag stays as it is; IsModified finds the change through the item's flag.
    ++m_generation;
    if (m_hub)
        m_hub->Changed(item);
}

int32_t TPoolItemList::ViewIndexOf(const TPoolItem *item) const
{
    if (!InView(item))
        return -1;
    // A prefix view lists the first items of All in All's order.
    return m_viewIsPrefix ? IndexOf(item) : m_view.RankOfSlot(item->m_viewSlot);
}

void TPoolItemList::RestoreItems(
    std::span<const TRankedItem> all, std::span<const TRankedItem> view)
{
    if (all.empty())
        return;
    // The view can stay a prefix only if it covers all of All and every restored item belongs in
    // it. Both this test and MaterializeView rely on the slot numbers from before the insertion,
    // so they come first.
    const bool viewCoversAll = m_viewIsPrefix && m_viewLimit == m_all.SlotCount();
    if (!viewCoversAll || view.size() != all.size())
        MaterializeView();
    m_all.InsertAtRanks(all, [](TPoolItem *item, int32_t slot) { item->m_allSlot = slot; });
    if (m_members) {
        for (const TRankedItem &entry : all)
            m_members->insert(entry.Item);
    }
    if (m_viewIsPrefix) {
        m_viewLimit = m_all.SlotCount();
    } else {
        // Items that are not in the view list must end with -1; the insertion below then numbers
        // those that are.
        for (const TRankedItem &entry : all)
            entry.Item->m_viewSlot = -1;
        m_view.InsertAtRanks(view, [](TPoolItem *item, int32_t slot) { item->m_viewSlot = slot; });
    }
    m_modified = true;
    ++m_generation;
    if (m_hub) {
        for (const TRankedItem &entry : all)
            m_hub->Added(entry.Item);
    }
}

void TPoolItemList::EraseFromAll(TPoolItem *item)
{
    if (m_members)
        m_members->erase(item);
    m_all.Erase(item->m_allSlot);
    item->m_allSlot = -1;
    if (m_all.SlotCount() == 0) {
        // A limit left at 5, say, would pull the next five items added into View unasked.
        m_viewLimit = 0;
    } else if (m_all.WantsCompaction()) {
        // Slots move: the lazy view's limit becomes the number of live items below it.
        const int32_t liveBelowLimit
            = m_viewLimit >= m_all.SlotCount() ? m_all.Count() : m_all.RankOfSlot(m_viewLimit);
        // The new limit was worked out above while the old slot numbers still held: a limit of 6
        // with slots 1 and 4 empty becomes 4.
        m_all.Compact([](TPoolItem *moved, int32_t slot) { moved->m_allSlot = slot; });
        m_viewLimit = liveBelowLimit;
    }
}

void TPoolItemList::EraseFromView(TPoolItem *item)
{
    // A prefix view needs no work, as it counts only live items and so loses this one when All
    // does.
    if (m_viewIsPrefix || m_view.AtSlot(item->m_viewSlot) != item)
        return;
    m_view.Erase(item->m_viewSlot);
    item->m_viewSlot = -1;
    if (m_view.WantsCompaction())
        m_view.Compact([](TPoolItem *moved, int32_t slot) { moved->m_viewSlot = slot; });
}

void TPoolItemList::MaterializeView()
{
    if (!m_viewIsPrefix)
        return;
    // Each item of All gets its view slot written, because slots are not maintained while the view
    // is a prefix.
    m_view.Clear();
    m_all.ForEach([this](TPoolItem *item) {
        if (item->m_allSlot < m_viewLimit)
            item->m_viewSlot = m_view.Append(item);
        else
            item->m_viewSlot = -1;
    });
    m_viewIsPrefix = false;
}

void TPoolItemList::ResetView()
{
    if (!m_viewIsPrefix) {
        m_view.ForEach([](TPoolItem *item) { item->m_viewSlot = -1; });
        m_view.Clear();
    }
    m_viewIsPrefix = true;
    m_viewLimit = m_all.SlotCount();
}

int32_t TPoolItemList::ViewCount() const
{
    if (!m_viewIsPrefix)
        return m_view.Count();
    // A limit at or past the last slot covers every live item, so the rank lookup is spared.
    if (m_viewLimit >= m_all.SlotCount())
        return m_all.Count();
    return m_all.RankOfSlot(m_viewLimit);
}

TPoolItem *TPoolItemList::ViewItem(int32_t i) const
{
    if (i < 0 || i >= ViewCount())
        throw EIndexOutOfRange(i);
    // A prefix view lists the first items of All in All's order.
    return m_viewIsPrefix ? m_all.At(i) : m_view.At(i);
}

bool TPoolItemList::InView(const TPoolItem *item) const
{
    if (!InAll(item))
        return false;
    if (m_viewIsPrefix)
        return item->m_allSlot < m_viewLimit;
    return m_view.AtSlot(item->m_viewSlot) == item;
}

void TPoolItemList::ShowInView(int32_t i)
{
    TPoolItem *item = AllItem(i);
    if (InView(item))
        return;
    // An item shown this way goes to the end of View, whatever its position in All.
    MaterializeView();
    item->m_viewSlot = m_view.Append(item);
}

void TPoolItemList::HideFromView(TPoolItem *item)
{
    if (!InView(item))
        return;
    // Without this step EraseFromView would return at once for a prefix view and the item would
    // stay visible.
    MaterializeView();
    EraseFromView(item);
}

void TPoolItemList::SetModified(bool modified)
{
    // The generation is left alone, since the flags do not alter item data.
    m_modified = modified;
    m_all.ForEach([modified](TPoolItem *item) { item->SetModified(modified); });
}

bool TPoolItemList::IsModified() const
{
    bool any = false;
    m_all.ForEach([&any](TPoolItem *item) { any = any || item->Modified(); });
    return any || m_modified;
}
