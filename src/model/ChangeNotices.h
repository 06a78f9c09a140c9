#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <unordered_map>
#include <vector>

class TPoolItem;

/** Why a project's items all changed at once. */
enum class TResetReason
{
    Opened, // the data files were read into the empty project
    Imported, // another project's items were appended
    Released, // the project is going away; drop every reference into it
};

/**
 * What a window implements to learn of changes to the project instead of being repainted by
 * hand. Every operation raises each notice at most once per item: the items of one operation
 * come in one call. Items passed to ItemsDeleted may be freed already: compare the pointers, do
 * not read them. Everything is raised on the thread that changes the project.
 */
class TChangeObserver
{
public:
    virtual ~TChangeObserver() = default;
    /** Items now in the project: created, or brought back by an undo or redo. */
    virtual void ItemsAdded(std::span<TPoolItem *const>) { }
    /** Items whose saved fields changed (each a setter's modified marking). */
    virtual void ItemsChanged(std::span<TPoolItem *const>) { }
    /** Raised before any of them is touched: the items a deletion takes, cascade included. */
    virtual void ItemsAboutToBeDeleted(std::span<TPoolItem *const>) { }
    /** The same items, once they have left the project. */
    virtual void ItemsDeleted(std::span<TPoolItem *const>) { }
    /** Everything may have changed: read the project again (or drop it, when released). */
    virtual void ProjectReset(TResetReason) { }
};

/**
 * Collects the changes of one project and raises them to its observers. The pools report to it
 * at their choke points (adds, setters' modified marking, removals); an operation that makes
 * several changes opens a batch, and the notices go out when the outermost batch ends, each item
 * once. With no observer every report returns at once.
 */
class TChangeHub
{
public:
    /** Registers an observer once; it must remove itself before it goes. */
    void AddObserver(TChangeObserver *observer);
    void RemoveObserver(TChangeObserver *observer);
    bool Listening() const { return m_listening; }

    /** One operation: notices wait until the outermost batch ends. */
    class TBatch
    {
    public:
        explicit TBatch(TChangeHub &hub);
        ~TBatch();
        TBatch(const TBatch &) = delete;
        TBatch &operator=(const TBatch &) = delete;

    private:
        TChangeHub &m_hub;
    };

    /**
     * A deletion with its cascade: a batch that first announces every item the cascade takes.
     * Deletions nested in it (the cascade's own) announce nothing more.
     */
    class TDeletion
    {
    public:
        TDeletion(TChangeHub &hub, TPoolItem *root);
        ~TDeletion();
        TDeletion(const TDeletion &) = delete;
        TDeletion &operator=(const TDeletion &) = delete;

    private:
        TChangeHub &m_hub;
    };

    /** Announces the deletions an operation is about to make, all in one notice. */
    void AnnounceDeletion(std::span<TPoolItem *const> roots);

    // The pools' reports: a flag and a test when nobody listens.
    void Added(TPoolItem *item)
    {
        NoteOutside();
        if (m_listening)
            RaiseAdded(item);
    }
    void Changed(TPoolItem *item)
    {
        NoteOutside();
        if (m_listening)
            RaiseChanged(item);
    }
    void Removed(TPoolItem *item)
    {
        NoteOutside();
        if (m_listening)
            RaiseRemoved(item);
    }
    /** Raised at once; drops what the open batch gathered. */
    void Reset(TResetReason reason);

    /** While suspended (a read fills the pools, on worker threads too) nothing is gathered. */
    void Suspend();
    void Resume();

    /**
     * Called when an item is deleted outside of the edit layer, so that an undo history, whose
     * steps may refer to it, can end.
     */
    std::function<void()> OutsideDeletion;
    /** Set while the edit layer runs a step. */
    int EditDepth = 0;
    /** Whether anything changed outside the edit layer since the last call. */
    bool TakeOutsideChange()
    {
        const bool outside = m_outside;
        m_outside = false;
        return outside;
    }

private:
    enum Flags : uint8_t
    {
        kAdded = 1,
        kChanged = 2,
        kDeleted = 4,
        kPresent = 8,
        kAnnounced = 16,
    };
    void NoteOutside()
    {
        if (EditDepth == 0 && m_suspended == 0)
            m_outside = true;
    }
    void UpdateListening() { m_listening = !m_observers.empty() && m_suspended == 0; }
    void RaiseAdded(TPoolItem *item);
    void RaiseChanged(TPoolItem *item);
    void RaiseRemoved(TPoolItem *item);
    uint8_t &State(TPoolItem *item);
    void Flush();

    std::vector<TChangeObserver *> m_observers;
    bool m_listening = false;
    bool m_outside = false;
    int m_suspended = 0;
    int m_batchDepth = 0;
    int m_deleteDepth = 0;
    std::vector<TPoolItem *> m_events; // in order of first report
    std::unordered_map<TPoolItem *, uint8_t> m_states;
};

/**
 * The items that deleting the roots deletes, in the order the deletions happen: each root, then
 * what its lists cascade into, depth first. Navigator node registrations are not included.
 */
std::vector<TPoolItem *> CollectCascade(std::span<TPoolItem *const> roots);
