#pragma once

#include "exchange/JsonCanvas.h"

#include <QString>

#include <string>

class TContainer;
class TSheetItem;

/**
 * A sheet to and from JSON Canvas.
 *
 * Export: every note placed on the sheet is a node at its place and box: a text node whose text
 * is the caption as a Markdown heading and the note text as Markdown, a file node for a picture
 * note without text, a group node labelled with the sheet an aggregation note stands for. Each
 * attachment is a file or link node right of its note, joined to it by an edge; each link drawn
 * between two placed notes is an edge labelled with its relation type.
 *
 * Import: the canvas becomes a new last sheet, added as one step of the project's history. Text
 * nodes become notes (the first heading, else the first line, is the caption), file nodes notes
 * with a file attachment (showing the picture of an image file), link nodes notes with a
 * web-address attachment, group nodes notes captioned with their label (only a strip along the
 * group's top when it holds other nodes: links are drawn beneath notes, and a box around the
 * group's notes would hide the links among them); edges become links of a relation type named
 * after their label ("relates to" without one). Places are shifted so that
 * the smallest coordinates are 0.
 */
namespace CanvasExchange {

/** The relation type of edges without a label. */
inline constexpr const char *UnlabelledRelation = "relates to";

/** The sheet of the project as a canvas. */
JsonCanvas::Document exportSheet(TContainer &project, TSheetItem *sheet);
/** Writes the sheet to path as a whole (a failure leaves no partial file); throws on failure. */
void exportFile(TContainer &project, TSheetItem *sheet, const QString &path);

/**
 * Adds the canvas to the project as a new last sheet captioned caption, as one undoable step
 * "Import Canvas"; relative file names are taken from folder. Returns the new sheet. A canvas
 * wider or higher than a sheet can be throws JsonCanvas::FormatError, and nothing is added.
 */
TSheetItem *importCanvas(TContainer &project, const JsonCanvas::Document &canvas,
    const std::string &caption, const QString &folder);
/**
 * Reads the canvas file and imports it as a sheet named after the file. A file that cannot be
 * read or is not a canvas throws (JsonCanvas::FormatError for the latter) before anything is
 * added.
 */
TSheetItem *importFile(TContainer &project, const QString &path);

/** The sheet chosen by a script: its 0-based place in the sheet list, or its caption. */
TSheetItem *findSheet(const TContainer &project, const QString &placeOrCaption);

/** Note text (RTF) as Markdown, through Qt's Markdown writer; empty for an empty text. */
QString markdownOf(std::string_view rtf);
/** Markdown as a note text (RTF), through Qt's Markdown reader; empty for blank Markdown. */
std::string rtfOf(const QString &markdown);

} // namespace CanvasExchange
