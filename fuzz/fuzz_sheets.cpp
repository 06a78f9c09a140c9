// Fuzzes the sheets reader through the shared data-file harness.
#include "DataFileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TImportBase base;
    base.SheetBase = 1;
    return fuzzing::fuzzReader(
        data, size, "_Sht", [](TContainer & c) -> auto & { return c.Sheets(); },
        fuzzing::Referenced { 0, 0, 0 }, base,
        [](TContainer &loaded, TContainer &again) {
            // Always deletes the first sheet; each Delete() has to shorten the container's list,
            // or the count would never reach zero and the loop would not end.
            while (loaded.SheetCount() > 0)
                loaded.Sheet(0)->Delete();
            (void)again;
        });
}
