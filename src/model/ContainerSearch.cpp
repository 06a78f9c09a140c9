#include "model/ContainerSearch.h"

#include "model/CaseMapping.h"
#include "model/Container.h"
#include "model/Errors.h"

#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

/**
 * One word of a term, prepared once per search. The scan looks at sixteen places of the text at
 * once: a place is a candidate when its byte and the byte where the word would end are, folded,
 * the word's first and last bytes (each compared with the at most two bytes that fold to it), and
 * only candidates are compared in full. A text is never copied and rarely looked at twice.
 */
class TWordSearcher
{
public:
    TWordSearcher(std::string word, bool caseSensitive)
        : m_word(std::move(word))
        , m_fold(!caseSensitive)
    {
        if (m_fold)
            m_word = CaseMapping::LowerCase(m_word);
        const auto variants = [this](unsigned char c) {
            // Every byte folds to itself or to one lower-case letter; at most two fold alike.
            std::array<unsigned char, 2> both { c, c };
            if (m_fold) {
                for (unsigned b = 0; b < 256; ++b) {
                    if (b != c && CaseMapping::Lower(static_cast<unsigned char>(b)) == c)
                        both[1] = static_cast<unsigned char>(b);
                }
            }
            return both;
        };
        const auto *w = reinterpret_cast<const unsigned char *>(m_word.data());
        m_first = variants(w[0]);
        m_last = variants(w[m_word.size() - 1]);
    }

    bool FoundIn(std::string_view text) const
    {
        return m_fold ? Scan<true>(text) : Scan<false>(text);
    }

private:
    template <bool Fold> bool SameAt(const unsigned char *t) const
    {
        // The first and last bytes are known to match.
        const auto *w = reinterpret_cast<const unsigned char *>(m_word.data());
        const auto &lower = CaseMapping::LowerTable();
        for (size_t j = 1; j + 1 < m_word.size(); ++j) {
            if ((Fold ? lower[t[j]] : t[j]) != w[j])
                return false;
        }
        return true;
    }

    template <bool Fold> bool Scan(std::string_view text) const
    {
        const size_t m = m_word.size();
        const size_t n = text.size();
        if (m > n)
            return false;
        const auto *t = reinterpret_cast<const unsigned char *>(text.data());
        const size_t places = n - m + 1;
        size_t i = 0;
#if defined(__SSE2__)
        const __m128i first0 = _mm_set1_epi8(static_cast<char>(m_first[0]));
        const __m128i first1 = _mm_set1_epi8(static_cast<char>(m_first[1]));
        const __m128i last0 = _mm_set1_epi8(static_cast<char>(m_last[0]));
        const __m128i last1 = _mm_set1_epi8(static_cast<char>(m_last[1]));
        for (; i + 16 <= places; i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t + i + m - 1));
            const __m128i atFirst
                = _mm_or_si128(_mm_cmpeq_epi8(a, first0), _mm_cmpeq_epi8(a, first1));
            const __m128i atLast = _mm_or_si128(_mm_cmpeq_epi8(b, last0), _mm_cmpeq_epi8(b, last1));
            auto candidates
                = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(atFirst, atLast)));
            while (candidates) {
                const auto bit = static_cast<size_t>(__builtin_ctz(candidates));
                if (SameAt<Fold>(t + i + bit))
                    return true;
                candidates &= candidates - 1;
            }
        }
#endif
        for (; i < places; ++i) {
            const unsigned char a = t[i], b = t[i + m - 1];
            if ((a == m_first[0] || a == m_first[1]) && (b == m_last[0] || b == m_last[1])
                && SameAt<Fold>(t + i))
                return true;
        }
        return false;
    }

    std::string m_word;
    bool m_fold;
    std::array<unsigned char, 2> m_first {};
    std::array<unsigned char, 2> m_last {};
};

/** A term split once per search into its non-empty words. */
class TPreparedTerm
{
public:
    TPreparedTerm() = default;
    TPreparedTerm(std::string_view term, bool caseSensitive)
        : m_empty(term.empty())
    {
        size_t start = 0;
        for (;;) {
            const size_t space = term.find(' ', start);
            const size_t end = space == std::string_view::npos ? term.size() : space;
            if (end > start)
                m_words.emplace_back(std::string(term.substr(start, end - start)), caseSensitive);
            if (space == std::string_view::npos)
                break;
            start = space + 1;
        }
    }

