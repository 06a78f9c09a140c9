#pragma once

#include "drawing/LinkDrawBot.h"
#include "drawing/NoteDrawBot.h"
#include "drawing/QivSpline.h"
#include "drawing/SheetIndex.h"
#include "drawing/View.h"
#include "model/DataStructures.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class TLinkItem;
class TLinkPool;
class TNoteItem;
class TPosItem;
class TPoolItem;
class TPosPool;
class TRelationItem;
class TSheetItem;
class TVCanvas;

/**
 * One sheet of the open project on one virtual canvas: paints it in a fixed order (links, then
 * aggregation links, then notes, then the highlighted link on top), keeps the sheet window's
 * selection and highlighted link, and answers the window's hit tests. Point arguments are device
 * pixels of the paint area; it reads the project and never changes it.
 *
 * A repaint or hit test costs what is on the sheet: it walks the sheet's own positions and the
 * links of the notes placed there, in the order of the project's pools. What it derives from
 * them (boxes, visible links and their curves' bounds) is kept between calls while the pools'
 * generations, and the sheet, stay the same.
 */
class TSheetView : public TView
{
    struct TSheetCache;

public:
    TSheetView(TContainer *project, TSheetItem *sheet, TVCanvas *canvas);
    ~TSheetView() override;

    void Paint();

    /** A canvas and bots of its own, for painting a part of the sheet on another thread. */
    struct TPainters
    {
        TVCanvas *Canvas;
        TNoteDrawBot *NoteBot;
        TLinkDrawBot *LinkBot;
        TAggLinkDrawBot *AggBot;
    };
    /**
     * Gets ready for PaintPart: prunes the selection and derives the sheet, so that parts
     * painted on several threads at once only read the view and the project.
     */
    void PrepareParts();
    /**
     * What Paint draws within the canvas's clip, on the given canvas with the given bots; the
     * view's own bots are left alone. Safe on several threads at once after PrepareParts, as long
     * as neither the view nor the project changes meanwhile.
     */
    void PaintPart(const TPainters &painters) const;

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

    /**
     * What a paint draws besides the selection and the highlight: the project's pools as they
     * stand, the zoom and the view's own setting. Two paints with equal keys, selections and
     * highlights draw the same pixels, so a window can repaint only where the marks moved.
     */
    struct TPaintKey
    {
        const TSheetItem *Sheet = nullptr;
        const void *Pools[5] = {};
        uint64_t Generations[5] = {};
        int32_t Zoom = 0;
        bool ShowAllRelations = true;
        bool operator==(const TPaintKey &) const = default;
    };
    TPaintKey PaintKey() const;
    /**
     * Rectangles in sheet units outside which a paint with the given selection and highlight
     * and one with the current ones draw the same: the boxes of the notes whose marks come or go
     * and the areas of the links that gain or lose the highlight (LinkAreas).
     */
    std::vector<TRect> ChangedAreas(
        const std::vector<TPosItem *> &selection, TLinkItem *highlight, int32_t piece) const;
    /**
     * Rectangles in sheet units that together hold everything drawn for the link here, with or
     * without its highlight: curve, start mark, label and handles, the curve and the handle lines
     * cut into pieces of at most piece units each way, so that a long link is not one large box.
     * None when the link is not drawn here.
     */
    std::vector<TRect> LinkAreas(TLinkItem *link, int32_t piece) const;

    /**
     * What a paint drew from the project, kept by whoever holds the image so that a later change
     * of the project can be told apart into the areas it touches. Holds no item it reads again:
     * the items may be changed or gone by the time it is compared.
     */
    struct TDrawn
    {
        std::shared_ptr<const TSheetCache> Cache;
        TPaintKey Key;
        TColor SheetColor = 0;
        int32_t SheetWidth = 0;
        int32_t SheetHeight = 0;
        /** The captions of the relation types the links were labelled with. */
        std::vector<std::pair<const TRelationItem *, std::string>> Captions;
    };
    /** The sheet as a paint now draws it. */
    TDrawn Drawn() const;
    /**
     * Rectangles in sheet units outside which a paint of the project as it was (before, with
     * the highlight it had then) and one of the project now draw the same, selection and
     * highlight left as they are now: the old and new reach of every note and link drawn
     * differently, or no longer, or newly. False when the change is best drawn afresh: another
     * zoom, sheet size or colour, a change of the order in which unchanged items overlap, or a
     * sheet that shows aggregation links.
     */
    bool ProjectChangedAreas(
        const TDrawn &before, TLinkItem *beforeHighlight, std::vector<TRect> &areas) const;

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
    bool SkipsLink(TLinkItem *link) const;
    TPosItem *FirstPositionOf(TNoteItem *note) const;
    /** The rule for one link; a link known to be visible skips that test. */
    void DrawLink(TLinkItem *link, TLinkDrawBot &bot) const;
    struct TVisibleLink
    {
        TLinkItem *Link;
        const TNoteBox *From; // the from-note's box on the sheet
        const TNoteBox *To;
    };
    /** Every link whose two notes are placed on the sheet, in no particular order. */
    std::vector<TVisibleLink> GatherVisibleLinks(const TSheetIndex &index) const;

