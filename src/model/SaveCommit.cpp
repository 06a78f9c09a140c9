// Replacing a project's files all at once: new files beside the old ones, a journal that marks
// the switch, and a recovery that finishes or undoes a switch a kill or a power cut interrupted.
#include "model/SaveCommit.h"

#include "model/Errors.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace SaveCommit {

TFaults &Faults()
{
    static TFaults faults;
    return faults;
}

std::string FollowLinks(const std::string &path)
{
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) { // as many as the system follows
        std::error_code ec;
        if (!fs::is_symlink(at, ec))
            return at;
        const fs::path target = fs::read_symlink(at, ec);
        if (ec)
            return at;
        at = target.is_absolute() ? target.string()
                                  : (fs::path(at).parent_path() / target).string();
    }
    return at;
}

namespace {

constexpr const char *kJournalHeader = "Brix save journal";
constexpr const char *kFinish = "finish";
constexpr const char *kUndo = "undo";

[[noreturn]] void fail(const char *what, const std::string &path, int error)
{
    throw EInOutError(std::string(what) + " \"" + path + "\". " + std::strerror(error));
}

std::string folderOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool present(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

void removeFile(const std::string &path)
{
    ::unlink(path.c_str()); // what is not there need not go
}

/** Flushes a file's or a folder's contents to the disk; answers errno, 0 when done. */
int flush(const std::string &path, bool folder)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return errno;
    int error = 0;
    // Some file systems cannot flush a folder; their renames are as safe as they get.
    if (::fsync(fd) != 0 && !(folder && (errno == EINVAL || errno == ENOTSUP)))
        error = errno;
    ::close(fd);
    return error;
}

/** Writes bytes to a new file at path and flushes it; answers errno, 0 when done. */
int writeFlushed(const std::string &path, const std::string &bytes)
{
    removeFile(path);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    size_t done = 0;
    int error = 0;
    while (done < bytes.size() && !error) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno != EINTR)
            error = errno;
        else if (n > 0)
            done += static_cast<size_t>(n);
    }
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    return error;
}

/** A copy of from at to, flushed; answers errno, 0 when done. */
int copyFlushed(const std::string &from, const std::string &to)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    removeFile(to);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    int error = 0;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            break;
        }
        for (ssize_t put = 0; put < got && !error;) {
            const ssize_t n = ::write(out, buffer + put, static_cast<size_t>(got - put));
            if (n < 0 && errno != EINTR)
                error = errno;
            else if (n > 0)
                put += n;
        }
        if (error)
            break;
    }
    if (!error && ::fsync(out) != 0)
        error = errno;
    if (::close(out) != 0 && !error)
        error = errno;
    ::close(in);
    return error;
}

struct TEntry
{
    std::string Target; // links followed
    bool Existed = false;
    std::string New() const { return Target + NewSuffix; }
    std::string Old() const { return Target + OldSuffix; }
};

/** One commit or recovery: counts its steps for the stop of TFaults. */
class TRun
{
public:
    TRun(std::string journal, std::vector<TEntry> entries)
        : m_journal(std::move(journal))
        , m_entries(std::move(entries))
    { }

    void Step()
    {
        if (++m_steps == Faults().StopAfterStep)
            throw TStopped {};
    }

    /** Writes the journal with the mode, atomically, and makes it last. */
    void WriteJournal(const char *mode)
    {
        std::string text = std::string(kJournalHeader) + "\n" + mode + "\n";
        for (const TEntry &e : m_entries)
            text += std::string(e.Existed ? "1 " : "0 ") + e.Target + "\n";
        text += "end\n";
        const std::string written = m_journal + NewSuffix;
        if (const int error = writeFlushed(written, text))
            fail("Cannot write file", written, error);
        Step();
        if (::rename(written.c_str(), m_journal.c_str()) != 0)
            fail("Cannot replace file", m_journal, errno);
        Step();
        if (const int error = flush(folderOf(m_journal), true))
            fail("Cannot write folder", folderOf(m_journal), error);
        Step();
    }

    /** Flushes every folder a file of the commit is in; answers the first error. */
    int FlushFolders() const
    {
        std::set<std::string> folders { folderOf(m_journal) };
        for (const TEntry &e : m_entries)
            folders.insert(folderOf(e.Target));
        for (const std::string &folder : folders) {
            if (const int error = flush(folder, true))
                return error;
        }
        return 0;
    }

    /**
     * Removes what the commit made beside the files, before any of them was replaced (a journal
     * in place then only names files that are all old).
     */
    void Discard() const
    {
        for (const TEntry &e : m_entries) {
            removeFile(e.New());
            removeFile(e.Old());
        }
        removeFile(m_journal + NewSuffix);
        removeFile(m_journal);
    }

    /**
     * Renames every new file that is still waiting onto its target. When one cannot be, the
     * commit is undone and the answer is that failure; empty when all went.
     */
    std::string Switch()
    {
        for (const TEntry &e : m_entries) {
            if (!present(e.New()))
                continue; // replaced before an interruption
            int error = 0;
            if (++m_replaces == Faults().FailReplace)
                error = EPERM;
            else if (::rename(e.New().c_str(), e.Target.c_str()) != 0)
                error = errno;
            if (error) {
                const std::string failure
                    = "Cannot replace file \"" + e.Target + "\". " + std::strerror(error);
                try {
                    Undo();
                } catch (const EBrixError &undoing) {
                    throw EInOutError(failure + " " + undoing.what());
                }
                return failure;
            }
            Step();
        }
        // Should the folders not flush, the journal stays: the next open finishes the switch.
        if (FlushFolders() != 0)
            return {};
        Step();
        removeFile(m_journal);
        Step();
        flush(folderOf(m_journal), true);
        Step();
        for (const TEntry &e : m_entries) {
            if (e.Existed) {
                removeFile(e.Old());
                Step();
            }
        }
        return {};
    }

