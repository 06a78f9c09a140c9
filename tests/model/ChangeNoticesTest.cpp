/*
 * Checks which notices a project sends its observers when it is edited, undone, opened, imported
 * or released. The fixture fills a project and only then registers a Recorder, which turns each
 * notice into a line of text and keeps the items it named. Tests clear the recorder, run an
 * operation and compare the whole log, so a missing, extra or split notice fails as surely as a
 * wrong one. Deletions are also checked item by item, and a second observer looks at the project
 * while the deletion is being announced.
 */
#include "EditProject.h"
#include "model/Container.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

/** Records every notice as one line: what, and how many items (each item once). */
struct Recorder : TChangeObserver
{
    // Both lists grow by one entry per notice, so items[i] belongs to log[i].
    std::vector<std::string> log;
    std::vector<std::vector<TPoolItem *>> items;

    // The batch is copied because a span does not own its items. The kept pointers may outlive the
    // items, so after a deletion they serve only for comparing addresses.
    void note(const char *what, std::span<TPoolItem *const> batch)
    {
        const std::set<TPoolItem *> distinct(batch.begin(), batch.end());
        EXPECT_EQ(distinct.size(), batch.size()) << what << " names an item twice";
        log.push_back(std::string(what) + " " + std::to_string(batch.size()));
        items.emplace_back(batch.begin(), batch.end());
    }
    void ItemsAdded(std::span<TPoolItem *const> batch) override { note("added", batch); }
    void ItemsChanged(std::span<TPoolItem *const> batch) override { note("changed", batch); }
    void ItemsAboutToBeDeleted(std::span<TPoolItem *const> batch) override
    {
        note("deleting", batch);
    }
    void ItemsDeleted(std::span<TPoolItem *const> batch) override { note("deleted", batch); }
    void ProjectReset(TResetReason reason) override
    {
        log.push_back(reason == TResetReason::Opened ? "reset opened"
                : reason == TResetReason::Imported   ? "reset imported"
                                                     : "reset released");
        // A reset names no items; the empty entry keeps the two lists in step.
        items.emplace_back();
    }
    void clear()
    {
        log.clear();
        items.clear();
    }
};

using Log = std::vector<std::string>;

struct NoticeTest : ::testing::Test
{
    // The order of these members matters: path is built from folder, and c refers to the object
    // that project owns, so each must come after what it uses.
    TempFolder folder;
    std::string path = folder / "Project.brx";
    std::unique_ptr<TContainer> project = std::make_unique<TContainer>();
    TContainer &c = *project;
    Recorder recorder;

    void SetUp() override
    {
        // The fixed seed repeats the same random sequence on each run. The recorder is added after
        // filling, so the log starts empty.
        std::mt19937 random(3);
        fillProject(c, random, 12, 3);
        c.AddObserver(&recorder);
    }
    void TearDown() override
    {
        // A test may already have released the project, which leaves c dangling, so c may be used
        // only while project is set.
        if (project)
            c.RemoveObserver(&recorder);
    }
    /** A note with positions, links both ways and an attachment. */
    TNoteItem *busyNote()
    {
        // Takes the first note that qualifies and gives null if there is none.
        for (int32_t i = 0; i < c.NoteCount(); ++i) {
            TNoteItem *n = c.Note(i);
            if (n->AttachmentCount() > 0 && n->LinkInCount() > 0 && n->LinkOutCount() > 0)
                return n;
        }
        return nullptr;
    }
};

TEST_F(NoticeTest, EachOperationRaisesItsNoticeOnce)
{
    struct Case
    {
        const char *name;
        std::function<void(NoticeTest &)> operation;
        Log expected;
    };
    // The cases run in this order on one project, so each starts from what the earlier ones left
    // behind. The number in a line counts distinct items, not setter calls: a move sets two
    // coordinates of one position and gives "changed 1", while new bounds touch two items and give
    // a single "changed 2".
    const std::vector<Case> cases = {
        { "container creates a note", [](NoticeTest &t) { t.c.NewNote(DefaultNote); },
            { "added 1" } },
        { "setter", [](NoticeTest &t) { t.c.Note(0)->SetColor(1); }, { "changed 1" } },
        { "PlaceNote moves (two setters)",
            [](NoticeTest &t) {
                t.c.PlaceNote(t.c.Position(0)->Note(), t.c.Position(0)->Sheet(), 7, 8);
            },
            { "changed 1" } },
        { "SetNoteBounds",
            [](NoticeTest &t) {
                TPosItem *p = t.c.Position(0);
                t.c.SetNoteBounds(1, 2, 30, 40, p->Note(), p->Sheet());
            },
            { "changed 2" } },
        { "edit layer resizes",
            [](NoticeTest &t) {
                TPosItem *p = t.c.Position(1);
                t.c.Edits().SetNoteBounds(1, 2, 30, 40, p->Note(), p->Sheet());
            },
            { "changed 2" } },
        { "edit layer moves three notes",
            [](NoticeTest &t) {
                TSheetItem *s = t.c.Sheet(0);
                const TNotePlacement moves[] = { { s->Position(0)->Note(), 1, 1 },
                    { s->Position(1)->Note(), 2, 2 }, { s->Position(2)->Note(), 3, 3 } };
                t.c.Edits().PlaceNotes(s, moves);
            },
            { "changed 3" } },
        { "link relation changed",
            [](NoticeTest &t) {
                TLinkItem *l = t.c.Link(0);
                // Picks whichever of the first two relations the link does not have, so that there
                // is a real change. The link is replaced rather than altered, hence a deletion
                // followed by an addition.
                t.c.ChangeLinkRelation(
                    l, l->Relation() == t.c.Relation(0) ? t.c.Relation(1) : t.c.Relation(0));
            },
            { "deleting 1", "deleted 1", "added 1" } },
        { "undo of a colour",
            [](NoticeTest &t) {
                t.c.Edits().SetNoteColor(t.c.Note(1), 5);
                // Drops the notice of the edit itself, leaving only the one raised by the undo.
                t.recorder.clear();
                t.c.History().Undo();
            },
            { "changed 1" } },
    };
    for (const Case &test : cases) {
        recorder.clear();
        test.operation(*this);
        EXPECT_EQ(recorder.log, test.expected) << test.name;
    }
}

