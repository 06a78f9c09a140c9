#pragma once

// A folder of the benchmarks' own under the system's temporary folder, removed at the end.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>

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

} // namespace
