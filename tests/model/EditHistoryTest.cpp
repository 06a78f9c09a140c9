/*
 * Checks that the edits made through `c.Edits()` can be undone and redone exactly, by taking a
 * `ProjectState` with `stateOf` around them and comparing the states for equality. One group of
 * tests runs a table of single actions, each on a fresh fixture. A second makes a long random run
 * of actions and walks it back and forth. The rest pin down the rules around the history: the
 * modified flag, the limits, merging, failing actions, and changes made on the items directly
 * instead of through `Edits()`. The tests rely on that difference, since a direct setter adds no
 * step.
 */
#include "EditProject.h"
#include "model/Container.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

/** A small generated project, saved, and a second one on disk to import. */
struct EditTest : ::testing::Test
{
    // Declared first because the two paths are built from it and members are initialised in order
    // of declaration. It is also destroyed last, after the container.
    TempFolder folder;
    std::string path = folder / "Project.brx";
    std::string importPath = folder / "Other.brx";
    TContainer c;

    // The seed is fixed because the cases address items by index and expect captions such as "Note
    // 1", so the project has to come out alike on every run. The imported project is saved and
    // destroyed before `c` is filled; only its file remains.
    void SetUp() override
    {
        std::mt19937 random(7);
        {
            TContainer other;
            fillProject(other, random, 6, 2);
            other.Save(importPath);
        }
        fillProject(c, random, 24, 4);
    }
    // Finds the note whose deletion takes the most with it, counting links in, links out and
    // positions. Aggregation notes are skipped while searching, though note 0 is the starting
    // value whatever its kind. The comparison is strict, so the first of several equal notes wins.
    // At least one note must exist.
    TNoteItem *noteWithMost()
    {
        TNoteItem *best = c.Note(0);
        c.Notes().ForEach([&](TNoteItem *n) {
            if (!n->IsAggregation()
                && n->LinkInCount() + n->LinkOutCount() + n->PositionCount()
                    > best->LinkInCount() + best->LinkOutCount() + best->PositionCount())
                best = n;
        });
        return best;
    }
    // Returns the first note that has an attachment, or null when there is none. The cases use the
    // result directly, so the generated project must hold at least one attachment.
    TNoteItem *attachedNote()
    {
        for (int32_t i = 0; i < c.NoteCount(); ++i)
            if (c.Note(i)->AttachmentCount() > 0)
                return c.Note(i);
        return nullptr;
    }
};

// One row of the table. The functions take the fixture as an argument because the table is shared
// by all the tests and outlives each fixture. `setup` runs before the first state is taken, so
// what it does is not part of the step, and it has to work around `Edits()` to keep the step count
// at one.
struct StepCase
{
    const char *name;
    std::function<void(EditTest &)> step;
    const char *text; // the step's name, when the case checks it
    std::function<void(EditTest &)> setup = {};
};

TNote noteRecord(const std::string &caption)
{
    TNote rec = DefaultNote;
    rec.Caption = caption;
    return rec;
}

