#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>

/**
 * The program's pictures, drawn in code so that they scale and need no image files: the maker's
 * logo of the start screen and the About box, the 16 x 16 icons of IL_Nav and the tool buttons.
 */
namespace Artwork {

QPixmap OrrelLogo(const QSize &size);

/** The 13 images of IL_Nav: 0 project, 1 sheet, 2 note, 3 attachment, 4 placed note, 5..12. */
QList<QPixmap> NavImages();

enum class Tool
{
    New,
    Open,
    Save,
    Print,
    Exit,
    Import,
    AutoSave,
    Search,
    Tile,
    Cascade,
    FitToScreen,
    Relations,
    NewNote,
    NewSheet,
    ZoomIn,
    ZoomOut,
    Help,
    NoteStack,
    Undo,
    Redo
};
QIcon ToolIcon(Tool tool);

} // namespace Artwork
