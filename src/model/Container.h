#pragma once

#include "model/ChangeNotices.h"
#include "model/EditHistory.h"
#include "model/ModelHost.h"
#include "model/Pools.h"
#include "model/ProjectEdits.h"

#include <memory>
#include <string>
#include <vector>

/**
 * The open project: owns the ten pools, knows the project's file name and folder, opens, imports
 * and saves the data files, and offers the operations through which windows create and arrange
 * items. Releasing it releases every item without any cascade and without touching files.
 */
class TContainer
{
public:
    TContainer();
    ~TContainer();
    TContainer(const TContainer &) = delete;
    TContainer &operator=(const TContainer &) = delete;

    // ---- project -----------------------------------------------------------------------------
    /** Full path of the project file; "Noname.brx" until the shell sets it after open or save. */
    std::string FileName = "Noname.brx";
    /** When set, Open and Import report their six steps on it. */
    TProgressIndicator *ProgressBar = nullptr;
    /** The project folder, always ending with "/". */
    std::string Folder;
    bool ShowGrid = false;

    /** Told about every note, sheet, relation type, attachment and position created here. */
    TItemAddedObserver *Observer = nullptr;
    /** Where the model's own messages go; without one they are not shown. */
    TMessageSink *Messages = nullptr;

    // ---- changes -------------------------------------------------------------------------------
    /** Windows register their TChangeObserver here to learn of every change to the project. */
    TChangeHub &Hub() { return m_hub; }
    void AddObserver(TChangeObserver *observer) { m_hub.AddObserver(observer); }
    void RemoveObserver(TChangeObserver *observer) { m_hub.RemoveObserver(observer); }
    /** The steps done through Edits, for undo and redo. */
    TEditHistory &History() { return *m_history; }
    /** Every change a window makes goes through here, as a step of History. */
    TProjectEdits &Edits() { return m_edits; }

    /**
     * Reads the six data files into the empty pools; raises the first read error. A save of the
     * project that was interrupted is finished or undone first (Recover).
     */
    void Open(const std::string &path);
    /**
     * Reads another project's data files into the pools, appending, shifted by base. It cannot
     * be undone and ends the history; Edits().Import is the step that can.
     */
    void Import(const std::string &path, const TImportBase &base);
    /**
     * Writes the six data files for path and, when projectFileVersion is given, the project file
     * itself with its Version and Grid keys. All of them replace the old files at once or not at
     * all (SaveCommit), so a failed or interrupted save leaves the project on disk as it was; the
     * error is raised to the caller and the modified flags stay set.
     */
    void Save(const std::string &path, const std::string &projectFileVersion = {});
    /**
     * Writes the files as Save does, to path (absolute, its folder made), and changes nothing
     * else: the project keeps its folder, its modified state and its history, and the current
     * directory stays. For copies that are not the project, such as the recovery copy.
     */
    void SaveCopy(const std::string &path, const std::string &projectFileVersion);
    /**
     * Finishes or undoes an interrupted save of the project at path and removes what it left;
     * raises EInOutError when that cannot be done.
     */
    static void Recover(const std::string &path);
    /** The current counts, taken before an import. */
    TImportBase ImportBase() const;

    bool IsModified() const;
    void SetModified(bool modified);

    // ---- pools -------------------------------------------------------------------------------
    TAttachTreePool &AttachNodes() { return *m_attachNodes; }
    TNoteTreePool &NoteNodes() { return *m_noteNodes; }
    TSheetTreePool &SheetNodes() { return *m_sheetNodes; }
    TPosTreePool &PosNodes() { return *m_posNodes; }
    TAttachPool &Attachments() { return *m_attachments; }
    TNotePool &Notes() { return *m_notes; }
    TPosPool &Positions() { return *m_positions; }
    TLinkPool &Links() { return *m_links; }
    TSheetPool &Sheets() { return *m_sheets; }
    TRelationPool &Relations() { return *m_relations; }
    const TNotePool &Notes() const { return *m_notes; }
    const TSheetPool &Sheets() const { return *m_sheets; }
    const TPosPool &Positions() const { return *m_positions; }
    const TLinkPool &Links() const { return *m_links; }
    const TRelationPool &Relations() const { return *m_relations; }
    const TAttachPool &Attachments() const { return *m_attachments; }

    int32_t NoteCount() const { return m_notes->Count(); }
    TNoteItem *Note(int32_t i) const { return m_notes->Item(i); }
    int32_t SheetCount() const { return m_sheets->Count(); }
    TSheetItem *Sheet(int32_t i) const { return m_sheets->Item(i); }
    int32_t PositionCount() const { return m_positions->Count(); }
    TPosItem *Position(int32_t i) const { return m_positions->Item(i); }
    int32_t LinkCount() const { return m_links->Count(); }
    TLinkItem *Link(int32_t i) const { return m_links->Item(i); }
    int32_t RelationCount() const { return m_relations->Count(); }
    TRelationItem *Relation(int32_t i) const { return m_relations->Item(i); }
    int32_t AttachmentCount() const { return m_attachments->Count(); }
    TAttachItem *Attachment(int32_t i) const { return m_attachments->Item(i); }

