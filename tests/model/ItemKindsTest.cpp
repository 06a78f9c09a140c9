// Item kinds: defaults, registrations and their orders, the delete cascades, setters and the
// navigator node callbacks.
#include "ModelFixture.h"

#include "model/Errors.h"

#include <gtest/gtest.h>

#include <functional>

// Pins the starting values as literals, so a changed default fails here even if the other tests go
// on using the records.
TEST(Records, DefaultsAreThoseOfANewItem)
{
    EXPECT_EQ(DefaultNote.Caption, "New Note");
    EXPECT_EQ(DefaultNote.Width, 80);
    EXPECT_EQ(DefaultNote.Height, 50);
    // 65535 is 0x00FFFF, which is yellow when red is in the low byte.
    EXPECT_EQ(DefaultNote.Color, 65535);
    // -1 marks an ordinary note; the icon test below sets 0 to get an aggregation.
    EXPECT_EQ(DefaultNote.Kind, -1);
    EXPECT_EQ(DefaultNote.SheetIndex, 1);
    EXPECT_EQ(DefaultNote.Spare1, 16);
    EXPECT_EQ(DefaultNote.Spare2, 1);
    EXPECT_EQ(DefaultNote.Spare3, 10);
    EXPECT_EQ(DefaultNote.Sheet, nullptr);
    EXPECT_EQ(DefaultSheet.Caption, "New Sheet");
    EXPECT_EQ(DefaultSheet.Color, 16777215);
    EXPECT_EQ(DefaultSheet.Width, 9999);
    EXPECT_EQ(DefaultSheet.Zoom, 80);
    EXPECT_EQ(DefaultSheet.Spare1, 10);
    EXPECT_EQ(DefaultSheet.Spare2, 1);
    EXPECT_EQ(DefaultPosition.X, -1);
    EXPECT_EQ(DefaultLink.Handle1X, 50);
    EXPECT_EQ(DefaultLink.ArrowStyle, 2);
    EXPECT_EQ(DefaultLink.LineStyle, 1);
    EXPECT_EQ(DefaultLink.LineWidth, 1);
    EXPECT_EQ(DefaultLink.Spare1, 1);
    EXPECT_EQ(DefaultRelation.Caption, "New Relation");
    EXPECT_EQ(DefaultRelation.Spare1, -1);
    EXPECT_EQ(DefaultAttachment.Caption, "New Attachment");
    EXPECT_EQ(DefaultAttachment.AttachKind, 0);
    EXPECT_EQ(DefaultTreeNode.Index1, -1);
}

// A note made in memory has the Id -1 and counts as modified before any setter has run.
TEST(NoteItem, NewNoteIsAnOrdinaryYellowNoteWithoutSheet)
{
    TestPools p;
    TNoteItem *n = p.note();
    EXPECT_FALSE(n->IsAggregation());
    EXPECT_EQ(n->Sheet(), nullptr);
    EXPECT_EQ(n->Id(), -1);
    EXPECT_TRUE(n->Modified());
}

struct PlacementCase
{
    int32_t x, y;
    bool placed;
};

class Placement : public ::testing::TestWithParam<PlacementCase>
{
};

// HasPositionOn asks whether a position record exists, while IsPlacedOn also looks at its
// coordinates. A record at (0, -1) therefore exists without being placed, and (0, 0) is already
// placed.
TEST_P(Placement, IsPlacedOnNeedsBothCoordinatesAboveMinusOne)
{
    TestPools p;
    TNoteItem *n = p.note();
    TSheetItem *s = p.sheet();
    TSheetItem *other = p.sheet();
    p.position(n, s, GetParam().x, GetParam().y);
    EXPECT_TRUE(n->HasPositionOn(s));
    EXPECT_EQ(n->IsPlacedOn(s), GetParam().placed);
    EXPECT_FALSE(n->HasPositionOn(other));
    EXPECT_FALSE(n->IsPlacedOn(other));
}

INSTANTIATE_TEST_SUITE_P(Positions, Placement,
    ::testing::Values(PlacementCase { -1, -1, false }, PlacementCase { 0, -1, false },
        PlacementCase { -1, 0, false }, PlacementCase { 0, 0, true },
        PlacementCase { 500, 20, true }));

