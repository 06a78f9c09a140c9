#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

class TContainer;

/** How a cell's bytes are to be read when the cell is written. */
enum class TCellText
{
    Plain, // Windows-1252 text: captions, targets, attachment descriptions
    Rich, // a stored rich-text document: note texts and sheet descriptions, shown as plain text
    Utf8 // the headings, which carry the main window's title
};

struct TSpreadsheetCell
{
    int32_t Row; // 1-based, as a worksheet counts
    int32_t Column; // 1-based; 1 is column A
    std::string_view Text; // the project's bytes, or the layout's own for a heading
    TCellText Kind;
};

/**
 * The worksheet the spreadsheet export fills: the project's attachments, notes, sheets and the
 * notes of each sheet, one block under the other, each under a heading that names the project by
 * title. Only cells with text are listed, in the order the layout fills them. The cells refer to
 * the project's own strings, so the layout is only good while the project is unchanged.
 */
struct TSpreadsheetLayout
{
    std::vector<TSpreadsheetCell> Cells;
    /** The last row the layout uses, also when that row stays empty. */
    int32_t LastRow = 0;
    /** Holds the headings' texts; a deque keeps them in place as it grows. */
    std::deque<std::string> Headings;
};

/** The layout of the project's lists under the title (UTF-8, as the main window shows it). */
TSpreadsheetLayout SpreadsheetLayout(const TContainer &project, const std::string &title);
