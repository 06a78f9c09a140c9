// How the readers take a data file apart: line ends, the end-of-file byte, the failures and what
// a failed read keeps, the encoded texts, and the older notes and sheets formats.
#include "ModelFixture.h"
#include "TempFolder.h"

#include "model/Errors.h"
#include "model/SaveLoad.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string_view>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::string_literals;

/** Fields joined by the separator byte 255. */
std::string fields(std::initializer_list<std::string_view> parts)
{
    std::string line;
    // A flag instead of a test for an empty line, so that an empty first field is still followed
    // by its separator.
    bool first = true;
    for (std::string_view part : parts) {
        if (!first)
            line.push_back('\xFF');
        line.append(part);
        first = false;
    }
    return line;
}

// How a read can end in the table-driven tests. An input/output error has no value here: loadBytes
// lets it through, and the test fails with that exception.
enum class Outcome
{
    Reads,
    Conversion,
    IndexOutOfRange,
};

// The tests compare these names rather than the enum values, so that a failure prints readable
// text.
const char *outcomeName(Outcome o)
{
    switch (o) {
    case Outcome::Reads:
        return "reads";
    case Outcome::Conversion:
        return "EConvertError";
    case Outcome::IndexOutOfRange:
        return "EIndexOutOfRange";
    }
    return "?";
}

/** Loads the bytes with load and answers how it ended. */
Outcome loadBytes(const std::string &bytes, const std::function<void(const std::string &)> &load)
{
    // The folder exists until this function returns, so load has to finish with the file before
    // then; the pools keep what they read, not the path.
    TempFolder dir;
    const std::string path = dir / "p.dat";
    writeBytes(path, bytes);
    try {
        load(path);
    } catch (const EConvertError &) {
        return Outcome::Conversion;
    } catch (const EIndexOutOfRange &) {
        return Outcome::IndexOutOfRange;
    }
    return Outcome::Reads;
}

/** Two notes and two sheets for positions to refer to. */
struct PositionsProject : TestPools
{
    PositionsProject()
    {
        note("n0");
        note("n1");
        sheet("s0");
        sheet("s1");
    }
};

struct LineCase
{
    const char *name;
    // The whole file, with its line ends spelled out, since they are part of what is tested.
    std::string bytes;
    Outcome outcome;
    std::vector<std::pair<int32_t, int32_t>> kept; // X, Y of each position read
};

class DataFileLines : public testing::TestWithParam<LineCase>
{
};

// The fields are file index, note, sheet, X and Y. These strings must be defined above the table:
// globals in one file are initialised in order, and the table copies their contents.
const std::string pos0 = fields({ "0", "0", "0", "1", "2" });
const std::string pos1 = fields({ "1", "1", "1", "3", "4" });

