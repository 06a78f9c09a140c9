// The edit layer at the scale of a project kept for years: 1,000,000 notes, 2,000,000 positions
// on 1,000 sheets (sheet 0 holding 20,000), 1,000,000 links and one note with 1,000 links and 500
// positions. Measures undoing (and redoing) the deletion of that note and of that sheet, and what
// an action costs through the layer, with nothing undone, against the same action made directly.
#include "model/Container.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace {

constexpr int32_t kNotes = 1'000'000;
constexpr int32_t kSheets = 1'000;
constexpr int32_t kPositions = 2'000'000;
constexpr int32_t kBigSheetPositions = 20'000;
constexpr int32_t kLinks = 1'000'000;
constexpr int32_t kHubLinks = 1'000;
constexpr int32_t kHubPositions = 500;

struct EditProject
{
    TContainer c;
    TNoteItem *hub = nullptr; // the note with 1,000 links and 500 positions

    EditProject()
    {
        for (int32_t i = 0; i < 3; ++i)
            c.NewRelation(DefaultRelation);
        for (int32_t i = 0; i < kSheets; ++i) {
            TSheet rec = DefaultSheet;
            rec.Caption = "Sheet " + std::to_string(i);
            c.NewSheet(rec);
        }
        TNote note = DefaultNote;
        note.Text = "{\\rtf1\\ansi a short note}";
        for (int32_t i = 0; i < kNotes; ++i) {
            note.Caption = "Note " + std::to_string(i);
            c.NewNote(note);
        }
        hub = c.Note(kNotes / 2);
        TPosition pos = DefaultPosition;
        int32_t made = 0;
        pos.Sheet = c.Sheet(0);
        for (int32_t i = 0; i < kBigSheetPositions; ++i, ++made) {
            pos.Note = c.Note(i * (kNotes / kBigSheetPositions) + 1);
            pos.X = i % 9000;
            pos.Y = i / 9000;
            c.NewPosition(pos);
        }
        // The hub note on sheets 1..500, its positions spread through the pool.
        const int32_t spread = (kPositions - kBigSheetPositions) / kHubPositions;
        for (int32_t k = 0; made < kPositions; ++k, ++made) {
            const bool onHub = k % spread == 0 && k / spread < kHubPositions;
            pos.Note = onHub ? hub : c.Note(k % kNotes);
            pos.Sheet
                = c.Sheet(onHub ? 1 + k / spread : 1 + (k + k / kNotes * 500) % (kSheets - 1));
            pos.X = k % 5000;
            pos.Y = k % 3000;
            c.NewPosition(pos);
        }
        TLink link = DefaultLink;
        const int32_t every = kLinks / kHubLinks;
        for (int32_t i = 0; i < kLinks; ++i) {
            const bool onHub = i % every == 0;
            link.FromNote = onHub && i % 2 ? hub : c.Note(i % kNotes);
            link.ToNote = onHub && !(i % 2)
                ? hub
                : c.Note(static_cast<int32_t>((int64_t(i) * 7 + 13) % kNotes));
            link.Sheet = c.Sheet(i % kSheets);
            link.Relation = c.Relation(i % 3);
            c.NewLink(link);
        }
    }
};

std::unique_ptr<EditProject> g_project;

EditProject &project()
{
    if (!g_project)
        g_project = std::make_unique<EditProject>();
    return *g_project;
}

