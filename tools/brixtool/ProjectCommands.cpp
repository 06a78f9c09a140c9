// brixtool info, resave and import: open, merge and save projects without the program.
#include "Command.h"

#include "ProjectIO.h"

#include <iostream>

namespace {

int info(const std::vector<std::string> &args)
{
    // A wrong count throws here, before any project is opened.
    expectArgs(args, 1);
    TContainer project;
    openProject(project, args[0]);
    std::cout << "sheets: " << project.SheetCount() << '\n'
              << "notes: " << project.NoteCount() << '\n'
              << "positions: " << project.PositionCount() << '\n'
              << "links: " << project.LinkCount() << '\n'
              << "relations: " << project.RelationCount() << '\n'
              << "attachments: " << project.AttachmentCount() << '\n';
    return 0;
}

// openProject() leaves IN in FileName and nothing here changes it before the save, so only the
// path argument sends the result to OUT.
int resave(const std::vector<std::string> &args)
{
    expectArgs(args, 2);
    TContainer project;
    openProject(project, args[0]);
    saveProject(project, args[1]);
    return 0;
}

int import(const std::vector<std::string> &args)
{
    expectArgs(args, 3);
    TContainer project;
    openProject(project, args[0]);
    // ImportBase() is asked of the container after BASE has been opened, so this line has to stay
    // below openProject(). The merge works on the container in memory, and saveProject() is then
    // given OUT's path, not BASE's.
    project.Import(args[1], project.ImportBase());
    saveProject(project, args[2]);
    return 0;
}

// Constructed during static initialisation, so the command is in the list before main() looks for
// it.
const BrixToolRegistration infoCommand({ "info", "PROJECT.brx",
    "Opens the project and prints the number of items of each kind.", info });
const BrixToolRegistration resaveCommand({ "resave", "IN.brx OUT.brx",
    "Opens IN and saves it as OUT, as the program's Save does.", resave });
const BrixToolRegistration importCommand({ "import", "BASE.brx OTHER.brx OUT.brx",
    "Opens BASE, imports OTHER into it and saves the merged project as OUT.", import });

} // namespace
