#include "model/ExportData.h"

#include "model/Container.h"
#include "model/ContainerSearch.h"
#include "model/Errors.h"
#include "model/LineWriter.h"
#include "model/ProjectFile.h"
#include "model/SaveLoad.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

/** One output file in the data file line format, with chaining field writers. */
class TExportFile : public TLineWriter
{
public:
    using TLineWriter::TLineWriter;

    TExportFile &Int(int32_t value)
    {
        TLineWriter::Int(value);
        return *this;
    }
    TExportFile &Raw(std::string_view bytes)
    {
        TLineWriter::Raw(bytes);
        return *this;
    }
    TExportFile &Sep()
    {
        TLineWriter::Sep();
        return *this;
    }
    /** Field separator, then a number. */
    TExportFile &F(int32_t value) { return Sep().Int(value); }
    /** Field separator, then a single-line text made safe for the format. */
    TExportFile &S(std::string_view text)
    {
        Sep();
        Str(text);
        return *this;
    }
    /** Field separator, then an encoded multi-line text. */
    TExportFile &T(std::string_view text)
    {
        Sep();
        Text(text);
        return *this;
    }
};

/** A notes line from the first field on; the caller gives FileIndex and SheetIndex. */
void writeNote(TExportFile &out, int32_t fileIndex, const TNote &d, int32_t sheetIndex)
{
    out.Int(fileIndex).S(d.Caption).S(d.PictureFile).S(d.LogoFile).F(d.Kind).F(d.Width);
    out.F(d.Height).F(d.Color).F(d.Spare1).F(d.LogoCell).F(d.Spare2).F(d.Spare3).T(d.Text);
    out.F(sheetIndex).EndLine();
}

/** The new number an item got, or -1 when it was not exported. */
template <class Map> int32_t numberOf(const Map &map, const TPoolItem *item)
{
    const auto found = map.find(item);
    return found == map.end() ? -1 : found->second;
}

/** Clears the search's filters however the export ends. */
struct TFilterGuard
{
    TContainer &Container;
    ~TFilterGuard() { Container.ClearFilters(); }
};

} // namespace

