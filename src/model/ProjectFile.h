#pragma once

#include <string>
#include <vector>

/**
 * A Windows INI file: "[Section]" lines and "Key=Value" lines. Sections and keys match without
 * regard to letter case; writing a key keeps every other line of the file as it was.
 */
class TIniFile
{
public:
    /** Reads the file when it exists; a missing file is an empty one. */
    explicit TIniFile(std::string path);

    std::string ReadString(
        const std::string &section, const std::string &key, const std::string &defaultValue) const;
    void WriteString(const std::string &section, const std::string &key, const std::string &value);
    /** Writes the lines back with CR LF; raises EInOutError when that fails. */
    void UpdateFile() const;

private:
    int FindSection(const std::string &section) const;
    int FindKey(int sectionLine, const std::string &key) const;

    std::string m_path;
    std::vector<std::string> m_lines;
};

/** The project file's keys: [Brix] Version and [DEFAULTS] Grid. */
namespace ProjectFile {

/** Grid is "Yes" when the key is absent; ShowGrid is true exactly for "Yes". */
bool ReadShowGrid(const std::string &projectPath);
/** Writes Version and Grid ("No"), keeping the file's other keys. */
void WriteKeys(const std::string &projectPath, const std::string &version);
/** The file as the data export writes it, from scratch. */
void WriteFresh(const std::string &projectPath, const std::string &version);

} // namespace ProjectFile
