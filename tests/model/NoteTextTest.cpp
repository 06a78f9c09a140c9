// Note texts read from a file refer to storage their pool keeps; everything else keeps its own
// bytes. A text copied out of a note must outlive the project, and a read note's text must be
// replaceable, deletable and saved like any other (AddressSanitizer watches the storage).
#include "ModelFixture.h"
#include "TempFolder.h"

#include "model/DataFileReader.h"
#include "model/NoteText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace {

TEST(NoteText, KeepsItsOwnCopyOfWhatItIsGiven)
{
    std::string source = "{\\rtf1 abc}";
    const TNoteText fromString(source);
    const TNoteText fromView(std::string_view(source).substr(0, 6));
    const TNoteText fromChars("xyz");
    source[1] = 'X';
    EXPECT_EQ(fromString, "{\\rtf1 abc}");
    EXPECT_EQ(fromView, "{\\rtf1");
    EXPECT_EQ(fromChars, std::string("xyz"));
    EXPECT_TRUE(fromString.OwnsBytes());
    EXPECT_EQ(fromString.c_str()[fromString.size()], '\0');

    const TNoteText empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_FALSE(empty.OwnsBytes());
    EXPECT_STREQ(empty.c_str(), "");
    EXPECT_EQ(empty, TNoteText(""));
}

TEST(NoteText, CopiesOwnTheirBytesAndMovesTakeOverWhatWasHeld)
{
    const std::string storage = "borrowed bytes";
    TNoteText borrowed = TNoteText::Borrowing(storage);
    EXPECT_FALSE(borrowed.OwnsBytes());
    EXPECT_EQ(borrowed.data(), storage.data());

    const TNoteText copy = borrowed;
    EXPECT_TRUE(copy.OwnsBytes());
    EXPECT_NE(copy.data(), storage.data());
    EXPECT_EQ(copy, borrowed);

    TNoteText assigned("old");
    assigned = borrowed;
    EXPECT_TRUE(assigned.OwnsBytes());
    EXPECT_EQ(assigned, "borrowed bytes");

    TNoteText moved = std::move(borrowed);
    EXPECT_EQ(moved.data(), storage.data());
    EXPECT_TRUE(borrowed.empty());

    TNoteText owner("mine");
    const char *bytes = owner.data();
    TNoteText taken("other");
    taken = std::move(owner);
    EXPECT_EQ(taken.data(), bytes);
    EXPECT_TRUE(owner.empty());

    const TNoteText &same = taken;
    taken = same;
    EXPECT_EQ(taken, "mine");
}

/** A saved notes file with a few notes whose texts span lines. */
struct SavedNotes
{
    TempFolder dir;
    std::string file = dir / "x_Not.dat";
    SavedNotes()
    {
        TestPools p;
        for (int i = 0; i < 40; ++i) {
            TNote rec = DefaultNote;
            rec.Caption = "n" + std::to_string(i);
            rec.Text = "{\\rtf1 note " + std::to_string(i) + "\r\nsecond line}";
            p.notes.AddNote(rec);
        }
        p.notes.SaveToFile(file);
    }
};

TEST(NoteText, AReadTextCopiedOutOfANoteOutlivesTheProject)
{
    // Small blocks on several threads: the texts lie in many pieces of storage.
    DataFileReader::TScopedTuning tiny({ 64, 16, 4, 4 });
    SavedNotes saved;
    TNote copy;
    TNoteText text;
    {
        auto p = std::make_unique<TestPools>();
        p->notes.LoadFromFile(saved.file);
        ASSERT_EQ(p->notes.Count(), 40);
        EXPECT_FALSE(p->notes.Item(7)->Text().OwnsBytes());
        copy = p->notes.Item(7)->Data();
        text = p->notes.Item(8)->Text();
    }
    EXPECT_EQ(copy.Text, "{\\rtf1 note 7\r\nsecond line}");
    EXPECT_EQ(text, "{\\rtf1 note 8\r\nsecond line}");
}

TEST(NoteText, AReadNoteTakesANewTextAndIsDeletedLikeAnyOther)
{
    DataFileReader::TScopedTuning tiny({ 64, 16, 4, 4 });
    SavedNotes saved;
    TestPools p;
    p.notes.LoadFromFile(saved.file);
    p.notes.Item(3)->SetText("{\\rtf1 replaced}");
    p.notes.Item(5)->Delete();
    EXPECT_EQ(p.notes.Item(3)->Text(), "{\\rtf1 replaced}");
    EXPECT_EQ(p.notes.Item(4)->Text(), "{\\rtf1 note 4\r\nsecond line}");
    EXPECT_EQ(p.notes.Item(5)->Text(), "{\\rtf1 note 6\r\nsecond line}");

    TempFolder out;
    p.notes.SaveToFile(out / "y_Not.dat");
    TestPools back;
    back.notes.LoadFromFile(out / "y_Not.dat");
    ASSERT_EQ(back.notes.Count(), 39);
    EXPECT_EQ(back.notes.Item(3)->Text(), "{\\rtf1 replaced}");
    EXPECT_EQ(back.notes.Item(38)->Text(), "{\\rtf1 note 39\r\nsecond line}");
}

} // namespace
