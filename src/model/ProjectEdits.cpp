/*
 * Turns each project change into a named undo step. A public method opens a TEditScope, which
 * batches the notices, raises the hub's edit depth and opens a history group; the container or an
 * item's setters then do the work, and the scope pushes commands that describe it. Field changes
 * become before-and-after records, while creations and deletions share one command that removes or
 * restores items. Undo and redo go through the same setters and removals as the edit itself. A
 * step's text is built before the edit runs, because it reads captions and positions that the edit
 * may change.
 */
#include "model/ProjectEdits.h"

#include "model/Container.h"
#include "model/EditHistory.h"
#include "model/Errors.h"
#include "model/ItemRemoval.h"

#include <algorithm>
#include <exception>
#include <variant>

namespace {

using TRecord
    = std::variant<std::monostate, TNote, TSheet, TPosition, TLink, TRelation, TAttachment>;

// Copies the saved fields out of the item, so that later setters cannot alter the record. The
// alternative chosen here is what applyRecord later uses to decide the item's class.
TRecord snapshot(const TPoolItem *item)
{
    if (auto *note = dynamic_cast<const TNoteItem *>(item))
        return note->Data();
    if (auto *sheet = dynamic_cast<const TSheetItem *>(item))
        return sheet->Data();
    if (auto *pos = dynamic_cast<const TPosItem *>(item))
        return pos->Data();
    if (auto *link = dynamic_cast<const TLinkItem *>(item))
        return link->Data();
    if (auto *relation = dynamic_cast<const TRelationItem *>(item))
        return relation->Data();
    if (auto *attachment = dynamic_cast<const TAttachItem *>(item))
        return attachment->Data();
    // Navigator nodes end up here. Raising is preferred to returning an empty record, which
    // applyRecord would accept and silently ignore.
    throw EInternalError("TProjectEdits: the item has no saved fields");
}

/** Calls the setter of every field that differs, so that each side effect runs as it would. */
template <class Item, class Value, class Setter>
void put(Item *item, const Value &now, const Value &wanted, Setter setter)
{
    if (!(now == wanted))
        (item->*setter)(wanted);
}

// Writes the fields that differ back through the item's setters. The casts are static, so the
// record must come from a snapshot of an item of the same class; TRecordChange ensures this by
// keeping the item with its own two records. References such as a link's relation or a position's
// note are not put back here: those change by deleting and creating items, as in
// ChangeLinkRelation.
void applyRecord(TPoolItem *item, const TRecord &record)
{
    if (auto *rec = std::get_if<TNote>(&record)) {
        auto *note = static_cast<TNoteItem *>(item);
        // A copy rather than a reference: each field is compared with its value before the first
        // setter ran, even if a setter touches another field on the way.
        const TNote now = note->Data();
        put(note, now.Caption, rec->Caption, &TNoteItem::SetCaption);
        put(note, now.PictureFile, rec->PictureFile, &TNoteItem::SetPictureFile);
        put(note, now.LogoFile, rec->LogoFile, &TNoteItem::SetLogoFile);
        put(note, now.Width, rec->Width, &TNoteItem::SetWidth);
        put(note, now.Height, rec->Height, &TNoteItem::SetHeight);
        put(note, now.Color, rec->Color, &TNoteItem::SetColor);
        put(note, now.LogoCell, rec->LogoCell, &TNoteItem::SetLogoCell);
        // SetText takes the plain string that Str() gives, while put would hand the setter the
        // field itself, so the comparison is written out here.
        if (!(now.Text == rec->Text))
            note->SetText(rec->Text.Str());
    } else if (auto *rec = std::get_if<TSheet>(&record)) {
        auto *sheet = static_cast<TSheetItem *>(item);
        const TSheet now = sheet->Data();
        put(sheet, now.Caption, rec->Caption, &TSheetItem::SetCaption);
        put(sheet, now.Color, rec->Color, &TSheetItem::SetColor);
        put(sheet, now.Width, rec->Width, &TSheetItem::SetWidth);
        put(sheet, now.Height, rec->Height, &TSheetItem::SetHeight);
        // The zoom is the sheet window's view, changed outside the steps (SetSheetZoom): a
        // step undone later must not take it back.
        put(sheet, now.Description, rec->Description, &TSheetItem::SetDescription);
    } else if (auto *rec = std::get_if<TPosition>(&record)) {
        auto *pos = static_cast<TPosItem *>(item);
        // Only the corner can differ between two records of one position. Negative coordinates are
        // written like any others, so undoing a first placement can make the position unplaced
        // again.
        const TPosition now = pos->Data();
        put(pos, now.X, rec->X, &TPosItem::SetX);
        put(pos, now.Y, rec->Y, &TPosItem::SetY);
    } else if (auto *rec = std::get_if<TLink>(&record)) {
        auto *link = static_cast<TLinkItem *>(item);
        const TLink now = link->Data();
        put(link, now.Handle1X, rec->Handle1X, &TLinkItem::SetHandle1X);
        put(link, now.Handle1Y, rec->Handle1Y, &TLinkItem::SetHandle1Y);
        put(link, now.Handle2X, rec->Handle2X, &TLinkItem::SetHandle2X);
        put(link, now.Handle2Y, rec->Handle2Y, &TLinkItem::SetHandle2Y);
        put(link, now.ArrowStyle, rec->ArrowStyle, &TLinkItem::SetArrowStyle);
        put(link, now.LineWidth, rec->LineWidth, &TLinkItem::SetLineWidth);
        put(link, now.LineColor, rec->LineColor, &TLinkItem::SetLineColor);
        put(link, now.LineStyle, rec->LineStyle, &TLinkItem::SetLineStyle);
    } else if (auto *rec = std::get_if<TRelation>(&record)) {
        auto *relation = static_cast<TRelationItem *>(item);
        put(relation, relation->Data().Caption, rec->Caption, &TRelationItem::SetCaption);
    } else if (auto *rec = std::get_if<TAttachment>(&record)) {
        auto *attachment = static_cast<TAttachItem *>(item);
        const TAttachment now = attachment->Data();
        put(attachment, now.Caption, rec->Caption, &TAttachItem::SetCaption);
        put(attachment, now.Target, rec->Target, &TAttachItem::SetTarget);
        put(attachment, now.AttachKind, rec->AttachKind, &TAttachItem::SetAttachKind);
    }
}

// Estimates the memory a record takes. The size of the variant already covers its largest
// alternative, so only the characters held by strings are added: a relation captioned "Idea"
// counts sizeof(TRecord) + 4. Positions and links add nothing.
size_t recordBytes(const TRecord &record)
{
    size_t bytes = sizeof(TRecord);
    if (auto *rec = std::get_if<TNote>(&record))
        bytes += rec->Caption.size() + rec->PictureFile.size() + rec->LogoFile.size()
            + rec->Text.size();
    else if (auto *rec = std::get_if<TSheet>(&record))
        bytes += rec->Caption.size() + rec->Description.size();
    else if (auto *rec = std::get_if<TAttachment>(&record))
        bytes += rec->Caption.size() + rec->Target.size() + rec->Description.size();
    else if (auto *rec = std::get_if<TRelation>(&record))
        bytes += rec->Caption.size();
    return bytes;
}

/** An item's saved fields before and after a change. */
class TRecordChange final : public TEditCommand
{
public:
    TRecordChange(TPoolItem *item, TRecord before, TRecord after, int mergeTag)
        : TEditCommand({})
        , m_item(item)
        , m_before(std::move(before))
        , m_after(std::move(after))
        , m_mergeTag(mergeTag)
    { }
    void Undo(TContainer &) override { applyRecord(m_item, m_before); }
    void Redo(TContainer &) override { applyRecord(m_item, m_after); }
    size_t Bytes() const override
    {
        return sizeof(*this) + recordBytes(m_before) + recordBytes(m_after);
    }
    // Absorbs a later change of the same item made under the same nonzero tag: this command keeps
    // its own before and takes the later after. Text going from "a" to "ab" and then to "abc"
    // becomes one change from "a" to "abc". On true the later command has given up its record and
    // must be dropped; on false neither command has been altered.
    bool MergeWith(TEditCommand &later) override
    {
        auto *next = dynamic_cast<TRecordChange *>(&later);
        if (!next || m_mergeTag == 0 || next->m_mergeTag != m_mergeTag || next->m_item != m_item)
            return false;
        m_after = std::move(next->m_after);
        return true;
    }

private:
    // Not owned. Undo and Redo call setters on this very object, so it has to outlive the command,
    // also while it is deleted from the project.
    TPoolItem *m_item;
    TRecord m_before;
    TRecord m_after;
    int m_mergeTag;
};

/** A deletion (undone by a restore), or a creation (undone by a deletion). */
class TRemovalCommand final : public TEditCommand
{
public:
    // With creation true the roots are already in the project and nothing has been removed yet.
    // With creation false the caller must call Remove once before pushing the command, as
    // TEditScope::Delete does; otherwise the first Undo would have nothing to restore.
    TRemovalCommand(std::vector<TPoolItem *> roots, bool creation)
        : TEditCommand({})
        , m_roots(std::move(roots))
        , m_creation(creation)
    { }
    void Remove(TContainer &project) { m_removal.Remove(project, m_roots); }
    void Undo(TContainer &project) override
    {
        // For a creation this is the first time m_removal is filled, and Redo then restores from
        // it. In both kinds of command a Remove therefore comes before each Restore.
        if (m_creation)
            m_removal.Remove(project, m_roots);
        else
            m_removal.Restore(project);
    }
    void Redo(TContainer &project) override
    {
        if (m_creation)
            m_removal.Restore(project);
        else
            m_removal.Remove(project, m_roots);
    }
    size_t Bytes() const override
    {
        // Capacity is counted rather than size, since that is what the vector has allocated.
        return sizeof(*this) + m_roots.capacity() * sizeof(TPoolItem *) + m_removal.Bytes();
    }

private:
    std::vector<TPoolItem *> m_roots;
    bool m_creation;
    TItemRemoval m_removal;
};

std::string quoted(const std::string &caption)
{
    return "\"" + caption + "\"";
}

// The words go into step texts, and counted adds an "s" to them. A position has no word of its own
// and yields "Item"; named handles it before asking here.
const char *kindName(const TPoolItem *item)
{
    if (dynamic_cast<const TNoteItem *>(item))
        return "Note";
    if (dynamic_cast<const TSheetItem *>(item))
        return "Sheet";
    if (dynamic_cast<const TLinkItem *>(item))
        return "Link";
    if (dynamic_cast<const TAttachItem *>(item))
        return "Attachment";
    if (dynamic_cast<const TRelationItem *>(item))
        return "Relation Type";
    return "Item";
}

std::string captionOf(const TPoolItem *item)
{
    if (auto *note = dynamic_cast<const TNoteItem *>(item))
        return note->Caption();
    if (auto *sheet = dynamic_cast<const TSheetItem *>(item))
        return sheet->Caption();
    if (auto *attachment = dynamic_cast<const TAttachItem *>(item))
        return attachment->Caption();
    if (auto *relation = dynamic_cast<const TRelationItem *>(item))
        return relation->Caption();
    // Links, positions and navigator nodes have no caption to show.
    return {};
}

/** "Note \"Idea\"", or "Link" for what has no caption. */
std::string named(const TPoolItem *item)
{
    // Tested first because a position is described by its two ends, for example Note "Idea" from
    // Sheet "Plan". Both the note and the sheet must be set.
    if (auto *pos = dynamic_cast<const TPosItem *>(item))
        return "Note " + quoted(pos->Note()->Caption()) + " from Sheet "
            + quoted(pos->Sheet()->Caption());
    const std::string kind = kindName(item);
    if (dynamic_cast<const TLinkItem *>(item))
        return kind;
    return kind + " " + quoted(captionOf(item));
}

/** "3 Notes", or "3 Items" when they are of several kinds. */
std::string counted(std::span<TPoolItem *const> items)
{
    // The list must not be empty, since the first item sets the kind the others are compared with.
    std::string kind = kindName(items.front());
    for (TPoolItem *item : items) {
        // Once the kind has turned to "Item" it stays so: a note, a sheet and another note give "3
        // Items". Positions count as items even when there is nothing else in the list.
        if (kind != kindName(item) || dynamic_cast<TPosItem *>(item))
            kind = "Item";
    }
    return std::to_string(items.size()) + " " + kind + "s";
}

} // namespace

