// A "Global" search with four terms, ignoring case, over projects of 300,000 and 1,000,000 notes
// with 200-byte texts, measured in the same run as LC_ALL=C grep -c -i -E for the same words over
// the same data files (notes, sheets, attachments), for three word sets: four words of the texts,
// four short words, and four terms of two words each. The figures to compare are the medians of
// five repetitions (--benchmark_repetitions=5). The data export of the 300,000-note project is
// timed too, for the search's matches and for the whole project.
#include "model/Container.h"
#include "model/ContainerSearch.h"
#include "model/ExportData.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSheets = 20;
constexpr size_t kTextBytes = 200;

std::vector<std::string> vocabulary()
{
    // The fixed seed gives the same words in every run, so the terms and the number of matches
    // stay comparable between runs.
    std::mt19937 random(7);
    std::vector<std::string> words;
    for (int i = 0; i < 2000; ++i) {
        std::string word;
        // The remainder is 0 to 6, so words have 3 to 9 letters.
        const int length = 3 + static_cast<int>(random() % 7);
        for (int k = 0; k < length; ++k)
            word.push_back(static_cast<char>('a' + random() % 26));
        words.push_back(word);
    }
    return words;
}

/** A project on disk, written directly in the data file format, and opened once. */
struct BigProject
{
    const int kNotes;
    std::filesystem::path folder;
    std::string project;
    std::vector<std::string> words = vocabulary();
    TContainer container;

    explicit BigProject(int notes)
        : kNotes(notes)
    {
        folder = std::filesystem::temp_directory_path()
            / ("brix-bench-search-" + std::to_string(notes));
        std::filesystem::create_directories(folder);
        project = (folder / "Big.brx").string();
        const std::string base = (folder / "Big").string();
        std::mt19937 random(11);
        const char sep = '\xFF';
        {
            std::ofstream sheets(base + "_Sht.dat", std::ios::binary);
            sheets << "New0123456789\r\n";
            for (int s = 0; s < kSheets; ++s) {
                sheets << s << sep << "Sheet " << words[static_cast<size_t>(100 + s)] << sep
                       << 16777215 << sep << 9999 << sep << 9999 << sep << 80 << sep << 10 << sep
                       << 1 << sep << "{\\rtf1 " << words[static_cast<size_t>(200 + s)] << "\\par}"
                       << sep << "\r\n";
            }
        }
        {
            std::ofstream notes(base + "_Not.dat", std::ios::binary);
            std::ofstream positions(base + "_Pos.dat", std::ios::binary);
            std::string text;
            for (int n = 0; n < kNotes; ++n) {
                text = "{\\rtf1\\ansi ";
                // One note in a thousand holds all four terms, so the search finds some.
                if (n % 1000 == 0)
                    text += term(1) + ' ' + term(2) + ' ' + term(3) + ' ' + term(4) + ' ';
                while (text.size() < kTextBytes - 6) {
                    std::string word = words[random() % words.size()];
                    if (random() % 4 == 0)
                        word[0] = static_cast<char>(word[0] - 32);
                    text += word + ' ';
                }
                text.resize(kTextBytes - 5, ' ');
                text += "\\par}";
                notes << n << sep << "Note " << n << ' ' << words[random() % words.size()] << sep
                      << sep << sep << -1 << sep << 80 << sep << 50 << sep << 65535 << sep << 16
                      << sep << 0 << sep << 1 << sep << 10 << sep << text << sep << -1 << "\r\n";
                positions << n << sep << n << sep << n % kSheets << sep << 10 << sep << 10
                          << "\r\n";
            }
        }
        std::ofstream(base + "_Rel.dat", std::ios::binary)
            << "0" << sep << "leads to" << sep << "-1\r\n";
        std::ofstream(base + "_Att.dat", std::ios::binary);
        std::ofstream(base + "_Lnk.dat", std::ios::binary);
        container.Open(project);
    }
    ~BigProject() { std::filesystem::remove_all(folder); }

    /** Terms that each occur in about one note in a hundred. */
    std::string term(int k) const { return words[static_cast<size_t>(10 * k)]; }
    /** The files a search reads the texts of. */
    std::string searchedFiles() const
    {
        std::string files;
        for (const char *suffix : { "_Not.dat", "_Sht.dat", "_Att.dat" })
            files += " '" + (folder / ("Big" + std::string(suffix))).string() + "'";
        return files;
    }

