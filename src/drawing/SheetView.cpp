#include "drawing/SheetView.h"

#include "drawing/SheetIndex.h"
#include "drawing/VCanvas.h"
#include "model/Container.h"
#include "model/Pools.h"
#include "model/RelationItem.h"
#include "model/SheetQueries.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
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

void TSheetView::DrawLink(TLinkItem *link, TLinkDrawBot &bot) const
{
    bot.SetFullMode();
    if (SkipsLink(link))
        return;
    bot.Selected = link == HighlightedLink;
    bot.SetLink(link, Sheet);
    bot.Draw();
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
    if (m_cache && m_cache->Key == key)
        return *m_cache;
    // A fresh cache, not one rebuilt in place: a holder of the old one compares against it.
    const std::shared_ptr<TSheetCache> old = std::move(m_cache);
    auto made = std::make_shared<TSheetCache>();
    TSheetCache &cache = *made;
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
    cache.Looks.reserve(entries.size());
    for (const TSheetIndex::Entry &entry : entries) {
        const TNote &note = entry.Note->Data();
        cache.Looks.push_back({ note.Caption, note.PictureFile, note.LogoFile, note.Color,
            note.LogoCell, entry.Note->LinkInCount() + entry.Note->LinkOutCount() });
        cache.PlacedAggregation = cache.PlacedAggregation || (entry.Aggregation && entry.Placed);
    }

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
        cache.Curves.push_back({ v.Link, v.From, v.To, spline.CurveBounds(),
            TKeptSlot<TKeptCurve> {}, v.Link->LineWidth(), v.Link->Relation(),
            v.Link->Sheet() == Sheet, v.Link->Data() });
    }
    if (old)
        KeepCurvesOf(*old, cache);
    m_cache = std::move(made);
    return *m_cache;
}

void TSheetView::KeepCurvesOf(TSheetCache &old, TSheetCache &cache)
{
    // A curve is worked out from its link's fields and the boxes of its ends: where none of
    // them changed, the points of the old curve serve the new one. The old cache keeps nothing
    // of those curves then; a holder comparing against it reads only the curves that changed.
    std::unordered_map<const TLinkItem *, TCurve *> byLink;
    size_t next = 0; // the curves mostly stand in the same order in both
    for (TCurve &c : cache.Curves) {
        TCurve *was = nullptr;
        if (next < old.Curves.size() && old.Curves[next].Link == c.Link) {
            was = &old.Curves[next++];
        } else {
            if (byLink.empty()) {
                byLink.reserve(old.Curves.size());
                for (TCurve &o : old.Curves)
                    byLink.emplace(o.Link, &o);
            }
            const auto found = byLink.find(c.Link);
            if (found != byLink.end())
                was = found->second;
        }
        if (was && was->Kept.Get() && was->Data == c.Data && *was->From == *c.From
            && *was->To == *c.To)
            c.Kept.TakeFrom(was->Kept);
    }
}

const TSheetView::TKeptCurve &TSheetView::KeptOf(const TCurve &c) const
{
    if (const TKeptCurve *kept = c.Kept.Get())
        return *kept;
    // The points as the link bot draws them; each piece shares its first point with the
    // previous one, so that the pieces hold every segment.
    auto kept = std::make_unique<TKeptCurve>();
    TQivSpline spline;
    spline.Build(c.Link, Sheet, *c.From, *c.To);
    const auto &weights = TQivSpline::CurveWeights();
    for (size_t i = 0; i < weights.size(); ++i) {
        const TVertex p = spline.Evaluate(weights[i]);
        kept->Points[i] = { RoundHalfEven(p.x), RoundHalfEven(p.y) };
    }
    kept->StartMark = TLinkDrawBot::StartMarkCorner(spline, true, *c.From);
    kept->Middle = spline.Evaluate(0.5f);
    const size_t perPiece = (kept->Points.size() - 1) / kept->Pieces.size();
    for (size_t k = 0; k < kept->Pieces.size(); ++k) {
        const size_t first = k * perPiece;
        const size_t end
            = k + 1 == kept->Pieces.size() ? kept->Points.size() : first + perPiece + 1;
        TCurveBounds &piece = kept->Pieces[k];
        const TPoint start = kept->Points[first];
        piece = { static_cast<float>(start.X), static_cast<float>(start.Y),
            static_cast<float>(start.X), static_cast<float>(start.Y) };
        for (size_t i = first + 1; i < end; ++i) {
            const auto x = static_cast<float>(kept->Points[i].X);
            const auto y = static_cast<float>(kept->Points[i].Y);
            piece = { std::min(piece.MinX, x), std::min(piece.MinY, y), std::max(piece.MaxX, x),
                std::max(piece.MaxY, y) };
        }
    }
    return c.Kept.Offer(std::move(kept));
}