/** One call of the edit layer: a step of the history, its notices raised once at the end. */
class TEditScope
{
public:
    TEditScope(TContainer &project, std::string text)
        : m_project(project)
        , m_batch(project.Hub())
        , m_depth(project.Hub())
        , m_group(project.History(), std::move(text))
    { }
    TContainer &Project() { return m_project; }
    void Push(std::unique_ptr<TEditCommand> command)
    {
        m_project.History().Push(std::move(command));
    }
    void Name(std::string text) { m_project.History().SetGroupText(std::move(text)); }

    /** Runs change on the items and records the fields of each that changed. */
    template <class F> void Modify(std::span<TPoolItem *const> items, F &&change, int mergeTag = 0)
    {
        // All items are recorded before change runs, because one change may touch several of them,
        // as SetNoteBounds does with a position and its note.
        std::vector<TRecord> before;
        std::vector<char> wasModified;
        before.reserve(items.size());
        wasModified.reserve(items.size());
        for (TPoolItem *item : items) {
            before.push_back(snapshot(item));
            wasModified.push_back(item->Modified());
        }
        change();
        // Compares each item with its own earlier record and pushes one command for each that
        // differs, in the order given. Changes to items outside the list are not noticed, so the
        // caller must name every item that change can alter.
        for (size_t i = 0; i < items.size(); ++i) {
            TRecord after = snapshot(items[i]);
            if (!(after == before[i]))
                Push(std::make_unique<TRecordChange>(
                    items[i], std::move(before[i]), std::move(after), mergeTag));
            else
                // A setter run with the value the item already had changes nothing to save:
                // a window committing untouched fields must not leave the project modified
                // with nothing to undo.
                items[i]->SetModified(wasModified[i]);
        }
    }
    template <class F> void Modify(TPoolItem *item, F &&change, int mergeTag = 0)
    {
        // The span points at the local parameter, which is enough because the call finishes before
        // it goes away.
        Modify(std::span<TPoolItem *const>(&item, 1), change, mergeTag);
    }
    /** Records items the container just created. */
    void Created(std::vector<TPoolItem *> items)
    {
        // An empty list pushes no command, so an import that brought in nothing adds nothing to
        // undo.
        if (!items.empty())
            Push(std::make_unique<TRemovalCommand>(std::move(items), true));
    }
    void Created(TPoolItem *item)
    {
        // A null item means that the container made nothing, and nothing is recorded.
        if (item)
            Created(std::vector<TPoolItem *> { item });
    }
    void Delete(std::vector<TPoolItem *> roots)
    {
        // The removal runs before the push, so the command enters the history already holding what
        // Undo needs to restore. If the removal throws, no command is pushed.
        auto command = std::make_unique<TRemovalCommand>(std::move(roots), false);
        command->Remove(m_project);
        Push(std::move(command));
    }

private:
    // Tells the hub that changes come from the edit layer. It is a counter so that scopes may
    // nest, and an object so that the depth falls again when an edit throws.
    struct TDepth
    {
        explicit TDepth(TChangeHub &hub)
            : m_hub(hub)
        {
            ++m_hub.EditDepth;
        }
        ~TDepth() { --m_hub.EditDepth; }
        TChangeHub &m_hub;
    };
    TContainer &m_project;
    // Declared so that the step is pushed before the notices go out.
    TChangeHub::TBatch m_batch;
    TDepth m_depth;
    // The last member, so it is destroyed first: the group closes while the depth is still raised,
    // then the depth falls, and the batch ends last. Reordering these members would change that
    // sequence.
    TEditGroup m_group;
};

