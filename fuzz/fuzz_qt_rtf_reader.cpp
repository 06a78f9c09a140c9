// Fuzzes the RTF reader: any bytes must load without a crash, a hang or unbounded memory, and
// what the writer makes of the result must load again.
#include "platform/RichText.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>
#include <string_view>

static void ensureApplication()
{
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_qt_rtf_reader";
        static char *argv[] = { name, nullptr };
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApplication();
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    QTextDocument document;
    RichText::load(document, bytes);
    const std::string rtf = RichText::save(document);
    QTextDocument again;
    RichText::load(again, rtf);
    (void)RichText::plainText(again);
    (void)RichText::toPlainText(bytes);
    return 0;
}