void TSheetView::Paint()
{
    PrepareParts();
    PaintPart({ Canvas, NoteBot.get(), LinkBot.get(), AggBot.get() });
}

void TSheetView::PrepareParts()
{
    PruneSelection();
    const TSheetCache &cache = Cache();
    const TCanvasFont font = Canvas->Canvas->Font();
    if (!m_captions || !(m_captions->Key == cache.Key) || m_captions->Zoom != Canvas->Zoom
        || !(m_captions->Font == font)) {
        auto table = std::make_unique<TCaptionTable>();
        table->Key = cache.Key;
        table->Cache = m_cache;
        table->Zoom = Canvas->Zoom;
        table->Font = font;
        table->Slots = std::vector<TKeptSlot<TCaptionLayout>>(cache.Index->Entries().size());
        // After a change of the project the captions of the notes it left as they were, at the
        // same zoom and font, keep their lines: a caption is laid out from its text, the note's
        // count of links and the size of its box.
        if (m_captions && m_captions->Cache && m_captions->Zoom == Canvas->Zoom
            && m_captions->Font == font) {
            const TSheetCache &old = *m_captions->Cache;
            const auto &oldEntries = old.Index->Entries();
            const auto &entries = cache.Index->Entries();
            for (size_t i = 0; i < entries.size(); ++i) {
                const TSheetIndex::Entry *was = old.Index->Find(entries[i].Note);
                if (!was)
                    continue;
                const auto j = static_cast<size_t>(was - oldEntries.data());
                const TNoteLook &look = cache.Looks[i];
                const TNoteLook &oldLook = old.Looks[j];
                if (look.Caption == oldLook.Caption && look.Links == oldLook.Links
                    && entries[i].Box.Width == was->Box.Width
                    && entries[i].Box.Height == was->Box.Height)
                    table->Slots[i].TakeFrom(m_captions->Slots[j]);
            }
        }
        m_captions = std::move(table);
    }
}

