// The search engine against a plain reading of its rules, written apart from it: on many
// generated projects, with criteria, searches without Reset, Reset, adds and deletions in
// random order, every view must list the same items in the same order, and exactly the
// searched pools must be filtered.
#include "GeneratedProject.h"

#include "model/ContainerSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// ---- the plain reading ------------------------------------------------------------------------

unsigned char plainLower(unsigned char c)
{
    // Adding 0x20 turns 0xC9 into 0xE9, as it turns 'A' into 'a'. 0xD7 is the multiplication sign
    // and has no lower case; shifted, it would become 0xF7, the division sign.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<unsigned char>(c + 0x20);
    // These capitals lie outside the two ranges above. The first three are 0x10 below their small
    // letters (0x8A gives 0x9A); 0x9F has its small letter at 0xFF, so it needs a case of its own.
    switch (c) {
    case 0x8A: // S caron
    case 0x8C: // OE
    case 0x8E: // Z caron
        return static_cast<unsigned char>(c + 0x10);
    case 0x9F: // Y diaeresis
        return 0xFF;
    default:
        return c;
    }
}

std::string plainLowerCase(std::string_view s)
{
    std::string out;
    for (char ch : s)
        out.push_back(static_cast<char>(plainLower(static_cast<unsigned char>(ch))));
    return out;
}

// A term is a list of words split at spaces, and one word found anywhere in the text is enough:
// "red kit" matches "kit", and "a" matches "Garden".
bool plainTermMatches(std::string_view term, std::string_view text, bool caseSensitive)
{
    const std::string t = caseSensitive ? std::string(text) : plainLowerCase(text);
    const std::string w = caseSensitive ? std::string(term) : plainLowerCase(term);
    // Starting with one empty word keeps back() valid from the first character on, even when the
    // term begins with a space.
    std::vector<std::string> words { "" };
    for (char ch : w) {
        if (ch == ' ')
            words.emplace_back();
        else
            words.back().push_back(ch);
    }
    return std::any_of(words.begin(), words.end(), [&](const std::string &word) {
        // Double or trailing spaces leave empty words, and find gives 0 for an empty string in any
        // text. Without this check "red " would match everything; with it, a term of spaces alone
        // matches nothing.
        return !word.empty() && t.find(word) != std::string::npos;
    });
}

/** One term group as the criteria hold it. */
struct TGroup
{
    // Index 0 holds term 1. Whether a term is active and what it says are separate, so an inactive
    // term can still have text.
    std::array<bool, 4> Active {};
    std::array<std::string, 4> Terms;
    bool Case = false;

    // One active term brings the whole group into a global search, and AllPass then asks for all
    // four terms, the inactive ones too: with only term 1 active, terms "red" and "kit" must both
    // be found.
    bool InUse() const { return Active[0] || Active[1] || Active[2] || Active[3]; }
    /** Term k against a text: an empty term passes. */
    bool Passes(size_t k, std::string_view text) const
    {
        // The empty term has to be let through before the split, which would leave it without a
        // word to find. So "" passes every text, while " " passes none.
        return Terms[k].empty() || plainTermMatches(Terms[k], text, Case);
    }
    bool AllPass(std::string_view text) const
    {
        for (size_t k = 0; k < 4; ++k) {
            if (!Passes(k, text))
                return false;
        }
        return true;
    }
    /** Term k against the sheets a note is on (an empty term passes here too). */
    bool PassesSheets(size_t k, const TNoteItem *note) const
    {
        // Tested before the loop, so that a note on no sheet still passes an empty term.
        if (Terms[k].empty())
            return true;
        for (int32_t i = 0; i < note->PositionCount(); ++i) {
            if (plainTermMatches(Terms[k], note->Position(i)->Sheet()->Caption(), Case))
                return true;
        }
        return false;
    }
    bool AllPassSheets(const TNoteItem *note) const
    {
        // Each term may find its own sheet: a note on the sheets "red" and "kit" passes the terms
        // "red" and "kit", though neither caption holds both.
        for (size_t k = 0; k < 4; ++k) {
            if (!PassesSheets(k, note))
                return false;
        }
        return true;
    }
};

