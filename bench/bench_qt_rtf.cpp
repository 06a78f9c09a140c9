// RTF reading and writing: a 1 MB text-heavy document, a document of lists, 10,000 small note
// texts, 50,000 one-row tables and a text of many large pictures.
#include "FormattedNote.h"
#include "QtBenchMain.h"
#include "platform/RichText.h"

#include <QBuffer>
#include <QImage>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const char *const kWords[] = { "lorem", "ipsum", "dolor", "sit", "amet", "consectetur",
    "adipiscing", "elit", "sed", "do", "eiusmod", "tempor", "incididunt", "ut", "labore", "et",
    "dolore", "magna", "aliqua", "caf\\'e9", "na\\'efve", "\\u8364?" };

// Joins count pseudo-random words with single spaces, none at either end; a count of 0 gives an
// empty string. The seed is advanced in place, so successive calls continue one repeatable
// sequence instead of starting over.
std::string words(unsigned &seed, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i) {
        // Unsigned arithmetic wraps by definition, which the generator relies on. The index below
        // is taken from the upper 16 bits because the low bits of such a generator repeat after
        // short periods.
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
    // The colour table opens with an empty entry, the automatic colour, so \cf1 is red and \cf2 is
    // blue.
    std::string rtf
        = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
          "{\\f1\\froman\\fcharset0 Times New Roman;}}{\\colortbl;\\red255\\green0\\blue0;"
          "\\red0\\green0\\blue255;}\\viewkind4\\uc1\r\n";
    unsigned seed = 1;
    int n = 0;
    // The size is checked between paragraphs only, so the text ends with a whole paragraph and
    // runs slightly past the requested size. The brace that closes the document is added
    // afterwards.
    while (rtf.size() < size) {
        // \pard and \plain reset the paragraph and character formatting, so each paragraph states
        // its look in full: 18 pt indent, 6 pt below, 10 pt type.
        rtf += "\\pard\\plain\\li360\\sa120\\f0\\fs20 ";
        rtf += words(seed, 30);
        rtf += " {\\b " + words(seed, 4) + "} " + words(seed, 20) + " {\\i\\cf1 " + words(seed, 5)
            + "} " + words(seed, 25);
        // Every tenth paragraph ends in a link field, with the blue underlined "link" as its
        // visible result.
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
    // Paragraph formatting is set once here and carries over from one \par to the next, unlike in
    // largeDocument, so the body has hardly any control words: 123 words and one bold group a
    // paragraph.
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"
                      "\\viewkind4\\uc1\\pard\\f0\\fs20\r\n";
    unsigned seed = 3;
    while (rtf.size() < size) {
        rtf += words(seed, 60) + " {\\b " + words(seed, 3) + "} " + words(seed, 60) + "\\par\r\n";
    }
    rtf += "}";
    return rtf;
}

/**
 * Densely formatted text, as notes pasted from a word processor or marked up word by word are:
 * a change of font, size, weight, slant, colour or highlight every word or two.
 */
std::string denseDocument(size_t size)
{
    // The fourth colour table entry, yellow, is there for the \highlight3 look below.
    std::string rtf
        = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
          "{\\f1\\froman\\fcharset0 Times New Roman;}}{\\colortbl;\\red255\\green0\\blue0;"
          "\\red0\\green0\\blue255;\\red255\\green255\\blue0;}\\viewkind4\\uc1\r\n";
    static const char *const looks[] = { "\\b", "\\i", "\\ul", "\\cf1", "\\cf2\\b", "\\fs28",
        "\\f1", "\\highlight3", "\\i\\cf1", "\\super", "\\strike", "\\f1\\fs16\\b" };
    unsigned seed = 5;
    int n = 0;
    while (rtf.size() < size) {
        // Every third paragraph is centred. The \pard in both variants clears the alignment and
        // indent of the paragraph before.
        rtf += (++n % 3 == 0) ? "\\pard\\qc\\sa60\\f0\\fs20 " : "\\pard\\li240\\sa60\\f0\\fs20 ";
        for (int run = 0; run < 12; ++run) {
            seed = seed * 1103515245u + 12345u;
            const char *look = looks[(seed >> 16) % (sizeof looks / sizeof *looks)];
            // One to three words carry the look. The count is taken before words() moves the seed
            // on.
            const int count = 1 + static_cast<int>(seed % 3);
            // The braces confine the look to its group, so the single word added next is plain
            // again. Twelve rounds thus give 24 alternating runs a paragraph.
            rtf += std::string("{") + look + ' ' + words(seed, count) + "} ";
            rtf += words(seed, 1) + ' ';
        }
        rtf += "\\par\r\n";
    }
    rtf += "}";
    return rtf;
}

/**
 * Lists as a word processor writes them: a list table of a numbered and a bulleted list of two
 * levels, items of a line or two with a stored label each, a short paragraph between the lists.
 */
std::string listDocument(size_t size)
{
    // Items reach their list through the override table: \ls1 leads to list 1, numbered "1." and
    // then "a)" on the second level, and \ls2 to the bulleted list 2. The \ls values written below
    // must match these entries.
    std::string rtf
        = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
          "{\\f1\\fnil\\fcharset2 Symbol;}}{\\*\\listtable{\\list{\\listlevel\\levelnfc0"
          "\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}{\\listlevel\\levelnfc4"
          "\\levelstartat1{\\leveltext\\'02\\'01);}{\\levelnumbers\\'01;}}\\listid1}"
          "{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\'b7;}{\\levelnumbers;}\\f1}"
          "{\\listlevel\\levelnfc23{\\leveltext\\'01o;}{\\levelnumbers;}}\\listid2}}"
          "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}{\\listoverride\\listid2\\ls2}}"
          "\\viewkind4\\uc1\r\n";
    unsigned seed = 9;
    int n = 0;
    while (rtf.size() < size) {
        rtf += "\\pard\\sa120\\f0\\fs20 " + words(seed, 25) + "\\par\r\n";
        // n is raised first, so the first list is bulleted, the second numbered, and so on in
        // turn.
        const bool numbered = ++n % 2 == 0;
        for (int item = 1; item <= 8; ++item) {
            // Items 4 and 8 go to the second level, which splits the first-level items into two
            // groups of three. Their left indent is 1440 twips instead of 720.
            const int level = item % 4 == 0 ? 1 : 0;
            const std::string label = numbered ? std::to_string(item) + "." : "\\'b7";
            // The \listtext group holds the label as plain text for readers that do not know
            // lists; the paragraph's \ls and \ilvl carry the actual membership. A bullet label
            // needs font 1, Symbol, while numbers use font 0.
            rtf += std::string("{\\listtext\\f") + (numbered ? "0" : "1") + "\\fs20 " + label
                + "\\tab}\\pard\\fi-360\\li" + std::to_string(720 * (level + 1)) + "\\ls"
                + (numbered ? "1" : "2") + "\\ilvl" + std::to_string(level) + "\\f0\\fs20 "
                + words(seed, 6 + static_cast<int>(seed % 12)) + " {\\b " + words(seed, 2)
                + "}\\par\r\n";
        }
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
        // Two spaces follow the last \fs20: the first ends the control word, the second is text
        // and separates the bold words from the plain ones. The final two braces close the run and
        // the document.
        rtf += words(seed, 12) + "}\\par\\pard{\\f0\\fs20\\b " + words(seed, 3) + "}{\\f0\\fs20  "
            + words(seed, 15) + "}}";
        notes.push_back(std::move(rtf));
    }
    return notes;
}

const std::string &large()
{
    // Built on first use and kept for the whole run, since the reading, writing and plain text
    // benchmarks share it. Callers fetch it before their timed loop, so generating the 1,048,576
    // or more bytes is not measured.
    static const std::string doc = largeDocument(1 << 20);
    return doc;
}

const std::string &prose()
{
    static const std::string doc = largeProse(1 << 20);
    return doc;
}

const std::string &dense()
{
    static const std::string doc = denseDocument(1 << 20);
    return doc;
}

const std::vector<std::string> &notes()
{
    // One set of 10,000 texts serves the three small note benchmarks, so their times per note can
    // be compared.
    static const std::vector<std::string> n = smallNotes(10000);
    return n;
}

/** Reads the text into a new document per iteration; freeing the document is not timed. */
void readEachTime(benchmark::State &state, const std::string &rtf)
{
    // Every iteration loads into a fresh, empty document, whose construction is part of the
    // measured time. Reading the character count afterwards keeps the result in use.
    for (auto _ : state) {
        auto doc = std::make_unique<QTextDocument>();
        RichText::load(*doc, rtf);
        benchmark::DoNotOptimize(doc->characterCount());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    // The rate refers to the RTF source read, not to the text that comes out of it.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * rtf.size()));
}

void BM_ReadLargeDocument(benchmark::State &state)
{
    readEachTime(state, large());
}
BENCHMARK(BM_ReadLargeDocument)->Unit(benchmark::kMillisecond);

void BM_ReadLargeProse(benchmark::State &state)
{
    readEachTime(state, prose());
}
BENCHMARK(BM_ReadLargeProse)->Unit(benchmark::kMillisecond);

void BM_ReadDenselyFormatted(benchmark::State &state)
{
    readEachTime(state, dense());
}
BENCHMARK(BM_ReadDenselyFormatted)->Unit(benchmark::kMillisecond);

void BM_ReadListDocument(benchmark::State &state)
{
    // Static because the library may call a benchmark function several times while it settles on
    // an iteration count; the document is then generated only once.
    static const std::string doc = listDocument(size_t(1) << 20);
    readEachTime(state, doc);
}
BENCHMARK(BM_ReadListDocument)->Unit(benchmark::kMillisecond);

/** The note window's 1 MB note: paragraphs with bold, italic and coloured runs, links, tables. */
void BM_ReadFormattedNote(benchmark::State &state)
{
    static const std::string note = bench::formattedNote(size_t(1) << 20);
    readEachTime(state, note);
}
BENCHMARK(BM_ReadFormattedNote)->Unit(benchmark::kMillisecond);

void BM_WriteLargeDocument(benchmark::State &state)
{
    // Loaded once before the loop, so only saving is timed.
    QTextDocument doc;
    RichText::load(doc, large());
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string rtf = RichText::save(doc);
        // Counts the RTF written, which need not be as long as the text loaded, so the rate
        // describes the output.
        bytes += rtf.size();
        benchmark::DoNotOptimize(rtf.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_WriteLargeDocument)->Unit(benchmark::kMillisecond);

void BM_PlainTextLargeDocument(benchmark::State &state)
{
    // Takes the same text as BM_ReadLargeDocument but creates no QTextDocument here, so the two
    // times can be set side by side.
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
    // One document takes all the notes in turn, so creating and freeing documents stays out of the
    // time, unlike in readEachTime.
    QTextDocument doc;
    for (auto _ : state) {
        for (const auto &n : notes()) {
            RichText::load(doc, n);
            benchmark::DoNotOptimize(doc.characterCount());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    // One item is one note: each iteration adds 10,000, which makes the items rate notes per
    // second.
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
    // All documents are loaded up front and stay alive together, so the loop times saving alone.
    // They are held by pointer because a QTextDocument cannot be copied or moved.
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

/**
 * Tables of one row definition and two cells: back to back, as a sheet pasted from a spreadsheet
 * gives them (one table of many rows), or each after a paragraph of its own.
 */
std::string oneRowTables(int count, bool apart)
{
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\f0\\fs20\r\n";
    for (int i = 0; i < count; ++i) {
        rtf += "\\trowd\\cellx1500\\cellx3000\\intbl ab\\cell cd\\cell\\row";
        // \pard ends the table state and \par adds an empty paragraph, which keeps neighbouring
        // rows from joining into one table. Without it, row follows row directly.
        rtf += apart ? "\\pard\\par\r\n" : "\r\n";
    }
    rtf += "}";
    return rtf;
}

void BM_ReadOneRowTables(benchmark::State &state)
{
    // The first argument is the number of rows, the second whether they stand apart. The text is a
    // temporary that lives until readEachTime returns, and it is built before the timed loop
    // starts.
    readEachTime(state, oneRowTables(static_cast<int>(state.range(0)), state.range(1) != 0));
}
// The first two cases differ only in the row count, tenfold, and so show how the time grows; the
// last two differ only in the paragraph between rows.
BENCHMARK(BM_ReadOneRowTables)
    ->Args({ 5000, 0 })
    ->Args({ 50000, 0 })
    ->Args({ 50000, 1 })
    ->Unit(benchmark::kMillisecond);

/** Pictures of 4000 x 4000 pixels, as a scanned document pasted page by page gives them. */
std::string largePictures(int count)
{
    QImage page(4000, 4000, QImage::Format_RGB32);
    page.fill(Qt::white);
    QByteArray png;
    QBuffer buffer(&png);
    // The buffer has to be open for writing before save() can fill png through it.
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "PNG");
    std::string rtf = "{\\rtf1\\ansi ";
    // Each picture repeats the same PNG as hex digits, the default form of \pict data. One white
    // page compresses well, so the text stays small beside its 16,000,000 pixels a picture.
    for (int i = 0; i < count; ++i)
        rtf += "{\\pict\\pngblip\\picw4000\\pich4000 " + png.toHex().toStdString() + "}\\par\r\n";
    rtf += "}";
    return rtf;
}

/** The document's picture budget stops decoding after 16 of the 40; the pixels of its pictures. */
void BM_ReadManyLargePictures(benchmark::State &state)
{
    const std::string rtf = largePictures(40);
    qint64 decoded = 0;
    for (auto _ : state) {
        auto doc = std::make_unique<QTextDocument>();
        RichText::load(*doc, rtf);
        // Only creating the document and loading it are timed; counting pixels and freeing the
        // document happen while the clock is stopped.
        state.PauseTiming();
        // Starts again each iteration, so the counter reports one document and not a sum over
        // iterations.
        decoded = 0;
        QSet<QString> seen; // placeholders of one size are one picture
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat f = it.fragment().charFormat();
                if (f.isImageFormat() && !seen.contains(f.toImageFormat().name())) {
                    seen << f.toImageFormat().name();
                    // A resource that holds no image yields a null QImage, whose width and height
                    // are 0, so it adds nothing to the sum.
                    const QImage image = doc->resource(QTextDocument::ImageResource,
                                                QUrl(f.toImageFormat().name()))
                                             .value<QImage>();
                    decoded += qint64(image.width()) * image.height();
                }
            }
        }
        doc.reset();
        state.ResumeTiming();
    }
    // The unit is 2^20 pixels: sixteen full pictures make 256,000,000 pixels and are reported as
    // about 244.
    state.counters["decoded_Mpixels"] = double(decoded) / (1 << 20);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * rtf.size()));
}
BENCHMARK(BM_ReadManyLargePictures)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv);
}
