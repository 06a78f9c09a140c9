// Fuzzes the notes reader through the shared data-file harness.
#include "DataFileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TImportBase base;
    base.SheetBase = 1;
    return fuzzing::fuzzReader(
        data, size, "_Not", [](TContainer & c) -> auto & { return c.Notes(); },
        fuzzing::Referenced { 3, 0, 0 }, base,
        [](TContainer &loaded, TContainer &again) {
            // A deleted sheet leaves its aggregation notes standing for nothing; saving then
            // writes -1 for them.
            loaded.Sheet(0)->Delete();
            loaded.Notes().SaveToFile(fuzzing::folder() + "after_Not.dat");
            while (loaded.NoteCount() > 0)
                loaded.Note(loaded.NoteCount() - 1)->Delete();
            again.Sheet(0)->Delete();
        });
}
