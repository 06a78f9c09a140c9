// The project container: creating and arranging items, links, aggregation notes, and opening,
// importing and saving whole projects.
#include "TempFolder.h"

#include "model/Container.h"
#include "model/Errors.h"
#include "model/ProjectFile.h"
#include "model/SaveLoad.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

// One object serves as observer, message sink and progress bar, and keeps the calls in the order
// they came. Both kinds of message go into one list, told apart by the prefix "message: " or
// "error: ".
struct RecordingHost : TItemAddedObserver, TMessageSink, TProgressIndicator
{
    std::vector<TPoolItem *> added;
    std::vector<std::string> messages;
    std::vector<std::string> progress;
    // Below the first real position, so -1 means that no progress has been reported.
    int position = -1;

    void RefreshNavigators(TPoolItem *item) override { added.push_back(item); }
    void ShowMessage(const std::string &text) override { messages.push_back("message: " + text); }
    void ShowErrorMessage(const std::string &text) override
    {
        messages.push_back("error: " + text);
    }
    void SetMinimum(int v) override { progress.push_back("min " + std::to_string(v)); }
    void SetMaximum(int v) override { progress.push_back("max " + std::to_string(v)); }
    // Recorded as a bare number, while the range calls carry a prefix: a range of 0 to 6 followed
    // by the start reads "min 0", "max 6", "0".
    void SetPosition(int v) override
    {
        position = v;
        progress.push_back(std::to_string(v));
    }
};

// A container whose observer and messages go to a recording host, with short builders for items.
// The progress bar is left unset; tests that check progress attach their own host.
struct Project
{
    TContainer c;
    RecordingHost host;

    Project()
    {
        c.Observer = &host;
        c.Messages = &host;
    }
    TSheetItem *sheet(
        const std::string &caption = "Sheet", int32_t width = 9999, int32_t height = 9999)
    {
        // The builders start from the default record, so fields that a test does not name keep
        // their default values.
        TSheet rec = DefaultSheet;
        rec.Caption = caption;
        rec.Width = width;
        rec.Height = height;
        return c.NewSheet(rec);
    }
    TNoteItem *note(const std::string &caption = "Note", int32_t width = 80)
    {
        TNote rec = DefaultNote;
        rec.Caption = caption;
        rec.Width = width;
        return c.NewNote(rec);
    }
    // Makes a note of kind 0 that stands for the given sheet. Caption and colour are copied once
    // here; later changes of the sheet reach the note through RefreshAggregationNotes. The note is
    // on no sheet until the caller places it.
    TNoteItem *aggregation(TSheetItem *of)
    {
        TNote rec = DefaultNote;
        rec.Kind = 0;
        rec.Sheet = of;
        rec.Caption = of->Caption();
        rec.Color = of->Color();
        return c.NewNote(rec);
    }
    TRelationItem *relation(const std::string &caption = "leads to")
    {
        TRelation rec = DefaultRelation;
        rec.Caption = caption;
        return c.NewRelation(rec);
    }
};

} // namespace

TEST(Container, StartsEmptyAsNonameInTheCurrentFolder)
{
    TContainer c;
    EXPECT_EQ(c.FileName, "Noname.brx");
    EXPECT_EQ(c.Folder, std::filesystem::current_path().string() + "/");
    EXPECT_FALSE(c.ShowGrid);
    EXPECT_EQ(c.NoteCount() + c.SheetCount() + c.RelationCount(), 0);
    EXPECT_FALSE(c.IsModified());
}

TEST(Container, CreatingItemsTellsTheObserverButNotForLinks)
{
    Project p;
    TSheetItem *s = p.sheet();
    TNoteItem *n = p.note();
    TRelationItem *r = p.relation();
    TAttachment att = DefaultAttachment;
    att.Note = n;
    TAttachItem *a = p.c.NewAttachment(att);
    // This creates a position, which is reported like the other items. The link made afterwards is
    // the one item absent from the expected list.
    p.c.PutNoteOnSheet(n, s);
    TPosItem *pos = p.c.PositionOf(n, s);
    p.c.CreateLink(n, n, s, r);
    EXPECT_EQ(p.host.added, (std::vector<TPoolItem *> { s, n, r, a, pos }));
    EXPECT_TRUE(p.c.IsModified());
}

struct ClampCase
{
    int32_t x, y, expectX, expectY;
};

class PlaceNoteClamp : public ::testing::TestWithParam<ClampCase>
{
};

