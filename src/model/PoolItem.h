#pragma once

#include <cstdint>

class TPoolItemList;
class TRelationShip;

/**
 * Chooses the constructors the data-file reader uses: the item neither registers in its owners'
 * back-reference lists nor touches its pool, so that items can be made on several threads; the
 * reader registers a whole batch afterwards (the item's ForEachOwnerList names the lists).
 */
struct TReadInBatch
{
};

/**
 * Base of every project item. An item lives in exactly one pool, which owns it; Delete unlinks
 * the item from everything it registered with, deletes what depends on it and frees it.
 */
class TPoolItem
{
public:
    explicit TPoolItem(TPoolItemList *pool);
    TPoolItem(TPoolItemList *pool, TReadInBatch)
        : m_pool(pool)
    { }
    virtual ~TPoolItem();
    TPoolItem(const TPoolItem &) = delete;
    TPoolItem &operator=(const TPoolItem &) = delete;

    /** Unregisters, cascades into the item's own back-reference lists, then frees the item. */
    virtual void Delete();

    TPoolItemList *Pool() const { return m_pool; }
    /** -1 until the item is numbered while its data file is read. */
    int32_t Id() const { return m_id; }
    void SetId(int32_t id) { m_id = id; }
    bool Modified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

    /**
     * Where the item keeps its slot in one of the back-reference lists it registers in, or
     * nullptr when it does not register in that list.
     */
    virtual int32_t *RegistrationSlot(const TRelationShip &list);

    /** Calls f for every back-reference list of another item that this item registers in. */
    template <class F> void ForEachOwnerList(F &&) const { }

protected:
    /**
     * What the ordinary constructors add to the batch ones: the pool hears of the new item, and
     * the item registers in its owners' lists.
     */
    template <class Item> static void RegisterNew(Item *item)
    {
        item->NotifyPool();
        item->ForEachOwnerList([item](auto &list) { list.Add(item); });
    }
    void NotifyPool();

    /** Flags the item and bumps its pool's generation, so that views keeping derived data see it.
     */
    void MarkModified();

private:
    friend class TPoolItemList;

    TPoolItemList *m_pool;
    int32_t m_id = -1;
    int32_t m_allSlot = -1;
    int32_t m_viewSlot = -1;
    bool m_modified = true;
    bool m_inBlock = false; // made in a block its pool adopted: destroyed, never deleted
};

/** A boxed 32-bit integer, for lists that hold objects (drag offsets). */
struct TLongInt
{
    int32_t Value = 0;
};
