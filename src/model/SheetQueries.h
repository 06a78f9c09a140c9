#pragma once

#include <vector>

class TLinkItem;
class TNoteItem;
class TPosItem;
class TSheetItem;

/**
 * The queries that read a sheet through its items: the container answers them and the drawing
 * engine reads a sheet with them. They follow the items' own back-reference lists, so their cost
 * follows the note or sheet, not the project.
 */
namespace SheetQueries {

/** The last of the note's positions on the sheet, or nullptr. */
TPosItem *PositionOf(const TNoteItem *note, const TSheetItem *sheet);
/** Both ends have a position on the sheet and are placed there. */
bool IsLinkVisibleOn(const TLinkItem *link, const TSheetItem *sheet);
/** The link was made on the sheet. */
bool IsLinkOnSheet(const TLinkItem *link, const TSheetItem *sheet);
/**
 * The links an aggregation note stands in for on the sheet: for each position of the aggregated
 * sheet in order, its note's outgoing links to notes placed on the sheet, then its incoming links
 * from notes placed on the sheet. Empty unless the note is an aggregation note with a position on
 * the sheet.
 */
std::vector<TLinkItem *> AggregatedLinks(const TNoteItem *note, const TSheetItem *sheet);

} // namespace SheetQueries
