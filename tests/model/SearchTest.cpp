// The search engine: term matching, the tests of each kind and how they combine, and the order
// of the views across repeated searches.
#include "ModelFixture.h"

#include "model/ContainerSearch.h"
#include "model/Errors.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Captions = std::vector<std::string>;

/** What a pool shows after a search: its captions while filtered, "*" when it is not filtered. */
template <class Pool> Captions shown(const Pool &pool)
{
    // A search that matched nothing gives an empty list, while an unfiltered pool gives "*", so
    // the two outcomes can't be mistaken for each other in a comparison.
    if (!pool.Filtered())
        return { "*" };
    Captions result;
    // The captions are taken in view order, so comparing the result checks the order of the
    // matches as well as which ones there are.
    for (int32_t i = 0; i < pool.Count(); ++i)
        result.push_back(pool.Item(i)->Caption());
    return result;
}

// ---- TermMatches ------------------------------------------------------------------------------

struct TermCase
{
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters and digits, as googletest demands.
    const char *name;
    std::string term;
    std::string text;
    bool caseSensitive;
    bool expected;
};

// googletest finds this overload through the argument's namespace and prints a failing case by its
// name instead of dumping its bytes. It has to stay in the same namespace as TermCase.
void PrintTo(const TermCase &c, std::ostream *os)
{
    *os << c.name;
}

class TermMatchesTest : public testing::TestWithParam<TermCase>
{
};

// TermMatches is called on the class without an engine, so these cases need no project.
TEST_P(TermMatchesTest, Matches)
{
    const TermCase &c = GetParam();
    EXPECT_EQ(TContainerSearch::TermMatches(c.term, c.text, c.caseSensitive), c.expected);
}

// In "OverlappingPrefix", "aab" fails against "aaab" at offset 0 on the third letter and fits at
// offset 1, so a scan that jumped past the letters already compared would miss it. The accented
// cases show that folding is no fixed step: \xC9 and \xE9 lie 0x20 apart, \x8A and \x9A 0x10, \x9F
// and \xFF 0x60. \xD7 and \xF7 are also 0x20 apart and yet must not match.
INSTANTIATE_TEST_SUITE_P(Search, TermMatchesTest,
    testing::Values(TermCase { "OneWordFound", "blue", "a blue car", false, true },
        TermCase { "SpaceMeansOr", "red blue", "a blue car", false, true },
        TermCase { "TwoSpacesStillOr", "red  blue", "a blue car", false, true },
        TermCase { "NoWordFound", "red green", "a blue car", false, false },
        TermCase { "WordIsASubstring", "lu", "a blue car", false, true },
        TermCase { "EmptyTermNeverMatches", "", "anything", false, false },
        TermCase { "SpacesOnlyNeverMatch", "   ", "a b c", false, false },
        TermCase { "TrailingSpaceIgnored", "car ", "a blue car", false, true },
        TermCase { "IgnoringCase", "Idea", "BIG IDEA", false, true },
        TermCase { "CaseSensitiveRefuses", "Idea", "BIG IDEA", true, false },
        TermCase { "CaseSensitiveAccepts", "IDEA", "BIG IDEA", true, true },
        TermCase { "Latin1Letters", "\xC9T\xC9", "l'\xE9t\xE9", false, true },
        TermCase { "CaronPairs", "\x8A\x8C\x8E", "\x9A\x9C\x9E", false, true },
        TermCase { "YDiaeresis", "\x9F", "\xFF", false, true },
        TermCase { "MultiplicationSignIsNoLetter", "\xD7", "\xF7", false, false },
        TermCase { "RtfControlWordsAreText", "par", "{\\rtf1 hello\\par}", false, true },
        TermCase { "AtTheStart", "abc", "abcdef", true, true },
        TermCase { "AtTheEnd", "def", "abcdef", true, true },
        TermCase { "TheWholeText", "abcdef", "abcdef", true, true },
        TermCase { "LongerThanTheText", "abcdefg", "abcdef", true, false },
        TermCase { "OverlappingPrefix", "aab", "aaab", true, true },
        TermCase { "AfterNearMisses", "abd", "abcabcabd", true, true },
        TermCase { "OnlyNearMisses", "abx", "abcabcabd", true, false },
        TermCase { "OneLetter", "Z", "xyz", false, true },
        TermCase { "SkipsByTheFoldedByte", "ba", "xBa", false, true },
        TermCase { "FoldsInsideTheWord", "\xE9t\xE9", "l'\xC9T\xC9 dernier", false, true }),
    [](const auto &info) { return info.param.name; });