    /** What the kept data was derived from; any change in the pools bumps a generation. */
    struct TCacheKey
    {
        const TSheetItem *Sheet = nullptr;
        const void *Pools[4] = {};
        uint64_t Generations[4] = {};
        bool operator==(const TCacheKey &) const = default;
    };
    struct TPlacement
    {
        TPosItem *Position;
        /** The note's entry: its box at its last position here, and whether it is placed. */
        const TSheetIndex::Entry *Entry;
        /** This position's corner and the note's size, as the hit test reads them. */
        int32_t X;
        int32_t Y;
        int32_t Width;
        int32_t Height;
    };
    /** A curve's drawn points, and their boxes in runs of ten pieces. */
    using TPoints = std::array<TPoint, 151>;
    static constexpr size_t PieceCount = 10;
    struct TKeptCurve
    {
        TPoints Points;
        /** A long link crosses the boxes of most small areas, its pieces only a few. */
        std::array<TCurveBounds, PieceCount> Pieces;
        /** Where the start mark's box begins, and the curve's middle that carries the label. */
        TPoint StartMark;
        TVertex Middle;
    };
    /**
     * Something kept of one item, made by the first paint that needs it. Parts painted on
     * several threads may make it at once: the first one offered stays, the others are dropped.
     */
    template <class T> class TKeptSlot
    {
    public:
        TKeptSlot() = default;
        // Moved only while the cache is built, on one thread.
        TKeptSlot(TKeptSlot &&other) noexcept
            : m_kept(other.m_kept.exchange(nullptr))
        { }
        TKeptSlot &operator=(TKeptSlot &&) = delete;
        ~TKeptSlot() { delete m_kept.load(); }
        const T *Get() const { return m_kept.load(std::memory_order_acquire); }
        /** Takes what the other slot kept, which then keeps nothing; only while no paint runs. */
        void TakeFrom(TKeptSlot &other) { delete m_kept.exchange(other.m_kept.exchange(nullptr)); }
        const T &Offer(std::unique_ptr<T> made) const
        {
            T *expected = nullptr;
            if (m_kept.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel))
                return *made.release();
            return *expected;
        }

    private:
        mutable std::atomic<T *> m_kept { nullptr };
    };
    struct TCurve
    {
        TLinkItem *Link;
        const TNoteBox *From;
        const TNoteBox *To;
        TCurveBounds Bounds;
        /** Its points and pieces, once a paint needed them; kept with the rest. */
        TKeptSlot<TKeptCurve> Kept;
        int32_t LineWidth;
        TRelationItem *Relation;
        /** The link was made on this sheet. */
        bool OnSheet;
        /** The link's fields as the curve was built from them. */
        TLink Data;
    };
    /** What a note's drawing reads besides its box. */
    struct TNoteLook
    {
        std::string Caption;
        std::string PictureFile;
        std::string LogoFile;
        TColor Color = 0;
        int32_t LogoCell = 0;
        int32_t Links = 0;
        bool operator==(const TNoteLook &) const = default;
    };
    /** The sheet as derived from the project, in the pools' orders. */
    struct TSheetCache
    {
        TCacheKey Key;
        std::unique_ptr<TSheetIndex> Index;
        /** One per position of the sheet, in position-pool order. */
        std::vector<TPlacement> Placements;
        /** The positions of the sheet whose note is an aggregation note, in pool order. */
        std::vector<TPosItem *> AggregationPositions;
        /** The visible links in link-pool order. */
        std::vector<TCurve> Curves;
        /** The sheet's positions by address, for looking up a selection. */
        std::vector<const TPoolItem *> SortedPositions;
        /** One per entry of the index, in its order. */
        std::vector<TNoteLook> Looks;
        /** An aggregation note is placed on the sheet. */
        bool PlacedAggregation = false;
    };
    /**
     * The notes' caption lines at one zoom and font, one slot per entry of the cache's index,
     * each laid out by the first paint that draws the note: captions are laid out once per zoom,
     * not at every paint.
     */
    struct TCaptionTable
    {
        /** The project as the cache the slots belong to was derived from. */
        TCacheKey Key;
        /** That cache, whose index entries the slots follow. */
        std::shared_ptr<const TSheetCache> Cache;
        int32_t Zoom = 0;
        TCanvasFont Font;
        std::vector<TKeptSlot<TCaptionLayout>> Slots;
    };
    /** The rectangles a curve of the cache may draw into, its handles included when asked. */
    void AddCurveAreas(const TCurve &c, const TKeptCurve *kept, const std::string &label,
        bool handles, std::vector<TRect> &areas) const;
    TCacheKey CurrentKey() const;
    /** The curve's points and pieces, worked out the first time a paint asks. */
    const TKeptCurve &KeptOf(const TCurve &c) const;
    /** The kept data, rebuilt first when the project changed. */
    const TSheetCache &Cache() const;
    /** Hands the points of the curves that did not change from the old cache to the new. */
    static void KeepCurvesOf(TSheetCache &old, TSheetCache &cache);
    mutable std::shared_ptr<TSheetCache> m_cache;
    std::unique_ptr<TCaptionTable> m_captions;
};