TEST_F(NoticeTest, ADeletionAnnouncesItsWholeCascadeBeforeTouchingIt)
{
    TNoteItem *note = busyNote();
    ASSERT_TRUE(note);
    std::vector<TPoolItem *> cascade = { note };
    // A link from the note to itself would turn up among both the outgoing and the incoming links;
    // the set lets it into the cascade once. The cascade has to be gathered before Delete, while
    // the note still has its lists.
    std::set<TPoolItem *> links;
    for (int32_t i = 0; i < note->AttachmentCount(); ++i)
        cascade.push_back(note->Attachment(i));
    for (int32_t i = 0; i < note->PositionCount(); ++i)
        cascade.push_back(note->Position(i));
    for (int32_t i = 0; i < note->LinkOutCount(); ++i)
        if (links.insert(note->LinkOut(i)).second)
            cascade.push_back(note->LinkOut(i));
    for (int32_t i = 0; i < note->LinkInCount(); ++i)
        if (links.insert(note->LinkIn(i)).second)
            cascade.push_back(note->LinkIn(i));
    // While announced, every item is still in the project.
    struct Checker : TChangeObserver
    {
        TContainer &c;
        // Starts as false, so the test also fails if the announcement never comes.
        bool allThere = false;
        explicit Checker(TContainer &c)
            : c(c)
        { }
        void ItemsAboutToBeDeleted(std::span<TPoolItem *const> items) override
        {
            allThere = std::all_of(items.begin(), items.end(),
                [](TPoolItem *item) { return item->Pool()->Contains(item); });
        }
    } checker(c);
    c.AddObserver(&checker);
    note->Delete();
    // Done before the first ASSERT below, which may leave the test early while the project lives
    // on and checker does not.
    c.RemoveObserver(&checker);
    EXPECT_TRUE(checker.allThere);
    ASSERT_EQ(recorder.log,
        (Log { "deleting " + std::to_string(cascade.size()),
            "deleted " + std::to_string(cascade.size()) }));
    // The announcement must follow the order built above: note, attachments, positions, outgoing
    // links, then the remaining incoming ones. The second notice is compared as a set, so its
    // order is free.
    EXPECT_EQ(recorder.items[0], cascade);
    EXPECT_EQ(std::set(recorder.items[1].begin(), recorder.items[1].end()),
        std::set(cascade.begin(), cascade.end()));
}

TEST_F(NoticeTest, UndoAndRedoOfADeletionRaiseOneNoticeForAllItsItems)
{
    TNoteItem *note = busyNote();
    c.Edits().Delete(note);
    // The size of the announced cascade serves as the yardstick: undo must bring back that many
    // items in one notice, and redo must remove as many again.
    const size_t count = recorder.items[0].size();
    ASSERT_EQ(recorder.log,
        (Log { "deleting " + std::to_string(count), "deleted " + std::to_string(count) }));
    recorder.clear();
    c.History().Undo();
    EXPECT_EQ(recorder.log, (Log { "added " + std::to_string(count) }));
    recorder.clear();
    c.History().Redo();
    EXPECT_EQ(recorder.log,
        (Log { "deleting " + std::to_string(count), "deleted " + std::to_string(count) }));
}

TEST_F(NoticeTest, OpenImportAndReleaseRaiseOneResetEach)
{
    c.Save(path);
    {
        TContainer opened;
        Recorder reads;
        opened.AddObserver(&reads);
        opened.Open(path);
        EXPECT_EQ(reads.log, (Log { "reset opened" }));
        opened.Edits().Import(path, opened.ImportBase());
        // The log was not cleared in between, so the import through the edit layer added exactly
        // one line. The direct import below must do the same.
        EXPECT_EQ(reads.log, (Log { "reset opened", "reset imported" }));
        reads.clear();
        opened.Import(path, opened.ImportBase());
        EXPECT_EQ(reads.log, (Log { "reset imported" }));
        // reads is declared after opened and so is destroyed first; left registered, it would be
        // told of the release after its own end.
        opened.RemoveObserver(&reads);
    }
    recorder.clear();
    // Registering again after removal must still give one notice per event, not two.
    c.RemoveObserver(&recorder);
    c.AddObserver(&recorder);
    // The recorder belongs to the fixture and outlives the project, so it can still take the
    // notice sent during destruction.
    project.reset();
    EXPECT_EQ(recorder.log, (Log { "reset released" }));
}

TEST_F(NoticeTest, AFailedOpenStillTellsTheObserversWhatWasRead)
{
    TContainer opened;
    Recorder reads;
    opened.AddObserver(&reads);
    // Nothing ever writes this file, so Open throws, yet the reset notice must still go out.
    EXPECT_ANY_THROW(opened.Open(folder / "Missing.brx"));
    EXPECT_EQ(reads.log, (Log { "reset opened" }));
    opened.RemoveObserver(&reads);
}

} // namespace
