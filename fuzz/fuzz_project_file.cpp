// Fuzzes the project file's INI reader and writer. Whatever the file holds, reading the Grid key
// ends normally; writing Version and Grid then reads back as written, keeps the file's other
// lines, and writing them once more changes nothing.
#include "FuzzFiles.h"

#include "model/Errors.h"
#include "model/ProjectFile.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using fuzzing::folder;
using fuzzing::readFile;

/** The lines of a text as the INI reader splits them: at LF, dropping one CR before it. */
size_t countLines(const std::string &text)
{
    size_t lines = 0;
    for (size_t start = 0; start < text.size(); ++lines) {
        const size_t end = text.find('\n', start);
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = folder() + "p.brx";
    const std::string input(reinterpret_cast<const char *>(data), size);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << input;

    (void)ProjectFile::ReadShowGrid(path);
    const std::string other = TIniFile(path).ReadString("Other", "Key", "none");

    ProjectFile::WriteKeys(path, "7.0");
    const std::string written = readFile(path);
    if (ProjectFile::ReadShowGrid(path))
        std::abort();
    TIniFile ini(path);
    if (ini.ReadString("Brix", "Version", "") != "7.0"
        || ini.ReadString("Other", "Key", "none") != other)
        std::abort();
    // Two keys at most are added; none is removed.
    const size_t before = countLines(input);
    const size_t after = countLines(written);
    if (after < before || after > before + 4)
        std::abort();

    ProjectFile::WriteKeys(path, "7.0");
    if (readFile(path) != written)
        std::abort();
    return 0;
}
