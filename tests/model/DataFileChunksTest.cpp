// Reading a data file in blocks and chunks on several threads must give what a read line by line
// gives: the same items in the same order, the same back-reference lists in the same order, and
// the same failure at the same line with the same items kept. Tiny blocks and chunks put block and
// chunk ends everywhere, inside lines, between CR and LF and inside multi-line records.
#include "ModelFixture.h"
#include "TempFolder.h"

#include "model/DataFileReader.h"
#include "model/Errors.h"
#include "model/SaveLoad.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using DataFileReader::TTuning;

using ScopedTuning = DataFileReader::TScopedTuning;

/** One line read in one big block on one thread, as a plain line-by-line read would. */
const TTuning kWhole { size_t(64) << 20, size_t(64) << 20, size_t(1) << 30, 1 };

// The first row puts a boundary after every byte. The later rows use sizes that do not divide
// evenly into one another, so that block and chunk ends drift through the lines, and they also
// vary the number of threads.
const TTuning kSplits[] = {
    { 1, 1, 1, 4 },
    { 3, 1, 2, 2 },
    { 7, 2, 5, 3 },
    { 64, 5, 16, 8 },
    { 200, 16, 64, 3 },
    { 4096, 100, 1000, 5 },
};

// Contains all four values, which gives each row of kSplits a name of its own. The name becomes
// part of the test name further down.
std::string tuningName(const TTuning &t)
{
    return "block " + std::to_string(t.BlockBytes) + ", chunk " + std::to_string(t.ChunkBytes)
        + ", batch " + std::to_string(t.WriteBatch) + ", " + std::to_string(t.Workers) + " workers";
}

/** Every item's data file line and every back-reference list, by Id, as text. */
std::string fingerprint(TContainer &c)
{
    // Items are written by Id and not by address, so the texts of two containers can be compared.
    // This works on containers that were loaded, because items that have not been saved share the
    // Id -1.
    std::ostringstream out;
    // Keeps the order of the list, which is part of what is compared. The closing semicolon
    // separates neighbouring lists, so an item that moved from one list to the next changes the
    // text.
    auto ids = [&](const TRelationShip &list) {
        list.ForEach([&](TPoolItem *item) { out << ' ' << item->Id(); });
        out << ';';
    };
    for (int32_t i = 0; i < c.SheetCount(); ++i) {
        TSheetItem *s = c.Sheet(i);
        out << "S" << s->Id() << ' ' << s->Caption() << '|' << s->Description() << ':';
        ids(s->Positions());
        ids(s->Links());
        ids(s->AggregationNotes());
        out << '\n';
    }
    // An ordinary note has no sheet and is written with -1, which no loaded sheet has as its Id.
    for (int32_t i = 0; i < c.NoteCount(); ++i) {
        TNoteItem *n = c.Note(i);
        out << "N" << n->Id() << ' ' << n->Caption() << '|' << n->Text() << '|'
            << (n->Sheet() ? n->Sheet()->Id() : -1) << ':';
        ids(n->Positions());
        ids(n->LinksIn());
        ids(n->LinksOut());
        ids(n->Attachments());
        out << '\n';
    }
    for (int32_t i = 0; i < c.RelationCount(); ++i) {
        out << "R" << c.Relation(i)->Id() << ':';
        ids(c.Relation(i)->Links());
        out << '\n';
    }
    // Positions and links follow their pointers without a check, so a reference that was left
    // unresolved would crash here.
    for (int32_t i = 0; i < c.PositionCount(); ++i) {
        const TPosition &d = c.Position(i)->Data();
        out << "P" << c.Position(i)->Id() << ' ' << d.Note->Id() << ' ' << d.Sheet->Id() << ' '
            << d.X << ' ' << d.Y << '\n';
    }
    for (int32_t i = 0; i < c.LinkCount(); ++i) {
        const TLink &d = c.Link(i)->Data();
        out << "L" << c.Link(i)->Id() << ' ' << d.FromNote->Id() << ' ' << d.ToNote->Id() << ' '
            << d.Sheet->Id() << ' ' << d.Relation->Id() << ' ' << d.Handle1X << '\n';
    }
    for (int32_t i = 0; i < c.AttachmentCount(); ++i) {
        const TAttachment &d = c.Attachment(i)->Data();
        out << "A" << c.Attachment(i)->Id() << ' ' << d.Note->Id() << ' ' << d.Target << '|'
            << d.Description << '\n';
    }
    return out.str();
}

