#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class TPoolItem;

/**
 * An ordered list of item pointers with constant-time removal by slot. The owner keeps each
 * item's slot; a removal leaves a hole, and the owner compacts when holes outnumber the live
 * entries. Positional access is direct while there are no holes and goes through a lazily built
 * Fenwick tree (logarithmic) while there are, so "remove one, look at position i" loops stay cheap.
 */
class TItemSequence
{
public:
    TItemSequence() = default;
    TItemSequence(const TItemSequence &) = delete;
    TItemSequence &operator=(const TItemSequence &) = delete;

    int32_t Count() const { return m_live; }
    /** Slots handed out so far, holes included. */
    int32_t SlotCount() const { return static_cast<int32_t>(m_slots.size()); }
    bool HasHoles() const { return m_live != SlotCount(); }

    /** Appends the item and answers its slot. */
    int32_t Append(TPoolItem *item);
    /** Empties the slot; the slot must hold an item. */
    void Erase(int32_t slot);
    /** The item in the slot, or nullptr for a hole or a slot out of range. */
    TPoolItem *AtSlot(int32_t slot) const
    {
        return slot >= 0 && slot < SlotCount() ? m_slots[static_cast<size_t>(slot)] : nullptr;
    }
    /** The item at 0-based position index among the live entries; index must be < Count(). */
    TPoolItem *At(int32_t index) const;
    /** Number of live entries in slots before the given slot (the position of a live slot). */
    int32_t RankOfSlot(int32_t slot) const;

    /** True when enough holes have gathered that a compaction pays for itself. */
    bool WantsCompaction() const;
    /** Closes all holes, keeping the order; moved(item, newSlot) is called for every live item. */
    template <class Moved> void Compact(Moved &&moved);

    void Clear();

    template <class F> void ForEach(F &&f) const
    {
        for (TPoolItem *item : m_slots) {
            if (item)
                f(item);
        }
    }
    /** The live items in order. */
    std::vector<TPoolItem *> Items() const;

private:
    void BuildTree() const;
    void UpdateTree(int32_t slot, int32_t delta);

    std::vector<TPoolItem *> m_slots;
    // Fenwick tree over "slot is live", 1-based; absent until a positional query meets a hole.
    mutable std::unique_ptr<std::vector<int32_t>> m_tree;
    int32_t m_live = 0;
    // First slot that may be live: the cascades empty lists from the front.
    mutable int32_t m_frontHint = 0;
};

template <class Moved> void TItemSequence::Compact(Moved &&moved)
{
    size_t out = 0;
    for (size_t in = 0; in < m_slots.size(); ++in) {
        TPoolItem *item = m_slots[in];
        if (!item)
            continue;
        m_slots[out] = item;
        moved(item, static_cast<int32_t>(out));
        ++out;
    }
    m_slots.resize(out);
    m_slots.shrink_to_fit();
    m_tree.reset();
    m_frontHint = 0;
}
