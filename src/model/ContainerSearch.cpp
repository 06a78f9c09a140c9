#include "model/ContainerSearch.h"

#include "model/CaseMapping.h"
#include "model/Container.h"
#include "model/Errors.h"

#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

bool contains(std::string_view text, std::string_view word)
{
    // glibc's memmem is a two-way search: linear, and fast on the short texts of items.
    return ::memmem(text.data(), text.size(), word.data(), word.size()) != nullptr;
}

/**
 * A term split into its non-empty words once per search, lower-cased when the group ignores
 * case, so that matching an item is only the substring searches.
 */
class TPreparedTerm
{
public:
    TPreparedTerm() = default;
    TPreparedTerm(std::string_view term, bool caseSensitive)
        : m_empty(term.empty())
    {
        const std::string folded = caseSensitive ? std::string(term) : CaseMapping::LowerCase(term);
        size_t start = 0;
        for (;;) {
            const size_t space = folded.find(' ', start);
            const size_t end = space == std::string::npos ? folded.size() : space;
            if (end > start)
                m_words.push_back(folded.substr(start, end - start));
            if (space == std::string::npos)
                break;
            start = space + 1;
        }
    }

    bool Empty() const { return m_empty; }
    /** Some word occurs in the text, which is already folded as the term is. */
    bool Matches(std::string_view text) const
    {
        for (const std::string &word : m_words) {
            if (contains(text, word))
                return true;
        }
        return false;
    }

private:
    bool m_empty = true;
    std::vector<std::string> m_words;
};

/** A text folded the way a group needs it, folded at most once per item. */
class TFoldedText
{
public:
    TFoldedText(std::string_view text, bool caseSensitive, std::string &buffer)
        : m_text(text)
        , m_folded(caseSensitive)
        , m_buffer(buffer)
    { }
    std::string_view Get()
    {
        if (!m_folded) {
            CaseMapping::LowerInto(m_text, m_buffer);
            m_text = m_buffer;
            m_folded = true;
        }
        return m_text;
    }

private:
    std::string_view m_text;
    bool m_folded;
    std::string &m_buffer;
};

/** The four terms of a group, prepared. */
struct TPreparedGroup
{
    std::array<TPreparedTerm, 4> Terms;
    std::array<bool, 4> Active {};
    bool Case = false;
    bool InUse = false;

    template <class Group>
    explicit TPreparedGroup(const Group &group)
        : Active(group.Active)
        , Case(group.Case)
        , InUse(group.InUse())
    {
        for (size_t k = 0; k < 4; ++k)
            Terms[k] = TPreparedTerm(group.Terms[k], group.Case);
    }

    /** Term k (0-based) against the text: an empty term passes. */
    bool Passes(size_t k, std::string_view text, std::string &buffer) const
    {
        if (Terms[k].Empty())
            return true;
        TFoldedText folded(text, Case, buffer);
        return Terms[k].Matches(folded.Get());
    }

    /** Every term against the text (the and of a "Global" group). */
    bool AllPass(std::string_view text, std::string &buffer) const
    {
        TFoldedText folded(text, Case, buffer);
        for (const TPreparedTerm &term : Terms) {
            if (!term.Empty() && !term.Matches(folded.Get()))
                return false;
        }
        return true;
    }
};

/**
 * The sheet-caption terms of notes, decided once per sheet: bit k is set when term k occurs in
 * the sheet's caption. A note then only looks its sheets up.
 */
class TSheetTermCache
{
public:
    TSheetTermCache(const TPreparedGroup &group, TSheetPool &sheets)
        : m_group(group)
    {
        if (!group.InUse)
            return;
        m_masks.reserve(static_cast<size_t>(sheets.AllCount()));
        sheets.ForEach([this](TSheetItem *sheet) { m_masks.emplace(sheet, MaskOf(sheet)); });
    }

    /** Term k (0-based) against the note: an empty term passes, else some sheet of the note. */
    bool Passes(size_t k, TNoteItem *note)
    {
        if (m_group.Terms[k].Empty())
            return true;
        const unsigned bit = 1u << k;
        for (int32_t i = 0; i < note->PositionCount(); ++i) {
            if (Mask(note->Position(i)->Sheet()) & bit)
                return true;
        }
        return false;
    }

    bool AllPass(TNoteItem *note)
    {
        unsigned needed = 0;
        for (size_t k = 0; k < 4; ++k) {
            if (!m_group.Terms[k].Empty())
                needed |= 1u << k;
        }
        unsigned seen = 0;
        for (int32_t i = 0; i < note->PositionCount() && (seen & needed) != needed; ++i)
            seen |= Mask(note->Position(i)->Sheet());
        return (seen & needed) == needed;
    }

private:
    unsigned Mask(TSheetItem *sheet)
    {
        const auto found = m_masks.find(sheet);
        if (found != m_masks.end())
            return found->second;
        return m_masks.emplace(sheet, MaskOf(sheet)).first->second;
    }

    unsigned MaskOf(const TSheetItem *sheet)
    {
        unsigned mask = 0;
        TFoldedText caption(sheet->Caption(), m_group.Case, m_buffer);
        for (size_t k = 0; k < 4; ++k) {
            if (!m_group.Terms[k].Empty() && m_group.Terms[k].Matches(caption.Get()))
                mask |= 1u << k;
        }
        return mask;
    }

    const TPreparedGroup &m_group;
    std::unordered_map<const TSheetItem *, unsigned> m_masks;
    std::string m_buffer;
};

bool onSheetOfColor(TNoteItem *note, TColor color)
{
    for (int32_t i = 0; i < note->PositionCount(); ++i) {
        if (note->Position(i)->Sheet()->Color() == color)
            return true;
    }
    return false;
}

