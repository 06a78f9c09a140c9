#pragma once

#include "model/Errors.h"
#include "model/PoolItem.h"
#include "model/PoolItemList.h"
#include "model/RelationShip.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/**
 * Reading a data file. The file comes in blocks of whole lines; a block is cut into chunks at
 * line ends, and the chunks are parsed and their items made on several threads at once. The items
 * then join their pool in file order and register in their owners' back-reference lists, each
 * list filled by one thread in file order. The first failing line stops the read: what came
 * before it is kept, as if the file had been read line by line.
 *
 * Line rules: a line ends at LF or CR LF, a CR elsewhere is dropped, byte 26 ends the file, and a
 * final line break does not start another line.
 */
namespace DataFileReader {

/** How large the pieces are and how many threads share them; tests make them small. */
struct TTuning
{
    size_t BlockBytes = size_t(8) << 20;
    size_t ChunkBytes = size_t(256) << 10;
    /** Items a thread formats at a time when a data file is written. */
    size_t WriteBatch = 4096;
    /** 0: one per processor, at most 32. */
    unsigned Workers = 0;
    /**
     * Every task runs on the calling thread, in order: in a process made by fork, where the
     * worker threads do not exist.
     */
    bool OnThisThread = false;
};
TTuning &Tuning();
unsigned WorkerCount();

/** Sets the tuning for a scope: tests and fuzzers compare small pieces with one large one. */
class TScopedTuning
{
public:
    explicit TScopedTuning(const TTuning &tuning)
        : m_saved(Tuning())
    {
        Tuning() = tuning;
    }
    ~TScopedTuning() { Tuning() = m_saved; }
    TScopedTuning(const TScopedTuning &) = delete;
    TScopedTuning &operator=(const TScopedTuning &) = delete;

private:
    TTuning m_saved;
};

/** Runs task(0) .. task(count - 1) side by side, on the program's worker threads and this one. */
void RunInParallel(size_t count, const std::function<void(size_t)> &task);

/** Bytes of a bad field an error text quotes; a longer field is cut and followed by "...". */
inline constexpr size_t kQuotedBytes = 40;

/** A field that should hold a decimal integer and does not: its first bytes and its size. */
struct TBadInteger
{
    std::string Field;
    size_t Size = 0;
};

/** A field as an error text quotes it: at most kQuotedBytes, NUL bytes shown as "\0". */
std::string QuotedField(std::string_view field, size_t size);

/** The conversion error for a bad integer on a line of a file. */
EConvertError BadIntegerError(const TBadInteger &bad, const std::string &path, int64_t line);

/** Raises error again, of the same kind, with the file's name and the line added to its text. */
[[noreturn]] void RethrowAt(std::exception_ptr error, const std::string &path, int64_t line);

/** Runs read(); running out of memory in it becomes the input/output error naming the file. */
template <class Read> void OutOfMemoryAsInOut(const std::string &path, Read &&read)
{
    try {
        read();
    } catch (const std::bad_alloc &) {
        throw EInOutError("Cannot read file \"" + path + "\". Out of memory");
    }
}

/**
 * Reads the file in blocks that end with a line end (or the end of the file). Two buffers take
 * turns, so that the next block can be read while the last one is still being parsed.
 */
class TBlockReader
{
public:
    /** Raises EInOutError when the file cannot be opened. */
    explicit TBlockReader(const std::string &path);
    ~TBlockReader();
    TBlockReader(const TBlockReader &) = delete;
    TBlockReader &operator=(const TBlockReader &) = delete;

    /**
     * The next block of whole lines, or nullopt at the end. A block stays valid until the second
     * call after the one that handed it out.
     */
    std::optional<std::string_view> NextBlock();
    const std::string &Path() const { return m_path; }
    /** Whether the whole file has been read in, so that NextBlock does not wait. */
    bool ReadIn() const { return m_eof; }
    /** The file's size when it was opened (0 when unknown). */
    uintmax_t FileBytes() const { return m_fileBytes; }

private:
    /** Reads until the current buffer is full or the file ends. */
    void Fill();

