// A "Global" search with four terms, ignoring case, over a project of 1,000,000 notes with
// 200-byte texts, measured in the same run as grep -c -i of one of the terms over the notes file.
#include "model/Container.h"
#include "model/ContainerSearch.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Generates a large project as data files in a temporary folder, loads it into a container and
// times a search in it against grep. Both benchmarks share the one BigProject that bigProject()
// builds on first use, so whichever runs first pays for writing and loading before its timed loop
// starts. The search works on the loaded container, while grep reads the notes file, which
// therefore has to stay on disk until the program ends.
constexpr int kNotes = 1'000'000;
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
    std::filesystem::path folder;
    std::string project;
    std::vector<std::string> words = vocabulary();
    TContainer container;

    BigProject()
    {
        folder = std::filesystem::temp_directory_path() / "brix-bench-search";
        std::filesystem::create_directories(folder);
        project = (folder / "Big.brx").string();
        const std::string base = (folder / "Big").string();
        std::mt19937 random(11);
        // Fields are separated by the byte 0xFF, which cannot occur in the generated words because
        // they hold only the letters a to z.
        const char sep = '\xFF';
        {
            // The enclosing block closes the stream, so the sheets are fully written before Open
            // reads them; the block below does the same for notes and positions.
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
                // The loop ends at 194 bytes or more, and a last word can overshoot, say from 190
                // to 198. The resize then cuts or pads to 195, and the five bytes of the closing
                // group bring every text to exactly 200.
                while (text.size() < kTextBytes - 6) {
                    std::string word = words[random() % words.size()];
                    // About a quarter of the words get a capital first letter, so ignoring case
                    // makes a difference to what matches.
                    if (random() % 4 == 0)
                        word[0] = static_cast<char>(word[0] - 32);
                    text += word + ' ';
                }
                text.resize(kTextBytes - 5, ' ');
                text += "\\par}";
                notes << n << sep << "Note " << n << ' ' << words[random() % words.size()] << sep
                      << sep << sep << -1 << sep << 80 << sep << 50 << sep << 65535 << sep << 16
                      << sep << 0 << sep << 1 << sep << 10 << sep << text << sep << -1 << "\r\n";
                // Each note gets one position, and the remainder spreads them evenly: note 25 goes
                // to sheet 5, and each of the 20 sheets receives 50,000 notes.
                positions << n << sep << n << sep << n % kSheets << sep << 10 << sep << 10
                          << "\r\n";
            }
        }
        std::ofstream(base + "_Rel.dat", std::ios::binary)
            << "0" << sep << "leads to" << sep << "-1\r\n";
        // Opening and at once destroying the stream leaves an empty file, so the project has no
        // attachments and, likewise, no links.
        std::ofstream(base + "_Att.dat", std::ios::binary);
        std::ofstream(base + "_Lnk.dat", std::ios::binary);
        container.Open(project);
    }
    ~BigProject() { std::filesystem::remove_all(folder); }

    /** Terms that each occur in about one note in a hundred. */
    std::string term(int k) const { return words[static_cast<size_t>(10 * k)]; }
    std::string notesFile() const { return (folder / "Big_Not.dat").string(); }
};

BigProject &bigProject()
{
    // Being static, the project is destroyed at normal program exit, which also removes its
    // folder.
    static BigProject project;
    return project;
}

void BM_GlobalSearchFourTermsIgnoringCase(benchmark::State &state)
{
    BigProject &p = bigProject();
    TContainerSearch engine(&p.container);
    for (int k = 1; k <= 4; ++k) {
        const std::string t = p.term(k);
        engine.SetNoteCaptionTerms(k, t), engine.SetNoteCaptionActive(k, true);
        engine.SetNoteTextTerms(k, t), engine.SetNoteTextActive(k, true);
        engine.SetNoteSheetTerms(k, t), engine.SetNoteSheetActive(k, true);
        engine.SetSheetCaptionTerms(k, t), engine.SetSheetCaptionActive(k, true);
        engine.SetAttachCaptionTerms(k, t), engine.SetAttachCaptionActive(k, true);
        engine.SetAttachTargetTerms(k, t), engine.SetAttachTargetActive(k, true);
    }
    int32_t found = 0;
    for (auto _ : state) {
        // Each run is a new search, as after the window's "New search".
        state.PauseTiming();
        p.container.ResetViews();
        state.ResumeTiming();
        engine.Search("Global");
        // The count has to be taken before ClearFilters, which also falls inside the timed part.
        found = p.container.NoteCount();
        p.container.ClearFilters();
    }
    state.counters["notes found"] = found;
}
BENCHMARK(BM_GlobalSearchFourTermsIgnoringCase)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GrepOneTermIgnoringCase(benchmark::State &state)
{
    BigProject &p = bigProject();
    // The count goes into the project's folder and is removed with it.
    const std::string command = "grep -c -i '" + p.term(1) + "' '" + p.notesFile() + "' >'"
        + (p.folder / "count").string() + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) == -1)
            state.SkipWithError("grep could not be started");
    }
}
// Real time is needed because grep runs in a child process, whose CPU time is not charged to this
// one.
BENCHMARK(BM_GrepOneTermIgnoringCase)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
