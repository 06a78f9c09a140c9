/*
 * Carries out the navigator's commands on the open project: opening, creating, renaming, deleting,
 * dropping and sorting. Items come from the data of the selected or target tree node, changes to
 * the model go through the project's Edits, and the form is then refreshed. Before an item is
 * created, the nodes that will show it are filled, since the new node is afterwards picked up
 * through Tree->LastAdded. Edits that belong together share a TEditGroup and so form one step of
 * the history. Sheet windows are opened through the host, which may be absent.
 */
#include "navigator/NavCommands.h"

#include "model/CaseMapping.h"
#include "model/Container.h"
#include "model/EditHistory.h"
#include "model/Errors.h"
#include "model/StoredOrder.h"
#include "navigator/NavTree.h"
#include "navigator/Navigator.h"
#include "platform/CodePage.h"
#include "platform/DialogService.h"
#include "platform/Settings.h"
#include "widgets/DragObjects.h"
#include "widgets/NavigatorHost.h"

#include <QCoreApplication>
#include <QFile>

#include <memory>
#include <new>
#include <stdexcept>

namespace {

/** What get picks out of the node, or else of its parent (nullptr when neither has it). */
template <class Get> auto ofNodeOrParent(const TNavTreeNode *node, Get get) -> decltype(get(node))
{
    if (!node)
        return nullptr;
    if (auto *item = get(node))
        return item;
    // Looks one level up and no further: asked for a sheet, a note node directly under a sheet
    // gives that sheet, while a node two levels below it gives nullptr.
    const TNavTreeNode *parent = (node ? node->ParentNode() : nullptr);
    return parent ? get(parent) : nullptr;
}

bool containsIgnoringCase(const QString &text, const QString &part)
{
    return text.contains(part, Qt::CaseInsensitive);
}

std::string quoted(const std::string &caption)
{
    return "\"" + caption + "\"";
}

// Has to agree with fileOf on what each mode means: the chronological sort picks the group to
// reorder by this one and the file with its indexes by the other. Values other than 1 and 2 mean
// the sheets in both.
QString groupOf(int mode)
{
    switch (mode) {
    case 1:
        return NavGroups::Attachments();
    case 2:
        return NavGroups::Notes();
    default:
        return NavGroups::Sheets();
    }
}

TStoredFile fileOf(int mode)
{
    switch (mode) {
    case 1:
        return TStoredFile::Attachments;
    case 2:
        return TStoredFile::Notes;
    default:
        return TStoredFile::Sheets;
    }
}

/**
 * Every node whose text is text, in tree order. Rows are compared by their captions: only the
 * matching ones get their nodes, so a group of a million notes is read, not built.
 */
void collectNodesWithText(TNavTree &tree, TNavTreeNode *parent, const QString &text,
    const std::string &caption, std::vector<TNavTreeNode *> &found)
{
    for (int i = 0; i < parent->childCount(); ++i) {
        const std::string *rowCaption = tree.RowCaption(parent, i);
        // A row with a stored caption is compared in code-page bytes, the others by their shown
        // text, which is why the caller passes the same text in both forms.
        const bool match = rowCaption ? *rowCaption == caption : tree.RowText(parent, i) == text;
        if (match)
            found.push_back(parent->child(i));
        // Only rows that were filled have rows of their own.
        if (tree.rowCount(tree.index(i, 0, parent->Index())) > 0)
            collectNodesWithText(tree, parent->child(i), text, caption, found);
    }
}

// Matches by text alone, so an item captioned like a group is returned along with the group, and
// callers have to work through a list.
std::vector<TNavTreeNode *> nodesWithText(TNavTree &tree, const QString &text)
{
    std::vector<TNavTreeNode *> found;
    collectNodesWithText(tree, tree.TopNode(), text, CodePage::fromQString(text), found);
    return found;
}

void tooLowOnMemory(QWidget *parent)
{
    DialogService::error(parent,
        QStringLiteral("Your system is too low on memory to open another sheet.\r"
                       "Close one or more sheets."));
}

} // namespace

