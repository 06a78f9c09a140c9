/*
 * Builds a project container and gives tests short ways to fill it and watch what it does. Each
 * helper copies a default record, sets the fields a test cares about and hands it on, returning
 * the item made. The helpers of TestPools add straight to a pool, while those of TestProject go
 * through the container's own creation methods. FakeNavNode stands in for a navigator node and
 * writes each call to a log that several nodes can share, so a test can check order across them.
 */
#pragma once

#include "model/Container.h"
#include "model/Pools.h"

#include <string>
#include <vector>

/** A set of wired pools, as the container has them, for tests of items and pools. */
struct TestPools
{
    // The container wires its pools as a project has them.
    TContainer project;
    // This and the references below are bound in declaration order, so project must stay the first
    // member.
    TAttachTreePool &attachNodes = project.AttachNodes();
    TNoteTreePool &noteNodes = project.NoteNodes();
    TSheetTreePool &sheetNodes = project.SheetNodes();
    TPosTreePool &posNodes = project.PosNodes();
    TAttachPool &attachments = project.Attachments();
    TNotePool &notes = project.Notes();
    TPosPool &positions = project.Positions();
    TLinkPool &links = project.Links();
    TSheetPool &sheets = project.Sheets();
    TRelationPool &relations = project.Relations();

    // The pool can delete the returned item, after which the pointer must not be followed.
    TNoteItem *note(const std::string &caption = "New Note")
    {
        TNote rec = DefaultNote;
        rec.Caption = caption;
        return notes.AddNote(rec);
    }
    TSheetItem *sheet(const std::string &caption = "New Sheet")
    {
        TSheet rec = DefaultSheet;
        rec.Caption = caption;
        return sheets.AddSheet(rec);
    }
    TRelationItem *relation(const std::string &caption = "leads to")
    {
        TRelation rec = DefaultRelation;
        rec.Caption = caption;
        return relations.AddRelation(rec);
    }
    TPosItem *position(TNoteItem *n, TSheetItem *s, int32_t x = -1, int32_t y = -1)
    {
        TPosition rec = DefaultPosition;
        rec.Note = n;
        rec.Sheet = s;
        rec.X = x;
        rec.Y = y;
        return positions.AddPosition(rec);
    }
    // Both ends have the same type, so swapping from and to compiles and silently reverses the
    // link.
    TLinkItem *link(TNoteItem *from, TNoteItem *to, TSheetItem *s, TRelationItem *r)
    {
        TLink rec = DefaultLink;
        rec.FromNote = from;
        rec.ToNote = to;
        rec.Sheet = s;
        rec.Relation = r;
        return links.AddLink(rec);
    }
    TAttachItem *attachment(TNoteItem *n, const std::string &caption = "New Attachment")
    {
        TAttachment rec = DefaultAttachment;
        rec.Note = n;
        rec.Caption = caption;
        return attachments.AddAttachment(rec);
    }
};

/** A navigator node that records what the model asks of it. */
struct FakeNavNode : TNavNode
{
    // Not owned and used without a null check, so the vector must exist and outlive the calls to
    // the node.
    std::vector<std::string> *log;
    std::string name;
    std::string text;
    int image = -1;
    int selected = -1;
    bool deleted = false;

    FakeNavNode(std::vector<std::string> *log, std::string name)
        : log(log)
        , name(std::move(name))
    { }
    void SetText(const std::string &t) override
    {
        text = t;
        log->push_back(name + " text " + t);
    }
    // Only the first index reaches the log; the second has to be read from selected. For a node
    // p1, SetImageIndex(3, 4) logs "p1 image 3".
    void SetImageIndex(int i, int s) override
    {
        image = i;
        selected = s;
        log->push_back(name + " image " + std::to_string(i));
    }
    // Marks the node without freeing it, so tests can keep nodes on the stack and look at them
    // afterwards.
    void DeleteNode() override
    {
        deleted = true;
        log->push_back(name + " deleted");
    }
};

/** The items of a pool's All, in order. */
template <class Pool> std::vector<TPoolItem *> allOf(const Pool &pool)
{
    return pool.AllItems();
}

/** A container filled with the captions, colours and texts that tests of search and export need. */
struct TestProject : TestPools
{
    TContainer &c = project;

    // Hides the helper of the same name in TestPools, so the caption has no default here. Neither
    // is virtual: a call through a TestPools reference still adds straight to the pool.
    TSheetItem *sheet(const std::string &caption, TColor color = DefaultSheet.Color,
        const std::string &description = {})
    {
        TSheet rec = DefaultSheet;
        rec.Caption = caption;
        rec.Color = color;
        rec.Description = description;
        return c.NewSheet(rec);
    }
    TNoteItem *note(
        const std::string &caption, TColor color = DefaultNote.Color, const std::string &text = {})
    {
        TNote rec = DefaultNote;
        rec.Caption = caption;
        rec.Color = color;
        rec.Text = text;
        return c.NewNote(rec);
    }
    // Has its own name, so position() of the base stays usable beside it; that one defaults to -1,
    // -1 instead of 10, 10.
    TPosItem *place(TNoteItem *n, TSheetItem *s, int32_t x = 10, int32_t y = 10)
    {
        TPosition rec = DefaultPosition;
        rec.Note = n;
        rec.Sheet = s;
        rec.X = x;
        rec.Y = y;
        return c.NewPosition(rec);
    }
    TAttachItem *attach(TNoteItem *n, const std::string &caption, const std::string &target = {})
    {
        TAttachment rec = DefaultAttachment;
        rec.Note = n;
        rec.Caption = caption;
        rec.Target = target;
        return c.NewAttachment(rec);
    }
};