// ---- the kinds --------------------------------------------------------------------------------

/**
 * Two sheets, four notes (one on no sheet, one on both) and two attachments, with captions,
 * colours and texts chosen so that each criterion singles out a different set.
 */
struct SearchFixture
{
    TestProject p;
    // Members are initialised in the order they are declared, so the project exists before the
    // engine receives a pointer into it. Swapping the two lines would hand over the address of an
    // object not yet built.
    TContainerSearch engine { &p.c };

    SearchFixture()
    {
        // The number is the sheet's colour, which the colour cases look for: 100 picks Garden and
        // 200 picks Kitchen. The word "oven" stands in Kitchen's description and in no caption, so
        // finding it proves that the description was read.
        TSheetItem *garden = p.sheet("Garden", 100);
        TSheetItem *kitchen = p.sheet("Kitchen", 200, "{\\rtf1 the oven\\par}");
        // Arguments are caption, colour and RTF text. "sweet" is in the apple and pear texts and
        // "fast" in the car and pear texts, so asking for both leaves just the pear.
        TNoteItem *apple = p.note("Red apple", 1, "{\\rtf1 sweet fruit\\par}");
        TNoteItem *car = p.note("Blue car", 2, "{\\rtf1 fast\\par}");
        // This note is placed on no sheet. Both sheet captions contain an "e", so a sheet caption
        // search for "e" finds the other three notes and must leave this one out.
        p.note("BIG IDEA", 1, "{\\rtf1 think\\par}");
        TNoteItem *pear = p.note("Green pear", 3, "{\\rtf1 sweet and fast\\par}");
        p.place(apple, garden);
        p.place(car, kitchen);
        // On two sheets the pear has two positions that can match, yet the expected lists name it
        // once.
        p.place(pear, garden);
        p.place(pear, kitchen);
        // "Manual" is in this caption and "example" in the other attachment's target, so a search
        // that needs both finds neither attachment.
        p.attach(apple, "Manual", "/docs/manual.pdf");
        p.attach(car, "Site", "http://example.org/car");
    }
};

using Criteria = std::function<void(TContainerSearch &)>;

// One search and what the three searchable pools must show after it. An expected { "*" } means the
// pool was left unfiltered, and an empty list means it was filtered down to nothing.
struct KindCase
{
    const char *name;
    std::string kind;
    // Called on a new engine just before the search. What it doesn't set stays at the engine's
    // defaults, and several cases rely on these, such as "Idea" finding "BIG IDEA".
    Criteria criteria;
    Captions notes;
    Captions sheets;
    Captions attachments;
};

// Same purpose as the overload for TermCase: a failure shows the case's name.
void PrintTo(const KindCase &c, std::ostream *os)
{
    *os << c.name;
}

class SearchKindTest : public testing::TestWithParam<KindCase>
{
};

TEST_P(SearchKindTest, FindsExactlyTheMatches)
{
    const KindCase &c = GetParam();
    // A new project and engine for each case, so criteria and view order left by one search can't
    // influence the next.
    SearchFixture f;
    c.criteria(f.engine);
    f.engine.Search(c.kind);
    EXPECT_EQ(shown(f.p.c.Notes()), c.notes);
    EXPECT_EQ(shown(f.p.c.Sheets()), c.sheets);
    EXPECT_EQ(shown(f.p.c.Attachments()), c.attachments);
    // Positions, links and relations have to stay unfiltered whatever the kind, "Global" included,
    // so they are checked here and not in the table.
    EXPECT_FALSE(f.p.c.Positions().Filtered());
    EXPECT_FALSE(f.p.c.Links().Filtered());
    EXPECT_FALSE(f.p.c.Relations().Filtered());
}

