#pragma once

#include "model/DataStructures.h"
#include "model/PoolItem.h"
#include "model/RelationShip.h"

/**
 * A directed, typed link from one note to another, made on one sheet. Its sheet, ends and type
 * are fixed for its life; the container replaces a link to change its type.
 */
class TLinkItem : public TPoolItem
{
public:
    /** Registers in the sheet's Links, the to-note's LinksIn, the from-note's LinksOut and the
     * relation type's Links, in that order; all four must be given. */
    TLinkItem(TPoolItemList *pool, const TLink &link);
    TLinkItem(TPoolItemList *pool, const TLink &link, TReadInBatch);

    int32_t *RegistrationSlot(const TRelationShip &list) override;
    int OwnerLists(TRelationShip *lists[4]) const override;
    template <class F> void ForEachOwnerList(F &&f) const
    {
        f(SheetList());
        f(ToList());
        f(FromList());
        f(RelationList());
    }

    const TLink &Data() const { return m_data; }
    TSheetItem *Sheet() const { return m_data.Sheet; }
    TNoteItem *FromNote() const { return m_data.FromNote; }
    TNoteItem *ToNote() const { return m_data.ToNote; }
    TRelationItem *Relation() const { return m_data.Relation; }
    int32_t Handle1X() const { return m_data.Handle1X; }
    int32_t Handle1Y() const { return m_data.Handle1Y; }
    int32_t Handle2X() const { return m_data.Handle2X; }
    int32_t Handle2Y() const { return m_data.Handle2Y; }
    uint8_t ArrowStyle() const { return m_data.ArrowStyle; }
    int32_t LineWidth() const { return m_data.LineWidth; }
    TColor LineColor() const { return m_data.LineColor; }
    int32_t LineStyle() const { return m_data.LineStyle; }

    void SetHandle1X(int32_t value);
    void SetHandle1Y(int32_t value);
    void SetHandle2X(int32_t value);
    void SetHandle2Y(int32_t value);
    void SetArrowStyle(uint8_t value);
    void SetLineWidth(int32_t value);
    void SetLineColor(TColor value);
    void SetLineStyle(int32_t value);

    TRelationShip &SheetList() const;
    TRelationShip &FromList() const;
    TRelationShip &ToList() const;
    TRelationShip &RelationList() const;

protected:
    void DeleteCascade() override;

private:
    TLink m_data;
    int32_t m_sheetSlot = -1;
    int32_t m_fromSlot = -1;
    int32_t m_toSlot = -1;
    int32_t m_relationSlot = -1;
};
