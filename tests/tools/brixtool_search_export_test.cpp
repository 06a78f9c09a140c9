// brixtool search and export, run as a script would run them: the printed results, the usage
// errors, and that every exported project opens with brixtool info.
#include "../model/TempFolder.h"
#include "RunBrixTool.h"

#include <gtest/gtest.h>

namespace {

// The expected lines and counts in both suites come from the contents of this project, so a change
// to the fixture has to be carried into them.
const std::string kGarden = BRIX_FIXTURES "/export/Garden.brx";
const std::string kAccents = BRIX_FIXTURES "/search/Accents.brx";

struct SearchCase
{
    // Doubles as the suffix of the test's name through the lambda that ends the suite, so it must
    // be unique there and hold just letters, digits and underscores.
    const char *name;
    std::vector<std::string> args; // after the command
    int status;
    // Compared byte for byte with standard output, newlines included; the runner drops what the
    // tool writes to standard error.
    std::string out;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SearchCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const SearchCase &c, std::ostream *os)
{
    *os << c.name;
}

class BrixtoolSearchTest : public testing::TestWithParam<SearchCase>
{
};

TEST_P(BrixtoolSearchTest, PrintsTheMatchesInViewOrder)
{
    const SearchCase &c = GetParam();
    std::vector<std::string> args { "search" };
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = brixtool(args);
    // EXPECT rather than ASSERT, so a wrong status still shows the output that came with it.
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
}

// Words inside one --text1 are alternatives: "Alpha Beta" finds both sheets. --text1 and --text2
// must both match, so doc with beta leaves one attachment. A caption may be printed twice, as One
// is. Without --case the comparison ignores case beyond ASCII too, so the accented small letter
// also finds its capital. Status 2 is a command line the tool rejects, 1 a project it cannot open.
// The euro literal is split before the 5 because a hex escape would swallow that digit.
INSTANTIATE_TEST_SUITE_P(Search, BrixtoolSearchTest,
    testing::Values(
        SearchCase { "GlobalPrintsSheetsNotesAttachments",
            { kGarden, "Global", "--text1", "Alpha Beta" }, 0,
            "sheet: Alpha\nsheet: Beta\nnote: One\nnote: Two\nnote: One\nnote: Gamma\n"
            "attachment: Doc alpha\nattachment: Dup doc beta\nattachment: Loner doc alpha\n" },
        SearchCase { "GlobalTermsAreAnded",
            { kGarden, "Global", "--text1", "doc", "--text2", "beta" }, 0,
            "attachment: Dup doc beta\n" },
        SearchCase { "GlobalCase", { kGarden, "Global", "--text1", "alpha", "--case" }, 0,
            "attachment: Doc alpha\nattachment: Loner doc alpha\n" },
        SearchCase { "NotesPrintsOnlyNotes", { kGarden, "Notes", "--sheet-caption", "beta" }, 0,
            "note: Two\nnote: One\n" },
        SearchCase { "NotesCaptionCase", { kGarden, "Notes", "--caption", "one", "--caption-case" },
            0, "note: Loner\n" },
        SearchCase {
            "NotesMemo", { kGarden, "Notes", "--memo", "second" }, 0, "note: Two\nnote: One\n" },
        SearchCase {
            "NotesColor", { kAccents, "Notes", "--color", "255" }, 0, "note: CAF\xC3\x89 NOIR\n" },
        SearchCase {
            "NotesSheetColor", { kGarden, "Notes", "--sheet-color", "65280" }, 0, "note: Far\n" },
        SearchCase { "NotesEmptyTermIsInactive", { kGarden, "Notes", "--caption", "" }, 0,
            "note: One\nnote: Two\nnote: One\nnote: Loner\nnote: Far\nnote: Gamma\n" },
        SearchCase { "SheetsIncludeTheDescription", { kGarden, "Sheets", "--caption", "second" }, 0,
            "sheet: Beta\n" },
        SearchCase { "SheetsWithoutDescription",
            { kGarden, "Sheets", "--caption", "second", "--no-description" }, 0, "" },
        SearchCase { "AttachmentsFilename", { kGarden, "Attachments", "--filename", "example" }, 0,
            "attachment: Loner doc alpha\n" },
        SearchCase { "TermsAndCaptionsAreUtf8", { kAccents, "Global", "--text1", "caf\xC3\xA9" }, 0,
            "note: Caf\xC3\xA9\nnote: CAF\xC3\x89 NOIR\n" },
        SearchCase { "CharactersBeyondLatin1", { kAccents, "Notes", "--caption", "\xC5\x93uvre" },
            0,
            "note: \xC5\x92uvre \xE2\x82\xAC"
            "5\n" },
        SearchCase { "UnknownKind", { kGarden, "notes" }, 2, "" },
        SearchCase { "CriterionOfAnotherKind", { kGarden, "Sheets", "--memo", "x" }, 2, "" },
        SearchCase { "MissingValue", { kGarden, "Notes", "--caption" }, 2, "" },
        SearchCase { "BadColour", { kGarden, "Notes", "--color", "red" }, 2, "" },
        SearchCase { "MissingProject", { "/nonexistent/P.brx", "Notes" }, 1, "" }),
    [](const auto &info) { return info.param.name; });

struct ExportCase
{
    const char *name;
    std::vector<std::string> criteria; // kind and criteria
    // When empty, the --mode option is left out and the tool picks its default.
    const char *mode;
    std::string info;
};

void PrintTo(const ExportCase &c, std::ostream *os)
{
    *os << c.name;
}

class BrixtoolExportTest : public testing::TestWithParam<ExportCase>
{
};

// Builds the text expected from brixtool info. Relations are fixed at 2 because every row expects
// both, even the one whose other counts are zero.
std::string counts(int sheets, int notes, int positions, int links, int attachments)
{
    return "sheets: " + std::to_string(sheets) + "\nnotes: " + std::to_string(notes)
        + "\npositions: " + std::to_string(positions) + "\nlinks: " + std::to_string(links)
        + "\nrelations: 2\nattachments: " + std::to_string(attachments) + "\n";
}

TEST_P(BrixtoolExportTest, ExportedProjectOpensWithInfo)
{
    const ExportCase &c = GetParam();
    TempFolder dir;
    std::vector<std::string> args { "export", kGarden };
    args.insert(args.end(), c.criteria.begin(), c.criteria.end());
    if (*c.mode)
        args.insert(args.end(), { "--mode", c.mode });
    // The target is given without an extension; the project is then opened as Out.brx.
    args.insert(args.end(), { "--output", dir / "Out" });
    // Nothing can be opened if the export failed, so the test stops here.
    ASSERT_EQ(brixtool(args).status, 0);
    const Result info = brixtool({ "info", dir / "Out.brx" });
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.out, c.info);
}

