// Fuzzes the links reader through the shared data-file harness.
#include "DataFileFuzz.h"

// Loads the bytes as links among three sheets, four notes and two relation types, then deletes one
// of each from the first container and a note from the second.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TImportBase base;
    base.NoteBase = base.SheetBase = base.RelationBase = base.LinkBase = 1;
    return fuzzing::fuzzReader(
        data, size, "_Lnk", [](TContainer & c) -> auto & { return c.Links(); },
        fuzzing::Referenced { 3, 4, 2 }, base,
        [](TContainer &loaded, TContainer &again) {
            loaded.Relation(1)->Delete();
            loaded.Sheet(0)->Delete();
            loaded.Note(1)->Delete();
            again.Note(0)->Delete();
        });
}