TEST_P(PlaceNoteClamp, ClampsIntoTheSheet)
{
    Project p;
    // Unequal width and height give each axis its own limit, so mixing up x and y would show.
    TSheetItem *s = p.sheet("S", 9999, 5000);
    TNoteItem *n = p.note(); // 80 x 50
    EXPECT_TRUE(p.c.PlaceNote(n, s, GetParam().x, GetParam().y));
    TPosItem *pos = p.c.PositionOf(n, s);
    // ASSERT rather than EXPECT, as the next lines go through the pointer.
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(pos->X(), GetParam().expectX);
    EXPECT_EQ(pos->Y(), GetParam().expectY);
}

// With a note of 80 x 50 on a sheet of 9999 x 5000, x = 9919 just fits (9919 + 80 = 9999) and is
// kept. One more, 9920, is set to 9999 - 80 - 1 = 9918, one less than the largest position
// accepted. In the same way y = 4951 becomes 5000 - 50 - 1 = 4949. Negative values become 0.
INSTANTIATE_TEST_SUITE_P(Edges, PlaceNoteClamp,
    ::testing::Values(ClampCase { -5, -5, 0, 0 }, ClampCase { 9919, 4950, 9919, 4950 },
        ClampCase { 9920, 4951, 9918, 4949 }, ClampCase { 100000, 100000, 9918, 4949 },
        ClampCase { 10, 20, 10, 20 }));

TEST(Container, PlaceNoteMovesAnExistingPositionAndCreatesNone)
{
    Project p;
    TSheetItem *s = p.sheet();
    TNoteItem *n = p.note();
    // The result tells whether a position was created: true the first time, false when the note is
    // already on the sheet.
    ASSERT_TRUE(p.c.PutNoteOnSheet(n, s));
    EXPECT_FALSE(p.c.PutNoteOnSheet(n, s));
    EXPECT_EQ(p.c.PositionCount(), 1);
    // Being on a sheet and being placed there are two things: the position exists, but the note
    // counts as placed only once PlaceNote has given it coordinates.
    EXPECT_FALSE(n->IsPlacedOn(s));
    p.c.PlaceNote(n, s, 30, 40);
    p.c.PlaceNote(n, s, 50, 60);
    EXPECT_EQ(p.c.PositionCount(), 1);
    EXPECT_EQ(p.c.Position(0)->X(), 50);
    EXPECT_TRUE(n->IsPlacedOn(s));
}

TEST(Container, PositionOfAnswersTheLastOfSeveralPositions)
{
    Project p;
    TSheetItem *s = p.sheet();
    TSheetItem *other = p.sheet();
    TNoteItem *n = p.note();
    TPosition rec = DefaultPosition;
    rec.Note = n;
    rec.Sheet = s;
    // NewPosition does not look for an existing position of the same note and sheet, so duplicates
    // are possible and PositionOf has to choose one.
    p.c.NewPosition(rec);
    TPosItem *second = p.c.NewPosition(rec);
    EXPECT_EQ(p.c.PositionOf(n, s), second);
    EXPECT_EQ(p.c.PositionOf(n, other), nullptr);
}

// A request for new bounds, and whether it is to be taken over. When it is not, position and size
// must both stay as they were.
struct BoundsCase
{
    int32_t x, y, w, h;
    bool changes;
};

class NoteBounds : public ::testing::TestWithParam<BoundsCase>
{
};

TEST_P(NoteBounds, ChangeAllOrNothing)
{
    Project p;
    TSheetItem *s = p.sheet();
    TNoteItem *n = p.note();
    // The starting values 100, 100 and the default size of 80 x 50 are what a refused change must
    // leave behind.
    p.c.PlaceNote(n, s, 100, 100);
    const auto &c = GetParam();
    p.c.SetNoteBounds(c.x, c.y, c.w, c.h, n, s);
    TPosItem *pos = p.c.PositionOf(n, s);
    if (c.changes) {
        EXPECT_EQ(pos->X(), c.x);
        EXPECT_EQ(pos->Y(), c.y);
        EXPECT_EQ(n->Width(), c.w);
        EXPECT_EQ(n->Height(), c.h);
    } else {
        EXPECT_EQ(pos->X(), 100);
        EXPECT_EQ(pos->Y(), 100);
        EXPECT_EQ(n->Width(), 80);
        EXPECT_EQ(n->Height(), 50);
    }
}

// The smallest size accepted is 20 x 20 and the smallest position 0, 0. Each refused case breaks
// one limit by one, with 19 or -1, while its other three values are valid; that none of those is
// taken over shows the change is all or nothing.
INSTANTIATE_TEST_SUITE_P(Limits, NoteBounds,
    ::testing::Values(BoundsCase { 10, 20, 20, 20, true }, BoundsCase { 0, 0, 200, 150, true },
        BoundsCase { 10, 20, 19, 50, false }, BoundsCase { 10, 20, 50, 19, false },
        BoundsCase { -1, 20, 50, 50, false }, BoundsCase { 10, -1, 50, 50, false }));