    std::string m_path;
    std::FILE *m_file = nullptr;
    size_t m_blockBytes = 0;
    uintmax_t m_fileBytes = 0;
    std::vector<char> m_buffers[2];
    int m_current = 0;
    size_t m_start = 0; // first byte of the current buffer not yet handed out
    size_t m_end = 0; // end of the bytes read into it
    bool m_eof = false;
};

/** The lines of one chunk, counted. */
class TLines
{
public:
    TLines() = default;
    explicit TLines(std::string_view text)
        : m_rest(text)
    { }
    /** The next line without its line end; the view is valid until the next call. */
    std::optional<std::string_view> Next();
    int64_t Count() const { return m_count; }
    /** Bytes not yet taken. */
    size_t Remaining() const { return m_rest.size(); }
    /** How many lines are left, at most. */
    size_t Expected() const;

private:
    std::string_view m_rest;
    std::string m_scratch;
    int64_t m_count = 0;
};

/** The lines of a whole file, one after the other. */
class TLineReader
{
public:
    explicit TLineReader(const std::string &path)
        : m_blocks(path)
    { }
    std::optional<std::string_view> Next();
    int64_t Count() const { return m_before + m_lines.Count(); }
    size_t Expected() const { return 64; }
    uintmax_t FileBytes() const { return m_blocks.FileBytes(); }

private:
    TBlockReader m_blocks;
    TLines m_lines;
    int64_t m_before = 0;
};

/** Takes fields off the rest of a line: everything before the next byte 255. */
class TFieldReader
{
public:
    explicit TFieldReader(std::string_view line)
        : m_rest(line)
    { }

    /** The next field; empty, leaving the rest as it is, when no separator is left. */
    std::string_view NextField()
    {
        const auto sep = m_rest.find('\xFF');
        if (sep == std::string_view::npos)
            return {};
        std::string_view field = m_rest.substr(0, sep);
        m_rest.remove_prefix(sep + 1);
        return field;
    }
    std::string_view Rest() const { return m_rest; }

    /** A decimal integer with an optional sign; anything else raises TBadInteger. */
    static int32_t Int(std::string_view field);
    /** The next field as an integer, read in place. */
    int32_t NextInt();
    uint8_t NextByte() { return static_cast<uint8_t>(NextInt() & 0xFF); }
    int32_t RestInt() const { return Int(m_rest); }

private:
    std::string_view m_rest;
};

/** What Item(i) of a pool answers, for every i, read without touching the pool. */
class TIndex
{
public:
    explicit TIndex(const TPoolItemList *pool)
    {
        if (!pool)
            return;
        m_items = pool->DenseItems();
        if (m_items.empty() && pool->Count() > 0) {
            m_copy = pool->CurrentItems();
            m_items = m_copy;
        }
    }
    /** Raises EIndexOutOfRange as the pool's Item does. */
    template <class T> T *At(int32_t i) const
    {
        if (i < 0 || static_cast<size_t>(i) >= m_items.size())
            throw EIndexOutOfRange(i);
        return static_cast<T *>(m_items[static_cast<size_t>(i)]);
    }

private:
    std::span<TPoolItem *const> m_items;
    std::vector<TPoolItem *> m_copy;
};

/**
 * The memory one file's items and texts are made in: regions that the chunks carve their storage
 * from, side by side. Each region goes to the pool as soon as it is made, so the pool frees it
 * however the read ends. Touching fresh memory is much of what reading a large project costs, and
 * large regions make it cheaper: the system may map them in large pages.
 */
class TReadRegions
{
public:
    /** The file's size decides how large the regions are: a small file takes a small one. */
    TReadRegions(TPoolItemList &pool, uintmax_t fileBytes);
    TReadRegions(const TReadRegions &) = delete;
    TReadRegions &operator=(const TReadRegions &) = delete;

    /** Storage for bytes at alignment (at most 64). Several threads may take at once. */
    void *Take(size_t bytes, size_t alignment);

private:
    void NewRegion(size_t bytes);

