/*
 * Handles drags over a sheet window and the drops that end them. DragOver keeps two displays that
 * replace each other for the window's own notes: the dragged outline, held in m_ghostShown, and
 * the link hint, held in the window's Gesture. Drop asks the Gesture whether to link, then either
 * links, places the dragged notes or makes a new one. LinkDraggedNote tests the drop point again
 * and falls back to placing when no link is possible there. Changes to the project go through its
 * edit layer and are followed by a redraw.
 */
#include "sheets/SheetDrop.h"

#include "drawing/SelDrawBot.h"
#include "drawing/VCanvas.h"
#include "model/Container.h"
#include "model/EditHistory.h"
#include "model/NoteItem.h"
#include "model/PosItem.h"
#include "model/ProjectEdits.h"
#include "model/SheetItem.h"
#include "sheets/NewLink.h"
#include "sheets/SheetForm.h"
#include "widgets/DragObjects.h"
#include "widgets/SheetHost.h"

#include <QLabel>

#include <algorithm>
#include <vector>

TSheetDrop::TSheetDrop(TDrawSheet &window)
    : m_window(window)
{ }

// A first note without a position on this sheet may come from any window. One already here may be
// moved within this window; from elsewhere it is taken only if the host knows the source as a
// navigator or property window.
bool TSheetDrop::AcceptNotes(const TDragNotes &drag) const
{
    TContainer *project = m_window.Project;
    auto *first = dynamic_cast<TNoteItem *>(drag.Item(0));
    if (!first || !project->ContainsNote(first))
        return false;
    if (!first->HasPositionOn(m_window.Sheet))
        return true;
    if (first->IsPlacedOn(m_window.Sheet) && drag.SourceForm == &m_window)
        return true;
    return m_window.m_host && m_window.m_host->IsNavigatorOrPropertyWindow(drag.SourceForm);
}

bool TSheetDrop::LinkCondition(
    const TDragNotes &drag, TNoteItem *target, bool *onlyAggregation) const
{
    // A drag of several notes leaves dragged null, so it can never link, and onlyAggregation is
    // then false as well.
    auto *dragged = drag.Count() == 1 ? dynamic_cast<TNoteItem *>(drag.Item(0)) : nullptr;
    const bool basic
        = target && dragged && target != dragged && m_window.Project->RelationCount() > 0;
    // Set only when all else allows a link, so DragOver can tell "blocked by an aggregation note"
    // from "no link here".
    const bool aggregation = basic && (target->IsAggregation() || dragged->IsAggregation());
    if (onlyAggregation)
        *onlyAggregation = aggregation;
    return basic && !aggregation;
}

void TSheetDrop::HideLinkHint()
{
    m_window.LinkHint->hide();
    m_window.Gesture.HideHint();
}

void TSheetDrop::Reset()
{
    m_ghostShown = false;
    HideLinkHint();
}

void TSheetDrop::FlipGhost()
{
    m_ghostShown = !m_ghostShown;
    m_window.PB_Sheet->update();
}

// The target must have a position on this sheet, since pos is used unchecked; the callers' NoteAt
// gives such a note. The hint is placed in global coordinates at the note's X and Y, converted
// from sheet units to device pixels.
void TSheetDrop::ShowLinkHint(TNoteItem *target)
{
    const TPosItem *pos = m_window.Project->PositionOf(target, m_window.Sheet);
    const TVCanvas &canvas = *m_window.OffscreenCanvas;
    const QPoint topLeft = m_window.PB_Sheet->mapToGlobal(
        QPoint(canvas.ToDevice(pos->X()), canvas.ToDevice(pos->Y())));
    QLabel *hint = m_window.LinkHint;
    // 100 x 15 fits the text in the original font; a wider substitute font widens the hint.
    const int width
        = std::max(100, hint->fontMetrics().horizontalAdvance(TDrawSheet::LinkHintText) + 4);
    hint->setGeometry(QRect(topLeft, QSize(width, 15)));
    hint->show();
}

// The outline is toggled, not set, so the steps must pair up. Enter turns it on; moving onto a
// linkable note shows the hint and turns it off; moving away hides the hint and turns it on; Leave
// turns it off. The return value depends on the drag alone, not on state or position.
bool TSheetDrop::DragOver(const QMimeData *source, int X, int Y, TState state)
{
    TSheetGesture &gesture = m_window.Gesture;
    bool accept = false;
    if (const auto *notes = TDragObject::From<TDragNotes>(source)) {
        accept = AcceptNotes(*notes);
        const bool fromHere = notes->SourceForm == &m_window;
        TSelDrawBot &bot = *m_window.SelBot;
        switch (state) {
        case TState::Leave:
            // Tested before the hint is hidden: while the hint is up the outline is already off,
            // and a toggle after hiding would turn it on again.
            if (fromHere && !gesture.HintShown())
                FlipGhost();
            if (gesture.HintShown())
                HideLinkHint();
            break;
        case TState::Enter:
            if (fromHere && !gesture.HintShown() && !bot.Notes.empty())
                FlipGhost();
            break;
        case TState::Move: {
            if (!fromHere)
                break;
            if (!gesture.HintShown() && !bot.Notes.empty()) {
                // The outline follows the mouse in sheet units, so the pixel position is converted
                // before the repaint is requested.
                bot.LastX = m_window.OffscreenCanvas->ToSheet(X);
                bot.LastY = m_window.OffscreenCanvas->ToSheet(Y);
                m_window.PB_Sheet->update();
            }
            TNoteItem *n = m_window.SheetView->NoteAt(X, Y);
            bool onlyAggregation = false;
            if (LinkCondition(*notes, n, &onlyAggregation)) {
                // The swap happens once, on the first linkable note. ShowLinkHint still runs on
                // each move, because the mouse may have passed straight to another note.
                if (!gesture.HintShown()) {
                    gesture.ShowHint();
                    FlipGhost();
                }
                ShowLinkHint(n);
            } else if (onlyAggregation || !gesture.HintShown()) {
                // nothing more
            } else {
                HideLinkHint();
                FlipGhost();
            }
            break;
        }
        }
        gesture.SetLastMouse(QPoint(X, Y));
    } else if (TDragObject::From<TDragNewNote>(source)) {
        accept = true;
    }
    return accept;
}

