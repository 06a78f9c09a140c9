#include "model/Pools.h"

#include "model/Errors.h"

#include <memory>

namespace {

/** Interactive add: the item goes to All (and View while filtered); Id stays -1. */
template <class Item, class Pool, class Record> Item *addInteractive(Pool *pool, const Record &rec)
{
    auto item = std::make_unique<Item>(pool, rec);
    pool->AddItem(item.get());
    return item.release();
}

} // namespace

TNoteItem *TNotePool::AddNote(const TNote &note)
{
    return addInteractive<TNoteItem>(this, note);
}

TNoteItem *TNotePool::ReadNote(const TNote &note)
{
    auto item = std::make_unique<TNoteItem>(this, note);
    if (note.SheetIndex != -1)
        item->SetSheet(SheetPool->Item(note.SheetIndex));
    AppendRead(item.get());
    return item.release();
}

TSheetItem *TSheetPool::AddSheet(const TSheet &sheet)
{
    return addInteractive<TSheetItem>(this, sheet);
}

TSheetItem *TSheetPool::ReadSheet(const TSheet &sheet)
{
    auto item = std::make_unique<TSheetItem>(this, sheet);
    AppendRead(item.get());
    return item.release();
}

TPosItem *TPosPool::AddPosition(const TPosition &position)
{
    return addInteractive<TPosItem>(this, position);
}

TPosItem *TPosPool::ReadPosition(TPosition position)
{
    position.Sheet = SheetPool->Item(position.SheetIndex);
    position.Note = NotePool->Item(position.NoteIndex);
    auto item = std::make_unique<TPosItem>(this, position);
    AppendRead(item.get());
    return item.release();
}

TLinkItem *TLinkPool::AddLink(const TLink &link)
{
    return addInteractive<TLinkItem>(this, link);
}

TLinkItem *TLinkPool::ReadLink(TLink link)
{
    link.Sheet = SheetPool->Item(link.SheetIndex);
    link.FromNote = NotePool->Item(link.FromIndex);
    link.ToNote = NotePool->Item(link.ToIndex);
    link.Relation = RelationPool->Item(link.RelationIndex);
    auto item = std::make_unique<TLinkItem>(this, link);
    AppendRead(item.get());
    return item.release();
}

TRelationItem *TRelationPool::AddRelation(const TRelation &relation)
{
    return addInteractive<TRelationItem>(this, relation);
}

TRelationItem *TRelationPool::ReadRelation(const TRelation &relation)
{
    auto item = std::make_unique<TRelationItem>(this, relation);
    AppendRead(item.get());
    return item.release();
}

TAttachItem *TAttachPool::AddAttachment(const TAttachment &attachment)
{
    return addInteractive<TAttachItem>(this, attachment);
}

TAttachItem *TAttachPool::ReadAttachment(TAttachment attachment)
{
    attachment.Note = NotePool->Item(attachment.NoteIndex);
    auto item = std::make_unique<TAttachItem>(this, attachment);
    AppendRead(item.get());
    return item.release();
}

TTreeNodeItem *TTreeNodePool::AddNode(const TTreeNode &node)
{
    TRelationShip *list = nullptr;
    if (auto *sheet = dynamic_cast<TSheetItem *>(node.Item))
        list = &sheet->TreeNodes();
    else if (auto *note = dynamic_cast<TNoteItem *>(node.Item))
        list = &note->TreeNodes();
    else if (auto *attachment = dynamic_cast<TAttachItem *>(node.Item))
        list = &attachment->TreeNodes();
    else if (auto *position = dynamic_cast<TPosItem *>(node.Item))
        list = &position->TreeNodes();
    if (!list)
        throw EInternalError(
            "TTreeNodePool: the node shows no sheet, note, attachment or position");
    auto item = std::make_unique<TTreeNodeItem>(this, list, node);
    AddItem(item.get());
    return item.release();
}
