#pragma once

#include "model/DataStructures.h"
#include "model/PoolItem.h"
#include "model/RelationShip.h"

class TTreeNodeItem;

/** One note on one sheet with the top-left corner of its box; placed when X >= 0 and Y >= 0. */
class TPosItem : public TPoolItem
{
public:
    /** Registers in the sheet's Positions, then in the note's; both must be given. */
    TPosItem(TPoolItemList *pool, const TPosition &position);
    TPosItem(TPoolItemList *pool, const TPosition &position, TReadInBatch);

    int32_t *RegistrationSlot(const TRelationShip &list) override;
    int OwnerLists(TRelationShip *lists[4]) const override;
    template <class F> void ForEachOwnerList(F &&f) const
    {
        f(SheetList());
        f(NoteList());
    }

    const TPosition &Data() const { return m_data; }
    TNoteItem *Note() const { return m_data.Note; }
    TSheetItem *Sheet() const { return m_data.Sheet; }
    int32_t X() const { return m_data.X; }
    int32_t Y() const { return m_data.Y; }
    bool IsPlaced() const { return m_data.X >= 0 && m_data.Y >= 0; }

    /** A placed ordinary note's first navigator node gets the placed-note icon. */
    void SetX(int32_t x);
    void SetY(int32_t y);

    /** The sheet's Positions list this position is registered in. */
    TRelationShip &SheetList() const;
    /** The note's Positions list this position is registered in. */
    TRelationShip &NoteList() const;
    TRelationShip &TreeNodes() { return m_treeNodes; }
    int32_t TreeNodeCount() const { return m_treeNodes.Count(); }
    TTreeNodeItem *TreeNode(int32_t i) const;

protected:
    void DeleteCascade() override;

private:
    void MarkPlacedNode(int32_t value);

    TPosition m_data;
    TRelationShip m_treeNodes;
    int32_t m_sheetSlot = -1;
    int32_t m_noteSlot = -1;
};
