#pragma once

#include <QList>

class QWidget;
class TContainer;
class TSheetItem;

/**
 * The main window's services the navigator calls. The main window implements it (the navigator
 * sits below the main window and cannot include it); tests use a fake.
 */
class TNavigatorHost
{
public:
    virtual ~TNavigatorHost() = default;

    /** Redraws every sheet window whose sheet still exists and closes the others. */
    virtual void SyncSheetWindows() = 0;
    /** Whether a sheet window shows the sheet. */
    virtual bool IsSheetOpen(const TSheetItem *sheet) = 0;
    /**
     * Creates a sheet window owned by owner, opens it on (project, sheet) and shows it as an MDI
     * child; returns the MDI child. Raises a std::exception when the window cannot be made.
     */
    virtual QWidget *OpenSheetWindow(QWidget *owner, TContainer *project, TSheetItem *sheet) = 0;
    /** The main window's Fit to screen command. */
    virtual void FitToScreen() = 0;
    /** Suspends (true) or resumes (false) drawing of the main window. */
    virtual void SetDrawingSuspended(bool suspended) = 0;
    /** The MDI children in child order; their windowTitle() is the caption. */
    virtual QList<QWidget *> MdiChildren() = 0;
    virtual void BringToFront(QWidget *child) = 0;
    /** Closes every sheet window. */
    virtual void CloseSheetWindows() = 0;
};
