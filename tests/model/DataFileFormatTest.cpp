// The six data files byte for byte: what a save writes, and what reading those bytes gives back.
// The fixtures in tests/fixtures/data/ were written by hand from the format, not by this program.
#include "ModelFixture.h"
#include "TempFolder.h"

#include "model/Container.h"
#include "model/Errors.h"
#include "model/SaveLoad.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The trailing slash is part of the value, because callers append a file name directly, as in
// kFixtures + "Sample".
const std::string kFixtures = BRIX_FIXTURES "/data/";

/**
 * The project of the Sample_*.dat fixtures, made interactively. A note "Gone" with a position, an
 * attachment and a link is deleted before saving, so that every index written after it is a
 * position in its list and not an order of creation; the records' own FileIndex and SheetIndex
 * hold values a writer must not use.
 */
void buildSample(TestPools &p)
{
    TSheet plan = DefaultSheet;
    plan.FileIndex = 77;
    plan.Caption = "Plan";
    // The line break inside the text must not end the record. It is stored as byte 254 and has to
    // come back as CR LF.
    plan.Description = "{\\rtf1 a\r\nb}";
    TSheetItem *s0 = p.sheets.AddSheet(plan);
    TSheet ideen = DefaultSheet;
    ideen.Caption = "Ideen \xE9t\xE9";
    ideen.Color = 255;
    ideen.Width = 2000;
    ideen.Height = 1500;
    ideen.Zoom = 150;
    ideen.Spare1 = -7;
    ideen.Spare2 = 0;
    TSheetItem *s1 = p.sheets.AddSheet(ideen);

    TNote first = DefaultNote;
    first.FileIndex = 5;
    first.Caption = "First";
    first.PictureFile = "C:\\pics\\a.png";
    first.LogoCell = 4;
    first.Spare2 = 200;
    first.Text = "{\\rtf1 line1\r\nline2\r\n}";
    first.SheetIndex = 1; // the default; written from the reference, which is empty
    TNoteItem *n0 = p.notes.AddNote(first);
    // Made second, so it holds list position 1 until it is deleted. Afterwards "Agg of Ideen"
    // moves from 2 to 1 and "Neg" from 3 to 2, and the saved positions, attachments and links must
    // show these new numbers.
    TNoteItem *gone = p.note("Gone");
    TNote agg = DefaultNote;
    agg.Caption = "Agg of Ideen";
    agg.LogoFile = "/logos/l.png";
    agg.Kind = 0;
    agg.Width = 100;
    agg.Height = 40;
    agg.Color = 255;
    // Kind 0 together with this reference makes the note an aggregation. The saved sheet number
    // comes from the position of s1 in its list, which is 1.
    agg.Sheet = s1;
    TNoteItem *n1 = p.notes.AddNote(agg);
    TNote neg = DefaultNote;
    neg.Caption = "Neg";
    neg.Width = 120;
    neg.Height = 60;
    neg.Color = 16711680;
    neg.Spare1 = -2;
    neg.LogoCell = 8;
    neg.Spare2 = 0;
    neg.Spare3 = -3;
    neg.Text = "plain";
    TNoteItem *n2 = p.notes.AddNote(neg);

    TRelationItem *r0 = p.relation("leads to");
    TRelation consists = DefaultRelation;
    consists.Caption = "consists of";
    consists.Spare1 = 4;
    TRelationItem *r1 = p.relations.AddRelation(consists);

    // The order of these calls is the order of the lines in the file. Without the position of
    // "Gone" four remain: three on the first sheet and one on the second. The position of n2 on s0
    // gets no coordinates and so tests the unplaced state.
    p.position(n0, s0, 10, 20);
    p.position(gone, s0, 5, 5);
    p.position(n2, s0);
    p.position(n1, s0, 300, 40);
    p.position(n2, s1, 0, 0);

    TAttachment report = DefaultAttachment;
    report.Note = n0;
    report.Caption = "Report";
    report.Target = "/home/u/report.pdf";
    report.Description = "first\r\nsecond";
    p.attachments.AddAttachment(report);
    p.attachment(gone, "gone with its note");
    TAttachment site = DefaultAttachment;
    site.Note = n2;
    site.Caption = "Site";
    site.Target = "http://example.org/a?b=1";
    site.AttachKind = 1;
    p.attachments.AddAttachment(site);

    TLink l0 = DefaultLink;
    l0.Sheet = s0;
    l0.FromNote = n0;
    l0.ToNote = n2;
    l0.Relation = r0;
    l0.Handle1X = 10;
    l0.Handle1Y = 20;
    l0.Handle2X = -30;
    l0.Handle2Y = -40;
    p.links.AddLink(l0);
    // Stands between the two links that are kept, so l1 moves from position 2 to 1 once this one
    // goes. It also uses r1, which lets the reading test check that r1 ends up with a single link.
    p.link(gone, n0, s0, r1);
    TLink l1 = DefaultLink;
    l1.Sheet = s1;
    l1.FromNote = n2;
    l1.ToNote = n1;
    l1.Relation = r1;
    l1.Handle1X = l1.Handle1Y = l1.Handle2X = l1.Handle2Y = 0;
    l1.ArrowStyle = 255;
    l1.LineWidth = 3;
    l1.LineColor = 8421504;
    l1.LineStyle = 0;
    l1.Spare1 = -5;
    p.links.AddLink(l1);

    // Has to come last: the note must already have its position, attachment and link for their
    // removal to shift the numbers of what was added after them.
    gone->Delete();
}

