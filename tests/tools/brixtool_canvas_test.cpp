// brixtool canvas-export and canvas-import as scripts run them: the sheet chosen by place or by
// caption, the project saved with the canvas as its last sheet, and a refused canvas that leaves
// no project behind.
#include "../model/TempFolder.h"
#include "RunBrixTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The tests below lean on its contents: a first sheet captioned "Overview" and the counts that
// info prints for it.
const std::string kRender = BRIX_FIXTURES "/render/Render.brx";

// A file that cannot be opened reads as an empty text, so two missing files would compare equal.
// The export test therefore looks for known words in one file before it compares the two.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary, closed at the end of the statement, so the whole text is on disk
// before brixtool starts.
void writeFile(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

TEST(BrixtoolCanvas, ExportsTheSheetChosenByPlaceOrCaption)
{
    TempFolder dir;
    const std::string byPlace = (dir / "place.canvas");
    const std::string byCaption = (dir / "caption.canvas");
    EXPECT_EQ(brixtool({ "canvas-export", kRender, "0", byPlace }).status, 0);
    EXPECT_EQ(brixtool({ "canvas-export", kRender, "Overview", byCaption }).status, 0);
    const std::string exported = readFile(byPlace);
    EXPECT_NE(exported.find("\"type\": \"text\""), std::string::npos);
    EXPECT_NE(exported.find("\"label\": \"leads to\""), std::string::npos);
    EXPECT_EQ(exported, readFile(byCaption));
}

TEST(BrixtoolCanvas, RefusesAnUnknownSheet)
{
    TempFolder dir;
    const std::string out = (dir / "none.canvas");
    EXPECT_EQ(brixtool({ "canvas-export", kRender, "No such sheet", out }).status, 1);
    // Beyond the last place, as the project has two sheets. An unknown sheet ends with 1, a
    // command line without the output path with 2.
    EXPECT_EQ(brixtool({ "canvas-export", kRender, "99", out }).status, 1);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(brixtool({ "canvas-export", kRender }).status, 2);
}

TEST(BrixtoolCanvas, ImportAddsTheCanvasAsTheLastSheet)
{
    TempFolder dir;
    const std::string canvas = (dir / "Ideas.canvas");
    writeFile(canvas,
        R"({"nodes":[{"id":"a","type":"text","x":10,"y":10,"width":100,"height":60,"text":"# One"},
                     {"id":"b","type":"link","x":300,"y":10,"width":100,"height":60,
                      "url":"https://example.org"}],
            "edges":[{"id":"e","fromNode":"a","toNode":"b","label":"points to"}]})");
    const std::string out = (dir / "Out.brx");
    ASSERT_EQ(brixtool({ "canvas-import", kRender, canvas, out }).status, 0);
    const Result before = brixtool({ "info", kRender });
    const Result after = brixtool({ "info", out });
    EXPECT_EQ(
        before.out, "sheets: 2\nnotes: 9\npositions: 10\nlinks: 8\nrelations: 3\nattachments: 0\n");
    // Two nodes add two notes and two positions (9 to 11, 10 to 12), the one edge adds a link and
    // a relation.
    EXPECT_EQ(
        after.out, "sheets: 3\nnotes: 11\npositions: 12\nlinks: 9\nrelations: 4\nattachments: 1\n");
    // The new sheet is last and named after the file.
    const std::string sheets = readFile((dir / "Out_Sht.dat"));
    // A missing name gives npos, the largest value, which would pass the comparison below; this
    // check rules that out.
    EXPECT_NE(sheets.rfind("Ideas"), std::string::npos);
    EXPECT_GT(sheets.rfind("Ideas"), sheets.rfind("Overview"));
}

TEST(BrixtoolCanvas, RefusedCanvasWritesNoProject)
{
    TempFolder dir;
    const std::string canvas = (dir / "Broken.canvas");
    // Well-formed JSON, so the canvas is refused for what the node lacks, not for its syntax.
    writeFile(canvas, R"({"nodes":[{"id":"a","type":"text","x":0,"y":0,"width":5}]})");
    const std::string out = (dir / "Out.brx");
    EXPECT_EQ(brixtool({ "canvas-import", kRender, canvas, out }).status, 1);
    EXPECT_FALSE(std::filesystem::exists(out));
    // A project is several files, so one of its data files is looked for too.
    EXPECT_FALSE(std::filesystem::exists((dir / "Out_Not.dat")));
    EXPECT_EQ(brixtool({ "canvas-import", kRender, (dir / "missing.canvas"), out }).status, 1);
    EXPECT_FALSE(std::filesystem::exists(out));
}

} // namespace
