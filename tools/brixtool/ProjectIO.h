#pragma once

#include "model/Container.h"
#include "model/ProjectFile.h"

#include <string>

/** Opens a project as the program does: the data files, then the Grid key. */
inline void openProject(TContainer &project, const std::string &path)
{
    project.Open(path);
    project.ShowGrid = ProjectFile::ReadShowGrid(path);
    project.FileName = path;
}

/** Saves as the program's Save does: the six data files and the project file's keys at once. */
inline void saveProject(TContainer &project, const std::string &path)
{
    project.Save(path, "7.0");
}
