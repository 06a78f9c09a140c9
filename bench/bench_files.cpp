// Opening, saving and importing a large project: 1,000,000 notes with 200-byte texts, 2,000,000
// positions, 1,000,000 links and 100,000 attachments on 1,000 sheets. Each is measured against
// what the bytes alone cost: reading the same files and splitting them into lines, and a plain
// write of the same bytes, and against making the same items in memory. Open also reports its
// peak memory, and how many times a plain read-and-split, run right after each open, it took: in
// all and for the fastest of each.
//
// A child process builds and saves the project first, so that this process starts small and the
// peak of Open is Open's own. The benchmarks run in order and share the opened project.
#include "BenchFolder.h"
#include "BenchMemory.h"
#include "model/Container.h"
#include "model/SaveLoad.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int32_t kNotes = 1'000'000;
constexpr int32_t kSheets = 1'000;
constexpr int32_t kPositions = 2'000'000;
constexpr int32_t kLinks = 1'000'000;
constexpr int32_t kRelations = 3;
constexpr int32_t kAttachments = 100'000;
constexpr int64_t kItems
    = int64_t(kNotes) + kSheets + kPositions + kLinks + kRelations + kAttachments;

const char *const kSuffixes[] = { "_Sht", "_Not", "_Rel", "_Pos", "_Att", "_Lnk" };

std::vector<std::string> dataFiles(const std::string &project)
{
    std::vector<std::string> files;
    for (const char *suffix : kSuffixes)
        files.push_back(SaveLoad::DataFilePath(project, suffix));
    return files;
}

int64_t totalBytes(const std::string &project)
{
    int64_t bytes = 0;
    for (const std::string &file : dataFiles(project))
        bytes += static_cast<int64_t>(fs::file_size(file));
    return bytes;
}

/** A 200-byte RTF text over two lines, different for every note. */
std::string noteText(int32_t i)
{
    std::string text = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Note number "
        + std::to_string(i) + " of the big project\\par\r\n";
    while (text.size() < 198)
        text += static_cast<char>('a' + text.size() % 26);
    return text + "}\r";
}

/** The project's items made through the interactive adds, as Open would make them. */
void build(TContainer &c)
{
    for (int32_t i = 0; i < kSheets; ++i) {
        TSheet rec = DefaultSheet;
        rec.Caption = "Sheet " + std::to_string(i);
        c.NewSheet(rec);
    }
    for (int32_t i = 0; i < kRelations; ++i)
        c.NewRelation(DefaultRelation);
    TNote note = DefaultNote;
    for (int32_t i = 0; i < kNotes; ++i) {
        note.Caption = "Note " + std::to_string(i);
        note.Text = noteText(i);
        c.NewNote(note);
    }
    TPosition pos = DefaultPosition;
    for (int32_t k = 0; k < kPositions; ++k) {
        const int32_t n = k % kNotes;
        pos.Note = c.Note(n);
        pos.Sheet = c.Sheet((n + k / kNotes * 500) % kSheets);
        pos.X = k % 5000;
        pos.Y = k % 3000;
        c.NewPosition(pos);
    }
    TLink link = DefaultLink;
    for (int32_t i = 0; i < kLinks; ++i) {
        link.FromNote = c.Note(i);
        link.ToNote = c.Note(static_cast<int32_t>((int64_t(i) * 7 + 13) % kNotes));
        link.Sheet = c.Sheet(i % kSheets);
        link.Relation = c.Relation(i % kRelations);
        link.Handle1X = i % 50;
        link.Handle2Y = -(i % 50);
        c.NewLink(link);
    }
    TAttachment att = DefaultAttachment;
    for (int32_t i = 0; i < kAttachments; ++i) {
        att.Note = c.Note(i * (kNotes / kAttachments));
        att.Target = "/home/user/Documents/attachment-" + std::to_string(i) + ".pdf";
        c.NewAttachment(att);
    }
}

void buildAndSave(const std::string &project)
{
    TContainer c;
    build(c);
    c.Save(project);
}

/** The saved project, built once by a child process. */
const std::string &project()
{
    static const std::string path = savedByChild(folder() / "Big.brx", buildAndSave);
    return path;
}

void setRate(benchmark::State &state, int64_t bytes)
{
    state.SetBytesProcessed(bytes * static_cast<int64_t>(state.iterations()));
    state.counters["file_MB"] = double(bytes) / 1e6;
}

std::unique_ptr<TContainer> g_opened;

/** Reads the project's files and splits them into lines, as plainly as can be; answers the lines.
 */