TProjectEdits::TProjectEdits(TContainer &project)
    : m_project(project)
{ }

TEditHistory &TProjectEdits::History()
{
    return m_project.History();
}

// The pattern of the creating methods: the scope is opened first so that the container's notices
// fall into its batch, and the new item is recorded afterwards as a creation that undo removes.
TNoteItem *TProjectEdits::NewNote(const TNote &note)
{
    TEditScope step(m_project, "New Note " + quoted(note.Caption));
    TNoteItem *item = m_project.NewNote(note);
    step.Created(item);
    return item;
}

TSheetItem *TProjectEdits::NewSheet(const TSheet &sheet)
{
    TEditScope step(m_project, "New Sheet " + quoted(sheet.Caption));
    TSheetItem *item = m_project.NewSheet(sheet);
    step.Created(item);
    return item;
}

TRelationItem *TProjectEdits::NewRelation(const TRelation &relation)
{
    TEditScope step(m_project, "New Relation Type " + quoted(relation.Caption));
    TRelationItem *item = m_project.NewRelation(relation);
    step.Created(item);
    return item;
}

TAttachItem *TProjectEdits::NewAttachment(const TAttachment &attachment)
{
    TEditScope step(m_project, "New Attachment " + quoted(attachment.Caption));
    TAttachItem *item = m_project.NewAttachment(attachment);
    step.Created(item);
    return item;
}

