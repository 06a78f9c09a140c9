/*
 * Owns the pools of one project and does the work that concerns the project as a whole: reading
 * and importing its data files, saving them, and making, placing and linking items. The
 * constructor joins the pools by raw pointers and connects the saved ones to one change hub. Reads
 * and writes both settle an unfinished earlier commit first, and writing hands SaveCommit a list
 * of files with a writer for each. The undo history is cleared before a read and marked saved once
 * a read or a Save succeeds. Operations that change several fields or items open a batch on the
 * hub.
 */
#include "model/Container.h"

#include "model/DataFileReader.h"
#include "model/Errors.h"
#include "model/ProjectFile.h"
#include "model/SaveCommit.h"
#include "model/SaveLoad.h"
#include "model/SheetQueries.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// An empty folder becomes "/", "/tmp" becomes "/tmp/" and "/tmp/" stays as it is, so a file name
// can be appended directly.
std::string withSeparator(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder.push_back('/');
    return folder;
}

/** The folder of a project path as the container keeps it: absolute, ending with "/". */
std::string projectFolder(const std::string &path)
{
    std::error_code ec;
    // This overload reports through ec instead of throwing. With the working directory /home,
    // "a/b.brx" gives the folder "/home/a/"; the folder need not exist yet.
    const fs::path absolute = fs::absolute(fs::path(path), ec);
    if (ec)
        return withSeparator(SaveLoad::FolderOf(path));
    return withSeparator(absolute.parent_path().string());
}

} // namespace

TContainer::TContainer()
    : m_attachNodes(std::make_unique<TAttachTreePool>())
    , m_noteNodes(std::make_unique<TNoteTreePool>())
    , m_sheetNodes(std::make_unique<TSheetTreePool>())
    , m_posNodes(std::make_unique<TPosTreePool>())
    , m_attachments(std::make_unique<TAttachPool>())
    , m_notes(std::make_unique<TNotePool>())
    , m_positions(std::make_unique<TPosPool>())
    , m_links(std::make_unique<TLinkPool>())
    , m_sheets(std::make_unique<TSheetPool>())
    , m_relations(std::make_unique<TRelationPool>())
    , m_history(std::make_unique<TEditHistory>(*this))
    , m_edits(*this)
{
    // When the working directory cannot be read the path comes back empty and Folder becomes "/".
    std::error_code ec;
    Folder = withSeparator(fs::current_path(ec).string());

    // The pools own none of their neighbours: these raw pointers stay valid because the container
    // holds every pool. They are set before any item can be added or read.
    m_notes->AttachmentPool = m_attachments.get();
    m_notes->PositionPool = m_positions.get();
    m_notes->NoteTreePool = m_noteNodes.get();
    m_notes->SheetPool = m_sheets.get();
    m_notes->LinkPool = m_links.get();
    m_sheets->PositionPool = m_positions.get();
    m_sheets->LinkPool = m_links.get();
    m_sheets->SheetTreePool = m_sheetNodes.get();
    m_positions->NotePool = m_notes.get();
    m_positions->SheetPool = m_sheets.get();
    m_positions->PositionTreePool = m_posNodes.get();
    m_links->NotePool = m_notes.get();
    m_links->SheetPool = m_sheets.get();
    m_links->RelationPool = m_relations.get();
    m_relations->LinkPool = m_links.get();
    m_attachments->NotePool = m_notes.get();
    m_attachments->AttachmentTreePool = m_attachNodes.get();
    m_attachNodes->ItemPool = m_attachments.get();
    m_noteNodes->ItemPool = m_notes.get();
    m_sheetNodes->ItemPool = m_sheets.get();
    m_posNodes->ItemPool = m_positions.get();

    // The four tree pools are not among the saved pools, so they are not given the hub here.
    for (TPoolItemList *pool : SavedPools())
        pool->SetHub(&m_hub);
    // A deletion around the edit layer may take items the steps refer to.
    m_hub.OutsideDeletion = [this] { m_history->Clear(); };
}

