#pragma once

// Files for the fuzz targets: one fresh folder per run, and whole files in and out.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fuzzing {

/** One fresh folder per run, removed at exit. */
inline const std::string &folder()
{
    struct RunFolder
    {
        std::string path;
        RunFolder()
        {
            path = (std::filesystem::temp_directory_path() / "brix-fuzz-XXXXXX").string();
            if (!mkdtemp(path.data()))
                std::abort();
            path += "/";
        }
        ~RunFolder()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const RunFolder run;
    return run.path;
}

inline std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string &path, const uint8_t *data, size_t size)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
}

} // namespace fuzzing