// The same search in both modes shows the difference: ExBig gives 2 sheets, 3 notes, 4 positions
// and 1 link, while ExSmall keeps the 3 notes and the attachment but no sheets, positions or
// links.
INSTANTIATE_TEST_SUITE_P(Export, BrixtoolExportTest,
    testing::Values(ExportCase { "GlobalBig", { "Global", "--text1", "Alpha Beta" }, "ExBig",
                        counts(2, 3, 4, 1, 1) },
        ExportCase { "GlobalSmall", { "Global", "--text1", "Alpha Beta" }, "ExSmall",
            counts(0, 3, 0, 0, 1) },
        ExportCase { "DefaultModeIsSmall", { "Global", "--text1", "Alpha Beta" }, "",
            counts(0, 3, 0, 0, 1) },
        ExportCase { "NotesBig", { "Notes", "--caption", "o" }, "ExBig", counts(3, 5, 5, 3, 2) },
        ExportCase {
            "SheetsBig", { "Sheets", "--caption", "Gamma" }, "ExBig", counts(1, 5, 1, 1, 2) },
        ExportCase { "AttachmentsSmall", { "Attachments", "--caption", "Loner" }, "ExSmall",
            counts(0, 5, 0, 0, 1) },
        ExportCase {
            "NothingFound", { "Global", "--text1", "zzz" }, "ExBig", counts(0, 0, 0, 0, 0) }),
    [](const auto &info) { return info.param.name; });

TEST(BrixtoolExport, RefusesAnUnknownModeAndAMissingTarget)
{
    TempFolder dir;
    EXPECT_EQ(
        brixtool({ "export", kGarden, "Notes", "--mode", "Huge", "--output", dir / "X" }).status,
        2);
    EXPECT_EQ(brixtool({ "export", kGarden, "Notes", "--mode", "ExBig" }).status, 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "X.brx"));
}

} // namespace