TContainer::~TContainer()
{
    // Raised while the pools and their items still exist, so that observers can let go of them
    // first.
    m_hub.Reset(TResetReason::Released);
    // The callback goes through m_history, so it has to be taken away before the history is
    // destroyed; a deletion reported later would otherwise reach a null pointer.
    m_hub.OutsideDeletion = nullptr;
    m_history.reset();
}

void TContainer::Progress(int position)
{
    if (ProgressBar)
        ProgressBar->SetPosition(position);
}

// When reading throws, MarkSaved is not reached, but the history has already been emptied.
void TContainer::Open(const std::string &path)
{
    m_history->Clear();
    ReadAll(path, nullptr);
    m_history->MarkSaved();
}

// The base must be taken with ImportBase before this call, because the pools grow file by file
// while the import runs.
void TContainer::Import(const std::string &path, const TImportBase &base)
{
    m_history->Clear();
    ReadAll(path, &base);
    m_history->MarkSaved();
}

// Shared by Open and Import: a null base loads the files, any other base imports them on top of
// the items present.
void TContainer::ReadAll(const std::string &path, const TImportBase *base)
{
    // Stands before the guard below: if recovery throws, Folder is unchanged and no reset notice
    // is raised.
    Recover(path);
    // Items are read on worker threads: nothing is reported per item, the observers hear of
    // the whole read once it is over (also when it fails half way).
    struct Reading
    {
        TChangeHub &hub;
        TResetReason reason;
        explicit Reading(TChangeHub &h, TResetReason r)
            : hub(h)
            , reason(r)
        {
            hub.Suspend();
        }
        ~Reading()
        {
            // The hub does not listen while suspended, so it is resumed before the reset is
            // raised.
            hub.Resume();
            hub.Reset(reason);
        }
    } reading(m_hub, base ? TResetReason::Imported : TResetReason::Opened);
    Folder = projectFolder(path);
    if (ProgressBar) {
        ProgressBar->SetMinimum(0);
        // One step for each of the six data files.
        ProgressBar->SetMaximum(6);
        ProgressBar->SetPosition(0);
    }
    // Every pool a file refers to is complete before the file is read.
    auto read = [&](auto &pool, std::string_view suffix, int step) {
        const std::string file = SaveLoad::DataFilePath(path, suffix);
        if (base)
            pool.ImportFromFile(file, *base);
        else
            pool.LoadFromFile(file);
        Progress(step);
    };
    // Sheets precede notes because an aggregation note refers to a sheet. Links come last, since a
    // link refers to a sheet, two notes and a relation.
    read(*m_sheets, SaveLoad::SheetsSuffix, 1);
    read(*m_notes, SaveLoad::NotesSuffix, 2);
    read(*m_relations, SaveLoad::RelationsSuffix, 3);
    read(*m_positions, SaveLoad::PositionsSuffix, 4);
    read(*m_attachments, SaveLoad::AttachmentsSuffix, 5);
    read(*m_links, SaveLoad::LinksSuffix, 6);
    // Still inside the guard's lifetime, so the flags are already clear when observers receive the
    // reset.
    SetModified(false);
}

// The counts are where imported items will begin: with 3 notes present NoteBase is 3, and the
// first imported note is appended at index 3.
TImportBase TContainer::ImportBase() const
{
    TImportBase base;
    base.NoteBase = m_notes->AllCount();
    base.SheetBase = m_sheets->AllCount();
    base.RelationBase = m_relations->AllCount();
    base.PositionBase = m_positions->AllCount();
    base.AttachmentBase = m_attachments->AllCount();
    base.LinkBase = m_links->AllCount();
    return base;
}

namespace {

/** The six data files in the order they are saved. */
constexpr std::string_view kSaveOrder[]
    = { SaveLoad::AttachmentsSuffix, SaveLoad::NotesSuffix, SaveLoad::PositionsSuffix,
          SaveLoad::LinksSuffix, SaveLoad::SheetsSuffix, SaveLoad::RelationsSuffix };

} // namespace

