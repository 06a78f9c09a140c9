#pragma once

#include <functional>
#include <string>
#include <vector>

/**
 * Replaces a set of files all at once or not at all, across kills and power cuts.
 *
 * For every file F (followed through symbolic links to the file they point at, so that a link
 * stays a link):
 *   1. the new bytes are written to "F.saving" and flushed to the disk;
 *   2. the old F, when there is one, gets a second name "F.before-save" (a hard link, or a copy
 *      where the file system has none), and the folders are flushed;
 *   3. a journal naming every F, and whether it existed, is written to "J.saving", flushed and
 *      renamed to J: from this moment on the save counts as made;
 *   4. every "F.saving" is renamed to F, and the folders are flushed;
 *   5. J is removed, then every "F.before-save".
 * When a replace in step 4 fails, the journal is switched (written anew, atomically) to "undo",
 * every F already replaced gets its old bytes back from "F.before-save", and the journal goes.
 *
 * Recover, run before a project is read, finds what an interrupted commit left: a journal that
 * says "finish" has its remaining renames done (and, should one of them fail, is undone as
 * above); one that says "undo" is undone; without a journal, leftover "F.saving" and
 * "F.before-save" files are removed, since F is then whole, old or new.
 */
namespace SaveCommit {

struct TFile
{
    /** Where the file goes; a symbolic link is followed. */
    std::string Target;
    /** Writes the new bytes to the given path, raising EInOutError when that fails. */
    std::function<void(const std::string &path)> Write;
};

/** For tests: points where a commit stops or fails on purpose. */
struct TFaults
{
    /** The commit stops dead after this many steps, as if killed there; 0: never. */
    int StopAfterStep = 0;
    /** The replace with this number (1 for the first) fails as a refused rename; 0: none. */
    int FailReplace = 0;
};
TFaults &Faults();

/** What a stop of TFaults raises; nothing catches it on the way out, as nothing runs after a kill.
 */
struct TStopped
{
};

inline constexpr const char *NewSuffix = ".saving";
inline constexpr const char *OldSuffix = ".before-save";

/**
 * Writes the files and replaces them all at once, with the journal at journalPath. Raises
 * EInOutError naming the file and the cause when anything fails; the old files are then in place.
 */
void Commit(const std::string &journalPath, const std::vector<TFile> &files);

/**
 * Finishes or undoes a commit interrupted at journalPath and removes what it left beside the
 * given targets. Raises EInOutError when a journal is there and cannot be carried out.
 */
void Recover(const std::string &journalPath, const std::vector<std::string> &targets);

/** The file a symbolic link finally points at (the path itself for anything else). */
std::string FollowLinks(const std::string &path);

} // namespace SaveCommit
