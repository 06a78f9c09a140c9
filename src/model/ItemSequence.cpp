/*
 * Stores item pointers in slots whose numbers survive the removal of other entries. The single
 * member is null, a tagged item or a block, so the tagged form must be ruled out before it is
 * dereferenced. Appending hands out slots and Erase leaves holes; SlotAt and RankOfSlot translate
 * between slot and position through a tree built on demand, which later slot changes update or
 * drop.
 */
#include "model/ItemSequence.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

inline int32_t lowBit(int32_t i)
{
    return i & -i;
}

} // namespace

// The slots follow the header in the same allocation and start uninitialised, so nothing may read
// past slotCount.
TItemSequence::Block *TItemSequence::Allocate(int32_t capacity)
{
    void *memory = ::operator new(sizeof(Block) + sizeof(TPoolItem *) * size_t(capacity));
    return new (memory) Block { 0, capacity, 0, 0, nullptr };
}

// Copies holes too, so slot numbers survive the move. Apart from 0, which clears the list,
// capacity must be at least slotCount, and m_block must not be a tagged item.
void TItemSequence::Reallocate(int32_t capacity)
{
    if (capacity == 0) {
        Clear();
        return;
    }
    if (m_block && capacity == m_block->capacity)
        return;
    Block *block = Allocate(capacity);
    if (m_block) {
        block->slotCount = m_block->slotCount;
        block->live = m_block->live;
        block->frontHint = m_block->frontHint;
        // The new block takes over the tree, so the old block is freed without deleting it.
        block->tree = m_block->tree;
        std::memcpy(reinterpret_cast<TPoolItem **>(block + 1), Slots(),
            sizeof(TPoolItem *) * size_t(m_block->slotCount));
        ::operator delete(m_block);
    }
    m_block = block;
}

void TItemSequence::DropTree() const
{
    if (m_block && !IsSingle()) {
        delete m_block->tree;
        m_block->tree = nullptr;
    }
}

int32_t TItemSequence::Append(TPoolItem *item)
{
    if (!m_block) {
        m_block = reinterpret_cast<Block *>(reinterpret_cast<uintptr_t>(item) | kSingle);
        return 0;
    }
    if (IsSingle()) {
        // The first item keeps slot 0 in the block the list now needs.
        TPoolItem *first = Single();
        // Reallocate would take the tagged pointer for a block, so it is cleared first.
        m_block = nullptr;
        Reallocate(2);
        Slots()[0] = first;
        m_block->slotCount = 1;
        m_block->live = 1;
    }
    if (m_block->slotCount == m_block->capacity)
        Reallocate(m_block ? m_block->capacity * 2 : 1);
    Block &b = *m_block;
    const int32_t slot = b.slotCount++;
    Slots()[slot] = item;
    ++b.live;
    if (b.tree) {
        // Fenwick append: the new node covers (i - lowbit(i), i].
        auto &tree = *b.tree;
        // Slot 5 becomes node 6 with sum 1 + tree[5]; node 8 would add tree[7], tree[6] and
        // tree[4].
        const int32_t i = slot + 1;
        int32_t sum = 1;
        for (int32_t j = i - 1; j > i - lowBit(i); j -= lowBit(j))
            sum += tree[static_cast<size_t>(j)];
        tree.push_back(sum);
    }
    return slot;
}

void TItemSequence::Reserve(int32_t capacity)
{
    // A list of one keeps its item in the pointer; it gets a block on its next append.
    if (capacity <= 1 || IsSingle() || (m_block && capacity <= m_block->capacity))
        return;
    Reallocate(capacity);
}

int32_t TItemSequence::AppendSlots(int32_t count)
{
    if (count == 0)
        return SlotCount();
    if (IsSingle()) {
        TPoolItem *first = Single();
        m_block = nullptr;
        Reallocate(1 + count);
        Slots()[0] = first;
        m_block->slotCount = 1;
        m_block->live = 1;
    } else if (!m_block || m_block->slotCount + count > m_block->capacity) {
        const int32_t used = m_block ? m_block->slotCount : 0;
        const int32_t capacity = m_block ? m_block->capacity : 0;
        // Grows by at least half: 10 more slots on a full block of 100 give 150, 80 more give 180.
        Reallocate(std::max(used + count, capacity + capacity / 2));
    }
    Block &b = *m_block;
    DropTree(); // rebuilt on the next positional query that meets a hole
    const int32_t first = b.slotCount;
    // Left as they are: the reader's threads fill them, and the memory is touched there first.
    b.slotCount += count;
    b.live += count;
    return first;
}