// Lists the same targets in the same order as WriteFiles. The project file is always named here,
// although a write with an empty version leaves it out.
void TContainer::Recover(const std::string &path)
{
    std::vector<std::string> targets;
    for (const std::string_view suffix : kSaveOrder)
        targets.push_back(SaveLoad::DataFilePath(path, suffix));
    targets.push_back(path);
    SaveCommit::Recover(SaveLoad::JournalPath(path), targets);
}

void TContainer::Save(const std::string &givenPath, const std::string &projectFileVersion)
{
    // Folder changes before anything is written and keeps the new value even when the save fails.
    Folder = projectFolder(givenPath);
    // Absolute before the working directory changes below.
    const std::string path = Folder + givenPath.substr(SaveLoad::FolderOf(givenPath).size());
    std::error_code ec;
    // This moves the working directory of the whole process, and it stays there after the save.
    fs::current_path(Folder, ec);
    if (ec) {
        // Makes one level only, so a missing parent is an error. For a folder that exists but
        // cannot be entered, this succeeds without making anything and the second attempt to enter
        // it sets ec again.
        fs::create_directory(Folder, ec);
        if (!ec)
            fs::current_path(Folder, ec);
        if (ec && Messages)
            Messages->ShowErrorMessage("Error Creating Directory");
        // The project file cannot be created there either: that is the error of this save.
        if (ec && !projectFileVersion.empty())
            throw EInOutError("Cannot create file \"" + path + "\". " + ec.message());
    }

    // When this throws, the modified flags and the saved mark keep their state, so unsaved changes
    // still count as unsaved.
    WriteFiles(path, projectFileVersion);
    SetModified(false);
    m_history->MarkSaved();
}

// Leaves Folder, the working directory, the modified flags and the history alone. Unlike Save it
// makes no folder, so the caller provides one. TBackgroundCopy runs this in its child process.
void TContainer::SaveCopy(const std::string &path, const std::string &projectFileVersion)
{
    WriteFiles(path, projectFileVersion);
}

void TContainer::WriteFiles(const std::string &path, const std::string &projectFileVersion)
{
    Recover(path); // the last save's leftovers go before this one writes its own
    // Must match kSaveOrder entry by entry, since the loop pairs them by index; a pool moved in
    // one list only would be written under another pool's suffix.
    TPool *const pools[] = { m_attachments.get(), m_notes.get(), m_positions.get(), m_links.get(),
        m_sheets.get(), m_relations.get() };
    std::vector<SaveCommit::TFile> files;
    for (size_t i = 0; i < std::size(kSaveOrder); ++i) {
        TPool *pool = pools[i];
        // The writer takes the file name as a parameter, which leaves it to Commit to say where
        // the contents go.
        files.push_back({ SaveLoad::DataFilePath(path, kSaveOrder[i]),
            [pool](const std::string &file) { pool->SaveToFile(file); } });
    }
    // An empty version means that only the six data files are written. The text is built now and
    // carried inside the writer.
    if (!projectFileVersion.empty()) {
        files.push_back({ path,
            [text = ProjectFile::KeysText(path, projectFileVersion)](
                const std::string &file) { ProjectFile::WriteText(file, text); } });
    }
    SaveCommit::Commit(SaveLoad::JournalPath(path), files);
}

// The order differs from kSaveOrder, so this list cannot stand in for the one in WriteFiles. The
// tree pools are left out.
std::vector<TPoolItemList *> TContainer::SavedPools() const
{
    return { m_notes.get(), m_positions.get(), m_links.get(), m_sheets.get(), m_relations.get(),
        m_attachments.get() };
}

bool TContainer::IsModified() const
{
    for (const TPoolItemList *pool : SavedPools()) {
        if (pool->IsModified())
            return true;
    }
    return false;
}

void TContainer::SetModified(bool modified)
{
    // After a large read this touches millions of items: the pools share the work.
    const auto pools = SavedPools();
    // Each index stands for one pool, so no two tasks work on the same pool.
    DataFileReader::RunInParallel(pools.size(), [&](size_t i) { pools[i]->SetModified(modified); });
}

