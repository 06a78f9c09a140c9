// Fuzzes the JSON Canvas reader and import: any bytes are refused with a message or become a
// sheet, without a crash, a hang or unbounded memory, and the sheet exports again.
#include "exchange/CanvasExchange.h"
#include "exchange/JsonCanvas.h"
#include "model/Container.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

static void ensureApplication()
{
    // An object, not a leaked pointer: its end at exit releases the font caches it set up.
    static int argc = 1;
    static char name[] = "fuzz_qt_canvas";
    static char *argv[] = { name, nullptr };
    static const bool platform = qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    (void)platform;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApplication();
    TContainer project;
    try {
        const JsonCanvas::Document canvas = JsonCanvas::read(
            QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
        TSheetItem *sheet = CanvasExchange::importCanvas(project, canvas, "Fuzz", QDir::tempPath());
        (void)JsonCanvas::write(CanvasExchange::exportSheet(project, sheet));
    } catch (const JsonCanvas::FormatError &) {
        // A refusal adds nothing.
        if (project.SheetCount() != 0 || project.NoteCount() != 0)
            std::abort();
    }
    return 0;
}