void TItemSequence::Erase(int32_t slot)
{
    if (IsSingle()) {
        m_block = nullptr;
        return;
    }
    Block &b = *m_block;
    Slots()[slot] = nullptr;
    --b.live;
    if (b.tree)
        UpdateTree(slot, -1);
    // A block with holes thus keeps a live entry, which the front search in SlotAt needs in order
    // to stop.
    if (b.live == 0)
        Clear();
}

TPoolItem *TItemSequence::At(int32_t index) const
{
    if (IsSingle())
        return Single();
    return Slots()[SlotAt(index)];
}

void TItemSequence::FillHole(int32_t slot, TPoolItem *item)
{
    Block &b = *m_block;
    Slots()[slot] = item;
    ++b.live;
    if (b.tree)
        UpdateTree(slot, +1);
    // SlotAt(0) searches upwards from frontHint, so no live slot may lie below it.
    if (b.frontHint > slot)
        b.frontHint = slot;
}

int32_t TItemSequence::SlotAt(int32_t index) const
{
    if (IsSingle() || !HasHoles())
        return index;
    TPoolItem *const *cells = Slots();
    Block &b = *m_block;
    if (index == 0) {
        while (!cells[b.frontHint])
            ++b.frontHint;
        return b.frontHint;
    }
    if (!b.tree)
        BuildTree();
    const auto &tree = *b.tree;
    const int32_t n = b.slotCount;
    int32_t step = 1;
    while (step * 2 <= n)
        step *= 2;
    // Largest pos with prefix(pos) <= index; the slot pos (0-based) is the wanted entry.
    int32_t pos = 0;
    int32_t rest = index;
    // For slots live, hole, live, live the nodes hold 1, 1, 1, 3. Index 1 rejects node 4 (3 > 1),
    // takes node 2 (rest becomes 0), rejects node 3 and answers slot 2.
    for (; step > 0; step /= 2) {
        const int32_t next = pos + step;
        if (next <= n && tree[static_cast<size_t>(next)] <= rest) {
            pos = next;
            rest -= tree[static_cast<size_t>(next)];
        }
    }
    return pos;
}

int32_t TItemSequence::RankOfSlot(int32_t slot) const
{
    if (!HasHoles())
        return slot;
    if (!m_block->tree)
        BuildTree();
    const auto &tree = *m_block->tree;
    int32_t sum = 0;
    // Adds up the nodes covering the slots before this one; for slot 3 these are nodes 3 and 2.
    for (int32_t i = slot; i > 0; i -= lowBit(i))
        sum += tree[static_cast<size_t>(i)];
    return sum;
}

bool TItemSequence::WantsCompaction() const
{
    const int32_t holes = SlotCount() - Count();
    // 64 holes with 63 live entries qualify; 70 holes with 100 live entries do not.
    return holes >= 64 && holes > Count();
}

// Frees the block and its tree; the items themselves are left alone.
void TItemSequence::Clear()
{
    if (IsSingle())
        m_block = nullptr;
    if (!m_block)
        return;
    DropTree();
    ::operator delete(m_block);
    m_block = nullptr;
}

std::vector<TPoolItem *> TItemSequence::Items() const
{
    std::vector<TPoolItem *> items;
    items.reserve(static_cast<size_t>(Count()));
    ForEach([&](TPoolItem *item) { items.push_back(item); });
    return items;
}

// Linear: a node's children have lower numbers, so its sum is complete when passed to the parent.
// Callers make sure no tree exists, since the pointer is overwritten.
void TItemSequence::BuildTree() const
{
    const int32_t n = SlotCount();
    TPoolItem *const *cells = Slots();
    auto tree = std::make_unique<std::vector<int32_t>>(static_cast<size_t>(n) + 1, 0);
    auto &t = *tree;
    for (int32_t i = 1; i <= n; ++i) {
        t[static_cast<size_t>(i)] += cells[i - 1] ? 1 : 0;
        const int32_t parent = i + lowBit(i);
        if (parent <= n)
            t[static_cast<size_t>(parent)] += t[static_cast<size_t>(i)];
    }
    m_block->tree = tree.release();
}

// Visits the nodes that cover the slot; among 4 slots, slot 2 changes nodes 3 and 4.
void TItemSequence::UpdateTree(int32_t slot, int32_t delta)
{
    auto &tree = *m_block->tree;
    const int32_t n = SlotCount();
    for (int32_t i = slot + 1; i <= n; i += lowBit(i))
        tree[static_cast<size_t>(i)] += delta;
}