struct TCriteria
{
    TGroup NoteCaption, NoteText, NoteSheet, SheetCaption, AttachCaption, AttachTarget;
    bool NoteColorActive = false, NoteSheetColorActive = false, SheetColorActive = false;
    TColor NoteColor = 0, NoteSheetColor = 0, SheetColor = 0;
    bool IncludeDescription = false;

    // Sets everything, including what is off or empty, so that nothing of the previous criteria
    // stays in the engine and both sides search by the same values.
    void Apply(TContainerSearch &e) const
    {
        // The engine numbers its terms from 1, the arrays from 0.
        for (int k = 1; k <= 4; ++k) {
            const auto s = static_cast<size_t>(k - 1);
            e.SetNoteCaptionActive(k, NoteCaption.Active[s]);
            e.SetNoteCaptionTerms(k, NoteCaption.Terms[s]);
            e.SetNoteTextActive(k, NoteText.Active[s]);
            e.SetNoteTextTerms(k, NoteText.Terms[s]);
            e.SetNoteSheetActive(k, NoteSheet.Active[s]);
            e.SetNoteSheetTerms(k, NoteSheet.Terms[s]);
            e.SetSheetCaptionActive(k, SheetCaption.Active[s]);
            e.SetSheetCaptionTerms(k, SheetCaption.Terms[s]);
            e.SetAttachCaptionActive(k, AttachCaption.Active[s]);
            e.SetAttachCaptionTerms(k, AttachCaption.Terms[s]);
            e.SetAttachTargetActive(k, AttachTarget.Active[s]);
            e.SetAttachTargetTerms(k, AttachTarget.Terms[s]);
        }
        e.SetNoteCaptionCase(NoteCaption.Case);
        e.SetNoteTextCase(NoteText.Case);
        e.SetNoteSheetCase(NoteSheet.Case);
        e.SetSheetCaptionCase(SheetCaption.Case);
        e.SetAttachCaptionCase(AttachCaption.Case);
        e.SetAttachTargetCase(AttachTarget.Case);
        e.SetNoteColorActive(NoteColorActive);
        e.SetNoteColor(NoteColor);
        e.SetNoteSheetColorActive(NoteSheetColorActive);
        e.SetNoteSheetColor(NoteSheetColor);
        e.SetSheetColorActive(SheetColorActive);
        e.SetSheetColor(SheetColor);
        e.SetIncludeDescription(IncludeDescription);
    }
    // The counterpart of the engine's Reset. Terms, colors and case stay, but the match functions
    // read them only behind an active flag, so they have no effect until new criteria replace
    // them.
    void SwitchOff()
    {
        for (TGroup *g :
            { &NoteCaption, &NoteText, &NoteSheet, &SheetCaption, &AttachCaption, &AttachTarget })
            g->Active.fill(false);
        NoteColorActive = NoteSheetColorActive = SheetColorActive = false;
    }
};

bool onSheetOfColor(const TNoteItem *note, TColor color)
{
    for (int32_t i = 0; i < note->PositionCount(); ++i) {
        if (note->Position(i)->Sheet()->Color() == color)
            return true;
    }
    return false;
}

// Active criteria are joined by "and", so with none active every note matches. Of the caption and
// sheet groups only term 1 counts here; terms 2 to 4 matter in the global search alone.
bool noteMatches(const TCriteria &c, const TNoteItem *n)
{
    if (c.NoteCaption.Active[0] && !c.NoteCaption.Passes(0, n->Caption()))
        return false;
    if (c.NoteColorActive && n->Color() != c.NoteColor)
        return false;
    // Each text term counts only if it is active itself, unlike in AllPass, which ignores the
    // flags.
    for (size_t k = 0; k < 4; ++k) {
        if (c.NoteText.Active[k] && !c.NoteText.Passes(k, n->Text()))
            return false;
    }
    if (c.NoteSheetColorActive && !onSheetOfColor(n, c.NoteSheetColor))
        return false;
    return !c.NoteSheet.Active[0] || c.NoteSheet.PassesSheets(0, n);
}

bool sheetMatches(const TCriteria &c, const TSheetItem *s)
{
    if (c.SheetCaption.Active[0]) {
        bool found = c.SheetCaption.Passes(0, s->Caption());
        // The description is a second chance for the same term, taken only when the caption fails
        // and the option is on.
        if (!found && c.IncludeDescription)
            found = c.SheetCaption.Passes(0, s->Description());
        if (!found)
            return false;
    }
    return !c.SheetColorActive || s->Color() == c.SheetColor;
}