// Adding an item also appends it to the lists of the items it refers to, in order of creation. The
// cascades further down depend on these lists being complete.
TEST(Registrations, PositionsAndLinksRegisterWithEveryItemTheyReferTo)
{
    TestPools p;
    TSheetItem *s1 = p.sheet();
    TSheetItem *s2 = p.sheet();
    TNoteItem *a = p.note("a");
    TNoteItem *b = p.note("b");
    TRelationItem *r = p.relation();
    TPosItem *pa = p.position(a, s1);
    TPosItem *pb = p.position(b, s1);
    TPosItem *pa2 = p.position(a, s2);
    TLinkItem *l1 = p.link(a, b, s1, r);
    TLinkItem *l2 = p.link(b, a, s1, r);
    // A link from a note to itself belongs in both the outgoing and the incoming list of that
    // note.
    TLinkItem *self = p.link(a, a, s2, r);
    TAttachItem *at = p.attachment(a);

    EXPECT_EQ(s1->Positions().Items(), (std::vector<TPoolItem *> { pa, pb }));
    EXPECT_EQ(a->Positions().Items(), (std::vector<TPoolItem *> { pa, pa2 }));
    // Compares addresses: the position refers to the sheet's own list and not to a copy of it.
    EXPECT_EQ(&pa->SheetList(), &s1->Positions());
    EXPECT_EQ(&pa->NoteList(), &a->Positions());
    EXPECT_EQ(s1->Links().Items(), (std::vector<TPoolItem *> { l1, l2 }));
    EXPECT_EQ(a->LinksOut().Items(), (std::vector<TPoolItem *> { l1, self }));
    EXPECT_EQ(a->LinksIn().Items(), (std::vector<TPoolItem *> { l2, self }));
    // The relation counts links from both sheets, two on s1 and one on s2.
    EXPECT_EQ(r->LinkCount(), 3);
    EXPECT_EQ(a->Attachments().Items(), (std::vector<TPoolItem *> { at }));
    EXPECT_EQ(&at->NoteList(), &a->Attachments());
}

TEST(Registrations, ARecordWithoutItsReferencesCannotBecomeAnItem)
{
    TestPools p;
    TPosition pos = DefaultPosition;
    // The note is set and the sheet is not, so one missing reference is enough to be refused.
    pos.Note = p.note();
    EXPECT_THROW(p.positions.AddPosition(pos), EInternalError);
    // The refused record must leave nothing behind in the pool.
    EXPECT_EQ(p.positions.AllCount(), 0);
    TAttachment att = DefaultAttachment;
    EXPECT_THROW(p.attachments.AddAttachment(att), EInternalError);
}

// Deletes a note that is placed on two sheets and has links in both directions, then looks at the
// pools and at the lists of the surviving items. An entry left in such a list would point to a
// deleted item.
TEST(Cascade, DeletingANoteTakesItsPositionsLinksAttachmentsAndNodes)
{
    TestPools p;
    std::vector<std::string> log;
    TSheetItem *s1 = p.sheet();
    TSheetItem *s2 = p.sheet();
    TRelationItem *r = p.relation();
    TNoteItem *n = p.note("n");
    TNoteItem *other = p.note("other");
    p.position(n, s1, 10, 10);
    p.position(n, s2, 10, 10);
    // Shares sheet s1 with the deleted note, so it survives only if positions are removed by note
    // and not by sheet.
    TPosItem *kept = p.position(other, s1, 100, 100);
    // With several attachments, a loop that skips entries while the list shrinks would leave one
    // behind.
    for (int i = 0; i < 3; ++i)
        p.attachment(n);
    p.link(n, other, s1, r);
    p.link(other, n, s2, r);
    // Uses the same sheet, relation and partner note as the deleted links, but has no end on n.
    TLinkItem *unrelated = p.link(other, other, s1, r);
    FakeNavNode noteNode(&log, "note");
    p.noteNodes.AddNode({ -1, -1, n, &noteNode });

    n->Delete();

    EXPECT_FALSE(p.notes.Contains(n));
    EXPECT_EQ(p.positions.AllItems(), (std::vector<TPoolItem *> { kept }));
    EXPECT_EQ(p.attachments.AllCount(), 0);
    EXPECT_EQ(p.links.AllItems(), (std::vector<TPoolItem *> { unrelated }));
    EXPECT_EQ(s1->Positions().Items(), (std::vector<TPoolItem *> { kept }));
    EXPECT_EQ(s2->PositionCount(), 0);
    EXPECT_EQ(s1->Links().Items(), (std::vector<TPoolItem *> { unrelated }));
    EXPECT_EQ(s2->LinkCount(), 0);
    EXPECT_EQ(other->LinksIn().Items(), (std::vector<TPoolItem *> { unrelated }));
    EXPECT_EQ(other->LinksOut().Items(), (std::vector<TPoolItem *> { unrelated }));
    // Three links were made with r; the two that touch n are gone.
    EXPECT_EQ(r->LinkCount(), 1);
    EXPECT_TRUE(noteNode.deleted);
    EXPECT_EQ(p.noteNodes.AllCount(), 0);
}

