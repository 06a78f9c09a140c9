// The copy written by a child process: what it holds is the project at the moment the copy
// started, written as a save writes it; the project itself, its folder and the working directory
// are left alone; and a copy stopped half way leaves the previous copy whole.
#include "TempFolder.h"

#include "model/BackgroundCopy.h"
#include "model/Container.h"
#include "model/Errors.h"
#include "model/SaveCommit.h"
#include "model/SaveLoad.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include <poll.h>

namespace fs = std::filesystem;

namespace {

const char *const kSuffixes[] = { "_Sht", "_Not", "_Rel", "_Pos", "_Att", "_Lnk" };

/** The data files of the project at path as bytes, by suffix; "-" for one that is missing. */
std::map<std::string, std::string> dataFiles(const std::string &path)
{
    std::map<std::string, std::string> files;
    for (const char *suffix : kSuffixes) {
        const std::string name = SaveLoad::DataFilePath(path, suffix);
        files[suffix] = fs::exists(name) ? readBytes(name) : "-";
    }
    return files;
}

void build(TContainer &c, int notes)
{
    TRelation relation = DefaultRelation;
    relation.Caption = "leads to";
    TRelationItem *leads = c.NewRelation(relation);
    TSheet sheet = DefaultSheet;
    sheet.Caption = "first";
    TSheetItem *first = c.NewSheet(sheet);
    TNote note = DefaultNote;
    TNoteItem *previous = nullptr;
    for (int i = 0; i < notes; ++i) {
        note.Caption = "note " + std::to_string(i);
        note.Text = "{\\rtf1 text " + std::to_string(i) + "\r\n\\par }";
        TNoteItem *item = c.NewNote(note);
        c.PlaceNote(item, first, 10 * i, 50);
        if (previous) {
            TLink link = DefaultLink;
            link.Sheet = first;
            link.FromNote = previous;
            link.ToNote = item;
            link.Relation = leads;
            c.NewLink(link);
        }
        previous = item;
    }
    TAttachment attachment = DefaultAttachment;
    attachment.Note = previous;
    attachment.Caption = "file";
    c.NewAttachment(attachment);
}

std::string copyAndWait(TContainer &c, const std::string &path)
{
    TBackgroundCopy copy;
    copy.Start(c, path, "7.0");
    return copy.Wait();
}

class BackgroundCopyTest : public ::testing::Test
{
protected:
    void TearDown() override { SaveCommit::Faults() = {}; }
    TempFolder folder;
};

} // namespace

TEST_F(BackgroundCopyTest, WritesWhatASaveWritesAndLeavesTheProjectAlone)
{
    TContainer c;
    build(c, 200);
    fs::create_directories(folder.path() / "copy");
    fs::create_directories(folder.path() / "saved");
    const std::string cwd = fs::current_path().string();
    const std::string folderBefore = c.Folder;

    EXPECT_EQ(copyAndWait(c, folder / "copy/p.brx"), "");
    EXPECT_TRUE(c.IsModified());
    EXPECT_EQ(c.Folder, folderBefore);
    EXPECT_EQ(fs::current_path().string(), cwd);

    c.Save(folder / "saved/p.brx", "7.0");
    EXPECT_EQ(dataFiles(folder / "copy/p.brx"), dataFiles(folder / "saved/p.brx"));
    EXPECT_EQ(readBytes(folder / "copy/p.brx"), readBytes(folder / "saved/p.brx"));
}

TEST_F(BackgroundCopyTest, HoldsTheProjectAsItStoodWhenTheCopyStarted)
{
    TContainer c;
    build(c, 50);
    fs::create_directories(folder.path() / "copy");
    fs::create_directories(folder.path() / "then");
    c.SaveCopy(folder / "then/p.brx", "7.0");

    TBackgroundCopy copy;
    copy.Start(c, folder / "copy/p.brx", "7.0");
    // Changed, added and deleted while the child writes.
    c.Note(3)->SetCaption("changed after the start");
    c.NewNote(DefaultNote);
    c.Sheet(0)->Delete();
    EXPECT_EQ(copy.Wait(), "");
    EXPECT_FALSE(copy.Running());

    EXPECT_EQ(dataFiles(folder / "copy/p.brx"), dataFiles(folder / "then/p.brx"));
}