double millisecondsOf(auto &&f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

/**
 * Deletes the item through the layer, then times the undo back to the saved state (which also
 * clears every modified flag); the redo, and an undo to a state that was never saved, are
 * reported too.
 */
void undoDeletion(benchmark::State &state, TPoolItem *item)
{
    TContainer &c = project().c;
    double deleteMs = 0;
    double redoMs = 0;
    double unsavedMs = 0;
    for (auto _ : state) {
        c.History().MarkSaved();
        deleteMs = millisecondsOf([&] { c.Edits().Delete(item); });
        const double undoMs = millisecondsOf([&] { c.History().Undo(); });
        state.SetIterationTime(undoMs / 1e3);
        redoMs = millisecondsOf([&] { c.History().Redo(); });
        c.History().Undo();
        c.History().Clear();
        c.Edits().Delete(item);
        unsavedMs = millisecondsOf([&] { c.History().Undo(); });
        c.History().Clear();
    }
    state.counters["ms_delete"] = deleteMs;
    state.counters["ms_redo"] = redoMs;
    state.counters["ms_undo_unsaved"] = unsavedMs;
}

void BM_UndoDeleteNoteWith1000LinksAnd500Positions(benchmark::State &state)
{
    TNoteItem *hub = project().hub;
    state.counters["links"] = hub->LinkInCount() + hub->LinkOutCount();
    state.counters["positions"] = hub->PositionCount();
    undoDeletion(state, hub);
}

void BM_UndoDeleteSheetWith20000Positions(benchmark::State &state)
{
    TSheetItem *sheet = project().c.Sheet(0);
    state.counters["positions"] = sheet->PositionCount();
    state.counters["links"] = sheet->LinkCount();
    undoDeletion(state, sheet);
}

/**
 * One kind of action, made directly (range 0) or through the edit layer (range 1), on a fresh
 * history each time, so that nothing is undone; the history drops its oldest steps as usual.
 */
template <class Direct, class Edited>
void action(benchmark::State &state, Direct &&direct, Edited &&edited)
{
    TContainer &c = project().c;
    c.History().Clear();
    const bool layer = state.range(0) == 1;
    // Each run sets other values than the run before, so that every action changes something.
    static int64_t runs = 0;
    int64_t i = ++runs * 1'000'003;
    // Built on first use and kept up to date from then on, in both runs alike.
    c.ContainsNote(c.Note(0));
    c.Links().Contains(c.Link(0));
    for (auto _ : state) {
        if (layer)
            edited(c, i);
        else
            direct(c, i);
        ++i;
    }
    state.SetLabel(layer ? "edit layer" : "direct");
    state.counters["history_steps"] = static_cast<double>(c.History().Count());
    c.History().Clear();
}

int32_t pick(int64_t i, int32_t n)
{
    return static_cast<int32_t>((i * 7919 + 17) % n);
}

void BM_ActionSetNoteColor(benchmark::State &state)
{
    action(
        state,
        [](TContainer &c, int64_t i) { c.Note(pick(i, kNotes))->SetColor(int32_t(i % 0xFFFFFF)); },
        [](TContainer &c, int64_t i) {
            c.Edits().SetNoteColor(c.Note(pick(i, kNotes)), int32_t(i % 0xFFFFFF));
        });
}

void BM_ActionMoveNote(benchmark::State &state)
{
    action(
        state,
        [](TContainer &c, int64_t i) {
            TPosItem *p = c.Sheet(0)->Position(pick(i, kBigSheetPositions));
            c.PlaceNote(p->Note(), p->Sheet(), int32_t(i % 5000), int32_t(i / 5000 % 3000));
        },
        [](TContainer &c, int64_t i) {
            TPosItem *p = c.Sheet(0)->Position(pick(i, kBigSheetPositions));
            c.Edits().PlaceNote(p->Note(), p->Sheet(), int32_t(i % 5000), int32_t(i / 5000 % 3000));
        });
}

void BM_ActionNewNote(benchmark::State &state)
{
    action(
        state, [](TContainer &c, int64_t) { c.NewNote(DefaultNote); },
        [](TContainer &c, int64_t) { c.Edits().NewNote(DefaultNote); });
}

void BM_ActionDeleteLink(benchmark::State &state)
{
    action(
        state, [](TContainer &c, int64_t i) { c.Link(pick(i, c.LinkCount()))->Delete(); },
        [](TContainer &c, int64_t i) { c.Edits().Delete(c.Link(pick(i, c.LinkCount()))); });
}

void BM_ReleaseProject(benchmark::State &state)
{
    for (auto _ : state)
        g_project.reset();
}

} // namespace

BENCHMARK(BM_UndoDeleteNoteWith1000LinksAnd500Positions)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoDeleteSheetWith20000Positions)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ActionSetNoteColor)->Arg(0)->Arg(1)->Iterations(100'000);
BENCHMARK(BM_ActionMoveNote)->Arg(0)->Arg(1)->Iterations(100'000);
BENCHMARK(BM_ActionNewNote)->Arg(0)->Arg(1)->Iterations(100'000);
BENCHMARK(BM_ActionDeleteLink)->Arg(0)->Arg(1)->Iterations(20'000);
BENCHMARK(BM_ReleaseProject)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
