#pragma once

#include "model/DataStructures.h"
#include "model/PoolItem.h"
#include "model/RelationShip.h"

class TAttachItem;
class TPosItem;
class TLinkItem;
class TTreeNodeItem;

/** A note: caption, RTF text, optional picture and logo, box size and colour. */
class TNoteItem : public TPoolItem
{
public:
    TNoteItem(TPoolItemList *pool, const TNote &note);
    TNoteItem(TPoolItemList *pool, TNote note, TReadInBatch);

    int32_t *RegistrationSlot(const TRelationShip &list) override;
    int CascadeLists(TRelationShip *lists[4]) override;
    /** An aggregation note registers with the sheet it stands for. */
    template <class F> void ForEachOwnerList(F &&f) const;

    const TNote &Data() const { return m_data; }
    const std::string &Caption() const { return m_data.Caption; }
    const std::string &PictureFile() const { return m_data.PictureFile; }
    const std::string &LogoFile() const { return m_data.LogoFile; }
    int32_t Kind() const { return m_data.Kind; }
    int32_t Width() const { return m_data.Width; }
    int32_t Height() const { return m_data.Height; }
    TColor Color() const { return m_data.Color; }
    int32_t LogoCell() const { return m_data.LogoCell; }
    const TNoteText &Text() const { return m_data.Text; }
    TSheetItem *Sheet() const { return m_data.Sheet; }

    /** Also renames the navigator nodes of the note's positions, then the note's own nodes. */
    void SetCaption(const std::string &caption);
    void SetPictureFile(const std::string &file);
    void SetLogoFile(const std::string &file);
    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    void SetColor(TColor color);
    void SetLogoCell(int32_t cell);
    void SetText(const std::string &text);
    /** For the notes reader: sets the aggregated sheet without marking the note modified. */
    void SetSheet(TSheetItem *sheet);

    bool IsAggregation() const { return m_data.Kind == 0; }
    bool HasPositionOn(const TSheetItem *sheet) const;
    /** Has a position on the sheet with X > -1 and Y > -1. */
    bool IsPlacedOn(const TSheetItem *sheet) const;

    TRelationShip &Attachments() { return m_attachments; }
    TRelationShip &Positions() { return m_positions; }
    TRelationShip &LinksIn() { return m_linksIn; }
    TRelationShip &LinksOut() { return m_linksOut; }
    TRelationShip &TreeNodes() { return m_treeNodes; }

    int32_t AttachmentCount() const { return m_attachments.Count(); }
    TAttachItem *Attachment(int32_t i) const;
    int32_t PositionCount() const { return m_positions.Count(); }
    TPosItem *Position(int32_t i) const;
    int32_t LinkInCount() const { return m_linksIn.Count(); }
    TLinkItem *LinkIn(int32_t i) const;
    int32_t LinkOutCount() const { return m_linksOut.Count(); }
    TLinkItem *LinkOut(int32_t i) const;
    int32_t TreeNodeCount() const { return m_treeNodes.Count(); }
    TTreeNodeItem *TreeNode(int32_t i) const;

protected:
    void DeleteCascade() override;

private:
    friend class TSheetItem;
    friend class TItemRemoval; // gives an aggregation note its sheet back when a deletion is undone
    /** Called by a sheet being deleted: the note no longer stands for anything. */
    void ForgetSheet() { m_data.Sheet = nullptr; }

    TNote m_data;
    TRelationShip m_attachments;
    TRelationShip m_positions;
    TRelationShip m_linksIn;
    TRelationShip m_linksOut;
    TRelationShip m_treeNodes;
    int32_t m_sheetSlot = -1; // in Sheet's AggregationNotes
};

#include "model/SheetItem.h"

template <class F> void TNoteItem::ForEachOwnerList(F &&f) const
{
    if (m_data.Sheet)
        f(m_data.Sheet->AggregationNotes());
}
