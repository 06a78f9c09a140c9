#pragma once

#include "model/DataStructures.h"
#include "model/Pools.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

class TContainer;
class TEditHistory;
class TPoolItem;

/** The look the link dialogs choose for a link. */
struct TLinkLook
{
    uint8_t ArrowStyle = DefaultLink.ArrowStyle;
    TColor LineColor = DefaultLink.LineColor;
    int32_t LineWidth = DefaultLink.LineWidth;
};

/** A note to be put at a point of a sheet (a drop, a move, Expand). */
struct TNotePlacement
{
    TNoteItem *Note = nullptr;
    int32_t X = 0;
    int32_t Y = 0;
};

/**
 * The one way windows change a project: each call is the container's own operation (or an item
 * setter) done as a step of the project's history, so that it can be undone and redone. A call
 * made while a TEditGroup is open becomes part of that group's step. The results, refusals and
 * messages are the container's; a call that changes nothing adds no step. Steps are named as
 * the Edit menu shows them ("Move 3 Notes", "Delete Sheet \"Plan\"").
 */
class TProjectEdits
{
public:
    explicit TProjectEdits(TContainer &project);

    // ---- creating ------------------------------------------------------------------------------
    TNoteItem *NewNote(const TNote &note);
    TSheetItem *NewSheet(const TSheet &sheet);
    TRelationItem *NewRelation(const TRelation &relation);
    TAttachItem *NewAttachment(const TAttachment &attachment);
    TAttachItem *CopyAttachment(const TAttachItem *attachment, TNoteItem *note);
    /** The container's CreateLink, then the dialog's look (when given), as one step. */
    TLinkItem *CreateLink(TNoteItem *from, TNoteItem *to, TSheetItem *sheet,
        TRelationItem *relation, const TLinkLook *look = nullptr);

    // ---- placing and arranging -----------------------------------------------------------------
    bool PutNoteOnSheet(TNoteItem *note, TSheetItem *sheet);
    /** One step for all of them: "Place Note ..." or "Place 3 Notes". */
    void PutNotesOnSheet(std::span<TNoteItem *const> notes, TSheetItem *sheet);
    bool PlaceNote(TNoteItem *note, TSheetItem *sheet, int32_t x, int32_t y);
    /**
     * PlaceNote for each, as one step: "Move 3 Notes" when every note stood on the sheet
     * already, "Place 3 Notes" otherwise.
     */
    void PlaceNotes(TSheetItem *sheet, std::span<const TNotePlacement> placements);
    void SetNoteBounds(
        int32_t x, int32_t y, int32_t width, int32_t height, TNoteItem *note, TSheetItem *sheet);

    // ---- deleting ------------------------------------------------------------------------------
    /** Deletes the item with its whole cascade: "Delete Note \"Idea\"". */
    void Delete(TPoolItem *item);
    /** Deletes them all as one step: "Delete 3 Notes". */
    void Delete(std::span<TPoolItem *const> items);
    void RefreshAggregationNotes();

    // ---- links ---------------------------------------------------------------------------------
    TLinkItem *ChangeLinkRelation(TLinkItem *link, TRelationItem *relation);
    void SetLinkLook(TLinkItem *link, const TLinkLook &look);
    /** Successive calls for one link merge into one step (a handle drag). */
    void SetLinkHandles(
        TLinkItem *link, int32_t handle1X, int32_t handle1Y, int32_t handle2X, int32_t handle2Y);
    void SetLinkStyle(TLinkItem *link, int32_t lineStyle);

    // ---- fields --------------------------------------------------------------------------------
    /** A note, sheet, attachment or relation type gets a new caption: "Rename Note \"Old\"". */
    void Rename(TPoolItem *item, const std::string &caption);
    void SetNoteColor(TNoteItem *note, TColor color);
    void SetNoteSize(TNoteItem *note, int32_t width, int32_t height);
    void SetNotePicture(TNoteItem *note, const std::string &file);
    void SetNoteLogo(TNoteItem *note, const std::string &file, int32_t cell);
    /** Successive calls for one note merge into one step until BreakMerge. */
    void SetNoteText(TNoteItem *note, const std::string &text);
    void SetSheetColor(TSheetItem *sheet, TColor color);
    void SetSheetSize(TSheetItem *sheet, int32_t width, int32_t height);
    /**
     * The sheet window's zoom, saved with the project but a view, not a step: it marks the
     * project modified and stays as it is through undo and redo, and the state of the last save
     * stays reachable (though, with another zoom, no longer unmodified).
     */
    void SetSheetZoom(TSheetItem *sheet, int32_t zoom);
    /** Successive calls for one sheet merge into one step until BreakMerge. */
    void SetSheetDescription(TSheetItem *sheet, const std::string &description);
    void SetAttachmentTarget(TAttachItem *attachment, const std::string &target, uint8_t kind);
    /**
     * Anything else: change runs setters on the item, and the step records the item's saved
     * fields before and after. mergeTag != 0: successive calls with the same tag for the same
     * item merge.
     */
    void Modify(TPoolItem *item, const std::string &text, const std::function<void()> &change,
        int mergeTag = 0);

    // ---- project -------------------------------------------------------------------------------
    /** The container's Import as one step; undoing it takes every imported item out again. */
    void Import(const std::string &path, const TImportBase &base);

    TEditHistory &History();

private:
    TContainer &m_project;
};
