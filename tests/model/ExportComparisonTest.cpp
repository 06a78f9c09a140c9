// The data export against a plain reading of its rules, written apart from it: on many
// generated projects, after earlier searches that leave the views out of pool order, every file
// of an export of every kind and mode must hold exactly the bytes the rules give, the exported
// project must open, and the filters must be off afterwards.
#include "GeneratedProject.h"

#include "model/ContainerSearch.h"
#include "model/ExportData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

/**
 * A multi-line text as the line format holds it: CR becomes byte 254, LF is dropped, and the
 * field separator, which no field can hold, becomes "y" (as in a save).
 */
std::string encoded(std::string_view text)
{
    std::string out;
    for (char ch : text) {
        if (ch == '\r')
            out.push_back('\xFE');
        else if (ch == '\xFF')
            out.push_back('y');
        else if (ch != '\n')
            out.push_back(ch);
    }
    return out;
}

/** A single-line text field: only the separator byte is replaced (the data holds no breaks). */
std::string field(std::string text)
{
    std::replace(text.begin(), text.end(), '\xFF', 'y');
    return text;
}

/** The fields joined by byte 255, then CR LF. */
std::string line(const std::vector<std::string> &fields)
{
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i)
        out += (i ? "\xFF" : "") + fields[i];
    return out + "\r\n";
}

std::string n(int64_t value)
{
    return std::to_string(value);
}

std::string noteLine(const std::string &first, const TNoteItem *note)
{
    const TNote &d = note->Data();
    return line({ first, field(d.Caption), d.PictureFile, d.LogoFile, n(d.Kind), n(d.Width),
        n(d.Height), n(d.Color), n(d.Spare1), n(d.LogoCell), n(d.Spare2), n(d.Spare3),
        encoded(d.Text), "-1" });
}