void TSheetDrop::Drop(const QMimeData *source, int X, int Y)
{
    if (const auto *notes = TDragObject::From<TDragNotes>(source)) {
        // Set, not toggled: notes from another window arrive with the outline off, and a toggle
        // would turn it on.
        m_ghostShown = false;
        if (m_window.Gesture.LinkOnDrop())
            LinkDraggedNote(*notes, X, Y);
        else
            PlaceDraggedNotes(*notes, X, Y);
    } else if (TDragObject::From<TDragNewNote>(source)) {
        DropNewNote(X, Y);
    }
}

void TSheetDrop::PlaceDraggedNotes(const TDragNotes &drag, int X, int Y)
{
    TContainer &project = *m_window.Project;
    const int32_t vX = m_window.OffscreenCanvas->ToSheet(X);
    const int32_t vY = m_window.OffscreenCanvas->ToSheet(Y);
    std::vector<TNotePlacement> placements;
    for (int i = 0; i < drag.Count(); ++i) {
        auto *note = dynamic_cast<TNoteItem *>(drag.Item(i));
        // Notes that are not in this project are left out. Offsets are read by drag index, so
        // skipping one does not shift the others: a drop at (300, 200) with offset (-20, 10)
        // places that note at (280, 210).
        if (note && project.ContainsNote(note))
            placements.push_back({ note, vX + drag.OffsetX(i), vY + drag.OffsetY(i) });
    }
    project.Edits().PlaceNotes(m_window.Sheet, placements);
    m_window.Redraw(true);
    if (m_window.m_host && m_window.SheetAlive())
        m_window.m_host->SyncSheetWindows();
}

void TSheetDrop::LinkDraggedNote(const TDragNotes &drag, int X, int Y)
{
    HideLinkHint();
    TNoteItem *target = m_window.SheetView->NoteAt(X, Y);
    // The hint may outlive the target (it stays up over an aggregation note): linking is only
    // done when the drop point still makes a link possible, otherwise the notes just move.
    if (!LinkCondition(drag, target, nullptr)) {
        PlaceDraggedNotes(drag, X, Y);
        return;
    }
    // LinkCondition has just ensured that the drag holds exactly one note and that it is not the
    // target.
    auto *from = dynamic_cast<TNoteItem *>(drag.Item(0));
    TNewLinkForm &dialog = *m_window.NewLinkDialog;
    dialog.Setup(m_window.Project, from, m_window.Sheet, target);
    // The modal dialog runs an event loop in which the sheet or either note may be removed, so the
    // sheet is checked before the project is used, and the notes before the link is made.
    if (dialog.exec() != QDialog::Accepted || !m_window.SheetAlive())
        return;
    TContainer &project = *m_window.Project;
    if (!project.ContainsNote(from) || !project.ContainsNote(target))
        return;
    // The link and the look the dialog chose are one step.
    const TLinkLook look { dialog.ChosenArrowStyle, dialog.ChosenColor, dialog.ChosenWidth };
    project.Edits().CreateLink(from, target, m_window.Sheet, dialog.ChosenRelation, &look);
    m_window.Redraw(true);
}

void TSheetDrop::DropNewNote(int X, int Y)
{
    TContainer &project = *m_window.Project;
    // Declared outside the block because it is needed after step has gone out of scope; the group
    // thus ends before the note window is opened.
    TNoteItem *note = nullptr;
    {
        // The new note and its place on the sheet are one step.
        TEditGroup step(project.History(), "New Note");
        note = project.Edits().NewNote(DefaultNote);
        if (note) {
            project.History().SetGroupText("New Note \"" + note->Caption() + "\"");
            project.Edits().PlaceNote(note, m_window.Sheet, m_window.OffscreenCanvas->ToSheet(X),
                m_window.OffscreenCanvas->ToSheet(Y));
        }
    }
    if (!note)
        return;
    m_window.Redraw(true);
    if (m_window.m_host && m_window.SheetAlive())
        m_window.m_host->ShowNoteWindow(&m_window, note);
    m_window.Redraw(true);
}