// Separate from the hub's notices: this reaches only the single Observer, which may be null.
void TContainer::Notify(TPoolItem *item)
{
    if (Observer)
        Observer->RefreshNavigators(item);
}

TNoteItem *TContainer::NewNote(const TNote &note)
{
    TNoteItem *item = m_notes->AddNote(note);
    Notify(item);
    return item;
}

TSheetItem *TContainer::NewSheet(const TSheet &sheet)
{
    TSheetItem *item = m_sheets->AddSheet(sheet);
    Notify(item);
    return item;
}

TRelationItem *TContainer::NewRelation(const TRelation &relation)
{
    TRelationItem *item = m_relations->AddRelation(relation);
    Notify(item);
    return item;
}

TAttachItem *TContainer::NewAttachment(const TAttachment &attachment)
{
    TAttachItem *item = m_attachments->AddAttachment(attachment);
    Notify(item);
    return item;
}

TPosItem *TContainer::NewPosition(const TPosition &position)
{
    TPosItem *item = m_positions->AddPosition(position);
    Notify(item);
    return item;
}

// Unlike the other New methods this one does not call Notify, so adding a link refreshes no
// navigators from here.
TLinkItem *TContainer::NewLink(const TLink &link)
{
    return m_links->AddLink(link);
}

// A note already on the sheet keeps its position and the answer is false. A new position starts at
// -1, -1.
bool TContainer::PutNoteOnSheet(TNoteItem *note, TSheetItem *sheet)
{
    if (note->HasPositionOn(sheet))
        return false;
    TPosition rec = DefaultPosition;
    rec.Note = note;
    rec.Sheet = sheet;
    rec.X = -1;
    rec.Y = -1;
    NewPosition(rec);
    return true;
}

bool TContainer::PlaceNote(TNoteItem *note, TSheetItem *sheet, int32_t x, int32_t y)
{
    // Setting X and then Y reaches the observers as one change of the position.
    TChangeHub::TBatch batch(m_hub);
    // The clamping puts a note that would stick out one unit further in than needed (limit - 1).
    if (x < 0)
        x = 0;
    // Subtracted in 64 bits so that extreme sizes cannot overflow. On a sheet 1000 wide a note of
    // 200 has the limit 800: x = 800 stays, x = 900 becomes 799.
    int64_t limit = static_cast<int64_t>(sheet->Width()) - note->Width();
    if (x > limit)
        x = static_cast<int32_t>(limit - 1);
    if (y < 0)
        y = 0;
    limit = static_cast<int64_t>(sheet->Height()) - note->Height();
    if (y > limit)
        y = static_cast<int32_t>(limit - 1);
    if (TPosItem *pos = PositionOf(note, sheet)) {
        pos->SetX(x);
        pos->SetY(y);
    } else {
        TPosition rec = DefaultPosition;
        rec.Note = note;
        rec.Sheet = sheet;
        rec.X = x;
        rec.Y = y;
        NewPosition(rec);
    }
    return true;
}

void TContainer::SetNoteBounds(
    int32_t x, int32_t y, int32_t width, int32_t height, TNoteItem *note, TSheetItem *sheet)
{
    // One bad value rejects the whole call without a message: a width of 19 leaves the position
    // unchanged too.
    if (x < 0 || y < 0 || width < 20 || height < 20)
        return;
    TChangeHub::TBatch batch(m_hub);
    TPosItem *pos = PositionOf(note, sheet);
    if (!pos)
        return; // the note must stand on the sheet; without a position nothing is changed
    pos->SetX(x);
    pos->SetY(y);
    note->SetWidth(width);
    note->SetHeight(height);
}

TPosItem *TContainer::PositionOf(TNoteItem *note, const TSheetItem *sheet) const
{
    return SheetQueries::PositionOf(note, sheet);
}