// The step is named after the source attachment, which must not be null.
TAttachItem *TProjectEdits::CopyAttachment(const TAttachItem *attachment, TNoteItem *note)
{
    TEditScope step(m_project, "Copy Attachment " + quoted(attachment->Caption()));
    TAttachItem *item = m_project.CopyAttachment(attachment, note);
    step.Created(item);
    return item;
}

TLinkItem *TProjectEdits::CreateLink(TNoteItem *from, TNoteItem *to, TSheetItem *sheet,
    TRelationItem *relation, const TLinkLook *look)
{
    TEditScope step(m_project, "New Link");
    // Created accepts a null link, and the test below skips the look in that case, so a refused
    // link returns null with nothing recorded. A null look leaves the link as the container made
    // it.
    TLinkItem *link = m_project.CreateLink(from, to, sheet, relation);
    step.Created(link);
    if (link && look) {
        // The look is part of the new link: no step of its own.
        link->SetLineWidth(look->LineWidth);
        link->SetLineColor(look->LineColor);
        link->SetArrowStyle(look->ArrowStyle);
    }
    return link;
}

bool TProjectEdits::PutNoteOnSheet(TNoteItem *note, TSheetItem *sheet)
{
    TEditScope step(m_project, "Place Note " + quoted(note->Caption()));
    // When the container declines, the scope closes without a command and the caller gets false.
    if (!m_project.PutNoteOnSheet(note, sheet))
        return false;
    // PutNoteOnSheet only reports success, so the new position is looked up by its note and sheet
    // to record it.
    step.Created(m_project.PositionOf(note, sheet));
    return true;
}

