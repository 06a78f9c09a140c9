#pragma once

#include <QString>
#include <map>

class QWidget;
class TContainer;

/**
 * The spreadsheet export: the project's attachments, notes, sheets and the notes of each sheet,
 * written as an .xlsx workbook and handed to the desktop's default spreadsheet application.
 *
 * The workbook goes beside the project file and is named after it ("Ideas.brx" gives
 * "Ideas.xlsx"). The first export of a project in a run shows a save chooser preset to that name,
 * so the user can put it elsewhere; later exports of the same project write to the place chosen
 * without asking. The main window makes one for the whole run.
 */
class TQivToExcl
{
public:
    /**
     * Exports project under title (the main window's). Returns the workbook written, or an empty
     * string when the user cancelled the chooser or the workbook could not be written (which has
     * been reported). When no application opens it, a message says where it was written.
     */
    QString Button1Click(QWidget *parent, const TContainer &project, const QString &title);

    /** Where the workbook of a project file goes unless the user chose another place. */
    static QString DefaultPath(const QString &projectFile);

private:
    /** The place chosen for each project file (absolute paths). */
    std::map<QString, QString> m_chosen;
};