/** One data file: its suffix and how the pools write and read it. */
struct FileKind
{
    const char *suffix;
    // Returns the pool as its base TPool, so one test body can save or load any of the six kinds.
    // The reference points into the TestPools passed in and lives no longer than that.
    std::function<TPool &(TestPools &)> pool;
};

// The order matters to loadSample, which walks this array from top to bottom. Notes refer to
// sheets, positions to notes and sheets, attachments to notes, and links to sheets, notes and
// relation types, so a kind must stand after those it refers to.
const FileKind kKinds[] = {
    { "_Sht", [](TestPools &p) -> TPool & { return p.sheets; } },
    { "_Not", [](TestPools &p) -> TPool & { return p.notes; } },
    { "_Rel", [](TestPools &p) -> TPool & { return p.relations; } },
    { "_Pos", [](TestPools &p) -> TPool & { return p.positions; } },
    { "_Att", [](TestPools &p) -> TPool & { return p.attachments; } },
    { "_Lnk", [](TestPools &p) -> TPool & { return p.links; } },
};

/** Reads the Sample fixtures in the container's order, so every referenced pool is complete. */
void loadSample(TestPools &p, const std::string &base = kFixtures + "Sample")
{
    // Reads the whole project even when a test looks at one file, since for example a link line
    // cannot be resolved without the notes, sheets and relation types it names.
    for (const FileKind &kind : kKinds)
        kind.pool(p).LoadFromFile(base + kind.suffix + ".dat");
}

class DataFileBytes : public testing::TestWithParam<FileKind>
{
};

} // namespace

// Builds the full project but saves just the pool of the current parameter. The other pools are
// needed to turn references into list positions.
TEST_P(DataFileBytes, SavingTheSampleProjectWritesTheFixture)
{
    TempFolder dir;
    TestPools p;
    buildSample(p);
    const std::string path = dir / (std::string("out") + GetParam().suffix + ".dat");
    GetParam().pool(p).SaveToFile(path);
    EXPECT_EQ(readBytes(path), readBytes(kFixtures + "Sample" + GetParam().suffix + ".dat"));
}

// Complements the test above: a field that the reader drops or changes shows up here as a byte
// difference in the second save, even if no test compares that field by itself.
TEST_P(DataFileBytes, ReadingTheFixtureAndSavingAgainWritesTheSameBytes)
{
    TempFolder dir;
    TestPools p;
    loadSample(p);
    const std::string path = dir / (std::string("again") + GetParam().suffix + ".dat");
    GetParam().pool(p).SaveToFile(path);
    EXPECT_EQ(readBytes(path), readBytes(kFixtures + "Sample" + GetParam().suffix + ".dat"));
}

