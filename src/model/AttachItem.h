/*
 * Declares a pool item that holds its attachment record by value and belongs to one owner list,
 * that of its note. It offers that list to generic code as an array, through a callback and by a
 * slot lookup.
 */
#pragma once

#include "model/DataStructures.h"
#include "model/PoolItem.h"
#include "model/RelationShip.h"

class TTreeNodeItem;

/** A file or web address hung on a note. */
class TAttachItem : public TPoolItem
{
public:
    /** Registers in the note's Attachments; the note must be given. */
    TAttachItem(TPoolItemList *pool, const TAttachment &attachment);
    /* Makes the same null check but does not call RegisterNew. */
    TAttachItem(TPoolItemList *pool, TAttachment attachment, TReadInBatch);

    int32_t *RegistrationSlot(const TRelationShip &list) override;
    /* Fills lists[0] and returns 1; the other entries are not written. */
    int OwnerLists(TRelationShip *lists[4]) const override;
    template <class F> void ForEachOwnerList(F &&f) const { f(NoteList()); }

    const TAttachment &Data() const { return m_data; }
    TNoteItem *Note() const { return m_data.Note; }
    const std::string &Caption() const { return m_data.Caption; }
    const std::string &Target() const { return m_data.Target; }
    const std::string &Description() const { return m_data.Description; }
    uint8_t AttachKind() const { return m_data.AttachKind; }

    /** Also renames the attachment's navigator nodes. */
    void SetCaption(const std::string &caption);
    void SetTarget(const std::string &target);
    void SetAttachKind(uint8_t kind);

    TRelationShip &NoteList() const;
    TRelationShip &TreeNodes() { return m_treeNodes; }
    int32_t TreeNodeCount() const { return m_treeNodes.Count(); }
    TTreeNodeItem *TreeNode(int32_t i) const;

protected:
    void DeleteCascade() override;

private:
    TAttachment m_data;
    TRelationShip m_treeNodes;
    /* RegistrationSlot hands out its address, so the list's bookkeeping can write here directly. */
    int32_t m_noteSlot = -1;
};