/** A project with every kind of item, multi-line texts and scattered references. */
void buildProject(TContainer &c)
{
    // The fixed seed repeats the same sequence on each call. The plain remainder is used because
    // the standard fixes the numbers of mt19937 but not those of its distributions. The argument
    // of pick must be above 0.
    std::mt19937 rng(7);
    auto pick = [&](int32_t n) { return static_cast<int32_t>(rng() % uint32_t(n)); };
    // Sheets 0, 3, 6 and 9 get a description with a line break inside, so their records span
    // several lines of the file.
    for (int32_t i = 0; i < 12; ++i) {
        TSheet rec = DefaultSheet;
        rec.Caption = "Sheet " + std::to_string(i);
        rec.Description = i % 3 ? "" : "{\\rtf1 line one\\par\r\nline two}";
        c.NewSheet(rec);
    }
    for (int32_t i = 0; i < 3; ++i)
        c.NewRelation(DefaultRelation);
    // Sheets have to exist by now, since every 17th note (0, 17 and so on up to 136) becomes an
    // aggregation note of a random one. The text is 0 to 89 characters long before its line break,
    // which keeps record lengths uneven.
    for (int32_t i = 0; i < 150; ++i) {
        TNote rec = DefaultNote;
        rec.Caption = "Note " + std::to_string(i);
        rec.Text = std::string(size_t(pick(90)), 'x') + "\r\n" + std::to_string(i);
        if (i % 17 == 0) {
            rec.Kind = 0;
            rec.Sheet = c.Sheet(pick(12));
        }
        c.NewNote(rec);
    }
    for (int32_t i = 0; i < 400; ++i) {
        TPosition rec = DefaultPosition;
        rec.Note = c.Note(pick(150));
        rec.Sheet = c.Sheet(pick(12));
        // Runs from -10 to 989, so negative numbers get split across boundaries too.
        rec.X = pick(1000) - 10;
        rec.Y = pick(1000);
        c.NewPosition(rec);
    }
    // Links draw on notes, sheets and relations at random. The back-reference lists therefore mix
    // items from distant parts of the file, which several threads have to merge in file order.
    for (int32_t i = 0; i < 300; ++i) {
        TLink rec = DefaultLink;
        rec.FromNote = c.Note(pick(150));
        rec.ToNote = c.Note(pick(150));
        rec.Sheet = c.Sheet(pick(12));
        rec.Relation = c.Relation(pick(3));
        rec.Handle1X = pick(100);
        c.NewLink(rec);
    }
    for (int32_t i = 0; i < 40; ++i) {
        TAttachment rec = DefaultAttachment;
        rec.Note = c.Note(pick(150));
        rec.Target = "/files/" + std::to_string(i) + ".txt";
        rec.Description = i % 2 ? "a\r\nb" : "";
        c.NewAttachment(rec);
    }
}

// Carries no state. Each test applies its tuning itself, because it first needs a reference result
// made with kWhole.
class DataFileChunks : public testing::TestWithParam<TTuning>
{
};

} // namespace

// The reference is computed by the same code with splitting turned off. The import adds the
// project to itself, so the second half of the items needs shifted references while the first half
// keeps its own.
TEST_P(DataFileChunks, OpenAndImportGiveWhatALineByLineReadGives)
{
    TempFolder dir;
    const std::string project = dir / "Big.brx";
    {
        TContainer built;
        buildProject(built);
        built.Save(project);
    }
    std::string expected;
    std::string expectedImport;
    {
        // The tuning lasts as long as this object, so the inner block ends it before the split one
        // is set.
        ScopedTuning whole(kWhole);
        TContainer c;
        c.Open(project);
        expected = fingerprint(c);
        c.Import(project, c.ImportBase());
        expectedImport = fingerprint(c);
    }
    ScopedTuning split(GetParam());
    TContainer c;
    c.Open(project);
    EXPECT_EQ(fingerprint(c), expected);
    c.Import(project, c.ImportBase());
    EXPECT_EQ(fingerprint(c), expectedImport);
}

