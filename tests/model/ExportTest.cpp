// The data export: what each mode writes, the renumbering through the sheet and note maps, the
// working files, and that every exported project opens again.
//
// The fixture project Garden has sheets Alpha, Beta and Gamma; notes One (on Alpha), Two (on
// Alpha and Beta), a second One (on Beta), Loner (on no sheet), Far (on Gamma) and the
// aggregation note Gamma (on Alpha); links One->Two on Alpha, Two->second One on Beta, One->Far on
// Alpha and Two->Far on Gamma; attachments on One, on the second One and on Loner.
#include "ModelFixture.h"
#include "TempFolder.h"

#include "model/ContainerSearch.h"
#include "model/Errors.h"
#include "model/ExportData.h"
#include "model/SaveCommit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

namespace {

const std::string kGarden = BRIX_FIXTURES "/export/Garden.brx";

using Captions = std::vector<std::string>;

template <class Pool> Captions captionsOf(const Pool &pool)
{
    Captions result;
    for (int32_t i = 0; i < pool.Count(); ++i)
        result.push_back(pool.Item(i)->Caption());
    return result;
}

/** The "Global" page with one box filled. */
void globalTerm(TContainerSearch &e, const std::string &term)
{
    e.SetNoteCaptionTerms(1, term), e.SetNoteCaptionActive(1, true);
    e.SetNoteTextTerms(1, term), e.SetNoteTextActive(1, true);
    e.SetNoteSheetTerms(1, term), e.SetNoteSheetActive(1, true);
    e.SetSheetCaptionTerms(1, term), e.SetSheetCaptionActive(1, true);
    e.SetAttachCaptionTerms(1, term), e.SetAttachCaptionActive(1, true);
    e.SetAttachTargetTerms(1, term), e.SetAttachTargetActive(1, true);
}

struct ExportFixture
{
    TempFolder dir;
    TContainer source;
    TContainerSearch engine { &source };
    std::string target = dir / "Out";

    ExportFixture() { source.Open(kGarden); }

