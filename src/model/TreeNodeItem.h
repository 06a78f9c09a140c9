#pragma once

#include "model/DataStructures.h"
#include "model/PoolItem.h"

class TRelationShip;

/** Registers one navigator node with the item it shows, so renames and deletions reach it. */
class TTreeNodeItem : public TPoolItem
{
public:
    /** Registers in ownerList, the TreeNodes list of the shown item. */
    TTreeNodeItem(TPoolItemList *pool, TRelationShip *ownerList, const TTreeNode &node);

    int32_t *RegistrationSlot(const TRelationShip &list) override;

    const TTreeNode &Data() const { return m_data; }
    TPoolItem *Item() const { return m_data.Item; }
    TNavNode *Node() const { return m_data.Node; }
    TRelationShip *OwnerList() const { return m_ownerList; }

    void SetNodeText(const std::string &text) const;
    void SetNodeImage(int imageIndex, int selectedIndex) const;

protected:
    /** Unregisters, then removes its navigator node from the tree. */
    void DeleteCascade() override;

private:
    TTreeNode m_data;
    TRelationShip *m_ownerList;
    int32_t m_ownerSlot = -1;
};