void TProjectEdits::PutNotesOnSheet(std::span<TNoteItem *const> notes, TSheetItem *sheet)
{
    if (notes.empty())
        return;
    TEditScope step(m_project,
        notes.size() == 1 ? "Place Note " + quoted(notes.front()->Caption())
                          : "Place " + std::to_string(notes.size()) + " Notes");
    // Notes the container declines are passed over and the rest still go on the sheet, all in one
    // step. The step's text counts the notes asked for, not those placed.
    for (TNoteItem *note : notes) {
        if (m_project.PutNoteOnSheet(note, sheet))
            step.Created(m_project.PositionOf(note, sheet));
    }
}

namespace {

// Asks for the position before placing, since afterwards a moved note and a newly placed one look
// alike. An existing position is recorded as a field change, so undo moves it back; a new one is
// recorded as a creation, so undo takes it off the sheet.
void placeOne(TEditScope &step, TNoteItem *note, TSheetItem *sheet, int32_t x, int32_t y)
{
    TContainer &project = step.Project();
    if (TPosItem *pos = project.PositionOf(note, sheet)) {
        step.Modify(pos, [&] { project.PlaceNote(note, sheet, x, y); });
    } else {
        project.PlaceNote(note, sheet, x, y);
        step.Created(project.PositionOf(note, sheet));
    }
}

} // namespace

bool TProjectEdits::PlaceNote(TNoteItem *note, TSheetItem *sheet, int32_t x, int32_t y)
{
    // Only the wording depends on this; placeOne makes its own check.
    const bool moving = m_project.PositionOf(note, sheet) != nullptr;
    TEditScope step(m_project, (moving ? "Move Note " : "Place Note ") + quoted(note->Caption()));
    placeOne(step, note, sheet, x, y);
    return true;
}

