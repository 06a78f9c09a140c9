#pragma once

#include <QString>

/**
 * The faces the stored projects and the program's own windows name are Windows faces ("MS Sans
 * Serif", "Arial", "Times New Roman", "Courier New" ...). Where one is not installed, its text is
 * drawn in an installed face of the same metrics (Liberation), so that note layout and line
 * breaks stay as they were; fontconfig does this for some faces but sends "MS Sans Serif" to a
 * wider face. The boxes that name a font show the face really used.
 */
namespace Fonts {

/** Registers the metric-compatible faces with Qt's font matching; once per process. */
void InstallSubstitutes();

/** The family text in face is really drawn in. */
QString UsedFamily(const QString &face);

/** Whether face is installed or stands for an installed metric-compatible one. */
bool Available(const QString &face);

/**
 * The face of new notes' text: stored when it is available, else the face the program's
 * windows use ("MS Sans Serif", drawn in its metric-compatible face), as really used.
 */
QString NoteFace(const QString &stored);

} // namespace Fonts
