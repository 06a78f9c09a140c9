// What the user waits for in the search window over a project of 1,000,000 notes on 100 sheets
// (short texts, a long one in every hundred, an attachment on every fiftieth note, a note
// standing for a sheet in every thousand): a "Global" search with 100,000 hits, from "&Find now"
// to the first finished paint of the fully expanded result tree; the tree's build alone; and a
// "Sheets" search whose tree lists every note of ten sheets.
#include "QtBenchMain.h"
#include "QuietPlatform.h"

#include "model/AttachItem.h"
#include "model/Container.h"
#include "model/ContainerSearch.h"
#include "model/EditHistory.h"
#include "model/NoteItem.h"
#include "model/PosItem.h"
#include "model/SheetItem.h"
#include "search/ResultTree.h"
#include "search/SearchForm.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Notes = 1'000'000;
constexpr int Sheets = 100;

struct SearchProject
{
    TContainer project;

    SearchProject()
    {
        std::vector<TSheetItem *> sheets;
        for (int s = 0; s < Sheets; ++s) {
            TSheet rec = DefaultSheet;
            // Sheets "Area 0" to "Area 9" are the ones the sheet search finds.
            rec.Caption = (s < 10 ? "Area " : "Sheet ") + std::to_string(s);
            rec.Description = "{\\rtf1\\ansi A sheet of the benchmark\\par}";
            sheets.push_back(project.Sheets().AddSheet(rec));
        }
        const std::string longText = "{\\rtf1\\ansi " + std::string(4000, 'x') + " idea\\par}";
        for (int i = 0; i < Notes; ++i) {
            TNote rec = DefaultNote;
            // Every tenth note carries the word the global search looks for.
            rec.Caption = "Idea " + std::to_string(i) + (i % 10 == 0 ? " milestone" : "");
            rec.Text = i % 100 == 7 ? longText
                                    : "{\\rtf1\\ansi short text " + std::to_string(i) + "\\par}";
            if (i % 1000 == 999) {
                rec.Kind = 0;
                rec.Sheet = sheets[static_cast<size_t>((i / 1000) % Sheets)];
            }
            TNoteItem *note = project.Notes().AddNote(rec);
            TPosition pos = DefaultPosition;
            pos.Note = note;
            pos.Sheet = sheets[static_cast<size_t>(i % Sheets)];
            pos.X = i % 7 == 0 ? -1 : (i / Sheets % 100) * 100;
            pos.Y = (i / Sheets / 100) * 60;
            project.Positions().AddPosition(pos);
            if (i % 50 == 0) {
                TAttachment a = DefaultAttachment;
                a.Caption = "Source " + std::to_string(i);
                a.Target = i % 100 == 0 ? "https://example.org/" + std::to_string(i)
                                        : "/nonexistent/notes/" + std::to_string(i) + ".pdf";
                a.Note = note;
                project.Attachments().AddAttachment(a);
            }
        }
    }
};

SearchProject &searchProject()
{
    static auto *project = new SearchProject;
    return *project;
}

/** A search window as the user has it beside the main window, showing its results. */
std::unique_ptr<TfrmSearch> openWindow()
{
    auto window = std::make_unique<TfrmSearch>(nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->SetProject(&searchProject().project);
    window->resize(181, 900);
    window->show();
    QApplication::processEvents();
    return window;
}

void BM_GlobalSearchShowsItsTree(benchmark::State &state)
{
    auto window = openWindow();
    window->SelectPage(0);
    window->cbGlobalText[0]->setEditText(QStringLiteral("milestone"));
    int hits = 0;
    for (auto _ : state) {
        window->FindNow();
        window->repaint(); // the tree as the user first sees it
        hits = window->TreeEngine->rowCount(
            window->TreeEngine->index(1, 0, window->TreeEngine->index(0, 0)));
    }
    state.counters["hits"] = hits;
    state.counters["nodes"] = window->TreeEngine->NodeCount();
}
BENCHMARK(BM_GlobalSearchShowsItsTree)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GlobalSearchEngineOnly(benchmark::State &state)
{
    TContainer &project = searchProject().project;
    TContainerSearch engine(&project);
    engine.SetNoteCaptionTerms(1, "milestone");
    engine.SetNoteCaptionActive(1, true);
    for (auto _ : state) {
        engine.Search("Global");
        project.ClearFilters();
    }
}
BENCHMARK(BM_GlobalSearchEngineOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResultTreeBuild(benchmark::State &state)
{
    TContainer &project = searchProject().project;
    TContainerSearch engine(&project);
    engine.SetNoteCaptionTerms(1, "milestone");
    engine.SetNoteCaptionActive(1, true);
    engine.Search("Notes");
    TTVEngine tree(&project);
    for (auto _ : state)
        tree.Build(true, true, true);
    project.ClearFilters();
    state.counters["nodes"] = tree.NodeCount();
}
BENCHMARK(BM_ResultTreeBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenameWhileAHugeTreeShows(benchmark::State &state)
{
    // Every item of the project in the tree; one note renamed, back and forth, through the edit
    // layer, whose notice the tree follows.
    TContainer &project = searchProject().project;
    TTVEngine tree(&project);
    tree.Build(true, true, true);
    TNoteItem *note = project.Notes().Item(Notes / 2);
    const std::string names[2] = { note->Caption() + " (renamed)", note->Caption() };
    int round = 0;
    for (auto _ : state)
        project.Edits().Rename(note, names[round++ % 2]);
    if (round % 2)
        project.Edits().Rename(note, names[1]);
    project.History().Clear();
    state.counters["nodes"] = tree.NodeCount();
}
BENCHMARK(BM_RenameWhileAHugeTreeShows)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SheetSearchShowsTenFullSheets(benchmark::State &state)
{
    auto window = openWindow();
    window->SelectPage(2);
    window->edt_sheetcaption->setText(QStringLiteral("Area"));
    for (auto _ : state) {
        window->FindNow();
        window->repaint();
    }
    state.counters["nodes"] = window->TreeEngine->NodeCount();
}
BENCHMARK(BM_SheetSearchShowsTenFullSheets)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return RunQtBenchmarks<QApplication>(argc, argv, quietOffscreenPlatform);
}