TEST(Container, CreateLinkWithoutRelationTypesShowsTheMessage)
{
    Project p;
    TSheetItem *s = p.sheet();
    TNoteItem *a = p.note();
    // No relation is given and the project has none, so the call answers null and tells the user
    // instead of making a link without a relation.
    EXPECT_EQ(p.c.CreateLink(a, a, s, nullptr), nullptr);
    EXPECT_EQ(p.host.messages,
        (std::vector<std::string> { "message: There are no relation types available..." }));
    EXPECT_EQ(p.c.LinkCount(), 0);
}

TEST(Container, CreateLinkStartsTheHandlesInTheirQuadrants)
{
    Project p;
    TSheetItem *s = p.sheet();
    TNoteItem *a = p.note();
    TNoteItem *b = p.note();
    TRelationItem *r = p.relation();
    // Only the ranges are fixed: the first handle starts at 0 to 49 on both axes, the second at
    // -49 to 0. Many links are made to try the ranges, not exact values.
    for (int i = 0; i < 200; ++i) {
        TLinkItem *l = p.c.CreateLink(a, b, s, r);
        ASSERT_NE(l, nullptr);
        EXPECT_GE(l->Handle1X(), 0);
        EXPECT_LE(l->Handle1X(), 49);
        EXPECT_GE(l->Handle1Y(), 0);
        EXPECT_LE(l->Handle1Y(), 49);
        EXPECT_GE(l->Handle2X(), -49);
        EXPECT_LE(l->Handle2X(), 0);
        EXPECT_GE(l->Handle2Y(), -49);
        EXPECT_LE(l->Handle2Y(), 0);
        EXPECT_EQ(l->LineStyle(), 1);
        EXPECT_EQ(l->FromNote(), a);
        EXPECT_EQ(l->ToNote(), b);
    }
}

TEST(Container, ChangeLinkRelationKeepsTheLookOfTheLink)
{
    Project p;
    TSheetItem *s = p.sheet();
    TNoteItem *a = p.note();
    TNoteItem *b = p.note();
    TRelationItem *r1 = p.relation("one");
    TRelationItem *r2 = p.relation("two");
    TLinkItem *l = p.c.CreateLink(a, b, s, r1);
    l->SetLineColor(255);
    l->SetLineWidth(4);
    l->SetLineStyle(0);
    l->SetHandle1X(7);
    l->SetHandle2Y(-9);
    l->SetArrowStyle(3);
    // A second link after the first, so that the order of the pool shows below whether the changed
    // link kept its place.
    TLinkItem *other = p.c.CreateLink(b, a, s, r1);
    // With the relation it already has, the link itself comes back and nothing is replaced.
    EXPECT_EQ(p.c.ChangeLinkRelation(l, r1), l);

    // A different relation replaces the link: a new one with the same look is added at the end of
    // the pool and the old one leaves it. Callers must go on with the returned pointer, as l is no
    // longer in the project.
    TLinkItem *changed = p.c.ChangeLinkRelation(l, r2);
    EXPECT_EQ(changed->Relation(), r2);
    EXPECT_EQ(changed->LineColor(), 255);
    EXPECT_EQ(changed->LineWidth(), 4);
    EXPECT_EQ(changed->LineStyle(), 0);
    EXPECT_EQ(changed->Handle1X(), 7);
    EXPECT_EQ(changed->Handle2Y(), -9);
    EXPECT_EQ(changed->ArrowStyle(), 3);
    // The new link has not been through a file yet, so it carries -1 instead of an id.
    EXPECT_EQ(changed->Id(), -1);
    EXPECT_EQ(p.c.Links().AllItems(), (std::vector<TPoolItem *> { other, changed }));
    EXPECT_EQ(r1->LinkCount(), 1);
}

