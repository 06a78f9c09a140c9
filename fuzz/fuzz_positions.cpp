// Fuzzes the positions reader through the shared data-file harness.
#include "DataFileFuzz.h"

// Loads the bytes as positions of four notes on three sheets, then deletes a sheet and a note from
// the first container and a note from the second.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TImportBase base;
    base.NoteBase = base.SheetBase = base.PositionBase = 1;
    return fuzzing::fuzzReader(
        data, size, "_Pos", [](TContainer & c) -> auto & { return c.Positions(); },
        fuzzing::Referenced { 3, 4, 0 }, base,
        [](TContainer &loaded, TContainer &again) {
            loaded.Sheet(0)->Delete();
            loaded.Note(1)->Delete();
            again.Note(0)->Delete();
        });
}
