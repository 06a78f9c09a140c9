/*
 * Builds a lookup from caption to stored index out of one of a project's data files. Read resolves
 * the path through PathOf, loads the whole file as bytes and hands them to Parse, which touches no
 * file itself and can be given bytes from elsewhere.
 */
#include "model/StoredOrder.h"

#include "model/Errors.h"
#include "model/SaveLoad.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

std::string_view suffixOf(TStoredFile file)
{
    switch (file) {
    case TStoredFile::Attachments:
        return SaveLoad::AttachmentsSuffix;
    case TStoredFile::Notes:
        return SaveLoad::NotesSuffix;
    case TStoredFile::Sheets:
        break;
    }
    return SaveLoad::SheetsSuffix;
}

} // namespace

TStoredOrder TStoredOrder::Parse(std::string_view bytes, TStoredFile file)
{
    TStoredOrder order;
    // The attachment file has the note's index between the index and the caption.
    const size_t captionField = file == TStoredFile::Attachments ? 2 : 1;
    bool skip = file == TStoredFile::Sheets;
    size_t lineStart = 0;
    while (lineStart < bytes.size()) {
        size_t lineEnd = bytes.find('\n', lineStart);
        if (lineEnd == std::string_view::npos)
            lineEnd = bytes.size();
        std::string_view line = bytes.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        if (skip) {
            skip = false;
            continue;
        }
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::string_view fields[3];
        size_t count = 0;
        size_t start = 0;
        // Splitting stops once the caption field is filled, so fields never overflows its three
        // entries. In a notes line "7", separator, "Draft", separator and more text, the loop ends
        // with "7" and "Draft".
        while (count <= captionField) {
            const size_t end = line.find('\xFF', start);
            fields[count++] = line.substr(start, end == std::string_view::npos ? end : end - start);
            if (end == std::string_view::npos)
                break;
            start = end + 1;
        }
        // Drops lines with too few separators; an empty line yields one empty field and ends here
        // too.
        if (count <= captionField)
            continue;
        // The caption runs to the next separator or to the end of the line.
        int32_t index = 0;
        // When no number can be read, index keeps its 0, the same answer IndexOf gives for an
        // unknown caption.
        std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), index);
        // Assignment rather than insertion lets a later line replace an earlier one with the same
        // caption.
        order.m_indexes[std::string(fields[captionField])] = index;
    }
    return order;
}

std::string TStoredOrder::PathOf(const std::string &projectPath, TStoredFile file)
{
    return SaveLoad::ResolveExisting(SaveLoad::DataFilePath(projectPath, suffixOf(file)));
}

TStoredOrder TStoredOrder::Read(const std::string &projectPath, TStoredFile file)
{
    const std::string path = PathOf(projectPath, file);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw EInOutError(std::strerror(errno));
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw EInOutError(std::strerror(errno));
    return Parse(bytes, file);
}