bool attachmentMatches(const TCriteria &c, const TAttachItem *a)
{
    if (c.AttachCaption.Active[0] && !c.AttachCaption.Passes(0, a->Caption()))
        return false;
    return !c.AttachTarget.Active[0] || c.AttachTarget.Passes(0, a->Target());
}

// Here the criteria are joined by "or", so with none active nothing matches, the reverse of
// noteMatches. A note of the right color is found even if its caption fails.
bool noteMatchesGlobally(const TCriteria &c, const TNoteItem *n)
{
    return (c.NoteCaption.InUse() && c.NoteCaption.AllPass(n->Caption()))
        || (c.NoteColorActive && n->Color() == c.NoteColor)
        || (c.NoteText.InUse() && c.NoteText.AllPass(n->Text()))
        || (c.NoteSheetColorActive && onSheetOfColor(n, c.NoteSheetColor))
        || (c.NoteSheet.InUse() && c.NoteSheet.AllPassSheets(n));
}

bool sheetMatchesGlobally(const TCriteria &c, const TSheetItem *s)
{
    // The description is read whatever IncludeDescription says. All four terms must pass in the
    // same text: "red" in the caption and "kit" in the description do not add up to a match.
    return (c.SheetCaption.InUse()
               && (c.SheetCaption.AllPass(s->Caption())
                   || c.SheetCaption.AllPass(s->Description())))
        || (c.SheetColorActive && s->Color() == c.SheetColor);
}

bool attachmentMatchesGlobally(const TCriteria &c, const TAttachItem *a)
{
    return (c.AttachCaption.InUse() && c.AttachCaption.AllPass(a->Caption()))
        || (c.AttachTarget.InUse() && c.AttachTarget.AllPass(a->Target()));
}

/** What one pool shows: its view and whether it is filtered, kept by the plain rules. */
struct TShownPool
{
    // Kept while the pool is unfiltered too, because the next search of this pool starts from it.
    std::vector<const TPoolItem *> View;
    bool Filtered = false;

    /** Matches join at the end unless already there, anything else leaves. */
    template <class Item, class Matches>
    void Visit(const std::vector<TPoolItem *> &all, Matches matches)
    {
        // The result holds exactly the matches, but their order depends on earlier searches: with
        // n2 in the view and n0 and n2 matching, the view becomes n2, n0.
        for (TPoolItem *item : all) {
            const auto at = std::find(View.begin(), View.end(), item);
            // The cast is unchecked: the caller must name the item type of the pool that all was
            // taken from.
            if (matches(static_cast<const Item *>(item))) {
                if (at == View.end())
                    View.push_back(item);
            } else if (at != View.end()) {
                View.erase(at);
            }
        }
        Filtered = true;
    }
    /** Items that left the pool leave the view. */
    void Forget(const std::vector<TPoolItem *> &all)
    {
        // These items may already be deleted, so only their addresses are compared and nothing is
        // read through them.
        std::erase_if(View, [&](const TPoolItem *item) {
            return std::find(all.begin(), all.end(), item) == all.end();
        });
    }
};

std::string randomTerm(TRandom &r)
{
    // Half of the draws give one or two plain words; the rest are the edge cases of the split:
    // empty, only spaces, a double space and a trailing space.
    switch (r.Below(8)) {
    case 0:
        return "";
    case 1:
        return r.Chance(2) ? " " : "  ";
    case 2:
        return r.Pick(kWords) + "  " + r.Pick(kWords);
    case 3:
        return r.Pick(kWords) + " ";
    default:
        return words(r, 2);
    }
}

TGroup randomGroup(TRandom &r)
{
    TGroup g;
    // Often only term 1, as the pages of single criteria fill it.
    const bool onlyFirst = r.Chance(2);
    for (size_t k = 0; k < 4; ++k) {
        if (onlyFirst && k > 0)
            continue;
        g.Terms[k] = randomTerm(r);
        g.Active[k] = r.Chance(2);
    }
    g.Case = r.Chance(3);
    return g;
}

