#pragma once

// The project the drawing benchmarks paint: the same sheet of 10,000 notes and 10,000 links, alone
// or in a project of 1,000,000 notes.
#include "model/Container.h"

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
BenchProject &benchProject(int sheets)
{
    static std::map<int, std::unique_ptr<BenchProject>> projects;
    auto &p = projects[sheets];
    if (!p)
        p = std::make_unique<BenchProject>(sheets);
    return *p;
}

} // namespace
