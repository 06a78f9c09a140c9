#include "drawing/SheetView.h"

#include "drawing/SheetQueries.h"
#include "drawing/VCanvas.h"
#include "model/Pools.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

namespace {

/** Puts items into the order of their pool, unless they already are; drops repeats. */
template <class T> void SortByPool(std::vector<T *> &items, const TPoolItemList &pool)
{
    std::vector<std::pair<int32_t, T *>> keyed;
    keyed.reserve(items.size());
    bool ordered = true;
    for (T *item : items) {
        const int32_t index = pool.IndexOf(item);
        if (!keyed.empty() && index <= keyed.back().first)
            ordered = false;
        keyed.emplace_back(index, item);
    }
    if (ordered)
        return;
    std::sort(
        keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    keyed.erase(std::unique(keyed.begin(), keyed.end(),
                    [](const auto &a, const auto &b) { return a.first == b.first; }),
        keyed.end());
    items.clear();
    for (const auto &entry : keyed)
        items.push_back(entry.second);
}

} // namespace

TSheetView::TSheetView(TContainer *project, TSheetItem *sheet, TVCanvas *canvas)
    : TView(project)
    , Sheet(sheet)
    , Canvas(canvas)
    , NoteBot(std::make_unique<TNoteDrawBot>(canvas))
    , LinkBot(std::make_unique<TLinkDrawBot>(canvas))
    , AggBot(std::make_unique<TAggLinkDrawBot>(canvas))
{
    NoteBot->Sheet = sheet;
}

TSheetView::~TSheetView() = default;

// The sheets pool knows the project's position and link pools, so the view needs nothing more
// than its sheet to reach them.
TPosPool *TSheetView::PositionPool() const
{
    return static_cast<TSheetPool *>(Sheet->Pool())->PositionPool;
}

TLinkPool *TSheetView::LinkPool() const
{
    return static_cast<TSheetPool *>(Sheet->Pool())->LinkPool;
}

std::vector<TPosItem *> TSheetView::SheetPositions() const
{
    std::vector<TPosItem *> positions;
    positions.reserve(static_cast<size_t>(Sheet->PositionCount()));
    Sheet->Positions().ForEach(
        [&](TPoolItem *item) { positions.push_back(static_cast<TPosItem *>(item)); });
    SortByPool(positions, *PositionPool());
    return positions;
}

std::vector<TLinkItem *> TSheetView::VisibleLinks() const
{
    // A visible link starts at a note placed here, so the placed notes' outgoing links hold
    // every one of them.
    std::vector<TLinkItem *> links;
    std::unordered_set<const TNoteItem *> seen;
    Sheet->Positions().ForEach([&](TPoolItem *item) {
        TNoteItem *note = static_cast<TPosItem *>(item)->Note();
        if (!seen.insert(note).second || !note->IsPlacedOn(Sheet))
            return;
        note->LinksOut().ForEach([&](TPoolItem *linkItem) {
            auto *link = static_cast<TLinkItem *>(linkItem);
            if (link->ToNote()->IsPlacedOn(Sheet))
                links.push_back(link);
        });
    });
    SortByPool(links, *LinkPool());
    return links;
}

bool TSheetView::SkipsLink(TLinkItem *link) const
{
    if (!SheetQueries::IsLinkVisibleOn(link, Sheet))
        return true;
    return !ShowAllRelations && !SheetQueries::IsLinkOnSheet(link, Sheet);
}

void TSheetView::DrawLink(TLinkItem *link)
{
    LinkBot->SetFullMode();
    if (SkipsLink(link))
        return;
    LinkBot->Selected = link == HighlightedLink;
    LinkBot->SetLink(link, Sheet);
    LinkBot->Draw();
}

void TSheetView::Paint()
{
    PruneSelection();

    for (TLinkItem *link : VisibleLinks()) {
        if (link != HighlightedLink)
            DrawLink(link);
    }

    const std::vector<TPosItem *> positions = SheetPositions();
    if (ShowAllRelations) {
        AggBot->SetFullMode();
        for (TPosItem *pos : positions) {
            TNoteItem *note = pos->Note();
            if (!note->IsAggregation() || !note->IsPlacedOn(Sheet))
                continue;
            for (TLinkItem *link : SheetQueries::AggregatedLinks(note, Sheet)) {
                AggBot->SetAggregate(note, link, Sheet);
                AggBot->Draw();
            }
        }
    }

    const std::unordered_set<const TPosItem *> selected(Selection.begin(), Selection.end());
    NoteBot->Sheet = Sheet;
    for (TPosItem *pos : positions) {
        NoteBot->SetFullMode();
        NoteBot->Selected = selected.count(pos) != 0;
        NoteBot->Note = pos->Note();
        NoteBot->Draw();
    }

    if (HighlightedLink)
        DrawLink(HighlightedLink);
}

void TSheetView::PruneSelection()
{
    if (!Selection.empty()) {
        // Compared by address only: a selected position may have been deleted meanwhile.
        std::unordered_set<const TPoolItem *> onSheet;
        onSheet.reserve(static_cast<size_t>(Sheet->PositionCount()));
        Sheet->Positions().ForEach([&](TPoolItem *item) { onSheet.insert(item); });
        for (size_t i = Selection.size(); i-- > 0;) {
            if (!onSheet.count(Selection[i]))
                Selection.erase(Selection.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    if (HighlightedLink && !LinkPool()->Contains(HighlightedLink))
        HighlightedLink = nullptr;
}

std::vector<TNoteItem *> TSheetView::SelectedNotes() const
{
    std::vector<TNoteItem *> notes;
    notes.reserve(Selection.size());
    for (const TPosItem *pos : Selection)
        notes.push_back(pos->Note());
    return notes;
}

bool TSheetView::IsSelected(const TNoteItem *note) const
{
    return std::any_of(Selection.begin(), Selection.end(),
        [&](const TPosItem *pos) { return pos->Note() == note; });
}

void TSheetView::SelectNote(TNoteItem *note)
{
    if (!note)
        return;
    // The first of the note's positions on this sheet in pool order.
    TPosItem *first = nullptr;
    int32_t firstIndex = 0;
    const TPosPool *pool = PositionPool();
    note->Positions().ForEach([&](TPoolItem *item) {
        auto *pos = static_cast<TPosItem *>(item);
        if (pos->Sheet() != Sheet)
            return;
        const int32_t index = pool->IndexOf(pos);
        if (!first || index < firstIndex) {
            first = pos;
            firstIndex = index;
        }
    });
    if (first && std::find(Selection.begin(), Selection.end(), first) == Selection.end())
        Selection.push_back(first);
}

void TSheetView::HighlightLink(TLinkItem *link)
{
    if (link && link != HighlightedLink)
        HighlightedLink = link;
}

void TSheetView::SelectInRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    x1 = Canvas->ToSheet(x1);
    y1 = Canvas->ToSheet(y1);
    x2 = Canvas->ToSheet(x2);
    y2 = Canvas->ToSheet(y2);
    for (TPosItem *pos : SheetPositions()) {
        if (x1 <= pos->X() && pos->X() < x2 && y1 <= pos->Y() && pos->Y() < y2
            && pos->Note()->IsPlacedOn(Sheet))
            SelectNote(pos->Note());
    }
}

TNoteItem *TSheetView::NoteAt(int32_t x, int32_t y) const
{
    const int64_t vx = Canvas->ToSheet(x);
    const int64_t vy = Canvas->ToSheet(y);
    for (TPosItem *pos : SheetPositions()) {
        TNoteItem *note = pos->Note();
        if (pos->X() <= vx && vx < int64_t { pos->X() } + note->Width() && pos->Y() <= vy
            && vy < int64_t { pos->Y() } + note->Height() && note->IsPlacedOn(Sheet))
            return note;
    }
    return nullptr;
}

TLinkItem *TSheetView::LinkAt(int32_t x, int32_t y) const
{
    const int32_t vx = Canvas->ToSheet(x);
    const int32_t vy = Canvas->ToSheet(y);
    const int32_t tolerance = Canvas->ToSheet(3);
    TQivSpline spline;
    for (TLinkItem *link : VisibleLinks()) {
        spline.Build(link, Sheet);
        if (spline.NearCurve(vx, vy, tolerance))
            return link;
    }
    return nullptr;
}

int32_t TSheetView::CornerAt(int32_t x, int32_t y) const
{
    TNoteItem *note = NoteAt(x, y);
    if (!note)
        return 4;
    const TPosItem *pos = SheetQueries::PositionOf(note, Sheet);
    const int64_t vx = Canvas->ToSheet(x);
    const int64_t vy = Canvas->ToSheet(y);
    const bool nearLeft = std::llabs(vx - pos->X()) <= 6;
    const bool nearTop = std::llabs(vy - pos->Y()) <= 6;
    const bool nearRight = std::llabs(vx - (int64_t { pos->X() } + note->Width())) <= 6;
    const bool nearBottom = std::llabs(vy - (int64_t { pos->Y() } + note->Height())) <= 6;
    if (nearLeft && nearTop)
        return 0;
    if (nearRight && nearTop)
        return 1;
    if (nearLeft && nearBottom)
        return 2;
    if (nearRight && nearBottom)
        return 3;
    return 4;
}

int32_t TSheetView::HandleAt(int32_t x, int32_t y) const
{
    if (!HighlightedLink || SkipsLink(HighlightedLink))
        return 2;
    TQivSpline spline;
    spline.Build(HighlightedLink, Sheet);
    return spline.HandleAt(Canvas->ToSheet(x), Canvas->ToSheet(y));
}