// One container is saved twice and the files are compared byte by byte. Deleted items make the
// written numbers differ from the places in the lists, which a batch has to work out without
// relying on the batches before it.
TEST_P(DataFileChunks, SavingWritesWhatALineByLineWriteWrites)
{
    TempFolder dir;
    TContainer c;
    buildProject(c);
    // Holes in every pool's list, and references into lists with holes.
    for (int32_t i = c.NoteCount() - 1; i >= 0; i -= 7)
        c.Note(i)->Delete();
    // Counting downwards keeps the indexes still to be visited valid after each deletion. Starting
    // at 10, this removes sheets 10, 5 and 0.
    for (int32_t i = c.SheetCount() - 2; i >= 0; i -= 5)
        c.Sheet(i)->Delete();
    for (int32_t i = c.PositionCount() - 3; i >= 0; i -= 11)
        c.Position(i)->Delete();
    // Stops at index 2, so of the three relations just the last is deleted and two remain in use.
    for (int32_t i = c.RelationCount() - 1; i >= 2; --i)
        c.Relation(i)->Delete();
    {
        ScopedTuning whole(kWhole);
        c.Save(dir / "Whole.brx");
    }
    ScopedTuning split(GetParam());
    c.Save(dir / "Split.brx");
    for (const char *suffix : { "_Sht", "_Not", "_Rel", "_Pos", "_Att", "_Lnk" }) {
        const std::string whole = readBytes(SaveLoad::DataFilePath(dir / "Whole.brx", suffix));
        // Two empty results would be equal as well, so this makes sure there was something to
        // compare.
        EXPECT_FALSE(whole.empty()) << suffix;
        EXPECT_EQ(readBytes(SaveLoad::DataFilePath(dir / "Split.brx", suffix)), whole) << suffix;
    }
}

// Sheets are loaded before notes, because a note may refer to a sheet by number and the sheet must
// be there to be found.
TEST_P(DataFileChunks, OlderFormatsGiveWhatALineByLineReadGives)
{
    std::string expected;
    {
        ScopedTuning whole(kWhole);
        TestPools p;
        p.sheets.LoadFromFile(BRIX_FIXTURES "/data/Old_Sht.dat");
        p.notes.LoadFromFile(BRIX_FIXTURES "/data/Old_Not.dat");
        expected = fingerprint(p.project);
    }
    ScopedTuning split(GetParam());
    TestPools p;
    p.sheets.LoadFromFile(BRIX_FIXTURES "/data/Old_Sht.dat");
    p.notes.LoadFromFile(BRIX_FIXTURES "/data/Old_Not.dat");
    EXPECT_EQ(fingerprint(p.project), expected);
}

namespace {

/** How a read of a positions file ended: the items kept and the error's message. */
std::string readPositions(const std::string &bytes)
{
    TempFolder dir;
    writeBytes(dir / "x_Pos.dat", bytes);
    TestPools p;
    // Three notes and three sheets make 0 to 2 the valid reference numbers, so the 9 in one of the
    // faulty lines is out of range.
    for (int i = 0; i < 3; ++i) {
        p.note("n");
        p.sheet("s");
    }
    std::string outcome;
    try {
        p.positions.LoadFromFile(dir / "x_Pos.dat");
        outcome = "read";
    } catch (const EBrixError &e) {
        // The message becomes part of the result, so a read that fails for another reason or at
        // another line counts as different even when the same items were kept.
        outcome = e.what();
    }
    std::ostringstream out;
    out << outcome << ':';
    for (int32_t i = 0; i < p.positions.Count(); ++i) {
        const TPosition &d = p.positions.Item(i)->Data();
        out << ' ' << p.positions.Item(i)->Id() << '/' << d.X << '/' << d.Y;
    }
    // After a failure the notes must list exactly the positions that were kept. Leftovers from
    // chunks read ahead of the faulty line would show here.
    for (int32_t i = 0; i < p.notes.Count(); ++i) {
        out << " n";
        p.notes.Item(i)->Positions().ForEach([&](TPoolItem *item) { out << ' ' << item->Id(); });
    }
    return out.str();
}

/** Random positions files made of good lines, faulty lines and the bytes the line rules name. */
std::vector<std::string> positionFiles()
{
    // The literals are broken after each \xFF because a hex escape takes in every hex digit that
    // follows, so "\xFF1" would not be two characters. The first three entries must stay in front:
    // the loop below picks them by index.
    const std::vector<std::string> pieces = {
        "0\xFF"
        "1\xFF"
        "2\xFF"
        "10\xFF"
        "20",
        "1\xFF"
        "0\xFF"
        "0\xFF"
        "-5\xFF"
        "7",
        "2\xFF"
        "2\xFF"
        "1\xFF"
        "1\r3\xFF"
        "4",
        "\r\n", "\n", "\r", "\x1A",
        "3\xFF"
        "9\xFF"
        "0\xFF"
        "1\xFF"
        "1", // note out of range
        "4\xFF"
        "0\xFF"
        "0\xFF"
        "x\xFF"
        "1", // not a number
        "5\xFF"
        "0\xFF"
        "0\xFF"
        "1", // too few separators
    };
    std::mt19937 rng(11);
    std::vector<std::string> files;
    for (int f = 0; f < 150; ++f) {
        std::string bytes;
        // From 1 to 40 pieces, so some files end before any fault and others have several.
        const int count = 1 + int(rng() % 40);
        for (int k = 0; k < count; ++k) {
            // Mostly good lines with line ends, so that faults come at every depth.
            const uint32_t r = rng() % 100;
            // Seven of ten pieces are taken from the first three lines and given a line end, CR LF
            // three times out of four. The others are added bare, so they run into whatever
            // follows and form further odd lines.
            if (r < 70)
                bytes += pieces[rng() % 3] + (rng() % 4 ? "\r\n" : "\n");
            else
                bytes += pieces[3 + rng() % (pieces.size() - 3)];
        }
        files.push_back(bytes);
    }
    return files;
}

} // namespace

