#pragma once

class QWidget;

/**
 * The main window's services that property windows need. The main window implements it and
 * installs it once with TPropertyFrm::SetHost; without a host the calls are skipped, which is what
 * tests of a lone window want.
 */
class TPropertyHost
{
public:
    virtual ~TPropertyHost() = default;
    /** Redraws every sheet window whose sheet still exists and closes the others. */
    virtual void SyncSheetWindows() = 0;
    /** The main window, above which floating property windows stay. */
    virtual QWidget *MainWindow() = 0;
    virtual int MainClientHeight() = 0;
    /** The height of the main window's tool bar row. */
    virtual int MainToolBarHeight() = 0;
};
