// Reading and writing the six data files. Readers stream the file in large chunks and split it
// into lines themselves; writers format into one buffer and write it in large blocks.
#include "model/SaveLoad.h"

#include "model/CaseMapping.h"
#include "model/DataFileReader.h"
#include "model/Errors.h"
#include "model/LineWriter.h"
#include "model/Pools.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

namespace SaveLoad {

// Cuts after the last "/", the only separator it knows. The result is an exact prefix of the path,
// and ResolveExisting relies on that when it takes the rest as the file name.
std::string FolderOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Strips the folder before looking for a dot, so dots in folder names don't count.
// "/p.old/plan.v2.prj" gives "plan.v2.prj" and then "plan"; a name that starts with a dot gives an
// empty string.
std::string BaseNameOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// "/p/plan.v2.prj" with "_Not" gives "/p/plan_Not.dat": everything from the first dot on is
// dropped, not just the last extension.
std::string DataFilePath(const std::string &projectPath, std::string_view suffix)
{
    std::string result = FolderOf(projectPath) + BaseNameOf(projectPath);
    result += suffix;
    result += ".dat";
    return result;
}

std::string ResolveExisting(const std::string &path)
{
    std::error_code ec;
    // With an error_code, exists doesn't throw; a path that can't be checked counts as missing and
    // goes on to the folder search.
    if (fs::exists(path, ec))
        return path;
    const std::string folder = FolderOf(path);
    const std::string name = path.substr(folder.size());
    std::vector<std::string> matches;
    // A bare file name has an empty folder, so "." is searched in its place, while the result is
    // still built from the empty folder and stays a bare name. If the folder can't be opened, the
    // iterator starts at its end and nothing matches.
    for (const auto &entry : fs::directory_iterator(folder.empty() ? "." : folder, ec)) {
        const std::string candidate = entry.path().filename().string();
        if (CaseMapping::EqualsIgnoringCase(candidate, name))
            matches.push_back(candidate);
    }
    if (matches.empty())
        return path;
    std::sort(matches.begin(), matches.end()); // deterministic should a folder hold several
    return folder + matches.front();
}

// An input byte gives one output byte or none, so reserving text.size() is enough. "a\r\nb"
// becomes a, byte 254, b, which DecodeTextTo turns back into the same text; a LF without a CR
// leaves nothing behind.
std::string EncodeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\r')
            out.push_back('\xFE');
        else if (c == '\xFF')
            out.push_back('y');
        else if (c == '\x1A')
            out.push_back(' ');
        else if (c != '\n')
            out.push_back(c);
    }
    return out;
}

// A byte 254 grows by one when it becomes CR LF: the three bytes a, 254, b need four. This count
// has to match what DecodeTextTo writes, because that function checks no bounds.
size_t DecodedSize(std::string_view text)
{
    size_t breaks = 0;
    for (size_t at = text.find('\xFE'); at != std::string_view::npos; at = text.find('\xFE', at + 1))
        ++breaks;
    return text.size() + breaks;
}

char *DecodeTextTo(char *out, std::string_view text)
{
    // Copies the stretch before the next byte 254 in one piece, writes CR LF and drops both from
    // the front of text. The last stretch has no byte 254 and ends the loop.
    for (;;) {
        const size_t at = text.find('\xFE');
        if (at == std::string_view::npos) {
            if (!text.empty()) // a missing field has no bytes at all
                std::memcpy(out, text.data(), text.size());
            return out + text.size();
        }
        std::memcpy(out, text.data(), at);
        out += at;
        *out++ = '\r';
        *out++ = '\n';
        text.remove_prefix(at + 1);
    }
}

void DecodeTextInto(std::string &out, std::string_view text)
{
    // The size has to be set first, since DecodeTextTo writes through a raw pointer. text must not
    // point into out, whose storage resize can move.
    out.resize(DecodedSize(text));
    DecodeTextTo(out.data(), text);
}

std::string DecodeText(std::string_view text)
{
    std::string out;
    DecodeTextInto(out, text);
    return out;
}

