/*
 * Checks how TStoredOrder turns the lines of a project's data files into a lookup from caption to
 * stored index. One test feeds Parse literal text for three kinds of file, the other saves a small
 * project with TContainer and gets the files back through Read, which takes the project's path and
 * the kind of file.
 */
#include "model/StoredOrder.h"
#include "TempFolder.h"
#include "model/Container.h"
#include "model/Errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(StoredOrder, TakesTheLastLineOfEachCaptionAndSkipsTheSheetHeader)
{
    // Fields are separated by \xFF. The literals are cut after it because a hex escape swallows
    // any hex digits that follow, such as the 1 of "1\r\n".
    const std::string sheets = "0\xFF"
                               "Header\r\n"
                               "4\xFF"
                               "Plan\xFF"
                               "1\r\n"
                               "7\xFF"
                               "Plan\r\n"
                               "9\xFF"
                               "Todo\n"
                               "broken line\n";
    const TStoredOrder order = TStoredOrder::Parse(sheets, TStoredFile::Sheets);
    EXPECT_EQ(order.IndexOf("Header"), 0);
    // "Plan" is listed with 4 and then 7, and the later line wins.
    EXPECT_EQ(order.IndexOf("Plan"), 7);
    EXPECT_EQ(order.IndexOf("Todo"), 9);
    EXPECT_EQ(order.IndexOf("Missing"), 0);
    EXPECT_EQ(order.Size(), 2u);

    // The attachment file names the note between the index and the caption; no header.
    const std::string attachments = "3\xFF"
                                    "12\xFF"
                                    "Report\xFF"
                                    "target\n"
                                    "5\xFF"
                                    "Only two fields\n";
    const TStoredOrder attached = TStoredOrder::Parse(attachments, TStoredFile::Attachments);
    EXPECT_EQ(attached.IndexOf("Report"), 3);
    // "12" is the note field, not a caption, so it isn't found.
    EXPECT_EQ(attached.IndexOf("12"), 0);
    EXPECT_EQ(attached.Size(), 1u);

    const TStoredOrder notes = TStoredOrder::Parse("2\xFFIdea\n", TStoredFile::Notes);
    EXPECT_EQ(notes.IndexOf("Idea"), 2);
}

// The project's path is the file system's bytes: a folder named with accents and CJK
// characters must be read as it is, never through the project text's code page.
TEST(StoredOrder, ReadsTheDataFilesOfAProjectUnderANonAsciiFolder)
{
    TempFolder folder;
    const std::string projectFolder = folder / "Projets \xC3\xA9/\xE9\xA0\x85\xE7\x9B\xAE";
    std::filesystem::create_directories(projectFolder);
    // The literal is split before "es" because "e" is a hex digit and would be read as part of
    // \xA9.
    const std::string path = projectFolder
        + "/Id\xC3\xA9"
          "es.brx";
    {
        // The block destroys the project before its files are read back.
        TContainer project;
        TSheet sheet = DefaultSheet;
        sheet.Caption = "First";
        project.NewSheet(sheet);
        sheet.Caption = "Second";
        project.NewSheet(sheet);
        TNote note = DefaultNote;
        note.Caption = "Only";
        project.NewNote(note);
        project.Save(path);
    }
    const TStoredOrder sheets = TStoredOrder::Read(path, TStoredFile::Sheets);
    EXPECT_LT(sheets.IndexOf("First"), sheets.IndexOf("Second"));
    EXPECT_EQ(sheets.Size(), 2u);
    EXPECT_EQ(TStoredOrder::Read(path, TStoredFile::Notes).Size(), 1u);
    // A project without attachments reads as an empty order, while the missing project below
    // throws.
    EXPECT_EQ(TStoredOrder::Read(path, TStoredFile::Attachments).Size(), 0u);

    EXPECT_THROW(
        TStoredOrder::Read(projectFolder + "/Absent.brx", TStoredFile::Notes), EInOutError);
}

} // namespace
