#pragma once

// The harness every data-file fuzz target shares. Whatever the bytes, a read ends normally or in
// one of the model's errors, keeping what it read; what was read saves, reads back and saves again
// to the same bytes; an import shifted behind one item of each kind resolves or fails cleanly; and
// deleting the items the read refers to cascades cleanly. Read in tiny pieces on several threads,
// the input reads as it does in one piece.
#include "FuzzFiles.h"

#include "model/Container.h"
#include "model/DataFileReader.h"
#include "model/Errors.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace fuzzing {

/** The items a read may refer to: sheets, notes and relation types, in that order. */
struct Referenced
{
    int sheets = 0;
    int notes = 0;
    int relations = 0;

    void addTo(TContainer &c) const
    {
        for (int i = 0; i < sheets; ++i)
            c.NewSheet(DefaultSheet);
        for (int i = 0; i < notes; ++i)
            c.NewNote(DefaultNote);
        for (int i = 0; i < relations; ++i)
            c.NewRelation(DefaultRelation);
    }
};

/**
 * Runs one input through the reader of the pool that poolOf picks. cleanup(loaded, again) deletes
 * what the kind's cascades should survive.
 */
template <class PoolOf, class Cleanup>
int fuzzReader(const uint8_t *data, size_t size, const std::string &suffix, PoolOf poolOf,
    const Referenced &referenced, const TImportBase &shift, Cleanup cleanup)
{
    const std::string input = folder() + "in" + suffix + ".dat";
    writeFile(input, data, size);

    // Read in tiny blocks and chunks on several threads, the input must read as in one piece.
    auto outcome = [&] {
        TContainer c;
        referenced.addTo(c);
        std::string end = "read";
        try {
            poolOf(c).LoadFromFile(input);
        } catch (const EBrixError &e) {
            end = e.what();
        }
        const std::string saved = folder() + "outcome" + suffix + ".dat";
        poolOf(c).SaveToFile(saved);
        return end + "\n" + readFile(saved);
    };
    const std::string whole = outcome();
    {
        DataFileReader::TScopedTuning tiny({ 5, 2, 3, 4 });
        if (outcome() != whole)
            std::abort();
    }

    TContainer loaded;
    referenced.addTo(loaded);
    try {
        poolOf(loaded).LoadFromFile(input);
    } catch (const EBrixError &) { }

    const std::string first = folder() + "first" + suffix + ".dat";
    const std::string second = folder() + "second" + suffix + ".dat";
    poolOf(loaded).SaveToFile(first);
    TContainer again;
    referenced.addTo(again);
    poolOf(again).LoadFromFile(first);
    poolOf(again).SaveToFile(second);
    if (readFile(first) != readFile(second))
        std::abort();

    try {
        poolOf(again).ImportFromFile(input, shift);
    } catch (const EBrixError &) { }

    cleanup(loaded, again);
    return 0;
}

} // namespace fuzzing
