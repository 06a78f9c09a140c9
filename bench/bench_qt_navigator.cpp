// The navigator on large projects: opening the 1,000,000-note benchmark project until the
// navigator shows it and is idle, against the model's own open of the same files (time and
// peak memory); opening a sheet of 20,000 notes and the "Notes" group of 1,000,000; scrolling
// that group a page a frame; renaming a note shown under 1,000 opened sheets; deleting an opened
// sheet of 20,000 notes. Each change goes through the edit layer, as the windows make it, and
// counts until the navigator has drawn the result. Last, ten changes to the note whose page is
// shown, shown after each or once after all.
#include "BenchFolder.h"
#include "BenchMemory.h"
#include "BenchProject.h"
#include "QtBenchMain.h"
#include "QuietPlatform.h"
#include "model/Container.h"
#include "model/LinkItem.h"
#include "model/NoteItem.h"
#include "model/PosItem.h"
#include "model/ProjectEdits.h"
#include "model/SheetItem.h"
#include "navigator/NavTreeView.h"
#include "navigator/Navigator.h"

#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

/** A new peak, from a trimmed heap: neither open may reuse the pages the other freed. */
void resetTrimmedPeak()
{
    malloc_trim(0);
    resetPeak();
}

/** The benchmark project saved once, by a child process, so that this one starts small. */
const std::string &savedProject()
{
    static const std::string path
        = savedByChild(folder() / "Million.brx", [](const std::string &p) {
              BenchProject bench(100);
              bench.project.Save(p);
          });
    return path;
}

/** A navigator window shown over nothing else, as the main window shows it. */
struct Shown
{
    TNavForm nav { nullptr };
    Shown()
    {
        nav.resize(1000, 800);
        nav.show();
        idle();
    }
    void idle()
    {
        QApplication::processEvents();
        nav.TV_Container->viewport()->repaint();
    }
    /** Opens the node as a user does: its parents are open first, so that it shows. */
    void expand(TNavTreeNode *node)
    {
        std::vector<TNavTreeNode *> closed;
        for (TNavTreeNode *p = node->ParentNode(); p; p = p->ParentNode())
            if (!p->isExpanded())
                closed.push_back(p);
        for (auto p = closed.rbegin(); p != closed.rend(); ++p)
            (*p)->setExpanded(true);
        node->setExpanded(true);
        idle();
    }
};

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double g_modelOpen = 0;
int64_t g_modelPeakKb = 0;

