#pragma once

#include "model/ItemSequence.h"
#include "model/PoolItemList.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class TContainer;
class TNoteItem;
class TPoolItem;
class TRelationShip;
class TSheetItem;

/**
 * A deletion that can be taken back. Remove deletes the roots with their whole cascade, but the
 * items that leave the project's saved pools stay alive, detached, in this object; Restore puts
 * every one of them back into every list it was in (pool All and View, each back-reference
 * list), at the position it had, so the project is as it was before, down to the order a save
 * writes. Navigator node registrations are deleted for good; a restore tells the navigators
 * about the items again. While removed, the object owns the detached items and frees them when
 * it goes; while restored, it owns nothing.
 */
class TItemRemoval final : private TItemKeeper
{
public:
    TItemRemoval() = default;
    ~TItemRemoval();
    TItemRemoval(const TItemRemoval &) = delete;
    TItemRemoval &operator=(const TItemRemoval &) = delete;

    /** Deletes the roots (live items of the project) and what they cascade into. */
    void Remove(TContainer &project, std::span<TPoolItem *const> roots);
    /** Brings back everything the last Remove took. */
    void Restore(TContainer &project);
    bool Removed() const { return m_removed; }
    /** About what the detached items and the positions kept for them take in memory. */
    size_t Bytes() const;
    /** What the last Remove took (or will take again), cascade order. */
    const std::vector<TPoolItem *> &Items() const { return m_items; }

private:
    void Keep(TPoolItem *item) override;

    struct TPlace
    {
        int32_t AllRank;
        int32_t ViewRank; // -1 when not in View
    };
    struct TMembership
    {
        TRelationShip *List;
        TRankedItem Entry;
    };
    /** An aggregation note and its sheet; Rank -1: the note stays in the sheet's list. */
    struct TAggregation
    {
        TNoteItem *Note;
        TSheetItem *Sheet;
        int32_t Rank;
    };

    std::vector<TPoolItem *> m_items;
    std::vector<TPlace> m_places; // parallel to m_items
    std::vector<TMembership> m_memberships;
    std::vector<TAggregation> m_aggregations;
    std::vector<TPoolItem *> m_kept;
    bool m_removed = false;
};