/** Term 1 of a group, as the search window fills it from one box. */
Criteria noteCaption(std::string term, bool caseSensitive = false)
{
    // The captures are copies because the function runs after noteCaption has returned; a
    // reference to term would dangle by then.
    return [=](TContainerSearch &e) {
        e.SetNoteCaptionTerms(1, term);
        // Setting the term isn't enough: "NotesInactiveTermIgnored" leaves this call out and
        // expects the term to have no effect.
        e.SetNoteCaptionActive(1, true);
        e.SetNoteCaptionCase(caseSensitive);
    };
}
// k is the term slot, from 1 to 4. Combining two text criteria takes two different slots, since
// the second would otherwise overwrite the first.
Criteria noteText(std::string term, int k = 1)
{
    return [=](TContainerSearch &e) {
        e.SetNoteTextTerms(k, term);
        e.SetNoteTextActive(k, true);
    };
}
// Looks for the term in the captions of the sheets a note is placed on, not in the note itself.
Criteria noteSheet(std::string term, bool caseSensitive = false)
{
    return [=](TContainerSearch &e) {
        e.SetNoteSheetTerms(1, term);
        e.SetNoteSheetActive(1, true);
        e.SetNoteSheetCase(caseSensitive);
    };
}
// description decides whether the sheet's description is searched along with its caption. Case is
// left at the default, under which "kit" finds "Kitchen".
Criteria sheetCaption(std::string term, bool description)
{
    return [=](TContainerSearch &e) {
        e.SetSheetCaptionTerms(1, term);
        e.SetSheetCaptionActive(1, true);
        e.SetIncludeDescription(description);
    };
}
Criteria both(Criteria a, Criteria b)
{
    // Both functions act on the same engine, a first, so where they set the same value b's setting
    // stays.
    return [=](TContainerSearch &e) { a(e), b(e); };
}
/** The "Global" page: the four boxes go into every term group, one case box for all. */
Criteria global(std::vector<std::string> boxes, bool caseSensitive = false)
{
    // Missing boxes become empty strings, so the loop below can read four of them whatever the
    // caller passed. A fifth box would be dropped.
    boxes.resize(4);
    return [=](TContainerSearch &e) {
        for (int k = 1; k <= 4; ++k) {
            // Term slots count from 1 and the vector from 0, hence k - 1.
            const std::string &t = boxes[static_cast<size_t>(k - 1)];
            // An empty box switches its slot off in each of the six groups. With { "red", "apple"
            // }, slots 1 and 2 are on and slots 3 and 4 are off.
            const bool active = !t.empty();
            e.SetNoteCaptionTerms(k, t), e.SetNoteCaptionActive(k, active);
            e.SetNoteTextTerms(k, t), e.SetNoteTextActive(k, active);
            e.SetNoteSheetTerms(k, t), e.SetNoteSheetActive(k, active);
            e.SetSheetCaptionTerms(k, t), e.SetSheetCaptionActive(k, active);
            e.SetAttachCaptionTerms(k, t), e.SetAttachCaptionActive(k, active);
            e.SetAttachTargetTerms(k, t), e.SetAttachTargetActive(k, active);
        }
        e.SetNoteCaptionCase(caseSensitive), e.SetNoteTextCase(caseSensitive);
        e.SetNoteSheetCase(caseSensitive), e.SetSheetCaptionCase(caseSensitive);
        e.SetAttachCaptionCase(caseSensitive), e.SetAttachTargetCase(caseSensitive);
    };
}

// Despite its name this doesn't stand for a list of every item: it expects a pool that the search
// left unfiltered.
const Captions all { "*" };
const Captions none {};
// The notes in the order SearchFixture creates them. Expecting this list is stricter than
// expecting "*": the pool must be filtered and still show all four.
const Captions allNotes { "Red apple", "Blue car", "BIG IDEA", "Green pear" };

