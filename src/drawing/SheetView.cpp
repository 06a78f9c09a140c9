#include "drawing/SheetView.h"

#include "drawing/SheetIndex.h"
#include "drawing/VCanvas.h"
#include "model/Pools.h"
#include "model/RelationItem.h"
#include "model/SheetQueries.h"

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

TSheetView::TCacheKey TSheetView::CurrentKey() const
{
    // Boxes come from the positions and notes, curves from the links too; the sheets pool
    // stands for the sheet itself and for the aggregated sheets.
    TPosPool *positions = PositionPool();
    const TPoolItemList *pools[4]
        = { Sheet->Pool(), positions, LinkPool(), positions ? positions->NotePool : nullptr };
    TCacheKey key;
    key.Sheet = Sheet;
    for (size_t i = 0; i < 4; ++i) {
        key.Pools[i] = pools[i];
        key.Generations[i] = pools[i] ? pools[i]->Generation() : 0;
    }
    return key;
}

const TSheetView::TSheetCache &TSheetView::Cache() const
{
    TCacheKey key = CurrentKey();
    if (m_hasCache && m_cache.Key == key)
        return m_cache;
    m_hasCache = false;
    TSheetCache cache;
    cache.Key = key;
    cache.Index = std::make_unique<TSheetIndex>(Sheet);
    const TSheetIndex &index = *cache.Index;

    // Everything about the positions was read while gathering the index: no item is visited
    // again here.
    const auto &entries = index.Entries();
    cache.Placements.reserve(index.Placements().size());
    cache.SortedPositions.reserve(index.Placements().size());
    for (const TSheetIndex::Placement &p : index.Placements()) {
        const TSheetIndex::Entry &entry = entries[p.Entry];
        cache.Placements.push_back(
            { p.Position, &entry, p.X, p.Y, entry.Box.Width, entry.Box.Height });
        cache.SortedPositions.push_back(p.Position);
        if (entry.Aggregation)
            cache.AggregationPositions.push_back(p.Position);
    }
    std::sort(cache.SortedPositions.begin(), cache.SortedPositions.end());

    const TLinkPool &pool = *LinkPool();
    std::vector<std::pair<int32_t, TVisibleLink>> links;
    for (const TVisibleLink &v : GatherVisibleLinks(index))
        links.emplace_back(pool.IndexOf(v.Link), v);
    std::sort(
        links.begin(), links.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    cache.Curves.reserve(links.size());
    TQivSpline spline;
    for (const auto &[rank, v] : links) {
        spline.Build(v.Link, Sheet, *v.From, *v.To);
        cache.Curves.push_back({ v.Link, v.From, v.To, spline.CurveBounds(), v.Link->LineWidth(),
            v.Link->Relation(), v.Link->Sheet() == Sheet });
    }
    m_cache = std::move(cache);
    m_hasCache = true;
    return m_cache;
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
    const TSheetCache &cache = Cache();

    {
        // Every link whose two notes are placed here, in link-pool order. What is out of sight
        // is skipped from its kept bounds without building its curve; labels repeat, so each
        // label is measured once per paint.
        struct Label
        {
            const TRelationItem *Relation;
            bool OnSheet;
            TTextSize Extent;
        };
        std::vector<Label> labels;
        auto labelExtent = [&](const TCurve &c) {
            for (const Label &label : labels) {
                if (label.Relation == c.Relation && label.OnSheet == c.OnSheet)
                    return label.Extent;
            }
            const std::string &name = c.Relation->Caption();
            const TTextSize extent = LinkBot->LabelExtent(c.OnSheet ? name : "* " + name);
            labels.push_back({ c.Relation, c.OnSheet, extent });
            return extent;
        };
        const TCurve *last = nullptr; // the last link the bot was given
        bool lastSet = false;
        for (const TCurve &c : cache.Curves) {
            if (c.Link == HighlightedLink)
                continue;
            LinkBot->SetFullMode();
            if (!ShowAllRelations && !c.OnSheet)
                continue;
            LinkBot->Selected = false;
            last = &c;
            lastSet = false;
            if (!LinkBot->MayShowWithin(c.Bounds, c.LineWidth, [&] { return labelExtent(c); }))
                continue;
            LinkBot->SetLink(c.Link, Sheet, *c.From, *c.To);
            LinkBot->Draw();
            lastSet = true;
        }
        // The bot ends up holding the last link, as when every link is set in turn.
        if (last && !lastSet)
            LinkBot->SetLink(last->Link, Sheet, *last->From, *last->To);
    }

    if (ShowAllRelations) {
        AggBot->SetFullMode();
        for (TPosItem *pos : cache.AggregationPositions) {
            TNoteItem *note = pos->Note();
            if (!note->IsPlacedOn(Sheet))
                continue;
            for (TLinkItem *link : SheetQueries::AggregatedLinks(note, Sheet)) {
                AggBot->SetAggregate(note, link, Sheet);
                AggBot->Draw();
            }
        }
    }

    // A note is drawn at its last position here, once for each of its positions; what is out of
    // sight is skipped from the kept box without reading the note.
    const std::unordered_set<const TPoolItem *> selected(Selection.begin(), Selection.end());
    auto isSelected
        = [&](const TPosItem *pos) { return !selected.empty() && selected.count(pos) != 0; };
    NoteBot->Sheet = Sheet;
    NoteBot->SetFullMode();
    for (const TPlacement &placement : cache.Placements) {
        const TSheetIndex::Entry &entry = *placement.Entry;
        if (!entry.Placed
            || !NoteBot->MayShowAt(entry.Box.X, entry.Box.Y, entry.Box.Width, entry.Box.Height))
            continue;
        NoteBot->SetFullMode();
        NoteBot->Selected = isSelected(placement.Position);
        NoteBot->Note = entry.Note;
        NoteBot->Draw(entry.Position, true);
    }
    if (!cache.Placements.empty()) {
        const TPlacement &last = cache.Placements.back();
        NoteBot->Selected = isSelected(last.Position);
        NoteBot->Note = last.Entry->Note;
    }

    if (HighlightedLink)
        DrawLink(HighlightedLink);
}

void TSheetView::PruneSelection()
{
    if (!Selection.empty()) {
        // Compared by address only: a selected position may have been deleted meanwhile.
        const std::vector<const TPoolItem *> &onSheet = Cache().SortedPositions;
        std::erase_if(Selection, [&](const TPosItem *pos) {
            return !std::binary_search(onSheet.begin(), onSheet.end(), pos);
        });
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
    for (const TPlacement &p : Cache().Placements) {
        if (!(x1 <= p.X && p.X < x2 && y1 <= p.Y && p.Y < y2) || !p.Entry->Placed)
            continue;
        TPosItem *first = FirstPositionOf(p.Entry->Note);
        if (first && selected.insert(first).second)
            Selection.push_back(first);
    }
}

TNoteItem *TSheetView::NoteAt(int32_t x, int32_t y) const
{
    const int64_t vx = Canvas->ToSheet(x);
    const int64_t vy = Canvas->ToSheet(y);
    for (const TPlacement &p : Cache().Placements) {
        if (p.X > vx || p.Y > vy)
            continue;
        if (vx < int64_t { p.X } + p.Width && vy < int64_t { p.Y } + p.Height && p.Entry->Placed)
            return p.Entry->Note;
    }
    return nullptr;
}

TLinkItem *TSheetView::LinkAt(int32_t x, int32_t y) const
{
    const int32_t vx = Canvas->ToSheet(x);
    const int32_t vy = Canvas->ToSheet(y);
    const int32_t tolerance = Canvas->ToSheet(3);
    // The curves are kept in pool order: the first near the point has the lowest index. The
    // kept bounds rule out nearly all of them before a curve is built.
    TQivSpline spline;
    for (const TCurve &c : Cache().Curves) {
        if (!TQivSpline::MayBeNear(c.Bounds, vx, vy, tolerance))
            continue;
        spline.Build(c.Link, Sheet, *c.From, *c.To);
        if (spline.NearCurve(vx, vy, tolerance))
            return c.Link;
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