void TSheetView::PaintPart(const TPainters &painters) const
{
    TVCanvas *canvas = painters.Canvas;
    TNoteDrawBot *noteBot = painters.NoteBot;
    TLinkDrawBot *linkBot = painters.LinkBot;
    TAggLinkDrawBot *aggBot = painters.AggBot;
    // The visible area stays put for the whole paint.
    struct CullScope
    {
        TVCanvas *target;
        ~CullScope() { target->ClearCullArea(); }
    } cull { canvas };
    canvas->SetCullArea(canvas->Canvas->ClipBounds());
    const TSheetCache &cache = *m_cache;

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
            const TTextSize extent = linkBot->LabelExtent(c.OnSheet ? name : "* " + name);
            labels.push_back({ c.Relation, c.OnSheet, extent });
            return extent;
        };
        const TVCanvas::TSheetArea area = canvas->CullAreaInSheet();
        const TCurve *last = nullptr; // the last link the bot was given
        bool lastSet = false;
        for (const TCurve &c : cache.Curves) {
            if (c.Link == HighlightedLink)
                continue;
            linkBot->SetFullMode();
            if (!ShowAllRelations && !c.OnSheet)
                continue;
            linkBot->Selected = false;
            last = &c;
            lastSet = false;
            // The box of the whole curve first, which rules out most links out of sight; then
            // its pieces, which rule out long links that only pass by.
            auto extent = [&] { return labelExtent(c); };
            if (!linkBot->MayShowIn(area, c.Bounds, { &c.Bounds, 1 }, c.LineWidth, extent))
                continue;
            const TKeptCurve &kept = KeptOf(c);
            if (!linkBot->MayShowIn(area, c.Bounds, kept.Pieces, c.LineWidth, extent))
                continue;
            // The pieces the line may show in; the pen reaches less far beyond its points than
            // the margin they are tested with, at every zoom from 10 per cent.
            const double margin = TLinkDrawBot::CurveMargin(c.LineWidth);
            int32_t firstPiece = -1;
            int32_t lastPiece = -1;
            for (size_t k = 0; k < kept.Pieces.size(); ++k) {
                if (area.Meets(kept.Pieces[k], margin, margin)) {
                    lastPiece = static_cast<int32_t>(k);
                    if (firstPiece < 0)
                        firstPiece = lastPiece;
                }
            }
            constexpr auto points = static_cast<int32_t>(std::tuple_size_v<TPoints>);
            constexpr int32_t perPiece = (points - 1) / static_cast<int32_t>(PieceCount);
            TLinkDrawBot::TSpan span { 0, points };
            if (canvas->Scale >= 0.1 && firstPiece < 0)
                span = { 0, 0 };
            else if (canvas->Scale >= 0.1)
                span = { firstPiece * perPiece, (lastPiece - firstPiece + 1) * perPiece + 1 };
            linkBot->SetLink(c.Link, Sheet, *c.From, *c.To);
            linkBot->KeptSpan = &span;
            linkBot->KeptPoints = kept.Points.data();
            linkBot->KeptStartMark = &kept.StartMark;
            linkBot->KeptMiddle = &kept.Middle;
            linkBot->Draw();
            linkBot->KeptPoints = nullptr;
            linkBot->KeptStartMark = nullptr;
            linkBot->KeptMiddle = nullptr;
            linkBot->KeptSpan = nullptr;
            lastSet = true;
        }
        // The bot ends up holding the last link, as when every link is set in turn.
        if (last && !lastSet)
            linkBot->SetLink(last->Link, Sheet, *last->From, *last->To);
    }

    if (ShowAllRelations) {
        aggBot->SetFullMode();
        for (TPosItem *pos : cache.AggregationPositions) {
            TNoteItem *note = pos->Note();
            if (!note->IsPlacedOn(Sheet))
                continue;
            for (TLinkItem *link : SheetQueries::AggregatedLinks(note, Sheet)) {
                aggBot->SetAggregate(note, link, Sheet);
                aggBot->Draw();
            }
        }
    }

    // A note is drawn at its last position here, once for each of its positions; what is out of
    // sight is skipped from the kept box without reading the note.
    const std::unordered_set<const TPoolItem *> selected(Selection.begin(), Selection.end());
    auto isSelected
        = [&](const TPosItem *pos) { return !selected.empty() && selected.count(pos) != 0; };
    noteBot->Sheet = Sheet;
    noteBot->SetFullMode();
    // The kept caption lines serve only a canvas at the zoom and in the font they were laid
    // out for.
    const TCaptionTable *captions = m_captions.get();
    if (captions
        && (!(captions->Key == cache.Key) || captions->Zoom != canvas->Zoom
            || !(captions->Font == canvas->Canvas->Font())))
        captions = nullptr;
    const TSheetIndex::Entry *firstEntry = cache.Index->Entries().data();
    for (const TPlacement &placement : cache.Placements) {
        const TSheetIndex::Entry &entry = *placement.Entry;
        if (!entry.Placed
            || !noteBot->MayShowAt(entry.Box.X, entry.Box.Y, entry.Box.Width, entry.Box.Height))
            continue;
        noteBot->SetFullMode();
        noteBot->Selected = isSelected(placement.Position);
        noteBot->Note = entry.Note;
        if (captions) {
            const auto &slot = captions->Slots[static_cast<size_t>(&entry - firstEntry)];
            const TCaptionLayout *lines = slot.Get();
            noteBot->KeptCaption = lines
                ? lines
                : &slot.Offer(std::make_unique<TCaptionLayout>(noteBot->LayCaption()));
        }
        noteBot->Draw(entry.Position, true);
        noteBot->KeptCaption = nullptr;
    }
    if (!cache.Placements.empty()) {
        const TPlacement &last = cache.Placements.back();
        noteBot->Selected = isSelected(last.Position);
        noteBot->Note = last.Entry->Note;
    }

    if (HighlightedLink)
        DrawLink(HighlightedLink, *linkBot);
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