TEST(Container, LinkQueries)
{
    Project p;
    TSheetItem *s = p.sheet();
    TSheetItem *s2 = p.sheet();
    TNoteItem *a = p.note();
    TNoteItem *b = p.note();
    TRelationItem *r = p.relation();
    TRelationItem *r2 = p.relation("other");
    // LinkExists matches all four: direction, relation type and sheet as well as the two notes.
    // Each check below changes one of them.
    TLinkItem *l = p.c.CreateLink(a, b, s, r);
    EXPECT_TRUE(p.c.LinkExists(a, b, r, s));
    EXPECT_FALSE(p.c.LinkExists(b, a, r, s));
    EXPECT_FALSE(p.c.LinkExists(a, b, r2, s));
    EXPECT_FALSE(p.c.LinkExists(a, b, r, s2));
    EXPECT_TRUE(p.c.IsLinkOnSheet(l, s));
    EXPECT_FALSE(p.c.IsLinkOnSheet(l, s2));

    // Visibility does not depend on the sheet the link was made on, only on whether both its notes
    // are placed on the sheet asked about.
    EXPECT_FALSE(p.c.IsLinkVisibleOn(l, s2));
    p.c.PlaceNote(a, s2, 0, 0);
    p.c.PutNoteOnSheet(b, s2);
    EXPECT_FALSE(p.c.IsLinkVisibleOn(l, s2)); // b stands on s2 unplaced
    p.c.PlaceNote(b, s2, 200, 0);
    EXPECT_TRUE(p.c.IsLinkVisibleOn(l, s2)); // drawn on any sheet where both are placed
}

TEST(Container, FindLinkByIdAnswersTheLastLinkWithThatId)
{
    TempFolder dir;
    {
        Project p;
        TSheetItem *s = p.sheet();
        TNoteItem *a = p.note();
        TRelationItem *r = p.relation();
        p.c.CreateLink(a, a, s, r);
        p.c.CreateLink(a, a, s, r);
        p.c.Save(dir / "p.brx");
    }
    // Opened again to give the links ids: the two get 0 and 1, so 2 finds nothing.
    TContainer c;
    c.Open(dir / "p.brx");
    EXPECT_EQ(c.FindLinkById(1), c.Link(1));
    EXPECT_EQ(c.FindLinkById(2), nullptr);
    EXPECT_EQ(c.FindLinkById(-1), nullptr);
    TLink rec = DefaultLink;
    rec.Sheet = c.Sheet(0);
    rec.FromNote = rec.ToNote = c.Note(0);
    rec.Relation = c.Relation(0);
    // A link made in memory has the id -1, so looking for -1 finds nothing before this line and
    // the new link after it.
    TLinkItem *fresh = c.NewLink(rec);
    EXPECT_EQ(c.FindLinkById(-1), fresh);
}

TEST(Container, AggregatedLinksFollowTheAggregatedSheetsPositions)
{
    Project p;
    TSheetItem *inner = p.sheet("Inner");
    TSheetItem *outer = p.sheet("Outer");
    TRelationItem *r = p.relation();
    TNoteItem *i1 = p.note("i1");
    TNoteItem *i2 = p.note("i2");
    TNoteItem *o1 = p.note("o1");
    TNoteItem *unplaced = p.note("unplaced");
    p.c.PlaceNote(i1, inner, 0, 0);
    p.c.PlaceNote(i2, inner, 100, 0);
    p.c.PlaceNote(o1, outer, 0, 0);
    p.c.PutNoteOnSheet(unplaced, outer);
    TLinkItem *out1 = p.c.CreateLink(i1, o1, inner, r);
    // Made before in1 on purpose, so that the result below can be told from the order of creation.
    TLinkItem *in2 = p.c.CreateLink(o1, i2, outer, r);
    p.c.CreateLink(i1, unplaced, inner, r);
    p.c.CreateLink(i1, i2, inner, r); // neither end placed on outer
    TLinkItem *in1 = p.c.CreateLink(o1, i1, outer, r);

    TNoteItem *agg = p.aggregation(inner);
    // An aggregation note that is not placed on the sheet has no links to show there.
    EXPECT_TRUE(p.c.AggregatedLinks(agg, outer).empty()); // not on the sheet yet
    EXPECT_FALSE(p.c.HasAggregationOf(inner, outer));
    p.c.PlaceNote(agg, outer, 300, 300);
    EXPECT_TRUE(p.c.HasAggregationOf(inner, outer));
    EXPECT_FALSE(p.c.HasAggregationOf(outer, outer));
    // The order follows the positions on the inner sheet: first the links of i1, outgoing before
    // incoming, then those of i2. in2 therefore comes last although it is older than in1. The
    // sheet a link was made on plays no part, but its other end must be placed on the outer sheet,
    // which leaves out the link to the unplaced note and the one between i1 and i2.
    EXPECT_EQ(p.c.AggregatedLinks(agg, outer), (std::vector<TLinkItem *> { out1, in1, in2 }));
    EXPECT_TRUE(p.c.AggregatedLinks(o1, outer).empty()); // an ordinary note
}

