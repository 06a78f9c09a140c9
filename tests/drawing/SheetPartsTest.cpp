// Parts of a sheet painted on several threads at once, each on a canvas and bots of its own,
// draw exactly what each part draws when painted alone: the view and what it keeps (the curves'
// points, made by whichever part needs them first) are only read, or made once.
#include "DrawingFixture.h"
#include "drawing/SheetView.h"
#include "drawing/VCanvas.h"

#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

struct TPart
{
    RecordingCanvas platform;
    TVCanvas canvas { platform };
    TNoteDrawBot noteBot { &canvas };
    TLinkDrawBot linkBot { &canvas };
    TAggLinkDrawBot aggBot { &canvas };

    TPart(const TRect &clip, int32_t zoom)
    {
        platform.clip = clip;
        canvas.SetZoom(zoom);
    }
    TSheetView::TPainters Painters() { return { &canvas, &noteBot, &linkBot, &aggBot }; }
};

class SheetParts : public ::testing::TestWithParam<int32_t>
{
protected:
    DrawingProject p;
    TSheetItem *sheet = p.sheet(3000, 2000);
    TSheetItem *elsewhere = p.sheet(3000, 2000);

    void SetUp() override
    {
        TRelationItem *rel = p.relation("leads to");
        std::vector<TNoteItem *> notes;
        for (int i = 0; i < 40; ++i) {
            notes.push_back(p.note("note " + std::to_string(i), 80 + 3 * i, 50 + i));
            p.place(notes.back(), sheet, 70 * (i % 8) + 13 * i, 150 * (i / 8) + 7 * i);
        }
        for (int i = 0; i < 60; ++i) {
            TLinkItem *link = p.link(notes[static_cast<size_t>(i % 40)],
                notes[static_cast<size_t>((i * 7 + 3) % 40)], i % 5 ? sheet : elsewhere, rel,
                i % 3 ? 1 : 0);
            link->SetLineWidth(i % 9);
        }
        // An aggregation note standing for the other sheet, whose notes link to these.
        TNoteItem *agg = p.aggregation(elsewhere);
        p.place(agg, sheet, 900, 900);
        TNoteItem *away = p.note("away");
        p.place(away, elsewhere, 10, 10);
        p.link(away, notes[3], elsewhere, rel);
    }
};

TEST_P(SheetParts, PartsPaintedTogetherDrawWhatEachDrawsAlone)
{
    const int32_t zoom = GetParam();
    // Strips of device pixels, overlapping and not, covering the drawn part of the sheet.
    auto device = [zoom](int32_t units) { return units * zoom / 100; };
    std::vector<TRect> clips;
    for (int32_t k = 0; k < 8; ++k)
        clips.push_back({ device(97 * k), 0, device(97 * k + 150), device(1200) });
    for (int32_t k = 0; k < 4; ++k)
        clips.push_back({ 0, device(211 * k), device(1400), device(211 * k + 211) });

    RecordingCanvas idle;
    TVCanvas canvas(idle);
    canvas.SetZoom(zoom);
    TSheetView view(nullptr, sheet, &canvas);
    view.SelectNote(static_cast<TNoteItem *>(p.notes.Item(5)));
    view.HighlightLink(static_cast<TLinkItem *>(p.links.Item(7)));
    view.PrepareParts();

    std::vector<std::unique_ptr<TPart>> together;
    for (const TRect &clip : clips)
        together.push_back(std::make_unique<TPart>(clip, zoom));
    std::latch start(static_cast<std::ptrdiff_t>(clips.size()));
    std::vector<std::thread> threads;
    for (auto &part : together) {
        threads.emplace_back([&, part = part.get()] {
            start.arrive_and_wait();
            view.PaintPart(part->Painters());
        });
    }
    for (std::thread &t : threads)
        t.join();

    for (size_t i = 0; i < clips.size(); ++i) {
        // Alone, by a view of its own that has kept nothing yet.
        TVCanvas freshCanvas(idle);
        freshCanvas.SetZoom(zoom);
        TSheetView fresh(nullptr, sheet, &freshCanvas);
        fresh.Selection = view.Selection;
        fresh.HighlightedLink = view.HighlightedLink;
        fresh.PrepareParts();
        TPart alone(clips[i], zoom);
        fresh.PaintPart(alone.Painters());
        SCOPED_TRACE("part " + std::to_string(i));
        EXPECT_FALSE(alone.platform.calls.empty());
        EXPECT_EQ(together[i]->platform.calls, alone.platform.calls);
        EXPECT_EQ(together[i]->platform.polylines, alone.platform.polylines);
    }
    // The view's own bots were not used.
    EXPECT_TRUE(idle.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Zooms, SheetParts, ::testing::Values(100, 40, 250));

} // namespace
