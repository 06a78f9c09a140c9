/*
 * Connects a relation with the links listed under it, and has its deletion take those links along
 * before the base class's cascade runs.
 */
#include "model/RelationItem.h"

#include "model/LinkItem.h"

TRelationItem::TRelationItem(TPoolItemList *pool, TRelation relation, TReadInBatch batch)
    : TPoolItem(pool, batch)
    , m_data(std::move(relation))
{ }

// Delegates to the batch constructor, then makes the RegisterNew call which that one leaves out.
TRelationItem::TRelationItem(TPoolItemList *pool, const TRelation &relation)
    : TRelationItem(pool, relation, TReadInBatch {})
{
    RegisterNew(this);
}

void TRelationItem::DeleteCascade()
{
    m_links.Destroy();
    TPoolItem::DeleteCascade();
}

void TRelationItem::SetCaption(const std::string &caption)
{
    m_data.Caption = caption;
    MarkModified();
}

TLinkItem *TRelationItem::Link(int32_t i) const
{
    return static_cast<TLinkItem *>(m_links.Item(i));
}

int TRelationItem::CascadeLists(TRelationShip *lists[4])
{
    lists[0] = &m_links;
    return 1;
}
