#pragma once

#include "drawing/QivSpline.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TNoteItem;
class TPosItem;
class TSheetItem;

/**
 * The notes of one sheet, gathered in one pass over the sheet's positions: for each note its
 * last position there and whether any of its positions there is placed. Lookups are by address
 * in a flat table, so asking about a link's far end never walks that note's own lists.
 */
class TSheetIndex
{
public:
    struct Entry
    {
        TNoteItem *Note = nullptr;
        /** The last of the note's positions on the sheet (PositionOf). */
        TPosItem *Position = nullptr;
        /** Some position of the note on the sheet has X >= 0 and Y >= 0 (IsPlacedOn). */
        bool Placed = false;
        /** The note's box at Position. */
        TNoteBox Box;
        bool Aggregation = false;
    };
    /** One of the sheet's positions, as read while gathering. */
    struct Placement
    {
        TPosItem *Position = nullptr;
        int32_t X = 0;
        int32_t Y = 0;
        /** Index of the note's entry. */
        size_t Entry = 0;
    };

    explicit TSheetIndex(TSheetItem *sheet);

    /** nullptr when the note has no position on the sheet. */
    const Entry *Find(const TNoteItem *note) const;
    /** One entry per note, in the order of the note's first position on the sheet. */
    const std::vector<Entry> &Entries() const { return m_entries; }
    /** One per position of the sheet, in pool order. */
    const std::vector<Placement> &Placements() const { return m_placements; }

private:
    size_t Slot(const TNoteItem *note) const;

    std::vector<Entry> m_entries;
    std::vector<Placement> m_placements;
    std::vector<int32_t> m_table; // entry index + 1, 0 for an empty slot
    size_t m_mask = 0;
    int m_shift = 63;
};
