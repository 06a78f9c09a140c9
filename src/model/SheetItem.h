#pragma once

#include "model/DataStructures.h"
#include "model/PoolItem.h"
#include "model/RelationShip.h"

class TPosItem;
class TLinkItem;
class TTreeNodeItem;

/** A sheet: a drawing surface with caption, size, colour, zoom and an RTF description. */
class TSheetItem : public TPoolItem
{
public:
    TSheetItem(TPoolItemList *pool, const TSheet &sheet);
    TSheetItem(TPoolItemList *pool, TSheet sheet, TReadInBatch);
    int CascadeLists(TRelationShip *lists[4]) override;

    const TSheet &Data() const { return m_data; }
    const std::string &Caption() const { return m_data.Caption; }
    TColor Color() const { return m_data.Color; }
    int32_t Width() const { return m_data.Width; }
    int32_t Height() const { return m_data.Height; }
    int32_t Zoom() const { return m_data.Zoom; }
    const std::string &Description() const { return m_data.Description; }

    /** Also renames the sheet's navigator nodes. */
    void SetCaption(const std::string &caption);
    void SetColor(TColor color);
    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    void SetZoom(int32_t zoom);
    void SetDescription(const std::string &description);

    TRelationShip &Positions() { return m_positions; }
    TRelationShip &Links() { return m_links; }
    TRelationShip &TreeNodes() { return m_treeNodes; }
    /**
     * The notes whose Sheet is this sheet. Deleting the sheet leaves them in the project (the
     * container's refresh removes them) but clears their Sheet, so nothing points at a freed sheet.
     */
    TRelationShip &AggregationNotes() { return m_aggregationNotes; }

    int32_t PositionCount() const { return m_positions.Count(); }
    TPosItem *Position(int32_t i) const;
    int32_t LinkCount() const { return m_links.Count(); }
    TLinkItem *Link(int32_t i) const;
    int32_t TreeNodeCount() const { return m_treeNodes.Count(); }
    TTreeNodeItem *TreeNode(int32_t i) const;

protected:
    void DeleteCascade() override;

private:
    TSheet m_data;
    TRelationShip m_positions;
    TRelationShip m_links;
    TRelationShip m_treeNodes;
    TRelationShip m_aggregationNotes;
};
