/*
 * Ties a navigator node to the relationship list of the item it shows. The constructor enters it
 * in that list, and the cascade takes it out before deleting the node.
 */
#include "model/TreeNodeItem.h"

#include "model/RelationShip.h"

TTreeNodeItem::TTreeNodeItem(TPoolItemList *pool, TRelationShip *ownerList, const TTreeNode &node)
    : TPoolItem(pool)
    , m_data(node)
    , m_ownerList(ownerList)
{
    m_ownerList->Add(this);
}

int32_t *TTreeNodeItem::RegistrationSlot(const TRelationShip &list)
{
    // Only the owner list gets a slot; for another list the answer is null.
    return &list == m_ownerList ? &m_ownerSlot : nullptr;
}

void TTreeNodeItem::DeleteCascade()
{
    m_ownerList->Remove(this);
    if (m_data.Node)
        m_data.Node->DeleteNode();
    TPoolItem::DeleteCascade();
}

void TTreeNodeItem::SetNodeText(const std::string &text) const
{
    if (m_data.Node)
        m_data.Node->SetText(text);
}

void TTreeNodeItem::SetNodeImage(int imageIndex, int selectedIndex) const
{
    if (m_data.Node)
        m_data.Node->SetImageIndex(imageIndex, selectedIndex);
}
