#include "model/PoolItem.h"

#include "model/PoolItemList.h"

TPoolItem::TPoolItem(TPoolItemList *pool)
    : m_pool(pool)
{ }

TPoolItem::~TPoolItem() = default;

void TPoolItem::Delete()
{
    if (m_pool)
        m_pool->RemoveItem(this); // frees this item when it is in the pool
}

int32_t *TPoolItem::RegistrationSlot(const TRelationShip &)
{
    return nullptr;
}