TSheetView::TPaintKey TSheetView::PaintKey() const
{
    // The view's cache key covers the sheets, positions, links and notes; labels also show the
    // relation types' captions.
    const TCacheKey cache = CurrentKey();
    TPaintKey key;
    key.Sheet = Sheet;
    for (size_t i = 0; i < 4; ++i) {
        key.Pools[i] = cache.Pools[i];
        key.Generations[i] = cache.Generations[i];
    }
    if (Project) {
        key.Pools[4] = &Project->Relations();
        key.Generations[4] = Project->Relations().Generation();
    }
    key.Zoom = Canvas->Zoom;
    key.ShowAllRelations = ShowAllRelations;
    return key;
}

std::vector<TRect> TSheetView::ChangedAreas(
    const std::vector<TPosItem *> &selection, TLinkItem *highlight, int32_t piece) const
{
    std::vector<TRect> areas;
    const TSheetCache &cache = Cache();
    // A position's marks are drawn in its note's box at the note's last position here.
    auto addNote = [&](const TPosItem *pos) {
        for (const TPlacement &p : cache.Placements) {
            if (p.Position != pos)
                continue;
            const TSheetIndex::Entry &entry = *p.Entry;
            if (entry.Placed) {
                const TNoteBox &box = entry.Box;
                areas.push_back(
                    { box.X - 1, box.Y - 1, box.X + box.Width + 1, box.Y + box.Height + 1 });
            }
            return;
        }
    };
    std::vector<const TPosItem *> before(selection.begin(), selection.end());
    std::vector<const TPosItem *> now(Selection.begin(), Selection.end());
    std::sort(before.begin(), before.end());
    std::sort(now.begin(), now.end());
    std::vector<const TPosItem *> changed;
    std::set_symmetric_difference(
        before.begin(), before.end(), now.begin(), now.end(), std::back_inserter(changed));
    for (const TPosItem *pos : changed)
        addNote(pos);
    if (highlight != HighlightedLink) {
        for (TLinkItem *link : { highlight, HighlightedLink }) {
            if (link && LinkPool()->Contains(link)) {
                const std::vector<TRect> linkAreas = LinkAreas(link, piece);
                areas.insert(areas.end(), linkAreas.begin(), linkAreas.end());
            }
        }
    }
    return areas;
}