// In "GlobalBoxesAreAndedWordsOred" the boxes are "fruit fast" and "sweet". The apple's text has
// "fruit" and "sweet", the pear's has "fast" and "sweet", and the car's has "fast" but no "sweet",
// so apple and pear remain. With no criteria "Notes" shows all its notes while "Global" shows
// none. The last case spells the kind in lower case, and that must leave the pools unfiltered even
// though a term is active.
INSTANTIATE_TEST_SUITE_P(Search, SearchKindTest,
    testing::Values(
        // "Notes": term 1 of caption and sheet caption, all four text terms, two colours.
        KindCase { "NotesWithoutCriteria", "Notes", [](TContainerSearch &) {}, allNotes, all, all },
        KindCase { "NotesCaptionOrWords", "Notes", noteCaption("red blue"),
            { "Red apple", "Blue car" }, all, all },
        KindCase {
            "NotesCaptionIgnoringCase", "Notes", noteCaption("Idea"), { "BIG IDEA" }, all, all },
        KindCase {
            "NotesCaptionCaseSensitive", "Notes", noteCaption("Idea", true), none, all, all },
        KindCase { "NotesInactiveTermIgnored", "Notes",
            [](TContainerSearch &e) { e.SetNoteCaptionTerms(1, "zzz"); }, allNotes, all, all },
        KindCase { "NotesOnlyTermOneOfCaptionCounts", "Notes",
            [](TContainerSearch &e) {
                // "zzz" is in no caption, so if slot 2 counted for this kind the list would come
                // out empty instead of complete.
                e.SetNoteCaptionTerms(2, "zzz");
                e.SetNoteCaptionActive(2, true);
            },
            allNotes, all, all },
        KindCase { "NotesActiveEmptyTermPasses", "Notes", noteCaption(""), allNotes, all, all },
        KindCase { "NotesColor", "Notes",
            [](TContainerSearch &e) {
                e.SetNoteColor(1);
                e.SetNoteColorActive(true);
            },
            { "Red apple", "BIG IDEA" }, all, all },
        KindCase { "NotesCaptionAndColor", "Notes",
            both(noteCaption("apple idea car"),
                [](TContainerSearch &e) {
                    // The three words alone match apple, idea and car. The car has colour 2, so
                    // asking for colour 1 removes it.
                    e.SetNoteColor(1);
                    e.SetNoteColorActive(true);
                }),
            { "Red apple", "BIG IDEA" }, all, all },
        KindCase {
            "NotesText", "Notes", noteText("sweet"), { "Red apple", "Green pear" }, all, all },
        KindCase { "NotesTextTermsAreAnded", "Notes", both(noteText("sweet"), noteText("fast", 3)),
            { "Green pear" }, all, all },
        KindCase { "NotesTextFindsRtfControlWords", "Notes", noteText("par"), allNotes, all, all },
        KindCase { "NotesSheetColor", "Notes",
            [](TContainerSearch &e) {
                // Colour 200 is Kitchen's. The pear also lies on Garden with colour 100, and one
                // matching sheet is enough for it to be found.
                e.SetNoteSheetColor(200);
                e.SetNoteSheetColorActive(true);
            },
            { "Blue car", "Green pear" }, all, all },
        KindCase { "NotesSheetCaption", "Notes", noteSheet("GARDEN"), { "Red apple", "Green pear" },
            all, all },
        KindCase {
            "NotesSheetCaptionCaseSensitive", "Notes", noteSheet("garden", true), none, all, all },
        KindCase { "NotesSheetCaptionNeedsAPosition", "Notes", noteSheet("e"),
            { "Red apple", "Blue car", "Green pear" }, all, all },
        KindCase { "NotesSheetCaptionEmptyTermPasses", "Notes", noteSheet(""), allNotes, all, all },
        // "Sheets": the description only when included.
        KindCase { "SheetsCaption", "Sheets", sheetCaption("kit", false), all, { "Kitchen" }, all },
        KindCase {
            "SheetsDescriptionNotIncluded", "Sheets", sheetCaption("oven", false), all, none, all },
        KindCase { "SheetsDescriptionIncluded", "Sheets", sheetCaption("oven", true), all,
            { "Kitchen" }, all },
        KindCase { "SheetsColor", "Sheets",
            [](TContainerSearch &e) {
                e.SetSheetColor(100);
                e.SetSheetColorActive(true);
            },
            all, { "Garden" }, all },
        KindCase { "SheetsTermAndColor", "Sheets",
            both(sheetCaption("oven", true),
                [](TContainerSearch &e) {
                    // "oven" fits Kitchen and colour 100 fits Garden. No sheet meets both, which
                    // shows that the two criteria are and-ed.
                    e.SetSheetColor(100);
                    e.SetSheetColorActive(true);
                }),
            all, none, all },
        // "Attachments": caption and target, and-ed.
        KindCase { "AttachmentsCaption", "Attachments",
            [](TContainerSearch &e) {
                e.SetAttachCaptionTerms(1, "MAN");
                e.SetAttachCaptionActive(1, true);
            },
            all, all, { "Manual" } },
        KindCase { "AttachmentsTarget", "Attachments",
            [](TContainerSearch &e) {
                e.SetAttachTargetTerms(1, "example");
                e.SetAttachTargetActive(1, true);
            },
            all, all, { "Site" } },
        KindCase { "AttachmentsCaptionAndTarget", "Attachments",
            [](TContainerSearch &e) {
                // The first term fits just "Manual" and the second just the target of "Site", so
                // and-ing them leaves nothing; or-ing them would show both.
                e.SetAttachCaptionTerms(1, "man");
                e.SetAttachCaptionActive(1, true);
                e.SetAttachTargetTerms(1, "example");
                e.SetAttachTargetActive(1, true);
            },
            all, all, none },
        // "Global": groups or-ed, the four terms of a group and-ed.
        KindCase { "GlobalTwoBoxesInCaption", "Global", global({ "red", "apple" }), { "Red apple" },
            none, none },
        KindCase { "GlobalTwoBoxesInText", "Global", global({ "sweet", "fast" }), { "Green pear" },
            none, none },
        KindCase { "GlobalBoxesAreAndedWordsOred", "Global", global({ "fruit fast", "sweet" }),
            { "Red apple", "Green pear" }, none, none },
        KindCase { "GlobalSheetCaptionOfNotesEmptyTermsPass", "Global", global({ "garden" }),
            { "Red apple", "Green pear" }, { "Garden" }, none },
        KindCase { "GlobalAlwaysSearchesDescriptions", "Global", global({ "oven" }), none,
            { "Kitchen" }, none },
        KindCase { "GlobalAttachmentCaptionOrTarget", "Global", global({ "manual" }), none, none,
            { "Manual" } },
        KindCase {
            "GlobalAttachmentTarget", "Global", global({ "example" }), none, none, { "Site" } },
        KindCase { "GlobalCaseSensitive", "Global", global({ "idea" }, true), none, none, none },
        KindCase {
            "GlobalCaseInsensitive", "Global", global({ "idea" }), { "BIG IDEA" }, none, none },
        KindCase { "GlobalNothingInUseFindsNothing", "Global", [](TContainerSearch &) {}, none,
            none, none },
        KindCase { "GlobalColorCriteria", "Global",
            [](TContainerSearch &e) {
                // Colour 3 belongs to the pear and 200 to Kitchen. Neither colour applies to
                // attachments and no term is active, so that pool ends up filtered and empty.
                e.SetNoteColor(3);
                e.SetNoteColorActive(true);
                e.SetSheetColor(200);
                e.SetSheetColorActive(true);
            },
            { "Green pear" }, { "Kitchen" }, none },
        KindCase { "UnknownKindSearchesNothing", "notes", noteCaption("red"), all, all, all }),
    [](const auto &info) { return info.param.name; });

