// Item lists and back-reference lists: orders, the filtered view, modified flags, and the
// slot bookkeeping behind constant-time removal checked against a plain vector.
#include "ModelFixture.h"

#include "model/Errors.h"
#include "model/ItemSequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

namespace {

// The texts are read through Count() and Item(), so the result follows the filter switch: the same
// call gives the view while the pool is filtered and the whole list otherwise.
std::vector<std::string> captions(TNotePool &pool)
{
    std::vector<std::string> result;
    for (int32_t i = 0; i < pool.Count(); ++i)
        result.push_back(pool.Item(i)->Caption());
    return result;
}

} // namespace

TEST(PoolItemList, AddItemOfAMemberChangesNothingAndAnswersTrue)
{
    TestPools p;
    TNoteItem *a = p.note("a");
    // Clears what creating the note may have set, so the check at the end sees only the effect of
    // the second AddItem.
    p.notes.SetModified(false);
    EXPECT_TRUE(p.notes.AddItem(a));
    EXPECT_EQ(p.notes.AllCount(), 1);
    EXPECT_EQ(p.notes.ViewCount(), 0); // view was reset before the note existed
    EXPECT_FALSE(p.notes.IsModified());
}

TEST(PoolItemList, FilteredCountAndItemReadTheViewButIndexOfReadsAll)
{
    TestPools p;
    TNoteItem *a = p.note("a");
    TNoteItem *b = p.note("b");
    TNoteItem *c = p.note("c");
    // The view now holds a, b and c; hiding a leaves b and c, while the full list keeps all three.
    p.notes.ResetView();
    p.notes.HideFromView(a);
    p.notes.SetFiltered(true);
    EXPECT_EQ(captions(p.notes), (std::vector<std::string> { "b", "c" }));
    EXPECT_EQ(p.notes.IndexOf(c), 2);
    // Item() is bounded by the view, which holds two notes, although IndexOf(c) has just answered
    // 2. An index from IndexOf must not be passed to Item() while the pool is filtered.
    EXPECT_THROW(p.notes.Item(2), EIndexOutOfRange);

    TNoteItem *d = p.note("d"); // added while filtered: in both lists
    EXPECT_EQ(captions(p.notes), (std::vector<std::string> { "b", "c", "d" }));
    EXPECT_EQ(p.notes.IndexOf(d), 3);
    p.notes.SetFiltered(false);
    EXPECT_EQ(captions(p.notes), (std::vector<std::string> { "a", "b", "c", "d" }));
    (void)b;
}

TEST(PoolItemList, AnItemAddedWhileNotFilteredStaysOutOfTheView)
{
    TestPools p;
    p.note("a");
    // The view is fixed here with a alone. Turning the filter on later does not rebuild it, so b,
    // added in between, stays missing.
    p.notes.ResetView();
    p.note("b");
    p.notes.SetFiltered(true);
    EXPECT_EQ(captions(p.notes), (std::vector<std::string> { "a" }));
    p.note("c"); // the view no longer covers All, so it is kept item by item now
    EXPECT_EQ(captions(p.notes), (std::vector<std::string> { "a", "c" }));
}

TEST(PoolItemList, ShowInViewAppendsOnceAndHideFromViewKeepsAll)
{
    TestPools p;
    for (const char *c : { "a", "b", "c", "d" })
        p.note(c);
    p.notes.ResetView();
    p.notes.HideFromView(p.notes.AllItem(0));
    p.notes.HideFromView(p.notes.AllItem(2));
    // The index counts in the full list, not in the view: 2 is c, though the view holds only b and
    // d. The first call gives b, d, c, the second changes nothing, and ShowInView(0) then puts a
    // last.
    p.notes.ShowInView(2);
    p.notes.ShowInView(2);
    p.notes.ShowInView(0);
    p.notes.SetFiltered(true);
    EXPECT_EQ(captions(p.notes), (std::vector<std::string> { "b", "d", "c", "a" }));
    EXPECT_EQ(p.notes.AllCount(), 4);
    // The filter is still on, so the original order read next comes from the rebuilt view.
    p.notes.ResetView();
    EXPECT_EQ(captions(p.notes), (std::vector<std::string> { "a", "b", "c", "d" }));
}

