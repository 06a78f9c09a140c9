#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

/**
 * Threads that stay for the life of the program and share out numbered tasks, so that reading a
 * large project does not start hundreds of threads (each with a fresh stack and heap to fault in).
 *
 * Run hands out the task numbers one at a time to the calling thread and the workers, in order,
 * and returns when every task has ended. One run is under way at a time; a run started from
 * inside a task runs its tasks on that thread. Tasks should catch their own errors; the first one
 * that escapes a task is raised again by Run once all tasks have ended.
 */
class TWorkerPool
{
public:
    /** The program's pool. It is never destroyed: its threads wait until the process ends. */
    static TWorkerPool &Shared();

    explicit TWorkerPool(size_t maxWorkers);
    ~TWorkerPool();
    TWorkerPool(const TWorkerPool &) = delete;
    TWorkerPool &operator=(const TWorkerPool &) = delete;

    /** Runs task(0) .. task(count - 1) on up to count threads, this one among them. */
    void Run(size_t count, const std::function<void(size_t)> &task);
    size_t WorkerCount() const;

private:
    struct TJob
    {
        const std::function<void(size_t)> *Task = nullptr;
        size_t Count = 0;
        std::atomic<size_t> Next { 0 };
        std::atomic<size_t> Finished { 0 };
        size_t Active = 0; // workers inside Drain; guarded by m_mutex
        std::exception_ptr Error;
        std::mutex ErrorMutex;
    };

    static void Drain(TJob &job);
    void StartWorkers(size_t wanted);
    void WorkerLoop();

    const size_t m_maxWorkers;
    std::mutex m_runMutex; // one run at a time
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    TJob *m_job = nullptr;
    uint64_t m_generation = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};