void TProjectEdits::PlaceNotes(TSheetItem *sheet, std::span<const TNotePlacement> placements)
{
    if (placements.empty())
        return;
    // The step counts as a move only if all the notes are already on the sheet. With two of three
    // there it reads "Place 3 Notes", yet those two are still recorded as moves.
    bool moving = true;
    for (const TNotePlacement &placement : placements)
        moving = moving && m_project.PositionOf(placement.Note, sheet) != nullptr;
    const std::string verb = moving ? "Move " : "Place ";
    TEditScope step(m_project,
        placements.size() == 1 ? verb + "Note " + quoted(placements.front().Note->Caption())
                               : verb + std::to_string(placements.size()) + " Notes");
    for (const TNotePlacement &placement : placements)
        placeOne(step, placement.Note, sheet, placement.X, placement.Y);
}

void TProjectEdits::SetNoteBounds(
    int32_t x, int32_t y, int32_t width, int32_t height, TNoteItem *note, TSheetItem *sheet)
{
    // A note that is not on the sheet has no box there, so the call ends without opening a step.
    TPosItem *pos = m_project.PositionOf(note, sheet);
    if (!pos)
        return;
    TEditScope step(m_project, "Resize Note " + quoted(note->Caption()));
    // The corner is kept in the position and the size in the note, so both are watched. Undo then
    // brings back the two together.
    TPoolItem *items[] = { pos, note };
    step.Modify(items, [&] { m_project.SetNoteBounds(x, y, width, height, note, sheet); });
}

void TProjectEdits::Delete(TPoolItem *item)
{
    // Passing a null item is allowed: the list version drops it and opens no step.
    Delete(std::span<TPoolItem *const>(&item, 1));
}

void TProjectEdits::Delete(std::span<TPoolItem *const> items)
{
    // Keeps the items that are still in their pool, each once and in the order given. For a note
    // given twice along with a null, one root is left and the text names that note instead of
    // counting.
    std::vector<TPoolItem *> roots;
    for (TPoolItem *item : items) {
        if (item && item->Pool() && item->Pool()->Contains(item)
            && std::find(roots.begin(), roots.end(), item) == roots.end())
            roots.push_back(item);
    }
    if (roots.empty())
        return;
    TEditScope step(
        m_project, "Delete " + (roots.size() == 1 ? named(roots.front()) : counted(roots)));
    // A single position gets "Remove" in place of "Delete", because what goes is the note's place
    // on the sheet.
    if (dynamic_cast<TPosItem *>(roots.front()) && roots.size() == 1)
        step.Name("Remove " + named(roots.front()));
    // The roots are moved away here, so the texts above have to be built first.
    step.Delete(std::move(roots));
}

void TProjectEdits::RefreshAggregationNotes()
{
    TEditScope step(m_project, "Refresh Aggregation Notes");
    // The container's walk, last note to first, each change recorded as it is made.
    TNotePool &notes = m_project.Notes();
    // Counting down lets the note at i be deleted without the loop skipping the one after it.
    for (int32_t i = notes.AllCount() - 1; i >= 0; --i) {
        TNoteItem *note = notes.AllItem(i);
        if (!note->IsAggregation())
            continue;
        TSheetItem *sheet = note->Sheet();
        // An aggregation note takes its colour and caption from its sheet, so without a sheet in
        // the project it has nothing to show and is deleted.
        if (!sheet || !m_project.ContainsSheet(sheet)) {
            step.Delete({ note });
            continue;
        }
        // The exception is caught inside the change so that Modify still reaches its comparison. A
        // colour set before the caption failed is thus recorded ahead of the deletion that follows
        // in the same step.
        bool failed = false;
        step.Modify(note, [&] {
            try {
                note->SetColor(sheet->Color());
                note->SetCaption(sheet->Caption());
            } catch (const std::exception &) {
                failed = true;
            }
        });
        if (failed)
            step.Delete({ note });
    }
}