// The list is a local static, built once on the first call, so the returned reference stays valid
// for the rest of the run.
const std::vector<StepCase> &stepCases()
{
    static const std::vector<StepCase> cases = {
        { "NewNote", [](EditTest &t) { t.c.Edits().NewNote(noteRecord("Idea")); },
            "New Note \"Idea\"" },
        { "NewSheet",
            [](EditTest &t) {
                TSheet rec = DefaultSheet;
                rec.Caption = "Plan";
                t.c.Edits().NewSheet(rec);
            },
            "New Sheet \"Plan\"" },
        { "NewRelation", [](EditTest &t) { t.c.Edits().NewRelation(DefaultRelation); }, nullptr },
        { "NewAttachment",
            [](EditTest &t) {
                TAttachment rec = DefaultAttachment;
                rec.Note = t.c.Note(3);
                t.c.Edits().NewAttachment(rec);
            },
            nullptr },
        { "CopyAttachment",
            [](EditTest &t) {
                t.c.Edits().CopyAttachment(t.attachedNote()->Attachment(0), t.c.Note(5));
            },
            nullptr },
        { "CreateLinkWithLook",
            [](EditTest &t) {
                TLinkLook look;
                look.LineWidth = 3;
                look.LineColor = 255;
                t.c.Edits().CreateLink(
                    t.c.Note(1), t.c.Note(2), t.c.Sheet(0), t.c.Relation(1), &look);
            },
            "New Link" },
        { "PutNoteOnSheet",
            [](EditTest &t) {
                // The setup adds "Loose" directly on the container, so it is the last note and is
                // not on a sheet yet.
                t.c.Edits().PutNoteOnSheet(t.c.Note(t.c.NoteCount() - 1), t.c.Sheet(2));
            },
            "Place Note \"Loose\"", [](EditTest &t) { t.c.NewNote(noteRecord("Loose")); } },
        { "PlaceNewPosition",
            [](EditTest &t) {
                // As above the note comes from the setup and is the last one, but here it is
                // dropped at given coordinates.
                t.c.Edits().PlaceNote(t.c.Note(t.c.NoteCount() - 1), t.c.Sheet(1), 500, 600);
            },
            "Place Note \"Dropped\"", [](EditTest &t) { t.c.NewNote(noteRecord("Dropped")); } },
        { "MoveThreeNotes",
            [](EditTest &t) {
                TSheetItem *s = t.c.Sheet(0);
                std::vector<TNotePlacement> moves;
                // Gives the first three notes of the sheet the coordinates (0, 700), (40, 700) and
                // (80, 700). The sheet needs at least three positions for this.
                for (int32_t i = 0; i < 3; ++i)
                    moves.push_back({ s->Position(i)->Note(), 40 * i, 700 });
                t.c.Edits().PlaceNotes(s, moves);
            },
            "Move 3 Notes" },
        { "Resize",
            [](EditTest &t) {
                // Note and sheet are taken from one existing position, so the pair is known to
                // belong together.
                TPosItem *p = t.c.Sheet(0)->Position(0);
                t.c.Edits().SetNoteBounds(5, 6, 120, 90, p->Note(), p->Sheet());
            },
            nullptr },
        { "DeleteNoteWithCascade", [](EditTest &t) { t.c.Edits().Delete(t.noteWithMost()); },
            nullptr },
        { "DeleteSheet", [](EditTest &t) { t.c.Edits().Delete(t.c.Sheet(2)); },
            "Delete Sheet \"Plan\"", [](EditTest &t) { t.c.Sheet(2)->SetCaption("Plan"); } },
        { "DeleteAggregatedSheetAndRefresh",
            [](EditTest &t) {
                // The group turns both edits into one step and gives it its own name, which is why
                // the expected text lacks the sheet's caption. It closes at the end of the lambda,
                // before the test counts the steps.
                TEditGroup group(t.c.History(), "Delete Sheet");
                t.c.Edits().Delete(t.c.Sheet(1));
                t.c.Edits().RefreshAggregationNotes();
            },
            "Delete Sheet" },
        { "DeleteNotesOfASearchView",
            [](EditTest &t) {
                TPoolItem *items[] = { t.c.Note(5), t.c.Note(3), t.c.Note(8) };
                t.c.Edits().Delete(items);
            },
            nullptr,
            [](EditTest &t) {
                // The search engine's view: some notes hidden, the others in a new order.
                t.c.Notes().HideFromView(t.c.Note(3));
                t.c.Notes().HideFromView(t.c.Note(5));
                t.c.Notes().ShowInView(5);
            } },
        { "DeletePosition", [](EditTest &t) { t.c.Edits().Delete(t.c.Position(4)); }, nullptr },
        { "DeleteLink", [](EditTest &t) { t.c.Edits().Delete(t.c.Link(7)); }, "Delete Link" },
        { "DeleteAttachment",
            [](EditTest &t) { t.c.Edits().Delete(t.attachedNote()->Attachment(0)); }, nullptr },
        { "DeleteRelationType", [](EditTest &t) { t.c.Edits().Delete(t.c.Relation(0)); },
            "Delete Relation Type \"leads to\"" },
        { "DeleteThreeNotes",
            [](EditTest &t) {
                // Items of one kind are counted by that kind in the step's name; the mixed list
                // below is counted as "Items". The indexes are out of order on purpose of
                // coverage: undo has to restore the original order, not that of the list.
                TPoolItem *items[] = { t.c.Note(2), t.c.Note(9), t.c.Note(4) };
                t.c.Edits().Delete(items);
            },
            "Delete 3 Notes" },
        { "DeleteMixed",
            [](EditTest &t) {
                // Two links, one note and one sheet make the 4 of the expected text. The name
                // counts the items passed in, whatever else goes with them.
                TPoolItem *items[] = { t.c.Link(3), t.c.Note(9), t.c.Sheet(3), t.c.Link(0) };
                t.c.Edits().Delete(items);
            },
            "Delete 4 Items" },
        { "ChangeLinkRelation",
            [](EditTest &t) {
                TLinkItem *link = t.c.Link(5);
                // Chooses a relation the link does not have: relation 0 when it already uses
                // relation 2, otherwise relation 2. Setting the present one would change nothing,
                // and the test rejects a step without effect.
                TRelationItem *other
                    = link->Relation() == t.c.Relation(2) ? t.c.Relation(0) : t.c.Relation(2);
                t.c.Edits().ChangeLinkRelation(link, other);
            },
            nullptr },
        { "LinkLook",
            [](EditTest &t) {
                t.c.Edits().SetLinkLook(t.c.Link(1), { 3, 0x123456, 4 });
            },
            nullptr },
        { "LinkHandleDrag",
            [](EditTest &t) {
                // Five calls in a row, as during a drag, ending at (4, -4, 8, 7). They must merge
                // into one step whose undo returns to the handles before the first call.
                for (int32_t d = 0; d < 5; ++d)
                    t.c.Edits().SetLinkHandles(t.c.Link(2), d, -d, 2 * d, 7);
            },
            "Move Link Handle" },
        { "LinkCurve", [](EditTest &t) { t.c.Edits().SetLinkStyle(t.c.Link(2), 0); },
            "Curve Link" },
        { "RenameNote", [](EditTest &t) { t.c.Edits().Rename(t.c.Note(1), "Renamed"); },
            "Rename Note \"Note 1\"" },
        { "RenameSheet", [](EditTest &t) { t.c.Edits().Rename(t.c.Sheet(1), "Renamed"); },
            nullptr },
        { "RenameAttachment",
            [](EditTest &t) { t.c.Edits().Rename(t.attachedNote()->Attachment(0), "Renamed"); },
            nullptr },
        { "RenameRelationType", [](EditTest &t) { t.c.Edits().Rename(t.c.Relation(1), "x"); },
            nullptr },
        { "NoteColour", [](EditTest &t) { t.c.Edits().SetNoteColor(t.c.Note(0), 0x112233); },
            nullptr },
        { "NoteSize", [](EditTest &t) { t.c.Edits().SetNoteSize(t.c.Note(0), 200, 30); }, nullptr },
        { "NotePicture",
            [](EditTest &t) { t.c.Edits().SetNotePicture(t.c.Note(0), "picture.png"); }, nullptr },
        { "NoteLogo", [](EditTest &t) { t.c.Edits().SetNoteLogo(t.c.Note(0), "logo.gif", 4); },
            nullptr },
        { "NoteTextEdits",
            [](EditTest &t) {
                // Two edits of the same note's text have to merge, since the test allows one step
                // per case.
                t.c.Edits().SetNoteText(t.c.Note(0), "{\\rtf1 a}");
                t.c.Edits().SetNoteText(t.c.Note(0), "{\\rtf1 ab}");
            },
            nullptr },
        { "SheetColour", [](EditTest &t) { t.c.Edits().SetSheetColor(t.c.Sheet(0), 0x00AA00); },
            nullptr },
        { "SheetSize", [](EditTest &t) { t.c.Edits().SetSheetSize(t.c.Sheet(0), 3000, 2000); },
            nullptr },
        { "SheetDescription",
            [](EditTest &t) { t.c.Edits().SetSheetDescription(t.c.Sheet(0), "{\\rtf1 d}"); },
            nullptr },
        { "AttachmentTarget",
            [](EditTest &t) {
                t.c.Edits().SetAttachmentTarget(
                    t.attachedNote()->Attachment(0), "https://example.org", 1);
            },
            nullptr },
        { "RefreshAggregationNotes", [](EditTest &t) { t.c.Edits().RefreshAggregationNotes(); },
            nullptr, [](EditTest &t) { t.c.Sheet(1)->SetCaption("Other caption"); } },
        { "Import", [](EditTest &t) { t.c.Edits().Import(t.importPath, t.c.ImportBase()); },
            "Import" },
    };
    return cases;
}

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages
// instead of the raw bytes of the struct.
void PrintTo(const StepCase &step, std::ostream *out)
{
    *out << step.name;
}

