#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

/**
 * A fresh folder under the system's temporary folder, removed with everything in it. Saving a
 * project enters its folder, so the working directory is put back first.
 */
class TempFolder
{
public:
    TempFolder()
        : m_cwd(std::filesystem::current_path())
    {
        std::random_device rd;
        m_path = std::filesystem::temp_directory_path()
            / ("brix-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::current_path(m_cwd, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    /** The folder's path joined with name, as a string. */
    std::string operator/(const std::string &name) const { return (m_path / name).string(); }
    const std::filesystem::path &path() const { return m_path; }

private:
    std::filesystem::path m_cwd;
    std::filesystem::path m_path;
};

inline std::string readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}
