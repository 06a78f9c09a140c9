#include "model/PoolItem.h"

#include "model/PoolItemList.h"

TPoolItem::TPoolItem(TPoolItemList *pool)
    : m_pool(pool)
{
    NotifyPool();
}

void TPoolItem::NotifyPool()
{
    // A new item registers in its owners' lists from its constructor, before the pool adds it.
    if (m_pool)
        m_pool->BumpGeneration();
}

TPoolItem::~TPoolItem() = default;

void TPoolItem::Delete()
{
    if (m_pool)
        m_pool->RemoveItem(this); // frees this item when it is in the pool
}

void TPoolItem::MarkModified()
{
    m_modified = true;
    if (m_pool)
        m_pool->BumpGeneration();
}

int32_t *TPoolItem::RegistrationSlot(const TRelationShip &)
{
    return nullptr;
}