TEST_F(BackgroundCopyTest, TellsWhenTheChildHasEndedThroughItsDescriptor)
{
    TContainer c;
    build(c, 10);
    TBackgroundCopy copy;
    EXPECT_EQ(copy.Descriptor(), -1);
    copy.Start(c, folder / "p.brx", "7.0");
    ASSERT_NE(copy.Descriptor(), -1);
    pollfd ready { copy.Descriptor(), POLLIN, 0 };
    ASSERT_EQ(::poll(&ready, 1, 60000), 1);
    EXPECT_EQ(copy.Wait(), "");
    EXPECT_EQ(copy.Descriptor(), -1);
    EXPECT_TRUE(fs::exists(SaveLoad::DataFilePath(folder / "p.brx", "_Not")));
}

TEST_F(BackgroundCopyTest, ReportsAFailureOfTheChild)
{
    TContainer c;
    build(c, 10);
    // A folder that does not exist: the child cannot write there.
    const std::string report = copyAndWait(c, folder / "missing/p.brx");
    EXPECT_NE(report, "");
    EXPECT_NE(report.find("missing"), std::string::npos) << report;
}

TEST_F(BackgroundCopyTest, StartingASecondCopyWhileOneRunsIsAFault)
{
    TContainer c;
    build(c, 10);
    TBackgroundCopy copy;
    copy.Start(c, folder / "p.brx", "7.0");
    EXPECT_THROW(copy.Start(c, folder / "p.brx", "7.0"), EInternalError);
    EXPECT_EQ(copy.Wait(), "");
}

// Stopped after each step of its commit, as a kill would stop it, the copy leaves either the
// previous copy or the new one, whole, for the next read; never a mix.
TEST_F(BackgroundCopyTest, ACopyStoppedHalfWayLeavesThePreviousCopyOrTheNewOneWhole)
{
    TContainer c;
    build(c, 30);
    const std::string path = folder / "p.brx";
    EXPECT_EQ(copyAndWait(c, path), "");
    const auto before = dataFiles(path);
    c.Sheet(0)->Delete(); // every file changes
    TContainer expected;
    build(expected, 30);
    expected.Sheet(0)->Delete();
    fs::create_directories(folder.path() / "new");
    expected.SaveCopy(folder / "new/p.brx", "7.0");
    const auto after = dataFiles(folder / "new/p.brx");
    ASSERT_NE(before, after);

    bool sawOld = false;
    for (int step = 1;; ++step) {
        // Back to the previous copy for each try.
        SaveCommit::Faults() = {};
        {
            TContainer previous;
            build(previous, 30);
            previous.SaveCopy(path, "7.0");
        }
        SaveCommit::Faults().StopAfterStep = step;
        const std::string report = copyAndWait(c, path);
        SaveCommit::Faults() = {};
        TContainer::Recover(path);
        const auto found = dataFiles(path);
        if (report.empty()) {
            EXPECT_EQ(found, after) << "step " << step;
            break; // the commit ran to its end before this step
        }
        EXPECT_TRUE(found == before || found == after) << "stopped after step " << step;
        sawOld = sawOld || found == before;
        ASSERT_LT(step, 100);
    }
    EXPECT_TRUE(sawOld);
}

TEST_F(BackgroundCopyTest, CancelEndsTheChildAndTheNextReadFindsAWholeCopy)
{
    TContainer c;
    build(c, 2000);
    const std::string path = folder / "p.brx";
    TBackgroundCopy copy;
    copy.Start(c, path, "7.0");
    copy.Cancel();
    EXPECT_FALSE(copy.Running());
    TContainer::Recover(path);
    const auto found = dataFiles(path);
    // Killed before its switch, the copy is not there at all; after it, it is whole.
    if (found.at("_Not") != "-") {
        TContainer read;
        read.Open(path);
        EXPECT_EQ(read.NoteCount(), 2000);
    }
}
