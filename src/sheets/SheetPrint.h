#pragma once

class QPrinter;
class QWidget;
class TDrawSheet;

/**
 * Printing a sheet window: the print dialog, then what the window shows (its client area) drawn
 * afresh at the printer's resolution and scaled proportionally onto one page. Without an active
 * sheet window the dialog is still shown and nothing is printed.
 */
namespace SheetPrint {

/** Shows the print dialog for printer and prints window on it; true when a page was printed. */
bool PrintActiveSheet(QWidget *parent, TDrawSheet *window, QPrinter &printer);
/** Prints the window's client area on one page of a printer already set up. */
bool PrintSheetWindow(TDrawSheet &window, QPrinter &printer);

} // namespace SheetPrint