    std::string file(const std::string &suffix) const { return readBytes(target + suffix); }
    void exportGlobal(const std::string &mode)
    {
        globalTerm(engine, "Alpha Beta");
        ExportResults(engine, "Global", mode, target);
    }
};

std::string lines(std::initializer_list<std::string> fields)
{
    std::string out;
    for (const std::string &line : fields)
        out += line + "\r\n";
    return out;
}

TEST(ExportData, BigExportRenumbersThroughTheMapsAndLeavesOutWhatLostAnEnd)
{
    ExportFixture f;
    f.exportGlobal("ExBig");

    EXPECT_EQ(f.file(".brx"), "[Brix]\r\nVersion=6.0\r\n[DEFAULTS]\r\nGrid=No\r\n");
    // One, Two and Gamma are written; the second One is skipped for its caption, so its
    // position, its link from Two and its attachment are left out, as are the link to Far (not
    // exported) and Loner's attachment.
    EXPECT_EQ(f.file("_Pos.dat"),
        lines({ "0\xFF"
                "0\xFF"
                "0\xFF"
                "10\xFF"
                "20",
            "1\xFF"
            "1\xFF"
            "0\xFF"
            "200\xFF"
            "20",
            "2\xFF"
            "1\xFF"
            "1\xFF"
            "30\xFF"
            "40",
            "3\xFF"
            "2\xFF"
            "0\xFF"
            "400\xFF"
            "300" }));
    EXPECT_EQ(f.file("_Lnk.dat"),
        lines({ "0\xFF"
                "0\xFF"
                "0\xFF"
                "1\xFF"
                "1\xFF"
                "5\xFF"
                "6\xFF"
                "-5\xFF"
                "-6\xFF"
                "2\xFF"
                "2\xFF"
                "255\xFF"
                "1\xFF"
                "1" }));
    EXPECT_EQ(f.file("_Att.dat"),
        lines({ "0\xFF"
                "0\xFF"
                "Doc alpha\xFF/home/user/alpha.txt\xFFline 1\xFEline 2\xFF"
                "1" }));
    EXPECT_EQ(f.file("_Rel.dat"), lines({ "0\xFFleads to\xFF-1", "1\xFFpart of\xFF-1" }));

    TContainer exported;
    exported.Open(f.target + ".brx");
    EXPECT_EQ(captionsOf(exported.Sheets()), (Captions { "Alpha", "Beta" }));
    EXPECT_EQ(captionsOf(exported.Notes()), (Captions { "One", "Two", "Gamma" }));
    EXPECT_EQ(exported.Sheet(1)->Description(), "{\\rtf1 second sheet\\par}");
    EXPECT_EQ(exported.Note(0)->Text(), "{\\rtf1 the first\\par\r\n}");
    ASSERT_EQ(exported.LinkCount(), 1);
    EXPECT_EQ(exported.Link(0)->Relation()->Caption(), "part of");
    EXPECT_EQ(exported.Link(0)->FromNote()->Caption(), "One");
    ASSERT_EQ(exported.AttachmentCount(), 1);
    EXPECT_EQ(exported.Attachment(0)->Note(), exported.Note(0));
    // The aggregation note lost its sheet and goes with the first refresh.
    EXPECT_TRUE(exported.Note(2)->IsAggregation());
    EXPECT_EQ(exported.Note(2)->Sheet(), nullptr);
    exported.RefreshAggregationNotes();
    EXPECT_EQ(captionsOf(exported.Notes()), (Captions { "One", "Two" }));
    EXPECT_EQ(exported.PositionCount(), 3);
}

TEST(ExportData, WorkingFilesHoldTheMapsAndTheCollectedNotes)
{
    ExportFixture f;
    f.exportGlobal("ExBig");
    EXPECT_EQ(f.file("_shtX.dat"),
        lines({ "0\xFF"
                "0\xFF",
            "1\xFF"
            "1\xFF" }));
    EXPECT_EQ(f.file("_notX.dat"),
        lines({ "0\xFF"
                "0\xFF",
            "1\xFF"
            "1\xFF",
            "2\xFF"
            "5\xFF" }));
    EXPECT_EQ(f.file("_lnk1.dat"),
        lines({ "0\xFF"
                "0\xFF",
            "0\xFF"
            "0\xFF",
            "1\xFF"
            "1\xFF" }));
    EXPECT_EQ(f.file("_lnk2.dat"),
        lines({ "0\xFF"
                "0\xFF",
            "1\xFF"
            "1\xFF" }));

    // Notes reached through positions carry their Id, those of the notes' view -1.
    const std::string collected = f.file("_xNot1.dat");
    std::vector<std::string> firstFields;
    for (size_t at = 0; at < collected.size();) {
        const size_t end = collected.find("\r\n", at);
        const std::string line = collected.substr(at, end - at);
        firstFields.push_back(line.substr(0, line.find('\xFF')));
        EXPECT_EQ(line.substr(line.rfind('\xFF') + 1), "-1");
        at = end + 2;
    }
    EXPECT_EQ(firstFields, (Captions { "0", "1", "1", "2", "5", "-1", "-1", "-1", "-1" }));
}

TEST(ExportData, SmallExportWritesNotesRelationsAndAttachmentsOnly)
{
    ExportFixture f;
    f.exportGlobal("ExSmall");
    EXPECT_EQ(f.file("_Sht.dat"), "New0123456789\r\n");
    EXPECT_EQ(f.file("_Pos.dat"), "");
    EXPECT_EQ(f.file("_Lnk.dat"), "");
    EXPECT_EQ(f.file("_shtX.dat"), "");
    EXPECT_EQ(f.file("_lnk1.dat"), "");
    EXPECT_EQ(f.file("_lnk2.dat"), "");

    TContainer exported;
    exported.Open(f.target + ".brx");
    EXPECT_EQ(exported.SheetCount(), 0);
    // Notes on the searched sheets are collected in this mode too.
    EXPECT_EQ(captionsOf(exported.Notes()), (Captions { "One", "Two", "Gamma" }));
    EXPECT_EQ(exported.RelationCount(), 2);
    EXPECT_EQ(captionsOf(exported.Attachments()), (Captions { "Doc alpha" }));
}

TEST(ExportData, AnEmptyModeExportsLikeTheSmallOne)
{
    ExportFixture small;
    small.exportGlobal("ExSmall");
    ExportFixture empty;
    empty.exportGlobal("");
    for (const char *suffix : { ".brx", "_Sht.dat", "_Not.dat", "_Pos.dat", "_Rel.dat", "_Lnk.dat",
             "_Att.dat", "_shtX.dat", "_xNot1.dat", "_notX.dat", "_lnk1.dat", "_lnk2.dat" })
        EXPECT_EQ(empty.file(suffix), small.file(suffix)) << suffix;
}

TEST(ExportData, FiltersAreClearedAfterAnExportAndAfterAFailedOne)
{
    ExportFixture f;
    f.exportGlobal("ExBig");
    for (const TPoolItemList *pool : { static_cast<const TPoolItemList *>(&f.source.Notes()),
             static_cast<const TPoolItemList *>(&f.source.Sheets()),
             static_cast<const TPoolItemList *>(&f.source.Attachments()) })
        EXPECT_FALSE(pool->Filtered());
    EXPECT_EQ(f.source.NoteCount(), 6);

    f.target = f.dir / "missing/Out";
    EXPECT_THROW(f.exportGlobal("ExBig"), EInOutError);
    EXPECT_FALSE(f.source.Notes().Filtered());
    EXPECT_FALSE(f.source.Sheets().Filtered());
    EXPECT_FALSE(f.source.Attachments().Filtered());
}

TEST(ExportData, ADotInTheFileNameHidesTheDataFilesFromTheProjectFile)
{
    ExportFixture f;
    f.target = f.dir / "my.project";
    f.exportGlobal("ExBig");
    EXPECT_FALSE(readBytes(f.target + "_Not.dat").empty());
    TContainer exported;
    EXPECT_THROW(exported.Open(f.target + ".brx"), EInOutError); // it looks for my_Sht.dat
}

TEST(ExportData, AnEmptyFileNameNamesTheFilesBySuffixesAlone)
{
    ExportFixture f;
    f.target = f.dir / "";
    f.exportGlobal("ExBig");
    for (const char *name : { ".brx", "_Sht.dat", "_Not.dat", "_Pos.dat", "_Rel.dat", "_Lnk.dat",
             "_Att.dat", "_shtX.dat", "_xNot1.dat", "_notX.dat", "_lnk1.dat", "_lnk2.dat" })
        EXPECT_TRUE(std::filesystem::exists(f.dir / name)) << name;
    // Its base name is empty, so the project file finds exactly these data files.
    TContainer exported;
    exported.Open(f.dir / ".brx");
    EXPECT_EQ(captionsOf(exported.Notes()), (Captions { "One", "Two", "Gamma" }));
}

TEST(ExportData, ATargetNamingTheOpenProjectsFilesIsRefusedBeforeAnythingIsWritten)
{
    ExportFixture f;
    const std::string work = f.dir / "Work";
    std::filesystem::create_directory(work);
    const std::string project = work + "/Garden.brx";
    f.source.Save(project);
    f.source.FileName = project; // as the program names the project it saved
    auto snapshot = [&] {
        std::map<std::string, std::string> files;
        for (const auto &entry : std::filesystem::directory_iterator(work))
            files[entry.path().filename()] = readBytes(entry.path());
        return files;
    };
    const auto saved = snapshot();
    for (const std::string &target :
        { work + "/Garden", work + "/garden", work + "/GARDEN.old", work + "/../Work/Garden" }) {
        SCOPED_TRACE(target);
        globalTerm(f.engine, "Alpha Beta");
        EXPECT_THROW(ExportResults(f.engine, "Global", "ExBig", target), EInOutError);
        EXPECT_EQ(snapshot(), saved);
        EXPECT_FALSE(f.source.Notes().Filtered());
    }
    // Another name in the same folder is a new project beside it.
    f.target = work + "/Garden part";
    f.exportGlobal("ExBig");
    EXPECT_TRUE(std::filesystem::exists(f.target + ".brx"));
    TContainer reopened;
    reopened.Open(project);
    EXPECT_EQ(reopened.NoteCount(), f.source.NoteCount());
}

// Every kind and mode, without criteria, yields a project that opens and whose every reference
// names an exported item.
struct OpensCase
{
    const char *kind;
    const char *mode;
    int32_t sheets, notes, positions, links, attachments;
};

void PrintTo(const OpensCase &c, std::ostream *os)
{
    *os << c.kind << ' ' << c.mode;
}

class ExportOpensTest : public testing::TestWithParam<OpensCase>
{
};

TEST_P(ExportOpensTest, ExportedProjectOpens)
{
    const OpensCase &c = GetParam();
    ExportFixture f;
    ExportResults(f.engine, c.kind, c.mode, f.target);
    TContainer exported;
    ASSERT_NO_THROW(exported.Open(f.target + ".brx"));
    EXPECT_EQ(exported.SheetCount(), c.sheets);
    EXPECT_EQ(exported.NoteCount(), c.notes);
    EXPECT_EQ(exported.PositionCount(), c.positions);
    EXPECT_EQ(exported.LinkCount(), c.links);
    EXPECT_EQ(exported.RelationCount(), 2);
    EXPECT_EQ(exported.AttachmentCount(), c.attachments);
    exported.RefreshAggregationNotes();
}

// Without criteria "Notes", "Sheets" and "Attachments" match everything and "Global" nothing.
// Five distinct captions of six notes: the second One, its position, its link and its
// attachment are always left out.
INSTANTIATE_TEST_SUITE_P(Export, ExportOpensTest,
    testing::Values(OpensCase { "Notes", "ExBig", 3, 5, 5, 3, 2 },
        OpensCase { "Notes", "ExSmall", 0, 5, 0, 0, 2 },
        OpensCase { "Sheets", "ExBig", 3, 5, 5, 3, 2 },
        OpensCase { "Attachments", "ExSmall", 0, 5, 0, 0, 2 },
        OpensCase { "Global", "ExBig", 0, 0, 0, 0, 0 },
        OpensCase { "Global", "ExSmall", 0, 0, 0, 0, 0 }),
    [](const auto &info) { return std::string(info.param.kind) + info.param.mode; });

} // namespace

