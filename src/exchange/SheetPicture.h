#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QPainter;
class TContainer;
class TNoteItem;
class TSheetItem;

/**
 * A sheet drawn as its window draws it (the paint area outlined in the sheet's colour, then the
 * sheet view), to a PNG picture or to SVG and PDF documents, the whole sheet or a part of it.
 * PNG pictures are drawn in bands, so that a long export reports its progress and can stop.
 */
namespace SheetPicture {

enum class Format
{
    Png,
    Svg,
    Pdf
};

/** A PNG larger than this on a side is refused: it would not fit in memory or most viewers. */
inline constexpr int MaxPngSide = 16384;

struct Options
{
    Format format = Format::Png;
    /** Percent; SVG and PDF are drawn at 100 (one sheet unit is one point). */
    int32_t zoom = 100;
    /** The part of the sheet in sheet units; empty: the whole sheet. */
    QRect part;
    /** As the window's "Show All Relations". */
    bool showAllRelations = true;
};

/** Called with the work done of total; answering false stops the export. */
using Progress = std::function<bool(int done, int total)>;

/** The picture's pixels (points for SVG and PDF) for the options. */
QRect deviceArea(const TSheetItem *sheet, const Options &options);

/**
 * Draws the paint area's pixels in area (device pixels of the whole zoomed sheet) onto the
 * painter at its origin, with the notes in selected shown selected.
 */
void paint(QPainter &painter, TContainer &project, TSheetItem *sheet, int32_t zoom,
    const QRect &area, bool showAllRelations, const std::vector<TNoteItem *> &selected = {});

/**
 * Writes the picture to path as a whole or not at all. Returns false when progress stopped it
 * (nothing is written then); throws std::runtime_error with a message for the user when the
 * picture is too large or cannot be written.
 */
bool write(TContainer &project, TSheetItem *sheet, const Options &options, const QString &path,
    const Progress &progress = {});

/** The format a file name's extension asks for: png, svg or pdf, case-insensitively. */
bool formatOfSuffix(const QString &path, Format &format);

} // namespace SheetPicture
