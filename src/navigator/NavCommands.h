#pragma once

#include <QString>

class QMimeData;
class TContainer;
class TNavForm;
class TNavigatorHost;
class TNavTreeNode;
class TSheetItem;

/**
 * The navigator's commands on the selected node: new sheet, note and attachment, open, delete,
 * rename, drops on nodes and the two sorts. Every change they make to the project is one step
 * of its history, named as the Edit menu shows it; the tree follows the project through the
 * change notices.
 */
class TNavCommands
{
public:
    TNavCommands(TNavForm &form, TNavigatorHost *host);

    void NewSheet();
    void NewNote();
    void NewAttachment();
    void OpenSelected();
    void ChangeName();
    void Delete();
    void DeleteSelected();
    /** A caption edited in place: the item is renamed, which renames its nodes. */
    void Rename(TNavTreeNode *node, const QString &text);
    bool AcceptsDrop(const QMimeData *data, TNavTreeNode *target) const;
    void DropOn(const QMimeData *data, TNavTreeNode *target);
    void SortAlphabetically(const QString &group);
    void SortChronologically(const QString &group, int mode);

private:
    TContainer *Project() const;
    /**
     * Opens a window on the sheet and fits it to the screen; answers false when the host could
     * not make it. Internal errors go on to the caller.
     */
    bool OpenWindow(TSheetItem *sheet, bool toFront);
    /** OpenWindow with the main window's drawing suspended; the memory message on failure. */
    void OpenSuspended(TSheetItem *sheet, bool toFront);

    TNavForm &m_form;
    TNavigatorHost *m_host;
};
