#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>

/**
 * IL_Nav, the 16 x 16 icon set shared by the navigator tree and its tool bar, the search result
 * tree and the property windows' lists. Drawn in code so that it needs no image files.
 */
namespace NavIcons {

enum Index
{
    Project = 0,
    Sheet = 1, // also an aggregation note and the "Sheets" group
    Note = 2, // also the "Notes" group
    Attachment = 3, // also the "Attachments" group
    PlacedNote = 4, // a note placed on the sheet it is listed under
    ShowProperties = 5,
    HideProperties = 6,
    Relation = 7,
    OpenSheet = 8,
    Link = 9,
    Folder = 10,
    WebAddress = 11,
    HelpPage = 12,
};

inline constexpr int Count = 13;

/** The image at index, or a null pixmap outside 0..Count-1. */
QPixmap Image(int index);
/** All Count images as icons, in index order. */
const QList<QIcon> &Icons();
/** The icon at index, or a null icon outside 0..Count-1. */
QIcon Icon(int index);

} // namespace NavIcons