INSTANTIATE_TEST_SUITE_P(EveryFile, DataFileBytes, testing::ValuesIn(kKinds),
    [](const testing::TestParamInfo<FileKind> &info) {
        // Skips the leading underscore, so "_Sht" gives the test name "Sht".
        return std::string(info.param.suffix + 1);
    });

TEST(DataFileRead, TheSampleFixtureGivesBackEveryFieldAndReference)
{
    TestPools p;
    loadSample(p);
    // The counts are asserted rather than expected, because the Item calls below would otherwise
    // go past the end of a short list. Three notes are the four that were made less "Gone".
    ASSERT_EQ(p.sheets.Count(), 2);
    ASSERT_EQ(p.notes.Count(), 3);
    ASSERT_EQ(p.relations.Count(), 2);
    ASSERT_EQ(p.positions.Count(), 4);
    ASSERT_EQ(p.attachments.Count(), 2);
    ASSERT_EQ(p.links.Count(), 2);

    const TSheet &plan = p.sheets.Item(0)->Data();
    // The sheet carried 77 in memory when it was saved; the file holds its list position instead.
    EXPECT_EQ(plan.FileIndex, 0);
    EXPECT_EQ(plan.Caption, "Plan");
    EXPECT_EQ(plan.Description, "{\\rtf1 a\r\nb}");
    const TSheet &ideen = p.sheets.Item(1)->Data();
    EXPECT_EQ(ideen.Caption, "Ideen \xE9t\xE9");
    EXPECT_EQ(ideen.Color, 255);
    EXPECT_EQ(ideen.Width, 2000);
    EXPECT_EQ(ideen.Height, 1500);
    EXPECT_EQ(ideen.Zoom, 150);
    EXPECT_EQ(ideen.Spare1, -7);
    EXPECT_EQ(ideen.Spare2, 0);
    EXPECT_EQ(ideen.Description, "");

    const TNote &first = p.notes.Item(0)->Data();
    EXPECT_EQ(first.PictureFile, "C:\\pics\\a.png");
    EXPECT_EQ(first.LogoCell, 4);
    EXPECT_EQ(first.Spare2, 200);
    EXPECT_EQ(first.Text, "{\\rtf1 line1\r\nline2\r\n}");
    // The record said 1 when it was saved, but its Sheet reference was null, and a null reference
    // is written as -1.
    EXPECT_EQ(first.SheetIndex, -1);
    EXPECT_EQ(first.Sheet, nullptr);
    const TNote &agg = p.notes.Item(1)->Data();
    // The third note made, yet the second in the list after the deletion.
    EXPECT_EQ(agg.FileIndex, 1);
    EXPECT_EQ(agg.LogoFile, "/logos/l.png");
    EXPECT_TRUE(p.notes.Item(1)->IsAggregation());
    EXPECT_EQ(agg.SheetIndex, 1);
    EXPECT_EQ(agg.Sheet, p.sheets.Item(1));
    const TNote &neg = p.notes.Item(2)->Data();
    EXPECT_EQ(neg.Spare1, -2);
    EXPECT_EQ(neg.Spare3, -3);
    EXPECT_EQ(neg.Color, 16711680);

    EXPECT_EQ(p.relations.Item(1)->Caption(), "consists of");
    EXPECT_EQ(p.relations.Item(1)->Data().Spare1, 4);

    // Comes from the call without coordinates. The position exists and resolves its note and
    // sheet, but the note does not count as placed there. PositionCount still includes it, hence 3
    // for the first sheet.
    TPosItem *unplaced = p.positions.Item(1);
    EXPECT_EQ(unplaced->Note(), p.notes.Item(2));
    EXPECT_EQ(unplaced->Sheet(), p.sheets.Item(0));
    EXPECT_EQ(unplaced->Data().NoteIndex, 2);
    EXPECT_FALSE(p.notes.Item(2)->IsPlacedOn(p.sheets.Item(0)));
    EXPECT_TRUE(p.notes.Item(2)->IsPlacedOn(p.sheets.Item(1)));
    EXPECT_EQ(p.sheets.Item(0)->PositionCount(), 3);

    const TAttachItem *report = p.attachments.Item(0);
    EXPECT_EQ(report->Note(), p.notes.Item(0));
    EXPECT_EQ(report->Description(), "first\r\nsecond");
    EXPECT_EQ(p.attachments.Item(1)->Data().AttachKind, 1);

    const TLinkItem *l1 = p.links.Item(1);
    EXPECT_EQ(l1->Sheet(), p.sheets.Item(1));
    EXPECT_EQ(l1->FromNote(), p.notes.Item(2));
    EXPECT_EQ(l1->ToNote(), p.notes.Item(1));
    EXPECT_EQ(l1->Relation(), p.relations.Item(1));
    EXPECT_EQ(l1->Data().ArrowStyle, 255);
    EXPECT_EQ(l1->Data().LineColor, 8421504);
    EXPECT_EQ(l1->Data().Spare1, -5);
    // The link of "Gone" also used this relation type, so a count of 2 would mean that it was
    // saved too. Note 2 is the target of the first link and the source of the second, which gives
    // one in and one out.
    EXPECT_EQ(p.relations.Item(1)->LinkCount(), 1);
    EXPECT_EQ(p.notes.Item(2)->LinkOutCount(), 1);
    EXPECT_EQ(p.notes.Item(2)->LinkInCount(), 1);

    // Reading numbers every item by its line.
    for (int32_t i = 0; i < p.positions.Count(); ++i)
        EXPECT_EQ(p.positions.Item(i)->Id(), i);
}