TEST(PoolItemList, RemoveItemTakesTheItemOutOfViewAndAll)
{
    TestPools p;
    TNoteItem *a = p.note("a");
    p.note("b");
    p.notes.ResetView();
    // Hiding b and showing it again gives a, b as before, but by single edits to the view, so the
    // removal below runs on a view that was changed item by item.
    p.notes.HideFromView(p.notes.AllItem(1));
    p.notes.ShowInView(1);
    p.notes.SetModified(false);
    a->Delete();
    // Losing a member sets the list's own flag, which was cleared just before the deletion.
    EXPECT_TRUE(p.notes.ListModified());
    p.notes.SetFiltered(true);
    EXPECT_EQ(captions(p.notes), (std::vector<std::string> { "b" }));
    EXPECT_FALSE(p.notes.Contains(a)); // asked about a freed item without touching it
}

TEST(PoolItemList, RemoveItemOfANonMemberDoesNothing)
{
    TestPools p;
    TestPools other;
    // The stranger and a are each the first item of their own pool, so a removal that went by
    // position alone would take out a. Membership has to be checked by the item itself.
    TNoteItem *stranger = other.note("x");
    p.note("a");
    p.notes.SetModified(false);
    p.notes.RemoveItem(stranger);
    EXPECT_EQ(other.notes.AllCount(), 1);
    EXPECT_FALSE(p.notes.IsModified());
    EXPECT_EQ(p.notes.IndexOf(stranger), -1);
}

TEST(PoolItemList, IsModifiedSeesOneEditedItemAndSetModifiedClearsAll)
{
    TestPools p;
    TNoteItem *a = p.note("a");
    p.note("b");
    p.notes.SetModified(false);
    EXPECT_FALSE(p.notes.IsModified());
    // An edit marks the item and leaves the list's own flag alone. IsModified() answers for both,
    // so it turns true while ListModified() stays false.
    a->SetColor(255);
    EXPECT_FALSE(p.notes.ListModified());
    EXPECT_TRUE(p.notes.IsModified());
    p.notes.SetModified(false);
    EXPECT_FALSE(a->Modified());
    p.notes.SetModified(true);
    // The second note was never edited, so its flag can only come from SetModified(true) reaching
    // the items as well as the list.
    EXPECT_TRUE(p.notes.AllItem(1)->Modified());
}

TEST(RelationShip, RemoveOfTheOwnerOrAStrangerLeavesTheList)
{
    TestPools p;
    TNoteItem *n = p.note();
    TSheetItem *s = p.sheet();
    TPosItem *pos = p.position(n, s);
    // Neither the note that owns the list nor a newly made note is a member of it, so both calls
    // must leave the one position in place.
    n->Positions().Remove(n);
    n->Positions().Remove(p.note());
    EXPECT_EQ(n->PositionCount(), 1);
    EXPECT_EQ(n->Position(0), pos);
    // With one position, 1 is the first index past the end. A back-reference list answers nullptr
    // there, where Item() of a pool throws.
    EXPECT_EQ(n->Positions().Item(1), nullptr);
    EXPECT_EQ(n->Positions().Item(99), nullptr);
}