// A CR without an LF is dropped wherever it stands, so "1\r5" reads as 15. Byte 26 ends the file,
// but what precedes it on the same line still counts as a line, which gives Y = 27. A blank line
// is a record with too few fields and therefore a conversion error, even at the very end. Numbers
// may have a sign and leading zeros and must fit 32 bits: -2147483648 reads, -2147483649 does not.
const LineCase kLineCases[] = {
    { "CrLf", pos0 + "\r\n" + pos1 + "\r\n", Outcome::Reads, { { 1, 2 }, { 3, 4 } } },
    { "Lf", pos0 + "\n" + pos1 + "\n", Outcome::Reads, { { 1, 2 }, { 3, 4 } } },
    { "NoFinalLineBreak", pos0 + "\r\n" + pos1, Outcome::Reads, { { 1, 2 }, { 3, 4 } } },
    { "LoneCrIsDropped", fields({ "0", "0", "0", "1\r5", "2\r" }) + "\r\r\n", Outcome::Reads,
        { { 15, 2 } } },
    { "LoneCrAtTheVeryEnd", pos0 + "\r\n\r", Outcome::Reads, { { 1, 2 } } },
    { "CtrlZEndsTheFile", pos0 + "\r\n\x1A" + pos1 + "\r\n", Outcome::Reads, { { 1, 2 } } },
    { "CtrlZInsideALine",
        fields({ "0", "0", "0", "1",
            "27\x1A"
            "9" })
            + "\r\n" + pos1,
        Outcome::Reads, { { 1, 27 } } },
    { "EmptyFile", "", Outcome::Reads, {} },
    { "PlusSignAndExtremes", fields({ "0", "+1", "0", "-2147483648", "2147483647" }) + "\r\n",
        Outcome::Reads, { { INT32_MIN, INT32_MAX } } },
    { "NineAndTenDigits", fields({ "0", "0", "0", "-999999999", "1000000000" }) + "\r\n",
        Outcome::Reads, { { -999999999, 1000000000 } } },
    { "DigitsThenText", fields({ "0", "0", "0", "12a", "2" }), Outcome::Conversion, {} },
    { "SignedZeroAndLeadingZeros", fields({ "0", "0", "0", "-0", "00000000000007" }),
        Outcome::Reads, { { 0, 7 } } },
    { "TwoSigns", fields({ "0", "0", "0", "+-5", "2" }), Outcome::Conversion, {} },
    { "SignAlone", fields({ "0", "0", "0", "-", "2" }), Outcome::Conversion, {} },
    { "BelowTheRange", fields({ "0", "0", "0", "-2147483649", "2" }), Outcome::Conversion, {} },
    { "EmptyLineAtTheEnd", pos0 + "\r\n\r\n", Outcome::Conversion, { { 1, 2 } } },
    { "BlankLineInBetween", pos0 + "\r\n\r\n" + pos1 + "\r\n", Outcome::Conversion, { { 1, 2 } } },
    { "TooFewSeparators", pos0 + "\r\n" + fields({ "1", "1", "1", "3" }) + "\r\n",
        Outcome::Conversion, { { 1, 2 } } },
    { "OneSeparatorTooMany", pos0 + "\r\n" + pos1 + "\xFF\r\n", Outcome::Conversion, { { 1, 2 } } },
    { "NotANumber", pos0 + "\r\n" + fields({ "1", "1", "1", "3x", "4" }), Outcome::Conversion,
        { { 1, 2 } } },
    { "LeadingSpace", fields({ "0", "0", "0", " 1", "2" }), Outcome::Conversion, {} },
    { "Overflow", fields({ "0", "0", "0", "2147483648", "2" }), Outcome::Conversion, {} },
    { "HexIsNotDecimal", fields({ "0", "0", "0", "0x10", "2" }), Outcome::Conversion, {} },
    { "NoteOutOfRange", pos0 + "\r\n" + fields({ "1", "2", "0", "3", "4" }),
        Outcome::IndexOutOfRange, { { 1, 2 } } },
    { "SheetOutOfRange", fields({ "0", "0", "2", "3", "4" }), Outcome::IndexOutOfRange, {} },
    { "MissingNoteIsNotAllowed", fields({ "0", "-1", "0", "3", "4" }), Outcome::IndexOutOfRange,
        {} },
};

} // namespace

