#include "drawing/SheetIndex.h"

#include "model/NoteItem.h"
#include "model/PosItem.h"
#include "model/SheetItem.h"

#include <bit>
#include <cstdint>

TSheetIndex::TSheetIndex(TSheetItem *sheet)
{
    const auto count = static_cast<size_t>(sheet->PositionCount());
    m_entries.reserve(count);
    m_placements.reserve(count);
    m_table.assign(std::bit_ceil(2 * count + 2), 0);
    m_mask = m_table.size() - 1;
    m_shift = 64 - std::countr_zero(m_table.size());
    // The positions and their notes lie scattered through memory: fetch a few ahead, the
    // positions first and their notes once those have arrived, so that the misses overlap.
    const std::vector<TPoolItem *> positions = sheet->Positions().Items();
    constexpr size_t AheadPosition = 16;
    constexpr size_t AheadNote = 8;
    for (size_t i = 0; i < positions.size(); ++i) {
        if (i + AheadPosition < positions.size())
            __builtin_prefetch(&static_cast<TPosItem *>(positions[i + AheadPosition])->Data().Note);
        if (i + AheadNote < positions.size()) {
            // The lines of the note that are read later: its size and its outgoing links.
            TNoteItem *ahead = static_cast<TPosItem *>(positions[i + AheadNote])->Note();
            __builtin_prefetch(&ahead->Data().Width);
            __builtin_prefetch(&ahead->LinksOut());
        }
        auto *pos = static_cast<TPosItem *>(positions[i]);
        TNoteItem *note = pos->Note();
        size_t slot = Slot(note);
        while (m_table[slot] != 0 && m_entries[static_cast<size_t>(m_table[slot] - 1)].Note != note)
            slot = (slot + 1) & m_mask;
        if (m_table[slot] == 0) {
            m_entries.push_back({ note, pos, false, {}, false });
            m_table[slot] = static_cast<int32_t>(m_entries.size());
        }
        const auto index = static_cast<size_t>(m_table[slot] - 1);
        m_placements.push_back({ pos, pos->X(), pos->Y(), index });
        Entry &entry = m_entries[index];
        // The sheet's positions are in pool order, as are the note's: the last one wins.
        entry.Position = pos;
        entry.Placed = entry.Placed || pos->IsPlaced();
    }
    for (Entry &entry : m_entries) {
        entry.Box = TNoteBox::Of(entry.Note, entry.Position);
        entry.Aggregation = entry.Note->IsAggregation();
    }
}

size_t TSheetIndex::Slot(const TNoteItem *note) const
{
    // Fibonacci hashing: the high bits of the product mix every bit of the address.
    const auto key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(note));
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ULL) >> m_shift);
}

const TSheetIndex::Entry *TSheetIndex::Find(const TNoteItem *note) const
{
    for (size_t slot = Slot(note);; slot = (slot + 1) & m_mask) {
        const int32_t index = m_table[slot];
        if (index == 0)
            return nullptr;
        const Entry &entry = m_entries[static_cast<size_t>(index - 1)];
        if (entry.Note == note)
            return &entry;
    }
}