    TPoolItemList &m_pool;
    const size_t m_regionBytes;
    std::mutex m_mutex;
    char *m_cursor = nullptr;
    size_t m_left = 0;
};

/**
 * The items of one chunk, made in storage taken from the file's regions. A pool that keeps the
 * items destroys them in place rather than deleting them.
 */
template <class Item> class TItemBlock
{
public:
    TItemBlock() = default;
    TItemBlock(const TItemBlock &) = delete;
    TItemBlock &operator=(const TItemBlock &) = delete;
    ~TItemBlock() { Clear(); }

    void DrawFrom(TReadRegions &regions) { m_regions = &regions; }
    /** How many items are likely to come: the next storage taken holds that many. */
    void Expect(size_t count) { m_next = std::max<size_t>(count, 1); }
    template <class... Args> Item *Make(Args &&...args)
    {
        if (m_free == 0)
            Grow();
        Item *item = new (m_cursor) Item(std::forward<Args>(args)...);
        m_items.push_back(item);
        m_cursor += sizeof(Item);
        --m_free;
        return item;
    }
    size_t Count() const { return m_items.size(); }
    Item *operator[](size_t i) const { return m_items[i]; }
    /** The pool has taken the items: they are its own to destroy. */
    void Release()
    {
        m_items.clear();
        m_free = 0;
    }
    /** Destroys the items; their storage stays with the regions. */
    void Clear()
    {
        for (Item *item : m_items)
            item->~Item();
        m_items.clear();
        m_free = 0;
    }

private:
    void Grow()
    {
        if (!m_regions)
            throw EInternalError("TItemBlock: no storage to make items in");
        m_items.reserve(m_items.size() + m_next);
        m_cursor = static_cast<char *>(m_regions->Take(m_next * sizeof(Item), alignof(Item)));
        m_free = m_next;
        m_next = std::max<size_t>(m_next, 64); // a wrong guess: grow from there
    }

    TReadRegions *m_regions = nullptr;
    std::vector<Item *> m_items;
    char *m_cursor = nullptr;
    size_t m_free = 0;
    size_t m_next = 64;
};

/**
 * The texts of one chunk's items, stored together in storage taken from the file's regions
 * rather than one allocation per text; the items' texts refer to it.
 */
class TTextStore
{
public:
    void DrawFrom(TReadRegions &regions) { m_regions = &regions; }
    /** Room for size bytes; Keep(size) must follow before the next Room. */
    char *Room(size_t size)
    {
        if (size + 1 > m_free)
            Grow(size + 1);
        return m_cursor;
    }
    /** Keeps the size bytes written into the last Room and a NUL after them; answers them. */
    std::string_view Keep(size_t size)
    {
        m_cursor[size] = '\0';
        const std::string_view kept(m_cursor, size);
        m_cursor += size + 1;
        m_free -= size + 1;
        return kept;
    }

private:
    // Taken in steps, so that little of what is taken stays unused.
    static constexpr size_t kStep = size_t(64) << 10;
    void Grow(size_t atLeast)
    {
        if (!m_regions)
            throw EInternalError("TTextStore: no storage to keep texts in");
        const size_t bytes = std::max(kStep, atLeast);
        m_cursor = static_cast<char *>(m_regions->Take(bytes, 1));
        m_free = bytes;
    }

