// The rows and columns of the spreadsheet export: where each heading, item and text stands, for
// an empty project, the small garden project, and projects with more rows than items.
#include "../SpreadsheetFixture.h"

#include "model/PosItem.h"
#include "model/SpreadsheetLayout.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

using Cell = std::tuple<int32_t, int32_t, std::string, TCellText>;

std::vector<Cell> cellsOf(const TSpreadsheetLayout &layout)
{
    std::vector<Cell> cells;
    for (const TSpreadsheetCell &cell : layout.Cells)
        cells.emplace_back(cell.Row, cell.Column, std::string(cell.Text), cell.Kind);
    return cells;
}

constexpr TCellText P = TCellText::Plain;
constexpr TCellText R = TCellText::Rich;
constexpr TCellText H = TCellText::Utf8;

} // namespace

TEST(SpreadsheetLayout, EmptyProjectHasOnlyTheFiveHeadings)
{
    TContainer project;
    const TSpreadsheetLayout layout = SpreadsheetLayout(project, "Brix - Empty.brx");
    const std::vector<Cell> expected {
        { 1, 1, "The following are the Attachments, Notes and Sheets of Brix - Empty.brx", H },
        { 3, 1, "Attachments of Brix - Empty.brx", H },
        { 5, 1, "Notes of Brix - Empty.brx", H },
        { 8, 1, "Sheets of Brix - Empty.brx", H },
        { 10, 1, "Note per Sheet of Brix - Empty.brx", H },
    };
    EXPECT_EQ(cellsOf(layout), expected);
    EXPECT_EQ(layout.LastRow, 10);
}

TEST(SpreadsheetLayout, GardenProjectStandsInItsRows)
{
    SpreadsheetFixture garden;
    const std::string t = SpreadsheetFixture::Title;
    const TSpreadsheetLayout layout = SpreadsheetLayout(*garden.project, t);
    const std::vector<Cell> expected {
        { 1, 1, "The following are the Attachments, Notes and Sheets of " + t, H },
        { 3, 1, "Attachments of " + t, H }, { 4, 2, "Seed list", P },
        { 4, 3, "/home/gardener/seeds.pdf", P }, { 4, 4, "from the shop", P },
        { 6, 1, "Notes of " + t, H }, { 7, 2, "Caf\xe9 plan", P },
        // Each text stands one row below its caption, beside the next caption.
        { 8, 3, SpreadsheetFixture::FirstText, R }, { 8, 2, "Watering", P },
        { 9, 3, SpreadsheetFixture::SecondText, R }, { 11, 1, "Sheets of " + t, H },
        { 12, 2, "Garden", P }, { 12, 3, SpreadsheetFixture::Description, R },
        { 14, 1, "Note per Sheet of " + t, H }, { 15, 2, "Garden", P },
        { 16, 3, "Caf\xe9 plan", P },
        // Row 17 is the unplaced note's: empty, and still part of the block.
    };
    EXPECT_EQ(cellsOf(layout), expected);
    EXPECT_EQ(layout.LastRow, 17);
}

TEST(SpreadsheetLayout, EmptyTextsGiveNoCellsButKeepTheirRows)
{
    TContainer project;
    TNote note = DefaultNote;
    note.Caption = "Blank";
    project.NewNote(note); // no text
    TSheet sheet = DefaultSheet;
    sheet.Caption = "Bare"; // no description
    project.NewSheet(sheet);
    const TSpreadsheetLayout layout = SpreadsheetLayout(project, "T");
    const std::vector<Cell> expected {
        { 1, 1, "The following are the Attachments, Notes and Sheets of T", H },
        { 3, 1, "Attachments of T", H },
        { 5, 1, "Notes of T", H },
        { 6, 2, "Blank", P },
        { 9, 1, "Sheets of T", H },
        { 10, 2, "Bare", P },
        { 12, 1, "Note per Sheet of T", H },
        { 13, 2, "Bare", P },
    };
    EXPECT_EQ(cellsOf(layout), expected);
    EXPECT_EQ(layout.LastRow, 13);
}

TEST(SpreadsheetLayout, RowsFollowThePositionsBeyondAnyFixedBlock)
{
    // One note on 200 sheets: more positions than items plus 190, which a block sized by the
    // item counts alone could not hold.
    TContainer project;
    TNoteItem *note = project.NewNote(DefaultNote);
    for (int i = 0; i < 200; ++i) {
        TSheetItem *sheet = project.NewSheet(DefaultSheet);
        TPosition position = DefaultPosition;
        position.Note = note;
        position.Sheet = sheet;
        position.X = i;
        position.Y = 0;
        project.NewPosition(position);
    }
    const TSpreadsheetLayout layout = SpreadsheetLayout(project, "T");
    // Notes heading 5, the note 6, sheets heading 9, sheets 10..209, heading 211, then each
    // sheet and its one note in two rows: 212..611.
    EXPECT_EQ(layout.LastRow, 611);
    int placedRows = 0;
    for (const TSpreadsheetCell &cell : layout.Cells)
        if (cell.Row > 211 && cell.Column == 3) {
            EXPECT_EQ(cell.Row % 2, 1) << cell.Row;
            EXPECT_EQ(cell.Text, "New Note");
            ++placedRows;
        }
    EXPECT_EQ(placedRows, 200);
}