// Links go by the sheet they were made on, not by the notes they join. Both notes outlive the
// sheet.
TEST(Cascade, DeletingASheetKeepsLinksBetweenTheSameNotesMadeElsewhere)
{
    TestPools p;
    TSheetItem *s1 = p.sheet();
    TSheetItem *s2 = p.sheet();
    TRelationItem *r = p.relation();
    TNoteItem *a = p.note();
    TNoteItem *b = p.note();
    p.position(a, s1, 0, 0);
    p.position(b, s1, 0, 0);
    TPosItem *onOther = p.position(a, s2, 0, 0);
    p.link(a, b, s1, r);
    // Has the same ends and relation as the link on s1 and differs only in its sheet.
    TLinkItem *elsewhere = p.link(a, b, s2, r);

    s1->Delete();

    EXPECT_EQ(p.sheets.AllCount(), 1);
    EXPECT_EQ(p.links.AllItems(), (std::vector<TPoolItem *> { elsewhere }));
    EXPECT_EQ(p.positions.AllItems(), (std::vector<TPoolItem *> { onOther }));
    EXPECT_EQ(a->LinksOut().Items(), (std::vector<TPoolItem *> { elsewhere }));
    // The only position of b was on s1, while a keeps the one on s2.
    EXPECT_EQ(b->PositionCount(), 0);
    EXPECT_EQ(p.notes.AllCount(), 2);
}

TEST(Cascade, DeletingARelationTypeDeletesItsLinks)
{
    TestPools p;
    TSheetItem *s = p.sheet();
    TRelationItem *r1 = p.relation("a");
    TRelationItem *r2 = p.relation("b");
    TNoteItem *a = p.note();
    TNoteItem *b = p.note();
    p.link(a, b, s, r1);
    // Created between the two links of r1, so entries on both sides of it are removed from the
    // sheet's list.
    TLinkItem *kept = p.link(a, b, s, r2);
    p.link(b, a, s, r1);
    r1->Delete();
    EXPECT_EQ(p.links.AllItems(), (std::vector<TPoolItem *> { kept }));
    EXPECT_EQ(s->Links().Items(), (std::vector<TPoolItem *> { kept }));
    EXPECT_EQ(b->LinkOutCount(), 0);
    EXPECT_EQ(p.relations.AllCount(), 1);
}

// A link depends on its notes, sheet and relation but not on positions, so it stays even though a
// is no longer placed on the sheet.
TEST(Cascade, DeletingAPositionKeepsTheLinksAndTheNote)
{
    TestPools p;
    std::vector<std::string> log;
    TSheetItem *s = p.sheet();
    TNoteItem *a = p.note();
    TNoteItem *b = p.note();
    TPosItem *pa = p.position(a, s, 0, 0);
    p.position(b, s, 0, 0);
    TLinkItem *l = p.link(a, b, s, p.relation());
    FakeNavNode node(&log, "pos");
    p.posNodes.AddNode({ -1, -1, pa, &node });
    pa->Delete();
    EXPECT_EQ(a->PositionCount(), 0);
    EXPECT_EQ(s->PositionCount(), 1);
    EXPECT_EQ(p.links.AllItems(), (std::vector<TPoolItem *> { l }));
    EXPECT_TRUE(node.deleted);
}

TEST(Cascade, DeletingALinkOrAttachmentUnregistersOnlyItself)
{
    TestPools p;
    std::vector<std::string> log;
    TSheetItem *s = p.sheet();
    TRelationItem *r = p.relation();
    TNoteItem *a = p.note();
    TNoteItem *b = p.note();
    TLinkItem *l = p.link(a, b, s, r);
    TAttachItem *at = p.attachment(a);
    FakeNavNode node(&log, "att");
    p.attachNodes.AddNode({ -1, -1, at, &node });
    // One link sits in four lists: the sheet's, the outgoing list of a, the incoming list of b and
    // the relation's. All four must drop it.
    l->Delete();
    EXPECT_EQ(s->LinkCount(), 0);
    EXPECT_EQ(a->LinkOutCount(), 0);
    EXPECT_EQ(b->LinkInCount(), 0);
    EXPECT_EQ(r->LinkCount(), 0);
    at->Delete();
    EXPECT_EQ(a->AttachmentCount(), 0);
    EXPECT_EQ(p.attachNodes.AllCount(), 0);
    EXPECT_TRUE(node.deleted);
    EXPECT_EQ(p.notes.AllCount(), 2);
}

