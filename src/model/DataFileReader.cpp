/*
 * Turns the bytes of a data file into lines and fields, and supplies the threads and memory that
 * the header's templates parse with. TBlockReader cuts the file at line feeds, SplitAtLines cuts a
 * block into chunks, TLines walks the lines of a chunk, and TFieldReader takes numbers off a line.
 * A bad number is raised without its position; the file name and line are added later, once the
 * lines of the chunks before it have been counted. TReadRegions locks itself because chunks draw
 * from it side by side, while a block reader has no lock and must be used by one thread at a time.
 * The tuning is shared and unguarded too, so change it only while no read is running.
 */
#include "model/DataFileReader.h"

#include "model/WorkerPool.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace DataFileReader {

TTuning &Tuning()
{
    static TTuning tuning;
    return tuning;
}

unsigned WorkerCount()
{
    // A value set in the tuning is taken as it is, even above 32; only the processor count is
    // clamped.
    if (Tuning().Workers)
        return Tuning().Workers;
    // hardware_concurrency may answer 0 when the count is unknown; the lower bound turns that into
    // one worker, so callers can divide by the result.
    return std::clamp(std::thread::hardware_concurrency(), 1u, 32u);
}

void RunInParallel(size_t count, const std::function<void(size_t)> &task)
{
    if (!Tuning().OnThisThread) {
        TWorkerPool::Shared().Run(count, task);
        return;
    }
    // As the pool does: every task runs, and the first error is raised once all have ended.
    std::exception_ptr first;
    for (size_t k = 0; k < count; ++k) {
        try {
            task(k);
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

namespace {

/** " (file, line n)": where on a line of a file something went wrong. */
std::string placeOf(const std::string &path, int64_t line)
{
    const auto slash = path.find_last_of('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    return " (" + file + ", line " + std::to_string(line) + ")";
}

} // namespace

std::string QuotedField(std::string_view field, size_t size)
{
    std::string quoted;
    for (const char c : field.substr(0, kQuotedBytes)) {
        if (c == '\0')
            quoted += "\\0"; // a NUL would end the text wherever it is shown
        else
            quoted += c;
    }
    // The size comes separately because the field may already be cut: Int passes on 40 bytes of a
    // 100-byte field, and only the size of 100 tells that "..." is due.
    if (size > kQuotedBytes)
        quoted += "...";
    return quoted;
}

EConvertError BadIntegerError(const TBadInteger &bad, const std::string &path, int64_t line)
{
    return EConvertError("'" + QuotedField(bad.Field, bad.Size) + "' is not a valid integer value"
        + placeOf(path, line));
}

void RethrowAt(std::exception_ptr error, const std::string &path, int64_t line)
{
    // An exception_ptr does not show its type, so the error is thrown here and caught by kind. A
    // kind without a handler below leaves unchanged, without the place. The pointer must not be
    // null.
    try {
        std::rethrow_exception(error);
    } catch (const EIndexOutOfRange &e) {
        throw EIndexOutOfRange(e.what() + placeOf(path, line));
    } catch (const EConvertError &e) {
        throw EConvertError(e.what() + placeOf(path, line));
    } catch (const EInOutError &e) {
        throw EInOutError(e.what() + placeOf(path, line));
    } catch (const EInternalError &e) {
        throw EInternalError(e.what() + placeOf(path, line));
    }
}

// ---- blocks ---------------------------------------------------------------------------------

TBlockReader::TBlockReader(const std::string &path)
    : m_path(path)
{
    // Opened without waiting, so that a pipe with no writer does not block; anything but a
    // regular file (a pipe, a device that never ends, a folder) is refused at once.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw EInOutError("Cannot open file \"" + path + "\". " + std::strerror(errno));
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw EInOutError("Cannot open file \"" + path + "\". Not a regular file");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // From here the stream owns the descriptor, and fclose closes both. The failure paths close it
    // themselves, since no destructor runs for a constructor that throws.
    m_file = ::fdopen(fd, "rb");
    if (!m_file) {
        // Saved first, because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        throw EInOutError("Cannot open file \"" + path + "\". " + std::strerror(error));
    }
    // Large blocks for large files, but no megabytes for a file of a few lines.
    const uintmax_t size = static_cast<uintmax_t>(st.st_size);
    // At least 1, so that the upper bound of the clamp below is not under its lower one.
    const uintmax_t largest = std::max<size_t>(Tuning().BlockBytes, 1);
    m_fileBytes = size;
    // The extra byte lets the first Fill meet the end of a small file: 100 bytes get a buffer of
    // 101, fread delivers 100, the next call delivers 0, and m_eof is set without a second block.
    m_blockBytes = static_cast<size_t>(std::clamp<uintmax_t>(size + 1, 1, largest));
}

TBlockReader::~TBlockReader()
{
    std::fclose(m_file);
}

// Appends at m_end and keeps what the buffer already holds, so NextBlock can call it repeatedly
// until a line is complete.
void TBlockReader::Fill()
{
    std::vector<char> &buffer = m_buffers[m_current];
    if (m_end == buffer.size())
        buffer.resize(std::max(m_blockBytes, buffer.size() * 2)); // a line longer than a block
    // Only the new bytes are searched for byte 26 below; the carried ones were searched when they
    // were read.
    const size_t from = m_end;
    while (m_end < buffer.size()) {
        const size_t got = std::fread(buffer.data() + m_end, 1, buffer.size() - m_end, m_file);
        if (got == 0) {
            if (std::ferror(m_file))
                throw EInOutError("Cannot read file \"" + m_path + "\". " + std::strerror(errno));
            m_eof = true;
            break;
        }
        m_end += got;
    }
    if (const void *eof = std::memchr(buffer.data() + from, '\x1A', m_end - from)) {
        // The first byte 26 becomes the end: it and what follows are cut off, and m_eof prevents
        // further reading.
        m_end = static_cast<size_t>(static_cast<const char *>(eof) - buffer.data());
        m_eof = true;
    }
}

std::optional<std::string_view> TBlockReader::NextBlock()
{
    // Once the end is read in, the buffers no longer swap; the remainder goes out as one last
    // block, and the call after that finds nothing.
    if (!m_eof) {
        // What is left of the current buffer starts the other one, which is then filled.
        std::vector<char> &from = m_buffers[m_current];
        std::vector<char> &to = m_buffers[1 - m_current];
        const size_t carry = m_end - m_start;
        // One byte more than the carry leaves Fill room to read. Resizing may move this buffer,
        // which ends the life of the block handed out from it two calls ago.
        if (to.size() < std::max(m_blockBytes, carry + 1))
            to.resize(std::max(m_blockBytes, carry + 1));
        if (carry)
            std::memcpy(to.data(), from.data() + m_start, carry);
        m_current = 1 - m_current;
        m_start = 0;
        m_end = carry;
        Fill();
        // A line longer than the buffer has no line feed yet; each further Fill doubles the buffer
        // until one turns up or the file ends.
        while (!m_eof
            && std::string_view(m_buffers[m_current].data(), m_end).rfind('\n')
                == std::string_view::npos)
            Fill();
    }
    const std::string_view rest(m_buffers[m_current].data() + m_start, m_end - m_start);
    if (rest.empty())
        return std::nullopt;
    // With "ab\ncd" read and more to come, "ab\n" is handed out and "cd" is carried over; at the
    // end of the file all five bytes go out.
    const size_t lf = m_eof ? rest.size() - 1 : rest.rfind('\n');
    m_start += lf + 1;
    return rest.substr(0, lf + 1);
}

// ---- regions ------------------------------------------------------------------------------

namespace {

// Regions this large or larger are laid out in the system's large pages.
constexpr size_t kLargePage = size_t(2) << 20;

} // namespace

// A file of 1 MiB gets regions of 4 MiB; the clamp keeps the size between 64 KiB and 32 MiB.
TReadRegions::TReadRegions(TPoolItemList &pool, uintmax_t fileBytes)
    : m_pool(pool)
    // The items and texts of a file take about two to four times its bytes.
    , m_regionBytes(static_cast<size_t>(
          std::clamp<uintmax_t>(fileBytes * 4, uintmax_t(64) << 10, uintmax_t(32) << 20)))
{ }

void *TReadRegions::Take(size_t bytes, size_t alignment)
{
    std::lock_guard lock(m_mutex);
    // For alignment 8 and an address that leaves 3, the pad is 5; the outer remainder turns a pad
    // of 8 into 0 when the address is already aligned.
    size_t pad = (alignment - reinterpret_cast<uintptr_t>(m_cursor) % alignment) % alignment;
    // When the request does not fit, the tail of the old region is left unused. A request larger
    // than the usual region gets one of its own size.
    if (!m_cursor || pad + bytes > m_left) {
        NewRegion(std::max(bytes, m_regionBytes));
        // A new region starts at a multiple of 64 or more, so no padding is needed for the
        // alignments Take allows.
        pad = 0;
    }
    void *taken = m_cursor + pad;
    m_cursor += pad + bytes;
    m_left -= pad + bytes;
    return taken;
}

// Call with m_mutex held: it replaces the cursor and the count of bytes left.
void TReadRegions::NewRegion(size_t bytes)
{
    const size_t alignment = bytes >= 2 * kLargePage ? kLargePage : 64;
    // Rounds up to whole alignment units: 100 bytes at 64 become 128.
    bytes = (bytes + alignment - 1) / alignment * alignment;
    void *region = ::operator new(bytes, std::align_val_t(alignment));
    try {
        // The pool owns the region once this returns. If it throws, the region is freed here, and
        // the cursor still points into the previous one.
        m_pool.AdoptBlock(region, alignment);
    } catch (...) {
        ::operator delete(region, std::align_val_t(alignment));
        throw;
    }
#ifdef __linux__
    if (alignment == kLargePage)
        madvise(region, bytes, MADV_HUGEPAGE); // only a hint: without it the pages are small
#endif
    m_cursor = static_cast<char *>(region);
    m_left = bytes;
}

// ---- lines ----------------------------------------------------------------------------------

std::optional<std::string_view> TLines::Next()
{
    if (m_rest.empty())
        return std::nullopt;
    const size_t lf = m_rest.find('\n');
    const bool ended = lf != std::string_view::npos;
    std::string_view line = m_rest.substr(0, lf);
    m_rest.remove_prefix(ended ? lf + 1 : m_rest.size());
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    // Rare case: "a\rb" is copied without its CR into m_scratch, which the next such line
    // overwrites. Other lines are views of the block itself.
    if (line.find('\r') != std::string_view::npos) {
        m_scratch.clear();
        for (const char c : line) {
            if (c != '\r')
                m_scratch.push_back(c);
        }
        line = m_scratch;
    }
    // What follows the last line break is a line only when it holds something.
    if (!ended && line.empty())
        return std::nullopt;
    // Counted before returning, so Count is the number, from 1, of the line just handed out;
    // ReadChunk reports a failed line by it.
    ++m_count;
    return line;
}

// Counts line feeds plus one for an unended last line, so "a\nb\n" answers 3 for two lines.
size_t TLines::Expected() const
{
    size_t count = 1;
    const char *p = m_rest.data();
    const char *end = p + m_rest.size();
    while (const void *lf = std::memchr(p, '\n', static_cast<size_t>(end - p))) {
        ++count;
        p = static_cast<const char *>(lf) + 1;
    }
    return count;
}

std::optional<std::string_view> TLineReader::Next()
{
    for (;;) {
        if (auto line = m_lines.Next())
            return line;
        auto block = m_blocks.NextBlock();
        if (!block)
            return std::nullopt;
        // The finished block's count must be added before m_lines is replaced, or line numbers
        // would start again with each block.
        m_before += m_lines.Count();
        m_lines = TLines(*block);
    }
}

std::vector<std::string_view> SplitAtLines(std::string_view block)
{
    const size_t chunkBytes = std::max<size_t>(Tuning().ChunkBytes, 1);
    // A block of 1 MiB in chunks of 256 KiB makes four parts, or fewer when there are fewer
    // workers.
    const size_t parts = std::clamp<size_t>(block.size() / chunkBytes, 1, WorkerCount());
    std::vector<std::string_view> chunks;
    chunks.reserve(parts);
    size_t from = 0;
    for (size_t k = 1; k <= parts && from < block.size(); ++k) {
        size_t to = block.size();
        if (k < parts) {
            // For 100 bytes in 4 parts, the cuts fall after the first line feed at or beyond 25,
            // 50 and 75. Starting no earlier than from matters when a long line has run past the
            // next mark: every chunk still gets at least one whole line.
            const size_t lf = block.find('\n', std::max(from, block.size() / parts * k));
            to = lf == std::string_view::npos ? block.size() : lf + 1;
        }
        chunks.push_back(block.substr(from, to - from));
        from = to;
    }
    // An empty block still answers one, empty, chunk.
    if (chunks.empty())
        chunks.push_back(block);
    return chunks;
}

// ---- fields ---------------------------------------------------------------------------------

int32_t TFieldReader::Int(std::string_view field)
{
    const char *p = field.data();
    const char *end = p + field.size();
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+'))
        ++p;
    bool valid = p != end;
    uint64_t value = 0;
    for (; p != end && valid; ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - unsigned('0');
        valid = digit <= 9;
        value = value * 10 + digit;
        // Stopping just above INT32_MAX + 1 keeps value from overflowing, however many digits
        // follow.
        valid = valid && value <= uint64_t(INT32_MAX) + 1;
    }
    // 2147483648 passes only with a minus sign. An empty field or a lone sign was already marked
    // invalid before the loop.
    if (valid && (negative || value <= uint64_t(INT32_MAX)))
        return negative ? static_cast<int32_t>(-static_cast<int64_t>(value))
                        : static_cast<int32_t>(value);
    // Only the start is kept: a bad field can be as long as the file.
    throw TBadInteger { std::string(field.substr(0, kQuotedBytes)), field.size() };
}

int32_t TFieldReader::NextInt()
{
    // Most fields are a few digits and a separator: read those in place, and leave everything
    // else, with its errors, to Int.
    const char *start = m_rest.data();
    const char *end = start + m_rest.size();
    const char *p = start;
    const bool negative = p != end && *p == '-';
    if (negative)
        ++p;
    const char *digits = p;
    uint32_t value = 0;
    // Nine digits reach at most 999999999, which fits an int32_t, so this path needs no range
    // check.
    for (; p != end && p - digits < 9; ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - unsigned('0');
        if (digit > 9)
            break;
        value = value * 10 + digit;
    }
    // m_rest is still untouched, so NextField starts at the same field. A number with no separator
    // after it ends up as an empty field and raises TBadInteger; RestInt is the call for the last
    // field of a line.
    if (p == digits || p == end || *p != '\xFF')
        return Int(NextField());
    m_rest.remove_prefix(static_cast<size_t>(p + 1 - start));
    return negative ? -static_cast<int32_t>(value) : static_cast<int32_t>(value);
}

} // namespace DataFileReader
