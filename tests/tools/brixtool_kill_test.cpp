// A save killed at each of its renames, from outside, by strace's fault injection: the next
// brixtool info finds the old or the new project, byte for byte, and nothing left over.
#include "../model/TempFolder.h"
#include "RunBrixTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

const std::string kSample = BRIX_FIXTURES "/data/Sample.brx";

/** Every file in the folder, by name. */
std::map<std::string, std::string> contents(const fs::path &folder)
{
    std::map<std::string, std::string> files;
    for (const auto &entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = readBytes(entry.path().string());
    return files;
}

TEST(BrixtoolKilled, AtEveryRenameOfASaveTheNextOpenFindsTheOldOrTheNewProject)
{
    if (system("strace -V >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace is not installed";
    TempFolder dir;
    const std::string project = dir / "P.brx";
    // The new project is the old one with the sample imported once more: every file changes.
    ASSERT_EQ(brixtool({ "resave", kSample, project }).status, 0);
    const auto before = contents(dir.path());
    ASSERT_EQ(brixtool({ "import", project, kSample, project }).status, 0);
    const auto after = contents(dir.path());
    ASSERT_NE(before.at("P_Not.dat"), after.at("P_Not.dat"));

    int kills = 0;
    for (int rename = 1;; ++rename) {
        ASSERT_EQ(brixtool({ "resave", kSample, project }).status, 0);
        // The leak checker of a sanitized build cannot run under a tracer.
        const std::string strace = "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o /dev/null -e "
                                   "inject=rename,renameat,renameat2"
                                   ":signal=KILL:when="
            + std::to_string(rename) + " ";
        const int status = brixtool({ "import", project, kSample, project }, strace).status;
        const std::string when = "killed at rename " + std::to_string(rename);
        const Result info = brixtool({ "info", project });
        EXPECT_EQ(info.status, 0) << when;
        const auto now = contents(dir.path());
        EXPECT_TRUE(now == before || now == after) << when;
        if (status == 0) {
            EXPECT_EQ(now, after);
            break;
        }
        ++kills;
        ASSERT_LT(rename, 50);
    }
    EXPECT_EQ(kills, 8); // the journal's rename and the seven files'
}

} // namespace
