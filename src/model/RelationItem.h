/*
 * Declares a pool item that holds one relation's data and the list of links referring to it.
 */
#pragma once

#include "model/DataStructures.h"
#include "model/PoolItem.h"
#include "model/RelationShip.h"

class TLinkItem;

/** A relation type: the caption that types links. Deleting it deletes its links. */
class TRelationItem : public TPoolItem
{
public:
    TRelationItem(TPoolItemList *pool, const TRelation &relation);
    TRelationItem(TPoolItemList *pool, TRelation relation, TReadInBatch);
    int CascadeLists(TRelationShip *lists[4]) override;

    const TRelation &Data() const { return m_data; }
    const std::string &Caption() const { return m_data.Caption; }
    void SetCaption(const std::string &caption);

    TRelationShip &Links() { return m_links; }
    int32_t LinkCount() const { return m_links.Count(); }
    /* Gives nullptr when i is out of range. The cast is unchecked, so only TLinkItem objects may
       be registered in m_links. */
    TLinkItem *Link(int32_t i) const;

protected:
    void DeleteCascade() override;

private:
    TRelation m_data;
    TRelationShip m_links;
};