    /**
     * The four terms of a word set: 0 the terms every thousandth note holds, 1 the first four
     * words of three letters (many near misses), 2 two words each (a space means or).
     */
    std::vector<std::string> wordSet(int set) const
    {
        std::vector<std::string> terms;
        if (set == 0) {
            for (int k = 1; k <= 4; ++k)
                terms.push_back(term(k));
        } else if (set == 1) {
            for (const std::string &w : words) {
                if (w.size() == 3 && terms.size() < 4)
                    terms.push_back(w);
            }
        } else {
            for (int k = 1; k <= 4; ++k)
                terms.push_back(words[static_cast<size_t>(500 + k)] + ' ' + term(k));
        }
        return terms;
    }
};

BigProject &bigProject(int notes = 1'000'000)
{
    // One project in memory at a time.
    static std::unique_ptr<BigProject> project;
    if (!project || project->kNotes != notes) {
        project.reset();
        project = std::make_unique<BigProject>(notes);
    }
    return *project;
}

void setGlobalTerms(TContainerSearch &engine, const std::vector<std::string> &terms)
{
    for (int k = 1; k <= 4; ++k) {
        const std::string &t = terms[static_cast<size_t>(k - 1)];
        engine.SetNoteCaptionTerms(k, t), engine.SetNoteCaptionActive(k, true);
        engine.SetNoteTextTerms(k, t), engine.SetNoteTextActive(k, true);
        engine.SetNoteSheetTerms(k, t), engine.SetNoteSheetActive(k, true);
        engine.SetSheetCaptionTerms(k, t), engine.SetSheetCaptionActive(k, true);
        engine.SetAttachCaptionTerms(k, t), engine.SetAttachCaptionActive(k, true);
        engine.SetAttachTargetTerms(k, t), engine.SetAttachTargetActive(k, true);
    }
}

/** Arguments: notes in the project, word set. */
void BM_GlobalSearch(benchmark::State &state)
{
    BigProject &p = bigProject(static_cast<int>(state.range(0)));
    TContainerSearch engine(&p.container);
    setGlobalTerms(engine, p.wordSet(static_cast<int>(state.range(1))));
    int32_t found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        p.container.ResetViews();
        state.ResumeTiming();
        engine.Search("Global");
        found = p.container.NoteCount();
        p.container.ClearFilters();
    }
    state.counters["notes found"] = found;
}

/** The same words as one extended expression, over the same files. */
void BM_GrepSameWords(benchmark::State &state)
{
    BigProject &p = bigProject(static_cast<int>(state.range(0)));
    std::string expression;
    for (const std::string &term : p.wordSet(static_cast<int>(state.range(1)))) {
        size_t start = 0;
        while (start <= term.size()) {
            const size_t space = std::min(term.find(' ', start), term.size());
            if (space > start)
                expression += (expression.empty() ? "" : "|") + term.substr(start, space - start);
            start = space + 1;
        }
    }
    const std::string command = "LC_ALL=C grep -c -i -E '" + expression + "'" + p.searchedFiles()
        + " >'" + (p.folder / "count").string() + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) == -1)
            state.SkipWithError("grep could not be started");
    }
}

/**
 * A big data export of the search's matches ("Global" with four terms, then "Sheets", which
 * without terms takes the whole project), written beside the project and replacing the
 * previous export's files all at once. Arguments: notes in the project, 0 for the search's
 * matches, 1 for everything.
 */
void BM_ExportData(benchmark::State &state)
{
    BigProject &p = bigProject(static_cast<int>(state.range(0)));
    TContainerSearch engine(&p.container);
    const bool everything = state.range(1) == 1;
    const std::string target = (p.folder / "Export").string();
    for (auto _ : state) {
        state.PauseTiming();
        p.container.ResetViews();
        if (!everything)
            setGlobalTerms(engine, p.wordSet(0));
        state.ResumeTiming();
        ExportResults(engine, everything ? "Sheets" : "Global", std::string(ExportBig), target);
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(target + "_Not.dat"));
}

} // namespace

int main(int argc, char **argv)
{
    // Search and grep side by side for each project and word set, so that each project is
    // written and opened once.
    for (int notes : { 300'000, 1'000'000 }) {
        for (int set = 0; set < 3; ++set) {
            using TRun = void (*)(benchmark::State &);
            const std::pair<const char *, TRun> runs[] = { { "BM_GlobalSearch", BM_GlobalSearch },
                { "BM_GrepSameWords", BM_GrepSameWords } };
            for (auto [name, run] : runs) {
                benchmark::RegisterBenchmark(name, run)
                    ->Args({ notes, set })
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            }
        }
    }
    for (int everything : { 0, 1 }) {
        benchmark::RegisterBenchmark("BM_ExportData", BM_ExportData)
            ->Args({ 300'000, everything })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