TNavCommands::TNavCommands(TNavForm &form, TNavigatorHost *host)
    : m_form(form)
    , m_host(host)
{ }

TContainer *TNavCommands::Project() const
{
    return m_form.Project;
}

// Uses m_host unchecked, so callers test it first. A false result leaves the message to them,
// which lets OpenSuspended resume drawing before it shows one.
bool TNavCommands::OpenWindow(TSheetItem *sheet, bool toFront)
{
    // The host raises a runtime error (or runs out of memory) when it cannot make the window;
    // a broken program is not a full memory and is not reported as one.
    try {
        QWidget *window = m_host->OpenSheetWindow(&m_form, Project(), sheet);
        m_host->FitToScreen();
        if (toFront)
            m_host->BringToFront(window);
        return true;
    } catch (const EInternalError &) {
        // This handler has to stay first: handlers are tried in order, and the one for
        // runtime_error would swallow an internal error derived from it.
        throw;
    } catch (const std::bad_alloc &) {
    } catch (const std::runtime_error &) { }
    return false;
}

void TNavCommands::OpenSuspended(TSheetItem *sheet, bool toFront)
{
    // Drawing resumes before the message, and also when the command breaks off.
    struct Suspension
    {
        TNavigatorHost &host;
        explicit Suspension(TNavigatorHost &h)
            : host(h)
        {
            host.SetDrawingSuspended(true);
        }
        ~Suspension() { host.SetDrawingSuspended(false); }
    };
    bool opened = false;
    {
        Suspension suspension(*m_host);
        opened = OpenWindow(sheet, toFront);
    }
    if (!opened)
        tooLowOnMemory(&m_form);
}

void TNavCommands::OpenSelected()
{
    TNavTreeNode *node = m_form.SelectedNode();
    // Recorded even when nothing gets opened, because ChangeName edits CurrentNode and not the
    // selection.
    m_form.CurrentNode = node;
    if (!node || !Project() || !m_host)
        return;
    TSheetItem *sheet = node->Data().Sheet();
    if (!sheet)
        return;
    if (m_host->IsSheetOpen(sheet)) {
        // The window is found by its title, not by its sheet, and each title that contains the
        // caption is raised. With sheets "Plan" and "Plan B" both open, opening "Plan" raises both
        // windows, in the order MdiChildren lists them.
        const QString text = node->text(0);
        for (QWidget *child : m_host->MdiChildren())
            if (containsIgnoringCase(child->windowTitle(), text))
                m_host->BringToFront(child);
        return;
    }
    OpenSuspended(sheet, false);
}

void TNavCommands::NewSheet()
{
    if (!Project())
        return;
    m_form.TV_Container->update();
    if (m_host) {
        bool windowNamedNew = false;
        for (QWidget *child : m_host->MdiChildren())
            if (containsIgnoringCase(child->windowTitle(), QStringLiteral("New Sheet")))
                windowNamedNew = true;
        // A sheet still called "New Sheet" is opened again instead of making another. The title
        // test is loose and the caption test exact: a window titled "My new sheet 2" gets this
        // far, but if no sheet has exactly that caption the command goes on and creates one.
        if (windowNamedNew) {
            for (int32_t i = 0; i < Project()->SheetCount(); ++i) {
                if (Project()->Sheet(i)->Caption() == "New Sheet") {
                    OpenSuspended(Project()->Sheet(i), true);
                    return;
                }
            }
        }
    }
    // The new node is selected, so the group must show its sheets.
    m_form.Tree->FillNode(m_form.Tree->SheetsNode);
    TSheetItem *sheet = Project()->Edits().NewSheet(DefaultSheet);
    if (!sheet)
        return;
    // A window that cannot be opened costs only the message: the sheet is already in the project,
    // and its node is still selected for editing below.
    if (m_host && !OpenWindow(sheet, true))
        tooLowOnMemory(&m_form);
    m_form.SelectAndEdit(m_form.Tree->LastAdded);
    m_form.TV_Container->setFocus();
    m_form.Refresh(nullptr, false);
}