std::vector<TRect> TSheetView::LinkAreas(TLinkItem *link, int32_t piece) const
{
    std::vector<TRect> areas;
    if (!link || SkipsLink(link))
        return areas;
    TQivSpline spline;
    spline.Build(link, Sheet);
    if (!spline.IsBuilt())
        return areas;
    piece = std::max(piece, 1);
    // The pen, the start mark (4 units round a point of the curve) and rounding reach beyond
    // the points.
    const int32_t reach = std::max(link->LineWidth(), 0) / 2 + 6;
    auto addPieces = [&](const std::vector<TPoint> &points) {
        // Segments longer than a piece are walked in steps of at most one piece; the boxes of
        // consecutive steps are joined while they stay within a piece each way.
        TRect box { points.front().X, points.front().Y, points.front().X, points.front().Y };
        TPoint last = points.front();
        auto extendTo = [&](TPoint p) {
            const TRect grown { std::min(box.Left, p.X), std::min(box.Top, p.Y),
                std::max(box.Right, p.X), std::max(box.Bottom, p.Y) };
            if (grown.Right - grown.Left > piece || grown.Bottom - grown.Top > piece) {
                areas.push_back(
                    { box.Left - reach, box.Top - reach, box.Right + reach, box.Bottom + reach });
                box = { std::min(last.X, p.X), std::min(last.Y, p.Y), std::max(last.X, p.X),
                    std::max(last.Y, p.Y) };
            } else {
                box = grown;
            }
            last = p;
        };
        for (size_t i = 1; i < points.size(); ++i) {
            const TPoint a = points[i - 1];
            const int64_t dx = int64_t { points[i].X } - a.X;
            const int64_t dy = int64_t { points[i].Y } - a.Y;
            const int64_t steps = std::max<int64_t>(
                1, (std::max(std::llabs(dx), std::llabs(dy)) + piece - 1) / piece);
            for (int64_t k = 1; k <= steps; ++k)
                extendTo({ static_cast<int32_t>(a.X + dx * k / steps),
                    static_cast<int32_t>(a.Y + dy * k / steps) });
        }
        areas.push_back(
            { box.Left - reach, box.Top - reach, box.Right + reach, box.Bottom + reach });
    };
    std::vector<TPoint> curve;
    curve.reserve(TQivSpline::CurveWeights().size());
    for (const TBSpline::TWeights &weights : TQivSpline::CurveWeights()) {
        const TVertex v = spline.Evaluate(weights);
        curve.push_back({ RoundHalfEven(v.x), RoundHalfEven(v.y) });
    }
    addPieces(curve);
    // The handles and the lines from them to the two ends.
    auto vertex = [&](int32_t i) {
        const TVertex v = spline.GetVertex(i);
        return TPoint { RoundHalfEven(v.x), RoundHalfEven(v.y) };
    };
    addPieces({ vertex(2), vertex(1) });
    addPieces({ vertex(3), vertex(4) });
    for (int32_t which = 0; which <= 1; ++which) {
        const TRect r = spline.HandleRect(which);
        areas.push_back({ r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1 });
    }
    // The label is centred on the middle of the curve by its measured extent; the text drawn
    // at the zoom may come out wider or taller than measured, so allow twice as much.
    const TVertex mid = spline.Evaluate(0.5f);
    const std::string &name = link->Relation()->Caption();
    const std::string text = link->Sheet() == Sheet ? name : "* " + name;
    const TTextSize measured = LinkBot->LabelExtent(name);
    const TTextSize extent = LinkBot->LabelExtent(text);
    const int32_t left = RoundHalfEven(mid.x - measured.Width / 2.0);
    const int32_t top = RoundHalfEven(mid.y - measured.Height / 2.0);
    areas.push_back({ left - extent.Width - 4, top - extent.Height - 4, left + 2 * extent.Width + 8,
        top + 2 * extent.Height + 8 });
    return areas;
}

TSheetView::TDrawn TSheetView::Drawn() const
{
    TDrawn drawn;
    Cache();
    drawn.Cache = m_cache;
    drawn.Key = PaintKey();
    drawn.SheetColor = Sheet->Color();
    drawn.SheetWidth = Sheet->Width();
    drawn.SheetHeight = Sheet->Height();
    // Few relation types label many links: each caption once.
    const TRelationItem *last = nullptr;
    for (const TCurve &c : m_cache->Curves) {
        if (c.Relation == last)
            continue;
        last = c.Relation;
        if (std::none_of(drawn.Captions.begin(), drawn.Captions.end(),
                [&](const auto &caption) { return caption.first == c.Relation; }))
            drawn.Captions.emplace_back(c.Relation, c.Relation->Caption());
    }
    return drawn;
}

