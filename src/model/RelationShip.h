#pragma once

#include "model/ItemSequence.h"

#include <cstdint>
#include <vector>

class TPoolItem;

/**
 * A back-reference list owned by one item: the items that point at the owner, in the order they
 * registered. It does not own them, but Destroy deletes them. Each registered item keeps its slot
 * here (TPoolItem::RegistrationSlot), so Remove costs constant time. The owner is the item the list
 * is a member of; it never registers in its own lists, so the list need not store it.
 */
class TRelationShip
{
public:
    TRelationShip() = default;
    TRelationShip(const TRelationShip &) = delete;
    TRelationShip &operator=(const TRelationShip &) = delete;

    /** Appends the item; callers register an item at most once per list. */
    void Add(TPoolItem *item);
    /** The same, for a caller that knows the item's RegistrationSlot for this list. */
    void Add(TPoolItem *item, int32_t *slot) { *slot = m_items.Append(item); }
    /** Removes the item; does nothing for the owner or an item that is not listed. */
    void Remove(TPoolItem *item);
    int32_t Count() const { return m_items.Count(); }
    /** The item at position i, or nullptr when i is outside 0..Count-1. */
    TPoolItem *Item(int32_t i) const { return i >= 0 && i < Count() ? m_items.At(i) : nullptr; }
    bool Contains(const TPoolItem *item) const;
    /** The listed item's position. */
    int32_t RankOf(TPoolItem *item) const;
    /** Puts items back at their positions (ascending; see TItemSequence::InsertAtRanks). */
    void Restore(std::span<const TRankedItem> items);

    /**
     * Deletes the registered items front to back: takes Count once, then that many times deletes
     * the item at position 0, whose Delete removes it from this list and cascades further.
     */
    void Destroy();

    template <class F> void ForEach(F &&f) const { m_items.ForEach(f); }
    std::vector<TPoolItem *> Items() const { return m_items.Items(); }

private:
    TItemSequence m_items;
};
