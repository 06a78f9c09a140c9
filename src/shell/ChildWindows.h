#pragma once

class TContainer;
class TPoolItem;
class TSheetItem;
class QWidget;

/**
 * What the main window needs from its MDI children. The navigator and the sheet windows implement
 * these next to QWidget; the main window finds them among its children with dynamic_cast, so this
 * header is all the window folders share with the shell.
 */

/** The navigator: the project tree with its property panel. */
class TNavigatorWindow
{
public:
    virtual ~TNavigatorWindow() = default;
    virtual void SetProject(TContainer *project) = 0;
    /** Gives a new item its node (item may be null); syncSheets also repaints the sheets. */
    virtual void Refresh(TPoolItem *item, bool syncSheets) = 0;
    /** Writes the visible property page back into its item. */
    virtual void CommitProperties() = 0;
    /** The navigator's New Sheet command. */
    virtual void NewSheet() = 0;
    virtual bool PropertiesShown() const = 0;
    virtual void btn_togglepropClick() = 0;
    virtual void SetTreePanelClientWidth(int width) = 0;
};

/** A sheet window: one sheet drawn at a zoom. */
class TSheetWindow
{
public:
    virtual ~TSheetWindow() = default;
    virtual TSheetItem *Sheet() const = 0;
    virtual void Redraw(bool notify) = 0;
    virtual void ZoomIn() = 0;
    virtual void ZoomOut() = 0;
    virtual void SetZoom(int percent) = 0;
};