void TNavCommands::NewNote()
{
    if (!Project())
        return;
    // A selected sheet, or a node directly under one, makes that sheet the target; otherwise the
    // note is created without a position on any sheet.
    TSheetItem *target = ofNodeOrParent(
        m_form.SelectedNode(), [](const TNavTreeNode *n) { return n->Data().Sheet(); });
    // The nodes the new note gets (the last of them is selected) need their parents filled.
    m_form.Tree->FillNode(m_form.Tree->NotesNode);
    if (target)
        m_form.Tree->FillNode(m_form.Tree->FirstNodeOf(target));
    {
        // Creating the note and putting it on the sheet become one step. The block ends the group
        // before the caption is edited, so a rename that follows is not part of it.
        TEditGroup step(Project()->History(),
            target ? "New Note " + quoted(DefaultNote.Caption) + " on Sheet "
                    + quoted(target->Caption())
                   : "New Note " + quoted(DefaultNote.Caption));
        TNoteItem *note = Project()->Edits().NewNote(DefaultNote);
        if (!note)
            return;
        // On the sheet, not yet placed: the position of the default record stays at -1, -1.
        if (target)
            Project()->Edits().PutNoteOnSheet(note, target);
    }
    if (m_form.Tree->LastAdded) {
        m_form.SelectAndEdit(m_form.Tree->LastAdded);
        m_form.Refresh(nullptr, false);
    }
}

void TNavCommands::NewAttachment()
{
    if (!Project())
        return;
    TNoteItem *target = ofNodeOrParent(
        m_form.SelectedNode(), [](const TNavTreeNode *n) { return n->Data().Note(); });
    // An attachment needs a note to belong to: if neither the selected node nor its parent is one,
    // nothing is created and only the refresh runs.
    if (target) {
        m_form.Tree->FillNode(m_form.Tree->AttachmentsNode);
        m_form.Tree->FillNode(m_form.Tree->FirstNodeOf(target));
        TAttachment attachment = DefaultAttachment;
        attachment.Note = target;
        if (Project()->Edits().NewAttachment(attachment))
            m_form.SelectAndEdit(m_form.Tree->LastAdded);
    }
    m_form.Refresh(nullptr, false);
}

void TNavCommands::ChangeName()
{
    // Switched off before the caption is edited, so that a changed name does not set off a
    // re-sort. This command does not switch it on again; SortChronologically does so for mode 3.
    m_form.Tree->AutoSort = false;
    m_form.SetCaptionsEditable(true);
    if (m_form.CurrentNode && (m_form.CurrentNode->flags() & Qt::ItemIsEditable))
        m_form.TV_Container->editItem(m_form.CurrentNode);
}

void TNavCommands::Rename(TNavTreeNode *node, const QString &text)
{
    if (!Project())
        return;
    const TItemRef &data = node->Data();
    if (!data.IsItem())
        return; // the project and the groups keep their captions
    Project()->Edits().Rename(data.Item(), CodePage::fromQString(text));
    m_form.Refresh(nullptr, true);
}

// ---- deleting ------------------------------------------------------------------------------