namespace {

/** Every file an export writes, as bytes ("-" when missing), and whatever else lies there. */
struct TExportSnapshot
{
    std::map<std::string, std::string> Files;
    std::set<std::string> Listing;
    bool operator==(const TExportSnapshot &) const = default;
};

TExportSnapshot exportSnapshot(const TempFolder &dir, const std::string &target)
{
    TExportSnapshot s;
    for (const char *suffix : { ".brx", "_Sht.dat", "_Not.dat", "_Pos.dat", "_Rel.dat", "_Lnk.dat",
             "_Att.dat", "_shtX.dat", "_xNot1.dat", "_notX.dat", "_lnk1.dat", "_lnk2.dat" }) {
        const std::string path = target + suffix;
        s.Files[suffix] = std::filesystem::exists(path) ? readBytes(path) : "-";
    }
    for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
        s.Listing.insert(entry.path().filename().string());
    return s;
}

class ExportCommitTest : public testing::Test
{
protected:
    void TearDown() override { SaveCommit::Faults() = {}; }

    /** A big export of every note, then the state the small one of Loner's attachment gives. */
    void Prepare()
    {
        ExportResults(f.engine, "Notes", "ExBig", f.target);
        before = exportSnapshot(f.dir, f.target);
        {
            ExportFixture other;
            other.engine.SetAttachCaptionTerms(1, "Loner"),
                other.engine.SetAttachCaptionActive(1, true);
            ExportResults(other.engine, "Attachments", "ExSmall", f.target);
            after = exportSnapshot(f.dir, f.target);
        }
        ASSERT_FALSE(before.Files == after.Files);
        Restore();
    }
    void Restore() { ExportResults(f.engine, "Notes", "ExBig", f.target); }
    void ExportNew()
    {
        f.engine.SetAttachCaptionTerms(1, "Loner"), f.engine.SetAttachCaptionActive(1, true);
        ExportResults(f.engine, "Attachments", "ExSmall", f.target);
    }