/**
 * Visits every item of the pool in pool order: a match joins the view unless it is there, any
 * other item leaves it. So earlier matches keep their places and new ones follow in pool order.
 */
template <class Pool, class Matches> void filterPool(Pool &pool, Matches &&matches)
{
    int32_t i = 0;
    pool.ForEach([&](auto *item) {
        if (matches(item))
            pool.ShowInView(i);
        else
            pool.HideFromView(item);
        ++i;
    });
    pool.SetFiltered(true);
}

} // namespace

TContainerSearch::TContainerSearch(TContainer *container)
    : m_container(container)
{ }

size_t TContainerSearch::slot(int k)
{
    if (k < 1 || k > 4)
        throw EIndexOutOfRange(k);
    return static_cast<size_t>(k - 1);
}

bool TContainerSearch::TermMatches(std::string_view term, std::string_view text, bool caseSensitive)
{
    const TPreparedTerm prepared(term, caseSensitive);
    std::string buffer;
    TFoldedText folded(text, caseSensitive, buffer);
    return prepared.Matches(folded.Get());
}

void TContainerSearch::Search(const std::string &kind)
{
    m_container->ClearFilters();
    if (kind == "Notes")
        SearchNotes();
    else if (kind == "Sheets")
        SearchSheets();
    else if (kind == "Attachments")
        SearchAttachments();
    else if (kind == "Global")
        SearchGlobal();
}

void TContainerSearch::Reset()
{
    for (TTermGroup *group : { &m_noteCaption, &m_noteText, &m_noteSheet, &m_sheetCaption,
             &m_attachCaption, &m_attachTarget })
        group->Active.fill(false);
    m_noteColorActive = false;
    m_noteSheetColorActive = false;
    m_sheetColorActive = false;
    m_container->ResetViews();
}

void TContainerSearch::SearchNotes()
{
    const TPreparedGroup caption(m_noteCaption);
    const TPreparedGroup text(m_noteText);
    const TPreparedGroup sheet(m_noteSheet);
    TSheetTermCache sheets(sheet, m_container->Sheets());
    std::string buffer;
    // The tests run in this order and stop at the first that fails.
    filterPool(m_container->Notes(), [&](TNoteItem *note) {
        if (caption.Active[0] && !caption.Passes(0, note->Caption(), buffer))
            return false;
        if (m_noteColorActive && note->Color() != m_noteColor)
            return false;
        TFoldedText noteText(note->Text(), text.Case, buffer);
        for (size_t k = 0; k < 4; ++k) {
            if (text.Active[k] && !text.Terms[k].Empty() && !text.Terms[k].Matches(noteText.Get()))
                return false;
        }
        if (m_noteSheetColorActive && !onSheetOfColor(note, m_noteSheetColor))
            return false;
        if (sheet.Active[0] && !sheets.Passes(0, note))
            return false;
        return true;
    });
}

void TContainerSearch::SearchSheets()
{
    const TPreparedGroup caption(m_sheetCaption);
    std::string buffer;
    filterPool(m_container->Sheets(), [&](TSheetItem *sheet) {
        if (caption.Active[0]) {
            const bool found = caption.Passes(0, sheet->Caption(), buffer)
                || (m_includeDescription && caption.Passes(0, sheet->Description(), buffer));
            if (!found)
                return false;
        }
        return !m_sheetColorActive || sheet->Color() == m_sheetColor;
    });
}

void TContainerSearch::SearchAttachments()
{
    const TPreparedGroup caption(m_attachCaption);
    const TPreparedGroup target(m_attachTarget);
    std::string buffer;
    filterPool(m_container->Attachments(), [&](TAttachItem *attachment) {
        if (caption.Active[0] && !caption.Passes(0, attachment->Caption(), buffer))
            return false;
        return !target.Active[0] || target.Passes(0, attachment->Target(), buffer);
    });
}

void TContainerSearch::SearchGlobal()
{
    // Groups are or-ed, each only when in use; the four terms of a group are and-ed.
    const TPreparedGroup noteCaption(m_noteCaption);
    const TPreparedGroup noteText(m_noteText);
    const TPreparedGroup noteSheet(m_noteSheet);
    TSheetTermCache sheets(noteSheet, m_container->Sheets());
    std::string buffer;
    filterPool(m_container->Notes(), [&](TNoteItem *note) {
        return (noteCaption.InUse && noteCaption.AllPass(note->Caption(), buffer))
            || (m_noteColorActive && note->Color() == m_noteColor)
            || (noteText.InUse && noteText.AllPass(note->Text(), buffer))
            || (m_noteSheetColorActive && onSheetOfColor(note, m_noteSheetColor))
            || (noteSheet.InUse && sheets.AllPass(note));
    });

    m_container->ClearFilters();
    const TPreparedGroup sheetCaption(m_sheetCaption);
    filterPool(m_container->Sheets(), [&](TSheetItem *sheet) {
        return (sheetCaption.InUse
                   && (sheetCaption.AllPass(sheet->Caption(), buffer)
                       || sheetCaption.AllPass(sheet->Description(), buffer)))
            || (m_sheetColorActive && sheet->Color() == m_sheetColor);
    });

    m_container->ClearFilters();
    const TPreparedGroup attachCaption(m_attachCaption);
    const TPreparedGroup attachTarget(m_attachTarget);
    filterPool(m_container->Attachments(), [&](TAttachItem *attachment) {
        return (attachCaption.InUse && attachCaption.AllPass(attachment->Caption(), buffer))
            || (attachTarget.InUse && attachTarget.AllPass(attachment->Target(), buffer));
    });

    m_container->Notes().SetFiltered(true);
    m_container->Sheets().SetFiltered(true);
    m_container->Attachments().SetFiltered(true);
}
