#include "model/ItemSequence.h"

namespace {

inline int32_t lowBit(int32_t i)
{
    return i & -i;
}

} // namespace

int32_t TItemSequence::Append(TPoolItem *item)
{
    m_slots.push_back(item);
    ++m_live;
    const int32_t slot = SlotCount() - 1;
    if (m_tree) {
        // Fenwick append: the new node covers (i - lowbit(i), i].
        auto &tree = *m_tree;
        const int32_t i = slot + 1;
        int32_t sum = 1;
        for (int32_t j = i - 1; j > i - lowBit(i); j -= lowBit(j))
            sum += tree[static_cast<size_t>(j)];
        tree.push_back(sum);
    }
    return slot;
}

void TItemSequence::Erase(int32_t slot)
{
    m_slots[static_cast<size_t>(slot)] = nullptr;
    --m_live;
    if (m_tree)
        UpdateTree(slot, -1);
    if (m_live == 0) {
        m_slots.clear();
        m_tree.reset();
        m_frontHint = 0;
    }
}

TPoolItem *TItemSequence::At(int32_t index) const
{
    if (!HasHoles())
        return m_slots[static_cast<size_t>(index)];
    if (index == 0) {
        while (!m_slots[static_cast<size_t>(m_frontHint)])
            ++m_frontHint;
        return m_slots[static_cast<size_t>(m_frontHint)];
    }
    if (!m_tree)
        BuildTree();
    const auto &tree = *m_tree;
    const int32_t n = SlotCount();
    int32_t step = 1;
    while (step * 2 <= n)
        step *= 2;
    // Largest pos with prefix(pos) <= index; the slot pos (0-based) is the wanted entry.
    int32_t pos = 0;
    int32_t rest = index;
    for (; step > 0; step /= 2) {
        const int32_t next = pos + step;
        if (next <= n && tree[static_cast<size_t>(next)] <= rest) {
            pos = next;
            rest -= tree[static_cast<size_t>(next)];
        }
    }
    return m_slots[static_cast<size_t>(pos)];
}

int32_t TItemSequence::RankOfSlot(int32_t slot) const
{
    if (!HasHoles())
        return slot;
    if (!m_tree)
        BuildTree();
    const auto &tree = *m_tree;
    int32_t sum = 0;
    for (int32_t i = slot; i > 0; i -= lowBit(i))
        sum += tree[static_cast<size_t>(i)];
    return sum;
}

bool TItemSequence::WantsCompaction() const
{
    const int32_t holes = SlotCount() - m_live;
    return holes >= 64 && holes > m_live;
}

void TItemSequence::Clear()
{
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_tree.reset();
    m_live = 0;
    m_frontHint = 0;
}

std::vector<TPoolItem *> TItemSequence::Items() const
{
    std::vector<TPoolItem *> items;
    items.reserve(static_cast<size_t>(m_live));
    ForEach([&](TPoolItem *item) { items.push_back(item); });
    return items;
}

void TItemSequence::BuildTree() const
{
    const int32_t n = SlotCount();
    auto tree = std::make_unique<std::vector<int32_t>>(static_cast<size_t>(n) + 1, 0);
    auto &t = *tree;
    for (int32_t i = 1; i <= n; ++i) {
        t[static_cast<size_t>(i)] += m_slots[static_cast<size_t>(i - 1)] ? 1 : 0;
        const int32_t parent = i + lowBit(i);
        if (parent <= n)
            t[static_cast<size_t>(parent)] += t[static_cast<size_t>(i)];
    }
    m_tree = std::move(tree);
}

void TItemSequence::UpdateTree(int32_t slot, int32_t delta)
{
    auto &tree = *m_tree;
    const int32_t n = SlotCount();
    for (int32_t i = slot + 1; i <= n; i += lowBit(i))
        tree[static_cast<size_t>(i)] += delta;
}
