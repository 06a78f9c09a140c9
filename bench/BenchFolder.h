#pragma once

// A folder of the benchmarks' own under the system's temporary folder, removed at the end.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Folder
{
    std::filesystem::path path;
    Folder()
    {
        std::string pattern
            = (std::filesystem::temp_directory_path() / "brix-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
    }
    ~Folder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string &name) const { return (path / name).string(); }
};

/** The one folder of this benchmark program. */
[[maybe_unused]] Folder &folder()
{
    static Folder f;
    return f;
}

/**
 * Runs save(path) in a child process, so that this one starts small, and waits for it. The files
 * are written back to the disk first, as a project saved earlier is: otherwise the system writes
 * them out while they are being read.
 */
template <typename Save>
[[maybe_unused]] std::string savedByChild(const std::string &path, Save save)
{
    const pid_t child = fork();
    if (child == 0) {
        save(path);
        std::_Exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)
        || WEXITSTATUS(status) != 0)
        std::abort();
    sync();
    return path;
}

} // namespace