TEST(DataFileRead, DataFilesAreFoundWithoutRegardToLetterCase)
{
    // Windows' own data export writes "_sht.dat" and its kin in lower case.
    TContainer c;
    // The container gets the project name and derives the data file names from it, so this covers
    // the lookup on the way a real project is opened. The counts must equal those of the Sample
    // fixtures.
    c.Open(kFixtures + "lowercase/Sample.brx");
    EXPECT_EQ(c.SheetCount(), 2);
    EXPECT_EQ(c.NoteCount(), 3);
    EXPECT_EQ(c.RelationCount(), 2);
    EXPECT_EQ(c.PositionCount(), 4);
    EXPECT_EQ(c.AttachmentCount(), 2);
    EXPECT_EQ(c.LinkCount(), 2);
}

TEST(DataFileRead, TheExactNameWinsAndWindowsLettersFoldToo)
{
    TempFolder dir;
    // A complete relation record: index, caption and one number, separated by byte 255.
    const std::string line = "0\xFFOnly\xFF-1\r\n";
    writeBytes(dir / "\xC4rger_rel.dat", line); // "Ärger" in Windows-1252
    // Bytes C4 and E4 are the upper and lower case of one letter, so the differently spelled file
    // is found while no exact match exists. Once the exact name has been written below, it must be
    // preferred.
    EXPECT_EQ(SaveLoad::ResolveExisting(dir / "\xE4RGER_Rel.dat"), dir / "\xC4rger_rel.dat");
    writeBytes(dir / "\xE4RGER_Rel.dat", line);
    EXPECT_EQ(SaveLoad::ResolveExisting(dir / "\xE4RGER_Rel.dat"), dir / "\xE4RGER_Rel.dat");
    // Not a letter pair: the multiplication and division signs stay apart.
    writeBytes(dir / "a\xD7_Rel.dat", line);
    // D7 and F7 differ by 32, just as the letter pairs around them do, so folding by that distance
    // alone would wrongly match them. With no match the requested path comes back unchanged.
    EXPECT_EQ(SaveLoad::ResolveExisting(dir / "A\xF7_Rel.dat"), dir / "A\xF7_Rel.dat");

    TestPools p;
    EXPECT_THROW(p.relations.LoadFromFile(dir / "missing_Rel.dat"), EInOutError);
    // Matches both spellings written above and neither exactly. They hold the same line, so the
    // count is 1 whichever of them is chosen.
    p.relations.LoadFromFile(dir / "\xE4rger_REL.DAT");
    EXPECT_EQ(p.relations.Count(), 1);
}

