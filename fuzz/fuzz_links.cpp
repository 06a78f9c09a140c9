// Fuzzes the links reader. Whatever the bytes, a read ends normally or in one of the model's
// errors, keeping what it read; what was read saves, reads back and saves again to the same bytes,
// and deleting the items it refers to cascades cleanly through it.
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

/** The sheets, notes and relation types the links may refer to. */
void addReferencedItems(TContainer &c)
{
    for (int i = 0; i < 3; ++i)
        c.NewSheet(DefaultSheet);
    for (int i = 0; i < 4; ++i)
        c.NewNote(DefaultNote);
    for (int i = 0; i < 2; ++i)
        c.NewRelation(DefaultRelation);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input = folder() + "in_Lnk.dat";
    std::ofstream(input, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));

    TContainer loaded;
    addReferencedItems(loaded);
    try {
        loaded.Links().LoadFromFile(input);
    } catch (const EBrixError &) { }

    const std::string first = folder() + "first_Lnk.dat";
    const std::string second = folder() + "second_Lnk.dat";
    loaded.Links().SaveToFile(first);
    TContainer again;
    addReferencedItems(again);
    again.Links().LoadFromFile(first);
    again.Links().SaveToFile(second);
    if (readFile(first) != readFile(second))
        std::abort();

    // Imported behind one item of each kind, every index shifts by one.
    TImportBase base;
    base.NoteBase = base.SheetBase = base.RelationBase = base.LinkBase = 1;
    try {
        again.Links().ImportFromFile(input, base);
    } catch (const EBrixError &) { }

    loaded.Relation(1)->Delete();
    loaded.Sheet(0)->Delete();
    loaded.Note(1)->Delete();
    again.Note(0)->Delete();
    return 0;
}