    // ---- creating items ----------------------------------------------------------------------
    TNoteItem *NewNote(const TNote &note);
    TSheetItem *NewSheet(const TSheet &sheet);
    TRelationItem *NewRelation(const TRelation &relation);
    TAttachItem *NewAttachment(const TAttachment &attachment);
    TPosItem *NewPosition(const TPosition &position);
    /** Adds the link without telling the observer. */
    TLinkItem *NewLink(const TLink &link);

    // ---- placing and arranging ---------------------------------------------------------------
    /** An unplaced position of the note on the sheet, unless it has one there (then false). */
    bool PutNoteOnSheet(TNoteItem *note, TSheetItem *sheet);
    /** Places the note at (x, y) clamped into the sheet, moving or creating its position. */
    bool PlaceNote(TNoteItem *note, TSheetItem *sheet, int32_t x, int32_t y);
    /** Moves and sizes the note at once, or changes nothing when below 0 or smaller than 20. */
    void SetNoteBounds(
        int32_t x, int32_t y, int32_t width, int32_t height, TNoteItem *note, TSheetItem *sheet);
    /** The last of the note's positions on the sheet, or nullptr. */
    TPosItem *PositionOf(TNoteItem *note, const TSheetItem *sheet) const;

    // ---- links -------------------------------------------------------------------------------
    /** A new link with random handles; nullptr (after a message) when there is no relation type. */
    TLinkItem *CreateLink(
        TNoteItem *from, TNoteItem *to, TSheetItem *sheet, TRelationItem *relation);
    /** The link itself when it has the type; otherwise a replacement keeping its look. */
    TLinkItem *ChangeLinkRelation(TLinkItem *link, TRelationItem *relation);
    /** The record ChangeLinkRelation makes the replacement from. */
    static TLink ReplacementLink(const TLinkItem *link, TRelationItem *relation);
    bool LinkExists(
        TNoteItem *from, TNoteItem *to, TRelationItem *relation, TSheetItem *sheet) const;
    bool IsLinkOnSheet(const TLinkItem *link, const TSheetItem *sheet) const;
    bool IsLinkVisibleOn(const TLinkItem *link, const TSheetItem *sheet) const;
    TLinkItem *FindLinkById(int32_t id) const;

    // ---- aggregation notes -------------------------------------------------------------------
    /** The links an aggregation note stands in for on the sheet, in drawing order. */
    std::vector<TLinkItem *> AggregatedLinks(TNoteItem *note, TSheetItem *sheet) const;
    bool HasAggregationOf(const TSheetItem *aggregated, TSheetItem *sheet) const;
    /** Brings aggregation notes in line with their sheets and deletes those whose sheet is gone. */
    void RefreshAggregationNotes();

    // ---- expanding a note ----------------------------------------------------------------------
    int32_t MissingLinkedCount(TNoteItem *note, const TSheetItem *sheet) const;
    int32_t MissingLinkedWidth(TNoteItem *note, const TSheetItem *sheet) const;

    // ---- attachments and membership ----------------------------------------------------------
    TAttachItem *CopyAttachment(const TAttachItem *attachment, TNoteItem *note);
    /** Safe for pointers to items deleted meanwhile. */
    bool ContainsNote(const TNoteItem *note) const { return m_notes->Contains(note); }
    bool ContainsSheet(const TSheetItem *sheet) const { return m_sheets->Contains(sheet); }
    bool ContainsAttachment(const TAttachItem *attachment) const
    {
        return m_attachments->Contains(attachment);
    }

    // ---- search support ----------------------------------------------------------------------
    void ClearFilters();
    void ResetViews();

private:
    friend class TProjectEdits;
    /** Open (base empty) or Import: the six files in reference order, progress 0 to 6. */
    void ReadAll(const std::string &path, const TImportBase *base);
    /** The files of Save, committed at once. */
    void WriteFiles(const std::string &path, const std::string &projectFileVersion);
    void Notify(TPoolItem *item);
    void Progress(int position);
    std::vector<TPoolItemList *> SavedPools() const;

    std::unique_ptr<TAttachTreePool> m_attachNodes;
    std::unique_ptr<TNoteTreePool> m_noteNodes;
    std::unique_ptr<TSheetTreePool> m_sheetNodes;
    std::unique_ptr<TPosTreePool> m_posNodes;
    std::unique_ptr<TAttachPool> m_attachments;
    std::unique_ptr<TNotePool> m_notes;
    std::unique_ptr<TPosPool> m_positions;
    std::unique_ptr<TLinkPool> m_links;
    std::unique_ptr<TSheetPool> m_sheets;
    std::unique_ptr<TRelationPool> m_relations;
    TChangeHub m_hub;
    // Released before the pools: the steps free the items they keep detached.
    std::unique_ptr<TEditHistory> m_history;
    TProjectEdits m_edits;
};
