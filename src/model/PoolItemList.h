#pragma once

#include "model/ItemSequence.h"

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_set>
#include <vector>

class TPoolItem;
class TChangeHub;

/** Takes the items a pool removes instead of letting it free them (an undoable deletion). */
class TItemKeeper
{
public:
    virtual void Keep(TPoolItem *item) = 0;

protected:
    ~TItemKeeper() = default;
};

/**
 * The item list every pool derives from. All holds every item in the order it was added (file
 * order for a pool that was read); View is the subset the search engine shows; while Filtered,
 * Count and Item read View. The list owns its items.
 *
 * View is kept lazily: after ResetView it is "the items of All that existed then", which costs
 * nothing until the search engine changes it item by item.
 */
class TPoolItemList
{
public:
    TPoolItemList();
    virtual ~TPoolItemList();
    TPoolItemList(const TPoolItemList &) = delete;
    TPoolItemList &operator=(const TPoolItemList &) = delete;

    /** View's count while Filtered, else All's. */
    int32_t Count() const;
    /** View[i] while Filtered, else All[i]; raises EIndexOutOfRange outside 0..Count-1. */
    TPoolItem *Item(int32_t i) const;
    /** Position in All (never View), or -1. The item must be alive. */
    int32_t IndexOf(const TPoolItem *item) const;
    /**
     * Whether the pointer names an item of All. Never dereferences it, so a window may ask about
     * an item that was deleted meanwhile.
     */
    bool Contains(const TPoolItem *item) const;
    /**
     * Builds now what IndexOf (and Contains, when asked) would build on first use, so that
     * several threads may ask at once while nothing changes the pool.
     */
    void PrepareSharedLookups(bool contains) const;

    /** Adds an interactively created item (taking ownership); answers true. */
    bool AddItem(TPoolItem *item);
    /**
     * Removes the item from View and All and frees it (or hands it to the keeper); nothing when
     * it is not in All.
     */
    void RemoveItem(TPoolItem *item);

    /** Where the pool reports adds, changes and removals; the container sets it for its pools. */
    TChangeHub *Hub() const { return m_hub; }
    void SetHub(TChangeHub *hub) { m_hub = hub; }
    /** While set, removed items go to the keeper alive, detached, instead of being freed. */
    void SetKeeper(TItemKeeper *keeper) { m_keeper = keeper; }
    /** Frees an item that left the pool through the keeper. */
    static void FreeDetached(TPoolItem *item) { Free(item); }
    /** The item's position in View, or -1 when it is not in View. */
    int32_t ViewIndexOf(const TPoolItem *item) const;
    /**
     * Puts detached items of this pool back at their positions in All and (those in view) in
     * View, each list ascending by rank (see TItemSequence::InsertAtRanks).
     */
    void RestoreItems(std::span<const TRankedItem> all, std::span<const TRankedItem> view);
    /** What a setter does to its pool: bumps the generation and tells the hub. */
    void ItemChanged(TPoolItem *item);

    void ResetView();
    /** Appends All[i] to View unless it is there already. */
    void ShowInView(int32_t i);
    void HideFromView(TPoolItem *item);
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool filtered) { m_filtered = filtered; }

    /** The list's own flag and every item's. */
    void SetModified(bool modified);
    /** True when any item is modified, otherwise the list's own flag. */
    bool IsModified() const;
    bool ListModified() const { return m_modified; }

    /** All, regardless of Filtered. */
    int32_t AllCount() const { return m_all.Count(); }
    TPoolItem *AllItem(int32_t i) const;
    /** View, regardless of Filtered. */
    int32_t ViewCount() const;
    TPoolItem *ViewItem(int32_t i) const;
    bool InView(const TPoolItem *item) const;

    /**
     * Grows by at least one whenever an item is added, removed or read in, or an item's setter
     * changes it: a view may keep what it derived from the pool while this stays the same.
     */
    uint64_t Generation() const { return m_generation; }
    void BumpGeneration() { ++m_generation; }

    template <class F> void ForEachItem(F &&f) const { m_all.ForEach(f); }
    std::vector<TPoolItem *> AllItems() const { return m_all.Items(); }
    /** What Item answers, in order: View's items while Filtered, else All's. */
    std::vector<TPoolItem *> CurrentItems() const;
    /** The same, in place, when All holds them without holes; empty otherwise. */
    std::span<TPoolItem *const> DenseItems() const;

    /**
     * Items read in as one batch: BeginRead makes room at the end of All for count items, Place
     * puts the i-th there with Id := count of All before the batch + i (from any thread, each i
     * once), and EndRead completes the batch before the pool is used again.
     */
    struct TReadBatch
    {
        int32_t FirstSlot = 0;
        int32_t FirstId = 0;
    };
    TReadBatch BeginRead(int32_t count);
    /** Room for that many more items to be read, so that the reads to come need not grow All. */
    void ReserveForRead(int32_t count) { m_all.Reserve(m_all.SlotCount() + count); }
    /** The item must live in a block the pool adopts (AdoptBlock) before it is destroyed. */
    void Place(const TReadBatch &batch, int32_t i, TPoolItem *item);
    void EndRead(const TReadBatch &batch, int32_t count);
    /**
     * Takes over storage that read items and their texts were made in (with operator new and the
     * alignment). It is freed with the pool; its items are destroyed in place when they leave the
     * pool, and their memory is not used again until then.
     */
    void AdoptBlock(void *storage, size_t alignment);

private:
    int32_t AppendToAll(TPoolItem *item);
    void EraseFromAll(TPoolItem *item);
    void EraseFromView(TPoolItem *item);
    void MaterializeView();
    bool InAll(const TPoolItem *item) const;
    static void Free(TPoolItem *item);
    void BuildMembers() const;

    TItemSequence m_all;
    TItemSequence m_view;
    // While m_viewIsPrefix, View is the live items of All in slots below m_viewLimit.
    bool m_viewIsPrefix = true;
    int32_t m_viewLimit = 0;
    bool m_filtered = false;
    bool m_modified = false;
    uint64_t m_generation = 0;
    TChangeHub *m_hub = nullptr;
    TItemKeeper *m_keeper = nullptr;
    // Built on the first Contains and kept up to date from then on.
    mutable std::unique_ptr<std::unordered_set<const TPoolItem *>> m_members;
    struct Block
    {
        void *storage;
        size_t alignment;
    };
    std::vector<Block> m_blocks;
};