template <class T> bool among(const std::vector<T *> &items, const T *item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

using TFiles = std::map<std::string, std::string>;

/** What an export of the search of that kind writes, file by file (keyed by suffix). */
TFiles plainExport(TContainerSearch &engine, const std::string &kind, const std::string &mode)
{
    TContainer &c = *engine.Container();
    // Searching again finds the same matches and leaves the views as they are.
    engine.Search(kind);
    const auto sheets = shownItems<TSheetItem>(c.Sheets());
    const auto notes = shownItems<TNoteItem>(c.Notes());
    const auto attachments = shownItems<TAttachItem>(c.Attachments());
    c.ClearFilters();
    const bool big = mode == "ExBig";

    TFiles f;
    f[".brx"] = "[Brix]\r\nVersion=6.0\r\n[DEFAULTS]\r\nGrid=No\r\n";
    f["_Sht.dat"] = "New0123456789\r\n";
    std::map<const TSheetItem *, int32_t> sheetMap;
    if (big) {
        for (const TSheetItem *s : sheets) {
            const int32_t number = static_cast<int32_t>(sheetMap.size());
            sheetMap[s] = number;
            const TSheet &d = s->Data();
            f["_Sht.dat"] += line({ n(number), field(d.Caption), n(d.Color), n(d.Width),
                n(d.Height), n(d.Zoom), n(d.Spare1), n(d.Spare2), encoded(d.Description), "" });
            f["_shtX.dat"] += line({ n(number), n(s->Id()), "" });
        }
    }

    std::vector<std::pair<const TNoteItem *, int32_t>> collected;
    for (TPoolItem *item : c.Positions().AllItems()) {
        const auto *p = static_cast<const TPosItem *>(item);
        if (among(sheets, p->Sheet()))
            collected.emplace_back(p->Note(), p->Note()->Id());
    }
    for (const TNoteItem *note : notes)
        collected.emplace_back(note, -1);
    std::map<const TNoteItem *, int32_t> noteMap;
    std::vector<std::string> captions;
    for (const auto &[note, old] : collected) {
        f["_xNot1.dat"] += noteLine(n(old), note);
        if (std::find(captions.begin(), captions.end(), note->Caption()) != captions.end())
            continue;
        const int32_t number = static_cast<int32_t>(captions.size());
        captions.push_back(note->Caption());
        noteMap[note] = number;
        f["_Not.dat"] += noteLine(n(number), note);
        f["_notX.dat"] += line({ n(number), n(old), "" });
    }

    if (big) {
        int32_t number = 0;
        for (TPoolItem *item : c.Positions().AllItems()) {
            const auto *p = static_cast<const TPosItem *>(item);
            if (sheetMap.count(p->Sheet()) && noteMap.count(p->Note()))
                f["_Pos.dat"] += line({ n(number++), n(noteMap[p->Note()]), n(sheetMap[p->Sheet()]),
                    n(p->X()), n(p->Y()) });
        }
    }

    const std::vector<TPoolItem *> relations = c.Relations().AllItems();
    for (size_t i = 0; i < relations.size(); ++i) {
        const TRelation &d = static_cast<const TRelationItem *>(relations[i])->Data();
        f["_Rel.dat"] += line({ n(static_cast<int64_t>(i)), field(d.Caption), n(d.Spare1) });
    }

    if (big) {
        int32_t number = 0;
        for (const TSheetItem *s : sheets) {
            bool any = false;
            for (TPoolItem *item : c.Links().AllItems()) {
                const auto *link = static_cast<const TLinkItem *>(item);
                if (link->Sheet() != s)
                    continue;
                any = true;
                f["_lnk1.dat"] += line({ n(s->Id()), n(sheetMap[s]), "" });
                if (!noteMap.count(link->FromNote()) || !noteMap.count(link->ToNote()))
                    continue;
                const TLink &d = link->Data();
                const auto relation = std::find(relations.begin(), relations.end(), d.Relation);
                f["_Lnk.dat"] += line({ n(number++), n(sheetMap[s]), n(noteMap[d.FromNote]),
                    n(noteMap[d.ToNote]), n(relation - relations.begin()), n(d.Handle1X),
                    n(d.Handle1Y), n(d.Handle2X), n(d.Handle2Y), n(d.ArrowStyle), n(d.LineWidth),
                    n(d.LineColor), n(d.LineStyle), n(d.Spare1) });
            }
            if (any)
                f["_lnk2.dat"] += line({ n(s->Id()), n(sheetMap[s]), "" });
        }
    }

    // An attachment goes with its note, under the note's new number, or not at all.
    int32_t number = 0;
    for (const TAttachItem *a : attachments) {
        if (!noteMap.count(a->Note()))
            continue;
        const TAttachment &d = a->Data();
        f["_Att.dat"] += line({ n(number++), n(noteMap[a->Note()]), field(d.Caption),
            field(d.Target), encoded(d.Description), n(d.AttachKind) });
    }
    for (const char *suffix : { "_Pos.dat", "_Lnk.dat", "_Att.dat", "_Not.dat", "_Rel.dat",
             "_shtX.dat", "_xNot1.dat", "_notX.dat", "_lnk1.dat", "_lnk2.dat" })
        f[suffix] += "";
    return f;
}

const std::vector<std::string> kKinds { "Notes", "Sheets", "Attachments", "Global", "other" };
const std::vector<std::string> kModes { "ExBig", "ExSmall", "" };

/** Criteria as the search window's pages fill them: term 1 of some groups, or the four boxes. */
void randomCriteria(TRandom &r, TContainerSearch &e)
{
    const auto term = [&r] { return r.Chance(5) ? std::string() : words(r, 2); };
    e.SetNoteCaptionTerms(1, term()), e.SetNoteCaptionActive(1, r.Chance(3));
    e.SetNoteTextTerms(1, term()), e.SetNoteTextActive(1, r.Chance(4));
    e.SetNoteSheetTerms(1, term()), e.SetNoteSheetActive(1, r.Chance(4));
    e.SetSheetCaptionTerms(1, term()), e.SetSheetCaptionActive(1, r.Chance(2));
    e.SetAttachCaptionTerms(1, term()), e.SetAttachCaptionActive(1, r.Chance(2));
    e.SetAttachTargetTerms(1, term()), e.SetAttachTargetActive(1, r.Chance(3));
    e.SetNoteColor(static_cast<TColor>(r.Below(3))), e.SetNoteColorActive(r.Chance(4));
    e.SetSheetColor(static_cast<TColor>(r.Below(3))), e.SetSheetColorActive(r.Chance(4));
    e.SetIncludeDescription(r.Chance(2));
    e.SetNoteCaptionCase(r.Chance(3));
}

TEST(ExportComparison, FilesAgreeWithThePlainReadingOnGeneratedProjects)
{
    TRandom r(7130);
    int linksWritten = 0, notesSkipped = 0;
    for (int project = 0; project < 100; ++project) {
        TGeneratedProject g(r);
        TContainer &c = *g.Container;
        TContainerSearch engine(&c);
        // Earlier searches without Reset leave views whose order is not the pool's.
        engine.Reset();
        for (int earlier = static_cast<int>(r.Below(3)); earlier > 0; --earlier) {
            randomCriteria(r, engine);
            engine.Search(r.Pick(kKinds));
        }
        randomCriteria(r, engine);
        const std::string kind = r.Pick(kKinds);
        const std::string mode = r.Pick(kModes);
        SCOPED_TRACE(testing::Message() << "project " << project << " " << kind << " " << mode);

        const TFiles expected = plainExport(engine, kind, mode);
        TempFolder dir;
        const std::string target = dir / "Out";
        ExportResults(engine, kind, mode, target);
        for (const auto &[suffix, bytes] : expected)
            ASSERT_EQ(readBytes(target + suffix), bytes) << suffix;
        EXPECT_FALSE(c.Notes().Filtered() || c.Sheets().Filtered() || c.Attachments().Filtered());

        TContainer exported;
        ASSERT_NO_THROW(exported.Open(target + ".brx"));
        const std::string &collected = expected.at("_xNot1.dat");
        notesSkipped += static_cast<int>(std::count(collected.begin(), collected.end(), '\n'))
            - exported.NoteCount();
        linksWritten += exported.LinkCount();
        exported.RefreshAggregationNotes();
    }
    // The generated projects export links, and skip notes for their captions.
    EXPECT_GT(linksWritten, 50);
    EXPECT_GT(notesSkipped, 50);
}

} // namespace
