// canvas-export and canvas-import: a sheet to and from JSON Canvas, for scripts.
#include "../Command.h"
#include "../ProjectIO.h"
#include "QtApplication.h"

#include "exchange/CanvasExchange.h"

#include <QFile>
#include <QString>

#include <stdexcept>

namespace {

// Paths are decoded by Qt's rule for file names, while the sheet argument below is decoded as
// locale text.
QString local(const std::string &arg)
{
    return QFile::decodeName(QByteArray::fromStdString(arg));
}

int canvasExport(const std::vector<std::string> &args)
{
    expectArgs(args, 3);
    // Kept in a variable because the application ends with its owner, and declared before the
    // project so that it is destroyed after it. The pointer is null when an application exists
    // already.
    const auto app = makeApplication();
    TContainer project;
    openProject(project, args[0]);
    TSheetItem *sheet = CanvasExchange::findSheet(project, QString::fromLocal8Bit(args[1]));
    // A null sheet stops the command before exportFile() is called, so no canvas is written for an
    // unknown sheet. The message repeats the argument as it was typed.
    if (!sheet)
        throw std::runtime_error("the project has no sheet \"" + args[1] + "\"");
    CanvasExchange::exportFile(project, sheet, local(args[2]));
    return 0;
}

int canvasImport(const std::vector<std::string> &args)
{
    expectArgs(args, 3);
    const auto app = makeApplication();
    TContainer project;
    // The model takes the path as the bytes of the command line; only the exchange code needs a
    // QString.
    openProject(project, args[0]);
    // A refused canvas throws before anything is added, and OUT is not written.
    CanvasExchange::importFile(project, local(args[1]));
    saveProject(project, args[2]);
    return 0;
}

const BrixToolRegistration canvasExportCommand({ "canvas-export", "PROJECT.brx SHEET OUT.canvas",
    "Writes the sheet (its 0-based place in the sheet list, or its caption) as a JSON Canvas "
    "file.",
    canvasExport });
const BrixToolRegistration canvasImportCommand({ "canvas-import", "PROJECT.brx IN.canvas OUT.brx",
    "Adds the JSON Canvas file to the project as a new last sheet and saves the project as OUT; "
    "a file that is not a canvas is refused and OUT is not written.",
    canvasImport });

} // namespace
