/*
 * Ties a link to the four lists it belongs to: those of its sheet, its two notes and its relation
 * type. The lists are reached through the pointers in m_data, and the link keeps its slot number
 * for each, so that it can be found there without a search. Deletion takes it out of all four
 * before the base class finishes.
 */
#include "model/LinkItem.h"

#include "model/Errors.h"
#include "model/NoteItem.h"
#include "model/RelationItem.h"
#include "model/SheetItem.h"

TLinkItem::TLinkItem(TPoolItemList *pool, const TLink &link, TReadInBatch batch)
    : TPoolItem(pool, batch)
    , m_data(link)
{
    // The list getters dereference these four pointers unchecked, so a link lacking one must not
    // come into being.
    if (!m_data.Sheet || !m_data.FromNote || !m_data.ToNote || !m_data.Relation)
        throw EInternalError("TLinkItem: a link needs a sheet, two notes and a relation type");
}

TLinkItem::TLinkItem(TPoolItemList *pool, const TLink &link)
    : TLinkItem(pool, link, TReadInBatch {})
{
    RegisterNew(this);
}

TRelationShip &TLinkItem::SheetList() const
{
    return m_data.Sheet->Links();
}

TRelationShip &TLinkItem::FromList() const
{
    return m_data.FromNote->LinksOut();
}

TRelationShip &TLinkItem::ToList() const
{
    return m_data.ToNote->LinksIn();
}

TRelationShip &TLinkItem::RelationList() const
{
    return m_data.Relation->Links();
}

// Lists are told apart by address; one the link does not belong to gives nullptr.
int32_t *TLinkItem::RegistrationSlot(const TRelationShip &list)
{
    if (&list == &SheetList())
        return &m_sheetSlot;
    if (&list == &ToList())
        return &m_toSlot;
    if (&list == &FromList())
        return &m_fromSlot;
    if (&list == &RelationList())
        return &m_relationSlot;
    return nullptr;
}

// The sheet, both notes and the relation type must still be alive here, as their lists are reached
// through them.
void TLinkItem::DeleteCascade()
{
    SheetList().Remove(this);
    ToList().Remove(this);
    FromList().Remove(this);
    RelationList().Remove(this);
    TPoolItem::DeleteCascade();
}

// Like the setters below, marks the link modified even when the value is unchanged.
void TLinkItem::SetHandle1X(int32_t value)
{
    m_data.Handle1X = value;
    MarkModified();
}

void TLinkItem::SetHandle1Y(int32_t value)
{
    m_data.Handle1Y = value;
    MarkModified();
}

void TLinkItem::SetHandle2X(int32_t value)
{
    m_data.Handle2X = value;
    MarkModified();
}

void TLinkItem::SetHandle2Y(int32_t value)
{
    m_data.Handle2Y = value;
    MarkModified();
}

void TLinkItem::SetArrowStyle(uint8_t value)
{
    m_data.ArrowStyle = value;
    MarkModified();
}

void TLinkItem::SetLineWidth(int32_t value)
{
    m_data.LineWidth = value;
    MarkModified();
}

void TLinkItem::SetLineColor(TColor value)
{
    m_data.LineColor = value;
    MarkModified();
}

void TLinkItem::SetLineStyle(int32_t value)
{
    m_data.LineStyle = value;
    MarkModified();
}

// Same order as DeleteCascade and ForEachOwnerList; the result is the number of entries filled.
int TLinkItem::OwnerLists(TRelationShip *lists[4]) const
{
    lists[0] = &SheetList();
    lists[1] = &ToList();
    lists[2] = &FromList();
    lists[3] = &RelationList();
    return 4;
}