    /** Puts every old file back (a target that did not exist goes again) and drops the journal. */
    void Undo()
    {
        WriteJournal(kUndo);
        for (const TEntry &e : m_entries) {
            // A new file still waiting means its target was never replaced.
            if (present(e.New())) {
                removeFile(e.New());
                removeFile(e.Old());
            } else if (!e.Existed) {
                removeFile(e.Target);
            } else if (present(e.Old())) {
                if (::rename(e.Old().c_str(), e.Target.c_str()) != 0)
                    fail("Cannot restore file", e.Target, errno);
                removeFile(e.Old()); // still there when it was another name of the target
            }
            Step();
        }
        if (const int error = FlushFolders())
            fail("Cannot write folder", folderOf(m_entries.front().Target), error);
        Step();
        removeFile(m_journal);
        Step();
        flush(folderOf(m_journal), true);
        Step();
    }

    const std::vector<TEntry> &Entries() const { return m_entries; }

private:
    std::string m_journal;
    std::vector<TEntry> m_entries;
    int m_steps = 0;
    int m_replaces = 0;
};

/** Reads a journal: its mode and entries; raises EInOutError when it is not one. */
std::vector<TEntry> readJournal(const std::string &journal, std::string &mode)
{
    const int fd = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        fail("Cannot open file", journal, errno);
    std::string text;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size < (1 << 20)) {
        text.resize(static_cast<size_t>(st.st_size));
        const ssize_t got = ::read(fd, text.data(), text.size());
        text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
    ::close(fd);
    std::vector<std::string> lines;
    for (size_t from = 0; from < text.size();) {
        const size_t lf = text.find('\n', from);
        if (lf == std::string::npos)
            break;
        lines.push_back(text.substr(from, lf - from));
        from = lf + 1;
    }
    const bool framed = lines.size() >= 3 && lines.front() == kJournalHeader
        && lines.back() == "end" && (lines[1] == kFinish || lines[1] == kUndo);
    std::vector<TEntry> entries;
    for (size_t i = 2; framed && i + 1 < lines.size(); ++i) {
        const std::string &line = lines[i];
        if (line.size() < 3 || (line[0] != '0' && line[0] != '1') || line[1] != ' ')
            break;
        entries.push_back({ line.substr(2), line[0] == '1' });
    }
    if (!framed || entries.size() != lines.size() - 3 || entries.empty())
        throw EInOutError("Cannot read file \"" + journal + "\". It is not a save journal");
    mode = lines[1];
    return entries;
}

} // namespace

void Commit(const std::string &journalPath, const std::vector<TFile> &files)
{
    // An earlier commit that was interrupted is settled first: its journal is about to go.
    if (present(journalPath))
        Recover(journalPath, {});
    std::vector<TEntry> entries;
    for (const TFile &file : files) {
        TEntry entry { FollowLinks(file.Target), false };
        if (entry.Target.find('\n') != std::string::npos)
            throw EInOutError(
                "Cannot create file \"" + file.Target + "\". Its name holds a line break");
        struct stat st;
        entry.Existed = ::lstat(entry.Target.c_str(), &st) == 0;
        entries.push_back(std::move(entry));
    }
    TRun run(journalPath, entries);
    try {
        for (size_t i = 0; i < files.size(); ++i) {
            const TEntry &e = entries[i];
            removeFile(e.New()); // a leftover, or a link that would lead the write elsewhere
            try {
                files[i].Write(e.New());
            } catch (const std::bad_alloc &) {
                throw EInOutError("Cannot write file \"" + e.Target + "\". Out of memory");
            }
            struct stat st;
            if (e.Existed && ::stat(e.Target.c_str(), &st) == 0)
                ::chmod(e.New().c_str(), st.st_mode & 07777); // the new file as open as the old
            run.Step();
            if (const int error = flush(e.New(), false))
                fail("Cannot write file", e.New(), error);
            run.Step();
        }
        for (const TEntry &e : entries) {
            if (!e.Existed)
                continue;
            // The old file under a second name, to put back should a replace fail.
            removeFile(e.Old());
            if (::link(e.Target.c_str(), e.Old().c_str()) != 0) {
                if (const int error = copyFlushed(e.Target, e.Old()))
                    fail("Cannot replace file", e.Target, error);
            }
            run.Step();
        }
        if (const int error = run.FlushFolders())
            fail("Cannot write folder", folderOf(journalPath), error);
        run.Step();
        run.WriteJournal(kFinish);
    } catch (const TStopped &) {
        throw;
    } catch (...) {
        run.Discard();
        throw;
    }
    const std::string failure = run.Switch();
    if (!failure.empty())
        throw EInOutError(failure);
}

void Recover(const std::string &journalPath, const std::vector<std::string> &targets)
{
    if (present(journalPath)) {
        std::string mode;
        TRun run(journalPath, readJournal(journalPath, mode));
        if (mode == kUndo)
            run.Undo();
        else
            run.Switch(); // a replace that fails now leaves the old project, which opens
    }
    removeFile(journalPath + NewSuffix);
    for (const std::string &target : targets) {
        const std::string file = FollowLinks(target);
        removeFile(file + NewSuffix);
        removeFile(file + OldSuffix);
    }
}

} // namespace SaveCommit