void BM_ModelOpen(benchmark::State &state)
{
    const std::string &path = savedProject();
    for (auto _ : state) {
        resetTrimmedPeak();
        const int64_t before = statusKb("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        auto project = std::make_unique<TContainer>();
        project->Open(path);
        const double open = seconds(start);
        g_modelPeakKb = std::max(g_modelPeakKb, statusKb("VmHWM:") - before);
        g_modelOpen = g_modelOpen == 0 ? open : std::min(g_modelOpen, open);
        state.PauseTiming();
        project.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = double(g_modelPeakKb) / 1024;
}

void BM_OpenUntilNavigatorIdle(benchmark::State &state)
{
    const std::string &path = savedProject();
    double best = 1e9;
    int64_t peakKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto shown = std::make_unique<Shown>();
        state.ResumeTiming();
        resetTrimmedPeak();
        const int64_t before = statusKb("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        auto project = std::make_unique<TContainer>();
        project->Open(path);
        project->FileName = path;
        shown->nav.SetProject(project.get());
        shown->idle();
        best = std::min(best, seconds(start));
        peakKb = std::max(peakKb, statusKb("VmHWM:") - before);
        state.PauseTiming();
        shown->nav.SetProject(nullptr);
        shown.reset();
        project.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = double(peakKb) / 1024;
    if (g_modelOpen > 0) {
        state.counters["times_model_open"] = best / g_modelOpen;
        state.counters["times_model_peak"] = double(peakKb) / double(g_modelPeakKb);
    }
}

/** One sheet of 20,000 notes, and one note on each of 1,000 sheets. */
struct WideProject
{
    TContainer project;
    TSheetItem *big = nullptr;
    TNoteItem *everywhere = nullptr;
    WideProject()
    {
        project.FileName = "/bench/Wide.brx";
        big = project.NewSheet(DefaultSheet);
        for (int i = 0; i < 20000; ++i) {
            TNote note = DefaultNote;
            note.Caption
                = "Note " + std::to_string(i) + (i % 7 == 0 ? " with a longer caption" : "");
            project.PlaceNote(project.NewNote(note), big, (i % 100) * 100, (i / 100) * 100);
        }
        TNote note = DefaultNote;
        note.Caption = "Shown everywhere";
        everywhere = project.NewNote(note);
        for (int s = 0; s < 1000; ++s) {
            TSheet sheet = DefaultSheet;
            sheet.Caption = "Sheet " + std::to_string(s);
            TSheetItem *item = project.NewSheet(sheet);
            project.PlaceNote(everywhere, item, 10, 10);
        }
    }
};

void BM_ExpandSheetOf20000(benchmark::State &state)
{
    WideProject wide;
    for (auto _ : state) {
        state.PauseTiming();
        Shown shown;
        shown.nav.SetProject(&wide.project);
        shown.expand(shown.nav.Tree->SheetsNode);
        TNavTreeNode *node = shown.nav.Tree->FirstNodeOf(wide.big);
        state.ResumeTiming();
        shown.expand(node);
        state.PauseTiming();
        // What was measured: the rows of the sheet, and the nodes made for them.
        state.counters["rows"] = node->childCount();
        state.counters["nodes"] = double(shown.nav.Tree->NodeCount());
        shown.nav.SetProject(nullptr);
        state.ResumeTiming();
    }
}

struct Million
{
    std::unique_ptr<TContainer> project = std::make_unique<TContainer>();
    Million()
    {
        project->Open(savedProject());
        project->FileName = savedProject();
    }
};

Million &million()
{
    static Million m;
    return m;
}

void BM_ExpandNotesOf1000000(benchmark::State &state)
{
    TContainer &project = *million().project;
    for (auto _ : state) {
        state.PauseTiming();
        auto shown = std::make_unique<Shown>();
        shown->nav.SetProject(&project);
        state.ResumeTiming();
        shown->expand(shown->nav.Tree->NotesNode);
        state.PauseTiming();
        state.counters["rows"] = shown->nav.Tree->NotesNode->childCount();
        state.counters["nodes"] = double(shown->nav.Tree->NodeCount());
        shown->nav.SetProject(nullptr);
        shown.reset();
        state.ResumeTiming();
    }
}

void BM_ScrollNotesOf1000000(benchmark::State &state)
{
    TContainer &project = *million().project;
    Shown shown;
    shown.nav.SetProject(&project);
    shown.expand(shown.nav.Tree->NotesNode);
    QScrollBar *bar = shown.nav.TV_Container->verticalScrollBar();
    int value = 0;
    for (auto _ : state) {
        // A page a frame, from the top down through the whole group.
        value = (value + bar->pageStep()) % std::max(1, bar->maximum());
        bar->setValue(value);
        shown.idle();
    }
    state.counters["nodes"] = double(shown.nav.Tree->NodeCount());
    shown.nav.SetProject(nullptr);
}

void BM_RenameNoteUnder1000OpenSheets(benchmark::State &state)
{
    WideProject wide;
    Shown shown;
    shown.nav.SetProject(&wide.project);
    shown.expand(shown.nav.Tree->SheetsNode);
    shown.expand(shown.nav.Tree->NotesNode);
    for (int s = 1; s < wide.project.SheetCount(); ++s)
        shown.expand(shown.nav.Tree->FirstNodeOf(wide.project.Sheet(s)));
    // In view: the opened sheets that show the note, as the user watches it change.
    shown.nav.TV_Container->scrollTo(shown.nav.Tree->FirstNodeOf(wide.project.Sheet(1))->Index(),
        QAbstractItemView::PositionAtTop);
    shown.idle();
    int round = 0;
    for (auto _ : state) {
        wide.project.Edits().Rename(wide.everywhere, "Renamed " + std::to_string(++round));
        shown.idle();
    }
    // The rows that show the note under its sheets, and how many of them were drawn.
    int rows = 0;
    for (int s = 1; s < wide.project.SheetCount(); ++s)
        rows += shown.nav.Tree->FirstNodeOf(wide.project.Sheet(s))->childCount();
    state.counters["rows"] = rows;
    state.counters["registered"] = double(wide.project.PosNodes().Count());
    shown.nav.SetProject(nullptr);
}

void BM_DeleteOpenSheetOf20000(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto wide = std::make_unique<WideProject>();
        auto shown = std::make_unique<Shown>();
        shown->nav.SetProject(&wide->project);
        shown->expand(shown->nav.Tree->SheetsNode);
        shown->expand(shown->nav.Tree->FirstNodeOf(wide->big));
        state.ResumeTiming();
        wide->project.Edits().Delete(wide->big);
        shown->idle();
        state.PauseTiming();
        shown->nav.SetProject(nullptr);
        shown.reset();
        wide.reset();
        state.ResumeTiming();
    }
}

/**
 * Ten changes to the note whose page the navigator shows (a long text, links in and out, on a
 * busy sheet), each one step through the edit layer: shown after each change (arg 0), or made
 * at once, as one command's steps are, and shown once after them (arg 1).
 */
void BM_TenChangesToTheShownNote(benchmark::State &state)
{
    const bool burst = state.range(0) == 1;
    BusyProject &busy = busyProject();
    TNoteItem *note = busy.onSheet[0];
    std::string text = "{\\rtf1\\ansi ";
    for (int i = 0; i < 2000; ++i)
        text += "A paragraph of the note's text, long enough to wrap once or twice. \\par ";
    text += "}";
    busy.project.Edits().SetNoteText(note, text);
    Shown shown;
    shown.nav.SetProject(&busy.project);
    TNavTreeNode *node = shown.nav.Tree->FirstNodeOf(note);
    shown.nav.TV_Container->setCurrentItem(node);
    shown.nav.Refresh(nullptr, false);
    shown.idle();
    int round = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            busy.project.Edits().SetNoteColor(note, TColor(0x00FFFF - (++round % 64)));
            if (!burst)
                shown.idle();
        }
        shown.idle();
    }
    state.counters["links"] = double(note->LinkInCount() + note->LinkOutCount());
    shown.nav.SetProject(nullptr);
}

} // namespace

BENCHMARK(BM_ModelOpen)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenUntilNavigatorIdle)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandSheetOf20000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandNotesOf1000000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollNotesOf1000000)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenameNoteUnder1000OpenSheets)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteOpenSheetOf20000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenChangesToTheShownNote)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return RunQtBenchmarks<QApplication>(argc, argv, quietOffscreenPlatform);
}
