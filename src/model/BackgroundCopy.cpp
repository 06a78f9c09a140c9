#include "model/BackgroundCopy.h"

#include "model/Container.h"
#include "model/DataFileReader.h"
#include "model/Errors.h"
#include "model/SaveCommit.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

/** A child still at work after this long has hung (a lock another thread held at the fork). */
constexpr unsigned kChildSeconds = 900;

/** Exit codes of the child besides 0. */
constexpr int kFailed = 1;
constexpr int kStopped = 2; // a test's fault stopped the commit, as a kill would

void writeAll(int fd, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

/** Runs in the child: only this thread exists, and nothing of the parent's but memory is used. */
[[noreturn]] void writeCopy(
    TContainer &project, const std::string &path, const std::string &version, int out, pid_t parent)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(kFailed); // the program ended before the line above
    ::setpriority(PRIO_PROCESS, 0, 10);
    std::signal(SIGALRM, SIG_DFL);
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    ::sigprocmask(SIG_UNBLOCK, &alarm, nullptr);
    ::alarm(kChildSeconds);
    DataFileReader::Tuning().OnThisThread = true;
    int code = 0;
    try {
        project.SaveCopy(path, version);
    } catch (const SaveCommit::TStopped &) {
        code = kStopped;
    } catch (const std::exception &error) {
        writeAll(out, error.what());
        code = kFailed;
    } catch (...) {
        writeAll(out, "The copy could not be written.");
        code = kFailed;
    }
    // No exit handlers, no flushing of the parent's buffers, no leak report: only the files.
    ::_exit(code);
}

} // namespace

TBackgroundCopy::~TBackgroundCopy()
{
    Cancel();
}

void TBackgroundCopy::Start(
    TContainer &project, const std::string &path, const std::string &version)
{
    if (Running())
        throw EInternalError("TBackgroundCopy: a copy is under way");
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw EInOutError(std::string("Cannot start the copy. ") + std::strerror(errno));
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        throw EInOutError(std::string("Cannot start the copy. ") + std::strerror(error));
    }
    if (child == 0) {
        ::close(fds[0]);
        writeCopy(project, path, version, fds[1], parent);
    }
    ::close(fds[1]);
    m_child = child;
    m_pipe = fds[0];
}

std::string TBackgroundCopy::Wait()
{
    if (!Running())
        return "No copy is under way.";
    std::string report;
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(m_pipe, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        report.append(buffer, static_cast<size_t>(n));
    }
    ::close(m_pipe);
    m_pipe = -1;
    int status = 0;
    while (::waitpid(m_child, &status, 0) < 0 && errno == EINTR) { }
    m_child = -1;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {};
    if (!report.empty())
        return report;
    if (WIFSIGNALED(status))
        return std::string("The copy was ended by signal ") + std::to_string(WTERMSIG(status))
            + ".";
    return "The copy was not finished.";
}

void TBackgroundCopy::Cancel()
{
    if (!Running())
        return;
    ::kill(m_child, SIGKILL);
    Wait();
}