TEST(DataFileNames, ComeFromTheFolderAndTheNameUpToItsFirstDot)
{
    struct Case
    {
        const char *project;
        const char *suffix;
        const char *expected;
    };
    // The cut is made at the first dot of the name, so "a.b.brx" gives "a", while a dot in the
    // folder, as in "/p.d/Plain", is left alone. A name that starts with its dot leaves just the
    // suffix.
    const Case cases[] = {
        { "/p/Ideas.brx", "_Sht", "/p/Ideas_Sht.dat" },
        { "/p/a.b.brx", "_Not", "/p/a_Not.dat" },
        { "/p.d/Plain", "_Rel", "/p.d/Plain_Rel.dat" },
        { "rel.brx", "_Pos", "rel_Pos.dat" },
        { "/p/.brx", "_Att", "/p/_Att.dat" },
        { "sub/x.y.brx", "_Lnk", "sub/x_Lnk.dat" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(SaveLoad::DataFilePath(c.project, c.suffix), c.expected) << c.project;
}

TEST(DataFileWrite, AnEndOfFileByteInAFieldCannotCutTheFileShort)
{
    // Byte 26 ends a data file when read; written as it is, every later record would be lost.
    TempFolder dir;
    TestPools p;
    TNote first = DefaultNote;
    // The literal is split because a hex escape takes in as many hex digits as follow: "\x1Ab"
    // would be read as one value.
    first.Caption = "a\x1A"
                    "b";
    first.Text = "{\\rtf1 \x1A}";
    p.notes.AddNote(first);
    // A record behind the one with byte 26. If the byte reached the file, this note would be
    // missing after reading.
    p.note("second");
    TSheet sheet = DefaultSheet;
    sheet.Description = "x\x1Ay";
    p.sheets.AddSheet(sheet);
    p.sheet("second");
    p.notes.SaveToFile(dir / "z_Not.dat");
    p.sheets.SaveToFile(dir / "z_Sht.dat");
    EXPECT_EQ(readBytes(dir / "z_Not.dat").find('\x1A'), std::string::npos);
    EXPECT_EQ(readBytes(dir / "z_Sht.dat").find('\x1A'), std::string::npos);

    TestPools back;
    back.sheets.LoadFromFile(dir / "z_Sht.dat");
    back.notes.LoadFromFile(dir / "z_Not.dat");
    ASSERT_EQ(back.notes.Count(), 2);
    ASSERT_EQ(back.sheets.Count(), 2);
    // One space replaces the byte, so the text keeps its length.
    EXPECT_EQ(back.notes.Item(0)->Caption(), "a b");
    EXPECT_EQ(back.notes.Item(0)->Text(), "{\\rtf1  }");
    EXPECT_EQ(back.sheets.Item(0)->Description(), "x y");
}

TEST(DataFileWrite, ANoteWhoseSheetWasDeletedIsWrittenWithoutIt)
{
    // Between deleting a sheet and refreshing the aggregation notes, a note still points at the
    // freed sheet; the writer must not look into it.
    TempFolder dir;
    TestPools p;
    TSheetItem *kept = p.sheet("kept");
    TSheetItem *gone = p.sheet("gone");
    TNote agg = DefaultNote;
    agg.Kind = 0;
    agg.Sheet = gone;
    p.notes.AddNote(agg);
    agg.Sheet = kept;
    p.notes.AddNote(agg);
    gone->Delete();
    p.notes.SaveToFile(dir / "d_Not.dat");
    const std::string bytes = readBytes(dir / "d_Not.dat");
    const std::string firstLine = bytes.substr(0, bytes.find("\r\n"));
    // The sheet number is the last field of a note line, so the text after the last byte 255 is
    // the reference. It must be -1 for the deleted sheet.
    EXPECT_EQ(firstLine.substr(firstLine.rfind('\xFF') + 1), "-1");
    // The second note refers to "kept" at list position 0 and must still say so. The last four
    // bytes are the separator, the digit, CR and LF; the literal is split so that the digit does
    // not join the hex escape.
    EXPECT_EQ(bytes.substr(bytes.size() - 4),
        "\xFF"
        "0\r\n");
}

namespace {

/** One line of each file, imported behind items that are already there. */
struct ImportCase
{
    const char *name;
    const char *suffix;
    // The content of the file without its final line break. It can hold more than one line, as in
    // the sheets case that starts with the header.
    std::string line;
    std::function<void(TestPools &)> check;
};

class DataFileImport : public testing::TestWithParam<ImportCase>
{
};

std::string joined(std::initializer_list<std::string> parts)
{
    std::string line;
    // The first part is recognised by its address as well as by the empty line. With the empty
    // line alone, an empty first field would lose the separator after it.
    for (const std::string &part : parts)
        line += (line.empty() && &part == parts.begin() ? "" : "\xFF") + part;
    return line;
}

/** Before the import: 5 sheets, 7 notes, 2 relation types, 4 positions, 3 attachments, 6 links. */
struct ImportProject : TestPools
{
    TImportBase base;
    ImportProject()
    {
        // Makes one sheet more than SheetBase, and below two notes and one relation type more than
        // their bases, so that shifted references have something to point at.
        for (int i = 0; i < 6; ++i)
            sheet("s" + std::to_string(i));
        for (int i = 0; i < 9; ++i)
            note("n" + std::to_string(i));
        relation("r0");
        relation("r1");
        relation("r2");
        for (int i = 0; i < 4; ++i)
            position(notes.Item(i), sheets.Item(0));
        for (int i = 0; i < 3; ++i)
            attachment(notes.Item(i));
        for (int i = 0; i < 6; ++i)
            link(notes.Item(0), notes.Item(1), sheets.Item(0), relations.Item(0));
        // The sheets, notes and relation types past the counts stand for those an import read
        // from the other project's earlier files.
        base.SheetBase = 5;
        base.NoteBase = 7;
        base.RelationBase = 2;
        base.PositionBase = 4;
        base.AttachmentBase = 3;
        base.LinkBase = 6;
    }
};

// A new item lands behind the existing ones, so a check looks at Item(6) for sheets and Item(9)
// for notes. Sheets in the current format turn file index 1 into 1 + 5 = 6, while sheets without
// the header keep 1.
const ImportCase kImports[] = {
    { "SheetsShiftTheFileIndex", "_Sht",
        "New0123456789\r\n" + joined({ "1", "S", "0", "1", "1", "80", "0", "0", "", "" }),
        [](TestPools &p) { EXPECT_EQ(p.sheets.Item(6)->Data().FileIndex, 6); } },
    { "OlderSheetsShiftNothing", "_Sht", joined({ "1", "S", "0", "1", "1", "80", "0", "d" }),
        [](TestPools &p) { EXPECT_EQ(p.sheets.Item(6)->Data().FileIndex, 1); } },
    { "NotesShiftTheirSheetButNotTheFileIndex", "_Not",
        joined({ "1", "N", "", "", "0", "80", "50", "1", "16", "0", "1", "10", "", "0" }),
        [](TestPools &p) {
            // The file index stays 1, but the sheet number 0 becomes 0 + 5 = 5 and is resolved to
            // that sheet.
            const TNoteItem *n = p.notes.Item(9);
            EXPECT_EQ(n->Data().FileIndex, 1);
            EXPECT_EQ(n->Data().SheetIndex, 5);
            EXPECT_EQ(n->Sheet(), p.sheets.Item(5));
            EXPECT_EQ(n->Id(), 9);
        } },
    { "NotesKeepMinusOne", "_Not",
        joined({ "1", "N", "", "", "-1", "80", "50", "1", "16", "0", "1", "10", "", "-1" }),
        [](TestPools &p) { EXPECT_EQ(p.notes.Item(9)->Sheet(), nullptr); } },
    { "RelationsShiftTheFileIndex", "_Rel", joined({ "0", "R", "-1" }),
        [](TestPools &p) { EXPECT_EQ(p.relations.Item(3)->Data().FileIndex, 2); } },
    { "PositionsShiftEverything", "_Pos", joined({ "0", "1", "0", "-1", "-1" }),
        [](TestPools &p) {
            // The file index becomes 0 + 4 = 4, the note 1 + 7 = 8 and the sheet 0 + 5 = 5.
            const TPosItem *pos = p.positions.Item(4);
            EXPECT_EQ(pos->Data().FileIndex, 4);
            EXPECT_EQ(pos->Data().NoteIndex, 8);
            EXPECT_EQ(pos->Data().SheetIndex, 5);
            EXPECT_EQ(pos->Note(), p.notes.Item(8));
            EXPECT_EQ(pos->Sheet(), p.sheets.Item(5));
            EXPECT_EQ(pos->Id(), 4);
        } },
    { "AttachmentsShiftFileIndexAndNote", "_Att", joined({ "0", "1", "A", "T", "", "0" }),
        [](TestPools &p) {
            EXPECT_EQ(p.attachments.Item(3)->Data().FileIndex, 3);
            EXPECT_EQ(p.attachments.Item(3)->Note(), p.notes.Item(8));
        } },
    { "LinksShiftEveryReference", "_Lnk",
        joined({ "0", "0", "1", "0", "0", "1", "2", "3", "4", "2", "1", "0", "1", "1" }),
        [](TestPools &p) {
            // Source and target differ in the file, 1 and 0, so that swapping them would be
            // noticed: they become notes 8 and 7. The relation type becomes 0 + 2 = 2.
            const TLinkItem *l = p.links.Item(6);
            EXPECT_EQ(l->Data().FileIndex, 6);
            EXPECT_EQ(l->Sheet(), p.sheets.Item(5));
            EXPECT_EQ(l->FromNote(), p.notes.Item(8));
            EXPECT_EQ(l->ToNote(), p.notes.Item(7));
            EXPECT_EQ(l->Relation(), p.relations.Item(2));
            EXPECT_EQ(l->Data().Handle1X, 1); // values are not indexes
        } },
};

template <class Pool> void importInto(Pool &pool, const std::string &path, const TImportBase &base)
{
    pool.ImportFromFile(path, base);
}

} // namespace

TEST_P(DataFileImport, IndexesShiftByThePreImportCounts)
{
    const ImportCase &c = GetParam();
    TempFolder dir;
    ImportProject p;
    const std::string path = dir / (std::string("i") + c.suffix + ".dat");
    writeBytes(path, c.line + "\r\n");
    // A string_view makes the comparisons below look at the characters; comparing the char
    // pointers would compare addresses.
    const std::string_view suffix = c.suffix;
    if (suffix == "_Sht")
        importInto(p.sheets, path, p.base);
    else if (suffix == "_Not")
        importInto(p.notes, path, p.base);
    else if (suffix == "_Rel")
        importInto(p.relations, path, p.base);
    else if (suffix == "_Pos")
        importInto(p.positions, path, p.base);
    else if (suffix == "_Att")
        importInto(p.attachments, path, p.base);
    else
        importInto(p.links, path, p.base);
    c.check(p);
}

INSTANTIATE_TEST_SUITE_P(Cases, DataFileImport, testing::ValuesIn(kImports),
    [](const testing::TestParamInfo<ImportCase> &info) { return std::string(info.param.name); });

TEST(DataFileImportFaults, AShiftedIndexPastTheEndIsOutOfRange)
{
    TempFolder dir;
    ImportProject p;
    // The first line refers to note 1 + 7 = 8, the last of nine. The second gives 2 + 7 = 9, one
    // past the end, so the import throws but keeps the first line: 4 + 1 = 5 positions.
    writeBytes(dir / "i_Pos.dat",
        joined({ "0", "1", "0", "-1", "-1" }) + "\r\n" + joined({ "1", "2", "0", "1", "1" })
            + "\r\n");
    EXPECT_THROW(p.positions.ImportFromFile(dir / "i_Pos.dat", p.base), EIndexOutOfRange);
    EXPECT_EQ(p.positions.Count(), 5);
    // An index whose shift would leave the 32-bit range is out of range, not wrapped around.
    writeBytes(dir / "j_Pos.dat", joined({ "0", "2147483647", "0", "1", "1" }) + "\r\n");
    EXPECT_THROW(p.positions.ImportFromFile(dir / "j_Pos.dat", p.base), EIndexOutOfRange);
}