// Swaps the link for a new one with the other relation, so callers must go on with the returned
// pointer. When the relation is already the one asked for, the same link comes back and no step is
// made.
TLinkItem *TProjectEdits::ChangeLinkRelation(TLinkItem *link, TRelationItem *relation)
{
    if (link->Relation() == relation)
        return link;
    TEditScope step(m_project, "Change Relation Type to " + quoted(relation->Caption()));
    // Built while the old link is still in the project, since the deletion on the next line takes
    // it out.
    const TLink rec = TContainer::ReplacementLink(link, relation);
    step.Delete({ link });
    TLinkItem *replacement = m_project.NewLink(rec);
    step.Created(replacement);
    return replacement;
}

void TProjectEdits::SetLinkLook(TLinkItem *link, const TLinkLook &look)
{
    TEditScope step(m_project, "Change Link");
    // The three setters run in one change, giving a single command that covers the whole look.
    step.Modify(link, [&] {
        link->SetArrowStyle(look.ArrowStyle);
        link->SetLineColor(look.LineColor);
        link->SetLineWidth(look.LineWidth);
    });
}

namespace {
// Tags for edits that arrive as a run of small changes. Two changes merge only with the same tag
// and the same item, so the values must differ from one another and stay below the 1000 that
// Modify adds to callers' tags.
enum MergeTags
{
    kNoMerge = 0,
    kHandlesTag,
    kNoteTextTag,
    kSheetDescriptionTag,
};
}

void TProjectEdits::SetLinkHandles(
    TLinkItem *link, int32_t handle1X, int32_t handle1Y, int32_t handle2X, int32_t handle2Y)
{
    TEditScope step(m_project, "Move Link Handle");
    // Successive drags of one link can merge: a Handle1X going from 10 to 15 and then from 15 to
    // 22 becomes one change from 10 to 22.
    step.Modify(
        link,
        [&] {
            link->SetHandle1X(handle1X);
            link->SetHandle1Y(handle1Y);
            link->SetHandle2X(handle2X);
            link->SetHandle2Y(handle2Y);
        },
        kHandlesTag);
}

// Style 0 is worded as a curve and other values as a straight line; the value itself is passed on
// as given.
void TProjectEdits::SetLinkStyle(TLinkItem *link, int32_t lineStyle)
{
    TEditScope step(m_project, lineStyle == 0 ? "Curve Link" : "Straighten Link");
    step.Modify(link, [&] { link->SetLineStyle(lineStyle); });
}

// The step's text shows the old caption, as it is built before the setter runs. Links and
// positions match none of the branches, so nothing changes and no command is pushed.
void TProjectEdits::Rename(TPoolItem *item, const std::string &caption)
{
    TEditScope step(m_project, "Rename " + named(item));
    step.Modify(item, [&] {
        if (auto *note = dynamic_cast<TNoteItem *>(item))
            note->SetCaption(caption);
        else if (auto *sheet = dynamic_cast<TSheetItem *>(item))
            sheet->SetCaption(caption);
        else if (auto *attachment = dynamic_cast<TAttachItem *>(item))
            attachment->SetCaption(caption);
        else if (auto *relation = dynamic_cast<TRelationItem *>(item))
            relation->SetCaption(caption);
    });
}

void TProjectEdits::SetNoteColor(TNoteItem *note, TColor color)
{
    TEditScope step(m_project, "Change Colour of " + named(note));
    step.Modify(note, [&] { note->SetColor(color); });
}

void TProjectEdits::SetNoteSize(TNoteItem *note, int32_t width, int32_t height)
{
    TEditScope step(m_project, "Resize " + named(note));
    step.Modify(note, [&] {
        note->SetWidth(width);
        note->SetHeight(height);
    });
}

void TProjectEdits::SetNotePicture(TNoteItem *note, const std::string &file)
{
    TEditScope step(m_project, "Change Picture of " + named(note));
    step.Modify(note, [&] { note->SetPictureFile(file); });
}

void TProjectEdits::SetNoteLogo(TNoteItem *note, const std::string &file, int32_t cell)
{
    TEditScope step(m_project, "Change Logo of " + named(note));
    // The file and the cell are changed together, so that undo does not leave one logo's cell with
    // another logo's file.
    step.Modify(note, [&] {
        note->SetLogoFile(file);
        note->SetLogoCell(cell);
    });
}

