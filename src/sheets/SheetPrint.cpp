/*
 * Prints one sheet window on a printer: the dialog step hands over to the drawing step, which lets
 * the window paint its client area through a painter opened on the printer.
 */
#include "sheets/SheetPrint.h"

#include "platform/DialogService.h"
#include "sheets/SheetForm.h"

#include <QPainter>
#include <QPrinter>

namespace SheetPrint {

bool PrintActiveSheet(QWidget *parent, TDrawSheet *window, QPrinter &printer)
{
    if (!DialogService::instance().print(parent, printer))
        return false;
    if (!window)
        return false;
    return PrintSheetWindow(*window, printer);
}

bool PrintSheetWindow(TDrawSheet &window, QPrinter &printer)
{
    if (!window.SheetAlive())
        return false;
    window.Redraw(false);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The painter's origin is the top-left corner of the printable area.
    const QRect page(
        QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    window.RenderClientArea(painter, page);
    // Ending the painter finishes the print job, so its result decides what the caller is told.
    return painter.end();
}

} // namespace SheetPrint
