#include "model/PoolItem.h"

#include "model/ChangeNotices.h"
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
    TChangeHub *hub = m_pool ? m_pool->Hub() : nullptr;
    if (!hub) {
        DeleteCascade();
        return;
    }
    TChangeHub::TDeletion deletion(*hub, this);
    DeleteCascade();
}

void TPoolItem::DeleteCascade()
{
    if (m_pool)
        m_pool->RemoveItem(this); // frees this item when it is in the pool
}

void TPoolItem::MarkModified()
{
    m_modified = true;
    if (m_pool)
        m_pool->ItemChanged(this);
}

int32_t *TPoolItem::RegistrationSlot(const TRelationShip &)
{
    return nullptr;
}

int TPoolItem::OwnerLists(TRelationShip *[4]) const
{
    return 0;
}

int TPoolItem::CascadeLists(TRelationShip *[4])
{
    return 0;
}
