/*
 * Ties an attachment record to its note and its navigator nodes. The public constructor runs the
 * batch-read one first and then registers the item; deletion takes it out of the note's list,
 * destroys the nodes and finishes in the base class. Setters write the record and then mark the
 * item modified.
 */
#include "model/AttachItem.h"

#include "model/Errors.h"
#include "model/NoteItem.h"
#include "model/TreeNodeItem.h"

TAttachItem::TAttachItem(TPoolItemList *pool, TAttachment attachment, TReadInBatch batch)
    : TPoolItem(pool, batch)
    , m_data(std::move(attachment))
{
    if (!m_data.Note)
        throw EInternalError("TAttachItem: an attachment needs a note");
}

TAttachItem::TAttachItem(TPoolItemList *pool, const TAttachment &attachment)
    : TAttachItem(pool, attachment, TReadInBatch {})
{
    RegisterNew(this);
}

TRelationShip &TAttachItem::NoteList() const
{
    return m_data.Note->Attachments();
}

// Lists are told apart by address; one that is not this note's own gets null.
int32_t *TAttachItem::RegistrationSlot(const TRelationShip &list)
{
    return &list == &NoteList() ? &m_noteSlot : nullptr;
}

void TAttachItem::DeleteCascade()
{
    NoteList().Remove(this);
    m_treeNodes.Destroy();
    TPoolItem::DeleteCascade();
}

void TAttachItem::SetCaption(const std::string &caption)
{
    m_data.Caption = caption;
    m_treeNodes.ForEach(
        [&](TPoolItem *node) { static_cast<TTreeNodeItem *>(node)->SetNodeText(caption); });
    MarkModified();
}

void TAttachItem::SetTarget(const std::string &target)
{
    m_data.Target = target;
    MarkModified();
}

void TAttachItem::SetAttachKind(uint8_t kind)
{
    m_data.AttachKind = kind;
    MarkModified();
}

TTreeNodeItem *TAttachItem::TreeNode(int32_t i) const
{
    return static_cast<TTreeNodeItem *>(m_treeNodes.Item(i));
}

int TAttachItem::OwnerLists(TRelationShip *lists[4]) const
{
    lists[0] = &NoteList();
    return 1;
}