void ExportResults(TContainerSearch &engine, const std::string &kind, const std::string &mode,
    const std::string &target)
{
    TContainer &c = *engine.Container();
    const TFilterGuard guard { c };
    engine.Search(kind);
    const bool big = mode == ExportBig;
    using Numbers = std::unordered_map<const TPoolItem *, int32_t>;

    ProjectFile::WriteFresh(target + ".brx", "6.0");

    // Sheets: the search's sheets are what notes are collected from in both modes; only a big
    // export writes them.
    std::vector<TSheetItem *> sheets;
    sheets.reserve(static_cast<size_t>(c.SheetCount()));
    for (int32_t i = 0; i < c.SheetCount(); ++i)
        sheets.push_back(c.Sheet(i));
    const std::unordered_set<const TSheetItem *> searchedSheets(sheets.begin(), sheets.end());
    Numbers sheetMap;
    {
        TExportFile out(target + std::string(SaveLoad::SheetsSuffix) + ".dat");
        TExportFile map(target + "_shtX.dat");
        out.Raw(SaveLoad::SheetsHeader).EndLine();
        if (big) {
            for (TSheetItem *sheet : sheets) {
                const int32_t n = static_cast<int32_t>(sheetMap.size());
                const TSheet &d = sheet->Data();
                out.Int(n).S(d.Caption).F(d.Color).F(d.Width).F(d.Height).F(d.Zoom).F(d.Spare1);
                out.F(d.Spare2).T(d.Description).Sep().EndLine();
                sheetMap.emplace(sheet, n);
                map.Int(n).F(sheet->Id()).Sep().EndLine();
            }
        }
        map.Close();
        out.Close();
    }

    // Notes: those on the search's sheets in position order, then the notes of the search; the
    // first note of each caption is written, with no aggregated sheet.
    struct TCollected
    {
        TNoteItem *Note;
        int32_t OldNumber; // the note's Id when reached through a position, else -1
    };
    std::vector<TCollected> collected;
    c.Positions().ForEach([&](TPosItem *position) {
        if (searchedSheets.count(position->Sheet()))
            collected.push_back({ position->Note(), position->Note()->Id() });
    });
    for (int32_t i = 0; i < c.NoteCount(); ++i)
        collected.push_back({ c.Note(i), -1 });
    Numbers noteMap;
    {
        TExportFile gathered(target + "_xNot1.dat");
        for (const TCollected &item : collected)
            writeNote(gathered, item.OldNumber, item.Note->Data(), -1);
        gathered.Close();

        TExportFile out(target + std::string(SaveLoad::NotesSuffix) + ".dat");
        TExportFile map(target + "_notX.dat");
        std::unordered_set<std::string_view> captions;
        for (const TCollected &item : collected) {
            if (!captions.insert(item.Note->Caption()).second)
                continue;
            const int32_t n = static_cast<int32_t>(noteMap.size());
            writeNote(out, n, item.Note->Data(), -1);
            noteMap.emplace(item.Note, n);
            map.Int(n).F(item.OldNumber).Sep().EndLine();
        }
        map.Close();
        out.Close();
    }

    {
        TExportFile out(target + std::string(SaveLoad::PositionsSuffix) + ".dat");
        if (big) {
            int32_t n = 0;
            c.Positions().ForEach([&](TPosItem *position) {
                const int32_t sheet = numberOf(sheetMap, position->Sheet());
                const int32_t note = numberOf(noteMap, position->Note());
                if (sheet < 0 || note < 0)
                    return;
                out.Int(n++).F(note).F(sheet).F(position->X()).F(position->Y()).EndLine();
            });
        }
        out.Close();
    }

    {
        TExportFile out(target + std::string(SaveLoad::RelationsSuffix) + ".dat");
        int32_t n = 0;
        c.Relations().ForEach([&](TRelationItem *relation) {
            out.Int(n++).S(relation->Data().Caption).F(relation->Data().Spare1).EndLine();
        });
        out.Close();
    }

    // Links: per exported sheet in export order, that sheet's links in pool order; a link with
    // an end that was not written is left out.
    {
        std::unordered_map<const TSheetItem *, std::vector<TLinkItem *>> linksOf;
        if (big) {
            c.Links().ForEach([&](TLinkItem *link) {
                if (sheetMap.count(link->Sheet()))
                    linksOf[link->Sheet()].push_back(link);
            });
        }
        TExportFile out(target + std::string(SaveLoad::LinksSuffix) + ".dat");
        TExportFile perLink(target + "_lnk1.dat");
        TExportFile perSheet(target + "_lnk2.dat");
        int32_t n = 0;
        for (TSheetItem *sheet : sheets) {
            const auto found = linksOf.find(sheet);
            if (found == linksOf.end())
                continue;
            const int32_t sheetNumber = sheetMap.at(sheet);
            perSheet.Int(sheet->Id()).F(sheetNumber).Sep().EndLine();
            for (TLinkItem *link : found->second) {
                perLink.Int(sheet->Id()).F(sheetNumber).Sep().EndLine();
                const int32_t from = numberOf(noteMap, link->FromNote());
                const int32_t to = numberOf(noteMap, link->ToNote());
                if (from < 0 || to < 0)
                    continue;
                const TLink &d = link->Data();
                out.Int(n++).F(sheetNumber).F(from).F(to).F(c.Relations().IndexOf(d.Relation));
                out.F(d.Handle1X).F(d.Handle1Y).F(d.Handle2X).F(d.Handle2Y).F(d.ArrowStyle);
                out.F(d.LineWidth).F(d.LineColor).F(d.LineStyle).F(d.Spare1).EndLine();
            }
        }
        perSheet.Close();
        perLink.Close();
        out.Close();
    }

    // Attachments: those of the search, each hung on its note's new number; one whose note was
    // not written would point at the wrong note or at none, so it is left out.
    {
        TExportFile out(target + std::string(SaveLoad::AttachmentsSuffix) + ".dat");
        int32_t n = 0;
        for (int32_t i = 0; i < c.AttachmentCount(); ++i) {
            const TAttachment &d = c.Attachment(i)->Data();
            const int32_t note = numberOf(noteMap, d.Note);
            if (note < 0)
                continue;
            out.Int(n++).F(note).S(d.Caption).S(d.Target).T(d.Description).F(d.AttachKind);
            out.EndLine();
        }
        out.Close();
    }
}