TEST(Container, RefreshAggregationNotesFollowsAndDropsTheirSheets)
{
    Project p;
    TSheetItem *kept = p.sheet("Kept");
    TSheetItem *gone = p.sheet("Gone");
    TSheetItem *main = p.sheet("Main");
    TRelationItem *r = p.relation();
    TNoteItem *aggKept = p.aggregation(kept);
    TNoteItem *aggGone = p.aggregation(gone);
    TNoteItem *plain = p.note("plain");
    p.c.PlaceNote(aggKept, main, 0, 0);
    p.c.PlaceNote(aggGone, main, 100, 0);
    p.c.PlaceNote(plain, main, 200, 0);
    p.c.CreateLink(aggGone, plain, main, r);
    kept->SetCaption("Renamed");
    kept->SetColor(123);
    // Deleting a sheet only clears the pointer in its aggregation note; the note itself stays
    // until the next refresh.
    gone->Delete();
    EXPECT_EQ(aggGone->Sheet(), nullptr); // nothing may point at the freed sheet meanwhile
    EXPECT_EQ(aggKept->Sheet(), kept);
    // Clears the flags set while building, so that the checks below see only what the refresh
    // modified.
    p.c.SetModified(false);

    p.c.RefreshAggregationNotes();

    // The note without a sheet goes, and takes its position and its link with it: main keeps 2 of
    // 3 positions, and the only link is gone.
    EXPECT_FALSE(p.c.ContainsNote(aggGone));
    EXPECT_EQ(p.c.NoteCount(), 2);
    EXPECT_EQ(main->PositionCount(), 2);
    EXPECT_EQ(p.c.LinkCount(), 0);
    EXPECT_EQ(aggKept->Caption(), "Renamed");
    EXPECT_EQ(aggKept->Color(), 123);
    EXPECT_TRUE(aggKept->Modified());
    // A refresh must not mark ordinary notes as modified.
    EXPECT_FALSE(plain->Modified());
}

/** A navigator node whose renaming fails with the error it is given. */
struct FailingNavNode : TNavNode
{
    // Set by the test; expected to throw, so that the error comes out of the renaming of the node.
    std::function<void()> fail;
    void SetText(const std::string &) override { fail(); }
    void SetImageIndex(int, int) override { }
    void DeleteNode() override { }
};

