#pragma once

#include <string>
#include <string_view>

/**
 * Names and byte-level rules of the project's data files.
 *
 * A project file P has six data files beside it, named from P's folder, P's file name up to its
 * first ".", and a suffix: "_Sht", "_Not", "_Rel", "_Pos", "_Att", "_Lnk", each with ".dat".
 */
namespace SaveLoad {

inline constexpr std::string_view SheetsSuffix = "_Sht";
inline constexpr std::string_view NotesSuffix = "_Not";
inline constexpr std::string_view RelationsSuffix = "_Rel";
inline constexpr std::string_view PositionsSuffix = "_Pos";
inline constexpr std::string_view AttachmentsSuffix = "_Att";
inline constexpr std::string_view LinksSuffix = "_Lnk";

/** The header line of a current-format sheets file. */
inline constexpr std::string_view SheetsHeader = "New0123456789";

/** The folder of a path, ending with "/"; "" for a bare file name. */
std::string FolderOf(const std::string &path);
/** The file name of a path up to, not including, its first ".". */
std::string BaseNameOf(const std::string &path);
/** Folder + base name + suffix + ".dat". */
std::string DataFilePath(const std::string &projectPath, std::string_view suffix);

/**
 * The file to read for a data file path: the path itself when it exists, otherwise the one file in
 * its folder whose name matches without regard to letter case (projects come from Windows); the
 * path unchanged when there is none.
 */
std::string ResolveExisting(const std::string &path);

/**
 * Multi-line texts on disk: CR becomes byte 254, LF is dropped. Byte 255 (the separator) becomes
 * "y" and byte 26 (which ends a data file when read) a space, so no text can break the file.
 */
std::string EncodeText(std::string_view text);
/** Byte 254 becomes CR LF. */
std::string DecodeText(std::string_view text);
/** DecodeText into out, reusing its storage. */
void DecodeTextInto(std::string &out, std::string_view text);
/** The length of what DecodeText gives. */
size_t DecodedSize(std::string_view text);
/** Writes what DecodeText gives to out, which has room for DecodedSize(text) bytes; answers the end. */
char *DecodeTextTo(char *out, std::string_view text);
/**
 * A single-line field as it can be written: a line break (CR, LF or CR LF) becomes one space,
 * byte 255, the field separator, becomes "y" and byte 26, which ends a data file when read, a
 * space, so that no value can break the line format.
 */
std::string SingleLineField(std::string_view text);

} // namespace SaveLoad
