// The example project that BrixStart hands to a new user, as brixtool sees it: it opens, and a
// save writes it again byte for byte, so the committed files are what the program itself saves.
#include "../model/TempFolder.h"
#include "RunBrixTool.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

const std::string kExample = BRIX_SOURCE_DIR "/examples/Sampler";

std::string bytesOf(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return in ? out.str() : "<missing>";
}

TEST(ExampleProject, OpensWithEveryKindOfItem)
{
    const Result r = brixtool({ "info", kExample + "/Sampler.brx" });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(
        r.out, "sheets: 3\nnotes: 17\npositions: 18\nlinks: 16\nrelations: 3\nattachments: 3\n");
}

TEST(ExampleProject, ResavesByteIdentical)
{
    TempFolder dir;
    const Result r = brixtool({ "resave", kExample + "/Sampler.brx", dir / "Sampler.brx" });
    ASSERT_EQ(r.status, 0);
    for (const char *name : { "Sampler.brx", "Sampler_Sht.dat", "Sampler_Not.dat",
             "Sampler_Rel.dat", "Sampler_Pos.dat", "Sampler_Att.dat", "Sampler_Lnk.dat" }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(bytesOf(dir / name), bytesOf(kExample + "/" + name));
    }
}

} // namespace