TEST(Container, RefreshAggregationNotesDropsANoteThatCannotFollowButNotAFaultOfTheProgram)
{
    struct Case
    {
        const char *name;
        std::function<void()> fail;
        // True when the refresh is to deal with the error by removing the note, false when the
        // error must reach the caller and the note stay.
        bool dropped;
    };
    const Case cases[] = {
        { "in/out", [] { throw EInOutError("node gone"); }, true },
        { "index", [] { throw EIndexOutOfRange(7); }, true },
        { "convert", [] { throw EConvertError("not a number"); }, true },
        { "internal", [] { throw EInternalError("node misused"); }, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FailingNavNode node; // outlives the project that holds it
        node.fail = c.fail;
        Project p;
        TSheetItem *of = p.sheet("Of");
        TNoteItem *agg = p.aggregation(of);
        // Ties the failing node to the aggregation note, so the refresh runs into the error when
        // it passes the caption on to the navigator.
        p.c.NoteNodes().AddNode({ -1, -1, agg, &node });
        if (c.dropped) {
            p.c.RefreshAggregationNotes();
            EXPECT_FALSE(p.c.ContainsNote(agg));
        } else {
            // An internal error is a fault of the program and must not cost the user a note, so it
            // is passed on rather than handled by dropping the note.
            EXPECT_THROW(p.c.RefreshAggregationNotes(), EInternalError);
            EXPECT_TRUE(p.c.ContainsNote(agg));
        }
    }
}

TEST(Container, MissingLinkedCountAndWidthCountNeighboursOffTheSheet)
{
    Project p;
    TSheetItem *s = p.sheet();
    TSheetItem *other = p.sheet();
    TRelationItem *r = p.relation();
    TNoteItem *n = p.note("n");
    TNoteItem *here = p.note("here", 70);
    TNoteItem *away1 = p.note("away1", 100);
    TNoteItem *away2 = p.note("away2", 30);
    p.c.PlaceNote(n, s, 0, 0);
    p.c.PutNoteOnSheet(here, s); // unplaced counts as present
    p.c.CreateLink(n, here, other, r);
    p.c.CreateLink(n, away1, other, r);
    p.c.CreateLink(away2, n, other, r);
    p.c.CreateLink(away1, n, other, r);
    // Links are counted, not notes: away1 counts twice, once for each direction, and away2 once.
    // The neighbour that is on the sheet is left out, and it does not matter that the links were
    // made on another sheet.
    EXPECT_EQ(p.c.MissingLinkedCount(n, s), 3);
    EXPECT_EQ(p.c.MissingLinkedWidth(n, s), 30 + 100 + 100);

    // The sum would now be 30 - 500 - 500 = -970; the answer does not go below 0.
    away1->SetWidth(-500);
    EXPECT_EQ(p.c.MissingLinkedWidth(n, s), 0);
}

TEST(Container, CopyAttachmentTakesCaptionTargetAndDescriptionButNotTheKind)
{
    Project p;
    TNoteItem *a = p.note();
    TNoteItem *b = p.note();
    TAttachment rec = DefaultAttachment;
    rec.Note = a;
    rec.Caption = "Site";
    rec.Target = "https://example.org";
    rec.Description = "two\r\nlines";
    // Differs from the default on purpose: the copy comes out with kind 0, which shows that this
    // field is not carried over.
    rec.AttachKind = 1;
    TAttachItem *original = p.c.NewAttachment(rec);
    TAttachItem *copy = p.c.CopyAttachment(original, b);
    EXPECT_EQ(copy->Note(), b);
    EXPECT_EQ(copy->Caption(), "Site");
    EXPECT_EQ(copy->Target(), "https://example.org");
    EXPECT_EQ(copy->Description(), "two\r\nlines");
    EXPECT_EQ(copy->AttachKind(), 0);
    EXPECT_TRUE(p.c.ContainsAttachment(copy));
}

TEST(Container, FiltersAreClearedAndViewsResetOnEverySavedPool)
{
    Project p;
    p.note();
    p.sheet();
    p.c.Notes().SetFiltered(true);
    p.c.Sheets().SetFiltered(true);
    // NoteCount follows the filter: with filtering on and nothing chosen it is 0 although the note
    // exists. Resetting the views brings the note back.
    EXPECT_EQ(p.c.NoteCount(), 0);
    p.c.ResetViews();
    EXPECT_EQ(p.c.NoteCount(), 1);
    p.c.ClearFilters();
    EXPECT_FALSE(p.c.Notes().Filtered());
    EXPECT_FALSE(p.c.Sheets().Filtered());
}

namespace {

/** Two sheets, three notes (one an aggregation note of the second sheet), links, attachments. */
void buildSample(Project &p)
{
    // The file tests rely on the counts and the order here: 2 sheets, 3 notes, 1 relation, 4
    // positions, 1 link and 1 attachment. Items come back from a file in the order of creation, so
    // the aggregation note is note 2 and stands for sheet 1. A change here means changing the
    // expected indices there.
    TSheetItem *s0 = p.sheet("First");
    TSheetItem *s1 = p.sheet("Second");
    TRelationItem *r = p.relation("leads to");
    TNoteItem *a = p.note("A");
    TNoteItem *b = p.note("B");
    TNoteItem *agg = p.aggregation(s1);
    p.c.PlaceNote(a, s0, 10, 10);
    p.c.PlaceNote(b, s0, 200, 10);
    p.c.PlaceNote(agg, s0, 400, 10);
    p.c.PlaceNote(b, s1, 20, 20);
    p.c.CreateLink(a, b, s0, r);
    TAttachment att = DefaultAttachment;
    att.Note = b;
    att.Caption = "File";
    p.c.NewAttachment(att);
}

} // namespace

TEST(ContainerFiles, SaveAndOpenKeepEverythingAndClearTheModifiedFlags)
{
    TempFolder dir;
    std::string saved[6];
    {
        Project p;
        buildSample(p);
        p.c.Save(dir / "Ideas.brx");
        EXPECT_FALSE(p.c.IsModified());
        // Saving also makes the folder of the saved file the project's folder, with a slash at its
        // end.
        EXPECT_EQ(p.c.Folder, dir.path().string() + "/");
    }
    TContainer c;
    RecordingHost host;
    c.ProgressBar = &host;
    c.Open(dir / "Ideas.brx");
    // The position is set once before the first file and once after each of the six data files.
    EXPECT_EQ(host.progress,
        (std::vector<std::string> { "min 0", "max 6", "0", "1", "2", "3", "4", "5", "6" }));
    EXPECT_FALSE(c.IsModified());
    EXPECT_EQ(c.SheetCount(), 2);
    EXPECT_EQ(c.NoteCount(), 3);
    EXPECT_EQ(c.PositionCount(), 4);
    EXPECT_EQ(c.LinkCount(), 1);
    EXPECT_EQ(c.AttachmentCount(), 1);
    // References between items are pointers again after opening; this one leads from the
    // aggregation note to the second sheet.
    EXPECT_EQ(c.Note(2)->Sheet(), c.Sheet(1));
    EXPECT_EQ(c.Note(0)->Id(), 0);
    EXPECT_EQ(c.Note(2)->Id(), 2);
    EXPECT_EQ(c.Link(0)->FromNote(), c.Note(0));
    EXPECT_EQ(c.Attachment(0)->Note(), c.Note(1));
    EXPECT_TRUE(c.Note(1)->IsPlacedOn(c.Sheet(1)));

    // Saving what was opened writes the same bytes.
    const char *suffixes[] = { "_Sht", "_Not", "_Rel", "_Pos", "_Att", "_Lnk" };
    for (int i = 0; i < 6; ++i)
        saved[i] = readBytes(dir / (std::string("Ideas") + suffixes[i] + ".dat"));
    // Saved under a second name, so the first set of files stays as it was for the comparison.
    c.Save(dir / "Again.brx");
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(readBytes(dir / (std::string("Again") + suffixes[i] + ".dat")), saved[i])
            << suffixes[i];
    c.Note(0)->SetCaption("changed");
    EXPECT_TRUE(c.IsModified());
}

TEST(ContainerFiles, OpenStopsAtAMissingFileKeepingWhatWasRead)
{
    TempFolder dir;
    {
        Project p;
        buildSample(p);
        p.c.Save(dir / "p.brx");
    }
    std::filesystem::remove(dir / "p_Pos.dat");
    TContainer c;
    RecordingHost host;
    c.ProgressBar = &host;
    EXPECT_THROW(c.Open(dir / "p.brx"), EInOutError);
    // Sheets, notes and relations were read before the missing positions file, hence 3 of 6.
    // Nothing is rolled back: the items read so far stay in the container.
    EXPECT_EQ(host.position, 3);
    EXPECT_EQ(c.SheetCount(), 2);
    EXPECT_EQ(c.NoteCount(), 3);
    EXPECT_EQ(c.RelationCount(), 1);
    EXPECT_EQ(c.PositionCount(), 0);
    EXPECT_TRUE(c.IsModified()); // the final clearing did not happen
}

TEST(ContainerFiles, AFailedSaveLeavesTheProjectOnDiskAsItWas)
{
    TempFolder dir;
    Project p;
    buildSample(p);
    p.c.Save(dir / "p.brx");
    const std::string notesBefore = readBytes(dir / "p_Not.dat");
    const std::string sheetsBefore = readBytes(dir / "p_Sht.dat");

    p.c.Note(0)->SetCaption("unsaved change");
    // The links file is written after the notes file; make its temporary file impossible.
    std::filesystem::create_directory(dir / "p_Lnk.dat.saving");
    EXPECT_THROW(p.c.Save(dir / "p.brx"), EInOutError);
    // New data goes into files ending in ".saving" first and replaces the real ones only when all
    // of them could be written. That is why the notes file is untouched although its new version
    // came before the failure.
    EXPECT_EQ(readBytes(dir / "p_Not.dat"), notesBefore);
    EXPECT_EQ(readBytes(dir / "p_Sht.dat"), sheetsBefore);
    // Temporary files are removed after a failure too, so none is left beside the project.
    EXPECT_FALSE(std::filesystem::exists(dir / "p_Not.dat.saving"));
    EXPECT_FALSE(std::filesystem::exists(dir / "p_Att.dat.saving"));
    // Still modified, so the change is not taken for saved and the same container can be saved
    // again once the obstacle is gone.
    EXPECT_TRUE(p.c.IsModified());

    std::filesystem::remove(dir / "p_Lnk.dat.saving");
    p.c.Save(dir / "p.brx");
    TContainer reopened;
    reopened.Open(dir / "p.brx");
    EXPECT_EQ(reopened.Note(0)->Caption(), "unsaved change");
}

TEST(ContainerFiles, SaveCreatesAMissingFolderOneLevelDeep)
{
    TempFolder dir;
    const auto cwd = std::filesystem::current_path();
    Project p;
    buildSample(p);
    p.c.Save(dir / "new/p.brx");
    EXPECT_TRUE(std::filesystem::exists(dir / "new/p_Not.dat"));
    // Making one missing level is silent; the user is told only when it fails.
    EXPECT_TRUE(p.host.messages.empty());

    // Two levels are not made: the message comes first, then the save fails, whether or not the
    // project file is written with the data files.
    for (const std::string version : { "", "7.0" }) {
        p.host.messages.clear();
        // The save above cleared the modified flag. This sets it again, so the check below shows
        // that a failed save leaves it set.
        p.note("unsaved");
        EXPECT_THROW(p.c.Save(dir / "a/b/p.brx", version), EInOutError) << version;
        EXPECT_EQ(p.host.messages, (std::vector<std::string> { "error: Error Creating Directory" }))
            << version;
        EXPECT_TRUE(p.c.IsModified()) << version;
        EXPECT_FALSE(std::filesystem::exists(dir / "a")) << version;
    }
    std::filesystem::current_path(cwd);
}

TEST(ContainerFiles, ARelativePathIsSavedWhereItPoints)
{
    TempFolder dir;
    const auto cwd = std::filesystem::current_path();
    // Relative paths depend on the working directory, so the test moves into its own folder and
    // goes back at the end, before that folder is removed.
    std::filesystem::current_path(dir.path());
    std::filesystem::create_directory("sub");
    Project p;
    buildSample(p);
    p.c.Save("sub/rel.brx");
    EXPECT_TRUE(std::filesystem::exists(dir / "sub/rel_Not.dat"));
    // This folder would appear if the relative path were applied a second time from inside "sub".
    EXPECT_FALSE(std::filesystem::exists(dir / "sub/sub"));
    std::filesystem::current_path(cwd);
}

TEST(ContainerFiles, ImportAppendsWithShiftedReferences)
{
    TempFolder dir;
    {
        // The other project: 2 sheets, 3 notes; its aggregation note stands for its 2nd sheet.
        Project p;
        buildSample(p);
        p.c.Save(dir / "other.brx");
    }
    Project base;
    // The 5 sheets and 7 notes here, with the one relation below, are the amounts by which
    // imported references must shift. Different numbers make a reference shifted by the wrong
    // count show up.
    for (int i = 0; i < 5; ++i)
        base.sheet("base sheet");
    for (int i = 0; i < 7; ++i)
        base.note("base note");
    base.relation("base relation");
    RecordingHost progress;
    base.c.ProgressBar = &progress;
    base.c.Import(dir / "other.brx", base.c.ImportBase());

    EXPECT_FALSE(base.c.IsModified());
    EXPECT_EQ(progress.position, 6);
    EXPECT_EQ(base.c.SheetCount(), 7);
    EXPECT_EQ(base.c.NoteCount(), 10);
    // In its own file this was note 2 standing for sheet 1; behind 7 notes and 5 sheets it becomes
    // note 9 and sheet 6. Its id shifts along with it.
    TNoteItem *agg = base.c.Note(9);
    EXPECT_TRUE(agg->IsAggregation());
    EXPECT_EQ(agg->Sheet(), base.c.Sheet(6));
    EXPECT_EQ(agg->Id(), 9);
    TPosItem *first = base.c.Position(0);
    EXPECT_EQ(first->Note(), base.c.Note(7));
    EXPECT_EQ(first->Sheet(), base.c.Sheet(5));
    // The index in the item's record is shifted too, not only the pointer: 0 + 7 = 7.
    EXPECT_EQ(first->Data().NoteIndex, 7);
    EXPECT_EQ(base.c.Link(0)->Relation(), base.c.Relation(1));
    EXPECT_EQ(base.c.Attachment(0)->Note(), base.c.Note(8));
    // Importing also moves the project's folder to that of the imported file.
    EXPECT_EQ(base.c.Folder, dir.path().string() + "/");
}

TEST(ProjectFileKeys, GridDefaultsToYesAndWritingKeepsOtherKeys)
{
    TempFolder dir;
    const std::string path = dir / "p.brx";
    // The file does not exist yet; a missing file counts as grid on, and so does a file without
    // the key below.
    EXPECT_TRUE(ProjectFile::ReadShowGrid(path));
    writeBytes(path, "[Brix]\r\nVersion=5.0\r\nAuthor = me\r\n\r\n[Other]\r\nx=1\r\n");
    EXPECT_TRUE(ProjectFile::ReadShowGrid(path));
    ProjectFile::WriteKeys(path, "7.0");
    // The version is replaced where it stands, while the spaces around "=", the blank line and the
    // foreign section stay as they were. The missing section is added at the end with the grid
    // off, so the next read answers false.
    EXPECT_EQ(readBytes(path),
        "[Brix]\r\nVersion=7.0\r\nAuthor = me\r\n\r\n[Other]\r\nx=1\r\n[DEFAULTS]\r\nGrid=No\r\n");
    EXPECT_FALSE(ProjectFile::ReadShowGrid(path));
    // Section and key names are matched without regard to case.
    writeBytes(path, "[defaults]\r\ngrid=Yes\r\n");
    EXPECT_TRUE(ProjectFile::ReadShowGrid(path));

    ProjectFile::WriteFresh(dir / "x.brx", "6.0");
    EXPECT_EQ(readBytes(dir / "x.brx"), "[Brix]\r\nVersion=6.0\r\n[DEFAULTS]\r\nGrid=No\r\n");
}