int64_t readAndSplit(const std::vector<std::string> &files)
{
    static std::vector<char> buffer(1 << 20);
    int64_t lines = 0;
    for (const std::string &file : files) {
        std::FILE *f = std::fopen(file.c_str(), "rb");
        std::string carry;
        size_t got;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) {
            const char *p = buffer.data();
            const char *end = p + got;
            while (
                const char *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)))) {
                carry.append(p, lf);
                benchmark::DoNotOptimize(carry.data());
                carry.clear();
                ++lines;
                p = lf + 1;
            }
            carry.append(p, end);
        }
        std::fclose(f);
    }
    return lines;
}

double secondsOf(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ReadAndSplitIntoLines(benchmark::State &state)
{
    const std::vector<std::string> files = dataFiles(project());
    int64_t lines = 0;
    for (auto _ : state)
        lines = readAndSplit(files);
    setRate(state, totalBytes(project()));
    state.counters["lines"] = double(lines);
}

void BM_PlainWriteOfTheSameBytes(benchmark::State &state)
{
    std::vector<std::string> contents;
    for (const std::string &file : dataFiles(project())) {
        std::ifstream in(file, std::ios::binary);
        contents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::vector<std::string> targets = dataFiles(folder() / "Plain.brx");
    for (auto _ : state) {
        for (size_t i = 0; i < contents.size(); ++i) {
            std::FILE *f = std::fopen(targets[i].c_str(), "wb");
            for (size_t at = 0; at < contents[i].size(); at += 1 << 20)
                std::fwrite(contents[i].data() + at, 1,
                    std::min<size_t>(1 << 20, contents[i].size() - at), f);
            std::fflush(f);
            std::fclose(f);
        }
    }
    setRate(state, totalBytes(project()));
}

/** What Open cannot go below: making the same items in memory, without any file. */
void BM_BuildTheSameItemsInMemory(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        g_opened.reset();
        malloc_trim(0);
        state.ResumeTiming();
        g_opened = std::make_unique<TContainer>();
        build(*g_opened);
    }
    g_opened.reset();
    malloc_trim(0);
}

void BM_Open(benchmark::State &state)
{
    const std::vector<std::string> files = dataFiles(project());
    int64_t peakKb = 0;
    double openSeconds = 0;
    double splitSeconds = 0;
    double bestOpen = 1e9;
    double bestSplit = 1e9;
    for (auto _ : state) {
        state.PauseTiming();
        g_opened.reset();
        malloc_trim(0);
        const int64_t before = statusKb("VmRSS:");
        resetPeak();
        state.ResumeTiming();
        const double open = secondsOf([] {
            g_opened = std::make_unique<TContainer>();
            g_opened->Open(project());
        });
        state.PauseTiming();
        peakKb = std::max(peakKb, statusKb("VmHWM:") - before);
        // The machine's speed drifts: the plain read that open is compared with runs right after.
        const double split = secondsOf([&files] { benchmark::DoNotOptimize(readAndSplit(files)); });
        openSeconds += open;
        splitSeconds += split;
        bestOpen = std::min(bestOpen, open);
        bestSplit = std::min(bestSplit, split);
        state.ResumeTiming();
    }
    state.counters["times_read_and_split"] = openSeconds / splitSeconds;
    // The same for the fastest of each, as the machine slows one or the other down by turns.
    state.counters["fastest_times_read_and_split"] = bestOpen / bestSplit;
    const int64_t bytes = totalBytes(project());
    setRate(state, bytes);
    state.counters["peak_MB"] = double(peakKb) * 1024 / 1e6;
    state.counters["allowed_peak_MB"] = (2.0 * double(bytes) + 200.0 * double(kItems)) / 1e6;
    state.counters["items"]
        = double(g_opened->NoteCount() + g_opened->PositionCount() + g_opened->LinkCount()
            + g_opened->AttachmentCount() + g_opened->SheetCount() + g_opened->RelationCount());
}

void BM_Save(benchmark::State &state)
{
    const std::string out = folder() / "Saved.brx";
    for (auto _ : state)
        g_opened->Save(out);
    setRate(state, totalBytes(out));
    for (const std::string &file : dataFiles(out))
        fs::remove(file);
}

void BM_ImportIntoItself(benchmark::State &state)
{
    for (auto _ : state)
        g_opened->Import(project(), g_opened->ImportBase());
    setRate(state, totalBytes(project()));
    state.counters["notes"] = double(g_opened->NoteCount());
}

void BM_Release(benchmark::State &state)
{
    for (auto _ : state)
        g_opened.reset();
}

} // namespace

BENCHMARK(BM_ReadAndSplitIntoLines)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWriteOfTheSameBytes)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildTheSameItemsInMemory)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportIntoItself)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Release)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