// Random adds, removals and positional reads against a reference vector: the slots, holes,
// compaction and rank tree must keep exactly the registration order.
TEST(RelationShip, OrderSurvivesRandomRemovalsAndCompaction)
{
    TestPools p;
    TSheetItem *s = p.sheet();
    TRelationItem *r = p.relation();
    TNoteItem *a = p.note("a");
    TNoteItem *b = p.note("b");
    std::vector<TLinkItem *> reference;
    // The fixed seed gives the same sequence on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 4000; ++round) {
        // Values 0 to 4 add, 5 to 8 remove and 9 reads. Adds outnumber removals by about one round
        // in ten, so some 400 links remain after 4000 rounds. An empty reference forces an add,
        // which also keeps the modulo by its size below from dividing by zero.
        const int op = static_cast<int>(rng() % 10);
        if (op < 5 || reference.empty()) {
            // Every link has the same ends, sheet and relation, so all five lists that hold it
            // share one order and a single reference vector can check them.
            reference.push_back(p.link(a, b, s, r));
        } else if (op < 9) {
            const size_t k = rng() % reference.size();
            reference[k]->Delete();
            reference.erase(reference.begin() + static_cast<long>(k));
        } else {
            ASSERT_EQ(s->LinkCount(), static_cast<int32_t>(reference.size()));
            for (int probe = 0; probe < 5; ++probe) {
                const size_t k = rng() % reference.size();
                ASSERT_EQ(s->Link(static_cast<int32_t>(k)), reference[k]);
                ASSERT_EQ(r->Link(static_cast<int32_t>(k)), reference[k]);
                ASSERT_EQ(p.links.IndexOf(reference[k]), static_cast<int32_t>(k));
                ASSERT_EQ(p.links.Item(static_cast<int32_t>(k)), reference[k]);
            }
        }
    }
    // Copied to base pointers because Items() and AllItems() return those. The comparison also
    // covers the outgoing and incoming lists, which the loop never reads.
    std::vector<TPoolItem *> expected(reference.begin(), reference.end());
    EXPECT_EQ(a->LinksOut().Items(), expected);
    EXPECT_EQ(b->LinksIn().Items(), expected);
    EXPECT_EQ(p.links.AllItems(), expected);
}

TEST(RelationShip, DestroyingAListDeletesEveryItemDownTheCascade)
{
    TestPools p;
    std::vector<std::string> log;
    TSheetItem *s = p.sheet();
    TNoteItem *n = p.note();
    // The nodes are declared after the pools and so are destroyed first. By then Destroy() has
    // emptied posNodes, so no entry still points at them.
    FakeNavNode node1(&log, "p1"), node2(&log, "p2");
    TPosItem *p1 = p.position(n, s);
    TPosItem *p2 = p.position(p.note(), s);
    p.posNodes.AddNode({ -1, -1, p1, &node1 });
    p.posNodes.AddNode({ -1, -1, p2, &node2 });
    // Deleting the sheet's positions also takes them out of their notes' lists and the position
    // pool, and removes their tree entries, which calls DeleteNode on the navigator nodes. The log
    // shows this running from the first position to the last.
    s->Positions().Destroy();
    EXPECT_EQ(s->PositionCount(), 0);
    EXPECT_EQ(p.positions.AllCount(), 0);
    EXPECT_EQ(p.posNodes.AllCount(), 0);
    EXPECT_EQ(n->PositionCount(), 0);
    EXPECT_EQ(log, (std::vector<std::string> { "p1 deleted", "p2 deleted" }));
}

TEST(LongInt, HoldsAValue)
{
    TLongInt x;
    EXPECT_EQ(x.Value, 0);
    x.Value = -7;
    EXPECT_EQ(x.Value, -7);
}

// A list of one item keeps it without a block; growing and shrinking must keep every slot.
TEST(RelationShip, AListOfOneGrowsAndShrinksKeepingSlots)
{
    TestPools p;
    TSheetItem *s = p.sheet();
    TRelationItem *r = p.relation();
    TNoteItem *a = p.note("a");
    TNoteItem *b = p.note("b");
    TLinkItem *l1 = p.link(a, b, s, r);
    EXPECT_EQ(a->LinkOutCount(), 1);
    EXPECT_EQ(a->LinkOut(0), l1);
    EXPECT_EQ(a->LinkOut(1), nullptr);
    EXPECT_TRUE(a->LinksOut().Contains(l1));
    TLinkItem *l2 = p.link(a, b, s, r); // the list now needs a block; l1 keeps its place
    TLinkItem *l3 = p.link(a, b, s, r);
    // Removing the front item must move l2 to index 0 without disturbing the order of l2 and l3.
    l1->Delete();
    EXPECT_EQ(a->LinksOut().Items(), (std::vector<TPoolItem *> { l2, l3 }));
    EXPECT_EQ(a->LinkOut(0), l2);
    l3->Delete();
    EXPECT_EQ(a->LinksOut().Items(), (std::vector<TPoolItem *> { l2 }));
    EXPECT_TRUE(a->LinksOut().Contains(l2));
    l2->Delete();
    EXPECT_EQ(a->LinkOutCount(), 0);
    // A list that has grown and been emptied must accept a new item as its first again.
    TLinkItem *l4 = p.link(a, b, s, r);
    EXPECT_EQ(a->LinksOut().Items(), (std::vector<TPoolItem *> { l4 }));
    EXPECT_EQ(a->LinkOutCount(), 1);
}