TEST_P(DataFileLines, ReadStopsAtTheFirstFaultKeepingWhatWasRead)
{
    const LineCase &c = GetParam();
    PositionsProject p;
    // The lambda calls the load on p, which outlives the failure, so the positions read before the
    // fault can be looked at afterwards.
    const Outcome got
        = loadBytes(c.bytes, [&](const std::string &path) { p.positions.LoadFromFile(path); });
    EXPECT_STREQ(outcomeName(got), outcomeName(c.outcome));
    // Stops the test when the count is wrong, as the loop below takes its length from the expected
    // list.
    ASSERT_EQ(p.positions.Count(), static_cast<int32_t>(c.kept.size()));
    for (size_t i = 0; i < c.kept.size(); ++i) {
        EXPECT_EQ(p.positions.Item(static_cast<int32_t>(i))->Data().X, c.kept[i].first);
        EXPECT_EQ(p.positions.Item(static_cast<int32_t>(i))->Data().Y, c.kept[i].second);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DataFileLines, testing::ValuesIn(kLineCases),
    [](const testing::TestParamInfo<LineCase> &info) { return std::string(info.param.name); });

namespace {

/** A good line and a faulty line of one data file, read into a pool that holds what it needs. */
struct FaultCase
{
    const char *name;
    const char *suffix;
    // Includes its own line break, and for sheets the header in front. The bad line has none; the
    // test adds it, so a bad line of "\r\n" is simply a blank line.
    std::string good;
    std::string bad;
    Outcome outcome;
};

class DataFileFaults : public testing::TestWithParam<FaultCase>
{
};

// Any suffix not tested for falls through to the links, so a misspelled one is not noticed here.
// The reference points into p.
TPool &poolFor(TestPools &p, std::string_view suffix)
{
    if (suffix == "_Sht")
        return p.sheets;
    if (suffix == "_Not")
        return p.notes;
    if (suffix == "_Rel")
        return p.relations;
    if (suffix == "_Pos")
        return p.positions;
    if (suffix == "_Att")
        return p.attachments;
    return p.links;
}

/** One note, sheet and relation type that the files may refer to, all in other pools. */
struct ReferencedProject : TestPools
{
    // Leaves out the item that would land in the pool under test. That pool starts empty, so the
    // test can expect a count of 1 and an Id of 0 after the good line. With one item in the other
    // pools, 0 is the valid reference and 1 is out of range.
    explicit ReferencedProject(std::string_view suffix)
    {
        if (suffix != "_Not")
            note("n0");
        if (suffix != "_Sht")
            sheet("s0");
        if (suffix != "_Rel")
            relation("r0");
    }
};

// The line that marks a sheets file as the current format. Without it the lines would be read by
// the older rules.
const std::string kHeader = "New0123456789\r\n";
// One valid record per file, used as the good line. The empty last part makes the line end in a
// separator, as a saved sheet does.
const std::string sheetLine = fields({ "0", "S", "1", "2", "3", "4", "5", "6", "d", "" });
const std::string noteLine
    = fields({ "0", "N", "", "", "-1", "80", "50", "1", "16", "0", "1", "10", "t", "-1" });
const std::string relLine = fields({ "0", "R", "-1" });
const std::string attLine = fields({ "0", "0", "A", "T", "D", "1" });
const std::string linkLine
    = fields({ "0", "0", "0", "0", "0", "1", "2", "3", "4", "2", "1", "0", "1", "1" });

// A blank and a short line for five of the files, then references that do not resolve. The link
// cases break one reference at a time: sheet, source, target, relation type. A target of -1 fails
// too, although a note may have -1 as its sheet. The short sheet line lacks three fields rather
// than one, because a sheet without the last separator alone is still read.
const FaultCase kFaults[] = {
    { "SheetsBlank", "_Sht", kHeader + sheetLine + "\r\n", "\r\n", Outcome::Conversion },
    { "SheetsShort", "_Sht", kHeader + sheetLine + "\r\n",
        fields({ "1", "S", "1", "2", "3", "4", "5" }), Outcome::Conversion },
    { "NotesBlank", "_Not", noteLine + "\r\n", "\r\n", Outcome::Conversion },
    { "NotesShort", "_Not", noteLine + "\r\n",
        fields({ "1", "N", "", "", "-1", "80", "50", "1", "16", "0", "1", "10", "t" }),
        Outcome::Conversion },
    { "NotesBadSheet", "_Not", noteLine + "\r\n",
        fields({ "1", "N", "", "", "0", "80", "50", "1", "16", "0", "1", "10", "t", "1" }),
        Outcome::IndexOutOfRange },
    { "RelationsBlank", "_Rel", relLine + "\r\n", "\r\n", Outcome::Conversion },
    { "RelationsShort", "_Rel", relLine + "\r\n", "1", Outcome::Conversion },
    { "AttachmentsBlank", "_Att", attLine + "\r\n", "\r\n", Outcome::Conversion },
    { "AttachmentsShort", "_Att", attLine + "\r\n", fields({ "1", "0", "A", "T", "D" }),
        Outcome::Conversion },
    { "AttachmentsBadNote", "_Att", attLine + "\r\n", fields({ "1", "1", "A", "T", "D", "0" }),
        Outcome::IndexOutOfRange },
    { "LinksBlank", "_Lnk", linkLine + "\r\n", "\r\n", Outcome::Conversion },
    { "LinksShort", "_Lnk", linkLine + "\r\n",
        fields({ "1", "0", "0", "0", "0", "1", "2", "3", "4", "2", "1", "0", "1" }),
        Outcome::Conversion },
    { "LinksBadSheet", "_Lnk", linkLine + "\r\n",
        fields({ "1", "1", "0", "0", "0", "1", "2", "3", "4", "2", "1", "0", "1", "1" }),
        Outcome::IndexOutOfRange },
    { "LinksBadFrom", "_Lnk", linkLine + "\r\n",
        fields({ "1", "0", "1", "0", "0", "1", "2", "3", "4", "2", "1", "0", "1", "1" }),
        Outcome::IndexOutOfRange },
    { "LinksBadTo", "_Lnk", linkLine + "\r\n",
        fields({ "1", "0", "0", "-1", "0", "1", "2", "3", "4", "2", "1", "0", "1", "1" }),
        Outcome::IndexOutOfRange },
    { "LinksBadRelation", "_Lnk", linkLine + "\r\n",
        fields({ "1", "0", "0", "0", "1", "1", "2", "3", "4", "2", "1", "0", "1", "1" }),
        Outcome::IndexOutOfRange },
};

} // namespace

TEST_P(DataFileFaults, AFaultyLineStopsTheReadAfterTheGoodOne)
{
    const FaultCase &c = GetParam();
    ReferencedProject p(c.suffix);
    TPool &pool = poolFor(p, c.suffix);
    // The good line, the bad line and a final line break form the file. The failure is turned into
    // an Outcome, so the pool can be examined after the exception.
    const Outcome got = loadBytes(
        c.good + c.bad + "\r\n", [&](const std::string &path) { pool.LoadFromFile(path); });
    EXPECT_STREQ(outcomeName(got), outcomeName(c.outcome));
    EXPECT_EQ(pool.Count(), 1);
    EXPECT_EQ(pool.Item(0)->Id(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, DataFileFaults, testing::ValuesIn(kFaults),
    [](const testing::TestParamInfo<FaultCase> &info) { return std::string(info.param.name); });

TEST(DataFileRead, AMissingOrUnreadableFileIsAnInputOutputError)
{
    TempFolder dir;
    // A folder where the file should be opens but cannot be read.
    std::filesystem::create_directory(dir / "folder.dat");
    for (const char *suffix : { "_Sht", "_Not", "_Rel", "_Pos", "_Att", "_Lnk" }) {
        // A fresh project for each suffix, so the final count of 0 shows that neither failed read
        // left an item behind.
        ReferencedProject p(suffix);
        TPool &pool = poolFor(p, suffix);
        EXPECT_THROW(pool.LoadFromFile(dir / "none.dat"), EInOutError) << suffix;
        EXPECT_THROW(pool.LoadFromFile(dir / "folder.dat"), EInOutError) << suffix;
        EXPECT_EQ(pool.Count(), 0);
    }
}

TEST(DataFileRead, ConversionErrorsNameTheValueTheFileAndTheLine)
{
    PositionsProject p;
    TempFolder dir;
    // The first line is good, so the reported number 2 shows that lines are counted from 1. The
    // message gives the file name without its folder.
    writeBytes(dir / "x_Pos.dat", pos0 + "\r\n" + fields({ "1", "1", "1", "abc", "4" }) + "\r\n");
    try {
        p.positions.LoadFromFile(dir / "x_Pos.dat");
        FAIL() << "read a bad number";
    } catch (const EConvertError &e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value (x_Pos.dat, line 2)");
    }
}

TEST(DataFileRead, ErrorTextsQuoteAShortPieceOfTheFieldAndNameFileAndLine)
{
    struct Case
    {
        std::string field;
        std::string quoted;
    };
    // A field of over a million characters is cut to its first 40 plus "...", while one of exactly
    // 40 is quoted whole. The third field is "1", a NUL byte and "2": the s suffix keeps the NUL
    // in the string, and the message shows it as a backslash and a 0, giving "1\02".
    const Case cases[] = {
        { std::string(1 << 20, '7') + "x", std::string(40, '7') + "..." },
        { std::string(40, 'x'), std::string(40, 'x') },
        { "1\0002"s, "1\\02" }, // a NUL byte would end the text
    };
    TempFolder dir;
    for (const Case &c : cases) {
        PositionsProject p;
        writeBytes(
            dir / "x_Pos.dat", pos0 + "\r\n" + fields({ "1", "1", "1", c.field, "4" }) + "\r\n");
        try {
            p.positions.LoadFromFile(dir / "x_Pos.dat");
            // Records the failure and goes on with the next case, where FAIL would leave the whole
            // test.
            ADD_FAILURE() << "read a bad number";
        } catch (const EConvertError &e) {
            EXPECT_EQ(std::string(e.what()),
                "'" + c.quoted + "' is not a valid integer value (x_Pos.dat, line 2)");
        }
    }
}

TEST(DataFileRead, AnIndexOutOfRangeNamesTheFileAndTheLine)
{
    PositionsProject p;
    TempFolder dir;
    // The two good lines stay in the pool, and the bad reference is quoted as it stands in the
    // file.
    writeBytes(dir / "x_Pos.dat",
        pos0 + "\r\n" + pos1 + "\r\n" + fields({ "2", "206570", "1", "3", "4" }) + "\r\n");
    try {
        p.positions.LoadFromFile(dir / "x_Pos.dat");
        FAIL() << "read a note that is not there";
    } catch (const EIndexOutOfRange &e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (206570) (x_Pos.dat, line 3)");
    }
    EXPECT_EQ(p.positions.Count(), 2);
}

TEST(DataFileRead, WhatIsNoRegularFileIsRefusedAtOnce)
{
    TempFolder dir;
    // The link and the folder below cover two other kinds of file. The check has to happen before
    // any read, or the test would hang on the pipe or never reach the end of the zero device.
    ASSERT_EQ(::mkfifo((dir / "fifo_Pos.dat").c_str(), 0600), 0); // no writer: opening would wait
    std::filesystem::create_symlink("/dev/zero", dir / "zero_Pos.dat"); // would never end
    std::filesystem::create_directory(dir / "folder_Pos.dat");
    for (const char *name : { "fifo_Pos.dat", "zero_Pos.dat", "folder_Pos.dat" }) {
        PositionsProject p;
        try {
            p.positions.LoadFromFile(dir / name);
            ADD_FAILURE() << name << " was read";
        } catch (const EInOutError &e) {
            // Unlike the conversion errors, this message gives the full path.
            EXPECT_EQ(std::string(e.what()),
                "Cannot open file \"" + (dir / name) + "\". Not a regular file");
        }
    }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Left out under the address and thread sanitizers, because they reserve far more address space
// than the limit set below allows.
TEST(DataFileRead, RunningOutOfMemoryIsAnInputOutputErrorNamingTheFile)
{
    // A file of one endless line, read in a child whose memory is capped.
    TempFolder dir;
    const std::string path = dir / "huge_Pos.dat";
    {
        // The inner block closes the stream before the fork, so the file is complete on disk and
        // no buffered output is duplicated in the child.
        std::ofstream out(path, std::ios::binary);
        // Moving to the last position and writing one byte gives a size of exactly 2^30 bytes
        // without storing the gap, which reads as zero bytes.
        out.seekp((std::streamoff(1) << 30) - 1);
        out.put('1'); // 1 GB, sparse: no line break anywhere
    }
    // The limit would otherwise stay in force for the tests that follow in this process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Half the size of the line, which therefore cannot fit in memory.
        rlimit limit { 512u << 20, 512u << 20 };
        ::setrlimit(RLIMIT_AS, &limit);
        PositionsProject p;
        try {
            p.positions.LoadFromFile(path);
        } catch (const EInOutError &e) {
            // The exit code tells the parent what happened: 0 for the expected message, 2 for
            // another message, 3 for another exception and 4 for a read that succeeded. _exit
            // skips destructors and exit handlers, so the child neither removes the parent's
            // temporary folder nor goes on running tests.
            _exit(std::string(e.what()) == "Cannot read file \"" + path + "\". Out of memory" ? 0
                                                                                              : 2);
        } catch (...) {
            _exit(3);
        }
        _exit(4);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal has no exit code, so this is settled before the code is compared.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

namespace {

struct TextCase
{
    const char *name;
    std::string text;
    std::string onDisk;
    // Kept apart from text because several cases do not come back as they were.
    std::string readBack;
};

class DataFileTexts : public testing::TestWithParam<TextCase>
{
};

// Both CR LF and a lone CR are stored as 254, and 254 is read as CR LF, so a lone CR or a 254 in
// the text returns as a full line break. A lone LF disappears. Byte 255 would be taken for a
// separator and is replaced by "y". Literals are split where the next letter would be read as a
// hex digit.
const TextCase kTexts[] = {
    { "CrLfBecomes254", "a\r\nb",
        "a\xFE"
        "b",
        "a\r\nb" },
    { "LoneLfIsLost", "a\nb", "ab", "ab" },
    { "LoneCrBecomesALineBreak", "a\rb",
        "a\xFE"
        "b",
        "a\r\nb" },
    { "Byte254ReadsAsALineBreak",
        "a\xFE"
        "b",
        "a\xFE"
        "b",
        "a\r\nb" },
    { "SeparatorBecomesY",
        "a\xFF"
        "b",
        "ayb", "ayb" },
    { "TrailingBreak", "end\r\n", "end\xFE", "end\r\n" },
    { "Empty", "", "", "" },
};

} // namespace

/** The three encoded texts: a note's Text, a sheet's and an attachment's Description. */
TEST_P(DataFileTexts, AreWrittenEncodedAndReadBackDecoded)
{
    const TextCase &c = GetParam();
    TempFolder dir;
    TestPools p;
    TSheet sheet = DefaultSheet;
    sheet.Description = c.text;
    p.sheets.AddSheet(sheet);
    TNote note = DefaultNote;
    note.Text = c.text;
    // The attachment needs a note to refer to; its file line below starts with its own index 0 and
    // then this note's 0.
    TNoteItem *n = p.notes.AddNote(note);
    TAttachment att = DefaultAttachment;
    att.Note = n;
    att.Description = c.text;
    p.attachments.AddAttachment(att);
    p.sheets.SaveToFile(dir / "t_Sht.dat");
    p.notes.SaveToFile(dir / "t_Not.dat");
    p.attachments.SaveToFile(dir / "t_Att.dat");

    // Compares whole files, so besides the encoded text the default values of the record are fixed
    // here as well. Changing a default means changing these lines.
    EXPECT_EQ(readBytes(dir / "t_Sht.dat"),
        kHeader
            + fields(
                { "0", "New Sheet", "16777215", "9999", "9999", "80", "10", "1", c.onDisk, "" })
            + "\r\n");
    EXPECT_EQ(readBytes(dir / "t_Not.dat"),
        fields({ "0", "New Note", "", "", "-1", "80", "50", "65535", "16", "0", "1", "10", c.onDisk,
            "-1" })
            + "\r\n");
    EXPECT_EQ(readBytes(dir / "t_Att.dat"),
        fields({ "0", "0", "New Attachment", "", c.onDisk, "0" }) + "\r\n");

    // Reads into empty pools, with the notes before the attachments that refer to them.
    TestPools back;
    back.sheets.LoadFromFile(dir / "t_Sht.dat");
    back.notes.LoadFromFile(dir / "t_Not.dat");
    back.attachments.LoadFromFile(dir / "t_Att.dat");
    EXPECT_EQ(back.sheets.Item(0)->Description(), c.readBack);
    EXPECT_EQ(back.notes.Item(0)->Text(), c.readBack);
    EXPECT_EQ(back.attachments.Item(0)->Description(), c.readBack);
}

INSTANTIATE_TEST_SUITE_P(Cases, DataFileTexts, testing::ValuesIn(kTexts),
    [](const testing::TestParamInfo<TextCase> &info) { return std::string(info.param.name); });

namespace {

struct SingleLineCase
{
    const char *name;
    std::string value;
    std::string written;
};

class DataFileSingleLineFields : public testing::TestWithParam<SingleLineCase>
{
};

// CR LF counts as one break, so "\r\n\n\r" is CR LF, LF and CR and gives three spaces. Byte 254 is
// left as it is, because these fields are not decoded on reading and it cannot be mistaken for a
// line break.
const SingleLineCase kSingleLines[] = {
    { "CrLfIsOneSpace", "a\r\nb", "a b" },
    { "LfIsASpace", "a\nb", "a b" },
    { "CrIsASpace", "a\rb", "a b" },
    { "TwoBreaksAreTwoSpaces", "\r\n\n\r", "   " },
    { "SeparatorBecomesY",
        "\xFF"
        "a\xFF",
        "yay" },
    { "Byte254StaysInASingleLineField",
        "a\xFE"
        "b",
        "a\xFE"
        "b" },
    { "PlainIsUnchanged", "C:\\x y\\z.png", "C:\\x y\\z.png" },
};

} // namespace

/** Every single-line string field keeps its record on one line with its own field count. */
TEST_P(DataFileSingleLineFields, CannotBreakTheLineFormat)
{
    const SingleLineCase &c = GetParam();
    // Checks the conversion by itself first; the rest shows that the savers apply it to the fields
    // set below.
    EXPECT_EQ(SaveLoad::SingleLineField(c.value), c.written);

    TempFolder dir;
    TestPools p;
    TSheet sheet = DefaultSheet;
    sheet.Caption = c.value;
    p.sheets.AddSheet(sheet);
    TNote note = DefaultNote;
    note.Caption = note.PictureFile = note.LogoFile = c.value;
    TNoteItem *n = p.notes.AddNote(note);
    TRelation rel = DefaultRelation;
    rel.Caption = c.value;
    p.relations.AddRelation(rel);
    TAttachment att = DefaultAttachment;
    att.Note = n;
    att.Caption = att.Target = c.value;
    p.attachments.AddAttachment(att);
    p.sheets.SaveToFile(dir / "t_Sht.dat");
    p.notes.SaveToFile(dir / "t_Not.dat");
    p.relations.SaveToFile(dir / "t_Rel.dat");
    p.attachments.SaveToFile(dir / "t_Att.dat");
    // A second line after each, so that a broken line shows as a failed read.
    for (const char *name : { "t_Sht.dat", "t_Not.dat", "t_Rel.dat", "t_Att.dat" }) {
        // Appends a copy of the last line. The search starts at size - 2 to skip the final LF and
        // finds the one before it. In the sheets file that is the end of the header, so just the
        // record is copied. With one line there is none: npos + 1 wraps to 0 and the whole content
        // is copied.
        const std::string bytes = readBytes(dir / name);
        writeBytes(dir / name, bytes + bytes.substr(bytes.rfind('\n', bytes.size() - 2) + 1));
    }

    TestPools back;
    back.sheets.LoadFromFile(dir / "t_Sht.dat");
    back.notes.LoadFromFile(dir / "t_Not.dat");
    back.relations.LoadFromFile(dir / "t_Rel.dat");
    back.attachments.LoadFromFile(dir / "t_Att.dat");
    ASSERT_EQ(back.sheets.Count(), 2);
    ASSERT_EQ(back.notes.Count(), 2);
    ASSERT_EQ(back.relations.Count(), 2);
    ASSERT_EQ(back.attachments.Count(), 2);
    // Looks at the copy, which is read correctly only if the record before it took up exactly one
    // line with the right number of fields.
    EXPECT_EQ(back.sheets.Item(1)->Caption(), c.written);
    const TNote &n1 = back.notes.Item(1)->Data();
    EXPECT_EQ(n1.Caption, c.written);
    EXPECT_EQ(n1.PictureFile, c.written);
    EXPECT_EQ(n1.LogoFile, c.written);
    EXPECT_EQ(back.relations.Item(1)->Caption(), c.written);
    EXPECT_EQ(back.attachments.Item(1)->Caption(), c.written);
    EXPECT_EQ(back.attachments.Item(1)->Data().Target, c.written);
}

INSTANTIATE_TEST_SUITE_P(Cases, DataFileSingleLineFields, testing::ValuesIn(kSingleLines),
    [](const testing::TestParamInfo<SingleLineCase> &info) {
        return std::string(info.param.name);
    });

// ---- older formats --------------------------------------------------------------------------

TEST(DataFileOlderFormats, SheetsWithoutTheHeaderCarryTheDescriptionAsRawLines)
{
    TestPools p;
    p.sheets.LoadFromFile(BRIX_FIXTURES "/data/Old_Sht.dat");
    ASSERT_EQ(p.sheets.Count(), 2);
    const TSheet &old = p.sheets.Item(0)->Data();
    EXPECT_EQ(old.FileIndex, 0);
    EXPECT_EQ(old.Caption, "Old");
    EXPECT_EQ(old.Zoom, 80);
    EXPECT_EQ(old.Spare1, 0); // not in the format
    EXPECT_EQ(old.Spare2, 1);
    // In this format the description runs over several lines of the file, and its last line also
    // ends in a break.
    EXPECT_EQ(old.Description, "first\r\nsecond\r\nlast\r\n");
    const TSheet &two = p.sheets.Item(1)->Data();
    EXPECT_EQ(two.Zoom, 100);
    EXPECT_EQ(two.Spare2, 3);
    EXPECT_EQ(two.Description, "only\r\n");

    // Saved, it is in the current format.
    TempFolder dir;
    p.sheets.SaveToFile(dir / "o_Sht.dat");
    // The three breaks become three bytes 254, including the one at the end. The field that the
    // old format lacks is written as 0, and the header is added.
    EXPECT_EQ(readBytes(dir / "o_Sht.dat"),
        kHeader
            + fields({ "0", "Old", "16777215", "9999", "9999", "80", "0", "1",
                "first\xFEsecond\xFElast\xFE", "" })
            + "\r\n" + fields({ "1", "Two", "0", "10", "10", "100", "0", "3", "only\xFE", "" })
            + "\r\n");
}

TEST(DataFileOlderFormats, NotesWhoseFirstLineEndsIn254CarryTheTextAsRawLines)
{
    TestPools p;
    // The second note refers to sheet 1, so two sheets must exist before the notes are read.
    p.sheet("s0");
    p.sheet("s1");
    p.notes.LoadFromFile(BRIX_FIXTURES "/data/Old_Not.dat");
    ASSERT_EQ(p.notes.Count(), 2);
    // Unlike an older sheet description, the text has no break at its end: on its last line it is
    // followed by a separator and the sheet number.
    EXPECT_EQ(p.notes.Item(0)->Text(), "first\r\nsecond\r\nlast");
    EXPECT_EQ(p.notes.Item(0)->Sheet(), nullptr);
    EXPECT_EQ(p.notes.Item(1)->Text(), "one line");
    EXPECT_EQ(p.notes.Item(1)->Sheet(), p.sheets.Item(1));
    EXPECT_EQ(p.notes.Item(1)->Id(), 1);
}

namespace {

struct OlderCase
{
    const char *name;
    const char *suffix;
    std::string bytes;
    Outcome outcome;
    int32_t count;
    std::string text; // the last item's description or text
};

class DataFileOlderCases : public testing::TestWithParam<OlderCase>
{
};

// An older sheet up to its seventh field and an older note up to its twelfth. The cases append the
// separator and the raw text themselves.
const std::string oldSheet = fields({ "0", "S", "1", "2", "3", "4", "5" });
const std::string oldNote
    = fields({ "0", "N", "", "", "-1", "80", "50", "1", "16", "0", "1", "10" });

// A line ending in 254 is continued on the next one. At the end of the file a sheet takes the
// missing line as empty, so "a" gives "a\r\n\r\n", whereas a note fails because its sheet number
// never comes. A header with a trailing space is not recognised and fails as an older record. A
// current sheet without the last separator is read but loses its description.
const OlderCase kOlder[] = {
    // Only the part before the first 254 of a continued line is kept.
    { "SheetContinuationKeepsUpToTheFirst254", "_Sht",
        oldSheet
            + "\xFF"
              "ab\xFE"
              "cd\xFE\r\nlast\r\n",
        Outcome::Reads, 1, "ab\r\nlast\r\n" },
    { "SheetWithAnEmptyDescription", "_Sht", oldSheet + "\xFF\r\n", Outcome::Reads, 1, "\r\n" },
    { "SheetWithoutTheSeventhSeparator", "_Sht", oldSheet + "\r\n", Outcome::Conversion, 0, "" },
    { "SheetSeparatorsInTheDescriptionStay", "_Sht",
        oldSheet
            + "\xFF"
              "a\xFF"
              "b\r\n",
        Outcome::Reads, 1,
        "a\xFF"
        "b\r\n" },
    { "SheetDescriptionRunningIntoTheEnd", "_Sht",
        oldSheet
            + "\xFF"
              "a\xFE\r\n",
        Outcome::Reads, 1, "a\r\n\r\n" },
    { "EmptySheetsFile", "_Sht", "", Outcome::Reads, 0, "" },
    { "HeaderOnly", "_Sht", "New0123456789\r\n", Outcome::Reads, 0, "" },
    { "CurrentSheetWithoutTheFinalSeparator", "_Sht",
        kHeader + fields({ "0", "S", "1", "2", "3", "4", "5", "6", "lost" }) + "\r\n",
        Outcome::Reads, 1, "" },
    { "HeaderWithTrailingSpaceIsOlder", "_Sht", "New0123456789 \r\n", Outcome::Conversion, 0, "" },
    { "NoteContinuationKeepsUpToTheFirst254", "_Not",
        oldNote
            + "\xFF"
              "ab\xFE"
              "cd\xFE\r\nend\xFF-1\r\n",
        Outcome::Reads, 1, "ab\r\nend" },
    { "NoteTextRunningIntoTheEnd", "_Not",
        oldNote
            + "\xFF"
              "a\xFE\r\n",
        Outcome::Conversion, 0, "" },
    { "EmptyNotesFile", "_Not", "", Outcome::Reads, 0, "" },
    // A first note with a one-line text makes the file current; a later raw text then fails.
    { "OneLineFirstTextMeansCurrent", "_Not",
        oldNote
            + "\xFF"
              "one\xFF-1\r\n"
            + oldNote
            + "\xFF"
              "two\xFE\r\nmore\xFF-1\r\n",
        Outcome::Conversion, 1, "one" },
};

} // namespace

TEST_P(DataFileOlderCases, ReadAsTheFirstLineSays)
{
    const OlderCase &c = GetParam();
    // Stays without sheets, which works because the notes in the table have -1 as their sheet.
    TestPools p;
    TPool &pool = poolFor(p, c.suffix);
    const Outcome got
        = loadBytes(c.bytes, [&](const std::string &path) { pool.LoadFromFile(path); });
    EXPECT_STREQ(outcomeName(got), outcomeName(c.outcome));
    ASSERT_EQ(pool.Count(), c.count);
    // Without an item there is no text to compare, and the index below would be -1.
    if (c.count == 0)
        return;
    if (std::string_view(c.suffix) == "_Sht")
        EXPECT_EQ(p.sheets.Item(c.count - 1)->Description(), c.text);
    else
        EXPECT_EQ(p.notes.Item(c.count - 1)->Text(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, DataFileOlderCases, testing::ValuesIn(kOlder),
    [](const testing::TestParamInfo<OlderCase> &info) { return std::string(info.param.name); });

TEST(DataFileRead, LinesAcrossTheReadBlocksReadAsAnyOther)
{
    // Larger than one read block; a CR LF is split at the block boundary, an inner CR and a
    // byte 26 lie in the second block.
    constexpr size_t kBlock = 1 << 20;
    PositionsProject p;
    std::string bytes;
    int32_t lines = 0;
    // Stops short of the block's end to leave room for the next line, whose padding is computed by
    // an unsigned subtraction and must not go below zero. A line here is under 20 bytes, so at
    // least 20 remain.
    while (bytes.size() < kBlock - 40) {
        bytes += fields({ std::to_string(lines), "0", "1", std::to_string(lines % 1000), "7" })
            + "\r\n";
        ++lines;
    }
    const std::string prefix = fields({ std::to_string(lines), "1", "0", "11", "" });
    // Pads Y with zeros until the "5" is the second to last byte of the block. The CR then falls
    // on the last byte and the LF on the first byte of the next block. The leading zeros do not
    // change the value, so Y is still 5.
    bytes += prefix + std::string(kBlock - 2 - bytes.size() - prefix.size(), '0') + "5\r\n";
    ASSERT_EQ(bytes[kBlock - 1], '\r');
    ++lines;
    bytes += fields({ "0", "0", "0", "4\r2", "9" }) + "\r\n";
    ++lines;
    // Has no line break before byte 26, yet counts as a line. The record after the byte must not
    // be read, so the counter goes up by one and not by two.
    bytes += fields({ "0", "0", "0", "1", "2" }) + "\x1A" + fields({ "0", "0", "0", "3", "4" });
    ++lines;

    const Outcome got
        = loadBytes(bytes, [&](const std::string &path) { p.positions.LoadFromFile(path); });
    EXPECT_STREQ(outcomeName(got), "reads");
    ASSERT_EQ(p.positions.Count(), lines);
    // Counted from the end: the last plain line at -4, the padded one across the boundary at -3,
    // the one with the inner CR, "4\r2" read as 42, at -2, and the one cut off by byte 26 at -1.
    EXPECT_EQ(p.positions.Item(lines - 4)->X(), (lines - 4) % 1000);
    EXPECT_EQ(p.positions.Item(lines - 3)->X(), 11);
    EXPECT_EQ(p.positions.Item(lines - 3)->Y(), 5);
    EXPECT_EQ(p.positions.Item(lines - 3)->Note(), p.notes.Item(1));
    EXPECT_EQ(p.positions.Item(lines - 2)->X(), 42);
    EXPECT_EQ(p.positions.Item(lines - 1)->Y(), 2);
}
