/*
 * Builds a project from random draws and turns a project into text that can be compared before and
 * after an undo. fillProject makes the items through the container, and the caller's random engine
 * decides where they go and what they join. stateOf then saves the project, reads the written
 * files back and adds what listOrders reports about the orders held in memory. Two snapshots are
 * equal when both of their strings are, so a lost item and a merely reordered list both show up as
 * a difference.
 */
#pragma once

#include "TempFolder.h"
#include "model/Container.h"
#include "model/SaveLoad.h"

#include <random>
#include <sstream>
#include <string>

/**
 * What a project is, for comparing it before and after an undo: the bytes a save writes, and
 * every list order the files do not show (each item's back-reference lists, the pools' views).
 */
struct ProjectState
{
    std::string files;
    std::string lists;
    friend bool operator==(const ProjectState &, const ProjectState &) = default;
};

// Names listed items by their index in a pool instead of their address, so the text still matches
// when an undo has put a different object in the same place.
inline std::string listOrders(TContainer &c)
{
    std::ostringstream out;
    // The pool passed in has to be the one the listed items belong to. Items at indices 0 and 3
    // give " att[0,3,]", and an empty list gives " att[]".
    auto indices = [&](const char *name, TRelationShip &list, const TPoolItemList &pool) {
        out << ' ' << name << '[';
        list.ForEach([&](TPoolItem *item) { out << pool.IndexOf(item) << ','; });
        out << ']';
    };
    c.Notes().ForEach([&](TNoteItem *n) {
        out << "note " << n->Id() << " sheet "
            << (n->Sheet() ? c.Sheets().IndexOf(n->Sheet()) : -2);
        indices("att", n->Attachments(), c.Attachments());
        indices("pos", n->Positions(), c.Positions());
        indices("in", n->LinksIn(), c.Links());
        indices("out", n->LinksOut(), c.Links());
        out << '\n';
    });
    c.Sheets().ForEach([&](TSheetItem *s) {
        out << "sheet " << s->Id();
        indices("pos", s->Positions(), c.Positions());
        indices("links", s->Links(), c.Links());
        indices("aggregates", s->AggregationNotes(), c.Notes());
        out << '\n';
    });
    c.Relations().ForEach([&](TRelationItem *r) {
        out << "relation " << r->Id();
        indices("links", r->Links(), c.Links());
        out << '\n';
    });
    // Writes the Ids in pool order, then the view as a row of IndexOf results, so the two orders
    // are compared separately.
    auto ids = [&](const char *name, const TPoolItemList &pool) {
        out << name << " ids";
        pool.ForEachItem([&](TPoolItem *item) { out << ' ' << item->Id(); });
        out << " view";
        for (int32_t i = 0; i < pool.ViewCount(); ++i)
            out << ' ' << pool.IndexOf(pool.ViewItem(i));
        out << '\n';
    };
    ids("notes", c.Notes());
    ids("sheets", c.Sheets());
    ids("positions", c.Positions());
    ids("links", c.Links());
    ids("relations", c.Relations());
    ids("attachments", c.Attachments());
    return out.str();
}

/** Saves the project (which marks it saved) and reads back the six files. */
inline ProjectState stateOf(TContainer &c, const std::string &path)
{
    // Saving has to come first: the loop below would otherwise read what an earlier save left at
    // this path, and listOrders would report the Ids from before the save.
    c.Save(path);
    ProjectState state;
    for (std::string_view suffix :
        { SaveLoad::SheetsSuffix, SaveLoad::NotesSuffix, SaveLoad::RelationsSuffix,
            SaveLoad::PositionsSuffix, SaveLoad::AttachmentsSuffix, SaveLoad::LinksSuffix })
        state.files += std::string(suffix) + "\n" + readBytes(SaveLoad::DataFilePath(path, suffix));
    state.lists = listOrders(c);
    return state;
}

/**
 * A generated project: sheets, notes placed on them, links of a few relation types, attachments
 * and an aggregation note, made through the container as a window would.
 */
inline void fillProject(TContainer &c, std::mt19937 &random, int notes, int sheets)
{
    // Gives 0 to n - 1, so n must be above zero. With no notes the link loop below does not run,
    // and pick(0) is not reached there.
    auto pick = [&](int n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
    for (const char *caption : { "leads to", "is part of", "contradicts" }) {
        TRelation rec = DefaultRelation;
        rec.Caption = caption;
        c.NewRelation(rec);
    }
    for (int s = 0; s < sheets; ++s) {
        TSheet rec = DefaultSheet;
        rec.Caption = "Sheet " + std::to_string(s);
        rec.Color = 0x00F0F0F0 + s;
        c.NewSheet(rec);
    }
    for (int n = 0; n < notes; ++n) {
        TNote rec = DefaultNote;
        rec.Caption = "Note " + std::to_string(n);
        rec.Text = "{\\rtf1 text " + std::to_string(n) + "}";
        rec.Color = 0x0000FF00 + n;
        TNoteItem *note = c.NewNote(rec);
        // One to three placements; the sheet is drawn anew for each, so the same one can come up
        // twice for a note.
        const int placements = 1 + pick(3);
        for (int p = 0; p < placements; ++p)
            c.PlaceNote(note, c.Sheet(pick(sheets)), pick(2000), pick(2000));
        // With 10 notes, numbers 0, 4 and 8 get an attachment.
        if (n % 4 == 0) {
            TAttachment att = DefaultAttachment;
            att.Note = note;
            att.Caption = "File " + std::to_string(n);
            att.Target = "/tmp/file" + std::to_string(n);
            c.NewAttachment(att);
        }
    }
    // Both ends are drawn independently, so a link may join a note to itself, and its sheet need
    // not be one where either note is placed.
    for (int l = 0; l < notes * 2; ++l) {
        TNoteItem *from = c.Note(pick(notes));
        TNoteItem *to = c.Note(pick(notes));
        TLinkItem *link
            = c.CreateLink(from, to, c.Sheet(pick(sheets)), c.Relation(pick(c.RelationCount())));
        link->SetLineColor(pick(0xFFFFFF));
    }
    // An aggregation note standing for sheet 1 on sheet 0.
    TNote aggregate = DefaultNote;
    // Kind 0 makes the note an aggregation, where the default is -1. Sheet(1) means the caller
    // must ask for at least two sheets.
    aggregate.Kind = 0;
    aggregate.Sheet = c.Sheet(1);
    aggregate.Caption = c.Sheet(1)->Caption();
    c.PlaceNote(c.NewNote(aggregate), c.Sheet(0), 100, 100);
}
