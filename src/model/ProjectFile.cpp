/*
 * Edits an INI file as a list of raw lines: the constructor splits the file once, and each read or
 * write of a key searches those lines anew, first for the section header, then for the key beneath
 * it. Changes stay in memory until the text is rebuilt and written out. The ProjectFile functions
 * that read existing keys build a temporary TIniFile per call, so they share no state and always
 * see the file as it is on disk.
 */
#include "model/ProjectFile.h"

#include "model/Errors.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Strips spaces and tabs only; text made of nothing else gives an empty string.
std::string trim(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Folds just A to Z by adding 32 ('A' 65 becomes 'a' 97), whatever the locale, so bytes outside
// ASCII must match exactly.
bool sameName(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower
            = [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// The name runs to the first ']' and is trimmed, so " [ Grid ] x" gives "Grid". Pass null when
// only the yes or no matters; on false the name is left untouched.
bool isSectionLine(const std::string &line, std::string *name)
{
    const std::string t = trim(line);
    if (t.size() < 2 || t.front() != '[')
        return false;
    const auto close = t.find(']');
    if (close == std::string::npos)
        return false;
    if (name)
        *name = trim(t.substr(1, close - 1));
    return true;
}

} // namespace

TIniFile::TIniFile(std::string path)
    : m_path(std::move(path))
{
    std::error_code ec;
    const auto status = std::filesystem::status(m_path, ec);
    if (!std::filesystem::exists(status))
        return;
    // A pipe would never end and a device could give bytes for ever.
    if (!std::filesystem::is_regular_file(status))
        throw EInOutError("Cannot open file \"" + m_path + "\". Not a regular file");
    std::ifstream in(m_path, std::ios::binary);
    if (!in)
        return;
    std::ostringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    size_t start = 0;
    // A closing line break adds no empty line, because start then equals the text size:
    // "a\r\nb\r\n" gives just "a" and "b".
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        m_lines.push_back(line);
        start = end + 1;
    }
}

// With duplicate sections the first one wins, for reads and writes alike.
int TIniFile::FindSection(const std::string &section) const
{
    std::string name;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (isSectionLine(m_lines[i], &name) && sameName(name, section))
            return static_cast<int>(i);
    }
    return -1;
}

// Expects a valid header index, so callers rule out -1 first. The search ends at the next header,
// which keeps an equal key of another section from matching.
int TIniFile::FindKey(int sectionLine, const std::string &key) const
{
    for (size_t i = static_cast<size_t>(sectionLine) + 1; i < m_lines.size(); ++i) {
        const std::string &line = m_lines[i];
        if (isSectionLine(line, nullptr))
            break;
        const auto eq = line.find('=');
        if (eq != std::string::npos && sameName(trim(line.substr(0, eq)), key))
            return static_cast<int>(i);
    }
    return -1;
}

std::string TIniFile::ReadString(
    const std::string &section, const std::string &key, const std::string &defaultValue) const
{
    const int s = FindSection(section);
    if (s < 0)
        return defaultValue;
    const int k = FindKey(s, key);
    if (k < 0)
        return defaultValue;
    const std::string &line = m_lines[static_cast<size_t>(k)];
    // FindKey only returns lines that hold '='. The split is at the first one, so "A=b=c" reads as
    // "b=c".
    return trim(line.substr(line.find('=') + 1));
}

void TIniFile::WriteString(
    const std::string &section, const std::string &key, const std::string &value)
{
    const std::string entry = key + "=" + value;
    const int s = FindSection(section);
    if (s < 0) {
        m_lines.push_back("[" + section + "]");
        m_lines.push_back(entry);
        return;
    }
    const int k = FindKey(s, key);
    if (k >= 0) {
        // The whole line is replaced, so the caller's spelling of the key and no spaces around '='
        // take over.
        m_lines[static_cast<size_t>(k)] = entry;
        return;
    }
    // After the section's last key, before any blank lines that separate it from the next.
    size_t at = static_cast<size_t>(s) + 1;
    // For "[A]", "X=1", "", "[B]" the position moves from 1 to 2 at "X=1" and the blank line
    // leaves it there, so the entry lands right below "X=1". In a section without keys it stays
    // just under the header.
    size_t end = at;
    while (end < m_lines.size() && !isSectionLine(m_lines[end], nullptr)) {
        if (!trim(m_lines[end]).empty())
            at = end + 1;
        ++end;
    }
    m_lines.insert(m_lines.begin() + static_cast<long>(at), entry);
}

std::string TIniFile::Text() const
{
    std::string text;
    for (const std::string &line : m_lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void TIniFile::UpdateFile() const
{
    ProjectFile::WriteText(m_path, Text());
}

namespace ProjectFile {

void WriteText(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw EInOutError("Cannot create file \"" + path + "\". " + std::strerror(errno));
    out << text;
    // Buffered bytes may fail only when they are pushed out; flushing here makes that show in the
    // check below, where the destructor would swallow it.
    out.flush();
    if (!out)
        throw EInOutError("Cannot write file \"" + path + "\". " + std::strerror(errno));
}

// Changes only the copy in memory. For a missing file the result equals what WriteFresh writes.
std::string KeysText(const std::string &projectPath, const std::string &version)
{
    TIniFile ini(projectPath);
    ini.WriteString("Brix", "Version", version);
    ini.WriteString("DEFAULTS", "Grid", "No");
    return ini.Text();
}

bool ReadShowGrid(const std::string &projectPath)
{
    // The value is compared with case, unlike the key: "yes" gives false.
    return TIniFile(projectPath).ReadString("DEFAULTS", "Grid", "Yes") == "Yes";
}

void WriteKeys(const std::string &projectPath, const std::string &version)
{
    WriteText(projectPath, KeysText(projectPath, version));
}

void WriteFresh(const std::string &projectPath, const std::string &version)
{
    WriteText(projectPath, "[Brix]\r\nVersion=" + version + "\r\n[DEFAULTS]\r\nGrid=No\r\n");
}

} // namespace ProjectFile
