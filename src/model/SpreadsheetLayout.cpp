/*
 * Turns the project's lists into worksheet cells without writing any file. SpreadsheetLayout walks
 * the container block by block with one running row number, and TLayoutBuilder records each cell
 * while raising LastRow to the highest row touched. The layout stores the heading strings itself,
 * while the other cells are views of strings held by the project's items.
 */
#include "model/SpreadsheetLayout.h"

#include "model/AttachItem.h"
#include "model/Container.h"
#include "model/NoteItem.h"
#include "model/PosItem.h"
#include "model/SheetItem.h"

namespace {

class TLayoutBuilder
{
public:
    explicit TLayoutBuilder(TSpreadsheetLayout &layout)
        : m_layout(layout)
    { }

    void Heading(int32_t row, std::string text)
    {
        // The cell must view the stored string, because the parameter is gone once this call
        // returns.
        m_layout.Headings.push_back(std::move(text));
        Cell(row, 1, m_layout.Headings.back(), TCellText::Utf8);
    }

    void Cell(int32_t row, int32_t column, std::string_view text, TCellText kind)
    {
        if (row > m_layout.LastRow)
            m_layout.LastRow = row;
        // An empty cell is no cell: the worksheet shows it empty either way.
        if (!text.empty())
            m_layout.Cells.push_back({ row, column, text, kind });
    }

    /** The row is part of the block even when nothing stands in it. */
    void Reach(int32_t row)
    {
        if (row > m_layout.LastRow)
            m_layout.LastRow = row;
    }

private:
    TSpreadsheetLayout &m_layout;
};

} // namespace

TSpreadsheetLayout SpreadsheetLayout(const TContainer &project, const std::string &title)
{
    TSpreadsheetLayout layout;
    TLayoutBuilder block(layout);
    block.Heading(1, "The following are the Attachments, Notes and Sheets of " + title);

    int32_t row = 3;
    block.Heading(row, "Attachments of " + title);
    for (int32_t i = 0; i < project.AttachmentCount(); ++i) {
        const TAttachItem *attachment = project.Attachment(i);
        ++row;
        block.Cell(row, 2, attachment->Caption(), TCellText::Plain);
        block.Cell(row, 3, attachment->Target(), TCellText::Plain);
        block.Cell(row, 4, attachment->Description(), TCellText::Plain);
    }

    // Leaves one empty row: two attachments fill rows 4 and 5, so this heading stands in row 7.
    row += 2;
    block.Heading(row, "Notes of " + title);
    for (int32_t i = 0; i < project.NoteCount(); ++i) {
        const TNoteItem *note = project.Note(i);
        ++row;
        block.Cell(row, 2, note->Caption(), TCellText::Plain);
        // The text stands one row lower, beside the next note's caption.
        block.Cell(row + 1, 3, note->Text().View(), TCellText::Rich);
    }

    // Three rather than two, as the last note's text reaches one row below its caption: a single
    // note in row 8 has its text in row 9, and the heading goes to row 11.
    row += 3;
    block.Heading(row, "Sheets of " + title);
    for (int32_t i = 0; i < project.SheetCount(); ++i) {
        const TSheetItem *sheet = project.Sheet(i);
        ++row;
        block.Cell(row, 2, sheet->Caption(), TCellText::Plain);
        block.Cell(row, 3, sheet->Description(), TCellText::Rich);
    }

    row += 2;
    block.Heading(row, "Note per Sheet of " + title);
    for (int32_t i = 0; i < project.SheetCount(); ++i) {
        const TSheetItem *sheet = project.Sheet(i);
        ++row;
        block.Cell(row, 2, sheet->Caption(), TCellText::Plain);
        for (int32_t p = 0; p < sheet->PositionCount(); ++p) {
            ++row;
            const TNoteItem *note = sheet->Position(p)->Note();
            // A position without a note, or with one not yet placed, still uses up its row.
            if (note && note->IsPlacedOn(sheet))
                block.Cell(row, 3, note->Caption(), TCellText::Plain);
            else
                block.Reach(row);
        }
    }
    return layout;
}