    TReadRegions *m_regions = nullptr;
    char *m_cursor = nullptr;
    size_t m_free = 0;
};

/** The items one chunk made, their texts, and where they register. */
template <class Item> struct TChunk
{
    struct Registration
    {
        TRelationShip *List;
        Item *Member;
        int32_t *Slot; // where Member keeps its place in List
    };
    TTextStore Texts;
    TItemBlock<Item> Items;
    std::vector<std::vector<Registration>> Registrations; // by the thread that files them
    int64_t Lines = 0;
    // A line that failed to read: its number in the chunk and what went wrong.
    int64_t FailedLine = 0;
    std::optional<TBadInteger> BadInteger;
    std::exception_ptr Error;
    // Anything else (out of memory): the block is given up.
    std::exception_ptr Fatal;

    bool Failed() const { return BadInteger || Error; }
    void DrawFrom(TReadRegions &regions)
    {
        Texts.DrawFrom(regions);
        Items.DrawFrom(regions);
    }
    void DeleteItems()
    {
        Items.Clear();
        Registrations.clear();
    }
};

/** Which thread fills a list: any fixed choice works, as long as one thread fills each list. */
inline size_t FilerOf(const TRelationShip *list, size_t filers)
{
    return (reinterpret_cast<uintptr_t>(list) >> 4) % filers;
}

/**
 * Reads records off lines until the lines end or one fails: parse(firstLine, lines, texts)
 * answers the record of one item (taking further lines when a record spans several) or raises;
 * the item is made from pool and record in the chunk's block. A record's texts may refer to bytes
 * parse keeps in texts.
 */
template <class Item, class Lines, class Parse>
void ReadChunk(TPoolItemList &pool, Lines &lines, Parse &parse, size_t filers, TChunk<Item> &out)
{
    out.Registrations.resize(filers);
    out.Items.Expect(lines.Expected());
    try {
        while (auto line = lines.Next()) {
            Item *made = out.Items.Make(&pool, parse(*line, lines, out.Texts), TReadInBatch {});
            made->ForEachOwnerList([&](TRelationShip &list) {
                int32_t *slot = made->RegistrationSlot(list);
                if (!slot)
                    throw EInternalError("TRelationShip: item cannot register in this list");
                out.Registrations[FilerOf(&list, filers)].push_back({ &list, made, slot });
            });
        }
    } catch (const TBadInteger &bad) {
        out.BadInteger = bad;
        out.FailedLine = lines.Count();
    } catch (const EBrixError &) {
        out.Error = std::current_exception();
        out.FailedLine = lines.Count();
    } catch (...) {
        out.Fatal = std::current_exception();
    }
    out.Lines = lines.Count();
}

/**
 * Adds the items of chunks that hold consecutive records to the pool in order, up to the first
 * failure, registers them, and raises that failure. It runs in three steps, so that a block's
 * items can join the pool while the next block is parsed: the constructor decides what is kept
 * and makes room in the pool; the tasks place the items and fill the lists, side by side; Finish
 * leaves the items to the pool and raises what went wrong.
 */
template <class Item> class TCommit
{
public:
    /** Raises at once when a chunk gave up (out of memory): no item of any chunk is kept. */
    TCommit(TPoolItemList &pool, std::vector<TChunk<Item>> &chunks)
        : m_pool(pool)
        , m_chunks(chunks)
    {
        for (auto &chunk : chunks) {
            if (chunk.Fatal) {
                for (auto &each : chunks)
                    each.DeleteItems();
                std::rethrow_exception(chunk.Fatal);
            }
        }
        m_kept = chunks.size();
        for (size_t c = 0; c < chunks.size(); ++c) {
            if (chunks[c].Failed()) {
                m_kept = c + 1;
                break;
            }
        }
        for (size_t c = m_kept; c < chunks.size(); ++c)
            chunks[c].DeleteItems();
        m_first.assign(m_kept + 1, 0);
        for (size_t c = 0; c < m_kept; ++c)
            m_first[c + 1] = m_first[c] + static_cast<int32_t>(chunks[c].Items.Count());
        m_filers = m_kept ? chunks[0].Registrations.size() : 0;
        m_errors.resize(TaskCount());
        m_batch = pool.BeginRead(m_first[m_kept]);
    }
    TCommit(const TCommit &) = delete;
    TCommit &operator=(const TCommit &) = delete;

    /** Whether a line failed: the read ends with these items. */
    bool Stops() const { return m_kept > 0 && m_chunks[m_kept - 1].Failed(); }
    size_t TaskCount() const { return std::max(m_kept, m_filers); }
    /** Task k places the items of chunk k and fills the lists that filer k fills. */
    void RunTask(size_t k)
    {
        try {
            if (k < m_kept) {
                const auto &items = m_chunks[k].Items;
                for (size_t i = 0; i < items.Count(); ++i)
                    m_pool.Place(m_batch, m_first[k] + static_cast<int32_t>(i), items[i]);
            }
            if (k < m_filers) {
                // The lists and items lie all over memory: fetch some steps ahead.
                constexpr size_t ahead = 8;
                for (size_t c = 0; c < m_kept; ++c) {
                    const auto &regs = m_chunks[c].Registrations[k];
                    for (size_t i = 0; i < regs.size(); ++i) {
                        if (i + ahead < regs.size()) {
                            __builtin_prefetch(regs[i + ahead].List, 1);
                            __builtin_prefetch(regs[i + ahead].Slot, 1);
                        }
                        regs[i].List->Add(regs[i].Member, regs[i].Slot);
                    }
                }
            }
        } catch (...) {
            m_errors[k] = std::current_exception();
        }
    }
    /** linesBefore counts the file's lines before the first chunk. */
    void Finish(const std::string &path, int64_t linesBefore)
    {
        const int32_t total = m_first[m_kept];
        for (size_t c = 0; c < m_kept; ++c)
            m_chunks[c].Items.Release();
        m_pool.EndRead(m_batch, total);
        for (const auto &error : m_errors) {
            if (error)
                std::rethrow_exception(error);
        }
        if (!Stops())
            return;
        const auto &failed = m_chunks[m_kept - 1];
        int64_t line = linesBefore + failed.FailedLine;
        for (size_t c = 0; c + 1 < m_kept; ++c)
            line += m_chunks[c].Lines;
        if (failed.BadInteger)
            throw BadIntegerError(*failed.BadInteger, path, line);
        RethrowAt(failed.Error, path, line);
    }

private:
    TPoolItemList &m_pool;
    std::vector<TChunk<Item>> &m_chunks;
    size_t m_kept = 0;
    size_t m_filers = 0;
    std::vector<int32_t> m_first; // the first item of each kept chunk, among the batch's
    TPoolItemList::TReadBatch m_batch;
    std::vector<std::exception_ptr> m_errors;
};

/** All three steps of TCommit, here and now. */
template <class Item>
void Commit(TPoolItemList &pool, std::vector<TChunk<Item>> &chunks, const std::string &path,
    int64_t linesBefore)
{
    TCommit<Item> commit(pool, chunks);
    RunInParallel(commit.TaskCount(), [&](size_t k) { commit.RunTask(k); });
    commit.Finish(path, linesBefore);
}

/**
 * Makes room in the pool for the items of the whole file, judged by the first block's, so that
 * the pool's list does not grow (and copy itself) block after block.
 */
template <class Item>
void ReserveForFile(TPoolItemList &pool, const std::vector<TChunk<Item>> &chunks, size_t blockBytes,
    uintmax_t fileBytes)
{
    size_t made = 0;
    for (const auto &chunk : chunks)
        made += chunk.Items.Count();
    if (made == 0 || blockBytes == 0)
        return;
    const double perByte = double(made) / double(blockBytes);
    const double expected = std::min(double(fileBytes) * perByte * 1.05 + 64.0, 2e9);
    try {
        pool.ReserveForRead(static_cast<int32_t>(expected));
    } catch (const std::bad_alloc &) {
        // Only a head start: the list still grows as the items come.
    }
}

/** The chunks of a block: cut at line ends near equal parts, at most WorkerCount of them. */
std::vector<std::string_view> SplitAtLines(std::string_view block);

/**
 * Reads the rest of the file, from block on, one record per line, into the pool. parse(line,
 * lines, texts) answers the record of a line; it runs on several threads at once and must touch
 * nothing shared.
 *
 * The work overlaps in three ways: while one block's chunks are parsed, the items of the block
 * before join the pool and its lists, and the block after is read from the file.
 */
template <class Item, class Parse>
void ReadLines(TPoolItemList &pool, TBlockReader &blocks, std::optional<std::string_view> block,
    int64_t linesBefore, Parse &&parse)
{
    const size_t filers = WorkerCount();
    TReadRegions regions(pool, blocks.FileBytes());
    std::vector<TChunk<Item>> parsed; // parsed, still to be committed
    size_t parsedBytes = 0; // of the block they were cut from
    int64_t parsedLinesBefore = linesBefore;
    bool reserved = false;
    while (block || !parsed.empty()) {
        std::optional<TCommit<Item>> commit;
        if (!parsed.empty()) {
            if (!reserved && !blocks.ReadIn() && block)
                ReserveForFile(pool, parsed, parsedBytes, blocks.FileBytes());
            reserved = true;
            commit.emplace(pool, parsed);
        }
        // A failed line ends the read: what follows it is not parsed.
        const bool more = block && !(commit && commit->Stops());
        const std::vector<std::string_view> pieces
            = more ? SplitAtLines(*block) : std::vector<std::string_view> {};
        std::vector<TChunk<Item>> chunks(pieces.size());
        const size_t chunkFilers = pieces.size() == 1 ? 1 : filers;
        const bool readAhead = more && !blocks.ReadIn();
        const size_t committers = commit ? commit->TaskCount() : 0;
        std::optional<std::string_view> next;
        std::exception_ptr readError;
        // Task 0 reads ahead, then come the commit's tasks, then one per chunk.
        RunInParallel(1 + committers + pieces.size(), [&](size_t t) {
            if (t == 0) {
                if (!readAhead)
                    return;
                try {
                    next = blocks.NextBlock();
                } catch (...) {
                    readError = std::current_exception();
                }
            } else if (t <= committers) {
                commit->RunTask(t - 1);
            } else {
                const size_t c = t - 1 - committers;
                chunks[c].DrawFrom(regions);
                TLines lines(pieces[c]);
                ReadChunk(pool, lines, parse, chunkFilers, chunks[c]);
            }
        });
        if (commit)
            commit->Finish(blocks.Path(), parsedLinesBefore);
        commit.reset();
        parsedLinesBefore = linesBefore;
        for (const auto &chunk : chunks)
            linesBefore += chunk.Lines;
        if (readError) {
            // What was read before the failing read is kept.
            Commit(pool, chunks, blocks.Path(), parsedLinesBefore);
            std::rethrow_exception(readError);
        }
        parsed = std::move(chunks);
        parsedBytes = more ? block->size() : 0;
        block = !more ? std::nullopt : readAhead ? next : blocks.NextBlock();
    }
}

/** Reads the whole file on this thread, for records that may span lines. */
template <class Item, class Parse>
void ReadRecords(TPoolItemList &pool, TLineReader &lines, const std::string &path, Parse &&parse)
{
    TReadRegions regions(pool, lines.FileBytes());
    std::vector<TChunk<Item>> chunks(1);
    chunks[0].DrawFrom(regions);
    ReadChunk(pool, lines, parse, 1, chunks[0]);
    Commit(pool, chunks, path, 0);
}

} // namespace DataFileReader
