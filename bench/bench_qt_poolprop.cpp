// The navigator's note list on the 1,000,000-note benchmark project: clicking the "Notes" group
// until the list is drawn; scrolling it a page a frame; deleting one note, and a hundred notes
// scattered through the pool, and undoing that, each until the list is drawn again. Every change
// goes through the edit layer, as the windows make it.
#include "BenchProject.h"
#include "QtBenchMain.h"
#include "QuietPlatform.h"
#include "model/EditHistory.h"
#include "model/ProjectEdits.h"
#include "navigator/NavTreeView.h"
#include "navigator/Navigator.h"
#include "properties/NotePoolProp.h"

#include <QApplication>
#include <QScrollBar>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

BenchProject &bench()
{
    static BenchProject project(100);
    return project;
}

/** A navigator window over the project, as the main window shows it, its tree selected. */
struct Shown
{
    TNavForm nav { nullptr };
    explicit Shown(TContainer &project)
    {
        nav.resize(1000, 800);
        nav.show();
        nav.SetProject(&project);
        select(nav.Tree->RootNode);
    }
    ~Shown() { nav.SetProject(nullptr); }
    QAbstractItemView *list() const
    {
        return nav.NotePoolPage->findChild<QAbstractItemView *>(QStringLiteral("LV_Contents"));
    }
    void idle()
    {
        QApplication::processEvents();
        nav.TV_Container->viewport()->repaint();
        list()->viewport()->repaint();
    }
    /** A click on the node: it becomes current and its page shows. */
    void select(TNavTreeNode *node)
    {
        nav.TV_Container->setCurrentItem(node);
        emit nav.TV_Container->itemClicked(node);
        idle();
    }
};

void BM_ClickNotesOf1000000(benchmark::State &state)
{
    Shown shown(bench().project);
    for (auto _ : state) {
        shown.select(shown.nav.Tree->NotesNode);
        state.PauseTiming();
        state.counters["rows"] = shown.list()->model()->rowCount();
        shown.select(shown.nav.Tree->RootNode);
        state.ResumeTiming();
    }
}

void BM_ScrollNotesOf1000000(benchmark::State &state)
{
    Shown shown(bench().project);
    shown.select(shown.nav.Tree->NotesNode);
    QScrollBar *bar = shown.list()->verticalScrollBar();
    int value = 0;
    for (auto _ : state) {
        // A page a frame, from the top down through the whole list.
        value = (value + bar->pageStep()) % std::max(1, bar->maximum());
        bar->setValue(value);
        shown.idle();
    }
}

/** Deletes the notes and undoes it, each step until the list is drawn again. */
void deleteAndUndo(benchmark::State &state, size_t every)
{
    TContainer &project = bench().project;
    Shown shown(project);
    shown.select(shown.nav.Tree->NotesNode);
    // The list scrolled to the middle, where the deletions are.
    shown.list()->verticalScrollBar()->setValue(shown.list()->verticalScrollBar()->maximum() / 2);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<TPoolItem *> doomed;
        const int32_t count = project.Notes().Count();
        for (int32_t i = count / 2;
             i < count && doomed.size() < static_cast<size_t>(state.range(0));
             i += static_cast<int32_t>(every))
            doomed.push_back(project.Notes().Item(i));
        state.ResumeTiming();
        project.Edits().Delete(doomed);
        shown.idle();
        project.History().Undo();
        shown.idle();
        state.PauseTiming();
        state.counters["rows"] = shown.list()->model()->rowCount();
        state.ResumeTiming();
    }
    project.History().Clear();
}

void BM_DeleteAndUndoOneNoteOf1000000(benchmark::State &state)
{
    deleteAndUndo(state, 1);
}

void BM_DeleteAndUndoScatteredNotesOf1000000(benchmark::State &state)
{
    deleteAndUndo(state, 997);
}

} // namespace

BENCHMARK(BM_ClickNotesOf1000000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollNotesOf1000000)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteAndUndoOneNoteOf1000000)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteAndUndoScatteredNotesOf1000000)
    ->Arg(100)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return RunQtBenchmarks<QApplication>(argc, argv, quietOffscreenPlatform);
}