void TNavCommands::Delete()
{
    TNavTreeNode *node = m_form.SelectedNode();
    if (!node || !Project())
        return;
    // Level 1 holds the groups and level 2 the items in them, so nothing above level 2 can be
    // deleted.
    const int level = node->Level();
    if (level < 2)
        return;
    const TItemRef &data = node->Data();
    const QString text = node->text(0);
    using A = DialogService::Answer;
    using B = DialogService::Buttons;
    using I = DialogService::Icon;
    if (level == 2 && data.Is<TSheetItem>()) {
        const A answer = DialogService::instance().message(&m_form, I::Information, B::YesNo,
            QStringLiteral("You are deleting Sheet [") + text
                + QStringLiteral("] including all its Notes and Relations between the Notes from "
                                 "this Sheet. Notes will still be available, but Relations are "
                                 "permanently removed from the project.\r\rYou cannot undo this "
                                 "action. Are you sure?"));
        if (answer == A::Yes) {
            // Handling events may change the tree, so node and data are not used after this;
            // DeleteSelected fetches the selected node again.
            QCoreApplication::processEvents();
            DeleteSelected();
        }
        return;
    }
    // Has to come before the general question below, which would also match a note at this level
    // but does not offer to remove it from the sheet alone.
    if (level == 3 && data.Is<TNoteItem>()) {
        const A answer = DialogService::instance().message(&m_form, I::Information, B::YesNoCancel,
            QStringLiteral("You are deleting the Note [") + text
                + QStringLiteral("] only from the Sheet.\rDo you want to remove it from all other "
                                 "places too?"));
        // Yes deletes the note itself, whereas No goes through DeleteSelected, which removes only
        // the position when the node's parent is a sheet. Cancel does neither.
        if (answer == A::Yes) {
            Project()->Edits().Delete(data.Note());
            // Show the change at once instead of leaving the page and the sheets stale.
            m_form.Refresh(nullptr, true);
        } else if (answer == A::No) {
            DeleteSelected();
        }
        return;
    }
    // Takes attachments at any level from 2 down and the notes not handled above. A sheet below
    // level 2 matches no branch and stays.
    if (data.Is<TNoteItem>() || data.Is<TAttachItem>()) {
        const QString kind
            = data.Is<TNoteItem>() ? QStringLiteral("Note") : QStringLiteral("Attachment");
        const A answer = DialogService::instance().message(&m_form, I::Confirmation, B::YesNoCancel,
            QStringLiteral("Are you sure you want to permanently delete ") + kind
                + QStringLiteral(" [") + text + QStringLiteral("]?"));
        if (answer == A::Yes)
            DeleteSelected();
    }
}

void TNavCommands::DeleteSelected()
{
    // Asks nothing, as Delete has done so, and leaves the node alone while a caption is being
    // edited.
    if (m_form.TV_Container->IsEditing() || !Project())
        return;
    TNavTreeNode *node = m_form.SelectedNode();
    if (!node || !node->Data().IsItem())
        return;
    // A copy, not a reference, because deleting the item can remove the node that holds the data.
    const TItemRef data = node->Data();
    TNavTreeNode *parent = (node ? node->ParentNode() : nullptr);
    TProjectEdits &edits = Project()->Edits();
    switch (data.kind()) {
    case TItemRef::Kind::Sheet: {
        // The aggregation notes that stood for the sheet go in the same step.
        TEditGroup step(Project()->History(), "Delete Sheet " + quoted(data.Sheet()->Caption()));
        // The step's text is built before this call because it reads the sheet's caption. The
        // aggregation notes are refreshed after it, once the sheet they stood for is gone.
        edits.Delete(data.Sheet());
        edits.RefreshAggregationNotes();
    }
        // With no sheet left no sheet window has anything to show.
        if (Project()->SheetCount() == 0 && m_host)
            m_host->CloseSheetWindows();
        break;
    case TItemRef::Kind::Note:
        // Under a sheet the node stands for the note's position there, so only the position is
        // deleted and the note stays in the project. Under any other parent the note itself goes.
        if (parent && parent->Data().Is<TSheetItem>()) {
            if (TPosItem *position = Project()->PositionOf(data.Note(), parent->Data().Sheet()))
                edits.Delete(position);
        } else {
            edits.Delete(data.Note());
        }
        break;
    case TItemRef::Kind::Attachment:
        edits.Delete(data.Attachment());
        break;
    default:
        break;
    }
    m_form.Refresh(nullptr, true);
}

// ---- drag and drop -------------------------------------------------------------------------

bool TNavCommands::AcceptsDrop(const QMimeData *data, TNavTreeNode *target) const
{
    if (!target || !Project())
        return false;
    // Sheets take notes, to be placed there, and other sheets, to be shown as aggregation notes;
    // notes take attachments. Only the kind of the dragged object is tested here, and DropOn
    // checks the single items.
    const TItemRef &kind = target->Data();
    if (kind.Is<TSheetItem>())
        return TDragObject::From<TDragNotes>(data) || TDragObject::From<TDragSheets>(data);
    if (kind.Is<TNoteItem>())
        return TDragObject::From<TDragAttach>(data) != nullptr;
    return false;
}