// ---- view order and Reset ---------------------------------------------------------------------

struct OrderFixture
{
    TestProject p;
    // Declared after the project for the same reason as in SearchFixture: it takes a pointer into
    // it.
    TContainerSearch engine { &p.c };

    // Each caption contains "n", so searching for "n" matches all six notes and lays the whole
    // order open.
    OrderFixture()
    {
        // Notes 0..5; "x" marks the first search's matches, "y" the second's.
        for (const char *caption : { "n0", "n1 y", "n2 x", "n3", "n4", "n5 x y" })
            p.note(caption);
    }
    // Reuses slot 1 of the same engine, so each call replaces the term before it while the order
    // left by earlier searches carries over. The slot is switched on again each time because Reset
    // switches it off.
    Captions search(const std::string &term)
    {
        engine.SetNoteCaptionTerms(1, term);
        engine.SetNoteCaptionActive(1, true);
        engine.Search("Notes");
        return shown(p.c.Notes());
    }
};

TEST(SearchOrder, EarlierMatchesKeepTheirPlaceAndNewOnesFollowInPoolOrder)
{
    OrderFixture f;
    EXPECT_EQ(f.search("x"), (Captions { "n2 x", "n5 x y" }));
    // "n5 x y" was in the previous view and stays in front; "n1 y" is new and follows, though it
    // comes first in the pool.
    EXPECT_EQ(f.search("y"), (Captions { "n5 x y", "n1 y" }));
    // The view before this one was n5, n1, so these lead and the rest follow in pool order. n2 was
    // found by the first search but missed by the second, and it has lost its place: just the
    // latest view counts.
    EXPECT_EQ(f.search("n"), (Captions { "n5 x y", "n1 y", "n0", "n2 x", "n3", "n4" }));
}