// Here the node entry goes and the item it shows stays, the reverse of the cascades above. The
// second node of the same sheet must not be touched.
TEST(Cascade, DeletingATreeNodeItemUnregistersAndDeletesItsNode)
{
    TestPools p;
    std::vector<std::string> log;
    TSheetItem *s = p.sheet();
    FakeNavNode n1(&log, "n1"), n2(&log, "n2");
    TTreeNodeItem *t1 = p.sheetNodes.AddNode({ -1, -1, s, &n1 });
    TTreeNodeItem *t2 = p.sheetNodes.AddNode({ -1, -1, s, &n2 });
    EXPECT_EQ(t1->OwnerList(), &s->TreeNodes());
    t1->Delete();
    EXPECT_EQ(s->TreeNodes().Items(), (std::vector<TPoolItem *> { t2 }));
    // A single log entry shows that n1 was deleted once and n2 received no call.
    EXPECT_EQ(log, (std::vector<std::string> { "n1 deleted" }));
    EXPECT_EQ(p.sheets.AllCount(), 1);
}

// The entry joins the TreeNodes list of the item it shows, whichever pool AddNode is called on for
// that item.
TEST(TreeNodes, AddNodeChoosesTheListByTheShownItemsClass)
{
    TestPools p;
    std::vector<std::string> log;
    FakeNavNode node(&log, "x");
    TNoteItem *n = p.note();
    TSheetItem *s = p.sheet();
    TPosItem *pos = p.position(n, s);
    TAttachItem *at = p.attachment(n);
    EXPECT_EQ(p.noteNodes.AddNode({ -1, -1, n, &node })->OwnerList(), &n->TreeNodes());
    EXPECT_EQ(p.sheetNodes.AddNode({ -1, -1, s, &node })->OwnerList(), &s->TreeNodes());
    EXPECT_EQ(p.posNodes.AddNode({ -1, -1, pos, &node })->OwnerList(), &pos->TreeNodes());
    EXPECT_EQ(p.attachNodes.AddNode({ -1, -1, at, &node })->OwnerList(), &at->TreeNodes());
    // A relation is not among the kinds that nodes can show, so AddNode throws even though an item
    // and a node were given.
    EXPECT_THROW(p.noteNodes.AddNode({ -1, -1, p.relation(), &node }), EInternalError);
}

// The new caption goes through the note's positions in order, and through the nodes of each,
// before it reaches the note's own node. With one node on p1 and two on p2 that gives a, b, c,
// own.
TEST(TreeNodes, RenamingANoteRenamesThePositionNodesThenItsOwn)
{
    TestPools p;
    std::vector<std::string> log;
    TNoteItem *n = p.note();
    TSheetItem *s1 = p.sheet();
    TSheetItem *s2 = p.sheet();
    TPosItem *p1 = p.position(n, s1);
    TPosItem *p2 = p.position(n, s2);
    FakeNavNode own(&log, "own"), a(&log, "a"), b(&log, "b"), c(&log, "c");
    // Added first but renamed last, so the order of the calls does not follow the order in which
    // nodes were added.
    p.noteNodes.AddNode({ -1, -1, n, &own });
    p.posNodes.AddNode({ -1, -1, p1, &a });
    p.posNodes.AddNode({ -1, -1, p2, &b });
    p.posNodes.AddNode({ -1, -1, p2, &c });
    n->SetCaption("Idea");
    EXPECT_EQ(log,
        (std::vector<std::string> {
            "a text Idea", "b text Idea", "c text Idea", "own text Idea" }));
    EXPECT_EQ(n->Caption(), "Idea");
}

TEST(TreeNodes, SheetAndAttachmentRenamesReachTheirNodes)
{
    TestPools p;
    std::vector<std::string> log;
    TSheetItem *s = p.sheet();
    TAttachItem *at = p.attachment(p.note());
    FakeNavNode sn(&log, "s"), an(&log, "at");
    p.sheetNodes.AddNode({ -1, -1, s, &sn });
    p.attachNodes.AddNode({ -1, -1, at, &an });
    s->SetCaption("Plan");
    at->SetCaption("Doc");
    EXPECT_EQ(log, (std::vector<std::string> { "s text Plan", "at text Doc" }));
}

struct PlacedIconCase
{
    const char *name;
    int32_t value;
    bool aggregation;
    bool expectIcon;
};

