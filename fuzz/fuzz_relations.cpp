// Fuzzes the relation types reader through the shared data-file harness.
#include "DataFileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TImportBase base;
    base.RelationBase = 1;
    return fuzzing::fuzzReader(
        data, size, "_Rel", [](TContainer & c) -> auto & { return c.Relations(); },
        fuzzing::Referenced { 0, 0, 0 }, base,
        [](TContainer &loaded, TContainer &again) {
            // Index 0 is read anew on each pass, so the loop ends only because Delete() takes the
            // relation out of the container and lowers the count.
            while (loaded.RelationCount() > 0)
                loaded.Relation(0)->Delete();
            (void)again;
        });
}
