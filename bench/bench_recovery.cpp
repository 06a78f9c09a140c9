// The recovery copy of the 1,000,000-note project (BenchProject, its notes given 200-byte texts):
// what the program pays to start a copy written by a child process (the fork: the state is taken
// by the system, copy on write), how long the child then takes to write it on its one thread, and,
// for comparison, what taking the same state inside the program costs: formatting every file
// into memory on all threads, as a save does, which any faithful copy of the records would match.
#include "BenchProject.h"

#include "model/BackgroundCopy.h"
#include "model/NoteItem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Folder
{
    fs::path path;
    Folder()
    {
        std::string pattern = (fs::temp_directory_path() / "brix-bench-recovery-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
    }
    ~Folder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

Folder &folder()
{
    static Folder f;
    return f;
}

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

/** What the program waits for: the fork and the pipe. */
void BM_RecoveryCopyStart(benchmark::State &state)
{
    TContainer &c = project();
    const std::string path = (folder().path / "copy.brx").string();
    for (auto _ : state) {
        TBackgroundCopy copy;
        const auto from = std::chrono::steady_clock::now();
        copy.Start(c, path, "7.0");
        state.SetIterationTime(seconds(from));
        if (!copy.Wait().empty())
            state.SkipWithError("the copy failed");
    }
}

/** Until the child has written and committed the copy (the program goes on meanwhile). */
void BM_RecoveryCopyWrittenByTheChild(benchmark::State &state)
{
    TContainer &c = project();
    const std::string path = (folder().path / "copy.brx").string();
    for (auto _ : state) {
        TBackgroundCopy copy;
        const auto from = std::chrono::steady_clock::now();
        copy.Start(c, path, "7.0");
        if (!copy.Wait().empty())
            state.SkipWithError("the copy failed");
        state.SetIterationTime(seconds(from));
    }
}

/** The alternative: the state taken inside the program, formatted and written on all threads. */
void BM_SameCopyWrittenInTheProgram(benchmark::State &state)
{
    TContainer &c = project();
    const std::string path = (folder().path / "inline.brx").string();
    for (auto _ : state) {
        const auto from = std::chrono::steady_clock::now();
        c.SaveCopy(path, "7.0");
        state.SetIterationTime(seconds(from));
    }
}

} // namespace

BENCHMARK(BM_RecoveryCopyStart)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecoveryCopyWrittenByTheChild)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameCopyWrittenInTheProgram)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
