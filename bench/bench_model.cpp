// The project model at the scale of a project kept for years: 1,000,000 notes, 2,000,000
// positions on 1,000 sheets (one of them holding 20,000), 1,000,000 links of 3 relation types and
// 100,000 attachments. Builds it, measures the heap each kind of item costs, then deletes the big
// sheet, 10,000 links of one relation type one by one, and 100,000 notes.
//
// The benchmarks run in order on one project; each destructive step runs once.
#include "model/Container.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kNotes = 1'000'000;
constexpr int32_t kSheets = 1'000;
constexpr int32_t kPositions = 2'000'000;
constexpr int32_t kBigSheetPositions = 20'000;
constexpr int32_t kLinks = 1'000'000;
constexpr int32_t kRelations = 3;
constexpr int32_t kAttachments = 100'000;

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

/** The heap bytes of a string's characters (none while they fit in the string itself). */
size_t heapChars(const std::string &s)
{
    const char *object = reinterpret_cast<const char *>(&s);
    const bool inside = s.data() >= object && s.data() < object + sizeof s;
    return inside ? 0 : s.capacity() + 1;
}

/** The heap bytes of a note text's characters. */
size_t heapChars(const TNoteText &text)
{
    return text.OwnsBytes() ? text.size() + 1 : 0;
}

/** Heap per item of one kind: the delta while adding them, less their strings' characters. */
struct KindMemory
{
    const char *kind = "";
    int64_t count = 0;
    size_t heap = 0;
    size_t strings = 0;
    double seconds = 0;
    double PerItem() const { return count ? double(heap - strings) / double(count) : 0; }
};

struct Project
{
    TContainer c;
    std::vector<KindMemory> memory;
    double buildSeconds = 0;
};

std::unique_ptr<Project> g_project;

template <class F> void measured(Project &p, const char *kind, int64_t count, F &&add)
{
    KindMemory m;
    m.kind = kind;
    m.count = count;
    const size_t before = heapInUse();
    const auto start = std::chrono::steady_clock::now();
    m.strings = add();
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    p.buildSeconds += m.seconds;
    m.heap = heapInUse() - before;
    p.memory.push_back(m);
}

/** Builds the project with the interactive adds, sheet 0 being the one with 20,000 positions. */
void build(Project &p)
{
    TContainer &c = p.c;
    measured(p, "sheets", kSheets, [&] {
        size_t chars = 0;
        for (int32_t i = 0; i < kSheets; ++i) {
            TSheet rec = DefaultSheet;
            rec.Caption = "Sheet " + std::to_string(i);
            chars += heapChars(c.NewSheet(rec)->Data().Caption);
        }
        return chars;
    });
    measured(p, "relations", kRelations, [&] {
        for (int32_t i = 0; i < kRelations; ++i)
            c.NewRelation(DefaultRelation);
        return size_t(0);
    });
    measured(p, "notes", kNotes, [&] {
        size_t chars = 0;
        TNote rec = DefaultNote;
        rec.Text = "{\\rtf1\\ansi a short note}";
        for (int32_t i = 0; i < kNotes; ++i) {
            rec.Caption = "Note " + std::to_string(i);
            const TNote &d = c.NewNote(rec)->Data();
            chars += heapChars(d.Caption) + heapChars(d.Text);
        }
        return chars;
    });
    measured(p, "positions", kPositions, [&] {
        TPosition rec = DefaultPosition;
        rec.Sheet = c.Sheet(0);
        for (int32_t i = 0; i < kBigSheetPositions; ++i) {
            rec.Note = c.Note(i);
            rec.X = i % 9000;
            rec.Y = i / 9000;
            c.NewPosition(rec);
        }
        // The rest over sheets 1..999, each note at most once per sheet.
        for (int32_t k = 0; k < kPositions - kBigSheetPositions; ++k) {
            const int32_t note = k % kNotes;
            const int32_t round = k / kNotes;
            rec.Note = c.Note(note);
            rec.Sheet = c.Sheet(1 + (note + round * 500) % (kSheets - 1));
            rec.X = k % 5000;
            rec.Y = k % 3000;
            c.NewPosition(rec);
        }
        return size_t(0);
    });
    measured(p, "links", kLinks, [&] {
        TLink rec = DefaultLink;
        for (int32_t i = 0; i < kLinks; ++i) {
            rec.FromNote = c.Note(i % kNotes);
            rec.ToNote = c.Note(static_cast<int32_t>((int64_t(i) * 7 + 13) % kNotes));
            rec.Sheet = c.Sheet(i % kSheets);
            rec.Relation = c.Relation(i % kRelations);
            c.NewLink(rec);
        }
        return size_t(0);
    });
    measured(p, "attachments", kAttachments, [&] {
        size_t chars = 0;
        TAttachment rec = DefaultAttachment;
        for (int32_t i = 0; i < kAttachments; ++i) {
            rec.Note = c.Note(i * (kNotes / kAttachments));
            rec.Target = "/home/user/Documents/attachment-" + std::to_string(i) + ".pdf";
            const TAttachment &d = c.NewAttachment(rec)->Data();
            chars += heapChars(d.Caption) + heapChars(d.Target) + heapChars(d.Description);
        }
        return chars;
    });
}

