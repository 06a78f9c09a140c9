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
    /**
     * Reads the file when it exists; a missing file is an empty one. Anything but a regular file
     * (a folder, a pipe, a device) raises EInOutError.
     */
    explicit TIniFile(std::string path);

    std::string ReadString(
        const std::string &section, const std::string &key, const std::string &defaultValue) const;
    void WriteString(const std::string &section, const std::string &key, const std::string &value);
    /** Writes the lines back with CR LF; raises EInOutError when that fails. */
    void UpdateFile() const;
    /** The lines with CR LF, as UpdateFile writes them. */
    std::string Text() const;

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
/** What WriteKeys would write: the file's lines with Version and Grid set. */
std::string KeysText(const std::string &projectPath, const std::string &version);
/** Creates or overwrites the file with the bytes; raises EInOutError when that fails. */
void WriteText(const std::string &path, const std::string &text);
/** The file as the data export writes it, from scratch. */
void WriteFresh(const std::string &projectPath, const std::string &version);

} // namespace ProjectFile
