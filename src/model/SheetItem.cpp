/*
 * Holds one sheet's record and the lists of items that refer back to it. A setter changes the
 * record and then calls MarkModified. Deletion empties the lists before the base class finishes,
 * so dependents go first.
 */
#include "model/SheetItem.h"

#include "model/LinkItem.h"
#include "model/NoteItem.h"
#include "model/PosItem.h"
#include "model/TreeNodeItem.h"

TSheetItem::TSheetItem(TPoolItemList *pool, TSheet sheet, TReadInBatch batch)
    : TPoolItem(pool, batch)
    , m_data(std::move(sheet))
{ }

// Adds RegisterNew to what the batch constructor does; a sheet made by that one alone is not
// registered here.
TSheetItem::TSheetItem(TPoolItemList *pool, const TSheet &sheet)
    : TSheetItem(pool, sheet, TReadInBatch {})
{
    RegisterNew(this);
}

void TSheetItem::DeleteCascade()
{
    m_positions.Destroy();
    m_links.Destroy();
    m_treeNodes.Destroy();
    // These notes outlive the sheet, so they only drop their pointer to it, while the sheet still
    // exists.
    m_aggregationNotes.ForEach(
        [](TPoolItem *note) { static_cast<TNoteItem *>(note)->ForgetSheet(); });
    TPoolItem::DeleteCascade();
}

void TSheetItem::SetCaption(const std::string &caption)
{
    m_data.Caption = caption;
    m_treeNodes.ForEach(
        [&](TPoolItem *node) { static_cast<TTreeNodeItem *>(node)->SetNodeText(caption); });
    MarkModified();
}

void TSheetItem::SetColor(TColor color)
{
    m_data.Color = color;
    MarkModified();
}

void TSheetItem::SetWidth(int32_t width)
{
    m_data.Width = width;
    MarkModified();
}

void TSheetItem::SetHeight(int32_t height)
{
    m_data.Height = height;
    MarkModified();
}

void TSheetItem::SetZoom(int32_t zoom)
{
    m_data.Zoom = zoom;
    MarkModified();
}

void TSheetItem::SetDescription(const std::string &description)
{
    m_data.Description = description;
    MarkModified();
}

TPosItem *TSheetItem::Position(int32_t i) const
{
    return static_cast<TPosItem *>(m_positions.Item(i));
}

TLinkItem *TSheetItem::Link(int32_t i) const
{
    return static_cast<TLinkItem *>(m_links.Item(i));
}

TTreeNodeItem *TSheetItem::TreeNode(int32_t i) const
{
    return static_cast<TTreeNodeItem *>(m_treeNodes.Item(i));
}

// Fills two of the four slots and leaves the rest untouched, so callers must stop at the returned
// count.
int TSheetItem::CascadeLists(TRelationShip *lists[4])
{
    lists[0] = &m_positions;
    lists[1] = &m_links;
    return 2;
}