class PlacedIcon : public ::testing::TestWithParam<PlacedIconCase>
{
};

// Setting a coordinate to zero or more gives the position's first node image 4, both normal and
// selected, unless the note is an aggregation. Later nodes of the same position keep theirs.
TEST_P(PlacedIcon, SetXAndSetYGiveTheFirstNodeImageFour)
{
    const auto &c = GetParam();
    // Each pass builds new pools and nodes, so an image set by SetX cannot make the SetY pass
    // succeed.
    for (const bool useY : { false, true }) {
        TestPools p;
        std::vector<std::string> log;
        TNote rec = DefaultNote;
        if (c.aggregation)
            rec.Kind = 0;
        TNoteItem *n = p.notes.AddNote(rec);
        TPosItem *pos = p.position(n, p.sheet());
        FakeNavNode first(&log, "first"), second(&log, "second");
        p.posNodes.AddNode({ -1, -1, pos, &first });
        p.posNodes.AddNode({ -1, -1, pos, &second });
        // Cleared so that the flag checked below can only come from the setter.
        pos->SetModified(false);
        useY ? pos->SetY(c.value) : pos->SetX(c.value);
        EXPECT_EQ(first.image, c.expectIcon ? 4 : -1) << c.name;
        EXPECT_EQ(first.selected, c.expectIcon ? 4 : -1) << c.name;
        EXPECT_EQ(second.image, -1) << c.name;
        // The flag is expected in all cases, also where no icon is given, as for -1 or an
        // aggregation.
        EXPECT_TRUE(pos->Modified()) << c.name;
        EXPECT_EQ(useY ? pos->Y() : pos->X(), c.value);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, PlacedIcon,
    ::testing::Values(PlacedIconCase { "zero", 0, false, true },
        PlacedIconCase { "positive", 300, false, true },
        PlacedIconCase { "minusOne", -1, false, false },
        PlacedIconCase { "aggregation", 10, true, false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Setters, EverySetterMarksTheItemModified)
{
    TestPools p;
    TNoteItem *n = p.note();
    TSheetItem *s = p.sheet();
    TRelationItem *r = p.relation();
    TLinkItem *l = p.link(n, n, s, r);
    TAttachItem *a = p.attachment(n);
    // Pairs a call with the item whose flag it must set. The closures capture the local pointers
    // by reference, so they are usable only within this test.
    const std::vector<std::pair<TPoolItem *, std::function<void()>>> setters = {
        { n, [&] { n->SetPictureFile("p.png"); } },
        { n, [&] { n->SetLogoFile("l.png"); } },
        { n, [&] { n->SetWidth(90); } },
        { n, [&] { n->SetHeight(60); } },
        { n, [&] { n->SetColor(1); } },
        { n, [&] { n->SetLogoCell(4); } },
        { n, [&] { n->SetText("{\\rtf1 x}"); } },
        { n, [&] { n->SetCaption("c"); } },
        { s, [&] { s->SetCaption("c"); } },
        { s, [&] { s->SetColor(1); } },
        { s, [&] { s->SetWidth(1); } },
        { s, [&] { s->SetHeight(1); } },
        { s, [&] { s->SetZoom(100); } },
        { s, [&] { s->SetDescription("d"); } },
        { l, [&] { l->SetHandle1X(1); } },
        { l, [&] { l->SetHandle1Y(1); } },
        { l, [&] { l->SetHandle2X(1); } },
        { l, [&] { l->SetHandle2Y(1); } },
        { l, [&] { l->SetArrowStyle(1); } },
        { l, [&] { l->SetLineWidth(3); } },
        { l, [&] { l->SetLineColor(255); } },
        { l, [&] { l->SetLineStyle(0); } },
        { r, [&] { r->SetCaption("c"); } },
        { a, [&] { a->SetCaption("c"); } },
        { a, [&] { a->SetTarget("t"); } },
        { a, [&] { a->SetAttachKind(1); } },
    };
    for (size_t i = 0; i < setters.size(); ++i) {
        // Several setters share one item, so without this the flag from the previous call would
        // hide a setter that does not set it.
        setters[i].first->SetModified(false);
        setters[i].second();
        EXPECT_TRUE(setters[i].first->Modified()) << "setter " << i;
    }
    // SetSheet is the exception: it stores the sheet but leaves the flag clear, so assigning a
    // sheet alone does not mark the note as changed.
    n->SetModified(false);
    n->SetSheet(s);
    EXPECT_FALSE(n->Modified());
    EXPECT_EQ(n->Sheet(), s);
}
