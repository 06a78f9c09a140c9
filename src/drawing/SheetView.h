#pragma once

#include "drawing/LinkDrawBot.h"
#include "drawing/NoteDrawBot.h"
#include "drawing/QivSpline.h"
#include "drawing/View.h"

#include <cstdint>
#include <memory>
#include <vector>

class TLinkItem;
class TLinkPool;
class TNoteItem;
class TPosItem;
class TPosPool;
class TSheetIndex;
class TSheetItem;
class TVCanvas;

/**
 * One sheet of the open project on one virtual canvas: paints it in a fixed order (links, then
 * aggregation links, then notes, then the highlighted link on top), keeps the sheet window's
 * selection and highlighted link, and answers the window's hit tests. Point arguments are device
 * pixels of the paint area; it reads the project and never changes it.
 *
 * A repaint or hit test costs what is on the sheet: it walks the sheet's own positions and the
 * links of the notes placed there, in the order of the project's pools.
 */
class TSheetView : public TView
{
public:
    TSheetView(TContainer *project, TSheetItem *sheet, TVCanvas *canvas);
    ~TSheetView() override;

    void Paint();

    /** The notes of the selection, in the order they were selected. */
    std::vector<TNoteItem *> SelectedNotes() const;
    bool IsSelected(const TNoteItem *note) const;
    void SelectNote(TNoteItem *note);
    void ClearSelection() { Selection.clear(); }
    void HighlightLink(TLinkItem *link);
    void ClearHighlight() { HighlightedLink = nullptr; }
    /** Adds the placed notes whose top-left corner lies in the half-open rectangle. */
    void SelectInRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

    /** The first note in position order whose full box holds the point. */
    TNoteItem *NoteAt(int32_t x, int32_t y) const;
    /** The first visible link in pool order whose curve passes within three device pixels. */
    TLinkItem *LinkAt(int32_t x, int32_t y) const;
    /** 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right, 4 none. */
    int32_t CornerAt(int32_t x, int32_t y) const;
    /** The handle of the highlighted link under the point: 0 to-note end, 1 from-note end, 2 none.
     */
    int32_t HandleAt(int32_t x, int32_t y) const;
    /** Drops selected positions no longer on the sheet and a highlight no longer in the project. */
    void PruneSelection();

    std::vector<TPosItem *> Selection;
    TLinkItem *HighlightedLink = nullptr;
    TSheetItem *Sheet;
    TVCanvas *Canvas;
    std::unique_ptr<TNoteDrawBot> NoteBot;
    std::unique_ptr<TLinkDrawBot> LinkBot;
    std::unique_ptr<TAggLinkDrawBot> AggBot;
    bool ShowAllRelations = true;

private:
    TPosPool *PositionPool() const;
    TLinkPool *LinkPool() const;
    /** The sheet's positions in position-pool order. */
    std::vector<TPosItem *> SheetPositions() const;
    bool SkipsLink(TLinkItem *link) const;
    TPosItem *FirstPositionOf(TNoteItem *note) const;
    /** The rule for one link; a link known to be visible skips that test. */
    void DrawLink(TLinkItem *link);
    struct TVisibleLink
    {
        TLinkItem *Link;
        const TNoteBox *From; // the from-note's box on the sheet
        const TNoteBox *To;
    };
    /** Every link whose two notes are placed on the sheet, in no particular order. */
    std::vector<TVisibleLink> GatherVisibleLinks(const TSheetIndex &index) const;
};
