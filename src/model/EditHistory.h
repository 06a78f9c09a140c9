#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TContainer;

/**
 * One reversible change to a project. A command is pushed once it has been done; Undo takes the
 * project back to the state before it, Redo forward again, each only from the state the other
 * left. Commands keep the items they change alive (a deletion keeps them detached), so the
 * pointers they hold stay the items' keys for as long as the command can be undone or redone.
 */
class TEditCommand
{
public:
    explicit TEditCommand(std::string text)
        : m_text(std::move(text))
    { }
    virtual ~TEditCommand() = default;
    TEditCommand(const TEditCommand &) = delete;
    TEditCommand &operator=(const TEditCommand &) = delete;

    /** The step's name as the Edit menu shows it after "Undo " ("Move 3 Notes"). */
    const std::string &Text() const { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }

    virtual void Undo(TContainer &project) = 0;
    virtual void Redo(TContainer &project) = 0;
    /** About what the command keeps in memory. */
    virtual size_t Bytes() const { return sizeof(*this) + m_text.size(); }
    /**
     * Takes the later command into this one when both are parts of one gesture (the same field
     * of the same item); the later command is then dropped. Answers whether it did.
     */
    virtual bool MergeWith(TEditCommand &) { return false; }

private:
    std::string m_text;
};

/** Several commands as one step: undone last to first, redone first to last. */
class TCompoundCommand : public TEditCommand
{
public:
    using TEditCommand::TEditCommand;
    void Add(std::unique_ptr<TEditCommand> command) { m_parts.push_back(std::move(command)); }
    bool Empty() const { return m_parts.empty(); }
    size_t PartCount() const { return m_parts.size(); }
    TEditCommand &Part(size_t i) { return *m_parts[i]; }
    void Undo(TContainer &project) override;
    void Redo(TContainer &project) override;
    size_t Bytes() const override;
    /** A compound of one part merges as that part does (a group of one call). */
    bool MergeWith(TEditCommand &later) override;

private:
    std::vector<std::unique_ptr<TEditCommand>> m_parts;
};

/**
 * The project's undo and redo history: the steps done, in order, and the steps undone that can
 * be redone. It lasts until the project is opened, closed or replaced; it holds at most a number
 * of steps and of bytes (the oldest go first). The saved state is remembered: undoing or redoing
 * back to it clears the project's modified state.
 */
class TEditHistory
{
public:
    static constexpr size_t kDefaultSteps = 200;
    static constexpr size_t kDefaultBytes = size_t(256) << 20;

    explicit TEditHistory(TContainer &project);
    ~TEditHistory();
    TEditHistory(const TEditHistory &) = delete;
    TEditHistory &operator=(const TEditHistory &) = delete;

    /**
     * Adds a step that has been done: into the open group, into the last step when it merges,
     * or as a new step (dropping every step that could have been redone).
     */
    void Push(std::unique_ptr<TEditCommand> done);

    bool CanUndo() const { return m_index > 0 && m_groupDepth == 0; }
    bool CanRedo() const { return m_index < m_steps.size() && m_groupDepth == 0; }
    /** The names of the steps Undo and Redo would take; empty when there is none. */
    std::string UndoText() const;
    std::string RedoText() const;
    void Undo();
    void Redo();

    /**
     * Drops every step (and frees the items deleted steps kept). No step leads back to the
     * saved state until MarkSaved.
     */
    void Clear();
    /** At most steps steps and about bytes bytes; the oldest steps go when either is passed. */
    void SetLimits(size_t steps, size_t bytes);
    size_t StepLimit() const { return m_maxSteps; }
    size_t ByteLimit() const { return m_maxBytes; }

    /** The project was saved (or read): its current state is the one on disk. */
    void MarkSaved();
    bool AtSavedState() const { return m_saved == static_cast<long>(m_index); }
    /**
     * A view setting saved with the project (a sheet's zoom) changed, outside the steps: the
     * saved state stays reachable, but reaching it no longer clears the modified state, since
     * the file holds the old setting. Until the next MarkSaved.
     */
    void ViewChanged() { m_viewChanged = true; }
    /**
     * Which state is the one on disk, for a caller that writes a copy elsewhere (a backup) and
     * puts the mark back afterwards with RestoreSavedMark; changes made around the history
     * count, as they do for the next step.
     */
    struct TSavedMark
    {
        long Index = -1;
        bool ViewChanged = false;
    };
    TSavedMark SavedMark();
    void RestoreSavedMark(const TSavedMark &mark);

    size_t Count() const { return m_steps.size(); }
    /** How many of the steps are done (the rest can be redone). */
    size_t Index() const { return m_index; }
    size_t Bytes() const { return m_bytes; }
    const TEditCommand &Step(size_t i) const { return *m_steps[i]; }

    /** Steps pushed until the matching EndGroup make one step with this name. */
    void BeginGroup(std::string text);
    void EndGroup();
    /** Undoes what the open group did so far and drops it (a failed action). */
    void AbandonGroup();
    bool InGroup() const { return m_groupDepth > 0; }
    /** Renames the open group (a name known only once its parts are done). */
    void SetGroupText(std::string text);
    /** The next step starts a new step even if it could merge into the last one. */
    void BreakMerge() { m_mergeOpen = false; }

    /** Called after every change of the history (for the Undo and Redo menu items). */
    std::function<void()> Changed;

private:
    /** Takes back (undo) or does again the step at the current index. */
    void Apply(bool undo);
    void Trim();
    void TakeOutsideChanges();
    void Tell()
    {
        if (Changed)
            Changed();
    }

    TContainer &m_project;
    std::deque<std::unique_ptr<TEditCommand>> m_steps;
    std::deque<size_t> m_stepBytes;
    size_t m_index = 0;
    long m_saved = 0; // index of the saved state, -1 when no step leads back to it
    size_t m_bytes = 0;
    size_t m_maxSteps = kDefaultSteps;
    size_t m_maxBytes = kDefaultBytes;
    int m_groupDepth = 0;
    std::unique_ptr<TCompoundCommand> m_group;
    bool m_mergeOpen = false;
    bool m_viewChanged = false;
};

/**
 * One user action as one step, whatever it does: the commands pushed while it lives form one
 * step. When it ends by an exception, what was done so far is undone and dropped.
 */
class TEditGroup
{
public:
    TEditGroup(TEditHistory &history, std::string text);
    ~TEditGroup();
    TEditGroup(const TEditGroup &) = delete;
    TEditGroup &operator=(const TEditGroup &) = delete;

private:
    TEditHistory &m_history;
    int m_exceptions;
};
