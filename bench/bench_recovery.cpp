// The recovery copy of the 1,000,000-note project (BenchProject, its notes given 200-byte texts):
// what the program pays to start a copy written by a child process (the fork: the state is taken
// by the system, copy on write), how long the child then takes to write it on its one thread, and,
// for comparison, what taking the same state inside the program costs: the plainest copy of the
// records on one thread, and formatting and writing every file on all threads, as a save does.
#include "BenchFolder.h"
#include "BenchProject.h"

#include "model/BackgroundCopy.h"
#include "model/LinkItem.h"
#include "model/NoteItem.h"
#include "model/PosItem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

TContainer &project()
{
    static bool texts = false;
    BenchProject &p = benchProject(100);
    if (!texts) {
        texts = true;
        const std::string body(170, 'x');
        for (int32_t i = 0; i < p.project.NoteCount(); ++i)
            p.project.Note(i)->SetText("{\\rtf1\\ansi " + body + std::to_string(i) + "\\par }");
    }
    return p.project;
}

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

/**
 * Starts copies one after the other; whole: the time until the child has committed the copy,
 * else only what the program waits for (the fork and the pipe).
 */
void measureCopies(benchmark::State &state, bool whole)
{
    TContainer &c = project();
    const std::string path = folder() / "copy.brx";
    for (auto _ : state) {
        TBackgroundCopy copy;
        const auto from = std::chrono::steady_clock::now();
        copy.Start(c, path, "7.0");
        if (!whole)
            state.SetIterationTime(seconds(from));
        if (!copy.Wait().empty())
            state.SkipWithError("the copy failed");
        if (whole)
            state.SetIterationTime(seconds(from));
    }
}

/** What the program waits for. */
void BM_RecoveryCopyStart(benchmark::State &state)
{
    measureCopies(state, false);
}

/** Until the child has written and committed the copy (the program goes on meanwhile). */
void BM_RecoveryCopyWrittenByTheChild(benchmark::State &state)
{
    measureCopies(state, true);
}

/** The alternative: the state taken inside the program, formatted and written on all threads. */
void BM_SameCopyWrittenInTheProgram(benchmark::State &state)
{
    TContainer &c = project();
    const std::string path = folder() / "inline.brx";
    for (auto _ : state) {
        const auto from = std::chrono::steady_clock::now();
        c.SaveCopy(path, "7.0");
        state.SetIterationTime(seconds(from));
    }
}

/**
 * The least a faithful copy inside the program takes: every record of the notes, positions and
 * links copied on this one thread, references still as pointers, nothing formatted.
 */
void BM_CopyOfTheRecordsInTheProgram(benchmark::State &state)
{
    TContainer &c = project();
    for (auto _ : state) {
        std::vector<TNote> notes;
        std::vector<TPosition> positions;
        std::vector<TLink> links;
        const auto from = std::chrono::steady_clock::now();
        notes.reserve(size_t(c.NoteCount()));
        for (int32_t i = 0; i < c.NoteCount(); ++i)
            notes.push_back(c.Note(i)->Data());
        positions.reserve(size_t(c.PositionCount()));
        for (int32_t i = 0; i < c.PositionCount(); ++i)
            positions.push_back(c.Position(i)->Data());
        links.reserve(size_t(c.LinkCount()));
        for (int32_t i = 0; i < c.LinkCount(); ++i)
            links.push_back(c.Link(i)->Data());
        state.SetIterationTime(seconds(from));
        benchmark::DoNotOptimize(notes.data());
    }
}

} // namespace

BENCHMARK(BM_RecoveryCopyStart)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecoveryCopyWrittenByTheChild)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyOfTheRecordsInTheProgram)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameCopyWrittenInTheProgram)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
