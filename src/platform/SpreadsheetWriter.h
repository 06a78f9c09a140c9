#pragma once

#include <QString>

struct TSpreadsheetCell;
struct TSpreadsheetLayout;

/**
 * Writes a spreadsheet layout as an .xlsx workbook of one worksheet. Rich-text cells show the
 * plain text of the whole document; every text is cut to the 32767 characters a cell can hold.
 */
namespace SpreadsheetWriter {

/** The most rows a worksheet has. */
inline constexpr int MaxRows = 1048576;
/** The most characters a cell holds. */
inline constexpr int MaxCellCharacters = 32767;

/** The text a cell of the given kind shows for its bytes. */
QString cellText(const TSpreadsheetCell &cell);

/**
 * Writes the workbook to path (file-system name), replacing what was there. Raises EInOutError
 * with the reason when the layout does not fit a worksheet or the file cannot be written.
 */
void write(const QString &path, const TSpreadsheetLayout &layout);

} // namespace SpreadsheetWriter