void BM_BuildProject(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        g_project.reset();
        g_project = std::make_unique<Project>();
        state.ResumeTiming();
        build(*g_project);
    }
    const Project &p = *g_project;
    size_t heap = 0;
    size_t strings = 0;
    int64_t items = 0;
    for (const KindMemory &m : p.memory) {
        state.counters[std::string("bytes_") + m.kind] = m.PerItem();
        state.counters[std::string("ms_") + m.kind] = m.seconds * 1e3;
        heap += m.heap;
        strings += m.strings;
        items += m.count;
    }
    state.counters["bytes_per_item"] = double(heap - strings) / double(items);
    state.counters["heap_MB"] = double(heap) / 1e6;
    state.counters["ns_per_item"] = p.buildSeconds * 1e9 / double(items);
}

void BM_DeleteSheetWith20000Positions(benchmark::State &state)
{
    TContainer &c = g_project->c;
    TSheetItem *sheet = c.Sheet(0);
    const int32_t positions = sheet->PositionCount();
    const int32_t links = sheet->LinkCount();
    for (auto _ : state)
        sheet->Delete();
    state.counters["positions"] = positions;
    state.counters["links"] = links;
    state.counters["left"] = c.PositionCount();
}

void BM_Delete10000LinksOfOneRelationOneByOne(benchmark::State &state)
{
    TContainer &c = g_project->c;
    TRelationItem *relation = c.Relation(1);
    constexpr int32_t kDeleted = 10'000;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Spread over the type's list, as a user's deletions would be.
        for (int32_t k = 0; k < kDeleted; ++k) {
            const int32_t count = relation->LinkCount();
            relation->Link(static_cast<int32_t>((int64_t(k) * 7919) % count))->Delete();
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["us_per_link"] = seconds * 1e6 / kDeleted;
    state.counters["left"] = relation->LinkCount();
}

void BM_Delete100000Notes(benchmark::State &state)
{
    TContainer &c = g_project->c;
    constexpr int32_t kDeleted = 100'000;
    const int32_t positionsBefore = c.PositionCount();
    const int32_t linksBefore = c.LinkCount();
    const int32_t attachmentsBefore = c.AttachmentCount();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Every tenth note from the back (those with an attachment), each taking its positions,
        // links and attachment; deleting from the back keeps the earlier indexes.
        for (int32_t k = 0; k < kDeleted; ++k)
            c.Note(kNotes - 10 - k * 10)->Delete();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["us_per_note"] = seconds * 1e6 / kDeleted;
    state.counters["positions_taken"] = positionsBefore - c.PositionCount();
    state.counters["links_taken"] = linksBefore - c.LinkCount();
    state.counters["attachments_taken"] = attachmentsBefore - c.AttachmentCount();
}

void BM_ReleaseProject(benchmark::State &state)
{
    for (auto _ : state)
        g_project.reset();
}

} // namespace

BENCHMARK(BM_BuildProject)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteSheetWith20000Positions)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Delete10000LinksOfOneRelationOneByOne)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Delete100000Notes)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReleaseProject)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
