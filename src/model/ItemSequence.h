#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class TPoolItem;

/** An item and the position it is to have in a list. */
struct TRankedItem
{
    int32_t Rank;
    TPoolItem *Item;
};

/**
 * An ordered list of item pointers with constant-time removal by slot. The owner keeps each
 * item's slot; a removal leaves a hole, and the owner compacts when holes outnumber the live
 * entries. Positional access is direct while there are no holes and goes through a lazily built
 * Fenwick tree (logarithmic) while there are, so "remove one, look at position i" loops stay cheap.
 *
 * Every item owns several of these lists and most stay empty or hold one or two entries, so the
 * list itself is one pointer: a list of one item holds that item's pointer itself (tagged in its
 * lowest bit), and longer lists keep their counts and slots in a single block.
 */
class TItemSequence
{
public:
    TItemSequence() = default;
    ~TItemSequence() { Clear(); }
    TItemSequence(const TItemSequence &) = delete;
    TItemSequence &operator=(const TItemSequence &) = delete;

    int32_t Count() const { return IsSingle() ? 1 : m_block ? m_block->live : 0; }
    /** Slots handed out so far, holes included. */
    int32_t SlotCount() const { return IsSingle() ? 1 : m_block ? m_block->slotCount : 0; }
    bool HasHoles() const { return Count() != SlotCount(); }

    /** Appends the item and answers its slot. */
    int32_t Append(TPoolItem *item);
    /**
     * Appends count slots, counted as live but holding nothing yet, and answers the first: a
     * reader fills every one with SetSlot, from several threads at once if it likes, before the
     * list is used again.
     */
    int32_t AppendSlots(int32_t count);
    void SetSlot(int32_t slot, TPoolItem *item) { Slots()[slot] = item; }
    /** Makes room for slots up to capacity, so that appends up to it do not reallocate. */
    void Reserve(int32_t capacity);
    /** Empties the slot; the slot must hold an item. */
    void Erase(int32_t slot);
    /** The item in the slot, or nullptr for a hole or a slot out of range. */
    TPoolItem *AtSlot(int32_t slot) const
    {
        if (IsSingle())
            return slot == 0 ? Single() : nullptr;
        return slot >= 0 && slot < SlotCount() ? Slots()[slot] : nullptr;
    }
    /** The item at 0-based position index among the live entries; index must be < Count(). */
    TPoolItem *At(int32_t index) const;
    /** Number of live entries in slots before the given slot (the position of a live slot). */
    int32_t RankOfSlot(int32_t slot) const;
    /** The slot of the live entry at position index; index must be < Count(). */
    int32_t SlotAt(int32_t index) const;

    /**
     * Puts items back at the positions they had: items holds them in ascending Rank, each Rank
     * being the item's position once all of them are in (a rank past the end appends). Holes
     * between the neighbours an item had are filled in place, so undoing a removal moves nothing
     * while the holes it left are still there; otherwise the rest of the list is rebuilt once.
     * moved(item, slot) is called for every item whose slot is new or changed.
     */
    template <class Moved> void InsertAtRanks(std::span<const TRankedItem> items, Moved &&moved);
    /** Builds what RankOfSlot and At build on first use, so that threads may share them. */
    void PrepareRanks() const
    {
        if (HasHoles() && !m_block->tree)
            BuildTree();
    }

    /** True when enough holes have gathered that a compaction pays for itself. */
    bool WantsCompaction() const;
    /** Closes all holes, keeping the order; moved(item, newSlot) is called for every live item. */
    template <class Moved> void Compact(Moved &&moved);

    void Clear();

    template <class F> void ForEach(F &&f) const
    {
        if (IsSingle()) {
            f(Single());
            return;
        }
        TPoolItem *const *cells = Slots();
        const int32_t n = SlotCount();
        for (int32_t i = 0; i < n; ++i) {
            if (cells[i])
                f(cells[i]);
        }
    }
    /** The live items in order. */
    std::vector<TPoolItem *> Items() const;
    /** The items in place while a block holds them without holes; empty otherwise. */
    std::span<TPoolItem *const> Dense() const
    {
        if (IsSingle() || !m_block || HasHoles())
            return {};
        return { Slots(), static_cast<size_t>(m_block->slotCount) };
    }

private:
    struct Block
    {
        int32_t slotCount;
        int32_t capacity;
        int32_t live;
        // First slot that may be live: the cascades empty lists from the front.
        int32_t frontHint;
        // Fenwick tree over "slot is live", 1-based; absent until a positional query meets a hole.
        std::vector<int32_t> *tree;
    };
    static_assert(sizeof(Block) % alignof(TPoolItem *) == 0);