void TSheetView::AddCurveAreas(const TCurve &c, const TKeptCurve *kept, const std::string &label,
    bool handles, std::vector<TRect> &areas) const
{
    // The reach the culling of a paint allows for: the pen and the marks round every piece, the
    // label round the middle of the curve.
    const double margin = TLinkDrawBot::CurveMargin(c.LineWidth);
    const TTextSize extent = LinkBot->LabelExtent(label);
    const double labelX = margin + 2.0 * extent.Width + 8;
    const double labelY = margin + 2.0 * extent.Height + 8;
    auto limit = [](double v) {
        return static_cast<int32_t>(std::clamp<double>(v, INT32_MIN / 4, INT32_MAX / 4));
    };
    auto add = [&](double minX, double minY, double maxX, double maxY, double dx, double dy) {
        areas.push_back({ limit(std::floor(minX - dx) - 1), limit(std::floor(minY - dy) - 1),
            limit(std::ceil(maxX + dx) + 1), limit(std::ceil(maxY + dy) + 1) });
    };
    if (kept) {
        // The middle point of the curve ends one piece and starts the next.
        const size_t middle = kept->Pieces.size() / 2;
        for (size_t k = 0; k < kept->Pieces.size(); ++k) {
            const TCurveBounds &p = kept->Pieces[k];
            const bool label = k + 1 == middle || k == middle;
            add(p.MinX, p.MinY, p.MaxX, p.MaxY, label ? labelX : margin, label ? labelY : margin);
        }
    } else {
        add(c.Bounds.MinX, c.Bounds.MinY, c.Bounds.MaxX, c.Bounds.MaxY, labelX, labelY);
    }
    if (handles) {
        // The handles and their lines lie within the four vertices of the curve.
        auto centre = [](const TNoteBox &box, double dx, double dy) {
            return std::pair<double, double> { box.X + RoundHalfEven(box.Width / 2.0) + dx,
                box.Y + RoundHalfEven(box.Height / 2.0) + dy };
        };
        const bool curved = c.Data.LineStyle == 0;
        const std::pair<double, double> points[4] = { centre(*c.From, 0, 0),
            centre(*c.From, curved ? c.Data.Handle2X : 1, curved ? c.Data.Handle2Y : 1),
            centre(*c.To, curved ? c.Data.Handle1X : 1, curved ? c.Data.Handle1Y : 1),
            centre(*c.To, 0, 0) };
        double minX = points[0].first, maxX = minX, minY = points[0].second, maxY = minY;
        for (const auto &[x, y] : points) {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        add(minX, minY, maxX, maxY, 12, 12);
    }
}

bool TSheetView::ProjectChangedAreas(
    const TDrawn &before, TLinkItem *beforeHighlight, std::vector<TRect> &areas) const
{
    if (!before.Cache)
        return false;
    const TPaintKey key = PaintKey();
    if (before.Key.Sheet != key.Sheet || before.Key.Zoom != key.Zoom
        || before.Key.ShowAllRelations != key.ShowAllRelations
        || !std::equal(std::begin(key.Pools), std::end(key.Pools), std::begin(before.Key.Pools)))
        return false;
    if (Sheet->Color() != before.SheetColor || Sheet->Width() != before.SheetWidth
        || Sheet->Height() != before.SheetHeight)
        return false;
    const TSheetCache &now = Cache();
    const TSheetCache &old = *before.Cache;
    // Aggregation links reach into other sheets' positions; such a sheet is drawn afresh.
    if (ShowAllRelations && (old.PlacedAggregation || now.PlacedAggregation))
        return false;

    // Notes: told apart by address only, never read through the old cache.
    const auto &oldEntries = old.Index->Entries();
    const auto &newEntries = now.Index->Entries();
    auto noteArea = [&](const TSheetIndex::Entry &e, const TNoteLook &look) {
        areas.push_back(NoteBot->Reach(e.Box.X, e.Box.Y, e.Box.Width, e.Box.Height,
            TNoteDrawBot::Label(look.Caption, look.Links)));
    };
    std::unordered_set<const TNoteItem *> changedNotes;
    for (size_t i = 0; i < oldEntries.size(); ++i) {
        const TSheetIndex::Entry &o = oldEntries[i];
        const TSheetIndex::Entry *n = now.Index->Find(o.Note);
        const TNoteLook *look
            = n ? &now.Looks[static_cast<size_t>(n - newEntries.data())] : nullptr;
        if (n && n->Placed == o.Placed && n->Box == o.Box && n->Aggregation == o.Aggregation
            && *look == old.Looks[i])
            continue;
        changedNotes.insert(o.Note);
        if (o.Placed)
            noteArea(o, old.Looks[i]);
        if (n && n->Placed)
            noteArea(*n, *look);
    }
    for (size_t i = 0; i < newEntries.size(); ++i) {
        const TSheetIndex::Entry &n = newEntries[i];
        if (old.Index->Find(n.Note))
            continue;
        changedNotes.insert(n.Note);
        if (n.Placed)
            noteArea(n, now.Looks[i]);
    }
    // Where unchanged notes overlap, they must still be drawn in the same order.
    auto noteOrder = [&](const TSheetCache &cache) {
        std::vector<const TNoteItem *> order;
        order.reserve(cache.Placements.size());
        for (const TPlacement &p : cache.Placements) {
            if (p.Entry->Placed && (changedNotes.empty() || !changedNotes.count(p.Entry->Note)))
                order.push_back(p.Entry->Note);
        }
        return order;
    };
    if (noteOrder(old) != noteOrder(now))
        return false;

    // Links: the fields they were built from, the boxes of their ends and their labels.
    auto oldCaption = [&](const TRelationItem *relation) -> const std::string * {
        for (const auto &[r, caption] : before.Captions) {
            if (r == relation)
                return &caption;
        }
        return nullptr;
    };
    auto sameCurve = [&](const TCurve &o, const TCurve &n) {
        if (!(o.Data == n.Data) || !(*o.From == *n.From) || !(*o.To == *n.To))
            return false;
        const std::string *caption = oldCaption(o.Relation);
        return caption && *caption == n.Relation->Caption();
    };
    bool unknownCaption = false;
    auto oldCurveAreas = [&](const TCurve &o) {
        const std::string *caption = oldCaption(o.Relation);
        if (!caption) {
            unknownCaption = true;
            return;
        }
        AddCurveAreas(o, o.Kept.Get(), o.OnSheet ? *caption : "* " + *caption,
            o.Link == beforeHighlight, areas);
    };
    auto newCurveAreas = [&](const TCurve &n) {
        const std::string &caption = n.Relation->Caption();
        AddCurveAreas(
            n, &KeptOf(n), n.OnSheet ? caption : "* " + caption, n.Link == HighlightedLink, areas);
    };
    const auto &oc = old.Curves;
    const auto &nc = now.Curves;
    bool aligned = oc.size() == nc.size();
    for (size_t i = 0; aligned && i < oc.size(); ++i)
        aligned = oc[i].Link == nc[i].Link;
    if (aligned) {
        for (size_t i = 0; i < oc.size(); ++i) {
            if (sameCurve(oc[i], nc[i]))
                continue;
            oldCurveAreas(oc[i]);
            newCurveAreas(nc[i]);
        }
    } else {
        std::unordered_map<const TLinkItem *, const TCurve *> byLink;
        byLink.reserve(nc.size());
        for (const TCurve &n : nc)
            byLink.emplace(n.Link, &n);
        std::unordered_set<const TLinkItem *> changedLinks;
        std::unordered_set<const TLinkItem *> seen;
        for (const TCurve &o : oc) {
            seen.insert(o.Link);
            const auto found = byLink.find(o.Link);
            if (found != byLink.end() && sameCurve(o, *found->second))
                continue;
            changedLinks.insert(o.Link);
            oldCurveAreas(o);
            if (found != byLink.end())
                newCurveAreas(*found->second);
        }
        for (const TCurve &n : nc) {
            if (seen.count(n.Link))
                continue;
            changedLinks.insert(n.Link);
            newCurveAreas(n);
        }
        auto linkOrder = [&](const std::vector<TCurve> &curves) {
            std::vector<const TLinkItem *> order;
            for (const TCurve &c : curves) {
                if (!changedLinks.count(c.Link))
                    order.push_back(c.Link);
            }
            return order;
        };
        if (linkOrder(oc) != linkOrder(nc))
            return false;
    }
    return !unknownCaption;
}
