// Fuzzes the attachments reader through the shared data-file harness.
#include "DataFileFuzz.h"

// Loads the bytes as attachments beside four notes, imports them shifted by one, then deletes a
// different note in each container to run the cascade.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TImportBase base;
    base.NoteBase = base.AttachmentBase = 1;
    return fuzzing::fuzzReader(
        data, size, "_Att", [](TContainer & c) -> auto & { return c.Attachments(); },
        fuzzing::Referenced { 0, 4, 0 }, base,
        [](TContainer &loaded, TContainer &again) {
            loaded.Note(1)->Delete();
            again.Note(0)->Delete();
        });
}
