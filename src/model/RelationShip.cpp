/*
 * Keeps the list and the slot numbers stored in its items in step. Add, Remove and Restore write
 * the slot back through RegistrationSlot, and lookups accept a slot only if the list holds that
 * very item there.
 */
#include "model/RelationShip.h"

#include "model/Errors.h"
#include "model/PoolItem.h"

void TRelationShip::Add(TPoolItem *item)
{
    int32_t *slot = item->RegistrationSlot(*this);
    if (!slot)
        throw EInternalError("TRelationShip: item cannot register in this list");
    *slot = m_items.Append(item);
}

void TRelationShip::Remove(TPoolItem *item)
{
    if (!item)
        return;
    int32_t *slot = item->RegistrationSlot(*this);
    if (!slot || m_items.AtSlot(*slot) != item)
        return;
    m_items.Erase(*slot);
    *slot = -1;
    // Compaction moves items, so each one moved must learn its new slot, or later lookups would
    // miss it.
    if (m_items.WantsCompaction())
        m_items.Compact([this](TPoolItem *moved, int32_t newSlot) {
            *moved->RegistrationSlot(*this) = newSlot;
        });
}

bool TRelationShip::Contains(const TPoolItem *item) const
{
    if (!item)
        return false;
    int32_t *slot = const_cast<TPoolItem *>(item)->RegistrationSlot(*this);
    return slot && m_items.AtSlot(*slot) == item;
}

void TRelationShip::Destroy()
{
    const int32_t count = Count();
    for (int32_t k = 0; k < count; ++k) {
        TPoolItem *first = Item(0);
        if (!first)
            break; // a deeper cascade already took the rest
        first->Delete();
    }
}

// The item must be registered here: its slot is used without the checks that Remove and Contains
// make.
int32_t TRelationShip::RankOf(TPoolItem *item) const
{
    return m_items.RankOfSlot(*item->RegistrationSlot(*this));
}

void TRelationShip::Restore(std::span<const TRankedItem> items)
{
    m_items.InsertAtRanks(
        items, [this](TPoolItem *item, int32_t slot) { *item->RegistrationSlot(*this) = slot; });
}
