#pragma once

#include <QtGlobal>
#include <cstdint>

class QObject;
class TDrawSheet;
class TNoteItem;
class TPoolItem;
class TSheetItem;

/**
 * What a sheet window needs from the main window above it. The main window implements it and
 * hands it to every sheet window it creates; tests use a fake. Keeping it here lets the sheet
 * windows stay below the shell in the layers.
 *
 * The property-window calls have empty defaults: the note and sheet property windows come later,
 * and until a host implements them a double-click on a note simply opens nothing.
 */
class TSheetHost
{
public:
    virtual ~TSheetHost() = default;

    /** Lets every navigator insert a newly created item (nullptr: just bring them up to date). */
    virtual void RefreshNavigators(TPoolItem *item) = 0;
    /** Redraws every sheet window whose sheet still exists (Redraw(false)) and closes the rest. */
    virtual void SyncSheetWindows() = 0;
    /** Writes the navigator's visible property page back into its item. */
    virtual void CommitNavigatorPage() = 0;
    /**
     * Selects entry index of the zoom box ("200%", "100%", "80%", "60%", "40%", "20%" are 0 to
     * 5). Called by a sheet window after it zoomed.
     */
    virtual void SelectZoomEntry(int index) = 0;
    /** The zoom box has no entry for zoom (above 200 %): it shows the percentage itself. */
    virtual void ShowUnlistedZoom(int32_t zoom) { Q_UNUSED(zoom); }
    /**
     * Whether a drag's source window is the navigator or a property window: notes dragged from
     * there are accepted even when they already have a position on the sheet.
     */
    virtual bool IsNavigatorOrPropertyWindow(const QObject *sourceForm) const = 0;

    /** Whether the sheet window's own note property window is visible. */
    virtual bool IsNoteWindowVisible(TDrawSheet *window) const
    {
        Q_UNUSED(window);
        return false;
    }
    /**
     * Shows the note in the sheet window's own note property window, on its first page, staying
     * on top and without blocking.
     */
    virtual void ShowNoteWindow(TDrawSheet *window, TNoteItem *note)
    {
        Q_UNUSED(window);
        Q_UNUSED(note);
    }
    /**
     * A click on a note while the note window is visible: the note window shows it, and the
     * keyboard stays where it is, on the sheet.
     */
    virtual void ShowInNoteWindow(TDrawSheet *window, TNoteItem *note)
    {
        ShowNoteWindow(window, note);
    }
    /**
     * Shows the sheet an aggregation note stands for in the sheet window's own sheet property
     * window, modally, at the left edge below the tool bar.
     */
    virtual void ShowSheetWindow(TDrawSheet *window, TSheetItem *sheet)
    {
        Q_UNUSED(window);
        Q_UNUSED(sheet);
    }
    /** F1 on the sheet: the help page of the context number. */
    virtual void ShowContextHelp(int context) { Q_UNUSED(context); }
};