struct EveryStep : EditTest, ::testing::WithParamInterface<StepCase>
{
};

// Runs one row of the table: setup, state before, step, state after, then undo and redo against
// those two states.
TEST_P(EveryStep, UndoWritesTheBytesOfBeforeAndRedoThoseOfAfter)
{
    const StepCase &step = GetParam();
    if (step.setup)
        step.setup(*this);
    const ProjectState before = stateOf(c, path);
    step.step(*this);
    // Fatal, because with no step or with several, a single undo could not be expected to reach
    // `before`.
    ASSERT_EQ(c.History().Count(), 1u) << step.name << ": one step per action";
    if (step.text) {
        EXPECT_EQ(c.History().UndoText(), step.text);
    }

    const ProjectState after = stateOf(c, path);
    // Without this a step that did nothing would pass all the comparisons below.
    ASSERT_NE(before, after) << step.name << ": the step changed nothing";
    // The second round starts from what the first redo left, so it catches an undo or redo that
    // restores the project once but spoils the data it needs the next time.
    for (int round = 0; round < 2; ++round) {
        c.History().Undo();
        EXPECT_EQ(stateOf(c, path), before) << step.name << " undone, round " << round;
        c.History().Redo();
        EXPECT_EQ(stateOf(c, path), after) << step.name << " redone, round " << round;
    }
}

