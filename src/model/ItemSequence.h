#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class TPoolItem;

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
