// The worker threads that reading and saving share: every task runs once, errors come back to the
// caller after the other tasks, and runs started inside tasks or from two threads finish.
#include "model/WorkerPool.h"
#include "model/DataFileReader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Gives each task index its own counter, so a skipped task shows as 0 and a repeated one as 2. The
// counters are atomic because tasks may run on several threads at once, and they are read only
// after Run has returned.
std::vector<int> runCounts(TWorkerPool &pool, size_t count)
{
    std::vector<std::atomic<int>> runs(count);
    pool.Run(count, [&](size_t k) { runs[k].fetch_add(1); });
    std::vector<int> out;
    for (auto &r : runs)
        out.push_back(r.load());
    return out;
}

TEST(WorkerPool, RunsEveryTaskOnce)
{
    TWorkerPool pool(3);
    // With three workers and the calling thread, these counts cover no tasks at all, fewer tasks
    // than threads, exactly as many (4), and more. For 0 both vectors are empty.
    for (size_t count : { 0u, 1u, 2u, 4u, 7u, 50u, 1000u }) {
        SCOPED_TRACE(count);
        EXPECT_EQ(runCounts(pool, count), std::vector<int>(count, 1));
    }
    EXPECT_EQ(pool.WorkerCount(), 3u);
}

TEST(WorkerPool, TasksRunSideBySide)
{
    // Each task waits until all four are under way: run one after another, they would time out.
    TWorkerPool pool(3);
    std::atomic<int> inside { 0 };
    std::atomic<bool> timedOut { false };
    std::mutex threadsMutex;
    std::set<std::thread::id> threads;
    pool.Run(4, [&](size_t) {
        {
            // The set needs the lock, and the inner block releases it before the wait below. Held
            // any longer, it would keep the other tasks from reaching their increment, and all
            // would run into the deadline.
            std::lock_guard lock(threadsMutex);
            threads.insert(std::this_thread::get_id());
        }
        inside.fetch_add(1);
        // The deadline turns a pool that runs too few tasks at once into a failed expectation
        // instead of an endless loop. The count never goes down, so once it reaches 4 every
        // waiting task gets through.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (inside.load() < 4) {
            if (std::chrono::steady_clock::now() > until) {
                timedOut = true;
                break;
            }
            std::this_thread::yield();
        }
    });
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(threads.size(), 4u);
    // The caller takes a share of the work: three workers and this thread make the four ids.
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 1u);
}

TEST(WorkerPool, WithoutWorkersTheCallerRunsEverything)
{
    TWorkerPool pool(0);
    std::set<std::thread::id> threads;
    // The set needs no lock here, since with no workers only the calling thread should touch it.
    pool.Run(5, [&](size_t) { threads.insert(std::this_thread::get_id()); });
    EXPECT_EQ(threads, std::set<std::thread::id> { std::this_thread::get_id() });
}

TEST(WorkerPool, TheFirstErrorComesBackAfterTheOtherTasks)
{
    TWorkerPool pool(4);
    std::atomic<int> ran { 0 };
    try {
        pool.Run(20, [&](size_t k) {
            // Counted before the throw, so the failing task is included in the 20 expected below.
            ran.fetch_add(1);
            if (k == 3)
                throw std::runtime_error("task 3");
        });
        FAIL() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "task 3");
    }
    EXPECT_EQ(ran.load(), 20);
    // The pool is still usable.
    EXPECT_EQ(runCounts(pool, 9), std::vector<int>(9, 1));
}

TEST(WorkerPool, ARunInsideATaskRunsOnThatThread)
{
    TWorkerPool pool(2);
    std::atomic<int> inner { 0 };
    std::atomic<int> elsewhere { 0 };
    pool.Run(3, [&](size_t) {
        // Taken anew in each outer task, as those may be on different threads. Three outer tasks
        // with four inner ones each give 12.
        const auto self = std::this_thread::get_id();
        pool.Run(4, [&](size_t) {
            inner.fetch_add(1);
            if (std::this_thread::get_id() != self)
                elsewhere.fetch_add(1);
        });
    });
    EXPECT_EQ(inner.load(), 12);
    EXPECT_EQ(elsewhere.load(), 0);
}

TEST(WorkerPool, RunsFromTwoThreadsBothFinish)
{
    TWorkerPool pool(3);
    std::vector<int> a;
    std::vector<int> b;
    std::thread other([&] {
        for (int i = 0; i < 200; ++i)
            a = runCounts(pool, 6);
    });
    for (int i = 0; i < 200; ++i)
        b = runCounts(pool, 5);
    // The join must come before a is read, because the other thread writes it until its last
    // round.
    other.join();
    EXPECT_EQ(a, std::vector<int>(6, 1));
    EXPECT_EQ(b, std::vector<int>(5, 1));
}

} // namespace

// In a child made by fork only the calling thread exists: every task runs there, in order, and
// the first error still comes back after the others ran.
TEST(WorkerPool, OnThisThreadRunsEveryTaskInOrderOnTheCaller)
{
    DataFileReader::TTuning tuning = DataFileReader::Tuning();
    tuning.OnThisThread = true;
    const DataFileReader::TScopedTuning scoped(tuning);
    const std::thread::id caller = std::this_thread::get_id();
    // Plain variables are enough, as every task is expected on the calling thread.
    std::vector<size_t> order;
    bool elsewhere = false;
    EXPECT_THROW(DataFileReader::RunInParallel(5,
                     [&](size_t k) {
                         elsewhere = elsewhere || std::this_thread::get_id() != caller;
                         // Recorded before the throw, so tasks 1 and 3 appear in the order too.
                         order.push_back(k);
                         if (k == 1 || k == 3)
                             throw std::runtime_error("task " + std::to_string(k));
                     }),
        std::runtime_error);
    EXPECT_FALSE(elsewhere);
    EXPECT_EQ(order, (std::vector<size_t> { 0, 1, 2, 3, 4 }));
    // Both tasks throw here, so the message shows which error is kept: that of task 0, not the
    // later one.
    try {
        DataFileReader::RunInParallel(
            2, [](size_t k) { throw std::runtime_error("task " + std::to_string(k)); });
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "task 0");
    }
}
