/*
 * Gathers reports about items into one flag byte per item and turns them into notices for the
 * observers. Outside a batch an addition or change is raised at once; inside one it only sets
 * flags, and the end of the outermost batch calls Flush, which sorts the items into deleted, added
 * and changed. Deletions are also announced beforehand, from the list that CollectCascade builds
 * by walking the items' lists.
 */
#include "model/ChangeNotices.h"

#include "model/PoolItem.h"
#include "model/PoolItemList.h"
#include "model/RelationShip.h"

#include <algorithm>
#include <unordered_set>

void TChangeHub::AddObserver(TChangeObserver *observer)
{
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
    UpdateListening();
}

void TChangeHub::RemoveObserver(TChangeObserver *observer)
{
    std::erase(m_observers, observer);
    UpdateListening();
}

TChangeHub::TBatch::TBatch(TChangeHub &hub)
    : m_hub(hub)
{
    ++m_hub.m_batchDepth;
}

TChangeHub::TBatch::~TBatch()
{
    if (--m_hub.m_batchDepth == 0)
        m_hub.Flush();
}

TChangeHub::TDeletion::TDeletion(TChangeHub &hub, TPoolItem *root)
    : m_hub(hub)
{
    // The callback runs before the batch opens and before anything is announced, and only for the
    // outermost deletion outside an edit step.
    if (hub.m_deleteDepth == 0 && hub.EditDepth == 0 && hub.OutsideDeletion)
        hub.OutsideDeletion();
    // The batch has to be open before the announcement, or AnnounceDeletion would not record what
    // it announced.
    ++hub.m_batchDepth;
    if (hub.m_deleteDepth++ == 0 && hub.m_listening)
        hub.AnnounceDeletion({ &root, 1 });
}

TChangeHub::TDeletion::~TDeletion()
{
    --m_hub.m_deleteDepth;
    if (--m_hub.m_batchDepth == 0)
        m_hub.Flush();
}

uint8_t &TChangeHub::State(TPoolItem *item)
{
    // m_events keeps the order of first reports, which the map cannot; both must be cleared
    // together.
    auto [it, inserted] = m_states.try_emplace(item, uint8_t(0));
    if (inserted)
        m_events.push_back(item);
    return it->second;
}

void TChangeHub::AnnounceDeletion(std::span<TPoolItem *const> roots)
{
    if (!m_listening)
        return;
    std::vector<TPoolItem *> items = CollectCascade(roots);
    if (m_batchDepth > 0) {
        // An item announced earlier in the operation is not announced twice.
        std::erase_if(items, [this](TPoolItem *item) {
            uint8_t &state = State(item);
            const bool known = (state & kAnnounced) != 0;
            state |= kAnnounced;
            return known;
        });
    }
    if (items.empty())
        return;
    // Observers are called from a copy, so one may add or remove observers meanwhile.
    for (TChangeObserver *observer : std::vector(m_observers))
        observer->ItemsAboutToBeDeleted(items);
}

void TChangeHub::RaiseAdded(TPoolItem *item)
{
    if (m_batchDepth == 0) {
        for (TChangeObserver *observer : std::vector(m_observers))
            observer->ItemsAdded({ &item, 1 });
        return;
    }
    uint8_t &state = State(item);
    // Clearing kAnnounced lets an item that came back be announced again if it is deleted later in
    // the batch.
    state = static_cast<uint8_t>((state | kAdded | kPresent) & ~kAnnounced);
}

void TChangeHub::RaiseChanged(TPoolItem *item)
{
    if (m_batchDepth == 0) {
        for (TChangeObserver *observer : std::vector(m_observers))
            observer->ItemsChanged({ &item, 1 });
        return;
    }
    State(item) |= kChanged;
}

void TChangeHub::RaiseRemoved(TPoolItem *item)
{
    // Removals happen inside a deletion, which is a batch.
    uint8_t &state = State(item);
    state = static_cast<uint8_t>((state | kDeleted) & ~kPresent);
    if (m_batchDepth == 0)
        Flush();
}

void TChangeHub::Flush()
{
    if (m_events.empty())
        return;
    std::vector<TPoolItem *> deleted;
    std::vector<TPoolItem *> added;
    std::vector<TPoolItem *> changed;
    for (TPoolItem *item : m_events) {
        const uint8_t state = m_states[item];
        if (state & kDeleted)
            deleted.push_back(item);
        // kPresent holds the last word: added then removed gives only a deletion, removed then
        // added gives both notices, and added then changed gives only an addition.
        if ((state & kPresent) && (state & kAdded))
            added.push_back(item);
        else if ((state & kChanged) && !(state & (kAdded | kDeleted)))
            changed.push_back(item);
    }
    // Emptied before the calls, so a change made by an observer starts a fresh collection.
    m_events.clear();
    m_states.clear();
    const std::vector<TChangeObserver *> observers = m_observers;
    for (TChangeObserver *observer : observers) {
        if (!deleted.empty())
            observer->ItemsDeleted(deleted);
        if (!added.empty())
            observer->ItemsAdded(added);
        if (!changed.empty())
            observer->ItemsChanged(changed);
    }
}

void TChangeHub::Reset(TResetReason reason)
{
    m_events.clear();
    m_states.clear();
    if (m_suspended != 0)
        return;
    for (TChangeObserver *observer : std::vector(m_observers))
        observer->ProjectReset(reason);
}

void TChangeHub::Suspend()
{
    ++m_suspended;
    UpdateListening();
}

void TChangeHub::Resume()
{
    --m_suspended;
    UpdateListening();
}

std::vector<TPoolItem *> CollectCascade(std::span<TPoolItem *const> roots)
{
    std::vector<TPoolItem *> out;
    std::unordered_set<const TPoolItem *> seen;
    std::vector<TPoolItem *> stack;
    TRelationShip *lists[4];
    for (TPoolItem *root : roots) {
        stack.push_back(root);
        while (!stack.empty()) {
            TPoolItem *item = stack.back();
            stack.pop_back();
            // An item may be on the stack twice; the first pop decides its place, and a root
            // already taken by an earlier root is skipped.
            if (!seen.insert(item).second)
                continue;
            out.push_back(item);
            // With lists {a, b} and {c} the pushes are c, b, a, so a and its own cascade come out
            // before b.
            const int count = item->CascadeLists(lists);
            // Depth first in list order: the last list's last item is pushed first.
            for (int l = count - 1; l >= 0; --l) {
                const std::vector<TPoolItem *> members = lists[l]->Items();
                for (auto it = members.rbegin(); it != members.rend(); ++it) {
                    if (!seen.count(*it))
                        stack.push_back(*it);
                }
            }
        }
    }
    return out;
}
