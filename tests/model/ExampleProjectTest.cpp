// What the example project shows a new user: every kind of item and look the program offers,
// with pictures and attached files that travel with the folder when the launcher copies it.
#include "model/AttachItem.h"
#include "model/Container.h"
#include "model/LinkItem.h"
#include "model/NoteItem.h"
#include "model/PosItem.h"
#include "model/RelationItem.h"
#include "model/SheetItem.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace {

// The macro has to expand to a string literal, because it is joined to the path by literal
// concatenation.
const std::filesystem::path kFolder = BRIX_SOURCE_DIR "/examples/Sampler";

// GoogleTest builds a new fixture object for each test, so every test opens the project afresh and
// nothing one test does to the container reaches another.
class ExampleProjectTest : public testing::Test
{
protected:
    void SetUp() override { project.Open((kFolder / "Sampler.brx").string()); }

    /** A file the project names: relative to the project's folder, and there. */
    void ExpectBesideProject(const std::string &name)
    {
        // The callers run in loops over notes and attachments, so the trace is what tells which
        // name failed.
        SCOPED_TRACE(name);
        // This check can't be folded into the next one: joining an absolute path to kFolder yields
        // that path alone, so a file elsewhere on the machine would pass as present.
        EXPECT_TRUE(std::filesystem::path(name).is_relative());
        EXPECT_TRUE(std::filesystem::is_regular_file(kFolder / name));
    }

    TContainer project;
};

TEST_F(ExampleProjectTest, PicturesLogosAndFilesLieBesideTheProject)
{
    int pictures = 0, logos = 0;
    for (int32_t i = 0; i < project.NoteCount(); ++i) {
        const TNoteItem *note = project.Note(i);
        if (!note->PictureFile().empty()) {
            ++pictures;
            ExpectBesideProject(note->PictureFile());
        }
        if (!note->LogoFile().empty()) {
            ++logos;
            ExpectBesideProject(note->LogoFile());
        }
    }
    // These count notes rather than distinct files, so two notes sharing one picture add two.
    // Lower bounds let the example grow.
    EXPECT_GE(pictures, 2);
    EXPECT_GE(logos, 3);
    std::set<int> kinds;
    for (int32_t i = 0; i < project.AttachmentCount(); ++i) {
        const TAttachItem *attachment = project.Attachment(i);
        kinds.insert(attachment->AttachKind());
        if (attachment->AttachKind() == 0)
            ExpectBesideProject(attachment->Target());
        else
            EXPECT_EQ(attachment->Target().rfind("https://", 0), 0u) << attachment->Target();
    }
    // Set equality demands that both kinds occur and that no third one does.
    EXPECT_EQ(kinds, (std::set<int> { 0, 1 }));
}

TEST_F(ExampleProjectTest, ShowsEveryKindOfLinkAndNote)
{
    // An assertion, since the indexed reads below need three relations to exist.
    ASSERT_EQ(project.RelationCount(), 3);
    EXPECT_EQ(project.Relation(0)->Caption(), "leads to");
    EXPECT_EQ(project.Relation(1)->Caption(), "consists of");
    EXPECT_EQ(project.Relation(2)->Caption(), "assumes");

    // Items are compared by address, so relations count as distinct by identity, not by caption.
    std::set<const TRelationItem *> relations;
    std::set<int32_t> styles, colours, widths;
    for (int32_t i = 0; i < project.LinkCount(); ++i) {
        const TLinkItem *link = project.Link(i);
        relations.insert(link->Relation());
        styles.insert(link->LineStyle());
        colours.insert(link->LineColor());
        widths.insert(link->LineWidth());
        // Every link is drawn on the sheet it was made on.
        EXPECT_TRUE(project.IsLinkVisibleOn(link, link->Sheet())) << i;
    }
    EXPECT_EQ(relations.size(), 3u);
    EXPECT_EQ(styles, (std::set<int32_t> { 0, 1 }));
    EXPECT_GE(colours.size(), 4u);
    EXPECT_GE(widths.size(), 3u);

    int aggregations = 0, onTwoSheets = 0;
    for (int32_t i = 0; i < project.NoteCount(); ++i) {
        TNoteItem *note = project.Note(i);
        if (note->IsAggregation()) {
            ++aggregations;
            // Stops the test here on null, as the next lines dereference the sheet.
            ASSERT_NE(note->Sheet(), nullptr);
            EXPECT_EQ(note->Caption(), note->Sheet()->Caption());
            // It stands on another sheet and draws links of its own sheet's notes.
            EXPECT_EQ(project.PositionOf(note, note->Sheet()), nullptr);
            // The aggregation note is looked up on the first sheet, so reordering the example's
            // sheets can break this.
            EXPECT_FALSE(project.AggregatedLinks(note, project.Sheet(0)).empty());
        }
        int placed = 0;
        for (int32_t s = 0; s < project.SheetCount(); ++s) {
            const TPosItem *pos = project.PositionOf(note, project.Sheet(s));
            // A missing position adds 0 and so does one with a negative coordinate: places at (10,
            // 20) and (-5, 0) give 1.
            placed += pos && pos->X() >= 0 && pos->Y() >= 0;
        }
        EXPECT_GE(placed, 1) << note->Caption();
        // Exactly two sheets count; a note placed on three would not.
        onTwoSheets += placed == 2;
        if (!note->IsAggregation()) {
            EXPECT_FALSE(note->Text().empty()) << note->Caption() << " has no text";
        }
    }
    EXPECT_EQ(aggregations, 1);
    EXPECT_EQ(onTwoSheets, 1);
}

TEST_F(ExampleProjectTest, NotesOfASheetDoNotOverlapAndStayOnIt)
{
    for (int32_t s = 0; s < project.SheetCount(); ++s) {
        const TSheetItem *sheet = project.Sheet(s);
        // Notes are paired with positions because the size comes from the note and the place from
        // the position.
        std::vector<std::pair<const TNoteItem *, const TPosItem *>> placed;
        for (int32_t i = 0; i < project.PositionCount(); ++i) {
            const TPosItem *pos = project.Position(i);
            if (pos->Sheet() == sheet)
                placed.emplace_back(pos->Note(), pos);
        }
        for (size_t a = 0; a < placed.size(); ++a) {
            const auto [note, pos] = placed[a];
            // A note may end exactly on the sheet's edge.
            EXPECT_LE(pos->X() + note->Width(), sheet->Width()) << note->Caption();
            EXPECT_LE(pos->Y() + note->Height(), sheet->Height()) << note->Caption();
            // Starting after a compares each pair once and never a note's position with itself.
            for (size_t b = a + 1; b < placed.size(); ++b) {
                const auto [other, at] = placed[b];
                // A gap along one axis is enough. The comparisons are strict, so touching counts
                // as overlap: with X 10 and width 100, a neighbour in the same row passes at X 111
                // but fails at 110.
                const bool apart = pos->X() + note->Width() < at->X()
                    || at->X() + other->Width() < pos->X() || pos->Y() + note->Height() < at->Y()
                    || at->Y() + other->Height() < pos->Y();
                EXPECT_TRUE(apart) << note->Caption() << " overlaps " << other->Caption();
            }
        }
    }
}

} // namespace
