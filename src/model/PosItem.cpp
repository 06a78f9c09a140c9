/*
 * Joins one note to one sheet at a point and keeps the join registered in the Positions list of
 * each. The two lists are told apart by address, so SheetList and NoteList must keep returning the
 * owners' own lists, not copies.
 */
#include "model/PosItem.h"

#include "model/Errors.h"
#include "model/NoteItem.h"
#include "model/SheetItem.h"
#include "model/TreeNodeItem.h"

namespace {
constexpr int kPlacedNoteImage = 4;
}

// Checks and stores without registering. The other constructor delegates here first, so a missing
// note or sheet throws before RegisterNew runs.
TPosItem::TPosItem(TPoolItemList *pool, const TPosition &position, TReadInBatch batch)
    : TPoolItem(pool, batch)
    , m_data(position)
{
    if (!m_data.Note || !m_data.Sheet)
        throw EInternalError("TPosItem: a position needs a note and a sheet");
}

TPosItem::TPosItem(TPoolItemList *pool, const TPosition &position)
    : TPosItem(pool, position, TReadInBatch {})
{
    RegisterNew(this);
}

TRelationShip &TPosItem::SheetList() const
{
    return m_data.Sheet->Positions();
}

TRelationShip &TPosItem::NoteList() const
{
    return m_data.Note->Positions();
}

int32_t *TPosItem::RegistrationSlot(const TRelationShip &list)
{
    if (&list == &SheetList())
        return &m_sheetSlot;
    if (&list == &NoteList())
        return &m_noteSlot;
    return nullptr;
}

void TPosItem::DeleteCascade()
{
    SheetList().Remove(this);
    NoteList().Remove(this);
    m_treeNodes.Destroy();
    TPoolItem::DeleteCascade();
}

void TPosItem::MarkPlacedNode(int32_t value)
{
    // A negative coordinate, an aggregation note or a position without tree nodes leaves the icons
    // alone; the count check guards TreeNode(0).
    if (value >= 0 && !m_data.Note->IsAggregation() && m_treeNodes.Count() > 0)
        TreeNode(0)->SetNodeImage(kPlacedNoteImage, kPlacedNoteImage);
}

void TPosItem::SetX(int32_t x)
{
    m_data.X = x;
    MarkPlacedNode(x);
    MarkModified();
}

void TPosItem::SetY(int32_t y)
{
    m_data.Y = y;
    MarkPlacedNode(y);
    MarkModified();
}

TTreeNodeItem *TPosItem::TreeNode(int32_t i) const
{
    return static_cast<TTreeNodeItem *>(m_treeNodes.Item(i));
}

int TPosItem::OwnerLists(TRelationShip *lists[4]) const
{
    lists[0] = &SheetList();
    lists[1] = &NoteList();
    return 2;
}