// Several threads may run into faults at once, and the one earliest in the file has to win, as if
// nothing behind it had been read.
TEST_P(DataFileChunks, FailuresStopAtTheSameLineKeepingTheSameItems)
{
    for (const std::string &bytes : positionFiles()) {
        std::string expected;
        {
            ScopedTuning whole(kWhole);
            expected = readPositions(bytes);
        }
        ScopedTuning split(GetParam());
        // Stops at the first difference and prints the file with its unprintable bytes escaped, so
        // that the case can be reproduced.
        ASSERT_EQ(readPositions(bytes), expected) << testing::PrintToString(bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Tunings, DataFileChunks, testing::ValuesIn(kSplits),
    [](const testing::TestParamInfo<TTuning> &info) {
        std::string name = tuningName(info.param);
        for (char &ch : name) {
            // Test names may hold just letters, digits and underscores, so the spaces and commas
            // of tuningName are replaced. The cast is needed because isalnum is undefined for
            // negative char values.
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        }
        return name;
    });

// A first text line of 5000 characters runs through more than 300 blocks of 16 bytes, so the
// reader has to keep collecting until the line end comes. The second note shows that reading goes
// on at the right place afterwards.
TEST(DataFileChunks, ALineLongerThanABlockIsReadWhole)
{
    ScopedTuning tiny({ 16, 4, 3 });
    TempFolder dir;
    TestPools p;
    TNote rec = DefaultNote;
    rec.Text = std::string(5000, 'q') + "\r\nend";
    p.notes.AddNote(rec);
    p.notes.AddNote(DefaultNote);
    p.notes.SaveToFile(dir / "x_Not.dat");
    TestPools back;
    back.notes.LoadFromFile(dir / "x_Not.dat");
    ASSERT_EQ(back.notes.Count(), 2);
    EXPECT_EQ(back.notes.Item(0)->Text(), rec.Text);
    EXPECT_EQ(back.notes.Item(1)->Id(), 1);
}

// Threads write to their pieces at the same time. An overlap would let one piece's mark overwrite
// another's, and the final check would find the wrong byte.
TEST(DataFileChunks, RegionsHandOutAlignedStorageThatNeverOverlaps)
{
    // Several threads take pieces of many sizes, some larger than a region; each piece is filled
    // with its own byte and checked afterwards. The pool frees the regions (LeakSanitizer checks).
    TestPools p;
    DataFileReader::TReadRegions regions(p.notes, 10'000);
    struct Piece
    {
        unsigned char *at;
        size_t size;
        unsigned char mark;
    };
    // One list per task, created before the threads start. Each task appends to its own list, so
    // no lock is needed.
    std::vector<std::vector<Piece>> taken(4);
    DataFileReader::RunInParallel(taken.size(), [&](size_t k) {
        std::mt19937 random(static_cast<unsigned>(k));
        for (int i = 0; i < 300; ++i) {
            // Every 50th piece, starting with the first, is ten times the region size of 10,000.
            // The others are 1 to 3000 bytes, so several share a region and the remainder is often
            // too small for the next.
            const size_t size = i % 50 == 0 ? 100'000 : 1 + random() % 3000;
            // A power of two from 1 to 64.
            const size_t alignment = size_t(1) << (random() % 7);
            auto *at = static_cast<unsigned char *>(regions.Take(size, alignment));
            EXPECT_EQ(reinterpret_cast<uintptr_t>(at) % alignment, 0u);
            // Task k uses the marks k * 64 to k * 64 + 63, so four tasks fill the range 0 to 255
            // without sharing any. Within a task a mark returns after 64 pieces.
            const auto mark = static_cast<unsigned char>(k * 64 + i % 64);
            std::memset(at, mark, size);
            taken[k].push_back({ at, size, mark });
        }
    });
    // Checked after the parallel part has finished, since a piece that was correct when filled
    // could still be overwritten by one handed out later.
    for (const auto &pieces : taken) {
        for (const Piece &piece : pieces) {
            for (size_t b = 0; b < piece.size; ++b)
                ASSERT_EQ(piece.at[b], piece.mark);
        }
    }
}
