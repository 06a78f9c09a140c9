/*
 * Answers questions about notes and links on a sheet by walking the lists the items keep. Nothing
 * is stored or changed, and returned pointers still belong to the model.
 */
#include "model/SheetQueries.h"

#include "model/LinkItem.h"
#include "model/NoteItem.h"
#include "model/PosItem.h"
#include "model/SheetItem.h"

namespace SheetQueries {

TPosItem *PositionOf(const TNoteItem *note, const TSheetItem *sheet)
{
    if (!note)
        return nullptr;
    // Runs backwards so that the first match is the note's last position on the sheet.
    for (int32_t i = note->PositionCount() - 1; i >= 0; --i) {
        TPosItem *pos = note->Position(i);
        if (pos->Sheet() == sheet)
            return pos;
    }
    return nullptr;
}

bool IsLinkVisibleOn(const TLinkItem *link, const TSheetItem *sheet)
{
    // A null link gives false, but both of its ends must be set.
    return link && link->FromNote()->IsPlacedOn(sheet) && link->ToNote()->IsPlacedOn(sheet);
}

bool IsLinkOnSheet(const TLinkItem *link, const TSheetItem *sheet)
{
    return link && link->Sheet() == sheet;
}

std::vector<TLinkItem *> AggregatedLinks(const TNoteItem *note, const TSheetItem *sheet)
{
    std::vector<TLinkItem *> result;
    if (!note || !note->IsAggregation() || !note->HasPositionOn(sheet) || !note->Sheet())
        return result;
    const TSheetItem *aggregated = note->Sheet();
    // A link between two notes of the aggregated sheet that are both placed on sheet too is listed
    // twice, once as outgoing and once as incoming.
    for (int32_t i = 0; i < aggregated->PositionCount(); ++i) {
        const TNoteItem *n = aggregated->Position(i)->Note();
        for (int32_t j = 0; j < n->LinkOutCount(); ++j) {
            TLinkItem *link = n->LinkOut(j);
            if (link->ToNote()->IsPlacedOn(sheet))
                result.push_back(link);
        }
        for (int32_t j = 0; j < n->LinkInCount(); ++j) {
            TLinkItem *link = n->LinkIn(j);
            if (link->FromNote()->IsPlacedOn(sheet))
                result.push_back(link);
        }
    }
    return result;
}

} // namespace SheetQueries