void TNavCommands::DropOn(const QMimeData *data, TNavTreeNode *target)
{
    // Also makes sure that the target holds the sheet or note which the branches below use without
    // a null check.
    if (!AcceptsDrop(data, target))
        return;
    TContainer *project = Project();
    const TItemRef &targetData = target->Data();
    if (const auto *notes = TDragObject::From<TDragNotes>(data)) {
        TSheetItem *sheet = targetData.Sheet();
        std::vector<TNoteItem *> dropped;
        for (TPoolItem *item : notes->Items()) {
            auto *note = dynamic_cast<TNoteItem *>(item);
            if (note && project->ContainsNote(note)) // deleted while the drag was under way
                dropped.push_back(note);
        }
        {
            TEditGroup step(project->History(), "Place Notes");
            std::vector<TNoteItem *> placed;
            for (TNoteItem *note : dropped) {
                // A refused note brings up a message and the loop goes on: of three notes dropped
                // with one already on the sheet, two are placed and the step is called "Place 2
                // Notes".
                if (project->Edits().PutNoteOnSheet(note, sheet))
                    placed.push_back(note);
                else
                    DialogService::error(&m_form,
                        CodePage::toQString(note->Caption())
                            + QStringLiteral(" is already positioned on ")
                            + CodePage::toQString(sheet->Caption()) + QStringLiteral(" ..."));
            }
            // Named after what it did: the notes refused are no part of it.
            if (!placed.empty())
                project->History().SetGroupText(placed.size() == 1
                        ? "Place Note " + quoted(placed.front()->Caption())
                        : "Place " + std::to_string(placed.size()) + " Notes");
        }
        m_form.Refresh(nullptr, true);
    } else if (const auto *attachments = TDragObject::From<TDragAttach>(data)) {
        TNoteItem *note = targetData.Note();
        {
            TEditGroup step(
                project->History(), "Copy Attachments to Note " + quoted(note->Caption()));
            for (TPoolItem *item : attachments->Items()) {
                auto *attachment = dynamic_cast<TAttachItem *>(item);
                if (attachment && project->ContainsAttachment(attachment))
                    project->Edits().CopyAttachment(attachment, note);
            }
        }
        m_form.Refresh(nullptr, true);
    } else if (const auto *sheets = TDragObject::From<TDragSheets>(data)) {
        TSheetItem *sheet = targetData.Sheet();
        {
            TEditGroup step(
                project->History(), "Place Aggregation Notes on Sheet " + quoted(sheet->Caption()));
            for (TPoolItem *item : sheets->Items()) {
                auto *dragged = dynamic_cast<TSheetItem *>(item);
                if (!dragged || !project->ContainsSheet(dragged))
                    continue;
                // The dragged sheet is the first argument and the target the second. A sheet
                // already aggregated there is skipped, and the rest of the drop continues.
                if (project->HasAggregationOf(dragged, sheet)) {
                    DialogService::error(&m_form,
                        CodePage::toQString(dragged->Caption())
                            + QStringLiteral(" is already positioned on ")
                            + CodePage::toQString(sheet->Caption())
                            + QStringLiteral(" as an aggregation note..."));
                    continue;
                }
                TNote record = DefaultNote;
                record.Kind = 0;
                // The new note refers to the dragged sheet and takes its colour and caption as
                // they are at the time of the drop.
                record.Sheet = dragged;
                record.Color = dragged->Color();
                record.Caption = dragged->Caption();
                TNoteItem *note = project->Edits().NewNote(record);
                if (!note)
                    return;
                project->Edits().PutNoteOnSheet(note, sheet);
            }
        }
        m_form.Refresh(nullptr, true);
    }
}

// ---- sorting -------------------------------------------------------------------------------