    ExportFixture f;
    TExportSnapshot before, after;
};

TEST_F(ExportCommitTest, StoppedAfterAnyStepTheNextOpenFindsTheEarlierOrTheNewExportWhole)
{
    Prepare();
    bool sawOld = false, sawNew = false;
    for (int stop = 1;; ++stop) {
        ASSERT_LT(stop, 300) << "the export never ends";
        Restore();
        SaveCommit::Faults().StopAfterStep = stop;
        bool completed = false;
        try {
            ExportNew();
            completed = true;
        } catch (const SaveCommit::TStopped &) { }
        SaveCommit::Faults() = {};
        f.engine.SetAttachCaptionActive(1, false);
        // Opening the exported project settles what the stopped commit left.
        TContainer reopened;
        ASSERT_NO_THROW(reopened.Open(f.target + ".brx")) << "stopped after step " << stop;
        const TExportSnapshot now = exportSnapshot(f.dir, f.target);
        EXPECT_TRUE(now.Files == before.Files || now.Files == after.Files)
            << "stopped after step " << stop;
        sawOld = sawOld || now.Files == before.Files;
        sawNew = sawNew || now.Files == after.Files;
        if (completed) {
            EXPECT_EQ(now, after);
            break;
        }
    }
    EXPECT_TRUE(sawOld);
    EXPECT_TRUE(sawNew);
    // The next export clears the leftovers an open does not know of.
    Restore();
    EXPECT_EQ(exportSnapshot(f.dir, f.target), before);
}

TEST_F(ExportCommitTest, AFailingReplaceLeavesTheEarlierExportWhole)
{
    Prepare();
    for (int replace = 1; replace <= 12; ++replace) {
        Restore();
        SaveCommit::Faults().FailReplace = replace;
        try {
            ExportNew();
            ADD_FAILURE() << "replace " << replace << " did not fail";
        } catch (const EInOutError &e) {
            EXPECT_NE(std::string(e.what()).find("Cannot replace file \""), std::string::npos);
        }
        SaveCommit::Faults() = {};
        f.engine.SetAttachCaptionActive(1, false);
        EXPECT_EQ(exportSnapshot(f.dir, f.target), before) << "replace " << replace;
    }
}

TEST_F(ExportCommitTest, AFileThatCannotBeWrittenLeavesTheEarlierExportWhole)
{
    Prepare();
    // A folder standing where a new file is written makes that write fail.
    std::filesystem::create_directory(f.target + "_Lnk.dat" + SaveCommit::NewSuffix);
    before = exportSnapshot(f.dir, f.target);
    EXPECT_THROW(ExportNew(), EInOutError);
    f.engine.SetAttachCaptionActive(1, false);
    EXPECT_EQ(exportSnapshot(f.dir, f.target).Files, before.Files);
}

} // namespace
