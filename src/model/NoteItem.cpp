/*
 * Holds a note's data together with the lists of what hangs on it: attachments, positions, links
 * in both directions and tree nodes. A note may also belong to one sheet as an aggregation note,
 * and SetSheet keeps that sheet's list and m_data.Sheet in step. Deleting the note leaves the
 * sheet first and then destroys the dependent lists. Caption changes are passed on to the tree
 * nodes, while the other setters only store and mark.
 */
#include "model/NoteItem.h"

#include "model/AttachItem.h"
#include "model/LinkItem.h"
#include "model/PosItem.h"
#include "model/SheetItem.h"
#include "model/TreeNodeItem.h"

TNoteItem::TNoteItem(TPoolItemList *pool, TNote note, TReadInBatch batch)
    : TPoolItem(pool, batch)
    , m_data(std::move(note))
{ }

TNoteItem::TNoteItem(TPoolItemList *pool, const TNote &note)
    : TNoteItem(pool, note, TReadInBatch {})
{
    RegisterNew(this);
}

// A note has a slot only in the list of its current sheet; without a sheet the answer is nullptr.
int32_t *TNoteItem::RegistrationSlot(const TRelationShip &list)
{
    return m_data.Sheet && &list == &m_data.Sheet->AggregationNotes() ? &m_sheetSlot : nullptr;
}

// RegistrationSlot recognises only the list of the sheet in m_data, so the note leaves the old
// list before the pointer changes and joins the new one after. A null sheet just detaches it.
void TNoteItem::SetSheet(TSheetItem *sheet)
{
    if (m_data.Sheet)
        m_data.Sheet->AggregationNotes().Remove(this);
    m_data.Sheet = sheet;
    if (sheet)
        sheet->AggregationNotes().Add(this);
}

void TNoteItem::DeleteCascade()
{
    if (m_data.Sheet)
        m_data.Sheet->AggregationNotes().Remove(this);
    m_attachments.Destroy();
    m_positions.Destroy();
    m_linksOut.Destroy();
    m_linksIn.Destroy();
    m_treeNodes.Destroy();
    TPoolItem::DeleteCascade();
}

void TNoteItem::SetCaption(const std::string &caption)
{
    m_data.Caption = caption;
    // Nodes carry their own text, and those of the positions are not in m_treeNodes, so both sets
    // are updated.
    m_positions.ForEach([&](TPoolItem *item) {
        static_cast<TPosItem *>(item)->TreeNodes().ForEach(
            [&](TPoolItem *node) { static_cast<TTreeNodeItem *>(node)->SetNodeText(caption); });
    });
    m_treeNodes.ForEach(
        [&](TPoolItem *node) { static_cast<TTreeNodeItem *>(node)->SetNodeText(caption); });
    MarkModified();
}

void TNoteItem::SetPictureFile(const std::string &file)
{
    m_data.PictureFile = file;
    MarkModified();
}

void TNoteItem::SetLogoFile(const std::string &file)
{
    m_data.LogoFile = file;
    MarkModified();
}

void TNoteItem::SetWidth(int32_t width)
{
    m_data.Width = width;
    MarkModified();
}

void TNoteItem::SetHeight(int32_t height)
{
    m_data.Height = height;
    MarkModified();
}

void TNoteItem::SetColor(TColor color)
{
    m_data.Color = color;
    MarkModified();
}

void TNoteItem::SetLogoCell(int32_t cell)
{
    m_data.LogoCell = cell;
    MarkModified();
}

void TNoteItem::SetText(const std::string &text)
{
    m_data.Text = text;
    MarkModified();
}

// ForEach cannot stop early, so found stays true once a position matches.
bool TNoteItem::HasPositionOn(const TSheetItem *sheet) const
{
    bool found = false;
    m_positions.ForEach(
        [&](TPoolItem *item) { found = found || static_cast<TPosItem *>(item)->Sheet() == sheet; });
    return found;
}

// Stricter than HasPositionOn: a position at 0, 0 counts, one at -1, 40 does not.
bool TNoteItem::IsPlacedOn(const TSheetItem *sheet) const
{
    bool found = false;
    m_positions.ForEach([&](TPoolItem *item) {
        const auto *pos = static_cast<TPosItem *>(item);
        found = found || (pos->Sheet() == sheet && pos->X() > -1 && pos->Y() > -1);
    });
    return found;
}

// The cast is unchecked here and in the getters below, so each list must hold only its own item
// type.
TAttachItem *TNoteItem::Attachment(int32_t i) const
{
    return static_cast<TAttachItem *>(m_attachments.Item(i));
}

TPosItem *TNoteItem::Position(int32_t i) const
{
    return static_cast<TPosItem *>(m_positions.Item(i));
}

TLinkItem *TNoteItem::LinkIn(int32_t i) const
{
    return static_cast<TLinkItem *>(m_linksIn.Item(i));
}

TLinkItem *TNoteItem::LinkOut(int32_t i) const
{
    return static_cast<TLinkItem *>(m_linksOut.Item(i));
}

TTreeNodeItem *TNoteItem::TreeNode(int32_t i) const
{
    return static_cast<TTreeNodeItem *>(m_treeNodes.Item(i));
}

// Follows the order of DeleteCascade but leaves out m_treeNodes, which DeleteCascade destroys as
// well.
int TNoteItem::CascadeLists(TRelationShip *lists[4])
{
    lists[0] = &m_attachments;
    lists[1] = &m_positions;
    lists[2] = &m_linksOut;
    lists[3] = &m_linksIn;
    return 4;
}