std::string SingleLineField(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out.push_back(' ');
            // A LF right after a CR belongs to the same break and is skipped, so "a\r\nb" becomes
            // "a b". A LF followed by a CR counts as two breaks and gives two spaces.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\xFF') {
            out.push_back('y');
        } else if (c == '\x1A') {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace SaveLoad

namespace {

using SaveLoad::DecodeTextInto;
using namespace DataFileReader;

/** An index read from an imported file, shifted by the count its pool held before the import. */
int32_t shifted(int32_t index, int32_t base)
{
    // Adds in 64 bits, so the sum can't overflow before it is checked. Index 2 with base 10 gives
    // 12; 2147483647 with base 1 gives 2147483648, which doesn't fit and throws.
    const int64_t value = static_cast<int64_t>(index) + base;
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
        throw EIndexOutOfRange(value);
    return static_cast<int32_t>(value);
}

/** Asks the processor to fetch the object's first bytes: a hint only, never a read. */
void fetch(const void *object, int lines = 1)
{
    // Steps 64 bytes at a time, so lines = 4 asks for offsets 0, 64, 128 and 192. A prefetch
    // doesn't fault on a bad address, which is why callers pass pointers without testing them.
    for (int k = 0; k < lines; ++k)
        __builtin_prefetch(static_cast<const char *>(object) + 64 * k);
}

/**
 * Writes the line of every item of the pool's All, in order: format(writer, item, index). Batches
 * of items are formatted side by side, and each round is written out while the next one is being
 * formatted. Items lie scattered on the heap and formatting waits mostly for them to arrive, so
 * items some steps ahead are fetched meanwhile, and ahead(item) fetches what a nearer one refers
 * to. Formatting runs on several threads: it may only read.
 */
template <class T, class Pool, class Ahead, class Format>
void writeItems(TLineWriter &out, const Pool &pool, Ahead &&ahead, Format &&format)
{
    // Within a batch, item 20 is fetched at step 4, read by ahead at step 12 and formatted at step
    // 20. far has to stay larger than near, or ahead would read items that were not asked for yet.
    constexpr size_t far = 16;
    constexpr size_t near = 8;
    // At least 1, because batch is a divisor below.
    const size_t batch = std::max<size_t>(DataFileReader::Tuning().WriteBatch, 1);
    // The list of pointers is a copy, but the items are the pool's own, so none may be deleted
    // until this returns.
    const std::vector<TPoolItem *> items = pool.AllItems();
    const size_t workers = DataFileReader::WorkerCount();
    // Two sets of buffers with one per worker: the jobs of a round fill formatting while one more
    // job writes formatted, which holds the lines of the round before.
    std::vector<TLineWriter> formatting(workers);
    std::vector<TLineWriter> formatted(workers);
    size_t waiting = 0; // parts in formatted not written yet
    // Goes on while anything is unwritten, so once the last batch is formatted one more round runs
    // that only writes. An empty pool never enters the loop.
    for (size_t from = 0; from < items.size() || waiting;) {
        // The batches left, rounded up, but at most one per worker. With 10 items, batch 4 and 4
        // workers the first round has 13 / 4 = 3 parts and moves from to 12. In the next, 10 - 12
        // + 4 - 1 wraps around in unsigned arithmetic and comes back to 1, and 1 / 4 gives 0
        // parts. from overshoots by less than batch, so the sum always comes back.
        const size_t parts = std::min(workers, (items.size() - from + batch - 1) / batch);
        std::exception_ptr error;
        // One slot for each job, with the last for the writing job, so that jobs can record a
        // failure without a lock.
        std::vector<std::exception_ptr> errors(parts + 1);
        DataFileReader::RunInParallel(parts + (waiting ? 1 : 0), [&](size_t k) {
            try {
                // The job numbered parts writes, and it exists only when something is waiting. It
                // alone uses out and takes the parts in order, so the lines keep the pool's order
                // whichever part was finished first.
                if (k == parts) {
                    for (size_t p = 0; p < waiting; ++p)
                        out.Raw(formatted[p].Bytes());
                    return;
                }
                TLineWriter &w = formatting[k];
                // After the swaps this buffer can still hold lines from two rounds ago, which are
                // already written; without clearing they would be written again.
                w.Clear();
                const size_t begin = from + k * batch;
                const size_t end = std::min(items.size(), begin + batch);
                for (size_t i = begin; i < end; ++i) {
                    // The limit is end rather than items.size(), so a part fetches only from its
                    // own batch; what follows belongs to another part.
                    if (i + far < end)
                        fetch(items[i + far], 4);
                    if (i + near < end)
                        ahead(static_cast<const T *>(items[i + near]));
                    // The cast is unchecked: the pool must hold nothing but items of type T. The
                    // number passed on is the position in the whole pool, not in the batch.
                    format(w, static_cast<T *>(items[i]), static_cast<int32_t>(i));
                }
            } catch (...) {
                // Holds the exception so that it doesn't leave the job on a worker thread; it is
                // thrown again below, after the round.
                errors[k] = std::current_exception();
            }
        });
        // The lowest-numbered failure wins, so an error in formatting is reported before one in
        // writing; the others are dropped.
        for (const auto &e : errors) {
            if (e)
                std::rethrow_exception(e);
        }
        // Runs only after a round without failures. What was just formatted becomes what the next
        // round writes, and the written buffers are filled anew.
        std::swap(formatting, formatted);
        waiting = parts;
        from += parts * batch;
    }
}

/** Makes the pool's lookups ready for the formatting threads, which only read. */
void prepareLookups(const TPoolItemList *pool, bool contains)
{
    // A null pool needs no preparation, as indexIn answers -1 for it without a lookup.
    if (pool)
        pool->PrepareSharedLookups(contains);
}

/** The position of an item in its pool's All, -1 when it is not there (or there is none). */
int32_t indexIn(const TPoolItemList *pool, const TPoolItem *item)
{
    return pool && item ? pool->IndexOf(item) : -1;
}

} // namespace

// ---- sheets ---------------------------------------------------------------------------------

void TSheetPool::ReadFile(const std::string &path, const TImportBase *base)
{
    const std::string file = SaveLoad::ResolveExisting(path);
    TBlockReader blocks(file);
    auto block = blocks.NextBlock();
    if (!block)
        return; // an empty file: the older format, no sheets
    TLines firstLines(*block);
    const auto first = firstLines.Next();
    if (!first)
        return;
    // Decides the layout for the whole file. Without the header, the first line is already a
    // sheet.
    const bool current = *first == SaveLoad::SheetsHeader;
    // Serves both layouts. lines matters only in the older one, where a sheet can run over several
    // lines and parse has to pull the others itself.
    auto parse = [this, base, current](std::string_view line, auto &lines, auto &) {
        TFieldReader f(line);
        TSheet rec { 0, {}, 0, 0, 0, 0, 0, 0, {} };
        rec.FileIndex = f.NextInt();
        if (base && current)
            rec.FileIndex = shifted(rec.FileIndex, base->SheetBase);
        rec.Caption = f.NextField();
        rec.Color = f.NextInt();
        rec.Width = f.NextInt();
        rec.Height = f.NextInt();
        rec.Zoom = f.NextInt();
        if (current) {
            rec.Spare1 = f.NextInt();
            rec.Spare2 = f.NextInt();
            DecodeTextInto(rec.Description, f.NextField());
        } else {
            rec.Spare2 = f.NextInt();
            // The description follows as raw lines; a line ending in byte 254 continues it.
            std::string rest(f.Rest());
            // A line "abc" plus byte 254 followed by a line "def" gives "abc\r\ndef\r\n". If the
            // file ends after a continued line, rest is cleared, because its text has been
            // appended already.
            while (!rest.empty() && rest.back() == '\xFE') {
                rec.Description.append(rest, 0, rest.find('\xFE'));
                rec.Description += "\r\n";
                auto next = lines.Next();
                if (!next) {
                    rest.clear();
                    break;
                }
                rest = *next;
            }
            rec.Description += rest;
            rec.Description += "\r\n";
        }
        return rec;
    };
    if (current) {
        // The header is consumed, so the block is passed on from the first byte after it.
        ReadLines<TSheetItem>(
            *this, blocks, block->substr(block->size() - firstLines.Remaining()), 1, parse);
    } else {
        // Here the line read for the test was a sheet, so reading starts again at the top of the
        // file, with a reader that can hand continuation lines to parse.
        TLineReader lines(file);
        ReadRecords<TSheetItem>(*this, lines, file, parse);
    }
}

void TSheetPool::LoadFromFile(const std::string &path)
{
    // A null base means a plain load: indices stay as they are in the file.
    ReadFile(path, nullptr);
}

void TSheetPool::ImportFromFile(const std::string &path, const TImportBase &base)
{
    // base has to hold the pool sizes from before the import began. Taken later, it would already
    // count imported items and shift references too far.
    ReadFile(path, &base);
}

void TSheetPool::SaveToFile(const std::string &path)
{
    TLineWriter w(path);
    w.Raw(SaveLoad::SheetsHeader);
    w.EndLine();
    // Sheets are numbered by their present place, not by the FileIndex they were read with. Notes,
    // positions and links store the IndexOf of their sheet, so both orders must agree and the
    // pools must not change between saving one file and the next.
    int32_t i = 0;
    ForEach([&](TSheetItem *sheet) {
        const TSheet &d = sheet->Data();
        w.Int(i++);
        w.Sep(), w.Str(d.Caption);
        w.Sep(), w.Int(d.Color);
        w.Sep(), w.Int(d.Width);
        w.Sep(), w.Int(d.Height);
        w.Sep(), w.Int(d.Zoom);
        w.Sep(), w.Int(d.Spare1);
        w.Sep(), w.Int(d.Spare2);
        w.Sep(), w.Text(d.Description);
        // Closes the description, which ReadFile takes as a separated field although it comes
        // last.
        w.Sep();
        w.EndLine();
    });
    w.Close();
}

// ---- notes ----------------------------------------------------------------------------------

void TNotePool::ReadFile(const std::string &path, const TImportBase *base)
{
    const std::string file = SaveLoad::ResolveExisting(path);
    TBlockReader blocks(file);
    auto block = blocks.NextBlock();
    if (!block)
        return;
    TLines firstLines(*block);
    const auto first = firstLines.Next();
    if (!first)
        return;
    // The older format breaks the text over lines: its first line ends in byte 254.
    const bool older = !first->empty() && first->back() == '\xFE';
    // Notes name their sheet by index, so SheetPool has to be filled before notes are read.
    const TIndex sheets(SheetPool);
    auto parse = [this, base, older, &sheets](std::string_view line, auto &lines, auto &texts) {
        TFieldReader f(line);
        TNote rec { 0, {}, {}, {}, 0, 0, 0, 0, 0, 0, 0, 0, {}, 0, nullptr };
        rec.FileIndex = f.NextInt();
        rec.Caption = f.NextField();
        rec.PictureFile = f.NextField();
        rec.LogoFile = f.NextField();
        rec.Kind = f.NextInt();
        rec.Width = f.NextInt();
        rec.Height = f.NextInt();
        rec.Color = f.NextInt();
        rec.Spare1 = f.NextInt();
        rec.LogoCell = f.NextInt();
        rec.Spare2 = f.NextByte();
        rec.Spare3 = f.NextInt();
        if (!older) {
            // The texts of a block are kept together, by the pool, with its notes.
            const std::string_view field = f.NextField();
            // DecodeTextTo checks no bounds, so the exact size is worked out before asking for
            // room.
            const size_t size = SaveLoad::DecodedSize(field);
            SaveLoad::DecodeTextTo(texts.Room(size), field);
            // The note only borrows these bytes, so they have to live as long as its text is used.
            // Keep gets the same size as Room and comes after the bytes are written.
            rec.Text = TNoteText::Borrowing(texts.Keep(size));
            rec.SheetIndex = f.RestInt();
        } else {
            // The text follows as raw lines; a line ending in byte 254 continues it, and the last
            // one carries the sheet index after a separator.
            std::string text;
            // A copy, so the text doesn't depend on the reader's line staying valid once the next
            // one is read.
            std::string rest(f.Rest());
            bool ended = false;
            while (!rest.empty() && rest.back() == '\xFE') {
                text.append(rest, 0, rest.find('\xFE'));
                text += "\r\n";
                auto next = lines.Next();
                if (!next) {
                    ended = true;
                    break;
                }
                rest = *next;
            }
            // When the file breaks off, rest still holds the line just appended; without this its
            // text would be added twice.
            if (ended)
                rest.clear();
            TFieldReader last(rest);
            text += last.NextField();
            rec.Text = text;
            rec.SheetIndex = last.RestInt();
        }
        // -1 means the note has no sheet and must survive an import: with a base of 5 the shift
        // would turn it into 4, the index of a real sheet.
        if (base && rec.SheetIndex != -1)
            rec.SheetIndex = shifted(rec.SheetIndex, base->SheetBase);
        if (rec.SheetIndex != -1)
            rec.Sheet = sheets.At<TSheetItem>(rec.SheetIndex);
        return rec;
    };
    // The look at the first line left block whole, so the first note is parsed here with the
    // others.
    if (!older) {
        ReadLines<TNoteItem>(*this, blocks, block, 0, parse);
    } else {
        TLineReader lines(file);
        ReadRecords<TNoteItem>(*this, lines, file, parse);
    }
}

void TNotePool::LoadFromFile(const std::string &path)
{
    ReadFile(path, nullptr);
}

void TNotePool::ImportFromFile(const std::string &path, const TImportBase &base)
{
    ReadFile(path, &base);
}

void TNotePool::SaveToFile(const std::string &path)
{
    TLineWriter out(path);
    // The formatter calls Contains as well as IndexOf, hence true here and false in the savers
    // that use IndexOf alone.
    prepareLookups(SheetPool, true);
    // The fields carry no names, so their order has to stay the one ReadFile takes them in. The
    // text is fetched ahead because its bytes lie outside the note.
    writeItems<TNoteItem>(
        out, *this, [](const TNoteItem *note) { fetch(note->Text().data(), 4); },
        [&](TLineWriter &w, TNoteItem *note, int32_t i) {
            const TNote &d = note->Data();
            w.Int(i);
            w.Sep(), w.Str(d.Caption);
            w.Sep(), w.Str(d.PictureFile);
            w.Sep(), w.Str(d.LogoFile);
            w.Sep(), w.Int(d.Kind);
            w.Sep(), w.Int(d.Width);
            w.Sep(), w.Int(d.Height);
            w.Sep(), w.Int(d.Color);
            w.Sep(), w.Int(d.Spare1);
            w.Sep(), w.Int(d.LogoCell);
            w.Sep(), w.Int(d.Spare2);
            w.Sep(), w.Int(d.Spare3);
            w.Sep(), w.Text(d.Text);
            // Between deleting a sheet and refreshing the aggregation notes, Sheet points at a
            // freed item: ask the pool, which never looks into it.
            w.Sep(),
                w.Int(SheetPool && SheetPool->Contains(d.Sheet) ? SheetPool->IndexOf(d.Sheet) : -1);
            w.EndLine();
        });
    out.Close();
}

// ---- relation types -------------------------------------------------------------------------

void TRelationPool::ReadFile(const std::string &path, const TImportBase *base)
{
    TBlockReader blocks(SaveLoad::ResolveExisting(path));
    ReadLines<TRelationItem>(*this, blocks, blocks.NextBlock(), 0, [this, base](std::string_view line, auto &, auto &) {
        TFieldReader f(line);
        TRelation rec { 0, {}, 0 };
        rec.FileIndex = f.NextInt();
        // TLinkPool shifts its RelationIndex by the same base; the two have to agree, or imported
        // links would get the wrong type.
        if (base)
            rec.FileIndex = shifted(rec.FileIndex, base->RelationBase);
        rec.Caption = f.NextField();
        rec.Spare1 = f.RestInt();
        return rec;
    });
}

void TRelationPool::LoadFromFile(const std::string &path)
{
    ReadFile(path, nullptr);
}

void TRelationPool::ImportFromFile(const std::string &path, const TImportBase &base)
{
    ReadFile(path, &base);
}

void TRelationPool::SaveToFile(const std::string &path)
{
    TLineWriter w(path);
    // Links store this number as their relation, so it has to follow the order IndexOf counts in.
    int32_t i = 0;
    ForEach([&](TRelationItem *relation) {
        w.Int(i++);
        w.Sep(), w.Str(relation->Data().Caption);
        w.Sep(), w.Int(relation->Data().Spare1);
        w.EndLine();
    });
    w.Close();
}

// ---- positions ------------------------------------------------------------------------------

void TPosPool::ReadFile(const std::string &path, const TImportBase *base)
{
    TBlockReader blocks(SaveLoad::ResolveExisting(path));
    // Both pools have to be filled before positions are read, since the indices are turned into
    // pointers here.
    const TIndex sheets(SheetPool);
    const TIndex notes(NotePool);
    ReadLines<TPosItem>(*this, blocks, blocks.NextBlock(), 0, [&, this](std::string_view line, auto &, auto &) {
        TFieldReader f(line);
        TPosition rec { 0, 0, nullptr, 0, nullptr, 0, 0 };
        rec.FileIndex = f.NextInt();
        rec.NoteIndex = f.NextInt();
        rec.SheetIndex = f.NextInt();
        rec.X = f.NextInt();
        rec.Y = f.RestInt();
        // When a project with 3 sheets and 10 notes takes an import, a position of note 2 on sheet
        // 0 becomes one of note 12 on sheet 3.
        if (base) {
            rec.FileIndex = shifted(rec.FileIndex, base->PositionBase);
            rec.NoteIndex = shifted(rec.NoteIndex, base->NoteBase);
            rec.SheetIndex = shifted(rec.SheetIndex, base->SheetBase);
        }
        // Has to follow the shift; with the file's own indices an imported position would land on
        // items the project already had.
        rec.Sheet = sheets.At<TSheetItem>(rec.SheetIndex);
        rec.Note = notes.At<TNoteItem>(rec.NoteIndex);
        return rec;
    });
}

void TPosPool::LoadFromFile(const std::string &path)
{
    ReadFile(path, nullptr);
}

void TPosPool::ImportFromFile(const std::string &path, const TImportBase &base)
{
    ReadFile(path, &base);
}

void TPosPool::SaveToFile(const std::string &path)
{
    TLineWriter out(path);
    // Done before writeItems starts its threads, which then share both lookups without changing
    // them.
    prepareLookups(NotePool, false);
    prepareLookups(SheetPool, false);
    writeItems<TPosItem>(
        out, *this, [](const TPosItem *position) { fetch(position->Note()); },
        [&](TLineWriter &w, TPosItem *position, int32_t i) {
            const TPosition &d = position->Data();
            w.Int(i);
            // An item that is missing from its pool is written as -1, and the line keeps its
            // number of fields.
            w.Sep(), w.Int(indexIn(NotePool, d.Note));
            w.Sep(), w.Int(indexIn(SheetPool, d.Sheet));
            w.Sep(), w.Int(d.X);
            w.Sep(), w.Int(d.Y);
            w.EndLine();
        });
    out.Close();
}

// ---- attachments ----------------------------------------------------------------------------

void TAttachPool::ReadFile(const std::string &path, const TImportBase *base)
{
    TBlockReader blocks(SaveLoad::ResolveExisting(path));
    const TIndex notes(NotePool);
    ReadLines<TAttachItem>(*this, blocks, blocks.NextBlock(), 0, [&, this](std::string_view line, auto &, auto &) {
        TFieldReader f(line);
        TAttachment rec { 0, 0, nullptr, {}, {}, {}, 0 };
        rec.FileIndex = f.NextInt();
        rec.NoteIndex = f.NextInt();
        rec.Caption = f.NextField();
        rec.Target = f.NextField();
        DecodeTextInto(rec.Description, f.NextField());
        // Keeps the low eight bits, so 258 becomes 2 and -1 becomes 255.
        rec.AttachKind = static_cast<uint8_t>(f.RestInt() & 0xFF);
        // Both shifts are needed: one gives the attachment its own new number, the other keeps it
        // with its imported note.
        if (base) {
            rec.FileIndex = shifted(rec.FileIndex, base->AttachmentBase);
            rec.NoteIndex = shifted(rec.NoteIndex, base->NoteBase);
        }
        rec.Note = notes.At<TNoteItem>(rec.NoteIndex);
        return rec;
    });
}

void TAttachPool::LoadFromFile(const std::string &path)
{
    ReadFile(path, nullptr);
}

void TAttachPool::ImportFromFile(const std::string &path, const TImportBase &base)
{
    ReadFile(path, &base);
}

void TAttachPool::SaveToFile(const std::string &path)
{
    TLineWriter out(path);
    // Notes are the only items an attachment refers to, so no other lookup is needed.
    prepareLookups(NotePool, false);
    writeItems<TAttachItem>(
        out, *this, [](const TAttachItem *attachment) { fetch(attachment->Note()); },
        [&](TLineWriter &w, TAttachItem *attachment, int32_t i) {
            const TAttachment &d = attachment->Data();
            w.Int(i);
            w.Sep(), w.Int(indexIn(NotePool, d.Note));
            w.Sep(), w.Str(d.Caption);
            w.Sep(), w.Str(d.Target);
            w.Sep(), w.Text(d.Description);
            w.Sep(), w.Int(d.AttachKind);
            w.EndLine();
        });
    out.Close();
}

// ---- links ----------------------------------------------------------------------------------

void TLinkPool::ReadFile(const std::string &path, const TImportBase *base)
{
    TBlockReader blocks(SaveLoad::ResolveExisting(path));
    // A link refers to three pools, and all three have to be filled before links are read.
    const TIndex sheets(SheetPool);
    const TIndex notes(NotePool);
    const TIndex relations(RelationPool);
    ReadLines<TLinkItem>(*this, blocks, blocks.NextBlock(), 0, [&, this](std::string_view line, auto &, auto &) {
        TFieldReader f(line);
        TLink rec { 0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
        rec.FileIndex = f.NextInt();
        rec.SheetIndex = f.NextInt();
        rec.FromIndex = f.NextInt();
        rec.ToIndex = f.NextInt();
        rec.RelationIndex = f.NextInt();
        rec.Handle1X = f.NextInt();
        rec.Handle1Y = f.NextInt();
        rec.Handle2X = f.NextInt();
        rec.Handle2Y = f.NextInt();
        rec.ArrowStyle = f.NextByte();
        rec.LineWidth = f.NextInt();
        rec.LineColor = f.NextInt();
        rec.LineStyle = f.NextInt();
        rec.Spare1 = f.RestInt();
        // Both ends shift by NoteBase. With 10 notes and 4 relation types present, a link from
        // note 0 to note 3 of type 1 becomes one from note 10 to note 13 of type 5.
        if (base) {
            rec.FileIndex = shifted(rec.FileIndex, base->LinkBase);
            rec.SheetIndex = shifted(rec.SheetIndex, base->SheetBase);
            rec.FromIndex = shifted(rec.FromIndex, base->NoteBase);
            rec.ToIndex = shifted(rec.ToIndex, base->NoteBase);
            rec.RelationIndex = shifted(rec.RelationIndex, base->RelationBase);
        }
        rec.Sheet = sheets.At<TSheetItem>(rec.SheetIndex);
        rec.FromNote = notes.At<TNoteItem>(rec.FromIndex);
        rec.ToNote = notes.At<TNoteItem>(rec.ToIndex);
        rec.Relation = relations.At<TRelationItem>(rec.RelationIndex);
        return rec;
    });
}

void TLinkPool::LoadFromFile(const std::string &path)
{
    ReadFile(path, nullptr);
}

void TLinkPool::ImportFromFile(const std::string &path, const TImportBase &base)
{
    ReadFile(path, &base);
}

void TLinkPool::SaveToFile(const std::string &path)
{
    TLineWriter out(path);
    prepareLookups(SheetPool, false);
    prepareLookups(NotePool, false);
    prepareLookups(RelationPool, false);
    // Both ends are fetched ahead, since they are separate objects and indexIn is called for each.
    // The field order is that of ReadFile.
    writeItems<TLinkItem>(
        out, *this,
        [](const TLinkItem *link) {
            fetch(link->FromNote());
            fetch(link->ToNote());
        },
        [&](TLineWriter &w, TLinkItem *link, int32_t i) {
            const TLink &d = link->Data();
            w.Int(i);
            w.Sep(), w.Int(indexIn(SheetPool, d.Sheet));
            w.Sep(), w.Int(indexIn(NotePool, d.FromNote));
            w.Sep(), w.Int(indexIn(NotePool, d.ToNote));
            w.Sep(), w.Int(indexIn(RelationPool, d.Relation));
            w.Sep(), w.Int(d.Handle1X);
            w.Sep(), w.Int(d.Handle1Y);
            w.Sep(), w.Int(d.Handle2X);
            w.Sep(), w.Int(d.Handle2Y);
            w.Sep(), w.Int(d.ArrowStyle);
            w.Sep(), w.Int(d.LineWidth);
            w.Sep(), w.Int(d.LineColor);
            w.Sep(), w.Int(d.LineStyle);
            w.Sep(), w.Int(d.Spare1);
            w.EndLine();
        });
    out.Close();
}
