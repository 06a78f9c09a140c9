// A view kept across edits of the project must answer exactly as a view made afresh: what it
// keeps from one call to the next may never go stale.
#include "DrawingFixture.h"
#include "drawing/SheetView.h"
#include "drawing/VCanvas.h"
#include "model/PosItem.h"
#include "model/SheetQueries.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One change to the project or the view. The name appears in failure messages through
// SCOPED_TRACE.
struct Edit
{
    std::string name;
    std::function<void()> apply;
};

// Holds one view that lives through all edits, on its own canvas. After an edit it is compared
// with a view built from nothing; the test parameter is the zoom for both.
class SheetViewCache : public ::testing::TestWithParam<int32_t>
{
protected:
    DrawingProject p;
    TSheetItem *sheet = p.sheet(2000, 1500);
    TSheetItem *other = p.sheet(2000, 1500);
    TRelationItem *rel = p.relation("leads to");
    TRelationItem *part = p.relation("part of");
    RecordingCanvas keptPlatform;
    TVCanvas keptCanvas { keptPlatform };
    TSheetView kept { nullptr, sheet, &keptCanvas };

    std::vector<TNoteItem *> notes;
    std::vector<TLinkItem *> links;

    void SetUp() override
    {
        // Lays the notes out in three columns 170 apart and two rows 160 apart. Note 4, for
        // example, gets column 1 and row 1, so it stands at 230,220 with a width of 120.
        for (int i = 0; i < 6; ++i) {
            notes.push_back(p.note("note " + std::to_string(i), 80 + 10 * i, 50));
            p.place(notes.back(), sheet, 60 + 170 * (i % 3), 60 + 160 * (i / 3));
        }
        p.place(notes[0], other, 10, 10);
        p.place(notes[1], other, 300, 10);
        links.push_back(p.link(notes[0], notes[1], sheet, rel, 0));
        links.push_back(p.link(notes[1], notes[4], sheet, part));
        links.push_back(p.link(notes[0], notes[1], other, rel)); // drawn here with its prefix
        links.push_back(p.link(notes[5], notes[2], sheet, rel, 0));
        keptPlatform.clip = { 0, 0, 420, 300 };
        keptCanvas.SetZoom(GetParam());
        // The edits below rely on this state: the first one moves the front of the selection, and
        // later ones delete the highlighted link and the selected note.
        kept.SelectNote(notes[2]);
        kept.HighlightLink(links[1]);
    }

    /** Paint calls and hit-test answers of a view on a canvas like the kept one's. */
    std::vector<std::string> answers(TSheetView &view, RecordingCanvas &platform)
    {
        // A paint leaves pen and brush as it ends; start both from a fresh canvas's state.
        platform.calls.clear();
        platform.pen = {};
        platform.brush = {};
        view.Paint();
        std::vector<std::string> out = platform.calls;
        // Probes a grid of points 5 pixels apart, starting at negative coordinates. Points with
        // neither note nor link are left out; the others carry their coordinates, so a shifted
        // answer shows up as a different line. Links are told apart by their index in the pool,
        // with -1 for none.
        for (int32_t y = -4; y < 700; y += 5) {
            for (int32_t x = -4; x < 900; x += 5) {
                const TNoteItem *note = view.NoteAt(x, y);
                const TLinkItem *link = view.LinkAt(x, y);
                if (note || link)
                    out.push_back(std::to_string(x) + "," + std::to_string(y) + " "
                        + (note ? note->Caption() : "-") + " "
                        + std::to_string(link ? p.links.IndexOf(link) : -1) + " "
                        + std::to_string(view.CornerAt(x, y)));
            }
        }
        for (const TNoteItem *n : view.SelectedNotes())
            out.push_back("selected " + n->Caption());
        // SelectInRect adds to the selection, so the old one is saved and put back. Otherwise
        // probing would itself change the kept view and the state copied from it in the next
        // round. The corners are given in reverse order on purpose of coverage: 380,290 back to
        // 0,0.
        const std::vector<TPosItem *> selection = view.Selection;
        view.SelectInRect(380, 290, 0, 0);
        for (const TNoteItem *n : view.SelectedNotes())
            out.push_back("in rect " + n->Caption());
        view.Selection = selection;
        return out;
    }

    void expectKeptEqualsFresh()
    {
        RecordingCanvas freshPlatform;
        freshPlatform.clip = keptPlatform.clip;
        TVCanvas freshCanvas(freshPlatform);
        freshCanvas.SetZoom(GetParam());
        TSheetView fresh(nullptr, sheet, &freshCanvas);
        // Copies the settings a user would have made, so that a difference can only come from what
        // the kept view remembers. The copy is taken before either view paints, because painting
        // drops deleted items from selection and highlight.
        fresh.Selection = kept.Selection;
        fresh.HighlightedLink = kept.HighlightedLink;
        fresh.ShowAllRelations = kept.ShowAllRelations;
        const std::vector<std::string> expected = answers(fresh, freshPlatform);
        EXPECT_EQ(answers(kept, keptPlatform), expected);
    }
};

TEST_P(SheetViewCache, KeptAnswersEqualFreshOnesAfterEveryEdit)
{
    // Filled by the edit that adds a link and used by the next one, which bends it. The lambdas
    // capture it by reference, so these two must stay in this order.
    TLinkItem *added = nullptr;
    // The edits build on one another and are never undone; an entry sees the project as all
    // earlier ones left it.
    const std::vector<Edit> edits = {
        { "move the selected note", [&] { kept.Selection.front()->SetX(95); } },
        { "move a linked note", [&] { SheetQueries::PositionOf(notes[1], sheet)->SetY(240); } },
        { "widen a note", [&] { notes[4]->SetWidth(300); } },
        { "shorten a note", [&] { notes[0]->SetHeight(20); } },
        { "add a link", [&] { added = p.link(notes[3], notes[0], sheet, part, 0); } },
        { "bend a link", [&] { added->SetHandle1X(-120); } },
        { "straighten a link", [&] { links[0]->SetLineStyle(1); } },
        { "thicken a link", [&] { links[3]->SetLineWidth(9); } },
        { "delete a link", [&] { links[1]->Delete(); } },
        { "unplace a note", [&] { SheetQueries::PositionOf(notes[5], sheet)->SetX(-1); } },
        { "second position", [&] { p.place(notes[3], sheet, 700, 20); } },
        { "new note",
            [&] {
                notes.push_back(p.note("late", 90, 60));
                p.place(notes.back(), sheet, 30, 400);
            } },
        { "link to it", [&] { p.link(notes.back(), notes[2], sheet, rel); } },
        { "hide other sheets' links", [&] { kept.ShowAllRelations = false; } },
        { "delete a note",
            [&] {
                notes[2]->Delete();
                // Takes the deleted note out of the list too, which shifts the indices of the
                // notes after it. An edit added later must count from the shortened list.
                notes.erase(notes.begin() + 2);
            } },
    };
    // Compares once before any edit. This also makes the kept view paint and answer hit tests, so
    // it has something to remember when the first edit comes.
    expectKeptEqualsFresh();
    for (const Edit &edit : edits) {
        SCOPED_TRACE(edit.name);
        edit.apply();
        expectKeptEqualsFresh();
    }
}

INSTANTIATE_TEST_SUITE_P(Zooms, SheetViewCache, ::testing::Values(100, 50, 250));

} // namespace