void TNavCommands::SortAlphabetically(const QString &group)
{
    TNavTree &tree = *m_form.Tree;
    m_form.SetAutoExpand(true);
    // A chronological order that re-sorts on changes stays in force for later additions.
    TNavTree::Comparison saved = tree.GetComparison();
    std::function<void()> savedPrepare = tree.BeforeSort;
    // Cleared for this one sort, so that a hook left by SortChronologically does not read a data
    // file whose order is not used here.
    tree.BeforeSort = nullptr;
    tree.SetComparison([](const TNavTreeNode &a, const TNavTreeNode &b) {
        // Lower-casing comes first because the strings compare byte by byte: "Zebra" would
        // otherwise stand before "apple". Captions that differ only in case compare equal.
        const std::string x = CaseMapping::LowerCase(CodePage::fromQString(a.text(0)));
        const std::string y = CaseMapping::LowerCase(CodePage::fromQString(b.text(0)));
        return x < y ? -1 : (x == y ? 0 : 1);
    });
    for (TNavTreeNode *node : nodesWithText(tree, group)) {
        tree.FillNode(node); // sorted now, not left to fill in pool order on expansion
        tree.SortChildren(node);
        m_form.TV_Container->setCurrentItem(node);
        node->setExpanded(true);
    }
    tree.SetComparison(std::move(saved));
    tree.BeforeSort = std::move(savedPrepare);
}

void TNavCommands::SortChronologically(const QString &group, int mode)
{
    TNavTree &tree = *m_form.Tree;
    // The functions installed below read SortMode when they run instead of capturing mode, so it
    // has to be set before the sort.
    TNavForm::SortMode = mode;
    if (mode == 3)
        tree.AutoSort = true;
    // Shared because the hook refills it and the comparison reads it, and both stay in the tree
    // after this method has returned.
    auto order = std::make_shared<TStoredOrder>();
    // Read again for every sort, also the automatic ones, as a save may have rewritten it.
    tree.BeforeSort = [this, order] {
        // The last project's path is the file system's bytes, as the settings keep it.
        const std::string project
            = QFile::encodeName(Settings().readString(QStringLiteral("LastProject"))).toStdString();
        const TStoredFile file = fileOf(TNavForm::SortMode);
        // If reading fails, the order is emptied: all indexes are then 0, the group's items
        // compare equal and keep their places, and the user sees the system's reason.
        try {
            *order = TStoredOrder::Read(project, file);
        } catch (const EInOutError &error) {
            *order = TStoredOrder();
            const std::string path = TStoredOrder::PathOf(project, file);
            DialogService::instance().message(&m_form, DialogService::Icon::None,
                DialogService::Buttons::Ok,
                QStringLiteral("Cannot open file \"%1\". %2")
                    .arg(QFile::decodeName(QByteArray::fromStdString(path)),
                        QString::fromLocal8Bit(error.what())));
        }
    };
    tree.SetComparison([order](const TNavTreeNode &a, const TNavTreeNode &b) {
        const int level = a.Level();
        // The groups themselves are ordered by caption, with case counting, whatever the mode.
        if (level == 1) {
            const std::string x = CodePage::fromQString(a.text(0));
            const std::string y = CodePage::fromQString(b.text(0));
            return x < y ? -1 : (x == y ? 0 : 1);
        }
        const TNavTreeNode *parent = a.parent();
        if (level != 2 || !parent || parent->text(0) != groupOf(TNavForm::SortMode))
            return 0;
        // A caption the file lacks has index 0, so an item created since the save goes ahead of
        // items stored with 4 and 7. Items with the same caption share one index and compare
        // equal.
        const int32_t x = order->IndexOf(CodePage::fromQString(a.text(0)));
        const int32_t y = order->IndexOf(CodePage::fromQString(b.text(0)));
        return x < y ? -1 : (x > y ? 1 : 0);
    });
    // Only the group's own children move (other levels compare equal, and the sort keeps equals
    // in place), so nodes filled later are in sorted order already once the group is filled.
    for (TNavTreeNode *node : nodesWithText(tree, group))
        tree.FillNode(node);
    tree.SortAll();
    m_form.SetAutoExpand(true);
    // Each match becomes the current item in turn, so the last one in tree order stays selected.
    for (TNavTreeNode *node : nodesWithText(tree, group)) {
        m_form.TV_Container->setCurrentItem(node);
        node->setExpanded(true);
    }
}
