#pragma once

#include <string>
#include <sys/types.h>

class TContainer;

/**
 * Writes a copy of the project (TContainer::SaveCopy) while the program goes on working.
 *
 * The copy is written by a child process made with fork: the child sees the project exactly as
 * it stood at that moment, and the system copies a page of memory only when the program changes
 * it afterwards, so taking the state costs the program the copy of its page tables and nothing
 * per item. The child formats and commits the files on its one thread at low priority, reports
 * what went wrong through a pipe and ends; it dies with the program, and a commit it leaves
 * unfinished is finished or undone by the next read (SaveCommit). One copy is under way at a
 * time per object.
 */
class TBackgroundCopy
{
public:
    TBackgroundCopy() = default;
    /** Ends a copy still under way. */
    ~TBackgroundCopy();
    TBackgroundCopy(const TBackgroundCopy &) = delete;
    TBackgroundCopy &operator=(const TBackgroundCopy &) = delete;

    /**
     * Starts writing the copy to path (absolute, its folder made). Raises EInOutError when no
     * child can be made, EInternalError when a copy is under way.
     */
    void Start(TContainer &project, const std::string &path, const std::string &version);
    bool Running() const { return m_child > 0; }
    /** Becomes readable, at the end of its data, once the child has ended; -1 when none runs. */
    int Descriptor() const { return m_pipe; }
    /**
     * Waits for the child to end. Answers the empty string when the copy was written, else what
     * went wrong.
     */
    std::string Wait();
    /** Ends the child at once, leaving its commit as a kill leaves it, and waits for it. */
    void Cancel();

private:
    pid_t m_child = -1;
    int m_pipe = -1;
};