    bool Empty() const { return m_empty; }
    /** Some word occurs in the text; an empty word never does. */
    bool Matches(std::string_view text) const
    {
        for (const TWordSearcher &word : m_words) {
            if (word.FoundIn(text))
                return true;
        }
        return false;
    }

private:
    bool m_empty = true;
    std::vector<TWordSearcher> m_words;
};

/** The four terms of a group, prepared. */
struct TPreparedGroup
{
    std::array<TPreparedTerm, 4> Terms;
    std::array<bool, 4> Active {};
    bool InUse = false;

    template <class Group>
    explicit TPreparedGroup(const Group &group)
        : Active(group.Active)
        , InUse(group.InUse())
    {
        for (size_t k = 0; k < 4; ++k)
            Terms[k] = TPreparedTerm(group.Terms[k], group.Case);
    }

    /** Term k (0-based) against the text: an empty term passes. */
    bool Passes(size_t k, std::string_view text) const
    {
        return Terms[k].Empty() || Terms[k].Matches(text);
    }

    /** Every term against the text (the and of a "Global" group). */
    bool AllPass(std::string_view text) const
    {
        for (const TPreparedTerm &term : Terms) {
            if (!term.Empty() && !term.Matches(text))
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
        for (size_t k = 0; k < 4; ++k) {
            if (!m_group.Terms[k].Empty() && m_group.Terms[k].Matches(sheet->Caption()))
                mask |= 1u << k;
        }
        return mask;
    }

    const TPreparedGroup &m_group;
    std::unordered_map<const TSheetItem *, unsigned> m_masks;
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
    return TPreparedTerm(term, caseSensitive).Matches(text);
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
    // The tests run in this order and stop at the first that fails.
    filterPool(m_container->Notes(), [&](TNoteItem *note) {
        if (caption.Active[0] && !caption.Passes(0, note->Caption()))
            return false;
        if (m_noteColorActive && note->Color() != m_noteColor)
            return false;
        for (size_t k = 0; k < 4; ++k) {
            if (text.Active[k] && !text.Terms[k].Empty() && !text.Terms[k].Matches(note->Text()))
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
    filterPool(m_container->Sheets(), [&](TSheetItem *sheet) {
        if (caption.Active[0]) {
            const bool found = caption.Passes(0, sheet->Caption())
                || (m_includeDescription && caption.Passes(0, sheet->Description()));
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
    filterPool(m_container->Attachments(), [&](TAttachItem *attachment) {
        if (caption.Active[0] && !caption.Passes(0, attachment->Caption()))
            return false;
        return !target.Active[0] || target.Passes(0, attachment->Target());
    });
}

void TContainerSearch::SearchGlobal()
{
    // Groups are or-ed, each only when in use; the four terms of a group are and-ed.
    const TPreparedGroup noteCaption(m_noteCaption);
    const TPreparedGroup noteText(m_noteText);
    const TPreparedGroup noteSheet(m_noteSheet);
    TSheetTermCache sheets(noteSheet, m_container->Sheets());
    filterPool(m_container->Notes(), [&](TNoteItem *note) {
        return (noteCaption.InUse && noteCaption.AllPass(note->Caption()))
            || (m_noteColorActive && note->Color() == m_noteColor)
            || (noteText.InUse && noteText.AllPass(note->Text()))
            || (m_noteSheetColorActive && onSheetOfColor(note, m_noteSheetColor))
            || (noteSheet.InUse && sheets.AllPass(note));
    });

    m_container->ClearFilters();
    const TPreparedGroup sheetCaption(m_sheetCaption);
    filterPool(m_container->Sheets(), [&](TSheetItem *sheet) {
        return (sheetCaption.InUse
                   && (sheetCaption.AllPass(sheet->Caption())
                       || sheetCaption.AllPass(sheet->Description())))
            || (m_sheetColorActive && sheet->Color() == m_sheetColor);
    });

    m_container->ClearFilters();
    const TPreparedGroup attachCaption(m_attachCaption);
    const TPreparedGroup attachTarget(m_attachTarget);
    filterPool(m_container->Attachments(), [&](TAttachItem *attachment) {
        return (attachCaption.InUse && attachCaption.AllPass(attachment->Caption()))
            || (attachTarget.InUse && attachTarget.AllPass(attachment->Target()));
    });

    m_container->Notes().SetFiltered(true);
    m_container->Sheets().SetFiltered(true);
    m_container->Attachments().SetFiltered(true);
}
