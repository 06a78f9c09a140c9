/*
 * Creates single items from records and hands them to their pools. The simple kinds share one
 * helper that builds the item and then adds it, while a navigator node first needs the
 * back-reference list of the item it shows. The caller gets a plain pointer to an item the pool
 * owns.
 */
#include "model/Pools.h"

#include "model/Errors.h"

#include <memory>

namespace {

/** Interactive add: the item goes to All (and View while filtered); Id stays -1. */
template <class Item, class Pool, class Record> Item *addInteractive(Pool *pool, const Record &rec)
{
    auto item = std::make_unique<Item>(pool, rec);
    pool->AddItem(item.get());
    // The pool owns the item by now, so the pointer lets go of it without deleting.
    return item.release();
}

} // namespace

TNoteItem *TNotePool::AddNote(const TNote &note)
{
    return addInteractive<TNoteItem>(this, note);
}

TSheetItem *TSheetPool::AddSheet(const TSheet &sheet)
{
    return addInteractive<TSheetItem>(this, sheet);
}

TPosItem *TPosPool::AddPosition(const TPosition &position)
{
    return addInteractive<TPosItem>(this, position);
}

TLinkItem *TLinkPool::AddLink(const TLink &link)
{
    return addInteractive<TLinkItem>(this, link);
}

TRelationItem *TRelationPool::AddRelation(const TRelation &relation)
{
    return addInteractive<TRelationItem>(this, relation);
}

TAttachItem *TAttachPool::AddAttachment(const TAttachment &attachment)
{
    return addInteractive<TAttachItem>(this, attachment);
}

TTreeNodeItem *TTreeNodePool::AddNode(const TTreeNode &node)
{
    // The list is found before the node is built because its constructor takes it. A null
    // node.Item fails every cast, so it ends in the exception below with nothing created.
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