TEST(SearchOrder, ResetPutsTheNextSearchInPoolOrder)
{
    OrderFixture f;
    f.search("x");
    f.engine.Reset();
    // Without the Reset this would be n5 before n1, as in the test above.
    EXPECT_EQ(f.search("y"), (Captions { "n1 y", "n5 x y" }));
}

TEST(SearchOrder, ResetSwitchesCriteriaOffButKeepsTheirValues)
{
    TestProject p;
    TContainerSearch e(&p.c);
    // Slots and groups are mixed on purpose, with at least one active term in each of the six
    // groups, so a group that Reset skipped would show up below.
    e.SetNoteCaptionTerms(2, "two");
    e.SetNoteCaptionActive(2, true);
    e.SetNoteTextActive(4, true);
    e.SetNoteSheetActive(1, true);
    e.SetSheetCaptionActive(3, true);
    e.SetAttachCaptionActive(1, true);
    e.SetAttachTargetActive(2, true);
    e.SetNoteColorActive(true);
    e.SetNoteColor(5);
    e.SetNoteSheetColorActive(true);
    e.SetSheetColorActive(true);
    e.SetIncludeDescription(true);
    e.SetAttachTargetCase(true);
    e.Reset();
    for (int k = 1; k <= 4; ++k) {
        // One switch left on in any group makes the whole expression true, and the number printed
        // with the failure tells which slot it was.
        EXPECT_FALSE(e.NoteCaptionActive(k) || e.NoteTextActive(k) || e.NoteSheetActive(k)
            || e.SheetCaptionActive(k) || e.AttachCaptionActive(k) || e.AttachTargetActive(k))
            << k;
    }
    EXPECT_FALSE(e.NoteColorActive() || e.NoteSheetColorActive() || e.SheetColorActive());
    EXPECT_EQ(e.NoteCaptionTerms(2), "two");
    EXPECT_EQ(e.NoteColor(), 5);
    // The description and case options count as values, not as switches, so Reset leaves them on.
    EXPECT_TRUE(e.IncludeDescription());
    EXPECT_TRUE(e.AttachTargetCase());
}

TEST(SearchOrder, ASearchClearsTheFiltersOfEarlierOnes)
{
    SearchFixture f;
    // No criteria are set, so "Global" filters the pools down to nothing. That gives the next
    // search filters to clear.
    f.engine.Search("Global");
    EXPECT_TRUE(f.p.c.Sheets().Filtered());
    f.engine.Search("Notes");
    EXPECT_TRUE(f.p.c.Notes().Filtered());
    // "Notes" filters the notes alone, so the sheets and attachments must be back to unfiltered
    // and not still empty from the search before.
    EXPECT_FALSE(f.p.c.Sheets().Filtered());
    EXPECT_FALSE(f.p.c.Attachments().Filtered());
}

TEST(SearchOrder, AnEmptyProjectYieldsEmptyViews)
{
    TestProject p;
    TContainerSearch e(&p.c);
    e.Search("Global");
    EXPECT_EQ(p.c.NoteCount(), 0);
    // Having nothing to find must still leave the pool marked as filtered, which the count of 0
    // alone wouldn't show.
    EXPECT_TRUE(p.c.Notes().Filtered());
}

TEST(SearchCriteria, TermNumbersOutsideOneToFourAreRefused)
{
    TestProject p;
    TContainerSearch e(&p.c);
    // 0 and 5 are the nearest numbers on either side of the valid range, and a setter has to
    // refuse them just as the getter below refuses -1.
    EXPECT_THROW(e.SetNoteCaptionTerms(0, "x"), EIndexOutOfRange);
    EXPECT_THROW(e.SetAttachTargetActive(5, true), EIndexOutOfRange);
    EXPECT_THROW((void)e.NoteTextTerms(-1), EIndexOutOfRange);
}

} // namespace
