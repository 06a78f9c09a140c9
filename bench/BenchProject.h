#pragma once

// The projects the drawing benchmarks paint: the same sheet of 10,000 notes and 10,000 thin links
// between grid neighbours, alone or in a project of 1,000,000 notes; and a busy sheet of long,
// thick, coloured links crossing each other.
#include "model/Container.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

/**
 * 1,000,000 notes spread round-robin over 100 sheets (so the bench sheet's positions are
 * scattered through the pool), 10,000 links on the bench sheet between grid neighbours and
 * 90,000 links elsewhere, interleaved with them in the link pool.
 */
struct BenchProject
{
    const int Sheets;
    const int Notes;
    TContainer project;
    TSheetItem *sheet = nullptr;
    std::vector<TNoteItem *> onSheet;

    explicit BenchProject(int sheetCount)
        : Sheets(sheetCount)
        , Notes(sheetCount * 10000)
    {
        TRelation rel = DefaultRelation;
        rel.Caption = "leads to";
        TRelationItem *relation = project.NewRelation(rel);
        std::vector<TSheetItem *> sheets;
        for (int s = 0; s < Sheets; ++s)
            sheets.push_back(project.NewSheet(DefaultSheet));
        sheet = sheets[Sheets / 2];
        std::vector<std::vector<TNoteItem *>> perSheet(Sheets);
        for (int i = 0; i < Notes; ++i) {
            const int s = i % Sheets;
            const int k = i / Sheets; // 0..9999 on its sheet: a 100 x 100 grid
            TNote rec = DefaultNote;
            rec.Caption = "Note " + std::to_string(k);
            TNoteItem *note = project.Notes().AddNote(rec);
            TPosition pos = DefaultPosition;
            pos.Note = note;
            pos.Sheet = sheets[static_cast<size_t>(s)];
            pos.X = (k % 100) * 100;
            pos.Y = (k / 100) * 100;
            project.Positions().AddPosition(pos);
            perSheet[static_cast<size_t>(s)].push_back(note);
        }
        onSheet = perSheet[Sheets / 2];
        auto link = [&](int s, int from, int to, int style) {
            const auto &notes = perSheet[static_cast<size_t>(s)];
            TLink rec = DefaultLink;
            rec.Sheet = sheets[static_cast<size_t>(s)];
            rec.FromNote = notes[static_cast<size_t>(from)];
            rec.ToNote = notes[static_cast<size_t>(to)];
            rec.Relation = relation;
            rec.LineStyle = style;
            rec.Handle1X = 20;
            rec.Handle1Y = 30;
            rec.Handle2X = -20;
            rec.Handle2Y = -30;
            project.Links().AddLink(rec);
        };
        for (int k = 0; k < 10000; ++k) {
            // Right neighbours, and down neighbours at the end of each row.
            const int from = k;
            const int to = k % 100 != 99 ? k + 1 : k < 9900 ? k + 100 : k - 1;
            link(Sheets / 2, from, to, k % 2);
            for (int other = 1; other <= 9 && Sheets > 1; ++other)
                link((Sheets / 2 + other * 7) % Sheets, k, (k + 1) % 10000, 1);
        }
    }
};

/** Argument 1: the bench sheet alone; 100: in a project of 1,000,000 notes. */
[[maybe_unused]] BenchProject &benchProject(int sheets)
{
    static std::map<int, std::unique_ptr<BenchProject>> projects;
    auto &p = projects[sheets];
    if (!p)
        p = std::make_unique<BenchProject>(sheets);
    return *p;
}

/**
 * A busy sheet as users build them: 3,000 notes, 1,900 of them placed at random on one sheet of
 * 7,349 x 5,108 (the rest on a second sheet), and 4,000 links between random notes of the busy
 * sheet, 1 to 10 units wide in random colours, nine in ten straight, so that most of them run a
 * long way across the sheet. The same seed gives the same project every time.
 */
struct BusyProject
{
    static constexpr int Notes = 3000;
    static constexpr int Placed = 1900;
    static constexpr int Links = 4000;
    static constexpr int32_t SheetWidth = 7349;
    static constexpr int32_t SheetHeight = 5108;

    TContainer project;
    TSheetItem *sheet = nullptr;
    TSheetItem *other = nullptr;
    std::vector<TNoteItem *> onSheet;
    std::vector<TLinkItem *> links;

    BusyProject()
    {
        // A small generator of our own: the standard distributions differ between libraries.
        uint64_t state = 0x9E3779B97F4A7C15ULL;
        auto next = [&state](uint32_t bound) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            return static_cast<int32_t>((state >> 33) % bound);
        };
        TRelation rel = DefaultRelation;
        rel.Caption = "leads to";
        TRelationItem *leads = project.NewRelation(rel);
        rel.Caption = "depends on";
        TRelationItem *depends = project.NewRelation(rel);
        TSheet busy = DefaultSheet;
        busy.Caption = "Busy";
        busy.Width = SheetWidth;
        busy.Height = SheetHeight;
        sheet = project.NewSheet(busy);
        TSheet rest = DefaultSheet;
        rest.Caption = "Rest";
        other = project.NewSheet(rest);
        for (int i = 0; i < Notes; ++i) {
            TNote rec = DefaultNote;
            rec.Caption = "Note " + std::to_string(i);
            rec.Width = 80 + next(60);
            rec.Height = 50 + next(30);
            TNoteItem *note = project.NewNote(rec);
            if (i < Placed) {
                project.PlaceNote(note, sheet, next(static_cast<uint32_t>(SheetWidth - rec.Width)),
                    next(static_cast<uint32_t>(SheetHeight - rec.Height)));
                onSheet.push_back(note);
            } else {
                project.PlaceNote(note, other, next(9000), next(9000));
            }
        }
        for (int k = 0; k < Links; ++k) {
            TLink rec = DefaultLink;
            rec.Sheet = sheet;
            rec.FromNote = onSheet[static_cast<size_t>(next(Placed))];
            do
                rec.ToNote = onSheet[static_cast<size_t>(next(Placed))];
            while (rec.ToNote == rec.FromNote);
            rec.Relation = k % 3 == 0 ? depends : leads;
            rec.LineStyle = next(10) == 0 ? 0 : 1;
            rec.Handle1X = next(600) - 300;
            rec.Handle1Y = next(600) - 300;
            rec.Handle2X = next(600) - 300;
            rec.Handle2Y = next(600) - 300;
            rec.LineWidth = 1 + next(10);
            rec.LineColor = next(0x1000000);
            links.push_back(project.NewLink(rec));
        }
    }
};

[[maybe_unused]] BusyProject &busyProject()
{
    static std::unique_ptr<BusyProject> p;
    if (!p)
        p = std::make_unique<BusyProject>();
    return *p;
}

} // namespace
