#include "model/WorkerPool.h"

#include <algorithm>
#include <system_error>

namespace {

thread_local bool t_inTask = false;

/** Marks the thread as running a task for as long as it lives. */
struct TInTask
{
    bool Saved = t_inTask;
    TInTask() { t_inTask = true; }
    ~TInTask() { t_inTask = Saved; }
};

} // namespace

TWorkerPool &TWorkerPool::Shared()
{
    // Room for every processor, and a few more for the tasks that wait on the disk.
    static TWorkerPool *pool
        = new TWorkerPool(std::max<size_t>(std::thread::hardware_concurrency(), 1) + 2);
    return *pool;
}

TWorkerPool::TWorkerPool(size_t maxWorkers)
    : m_maxWorkers(maxWorkers)
{ }

TWorkerPool::~TWorkerPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
}

size_t TWorkerPool::WorkerCount() const
{
    std::lock_guard lock(m_mutex);
    return m_workers.size();
}

void TWorkerPool::Drain(TJob &job)
{
    const TInTask inTask;
    for (size_t k; (k = job.Next.fetch_add(1)) < job.Count;) {
        try {
            (*job.Task)(k);
        } catch (...) {
            std::lock_guard lock(job.ErrorMutex);
            if (!job.Error)
                job.Error = std::current_exception();
        }
        job.Finished.fetch_add(1);
    }
}

void TWorkerPool::Run(size_t count, const std::function<void(size_t)> &task)
{
    TJob job;
    job.Task = &task;
    job.Count = count;
    if (count <= 1 || t_inTask) {
        Drain(job);
    } else {
        std::lock_guard run(m_runMutex);
        {
            std::lock_guard lock(m_mutex);
            StartWorkers(count - 1);
            m_job = &job;
            ++m_generation;
        }
        m_wake.notify_all();
        Drain(job);
        // The job lives on this stack: no worker may still be inside it when Run returns.
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [&] { return job.Finished.load() == count && job.Active == 0; });
        m_job = nullptr;
    }
    if (job.Error)
        std::rethrow_exception(job.Error);
}

void TWorkerPool::StartWorkers(size_t wanted)
{
    // Without more threads the tasks still all run: the caller takes whatever is left.
    wanted = std::min(wanted, m_maxWorkers);
    while (m_workers.size() < wanted) {
        try {
            m_workers.emplace_back([this] { WorkerLoop(); });
        } catch (const std::system_error &) {
            return;
        }
    }
}

void TWorkerPool::WorkerLoop()
{
    uint64_t seen = 0;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stopping || (m_job && m_generation != seen); });
        if (m_stopping)
            return;
        seen = m_generation;
        TJob &job = *m_job;
        ++job.Active;
        lock.unlock();
        Drain(job);
        lock.lock();
        --job.Active;
        if (job.Active == 0 && job.Finished.load() == job.Count)
            m_done.notify_all();
    }
}
