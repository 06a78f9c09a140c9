#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

/** The data files whose lines carry a caption, and so an order to sort by. */
enum class TStoredFile
{
    Attachments,
    Notes,
    Sheets,
};

/**
 * The stored index of each caption in one data file: the index at the start of the last line
 * that carries the caption. It is the item's place in the file at the last save, so it gives the
 * order in which saved items were created.
 */
class TStoredOrder
{
public:
    /** 0 for a caption the file does not hold (an item created since the save). */
    int32_t IndexOf(const std::string &caption) const
    {
        auto found = m_indexes.find(caption);
        return found == m_indexes.end() ? 0 : found->second;
    }
    size_t Size() const { return m_indexes.size(); }

    /** Reads the lines of a data file's bytes (the sheet file's first line is its header). */
    static TStoredOrder Parse(std::string_view bytes, TStoredFile file);
    /**
     * Reads the data file of that kind of the project at projectPath (file-system bytes), or
     * its recovered copy. Raises EInOutError with the system's reason when it cannot be read.
     */
    static TStoredOrder Read(const std::string &projectPath, TStoredFile file);
    /** The path Read reads. */
    static std::string PathOf(const std::string &projectPath, TStoredFile file);

private:
    std::unordered_map<std::string, int32_t> m_indexes;
};
