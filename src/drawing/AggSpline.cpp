/*
 * Rebuilds an aggregation link's curve, choosing for each end the real note if it is placed on the
 * sheet and otherwise the aggregation note.
 */
#include "drawing/AggSpline.h"

#include "model/LinkItem.h"
#include "model/NoteItem.h"

void TAggSpline::Build(TNoteItem *aggregationNote, TLinkItem *link, TSheetItem *sheet)
{
    Clear();
    Link = link;
    Sheet = sheet;
    AggregateNote = aggregationNote;
    const TNoteItem *from
        = link->FromNote()->IsPlacedOn(sheet) ? link->FromNote() : aggregationNote;
    const TNoteItem *to = link->ToNote()->IsPlacedOn(sheet) ? link->ToNote() : aggregationNote;
    AddLinkVertices(from, to);
}
