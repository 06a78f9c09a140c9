/*
 * Checks the generation counter of the pools, which has to grow when a pool's content changes and
 * stay put when just the modified flags are cleared. The table pairs a pool to watch with an edit
 * to make; the parameterized test builds the same two linked notes for each row, reads the
 * counter, runs the edit and reads it again. A separate test covers loading from a file and
 * clearing the flags.
 */
#include "ModelFixture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

struct GenerationCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    std::string name;
    // Picks the pool from the fixture at run time, since the table exists before any fixture does.
    // The lambdas spell out their reference return type because a deduced one would be a copy.
    std::function<const TPoolItemList &(TestPools &)> pool;
    std::function<void(TestPools &, TNoteItem *, TPosItem *, TLinkItem *)> edit;
};

class GenerationTest : public ::testing::TestWithParam<GenerationCase>
{
};

TEST_P(GenerationTest, EveryKindOfChangeBumpsThePool)
{
    TestPools pools;
    TSheetItem *sheet = pools.sheet();
    TRelationItem *relation = pools.relation();
    TNoteItem *a = pools.note("a");
    TNoteItem *b = pools.note("b");
    // Note a needs a position and a link of its own, or deleting it would leave those two pools
    // unchanged.
    TPosItem *pos = pools.position(a, sheet, 10, 10);
    pools.position(b, sheet, 200, 10);
    TLinkItem *link = pools.link(a, b, sheet, relation);
    const TPoolItemList &pool = GetParam().pool(pools);
    // Read after the setup, whose own additions also count. The check asks for growth and not for
    // a step of one, as a cascade may bump more than once.
    const uint64_t before = pool.Generation();
    GetParam().edit(pools, a, pos, link);
    EXPECT_GT(pool.Generation(), before);
}

const GenerationCase Cases[] = {
    { "NoteSetter", [](TestPools &p) -> const TPoolItemList & { return p.notes; },
        [](TestPools &, TNoteItem *n, TPosItem *, TLinkItem *) { n->SetWidth(n->Width() + 1); } },
    { "PositionSetter", [](TestPools &p) -> const TPoolItemList & { return p.positions; },
        [](TestPools &, TNoteItem *, TPosItem *pos, TLinkItem *) { pos->SetX(55); } },
    { "LinkSetter", [](TestPools &p) -> const TPoolItemList & { return p.links; },
        [](TestPools &, TNoteItem *, TPosItem *, TLinkItem *l) { l->SetHandle1X(7); } },
    { "AddNote", [](TestPools &p) -> const TPoolItemList & { return p.notes; },
        [](TestPools &p, TNoteItem *, TPosItem *, TLinkItem *) { p.note("c"); } },
    { "AddLink", [](TestPools &p) -> const TPoolItemList & { return p.links; },
        [](TestPools &p, TNoteItem *n, TPosItem *pos, TLinkItem *l) {
            // Links the note to itself and borrows the sheet and relation of existing items, so no
            // other pool has to grow.
            p.link(n, n, pos->Sheet(), l->Relation());
        } },
    { "DeleteLink", [](TestPools &p) -> const TPoolItemList & { return p.links; },
        [](TestPools &, TNoteItem *, TPosItem *, TLinkItem *l) { l->Delete(); } },
    // Deleting a note takes its positions and links with it: each of those pools sees it.
    { "DeleteNoteInNotes", [](TestPools &p) -> const TPoolItemList & { return p.notes; },
        [](TestPools &, TNoteItem *n, TPosItem *, TLinkItem *) { n->Delete(); } },
    { "DeleteNoteInPositions", [](TestPools &p) -> const TPoolItemList & { return p.positions; },
        [](TestPools &, TNoteItem *n, TPosItem *, TLinkItem *) { n->Delete(); } },
    { "DeleteNoteInLinks", [](TestPools &p) -> const TPoolItemList & { return p.links; },
        [](TestPools &, TNoteItem *n, TPosItem *, TLinkItem *) { n->Delete(); } },
};

INSTANTIATE_TEST_SUITE_P(Pools, GenerationTest, ::testing::ValuesIn(Cases),
    [](const ::testing::TestParamInfo<GenerationCase> &info) { return info.param.name; });

TEST(Generation, ReadingAndClearingTheModifiedFlags)
{
    TestPools pools;
    TempFolder dir;
    // The literal is split after \xFF where a digit follows, because a hex escape swallows all hex
    // digits after it.
    writeBytes(dir / "p_Sht.dat",
        "New0123456789\r\n0\xFFSheet\xFF"
        "1\xFF"
        "2\xFF"
        "3\xFF"
        "4\xFF"
        "5\xFF"
        "6\xFF\xFF\r\n");
    const uint64_t start = pools.sheets.Generation();
    pools.sheets.LoadFromFile(dir / "p_Sht.dat");
    // Makes sure the record was really read before the counters are compared.
    ASSERT_EQ(pools.sheets.AllCount(), 1);
    const uint64_t read = pools.sheets.Generation();
    EXPECT_GT(read, start);
    // Saving clears the flags without changing anything a view shows.
    pools.sheets.SetModified(false);
    EXPECT_EQ(pools.sheets.Generation(), read);
}

} // namespace
