#pragma once

class QWidget;
class TContainer;
class TExpDataFrm;
class TSheetItem;

/**
 * What a search window needs from the main window above it. The main window implements it; tests
 * use a fake. Without a host a search window still searches and opens property windows, but
 * opens no drawing windows and no export window.
 */
class TSearchHost
{
public:
    virtual ~TSearchHost() = default;

    /** The main window, above which the search window stays and beside which it is placed. */
    virtual QWidget *MainWindow() = 0;
    /** Whether a sheet window shows the sheet. */
    virtual bool IsSheetOpen(const TSheetItem *sheet) = 0;
    /**
     * Creates a sheet window for owner, opens it on (project, sheet), shows it as the active MDI
     * child and returns that child. Raises a std::exception when the window cannot be made.
     */
    virtual QWidget *OpenSheetWindow(QWidget *owner, TContainer *project, TSheetItem *sheet) = 0;
    /** The main window's Fit to screen command, which follows every new drawing window. */
    virtual void FitToScreen() = 0;
    /** The one export window of the program. */
    virtual TExpDataFrm *ExportWindow() = 0;
};
