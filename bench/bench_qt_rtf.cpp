// RTF reading and writing: a 1 MB text-heavy document and 10,000 small note texts.
#include "platform/RichText.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const char *const kWords[] = { "lorem", "ipsum", "dolor", "sit", "amet", "consectetur",
    "adipiscing", "elit", "sed", "do", "eiusmod", "tempor", "incididunt", "ut", "labore", "et",
    "dolore", "magna", "aliqua", "caf\\'e9", "na\\'efve", "\\u8364?" };

std::string words(unsigned &seed, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        if (i)
            out += ' ';
        out += kWords[(seed >> 16) % (sizeof kWords / sizeof *kWords)];
    }
    return out;
}

/** A Word-like document: font and colour tables, paragraphs of about 600 bytes with runs. */
std::string largeDocument(size_t size)
{
    std::string rtf
        = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
          "{\\f1\\froman\\fcharset0 Times New Roman;}}{\\colortbl;\\red255\\green0\\blue0;"
          "\\red0\\green0\\blue255;}\\viewkind4\\uc1\r\n";
    unsigned seed = 1;
    int n = 0;
    while (rtf.size() < size) {
        rtf += "\\pard\\plain\\li360\\sa120\\f0\\fs20 ";
        rtf += words(seed, 30);
        rtf += " {\\b " + words(seed, 4) + "} " + words(seed, 20) + " {\\i\\cf1 " + words(seed, 5)
            + "} " + words(seed, 25);
        if (++n % 10 == 0)
            rtf += " {\\field{\\*\\fldinst{HYPERLINK \"http://example.org/\"}}{\\fldrslt{\\ul\\cf2 "
                   "link}}}";
        rtf += "\\par\r\n";
    }
    rtf += "}";
    return rtf;
}

/** Prose: long paragraphs with one emphasised phrase each, as most notes and letters are. */
std::string largeProse(size_t size)
{
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"
                      "\\viewkind4\\uc1\\pard\\f0\\fs20\r\n";
    unsigned seed = 3;
    while (rtf.size() < size) {
        rtf += words(seed, 60) + " {\\b " + words(seed, 3) + "} " + words(seed, 60) + "\\par\r\n";
    }
    rtf += "}";
    return rtf;
}

/** Note texts as the editor stores them: a few short paragraphs. */
std::vector<std::string> smallNotes(int count)
{
    std::vector<std::string> notes;
    notes.reserve(static_cast<size_t>(count));
    unsigned seed = 7;
    for (int i = 0; i < count; ++i) {
        std::string rtf
            = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}"
              "{\\colortbl;\\red0\\green0\\blue0;}\\viewkind4\\pard{\\f0\\fs20 ";
        rtf += words(seed, 12) + "}\\par\\pard{\\f0\\fs20\\b " + words(seed, 3) + "}{\\f0\\fs20  "
            + words(seed, 15) + "}}";
        notes.push_back(std::move(rtf));
    }
    return notes;
}

const std::string &large()
{
    static const std::string doc = largeDocument(1 << 20);
    return doc;
}

const std::string &prose()
{
    static const std::string doc = largeProse(1 << 20);
    return doc;
}

const std::vector<std::string> &notes()
{
    static const std::vector<std::string> n = smallNotes(10000);
    return n;
}

void BM_ReadLargeDocument(benchmark::State &state)
{
    const std::string &rtf = large();
    for (auto _ : state) {
        auto doc = std::make_unique<QTextDocument>();
        RichText::load(*doc, rtf);
        benchmark::DoNotOptimize(doc->characterCount());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * rtf.size()));
}
BENCHMARK(BM_ReadLargeDocument)->Unit(benchmark::kMillisecond);

void BM_ReadLargeProse(benchmark::State &state)
{
    const std::string &rtf = prose();
    for (auto _ : state) {
        auto doc = std::make_unique<QTextDocument>();
        RichText::load(*doc, rtf);
        benchmark::DoNotOptimize(doc->characterCount());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * rtf.size()));
}
BENCHMARK(BM_ReadLargeProse)->Unit(benchmark::kMillisecond);

void BM_WriteLargeDocument(benchmark::State &state)
{
    QTextDocument doc;
    RichText::load(doc, large());
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string rtf = RichText::save(doc);
        bytes += rtf.size();
        benchmark::DoNotOptimize(rtf.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_WriteLargeDocument)->Unit(benchmark::kMillisecond);

void BM_PlainTextLargeDocument(benchmark::State &state)
{
    const std::string &rtf = large();
    for (auto _ : state)
        benchmark::DoNotOptimize(RichText::toPlainText(rtf).size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * rtf.size()));
}
BENCHMARK(BM_PlainTextLargeDocument)->Unit(benchmark::kMillisecond);

void BM_ReadSmallNotes(benchmark::State &state)
{
    size_t bytes = 0;
    for (const auto &n : notes())
        bytes += n.size();
    QTextDocument doc;
    for (auto _ : state) {
        for (const auto &n : notes()) {
            RichText::load(doc, n);
            benchmark::DoNotOptimize(doc.characterCount());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * notes().size()));
}
BENCHMARK(BM_ReadSmallNotes)->Unit(benchmark::kMillisecond);

void BM_PlainTextSmallNotes(benchmark::State &state)
{
    size_t bytes = 0;
    for (const auto &n : notes())
        bytes += n.size();
    for (auto _ : state) {
        for (const auto &n : notes())
            benchmark::DoNotOptimize(RichText::toPlainText(n).size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * notes().size()));
}
BENCHMARK(BM_PlainTextSmallNotes)->Unit(benchmark::kMillisecond);

void BM_WriteSmallNotes(benchmark::State &state)
{
    std::vector<std::unique_ptr<QTextDocument>> docs;
    for (const auto &n : notes()) {
        docs.push_back(std::make_unique<QTextDocument>());
        RichText::load(*docs.back(), n);
    }
    size_t bytes = 0;
    for (auto _ : state) {
        for (const auto &d : docs) {
            const std::string rtf = RichText::save(*d);
            bytes += rtf.size();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * docs.size()));
}
BENCHMARK(BM_WriteSmallNotes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
