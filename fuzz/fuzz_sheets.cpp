// Fuzzes the sheets reader. Whatever the bytes, a read ends normally or in one of the model's
// errors, keeping what it read; what was read saves, reads back and saves again to the same bytes,
// and deleting what it read cascades cleanly.
#include "model/Container.h"
#include "model/Errors.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

/** One fresh folder per run, removed at exit. */
struct RunFolder
{
    std::string path;
    RunFolder()
    {
        path = (std::filesystem::temp_directory_path() / "brix-fuzz-XXXXXX").string();
        if (!mkdtemp(path.data()))
            std::abort();
        path += "/";
    }
    ~RunFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const std::string &folder()
{
    static const RunFolder run;
    return run.path;
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input = folder() + "in_Sht.dat";
    std::ofstream(input, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));

    TContainer loaded;
    try {
        loaded.Sheets().LoadFromFile(input);
    } catch (const EBrixError &) { }

    const std::string first = folder() + "first_Sht.dat";
    const std::string second = folder() + "second_Sht.dat";
    loaded.Sheets().SaveToFile(first);
    TContainer again;
    again.Sheets().LoadFromFile(first);
    again.Sheets().SaveToFile(second);
    if (readFile(first) != readFile(second))
        std::abort();

    // Imported behind one item of each kind, every index shifts by one.
    TImportBase base;
    base.SheetBase = 1;
    try {
        again.Sheets().ImportFromFile(input, base);
    } catch (const EBrixError &) { }

    while (loaded.SheetCount() > 0)
        loaded.Sheet(0)->Delete();
    return 0;
}
