// rtf-text and rtf-resave: the rich-text layer from the command line.
#include "../Command.h"
#include "QtApplication.h"

#include "platform/RichText.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

namespace {

// Fills bytes and returns true for an empty file too, so callers see false as a read failure, not
// as missing content.
bool readFile(const std::string &path, std::string &bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int rtfText(const std::vector<std::string> &args)
{
    if (args.size() != 1)
        throw BrixToolUsageError("expected one file");
    std::string bytes;
    if (!readFile(args[0], bytes)) {
        std::cerr << "brixtool rtf-text: cannot read \"" << args[0] << "\"\n";
        return 1;
    }
    // Created after the read, so an unreadable file returns 1 before Qt is started. The variable
    // must stay in scope while the rich-text code runs.
    const auto app = makeApplication();
    const QByteArray text = RichText::toPlainText(bytes).toUtf8();
    // The explicit length keeps any embedded NUL from cutting the output short.
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    // Ends the output with a newline without doubling one: "abc" gains it, "abc\n" is unchanged,
    // and empty text prints nothing.
    if (!text.isEmpty() && !text.endsWith('\n'))
        std::fputc('\n', stdout);
    return 0;
}

int rtfResave(const std::vector<std::string> &args)
{
    if (args.size() != 2)
        throw BrixToolUsageError("expected an input and an output file");
    std::string bytes;
    if (!readFile(args[0], bytes)) {
        std::cerr << "brixtool rtf-resave: cannot read \"" << args[0] << "\"\n";
        return 1;
    }
    // Declared before the document so that the document is destroyed first.
    const auto app = makeApplication();
    QTextDocument document;
    RichText::load(document, bytes);
    const std::string rtf = RichText::save(document);
    // Truncation waits until the input is in memory and converted, so both arguments may name the
    // same file.
    std::ofstream out(args[1], std::ios::binary | std::ios::trunc);
    out.write(rtf.data(), static_cast<std::streamsize>(rtf.size()));
    // Closing flushes buffered data, so the test below catches a failed open, write or flush.
    out.close();
    if (!out) {
        std::cerr << "brixtool rtf-resave: cannot write \"" << args[1] << "\"\n";
        return 1;
    }
    return 0;
}

const BrixToolRegistration textRegistration(
    { "rtf-text", "FILE.rtf", "print the plain text of an RTF document (UTF-8)", rtfText });
const BrixToolRegistration resaveRegistration(
    { "rtf-resave", "IN.rtf OUT.rtf", "read an RTF document and write it again", rtfResave });

} // namespace
