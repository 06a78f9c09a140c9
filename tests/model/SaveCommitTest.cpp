// A save replaces the whole project or nothing: stopped after each of its steps (as a kill would
// stop it), or with any one replace failing, the project found by the next open is, byte for
// byte, all of the old one or all of the new one.
#include "TempFolder.h"

#include "model/Container.h"
#include "model/Errors.h"
#include "model/SaveCommit.h"
#include "model/SaveLoad.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

const char *const kSuffixes[] = { "_Sht", "_Not", "_Rel", "_Pos", "_Att", "_Lnk" };

/** Every file of the project at path as bytes, "-" for one that is not there. */
using TSnapshot = std::map<std::string, std::string>;

TSnapshot snapshot(const std::string &path)
{
    TSnapshot files;
    std::vector<std::string> names { path };
    for (const char *suffix : kSuffixes)
        names.push_back(SaveLoad::DataFilePath(path, suffix));
    for (const std::string &name : names)
        files[fs::path(name).filename().string()] = fs::exists(name) ? readBytes(name) : "-";
    return files;
}

/** The names in a folder, links and all. */
std::set<std::string> listing(const fs::path &folder)
{
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

/** A small project in which every one of the six files has something. */
void build(TContainer &c)
{
    TRelation relation = DefaultRelation;
    relation.Caption = "leads to";
    TRelationItem *leads = c.NewRelation(relation);
    TSheet sheet = DefaultSheet;
    sheet.Caption = "first";
    TSheetItem *first = c.NewSheet(sheet);
    sheet.Caption = "second";
    c.NewSheet(sheet);
    TNote note = DefaultNote;
    TNoteItem *notes[3];
    for (int i = 0; i < 3; ++i) {
        note.Caption = "note " + std::to_string(i);
        notes[i] = c.NewNote(note);
        c.PlaceNote(notes[i], first, 100 * i, 50);
    }
    TAttachment attachment = DefaultAttachment;
    attachment.Note = notes[0];
    attachment.Caption = "file";
    c.NewAttachment(attachment);
    TLink link = DefaultLink;
    link.Sheet = first;
    link.FromNote = notes[0];
    link.ToNote = notes[1];
    link.Relation = leads;
    c.NewLink(link);
}

/**
 * The change the save is to write: deleting the first sheet moves every note a sheet down in the
 * notes file, which a mix of old and new files would show; and one more of every kind.
 */
void change(TContainer &c)
{
    c.Sheet(0)->Delete();
    c.RefreshAggregationNotes();
    build(c);
}

/** A folder holding the old project, a container holding the new one, and both as bytes. */
struct Fixture
{
    TempFolder dir;
    TempFolder elsewhere;
    std::string path;
    TSnapshot before;
    TSnapshot after;
    bool linked;

    /** linked: the notes file and the project file are symbolic links into another folder. */
    explicit Fixture(bool linked_)
        : linked(linked_)
    {
        path = dir / "Ideas.brx";
        TContainer next;
        build(next);
        change(next);
        next.Save(elsewhere / "Ideas.brx", "7.0");
        after = snapshot(elsewhere / "Ideas.brx");
        fs::remove_all(elsewhere.path());
        fs::create_directories(elsewhere.path());
    }

    void saveOld()
    {
        for (const auto &entry : fs::directory_iterator(dir.path()))
            fs::remove_all(entry.path());
        fs::remove_all(elsewhere.path());
        fs::create_directories(elsewhere.path());
        writeBytes(path, "[Brix]\r\nVersion=7.0\r\nAuthor=me\r\n");
        if (linked) {
            fs::rename(path, elsewhere / "project.ini");
            fs::create_symlink(elsewhere / "project.ini", path);
            // A relative link, followed from the link's own folder.
            fs::create_symlink(
                fs::relative(elsewhere / "notes.dat", dir.path()), dir / "Ideas_Not.dat");
        }
        TContainer old;
        build(old);
        old.Save(path, "1.0"); // as a backup: the new project file then differs
        before = snapshot(path);
    }

    /** The first step after which a stopped save has its journal in place. */
    int journalStep()
    {
        for (int stop = 1; stop < 200; ++stop) {
            saveOld();
            auto c = changed();
            SaveCommit::Faults().StopAfterStep = stop;
            EXPECT_THROW(c->Save(path, "7.0"), SaveCommit::TStopped);
            SaveCommit::Faults() = {};
            if (fs::exists(SaveLoad::JournalPath(path)))
                return stop;
        }
        ADD_FAILURE() << "no journal";
        return 0;
    }

    /** The open project, changed and ready to save. */
    std::unique_ptr<TContainer> changed()
    {
        auto c = std::make_unique<TContainer>();
        c->Open(path);
        change(*c);
        return c;
    }

    /** After recovery: all old or all new, links still links, and nothing left over. */
    void expectWhole(const std::string &when)
    {
        SaveCommit::Faults() = {};
        TContainer::Recover(path);
        const TSnapshot now = snapshot(path);
        EXPECT_TRUE(now == before || now == after) << when;
        std::set<std::string> expected { "Ideas.brx" };
        for (const char *suffix : kSuffixes)
            expected.insert(std::string("Ideas") + suffix + ".dat");
        EXPECT_EQ(listing(dir.path()), expected) << when;
        if (linked) {
            EXPECT_TRUE(fs::is_symlink(path)) << when;
            EXPECT_TRUE(fs::is_symlink(dir / "Ideas_Not.dat")) << when;
            EXPECT_EQ(
                listing(elsewhere.path()), (std::set<std::string> { "notes.dat", "project.ini" }))
                << when;
        }
        TContainer reopened;
        EXPECT_NO_THROW(reopened.Open(path)) << when;
    }
};

class SaveCommitStops : public testing::TestWithParam<bool>
{
protected:
    void TearDown() override { SaveCommit::Faults() = {}; }
};

TEST_P(SaveCommitStops, AfterEveryStepTheNextOpenFindsTheOldOrTheNewProject)
{
    Fixture f(GetParam());
    // The new project file keeps the key the old one had.
    f.after.at("Ideas.brx") = "[Brix]\r\nVersion=7.0\r\nAuthor=me\r\n[DEFAULTS]\r\nGrid=No\r\n";
    int stops = 0;
    bool sawOld = false;
    bool sawNew = false;
    for (int stop = 1;; ++stop) {
        f.saveOld();
        auto c = f.changed();
        SaveCommit::Faults().StopAfterStep = stop;
        bool completed = false;
        try {
            c->Save(f.path, "7.0");
            completed = true;
        } catch (const SaveCommit::TStopped &) {
            ++stops;
        }
        const std::string when = "stopped after step " + std::to_string(stop);
        f.expectWhole(when);
        const TSnapshot now = snapshot(f.path);
        sawOld = sawOld || now == f.before;
        sawNew = sawNew || now == f.after;
        if (completed) {
            EXPECT_EQ(now, f.after);
            EXPECT_FALSE(c->IsModified());
            break;
        }
        ASSERT_LT(stop, 200) << "the save never ends";
    }
    // Early stops give the old project, stops once the journal is written the new one.
    EXPECT_GT(stops, 20);
    EXPECT_TRUE(sawOld);
    EXPECT_TRUE(sawNew);
}

TEST_P(SaveCommitStops, AFailingReplaceLeavesTheOldProjectAndTheProjectModified)
{
    Fixture f(GetParam());
    for (int replace = 1; replace <= 7; ++replace) {
        f.saveOld();
        auto c = f.changed();
        SaveCommit::Faults().FailReplace = replace;
        try {
            c->Save(f.path, "7.0");
            ADD_FAILURE() << "replace " << replace << " did not fail";
        } catch (const EInOutError &e) {
            EXPECT_NE(std::string(e.what()).find("Cannot replace file \""), std::string::npos);
            EXPECT_NE(std::string(e.what()).find("Operation not permitted"), std::string::npos);
        }
        SaveCommit::Faults() = {};
        EXPECT_EQ(snapshot(f.path), f.before) << "replace " << replace;
        EXPECT_TRUE(c->IsModified());
        f.expectWhole("replace " + std::to_string(replace) + " failed");
        EXPECT_EQ(snapshot(f.path), f.before);
    }
}

TEST_P(SaveCommitStops, AFailedReplaceStoppedWhileUndoingIsUndoneByTheNextOpen)
{
    Fixture f(GetParam());
    f.after.at("Ideas.brx") = "[Brix]\r\nVersion=7.0\r\nAuthor=me\r\n[DEFAULTS]\r\nGrid=No\r\n";
    for (int stop = 1;; ++stop) {
        f.saveOld();
        auto c = f.changed();
        SaveCommit::Faults().FailReplace = 4;
        SaveCommit::Faults().StopAfterStep = stop;
        bool ended = false;
        try {
            c->Save(f.path, "7.0");
        } catch (const SaveCommit::TStopped &) {
        } catch (const EInOutError &) {
            ended = true;
        }
        f.expectWhole("replace 4 failed, stopped after step " + std::to_string(stop));
        if (ended) {
            EXPECT_EQ(snapshot(f.path), f.before);
            break;
        }
        ASSERT_LT(stop, 200);
    }
}

TEST_P(SaveCommitStops, AnInterruptedRecoveryIsTakenUpByTheNextOne)
{
    Fixture f(GetParam());
    f.after.at("Ideas.brx") = "[Brix]\r\nVersion=7.0\r\nAuthor=me\r\n[DEFAULTS]\r\nGrid=No\r\n";
    // Stopped right after the journal is in place: the recovery has every rename to do.
    const int journal = f.journalStep();
    for (int stop = 1;; ++stop) {
        f.saveOld();
        auto c = f.changed();
        SaveCommit::Faults().StopAfterStep = journal;
        EXPECT_THROW(c->Save(f.path, "7.0"), SaveCommit::TStopped);
        ASSERT_TRUE(fs::exists(SaveLoad::JournalPath(f.path)));
        SaveCommit::Faults().StopAfterStep = stop;
        bool recovered = false;
        try {
            TContainer::Recover(f.path);
            recovered = true;
        } catch (const SaveCommit::TStopped &) { }
        f.expectWhole("recovery stopped after step " + std::to_string(stop));
        EXPECT_EQ(snapshot(f.path), f.after);
        if (recovered)
            break;
        ASSERT_LT(stop, 200);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SaveCommitStops, testing::Values(false, true),
    [](const testing::TestParamInfo<bool> &info) { return info.param ? "Linked" : "Plain"; });

TEST(SaveCommit, AFirstSaveStoppedAnywhereLeavesNothingOrTheWholeProject)
{
    TempFolder dir;
    const std::string path = dir / "New.brx";
    for (int stop = 1;; ++stop) {
        for (const auto &entry : fs::directory_iterator(dir.path()))
            fs::remove(entry.path());
        TContainer c;
        build(c);
        SaveCommit::Faults().StopAfterStep = stop;
        bool completed = false;
        try {
            c.Save(path, "7.0");
            completed = true;
        } catch (const SaveCommit::TStopped &) { }
        SaveCommit::Faults() = {};
        TContainer::Recover(path);
        const size_t files = listing(dir.path()).size();
        EXPECT_TRUE(files == 0 || files == 7) << "stopped after step " << stop;
        if (completed)
            break;
        ASSERT_LT(stop, 200);
    }
}

TEST(SaveCommit, TheOpenFinishesAnInterruptedSave)
{
    Fixture f(false);
    const int journal = f.journalStep();
    f.saveOld();
    auto c = f.changed();
    c->Note(0)->SetCaption("after the kill");
    SaveCommit::Faults().StopAfterStep = journal + 1; // one file replaced
    EXPECT_THROW(c->Save(f.path, "7.0"), SaveCommit::TStopped);
    SaveCommit::Faults() = {};
    TContainer reopened;
    reopened.Open(f.path);
    EXPECT_EQ(reopened.Note(0)->Caption(), "after the kill");
    EXPECT_FALSE(fs::exists(SaveLoad::JournalPath(f.path)));
}

TEST(SaveCommit, ADamagedJournalIsReportedAndLeftAlone)
{
    TempFolder dir;
    const std::string path = dir / "p.brx";
    TContainer c;
    build(c);
    c.Save(path, "7.0");
    writeBytes(SaveLoad::JournalPath(path), "Brix save journal\nfinish\n1 /etc/passwd\n");
    TContainer reopened;
    try {
        reopened.Open(path);
        FAIL() << "opened past a damaged journal";
    } catch (const EInOutError &e) {
        EXPECT_EQ(std::string(e.what()),
            "Cannot read file \"" + SaveLoad::JournalPath(path) + "\". It is not a save journal");
    }
    EXPECT_TRUE(fs::exists(SaveLoad::JournalPath(path)));
}

} // namespace