// Does not look for an equal link; LinkExists answers that. The result is null when the project
// has no relation types.
TLinkItem *TContainer::CreateLink(
    TNoteItem *from, TNoteItem *to, TSheetItem *sheet, TRelationItem *relation)
{
    if (m_relations->AllCount() == 0) {
        if (Messages)
            Messages->ShowMessage("There are no relation types available...");
        return nullptr;
    }
    TLink rec = DefaultLink;
    rec.Sheet = sheet;
    rec.FromNote = from;
    rec.ToNote = to;
    rec.Relation = relation;
    std::mt19937 random(static_cast<uint32_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    // Gives 0 to bound - 1, and 0 for a bound of zero or less, which also avoids a division by
    // zero. With bound 40 a draw of 85 gives 5; the second handle takes the negated value, here
    // -5.
    auto below = [&random](int32_t bound) {
        return bound > 0 ? static_cast<int32_t>(random() % static_cast<uint32_t>(bound)) : 0;
    };
    rec.Handle1X = below(DefaultLink.Handle1X);
    rec.Handle1Y = below(DefaultLink.Handle1Y);
    rec.Handle2X = -below(DefaultLink.Handle2X);
    rec.Handle2Y = -below(DefaultLink.Handle2Y);
    return NewLink(rec);
}

// The link is replaced, not edited: callers must go on with the returned pointer, as the old one
// is deleted unless the relation was already the wanted one.
TLinkItem *TContainer::ChangeLinkRelation(TLinkItem *link, TRelationItem *relation)
{
    if (link->Relation() == relation)
        return link;
    // Copied before the deletion, because the old link's data cannot be relied on afterwards.
    const TLink rec = ReplacementLink(link, relation);
    TChangeHub::TBatch batch(m_hub);
    link->Delete();
    return NewLink(rec);
}

TLink TContainer::ReplacementLink(const TLinkItem *link, TRelationItem *relation)
{
    const TLink &old = link->Data();
    // Fields not copied below keep their default, so a field added to TLink has to be added here
    // to survive a change of relation.
    TLink rec = DefaultLink;
    rec.Sheet = old.Sheet;
    rec.FromNote = old.FromNote;
    rec.ToNote = old.ToNote;
    rec.Relation = relation;
    rec.Handle1X = old.Handle1X;
    rec.Handle1Y = old.Handle1Y;
    rec.Handle2X = old.Handle2X;
    rec.Handle2Y = old.Handle2Y;
    rec.ArrowStyle = old.ArrowStyle;
    rec.LineWidth = old.LineWidth;
    rec.LineColor = old.LineColor;
    rec.LineStyle = old.LineStyle;
    rec.Spare1 = old.Spare1;
    return rec;
}

// Direction counts: a link from B to A does not match a search from A to B. The sheet and the
// relation must match as well.
bool TContainer::LinkExists(
    TNoteItem *from, TNoteItem *to, TRelationItem *relation, TSheetItem *sheet) const
{
    // The from-note's outgoing links are few; the pool may hold millions.
    for (int32_t i = 0; i < from->LinkOutCount(); ++i) {
        const TLinkItem *link = from->LinkOut(i);
        if (link->Sheet() == sheet && link->ToNote() == to && link->Relation() == relation)
            return true;
    }
    return false;
}

bool TContainer::IsLinkOnSheet(const TLinkItem *link, const TSheetItem *sheet) const
{
    return SheetQueries::IsLinkOnSheet(link, sheet);
}

bool TContainer::IsLinkVisibleOn(const TLinkItem *link, const TSheetItem *sheet) const
{
    return SheetQueries::IsLinkVisibleOn(link, sheet);
}

// Walks the pool from its end, so of several links with one id the last is found. The cost grows
// with the pool.
TLinkItem *TContainer::FindLinkById(int32_t id) const
{
    for (int32_t i = m_links->AllCount() - 1; i >= 0; --i) {
        TLinkItem *link = m_links->AllItem(i);
        if (link->Id() == id)
            return link;
    }
    return nullptr;
}

std::vector<TLinkItem *> TContainer::AggregatedLinks(TNoteItem *note, TSheetItem *sheet) const
{
    return SheetQueries::AggregatedLinks(note, sheet);
}

bool TContainer::HasAggregationOf(const TSheetItem *aggregated, TSheetItem *sheet) const
{
    for (int32_t i = 0; i < sheet->PositionCount(); ++i) {
        // Sheet() is the sheet that an aggregation note stands for, not the one it is placed on;
        // the placing is in the position.
        const TNoteItem *note = sheet->Position(i)->Note();
        if (note->IsAggregation() && note->Sheet() == aggregated)
            return true;
    }
    return false;
}

void TContainer::RefreshAggregationNotes()
{
    TChangeHub::TBatch batch(m_hub);
    // Backwards, so that deleting a note does not shift the indices still to be visited.
    for (int32_t i = m_notes->AllCount() - 1; i >= 0; --i) {
        TNoteItem *note = m_notes->AllItem(i);
        if (!note->IsAggregation())
            continue;
        TSheetItem *sheet = note->Sheet();
        // Tested before anything is read from the sheet, which may have left the project.
        if (!sheet || !m_sheets->Contains(sheet)) {
            note->Delete();
            continue;
        }
        // A note that cannot take its sheet's colour or caption (a navigator node that refuses the
        // text) is dropped; a fault of the program itself is not a reason to lose a note quietly.
        try {
            note->SetColor(sheet->Color());
            note->SetCaption(sheet->Caption());
        } catch (const EInternalError &) {
            // Handlers are tried in order, so this one must precede the wider EBrixError, or an
            // internal error would delete the note.
            throw;
        } catch (const EBrixError &) {
            note->Delete();
        }
    }
}

// Counts links, not distinct notes: with B linked in and out and C linked out, and neither on the
// sheet, the result is 3.
int32_t TContainer::MissingLinkedCount(TNoteItem *note, const TSheetItem *sheet) const
{
    int32_t count = 0;
    for (int32_t i = 0; i < note->LinkInCount(); ++i)
        count += note->LinkIn(i)->FromNote()->HasPositionOn(sheet) ? 0 : 1;
    for (int32_t i = 0; i < note->LinkOutCount(); ++i)
        count += note->LinkOut(i)->ToNote()->HasPositionOn(sheet) ? 0 : 1;
    return count;
}

// Adds widths per link as MissingLinkedCount counts them, so a note linked twice adds its width
// twice.
int32_t TContainer::MissingLinkedWidth(TNoteItem *note, const TSheetItem *sheet) const
{
    int64_t width = 0;
    for (int32_t i = 0; i < note->LinkInCount(); ++i) {
        const TNoteItem *other = note->LinkIn(i)->FromNote();
        if (!other->HasPositionOn(sheet))
            width += other->Width();
    }
    for (int32_t i = 0; i < note->LinkOutCount(); ++i) {
        const TNoteItem *other = note->LinkOut(i)->ToNote();
        if (!other->HasPositionOn(sheet))
            width += other->Width();
    }
    // The 64-bit sum is brought into the range of the result: two widths of 1,500,000,000 make
    // 3,000,000,000, which is returned as INT32_MAX.
    if (width < 0)
        return 0;
    return width > INT32_MAX ? INT32_MAX : static_cast<int32_t>(width);
}

// Only the three texts are taken over; other fields keep their defaults, and the original stays
// with its own note.
TAttachItem *TContainer::CopyAttachment(const TAttachItem *attachment, TNoteItem *note)
{
    TAttachment rec = DefaultAttachment;
    rec.Note = note;
    rec.Caption = attachment->Caption();
    rec.Target = attachment->Target();
    rec.Description = attachment->Description();
    return NewAttachment(rec);
}

void TContainer::ClearFilters()
{
    for (TPoolItemList *pool : SavedPools())
        pool->SetFiltered(false);
}

void TContainer::ResetViews()
{
    for (TPoolItemList *pool : SavedPools())
        pool->ResetView();
}