namespace {

/** Items whose only use is to be told their slot. */
struct SlotItem : TPoolItem
{
    SlotItem()
        : TPoolItem(nullptr)
    { }
    // Must follow each move the list reports, because Erase and AtSlot take this number and not
    // the item's rank.
    int32_t slot = -1;
};

TEST(ItemSequenceRestore, ItemsPutBackAtTheirRanksGiveTheOriginalOrder)
{
    struct Case
    {
        const char *name;
        int32_t size;
        std::function<bool(int32_t)> removed; // which positions leave
    };
    // The sizes of the gaps differ on purpose: the scattered case keeps only the 43 multiples of 7
    // below 300 and removes 257, while every other removes exactly half.
    const std::vector<Case> cases = {
        { "one of one", 1, [](int32_t) { return true; } },
        { "one of many", 300, [](int32_t i) { return i == 150; } },
        { "all", 300, [](int32_t) { return true; } },
        { "front half (compacts)", 300, [](int32_t i) { return i < 150; } },
        { "most, scattered (compacts)", 300, [](int32_t i) { return i % 7 != 0; } },
        { "every other", 300, [](int32_t i) { return i % 2 == 0; } },
        { "the last few", 300, [](int32_t i) { return i >= 290; } },
    };
    for (const Case &test : cases) {
        std::vector<std::unique_ptr<SlotItem>> items;
        TItemSequence list;
        for (int32_t i = 0; i < test.size; ++i) {
            items.push_back(std::make_unique<SlotItem>());
            items.back()->slot = list.Append(items.back().get());
        }
        // Ranks are positions in the full list, not at the moment of removal. When 0 and 2 leave,
        // the second entry still says 2, although its item stands at 1 once the first is gone.
        std::vector<TRankedItem> gone;
        for (int32_t i = 0; i < test.size; ++i) {
            if (test.removed(i))
                gone.push_back({ i, items[static_cast<size_t>(i)].get() });
        }
        // Removed one at a time, front to back, as a cascade does, compacting as it goes.
        for (const TRankedItem &entry : gone) {
            // The slot is read afresh for each item, since an earlier compaction may have moved
            // it.
            list.Erase(static_cast<SlotItem *>(entry.Item)->slot);
            if (list.WantsCompaction())
                list.Compact([](TPoolItem *item, int32_t slot) {
                    // The list does not compact by itself and tells the new slots only through
                    // this callback. Without the store, the next Erase would use a stale slot.
                    static_cast<SlotItem *>(item)->slot = slot;
                });
        }
        list.InsertAtRanks(gone,
            [](TPoolItem *item, int32_t slot) { static_cast<SlotItem *>(item)->slot = slot; });
        ASSERT_EQ(list.Count(), test.size) << test.name;
        for (int32_t i = 0; i < test.size; ++i) {
            ASSERT_EQ(list.At(i), items[static_cast<size_t>(i)].get()) << test.name << " at " << i;
            // At() proves the order and AtSlot() the stored slots; an item moved by the insertion
            // but not told its new slot would fail only here.
            ASSERT_EQ(list.AtSlot(items[static_cast<size_t>(i)]->slot),
                items[static_cast<size_t>(i)].get())
                << test.name << ": slot of " << i;
        }
    }
}

} // namespace
