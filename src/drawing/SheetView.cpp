#include "drawing/SheetView.h"

#include "drawing/SheetIndex.h"
#include "drawing/SheetQueries.h"
#include "drawing/VCanvas.h"
#include "model/Pools.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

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
    // A position registers with its sheet when it joins the pool, and both lists only ever
    // append and remove: the sheet's list is in pool order.
    std::vector<TPosItem *> positions;
    positions.reserve(static_cast<size_t>(Sheet->PositionCount()));
    Sheet->Positions().ForEach(
        [&](TPoolItem *item) { positions.push_back(static_cast<TPosItem *>(item)); });
    return positions;
}

std::vector<TSheetView::TVisibleLink> TSheetView::GatherVisibleLinks(const TSheetIndex &index) const
{
    // A visible link starts at a note placed here, so the placed notes' outgoing links hold
    // every one of them; the index answers for the far end without visiting it. The work runs
    // in short passes over flat arrays, so that the many scattered items are fetched from memory
    // side by side rather than one after another.
    std::vector<TLinkItem *> outgoing;
    outgoing.reserve(index.Entries().size() * 2);
    std::vector<const TSheetIndex::Entry *> owners;
    owners.reserve(outgoing.capacity());
    const auto &entries = index.Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i + 8 < entries.size())
            __builtin_prefetch(&entries[i + 8].Note->LinksOut());
        const TSheetIndex::Entry &from = entries[i];
        if (!from.Placed)
            continue;
        from.Note->LinksOut().ForEach([&](TPoolItem *item) {
            outgoing.push_back(static_cast<TLinkItem *>(item));
            owners.push_back(&from);
        });
    }
    std::vector<TVisibleLink> visible;
    visible.reserve(outgoing.size());
    for (size_t i = 0; i < outgoing.size(); ++i) {
        if (i + 8 < outgoing.size()) {
            // Both lines of the link that are read: its far end here, its handles next.
            __builtin_prefetch(&outgoing[i + 8]->Data().ToNote);
            __builtin_prefetch(&outgoing[i + 8]->Data().LineStyle);
        }
        TLinkItem *link = outgoing[i];
        const TSheetIndex::Entry *to = index.Find(link->ToNote());
        if (to && to->Placed) {
            visible.push_back({ link, &owners[i]->Box, &to->Box });
        }
    }
    return visible;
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
    // The visible area stays put for the whole paint.
    struct CullScope
    {
        TVCanvas *canvas;
        ~CullScope() { canvas->ClearCullArea(); }
    } cull { Canvas };
    Canvas->SetCullArea(Canvas->Canvas->ClipBounds());
    const TSheetIndex index(Sheet);

    {
        // Every link whose two notes are placed here, in link-pool order, each with the two
        // positions its curve runs between.
        struct Visible
        {
            int32_t index;
            TLinkItem *link;
            const TNoteBox *from;
            const TNoteBox *to;
        };
        const TLinkPool &pool = *LinkPool();
        std::vector<Visible> links;
        for (const TVisibleLink &v : GatherVisibleLinks(index))
            links.push_back({ pool.IndexOf(v.Link), v.Link, v.From, v.To });
        std::sort(links.begin(), links.end(),
            [](const Visible &a, const Visible &b) { return a.index < b.index; });
        for (const Visible &v : links) {
            if (v.link == HighlightedLink)
                continue;
            // The rule for one link, its visibility already settled.
            LinkBot->SetFullMode();
            if (!ShowAllRelations && !SheetQueries::IsLinkOnSheet(v.link, Sheet))
                continue;
            LinkBot->Selected = false;
            LinkBot->SetLink(v.link, Sheet, *v.from, *v.to);
            LinkBot->Draw();
        }
    }

    if (ShowAllRelations) {
        AggBot->SetFullMode();
        Sheet->Positions().ForEach([&](TPoolItem *item) {
            TNoteItem *note = static_cast<TPosItem *>(item)->Note();
            if (!note->IsAggregation() || !note->IsPlacedOn(Sheet))
                return;
            for (TLinkItem *link : SheetQueries::AggregatedLinks(note, Sheet)) {
                AggBot->SetAggregate(note, link, Sheet);
                AggBot->Draw();
            }
        });
    }

    const std::unordered_set<const TPoolItem *> selected(Selection.begin(), Selection.end());
    NoteBot->Sheet = Sheet;
    Sheet->Positions().ForEach([&](TPoolItem *item) {
        NoteBot->SetFullMode();
        NoteBot->Selected = !selected.empty() && selected.count(item) != 0;
        NoteBot->Note = static_cast<TPosItem *>(item)->Note();
        const TSheetIndex::Entry *entry = index.Find(NoteBot->Note);
        NoteBot->Draw(entry->Position, entry->Placed);
    });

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

TPosItem *TSheetView::FirstPositionOf(TNoteItem *note) const
{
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
    return first;
}

void TSheetView::SelectNote(TNoteItem *note)
{
    if (!note)
        return;
    TPosItem *first = FirstPositionOf(note);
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
    // What SelectNote would add, without searching the selection once per note.
    std::unordered_set<const TPosItem *> selected(Selection.begin(), Selection.end());
    const TSheetIndex index(Sheet);
    for (TPosItem *pos : SheetPositions()) {
        if (!(x1 <= pos->X() && pos->X() < x2 && y1 <= pos->Y() && pos->Y() < y2))
            continue;
        const TSheetIndex::Entry *entry = index.Find(pos->Note());
        if (!entry->Placed)
            continue;
        TPosItem *first = FirstPositionOf(pos->Note());
        if (first && selected.insert(first).second)
            Selection.push_back(first);
    }
}

TNoteItem *TSheetView::NoteAt(int32_t x, int32_t y) const
{
    const int64_t vx = Canvas->ToSheet(x);
    const int64_t vy = Canvas->ToSheet(y);
    TNoteItem *found = nullptr;
    Sheet->Positions().ForEach([&](TPoolItem *item) {
        if (found)
            return;
        const auto *pos = static_cast<TPosItem *>(item);
        // The corner test needs only the position; the note is read for the few that pass it.
        if (pos->X() > vx || pos->Y() > vy)
            return;
        TNoteItem *note = pos->Note();
        if (vx < int64_t { pos->X() } + note->Width() && vy < int64_t { pos->Y() } + note->Height()
            && note->IsPlacedOn(Sheet))
            found = note;
    });
    return found;
}

TLinkItem *TSheetView::LinkAt(int32_t x, int32_t y) const
{
    const int32_t vx = Canvas->ToSheet(x);
    const int32_t vy = Canvas->ToSheet(y);
    const int32_t tolerance = Canvas->ToSheet(3);
    // The first in pool order among the links near the point: the one with the lowest index.
    const TLinkPool &pool = *LinkPool();
    TQivSpline spline;
    TLinkItem *found = nullptr;
    int32_t foundIndex = 0;
    const TSheetIndex index(Sheet); // the gathered links point into it
    for (const TVisibleLink &v : GatherVisibleLinks(index)) {
        spline.Build(v.Link, Sheet, *v.From, *v.To);
        if (!spline.NearCurve(vx, vy, tolerance))
            continue;
        const int32_t index = pool.IndexOf(v.Link);
        if (!found || index < foundIndex) {
            found = v.Link;
            foundIndex = index;
        }
    }
    return found;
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
