#pragma once

#include <string>
#include <string_view>

class TContainerSearch;

/** Export of notes and attachments only: the sheets, positions and links files stay empty. */
inline constexpr std::string_view ExportSmall = "ExSmall";
/** Export of sheets, notes, positions, links and attachments. */
inline constexpr std::string_view ExportBig = "ExBig";

/**
 * Writes the result of a search of the given kind as a new, self-contained project at target (a
 * path without extension): target + ".brx", the six data files target + "_Sht.dat" and so on,
 * and the export's working files "_shtX.dat", "_xNot1.dat", "_notX.dat", "_lnk1.dat" and
 * "_lnk2.dat" beside them.
 *
 * Sheets, notes and attachments are the search's matches for the pools the kind searches and all
 * items of the others; a mode other than ExportBig exports like ExportSmall. Every reference is
 * renumbered for the new files; of notes with equal captions only the first is written, and what
 * refers to a note or sheet that was not written is left out, attachments included. The search's
 * filters are cleared at the end whether or not the export completed. The files replace those
 * already at target all at once, as a save does: a file that cannot be written raises EInOutError
 * and leaves the earlier files whole, and a commit cut short is finished or undone by the next
 * export or open. A target naming the open project's own files (the same folder and name, letter
 * case aside) raises EInOutError before anything is written: the export would replace the saved
 * project with a part of it.
 */
void ExportResults(TContainerSearch &engine, const std::string &kind, const std::string &mode,
    const std::string &target);
