// The overlap window's two computations on large sheets: two sheets of 5,000 notes each sharing
// half of them (captions repeat: 1,000 captions for 10,000 notes), and a note node pool of
// 10,000 nodes to find the dragged entries' note in.
#include "QtBenchMain.h"
#include "model/Container.h"
#include "model/NoteItem.h"
#include "model/SheetItem.h"
#include "navigator/NavOverlap.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

/** The tree as the navigator would show it, held in lists instead of nodes. */
struct ListTree : TOverlapTree
{
    QString selected;
    int selectedChildren = 0;
    std::map<const TSheetItem *, QStringList> children;
    std::vector<std::pair<QString, TNoteItem *>> noteNodes;

    // Never returns nullopt, so the code under test sees a selected sheet throughout.
    std::optional<QString> SelectedText() const override { return selected; }
    int SelectedChildCount() const override { return selectedChildren; }
    // A const method cannot use operator[], and at() throws for a sheet without an entry, so every
    // sheet asked about must have been filled in by the constructor of OverlapProject.
    QStringList SheetChildTexts(TSheetItem *sheet) const override { return children.at(sheet); }
    std::vector<std::pair<QString, TNoteItem *>> NoteNodes() const override { return noteNodes; }
};

struct OverlapProject
{
    TContainer project;
    // Holds raw pointers to the items project handed out. Declared after project, it is destroyed
    // first.
    ListTree tree;

    OverlapProject()
    {
        TSheet first = DefaultSheet;
        first.Caption = "First";
        TSheet second = DefaultSheet;
        second.Caption = "Second";
        TSheetItem *a = project.NewSheet(first);
        TSheetItem *b = project.NewSheet(second);
        for (int i = 0; i < 10000; ++i) {
            TNote rec = DefaultNote;
            rec.Caption = "Idea " + std::to_string(i % 1000);
            TNoteItem *note = project.NewNote(rec);
            const QString caption = QString::fromStdString(rec.Caption);
            tree.noteNodes.emplace_back(caption, note);
            // The two conditions decide the overlap: an even i from 2500 to 7499 lands on both
            // sheets, while i = 2501 goes to the first only and i = 2503 to the second only.
            if (i < 7500 && i % 4 != 3)
                tree.children[a] << caption;
            if (i >= 2500 && i % 4 != 1)
                tree.children[b] << caption;
        }
        tree.selected = QStringLiteral("First");
        // Counts the captions listed under the first sheet, so it has to come after the loop.
        tree.selectedChildren = static_cast<int>(tree.children[a].size());
    }
};

OverlapProject &overlapProject()
{
    // Built on the first call and shared by both benchmarks, which fetch it before their timed
    // loops so that creating 10,000 notes is not measured.
    static OverlapProject project;
    return project;
}

void BM_OverlapEntries(benchmark::State &state)
{
    OverlapProject &p = overlapProject();
    const QStringList chosen { QStringLiteral("Second") };
    qsizetype entries = 0;
    for (auto _ : state)
        entries = OverlapEntries(p.project, p.tree, chosen).size();
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_OverlapEntries)->Unit(benchmark::kMillisecond);

void BM_OverlapDragNote(benchmark::State &state)
{
    OverlapProject &p = overlapProject();
    QStringList selected;
    // Steps of 7 give 100 different captions, "Idea 0" to "Idea 693". All lie below 1000, so each
    // one occurs ten times among the note nodes.
    for (int i = 0; i < 100; ++i)
        selected << QStringLiteral("Idea %1").arg(i * 7);
    for (auto _ : state)
        benchmark::DoNotOptimize(OverlapDragNote(p.tree, selected));
}
BENCHMARK(BM_OverlapDragNote)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv);
}