TCriteria randomCriteria(TRandom &r)
{
    TCriteria c;
    for (TGroup *g : { &c.NoteCaption, &c.NoteText, &c.NoteSheet, &c.SheetCaption, &c.AttachCaption,
             &c.AttachTarget }) {
        // One group in three stays empty and inactive.
        if (!r.Chance(3))
            *g = randomGroup(r);
    }
    c.NoteColorActive = r.Chance(4);
    c.NoteSheetColorActive = r.Chance(4);
    c.SheetColorActive = r.Chance(4);
    // The same three values the generated notes and sheets take their colors from, so a color
    // criterion often finds something.
    c.NoteColor = static_cast<TColor>(r.Below(3));
    c.NoteSheetColor = static_cast<TColor>(r.Below(3));
    c.SheetColor = static_cast<TColor>(r.Below(3));
    c.IncludeDescription = r.Chance(2);
    return c;
}

// "Notes" and "Global" are listed twice to be picked more often. "notes" in small letters fits no
// kind below, so the model expects such a search to leave every pool unfiltered.
const std::vector<std::string> kKinds { "Notes", "Sheets", "Attachments", "Global", "Notes",
    "Global", "notes" };

TEST(SearchComparison, ViewsAgreeWithThePlainReadingOnGeneratedProjects)
{
    // The fixed seed makes each run the same. Project, criteria and steps share this one source,
    // so one draw more or less anywhere changes everything generated after it.
    TRandom r(20270102);
    int matchedSome = 0, matchedNone = 0;
    for (int project = 0; project < 400; ++project) {
        // Now and then a large project, so that deleting many notes closes the holes they leave.
        TGeneratedProject g(r, project % 10 == 9 ? 200 : 12);
        TContainer &c = *g.Container;
        // Declared after g, so it is destroyed before the container it was given.
        TContainerSearch engine(&c);
        TCriteria criteria;
        engine.Reset();
        TShownPool notes, sheets, attachments;
        // Read anew whenever needed, since steps add and delete items. The indexes used below are
        // 0 for notes, 1 for sheets and 2 for attachments.
        const auto allOfPools = [&] {
            return std::array { c.Notes().AllItems(), c.Sheets().AllItems(),
                c.Attachments().AllItems() };
        };
        {
            const auto all = allOfPools();
            // Views start full, so a first search only takes items out and the rest keep the order
            // of the pool.
            notes.View = { all[0].begin(), all[0].end() };
            sheets.View = { all[1].begin(), all[1].end() };
            attachments.View = { all[2].begin(), all[2].end() };
        }
        for (int step = 0; step < 25; ++step) {
            std::string what;
            // Half of the steps search. Deleting from an empty pool does nothing, and the
            // comparison below then simply runs again.
            const size_t op = r.Below(10);
            if (op < 5) {
                // Otherwise the old criteria are searched again, perhaps for another kind or after
                // items have changed.
                if (r.Chance(2)) {
                    criteria = randomCriteria(r);
                    criteria.Apply(engine);
                }
                const std::string kind = r.Pick(kKinds);
                what = "search " + kind;
                engine.Search(kind);
                // A search ends the filtering of all pools, and Visit turns it on again for those
                // searched. The views are not cleared, so a later search carries on from them.
                notes.Filtered = sheets.Filtered = attachments.Filtered = false;
                const auto all = allOfPools();
                if (kind == "Notes") {
                    notes.Visit<TNoteItem>(
                        all[0], [&](const TNoteItem *n) { return noteMatches(criteria, n); });
                } else if (kind == "Sheets") {
                    sheets.Visit<TSheetItem>(
                        all[1], [&](const TSheetItem *s) { return sheetMatches(criteria, s); });
                } else if (kind == "Attachments") {
                    attachments.Visit<TAttachItem>(all[2],
                        [&](const TAttachItem *a) { return attachmentMatches(criteria, a); });
                } else if (kind == "Global") {
                    notes.Visit<TNoteItem>(all[0],
                        [&](const TNoteItem *n) { return noteMatchesGlobally(criteria, n); });
                    sheets.Visit<TSheetItem>(all[1],
                        [&](const TSheetItem *s) { return sheetMatchesGlobally(criteria, s); });
                    attachments.Visit<TAttachItem>(all[2], [&](const TAttachItem *a) {
                        return attachmentMatchesGlobally(criteria, a);
                    });
                }
                (notes.Filtered && notes.View.empty() ? matchedNone : matchedSome)++;
            } else if (op == 5) {
                what = "reset";
                engine.Reset();
                criteria.SwitchOff();
                const auto all = allOfPools();
                // Refilling also undoes the order earlier searches left. Filtered is not touched:
                // a pool filtered before the reset stays so, now showing all its items.
                notes.View = { all[0].begin(), all[0].end() };
                sheets.View = { all[1].begin(), all[1].end() };
                attachments.View = { all[2].begin(), all[2].end() };
            } else if (op == 6) {
                what = "clear filters";
                c.ClearFilters();
                // Only the flags change; the views wait for the next search.
                notes.Filtered = sheets.Filtered = attachments.Filtered = false;
            } else if (op == 7) {
                // Added while filtered, an item joins the view at once.
                what = "add";
                // New items go to the end of their pool, so the old count is the index of the
                // first new one: with 5 notes, the new note is at 5.
                const int32_t before = c.Notes().AllCount();
                const int32_t attachmentsBefore = c.Attachments().AllCount();
                g.AddNote();
                const auto all = allOfPools();
                // It joins whether or not it meets the criteria. In an unfiltered pool it stays
                // out of the view until a search finds it or a reset refills the view.
                if (notes.Filtered)
                    notes.View.push_back(all[0][static_cast<size_t>(before)]);
                if (attachments.Filtered) {
                    for (size_t i = static_cast<size_t>(attachmentsBefore); i < all[2].size(); ++i)
                        attachments.View.push_back(all[2][i]);
                }
            } else if (op == 8 && c.Notes().AllCount() > 0) {
                // One note, or in a large project two in three.
                const bool many = c.Notes().AllCount() > 100;
                what = many ? "delete many notes" : "delete note";
                // Counting down keeps a deletion from moving items still to be visited. In the
                // single case the body runs only at i == 0 and deletes one note picked at random.
                for (int32_t i = c.Notes().AllCount() - 1; i >= 0; --i) {
                    if (many ? !r.Chance(3) : i == 0)
                        c.Notes()
                            .AllItem(many ? i
                                          : static_cast<int32_t>(
                                              r.Below(static_cast<size_t>(c.Notes().AllCount()))))
                            ->Delete();
                }
            } else if (op == 9 && c.Sheets().AllCount() > 0) {
                what = "delete sheet";
                c.Sheets()
                    .AllItem(
                        static_cast<int32_t>(r.Below(static_cast<size_t>(c.Sheets().AllCount()))))
                    ->Delete();
                c.RefreshAggregationNotes();
            }
            const auto all = allOfPools();
            // Done after every step, before the next one can search or compare a view holding
            // deleted items.
            notes.Forget(all[0]);
            sheets.Forget(all[1]);
            attachments.Forget(all[2]);

            SCOPED_TRACE(
                testing::Message() << "project " << project << " step " << step << " " << what);
            const auto expect = [](const TShownPool &model, const std::vector<TPoolItem *> &all,
                                    const TPoolItemList &pool) {
                ASSERT_EQ(pool.Filtered(), model.Filtered);
                // An unfiltered pool must show all its items in pool order, whatever its view
                // holds.
                const std::vector<const TPoolItem *> expected = model.Filtered
                    ? model.View
                    : std::vector<const TPoolItem *>(all.begin(), all.end());
                ASSERT_EQ(shownItems<const TPoolItem>(pool), expected);
            };
            // A failed ASSERT leaves only the lambda; this wrapper ends the test as well, so later
            // steps do not run on views that already differ.
            ASSERT_NO_FATAL_FAILURE(expect(notes, all[0], c.Notes()));
            ASSERT_NO_FATAL_FAILURE(expect(sheets, all[1], c.Sheets()));
            ASSERT_NO_FATAL_FAILURE(expect(attachments, all[2], c.Attachments()));
        }
    }
    // The generated criteria both find and miss.
    EXPECT_GT(matchedSome, 500);
    // Counts the searches that filtered the notes and left none in view. About 5000 of the 10000
    // steps are searches, so both limits leave ample room.
    EXPECT_GT(matchedNone, 200);
}

} // namespace