void TProjectEdits::SetNoteText(TNoteItem *note, const std::string &text)
{
    TEditScope step(m_project, "Edit Text of " + named(note));
    // The tag lets successive edits of one note's text merge into a single change.
    step.Modify(
        note, [&] { note->SetText(text); }, kNoteTextTag);
}

void TProjectEdits::SetSheetColor(TSheetItem *sheet, TColor color)
{
    TEditScope step(m_project, "Change Colour of " + named(sheet));
    step.Modify(sheet, [&] { sheet->SetColor(color); });
}

void TProjectEdits::SetSheetZoom(TSheetItem *sheet, int32_t zoom)
{
    if (!sheet || sheet->Zoom() == zoom)
        return;
    // No TEditScope here, because that would open a history group and the zoom is not something to
    // undo. The batch and the depth it would have provided are set up by hand, and the history is
    // told separately that the view changed.
    TChangeHub &hub = m_project.Hub();
    TChangeHub::TBatch batch(hub);
    // Inside the layer, so the history does not count it as a change around it.
    ++hub.EditDepth;
    sheet->SetZoom(zoom);
    --hub.EditDepth;
    m_project.History().ViewChanged();
}

void TProjectEdits::SetSheetSize(TSheetItem *sheet, int32_t width, int32_t height)
{
    TEditScope step(m_project, "Resize " + named(sheet));
    step.Modify(sheet, [&] {
        sheet->SetWidth(width);
        sheet->SetHeight(height);
    });
}

void TProjectEdits::SetSheetDescription(TSheetItem *sheet, const std::string &description)
{
    TEditScope step(m_project, "Edit Description of " + named(sheet));
    step.Modify(
        sheet, [&] { sheet->SetDescription(description); }, kSheetDescriptionTag);
}

void TProjectEdits::SetAttachmentTarget(
    TAttachItem *attachment, const std::string &target, uint8_t kind)
{
    TEditScope step(m_project, "Change Target of " + named(attachment));
    // The kind says how the target is to be taken, so both belong to one command.
    step.Modify(attachment, [&] {
        attachment->SetTarget(target);
        attachment->SetAttachKind(kind);
    });
}

// Lets a caller make its own change as a step. Only item is compared before and after, so change
// must not alter the fields of other items. A tag of 0 stays 0 and never merges, while 2 becomes
// 1002 and so cannot meet kNoteTextTag, which is 2.
void TProjectEdits::Modify(
    TPoolItem *item, const std::string &text, const std::function<void()> &change, int mergeTag)
{
    TEditScope step(m_project, text);
    // Tags the caller chooses stay clear of the layer's own.
    step.Modify(item, change, mergeTag == 0 ? 0 : mergeTag + 1000);
}

// The base must hold the pool counts from just before the import. It serves twice: ReadAll gets it
// for reading the files, and the new items are found by it afterwards.
void TProjectEdits::Import(const std::string &path, const TImportBase &base)
{
    // Held outside the inner block so that the error is raised again only after the scope has
    // closed and its step is complete.
    std::exception_ptr error;
    {
        TEditScope step(m_project, "Import");
        try {
            m_project.ReadAll(path, &base);
        } catch (...) {
            // What was read before the error stays, as a step that can be undone.
            error = std::current_exception();
        }
        std::vector<TPoolItem *> items;
        // New items stand at the end of All, so those from the old count onwards are the imported
        // ones: with a base of 5 and 8 items now, 5, 6 and 7 are taken.
        auto take = [&](TPoolItemList &pool, int32_t from) {
            for (int32_t i = from; i < pool.AllCount(); ++i)
                items.push_back(pool.AllItem(i));
        };
        take(m_project.Sheets(), base.SheetBase);
        take(m_project.Notes(), base.NoteBase);
        take(m_project.Relations(), base.RelationBase);
        take(m_project.Positions(), base.PositionBase);
        take(m_project.Attachments(), base.AttachmentBase);
        take(m_project.Links(), base.LinkBase);
        // A single creation command holds the items of all six pools, so one undo takes the whole
        // import out again.
        step.Created(std::move(items));
    }
    if (error)
        std::rethrow_exception(error);
}