// The row's name becomes part of the test's name, so names must be unique and consist of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Steps, EveryStep, ::testing::ValuesIn(stepCases()),
    [](const ::testing::TestParamInfo<StepCase> &info) { return std::string(info.param.name); });

} // namespace

namespace {

/** One action of a random kind with random arguments, as a window could make it. */
void randomAction(TContainer &c, std::mt19937 &random, const std::string &importPath)
{
    // Returns a number from 0 to n - 1. `n` must be above zero, as the remainder by zero is
    // undefined; the count checks before many of the calls are there for this.
    auto pick
        = [&](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
    auto anyNote = [&] { return c.Note(pick(c.NoteCount())); };
    auto anySheet = [&] { return c.Sheet(pick(c.SheetCount())); };
    TProjectEdits &edits = c.Edits();
    const int kind = pick(36);
    // With at least three notes and two sheets guaranteed past the early return, `anyNote` and
    // `anySheet` can be used there without further checks.
    const bool haveNotes = c.NoteCount() > 2;
    const bool haveSheets = c.SheetCount() > 1;
    // One action, one step, named by its kind for the failure message.
    TEditGroup group(c.History(), "kind " + std::to_string(kind));
    // Kinds 0 to 3 create something, and so does every other kind while the project is too small.
    // This lets the run recover after deletions have nearly emptied the project.
    if (!haveNotes || !haveSheets || kind < 4) {
        // The draw comes first, so it is made even when the missing sheets decide the outcome. The
        // note branch is reached only when there are sheets to place the note on.
        if (pick(2) == 0 || !haveSheets) {
            TSheet rec = DefaultSheet;
            rec.Caption = "Sheet r" + std::to_string(pick(1000));
            edits.NewSheet(rec);
        } else {
            TNote rec = DefaultNote;
            rec.Caption = "Note r" + std::to_string(pick(1000));
            TNoteItem *note = edits.NewNote(rec);
            edits.PlaceNote(note, anySheet(), pick(3000), pick(3000));
        }
        return;
    }
    switch (kind) {
    case 4:
        edits.NewRelation(DefaultRelation);
        break;
    case 5: {
        TAttachment rec = DefaultAttachment;
        rec.Note = anyNote();
        edits.NewAttachment(rec);
        break;
    }
    case 6:
        if (c.AttachmentCount() > 0)
            edits.CopyAttachment(c.Attachment(pick(c.AttachmentCount())), anyNote());
        break;
    case 7:
    case 8:
        if (c.RelationCount() > 0) {
            // The draws give 0 to 3, 0 to 0xFFFFFE and 1 to 4. Inside braces they are made from
            // left to right.
            TLinkLook look { uint8_t(pick(4)), pick(0xFFFFFF), 1 + pick(4) };
            // The order in which function arguments are evaluated is left to the compiler, so the
            // same seed can lead to different actions on another one. Both ends may be the same
            // note, and half of the links are created without a look.
            edits.CreateLink(anyNote(), anyNote(), anySheet(), c.Relation(pick(c.RelationCount())),
                pick(2) ? &look : nullptr);
        }
        break;
    case 9: {
        // Both draws may give the same note, so duplicates in the list are covered too.
        std::vector<TNoteItem *> notes = { anyNote(), anyNote() };
        edits.PutNotesOnSheet(notes, anySheet());
        break;
    }
    case 10: {
        TSheetItem *sheet = anySheet();
        std::vector<TNotePlacement> moves;
        // Coordinates run from -100 to 3899, so negative ones occur, and a note can appear more
        // than once with different targets.
        for (int i = 0; i < 3; ++i)
            moves.push_back({ anyNote(), pick(4000) - 100, pick(4000) - 100 });
        edits.PlaceNotes(sheet, moves);
        break;
    }
    case 11:
        if (c.PositionCount() > 0) {
            TPosItem *pos = c.Position(pick(c.PositionCount()));
            edits.SetNoteBounds(
                pick(500), pick(500), 20 + pick(200), 20 + pick(100), pos->Note(), pos->Sheet());
        }
        break;
    case 12:
        edits.Delete(anyNote());
        break;
    case 13:
        // The refresh runs for about half of the deletions and belongs to the same step through
        // the group above.
        edits.Delete(anySheet());
        if (pick(2))
            edits.RefreshAggregationNotes();
        break;
    case 14:
        if (c.PositionCount() > 0)
            edits.Delete(c.Position(pick(c.PositionCount())));
        break;
    case 15:
        if (c.LinkCount() > 0)
            edits.Delete(c.Link(pick(c.LinkCount())));
        break;
    case 16:
        if (c.AttachmentCount() > 0)
            edits.Delete(c.Attachment(pick(c.AttachmentCount())));
        break;
    case 17:
        // Keeps at least one relation, and deletes in only about a third of the cases where there
        // are more.
        if (c.RelationCount() > 1 && pick(3) == 0)
            edits.Delete(c.Relation(pick(c.RelationCount())));
        break;
    case 18: {
        // The list may name the same note twice, or a link that already goes with one of the
        // deleted items. The deletion and its undo have to cope with such overlaps.
        std::vector<TPoolItem *> items = { anyNote(), anySheet() };
        if (c.LinkCount() > 0)
            items.push_back(c.Link(pick(c.LinkCount())));
        items.push_back(anyNote());
        edits.Delete(items);
        break;
    }
    case 19:
        if (c.LinkCount() > 0 && c.RelationCount() > 0)
            edits.ChangeLinkRelation(
                c.Link(pick(c.LinkCount())), c.Relation(pick(c.RelationCount())));
        break;
    case 20:
        if (c.LinkCount() > 0)
            edits.SetLinkLook(c.Link(pick(c.LinkCount())), { uint8_t(pick(4)), pick(99), pick(5) });
        break;
    case 21:
        if (c.LinkCount() > 0)
            edits.SetLinkHandles(
                c.Link(pick(c.LinkCount())), pick(99), pick(99), -pick(99), pick(9));
        break;
    case 22:
        if (c.LinkCount() > 0)
            edits.SetLinkStyle(c.Link(pick(c.LinkCount())), pick(2));
        break;
    case 23:
        // The cast is needed because the two branches have different pointer types, and the
        // conditional operator cannot find their common base by itself.
        edits.Rename(pick(2) ? static_cast<TPoolItem *>(anyNote()) : anySheet(),
            "Renamed " + std::to_string(pick(100)));
        break;
    case 24:
        edits.SetNoteColor(anyNote(), pick(0xFFFFFF));
        break;
    case 25:
        edits.SetNoteSize(anyNote(), 20 + pick(200), 20 + pick(200));
        break;
    case 26:
        edits.SetNotePicture(anyNote(), "p" + std::to_string(pick(9)) + ".png");
        break;
    case 27:
        edits.SetNoteLogo(anyNote(), "l.gif", pick(9));
        break;
    case 28:
        edits.SetNoteText(anyNote(), "{\\rtf1 " + std::to_string(pick(1000)) + "}");
        break;
    case 29:
        edits.SetSheetColor(anySheet(), pick(0xFFFFFF));
        break;
    case 30:
        edits.SetSheetSize(anySheet(), 1000 + pick(9000), 1000 + pick(9000));
        break;
    case 31:
        edits.SetSheetDescription(anySheet(), "{\\rtf1 s" + std::to_string(pick(99)) + "}");
        break;
    case 32:
        if (c.AttachmentCount() > 0)
            edits.SetAttachmentTarget(
                c.Attachment(pick(c.AttachmentCount())), "t", uint8_t(pick(2)));
        break;
    case 33: {
        // Makes a note that refers to a sheet and starts with that sheet's caption. It may be
        // placed on the very sheet it refers to.
        TSheetItem *aggregated = anySheet();
        TNote rec = DefaultNote;
        rec.Kind = 0;
        rec.Sheet = aggregated;
        rec.Caption = aggregated->Caption();
        edits.PlaceNote(edits.NewNote(rec), anySheet(), pick(900), pick(900));
        break;
    }
    case 34:
        edits.RefreshAggregationNotes();
        break;
    default:
        // Only kind 35 gets here, and one in eight of its draws imports, so an import comes about
        // once in 288 actions. That keeps the project from growing quickly.
        if (pick(8) == 0)
            edits.Import(importPath, c.ImportBase());
        else
            edits.Rename(anySheet(), "Plan " + std::to_string(pick(9)));
        break;
    }
}

// Records the state after each step of a random run, then undoes all the steps and redoes them,
// comparing at every stop. The seed is in the failure message so that a run can be repeated.
TEST_F(EditTest, FiveHundredRandomStepsUndoneAndRedoneRestoreEveryState)
{
    constexpr uint32_t kSeed = 20261219;
    constexpr size_t kSteps = 500;
    std::mt19937 random(kSeed);
    // Leaves room for 510 steps and 2^40 bytes, so that no old step is dropped. Otherwise the
    // history's index would no longer match the index into `states`.
    c.History().SetLimits(kSteps + 10, size_t(1) << 40);
    // `states[i]` is the project with i steps applied, and `states[0]` is the start.
    std::vector<ProjectState> states { stateOf(c, path) };
    // The attempts are limited separately because an action may add no step; the assertion after
    // the loop tells whether 5000 were enough.
    for (int attempt = 0; c.History().Index() < kSteps && attempt < 5000; ++attempt) {
        randomAction(c, random, importPath);
        // When the index goes from 12 to 13, the list grows to 14 entries and the new last one is
        // filled. When the index stays, the last entry is overwritten, which is also right if an
        // action was merged into the step before.
        states.resize(c.History().Index() + 1);
        states.back() = stateOf(c, path);
    }
    ASSERT_EQ(c.History().Index(), kSteps);
    for (size_t i = kSteps; i > 0; --i) {
        // Read before the undo, since afterwards the text is that of the next older step.
        const std::string text = c.History().UndoText();
        c.History().Undo();
        // With BRIX_DUMP set, both states are written out for comparison before the assertion
        // below ends the test. The variable is tested first, so normal runs skip the additional
        // `stateOf` call.
        if (getenv("BRIX_DUMP") && !(stateOf(c, path) == states[i - 1])) {
            writeBytes("/tmp/x/got", stateOf(c, path).files + stateOf(c, path).lists);
            writeBytes("/tmp/x/want", states[i - 1].files + states[i - 1].lists);
        }
        ASSERT_EQ(stateOf(c, path), states[i - 1])
            << "seed " << kSeed << ": undoing step " << i << " (" << text << ")";
    }
    for (size_t i = 1; i <= kSteps; ++i) {
        const std::string text = c.History().RedoText();
        c.History().Redo();
        ASSERT_EQ(stateOf(c, path), states[i])
            << "seed " << kSeed << ": redoing step " << i << " (" << text << ")";
    }
}

} // namespace

namespace {

// The flag follows the place of the last save in the history: it is clear only there, whether that
// place is reached by undo or by redo.
TEST_F(EditTest, UndoingBackToTheSavedStateClearsModifiedAndAnyOtherStepSetsIt)
{
    c.Save(path);
    TNoteItem *note = c.Note(0);
    c.Edits().SetNoteColor(note, 1);
    EXPECT_TRUE(c.IsModified());
    c.History().Undo();
    EXPECT_FALSE(c.IsModified());
    c.History().Redo();
    EXPECT_TRUE(c.IsModified());
    // Saving with the step applied moves the saved place behind it, so now undo is what modifies
    // the project.
    c.Save(path);
    c.History().Undo();
    EXPECT_TRUE(c.IsModified());
    c.History().Redo();
    EXPECT_FALSE(c.IsModified());
    // A new branch leaves the saved state behind for good.
    c.History().Undo();
    // This step replaces the undone one that led to the saved state, so neither undo nor redo can
    // get there again.
    c.Edits().SetNoteColor(note, 2);
    c.History().Undo();
    EXPECT_TRUE(c.IsModified());

    // So does a change made around the layer, which no undo takes back.
    c.Save(path);
    c.Edits().SetNoteColor(note, 3);
    c.Sheet(0)->SetZoom(120);
    c.History().Undo();
    EXPECT_TRUE(c.IsModified());
}

TEST_F(EditTest, AZoomIsNoStepAndKeepsTheSavedStateReachable)
{
    TSheetItem *sheet = c.Sheet(0);
    const int32_t zoom = sheet->Zoom();
    // The test needs a zoom that really changes.
    ASSERT_NE(zoom, 140);
    c.Edits().SetSheetColor(sheet, 0x0000AA);
    // Taking a state also saves the project to `path`, so the saved place is now after the colour
    // step, with the old zoom. The checks of the flag below depend on this.
    const ProjectState colored = stateOf(c, path);
    c.Edits().SetSheetZoom(sheet, 140);
    EXPECT_TRUE(c.IsModified());
    EXPECT_EQ(c.History().Count(), 1u) << "the zoom is no step";
    EXPECT_EQ(c.History().UndoText(), "Change Colour of Sheet \"" + sheet->Caption() + "\"");

    // Undoing the colour keeps the zoom: it is the window's view, not part of the step.
    c.History().Undo();
    EXPECT_EQ(sheet->Zoom(), 140);
    EXPECT_TRUE(c.IsModified()) << "back at the saved steps, but the file has the old zoom";
    c.History().Redo();
    EXPECT_TRUE(c.IsModified());
    EXPECT_EQ(sheet->Zoom(), 140);
    c.Edits().SetSheetZoom(sheet, zoom);
    EXPECT_EQ(stateOf(c, path), colored) << "back at the old zoom, the bytes are the saved ones";

    // The saved state stays reachable: after a save at this zoom, undo and redo find it again.
    c.Edits().SetSheetZoom(sheet, 60);
    // This call is the save at zoom 60, so it has to come before the flag is checked.
    const ProjectState zoomed = stateOf(c, path);
    EXPECT_FALSE(c.IsModified());
    c.History().Undo();
    EXPECT_TRUE(c.IsModified());
    EXPECT_EQ(sheet->Zoom(), 60);
    c.History().Redo();
    EXPECT_FALSE(c.IsModified());
    EXPECT_EQ(stateOf(c, path), zoomed);
    // The same zoom again changes nothing.
    c.Edits().SetSheetZoom(sheet, 60);
    EXPECT_FALSE(c.IsModified());
}

TEST_F(EditTest, ACommitOfUnchangedValuesLeavesASavedProjectUnmodified)
{
    // A property window committing fields nobody touched runs the setters with the values the
    // items already hold: no step, and nothing for the close question to ask about.
    c.Edits().RefreshAggregationNotes(); // the fixture's aggregation notes in step with sheets
    c.Save(path);
    // Counted after the refresh, which may itself have added a step.
    const auto steps = c.History().Count();
    TSheetItem *sheet = c.Sheet(0);
    TNoteItem *note = c.Note(0);
    c.Edits().SetSheetColor(sheet, sheet->Color());
    c.Edits().SetSheetSize(sheet, sheet->Width(), sheet->Height());
    c.Edits().SetNoteColor(note, note->Color());
    c.Edits().RefreshAggregationNotes();
    EXPECT_FALSE(c.IsModified()) << c.History().UndoText();
    EXPECT_EQ(c.History().Count(), steps) << c.History().UndoText();

    // An item already changed before stays changed.
    c.Edits().SetNoteColor(note, note->Color() ^ 1);
    // The line before flips the lowest bit, so the colour certainly differs. Setting the current
    // colour again must then leave the flag as it is, not clear it.
    c.Edits().SetNoteColor(note, note->Color());
    EXPECT_TRUE(c.IsModified());
}

TEST_F(EditTest, ACopyWrittenElsewhereLeavesTheSavedStateWhereItWas)
{
    TNoteItem *note = c.Note(0);
    c.Save(path);
    c.Edits().SetNoteColor(note, 1);
    // Taken before the copy is written, because `Save` moves the saved place whatever path it is
    // given. `SetModified` and `RestoreSavedMark` then put back what it changed.
    const auto mark = c.History().SavedMark();
    c.Save(path + ".copy.brx"); // a backup: the project on disk is still the one before the step
    c.SetModified(true);
    c.History().RestoreSavedMark(mark);
    c.History().Undo();
    EXPECT_FALSE(c.IsModified());
    c.History().Redo();
    EXPECT_TRUE(c.IsModified());

    // A change around the layer before the copy keeps every state away from the saved one.
    c.Sheet(0)->SetZoom(120);
    // The direct zoom change sets the mark's index to -1, which matches no place in the history.
    // Restoring such a mark must keep it that way.
    const auto outside = c.History().SavedMark();
    EXPECT_EQ(outside.Index, -1);
    c.History().RestoreSavedMark(outside);
    c.History().Undo();
    EXPECT_TRUE(c.IsModified());
}

TEST_F(EditTest, ACopyWrittenElsewhereKeepsAZoomTheFileDoesNotHold)
{
    c.Save(path);
    c.Edits().SetNoteColor(c.Note(0), 1);
    c.Edits().SetSheetZoom(c.Sheet(0), c.Sheet(0)->Zoom() + 10);
    // The mark has to carry the zoom as well as the index: the undo below returns to the saved
    // index, yet the zoom still differs from the file by 10.
    const auto mark = c.History().SavedMark();
    c.Save(path + ".copy.brx");
    c.SetModified(true);
    c.History().RestoreSavedMark(mark);
    c.History().Undo();
    EXPECT_TRUE(c.IsModified()) << "the project's own file still holds the old zoom";
}

TEST_F(EditTest, TheOldestStepsGoWhenTheHistoryIsFull)
{
    EXPECT_EQ(c.History().StepLimit(), 200u);
    // 256 shifted left by 20 is 268,435,456 bytes.
    EXPECT_EQ(c.History().ByteLimit(), size_t(256) << 20);
    c.History().SetLimits(3, size_t(1) << 30);
    // Colours notes 0 to 4 with 100 to 104. With a limit of 3 the steps of notes 0 and 1 are
    // dropped, so after undoing everything note 1 keeps 101 while note 2 has lost 102.
    for (int32_t i = 0; i < 5; ++i)
        c.Edits().SetNoteColor(c.Note(i), 100 + i);
    EXPECT_EQ(c.History().Count(), 3u);
    while (c.History().CanUndo())
        c.History().Undo();
    EXPECT_EQ(c.Note(1)->Color(), 101);
    EXPECT_NE(c.Note(2)->Color(), 102);

    // A deletion that can no longer be undone frees what it kept (LeakSanitizer watches).
    c.History().SetLimits(200, 4000);
    c.Edits().Delete(c.Note(3));
    // The texts go to different notes so that they do not merge. Together they hold 6000
    // characters, more than the 4000 bytes allowed, so old steps have to go, the deletion first.
    for (int32_t i = 0; i < 20; ++i)
        c.Edits().SetNoteText(c.Note(i), std::string(300, 'a' + char(i)));
    // The bound leaves 2000 bytes of slack above the limit. Of the 21 steps made, fewer than 20
    // may remain.
    EXPECT_LE(c.History().Bytes(), 4000u + 2000u);
    EXPECT_LT(c.History().Count(), 20u);
}

// Undo must bring back the object itself and not an equal copy, so that pointers to it and to its
// positions are valid again.
TEST_F(EditTest, ADeletedItemComesBackAsTheSameObject)
{
    TNoteItem *note = c.Note(4);
    TPosItem *position = note->Position(0);
    c.Edits().Delete(note);
    EXPECT_FALSE(c.ContainsNote(note));
    c.History().Undo();
    // Fatal, because the lines below use the pointer, which is only valid if the note is back.
    ASSERT_TRUE(c.ContainsNote(note));
    EXPECT_EQ(note->Position(0), position);
    EXPECT_EQ(c.PositionOf(note, position->Sheet()), position);
}

TEST_F(EditTest, TextEditsOfOneNoteMergeUntilTheMergeIsBroken)
{
    TNoteItem *note = c.Note(0);
    c.Edits().SetNoteText(note, "{\\rtf1 a}");
    c.Edits().SetNoteText(note, "{\\rtf1 ab}");
    EXPECT_EQ(c.History().Count(), 1u);
    c.Edits().SetNoteText(c.Note(1), "{\\rtf1 other}");
    EXPECT_EQ(c.History().Count(), 2u);
    // Without the break the next edit would merge into the step before, as it changes the text of
    // the same note.
    c.History().BreakMerge();
    c.Edits().SetNoteText(c.Note(1), "{\\rtf1 again}");
    EXPECT_EQ(c.History().Count(), 3u);
    c.History().Undo();
    c.History().Undo();
    c.History().Undo();
    EXPECT_EQ(note->Text(), "{\\rtf1 text 0}");
}

TEST_F(EditTest, AnActionThatFailsHalfWayLeavesNoTrace)
{
    const ProjectState before = stateOf(c, path);
    try {
        // The group lives inside the `try` block, so the exception destroys it before the handler
        // runs, and that takes back both edits.
        TEditGroup group(c.History(), "Fails");
        c.Edits().Delete(c.Note(2));
        c.Edits().SetSheetColor(c.Sheet(0), 7);
        throw std::runtime_error("window failed");
    } catch (const std::runtime_error &) { }
    EXPECT_EQ(c.History().Count(), 0u);
    EXPECT_EQ(stateOf(c, path), before);
}

TEST_F(EditTest, TheHistoryEndsWithOpenAndWithDeletionsAroundIt)
{
    c.Edits().SetNoteColor(c.Note(0), 1);
    c.Note(5)->SetColor(3); // a setter around the layer keeps the history
    EXPECT_EQ(c.History().Count(), 1u);
    c.Note(5)->Delete(); // a deletion around it may take what the steps refer to
    EXPECT_EQ(c.History().Count(), 0u);
    {
        // Also in the middle of an action: the action goes on, as a step of its own.
        TEditGroup group(c.History(), "Mixed");
        c.Edits().SetNoteColor(c.Note(0), 2);
        // This clears the history together with the first edit of the open group. Only the edit
        // after it is left to form the step, hence the count of 1.
        c.Note(6)->Delete();
        c.Edits().SetNoteColor(c.Note(1), 2);
    }
    EXPECT_EQ(c.History().Count(), 1u);
    c.Save(path);
    c.Open(importPath);
    EXPECT_EQ(c.History().Count(), 0u);
}

TEST_F(EditTest, ReadItemsKeptByAnUndoneImportAreFreedWhenTheStepGoes)
{
    // Imported items live in blocks their pool owns: dropping the step destroys them in place.
    const int32_t notes = c.NoteCount();
    c.Edits().Import(importPath, c.ImportBase());
    // Makes sure the import brought notes, as otherwise there would be nothing to free.
    ASSERT_GT(c.NoteCount(), notes);
    c.History().Undo();
    EXPECT_EQ(c.NoteCount(), notes);
    c.Edits().SetNoteColor(c.Note(0), 9); // drops the import, which could be redone until now
    EXPECT_FALSE(c.History().CanRedo());
    c.Edits().Import(importPath, c.ImportBase());
    c.History().Undo();
    // The project goes with the import undone: its step still keeps the items.
}

TEST_F(EditTest, NothingChangedIsNoStep)
{
    c.Edits().SetNoteColor(c.Note(0), c.Note(0)->Color());
    // A first bound of -1 is expected to leave the position as it is, although the size given is a
    // normal one.
    c.Edits().SetNoteBounds(-1, 0, 50, 50, c.Position(0)->Note(), c.Position(0)->Sheet());
    // A list holding only a null pointer must be accepted and must not add an empty step.
    TPoolItem *none[] = { nullptr };
    c.Edits().Delete(none);
    EXPECT_EQ(c.History().Count(), 0u);
}

} // namespace