    static constexpr uintptr_t kSingle = 1;
    bool IsSingle() const { return (reinterpret_cast<uintptr_t>(m_block) & kSingle) != 0; }
    TPoolItem *Single() const
    {
        return reinterpret_cast<TPoolItem *>(reinterpret_cast<uintptr_t>(m_block) & ~kSingle);
    }
    /** The slots of a block list (never called for a list of one). */
    TPoolItem **Slots() const
    {
        return m_block ? reinterpret_cast<TPoolItem **>(m_block + 1) : nullptr;
    }
    static Block *Allocate(int32_t capacity);
    void Reallocate(int32_t capacity);
    void DropTree() const;
    void BuildTree() const;
    /** Fills an empty slot; the slot must be a hole below SlotCount. */
    void FillHole(int32_t slot, TPoolItem *item);
    /** Merges items[from..] with the live entries from slot start on, into slots from start. */
    template <class Moved>
    void RebuildFrom(int32_t start, std::span<const TRankedItem> items, size_t from, Moved &&moved);
    void UpdateTree(int32_t slot, int32_t delta);

    Block *m_block = nullptr;
};

template <class Moved> void TItemSequence::Compact(Moved &&moved)
{
    if (!m_block || IsSingle())
        return;
    TPoolItem **cells = Slots();
    int32_t out = 0;
    for (int32_t in = 0; in < m_block->slotCount; ++in) {
        TPoolItem *item = cells[in];
        if (!item)
            continue;
        cells[out] = item;
        moved(item, out);
        ++out;
    }
    m_block->slotCount = out;
    m_block->frontHint = 0;
    DropTree();
    Reallocate(out);
}

template <class Moved>
void TItemSequence::InsertAtRanks(std::span<const TRankedItem> items, Moved &&moved)
{
    if (items.empty())
        return;
    if (IsSingle() || !m_block) {
        RebuildFrom(0, items, 0, moved);
        return;
    }
    for (size_t k = 0; k < items.size(); ++k) {
        const int32_t count = Count();
        const int32_t rank = items[k].Rank < count ? items[k].Rank : count;
        const int32_t before = rank == 0 ? -1 : SlotAt(rank - 1);
        const int32_t after = rank == count ? SlotCount() : SlotAt(rank);
        if (after - before > 1) {
            FillHole(before + 1, items[k].Item);
            moved(items[k].Item, before + 1);
        } else if (rank == count) {
            moved(items[k].Item, Append(items[k].Item));
        } else {
            RebuildFrom(before + 1, items, k, moved);
            return;
        }
    }
}

template <class Moved>
void TItemSequence::RebuildFrom(
    int32_t start, std::span<const TRankedItem> items, size_t from, Moved &&moved)
{
    std::vector<TPoolItem *> tail;
    const int32_t slotCount = SlotCount();
    for (int32_t slot = start; slot < slotCount; ++slot) {
        if (TPoolItem *item = AtSlot(slot))
            tail.push_back(item);
    }
    const int32_t base = start == 0 ? 0 : RankOfSlot(start);
    std::vector<TPoolItem *> merged;
    merged.reserve(tail.size() + (items.size() - from));
    size_t next = 0;
    for (size_t k = from; k < items.size(); ++k) {
        const int32_t at = items[k].Rank - base;
        while (next < tail.size() && static_cast<int32_t>(merged.size()) < at)
            merged.push_back(tail[next++]);
        merged.push_back(items[k].Item);
    }
    while (next < tail.size())
        merged.push_back(tail[next++]);
    if (start == 0) {
        Clear();
        for (TPoolItem *item : merged)
            moved(item, Append(item));
        return;
    }
    // The slots before start stay as they are, holes included.
    const int32_t live = RankOfSlot(start) + static_cast<int32_t>(merged.size());
    const int32_t needed = start + static_cast<int32_t>(merged.size());
    DropTree();
    if (needed > m_block->capacity)
        Reallocate(needed);
    TPoolItem **cells = Slots();
    for (size_t i = 0; i < merged.size(); ++i) {
        cells[static_cast<size_t>(start) + i] = merged[i];
        moved(merged[i], start + static_cast<int32_t>(i));
    }
    m_block->slotCount = needed;
    m_block->live = live;
    if (m_block->frontHint > start)
        m_block->frontHint = start;
}
