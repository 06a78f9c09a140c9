#include "model/ExportData.h"

#include "model/Container.h"
#include "model/ContainerSearch.h"
#include "model/Errors.h"
#include "model/LineWriter.h"
#include "model/ProjectFile.h"
#include "model/SaveCommit.h"
#include "model/SaveLoad.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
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

/** The folder a path names, made absolute and free of "." and ".." where it can be. */
std::filesystem::path comparableFolder(const std::string &folder)
{
    std::error_code ec;
    const std::filesystem::path path = folder.empty() ? "." : folder;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? std::filesystem::absolute(path, ec).lexically_normal() : canonical;
}

bool sameIgnoringCase(const std::string &a, const std::string &b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(),
            [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

/**
 * Whether an export to target would write the open project's own files: the same folder and
 * the same name up to the first "." (the reader matches data files regardless of case).
 */
bool overwritesProject(const TContainer &c, const std::string &target)
{
    const std::string projectName = SaveLoad::BaseNameOf(c.FileName);
    const std::string targetName = SaveLoad::BaseNameOf(target + ".brx");
    return sameIgnoringCase(projectName, targetName)
        && comparableFolder(SaveLoad::FolderOf(c.FileName))
        == comparableFolder(SaveLoad::FolderOf(target));
}

} // namespace

void ExportResults(TContainerSearch &engine, const std::string &kind, const std::string &mode,
    const std::string &target)
{
    TContainer &c = *engine.Container();
    // The export would replace the project's saved files with a part of it.
    if (overwritesProject(c, target))
        throw EInOutError("Cannot export into the files of the open project \"" + c.FileName
            + "\". Choose another folder or file name.");
    const TFilterGuard guard { c };
    engine.Search(kind);
    const bool big = mode == ExportBig;
    using Numbers = std::unordered_map<const TPoolItem *, int32_t>;
    auto dataFile
        = [&target](std::string_view suffix) { return target + std::string(suffix) + ".dat"; };

    // Every number is settled first, so that the files can then be written in any order and
    // replace the previous export all at once: a failure midway leaves that one whole.

    // Sheets: the search's sheets are what notes are collected from in both modes; only a big
    // export writes them.
    std::vector<TSheetItem *> sheets;
    sheets.reserve(static_cast<size_t>(c.SheetCount()));
    for (int32_t i = 0; i < c.SheetCount(); ++i)
        sheets.push_back(c.Sheet(i));
    const std::unordered_set<const TSheetItem *> searchedSheets(sheets.begin(), sheets.end());
    Numbers sheetMap;
    if (big) {
        for (TSheetItem *sheet : sheets)
            sheetMap.emplace(sheet, static_cast<int32_t>(sheetMap.size()));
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
    std::vector<const TCollected *> written;
    {
        std::unordered_set<std::string_view> captions;
        for (const TCollected &item : collected) {
            if (!captions.insert(item.Note->Caption()).second)
                continue;
            noteMap.emplace(item.Note, static_cast<int32_t>(written.size()));
            written.push_back(&item);
        }
    }

    // Links: per exported sheet in export order, that sheet's links in pool order.
    std::unordered_map<const TSheetItem *, std::vector<TLinkItem *>> linksOf;
    if (big) {
        c.Links().ForEach([&](TLinkItem *link) {
            if (sheetMap.count(link->Sheet()))
                linksOf[link->Sheet()].push_back(link);
        });
    }
    /** Calls visit(sheet, its number, its links) for every exported sheet with links. */
    auto forSheetLinks = [&](auto visit) {
        for (TSheetItem *sheet : sheets) {
            const auto found = linksOf.find(sheet);
            if (found != linksOf.end())
                visit(sheet, sheetMap.at(sheet), found->second);
        }
    };

    std::vector<SaveCommit::TFile> files;
    auto add = [&files](std::string path, auto write) {
        files.push_back({ std::move(path), [write](const std::string &file) {
                             TExportFile out(file);
                             write(out);
                             out.Close();
                         } });
    };
    const std::string projectPath = target + ".brx";
    files.push_back(
        { projectPath, [](const std::string &file) { ProjectFile::WriteFresh(file, "6.0"); } });
    add(dataFile(SaveLoad::SheetsSuffix), [&](TExportFile &out) {
        out.Raw(SaveLoad::SheetsHeader).EndLine();
        for (TSheetItem *sheet : sheets) {
            const auto number = sheetMap.find(sheet);
            if (number == sheetMap.end())
                continue;
            const TSheet &d = sheet->Data();
            out.Int(number->second).S(d.Caption).F(d.Color).F(d.Width).F(d.Height).F(d.Zoom);
            out.F(d.Spare1).F(d.Spare2).T(d.Description).Sep().EndLine();
        }
    });
    add(target + "_shtX.dat", [&](TExportFile &map) {
        for (TSheetItem *sheet : sheets) {
            if (const auto number = sheetMap.find(sheet); number != sheetMap.end())
                map.Int(number->second).F(sheet->Id()).Sep().EndLine();
        }
    });
    add(target + "_xNot1.dat", [&](TExportFile &gathered) {
        for (const TCollected &item : collected)
            writeNote(gathered, item.OldNumber, item.Note->Data(), -1);
    });
    add(dataFile(SaveLoad::NotesSuffix), [&](TExportFile &out) {
        for (size_t n = 0; n < written.size(); ++n)
            writeNote(out, static_cast<int32_t>(n), written[n]->Note->Data(), -1);
    });
    add(target + "_notX.dat", [&](TExportFile &map) {
        for (size_t n = 0; n < written.size(); ++n)
            map.Int(static_cast<int32_t>(n)).F(written[n]->OldNumber).Sep().EndLine();
    });
    add(dataFile(SaveLoad::PositionsSuffix), [&](TExportFile &out) {
        if (!big)
            return;
        int32_t n = 0;
        c.Positions().ForEach([&](TPosItem *position) {
            const int32_t sheet = numberOf(sheetMap, position->Sheet());
            const int32_t note = numberOf(noteMap, position->Note());
            if (sheet < 0 || note < 0)
                return;
            out.Int(n++).F(note).F(sheet).F(position->X()).F(position->Y()).EndLine();
        });
    });
    add(dataFile(SaveLoad::RelationsSuffix), [&](TExportFile &out) {
        int32_t n = 0;
        c.Relations().ForEach([&](TRelationItem *relation) {
            out.Int(n++).S(relation->Data().Caption).F(relation->Data().Spare1).EndLine();
        });
    });
    // A link with an end that was not written is left out of the links file.
    add(dataFile(SaveLoad::LinksSuffix), [&](TExportFile &out) {
        int32_t n = 0;
        forSheetLinks(
            [&](TSheetItem *, int32_t sheetNumber, const std::vector<TLinkItem *> &links) {
                for (TLinkItem *link : links) {
                    const int32_t from = numberOf(noteMap, link->FromNote());
                    const int32_t to = numberOf(noteMap, link->ToNote());
                    if (from < 0 || to < 0)
                        continue;
                    const TLink &d = link->Data();
                    out.Int(n++).F(sheetNumber).F(from).F(to).F(c.Relations().IndexOf(d.Relation));
                    out.F(d.Handle1X).F(d.Handle1Y).F(d.Handle2X).F(d.Handle2Y).F(d.ArrowStyle);
                    out.F(d.LineWidth).F(d.LineColor).F(d.LineStyle).F(d.Spare1).EndLine();
                }
            });
    });
    add(target + "_lnk1.dat", [&](TExportFile &perLink) {
        forSheetLinks(
            [&](TSheetItem *sheet, int32_t sheetNumber, const std::vector<TLinkItem *> &links) {
                for (size_t i = 0; i < links.size(); ++i)
                    perLink.Int(sheet->Id()).F(sheetNumber).Sep().EndLine();
            });
    });
    add(target + "_lnk2.dat", [&](TExportFile &perSheet) {
        forSheetLinks([&](TSheetItem *sheet, int32_t sheetNumber, const auto &) {
            perSheet.Int(sheet->Id()).F(sheetNumber).Sep().EndLine();
        });
    });
    // Attachments: those of the search, each hung on its note's new number; one whose note was
    // not written would point at the wrong note or at none, so it is left out.
    add(dataFile(SaveLoad::AttachmentsSuffix), [&](TExportFile &out) {
        int32_t n = 0;
        for (int32_t i = 0; i < c.AttachmentCount(); ++i) {
            const TAttachment &d = c.Attachment(i)->Data();
            const int32_t note = numberOf(noteMap, d.Note);
            if (note < 0)
                continue;
            out.Int(n++).F(note).S(d.Caption).S(d.Target).T(d.Description).F(d.AttachKind);
            out.EndLine();
        }
    });

    // What an earlier export or save into the same place left half done is settled first.
    std::vector<std::string> targets;
    for (const SaveCommit::TFile &file : files)
        targets.push_back(file.Target);
    const std::string journal = SaveLoad::JournalPath(projectPath);
    SaveCommit::Recover(journal, targets);
    SaveCommit::Commit(journal, files);
}
