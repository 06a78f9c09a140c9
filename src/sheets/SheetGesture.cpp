/*
 * Runs the mouse gestures of a sheet window as a small state machine that only answers what to do
 * and touches no widget. Press picks the state from what was hovered and hit, Move reports
 * feedback, cursor and drag start, and Release ends the gesture and returns its data. A platform
 * drag is bracketed by DragBegan and DragEnded, since its release may not arrive here. The link
 * hint overlays the state, which is kept in m_beforeHint meanwhile.
 */
#include "sheets/SheetGesture.h"

#include <cstdlib>

bool TSheetGesture::Moving() const
{
    const TState s = Underneath();
    return s == TState::Moving || s == TState::Dragging;
}

bool TSheetGesture::DragInProgress() const
{
    return Underneath() == TState::Dragging;
}

TSheetGesture::TPress TSheetGesture::Press(QPoint p, const THit &hit)
{
    m_lastMouse = p;
    // Corner and handle come from hovering; a stale one would resize or bend from far away.
    if (m_corner != NoCorner && !(hit.OnSingleSelected && hit.Corner == m_corner))
        m_corner = NoCorner;
    if (m_handleHit != NoHandle && (!hit.Highlight || hit.Handle != m_handleHit))
        m_handleHit = NoHandle;

    // The corner is tested before the handle, and both before the hit itself, so a corner of the
    // selected note wins over selecting that note again.
    if (m_corner != NoCorner) {
        m_state = TState::Resizing;
        return TPress::StartResize;
    }
    if (m_handleHit != NoHandle) {
        m_state = TState::HandleDragging;
        m_handleFeedback = false;
        m_downPoint = p;
        return TPress::StartHandleDrag;
    }
    switch (hit.What) {
    case THit::Note:
        // A suppressed drag stays suppressed: the press of a double-click follows its report.
        m_downPoint = p;
        m_state = TState::Moving;
        return TPress::SelectAndMove;
    case THit::Link:
        return TPress::HighlightLink;
    case THit::Empty:
        break;
    }
    m_state = TState::Band;
    m_bandStart = m_bandEnd = p;
    m_suppressDrag = false;
    return TPress::StartBand;
}

TSheetGesture::TMove TSheetGesture::Move(QPoint p, bool leftOnly, bool leftHeld, const THit &hit)
{
    TMove move;
    // 1. Feedback.
    if (BandActive() || Resizing()) {
        m_bandEnd = p;
        move.Feedback = TFeedback::Band;
    } else if (HandleDragging()) {
        move.Feedback = TFeedback::HandleCurve;
    }

    // 2. Cursor and hover state.
    if (!BandActive() && hit.OnSingleSelected && !Resizing() && !HandleDragging()) {
        m_corner = hit.Corner;
        if (m_corner == 0 || m_corner == 3)
            move.Cursor = TCursor::SizeFDiag;
        else if (m_corner == 1 || m_corner == 2)
            move.Cursor = TCursor::SizeBDiag;
    } else if (BandActive() || !hit.Highlight || HandleDragging()) {
        // While the left button alone is held the corner is kept, so a resize whose pointer has
        // left the corner still has it at release.
        if (!leftOnly)
            m_corner = NoCorner;
    } else {
        m_handleHit = hit.Handle;
        if (m_handleHit != NoHandle)
            move.Cursor = TCursor::Cross;
    }

    // 3. Drag start. The button must still be down: the release that ends a platform drag may
    // never reach the window, and a stale press must not start another drag.
    m_lastMouse = p;
    // Either axis suffices: after a press at (100, 100), (105, 105) starts nothing and (106, 100)
    // does. The state stays Moving until DragBegan, so the answer can repeat on later moves.
    if ((std::abs(p.x() - m_downPoint.x()) > DragDistance
            || std::abs(p.y() - m_downPoint.y()) > DragDistance)
        && m_state == TState::Moving && !m_suppressDrag && leftHeld) {
        move.StartDrag = true;
        m_suppressDrag = false;
    }
    return move;
}

TSheetGesture::TReleaseResult TSheetGesture::Release(QPoint p)
{
    TReleaseResult result;
    // Copied before the code below resets the corner or moves m_bandEnd to p, so the result
    // carries the band end of the last move.
    result.BandStart = m_bandStart;
    result.BandEnd = m_bandEnd;
    result.Corner = m_corner;
    switch (m_state) {
    case TState::Resizing:
        result.Kind = TRelease::Resize;
        m_state = TState::Idle;
        m_corner = NoCorner;
        return result;
    case TState::HandleDragging:
        result.Kind = TRelease::HandleDrag;
        m_state = TState::Idle;
        m_handleHit = NoHandle;
        m_handleFeedback = false;
        return result;
    default:
        break;
    }
    result.Band = BandActive();
    result.DragInProgress = DragInProgress();
    if (result.Band)
        m_bandEnd = p;
    // The press is over; a running drag (and a hint over it) goes on until the drag ends.
    if (m_state == TState::LinkOnDrop)
        m_beforeHint = result.DragInProgress ? TState::Dragging : TState::Idle;
    else if (m_state != TState::Dragging)
        m_state = TState::Idle;
    m_suppressDrag = false;
    return result;
}

void TSheetGesture::DragBegan()
{
    if (Underneath() != TState::Moving)
        return;
    // With the hint up, the drag is recorded beneath it, so HideHint returns to Dragging.
    if (m_state == TState::LinkOnDrop)
        m_beforeHint = TState::Dragging;
    else
        m_state = TState::Dragging;
}

void TSheetGesture::DragEnded()
{
    if (Moving())
        m_state = TState::Idle;
    if (m_state == TState::LinkOnDrop)
        m_state = TState::Idle;
    m_beforeHint = TState::Idle;
    m_suppressDrag = false;
}

void TSheetGesture::ShowHint()
{
    // A repeated call would store LinkOnDrop as its own predecessor, and HideHint could then never
    // leave the hint.
    if (m_state == TState::LinkOnDrop)
        return;
    m_beforeHint = m_state;
    m_state = TState::LinkOnDrop;
}

void TSheetGesture::HideHint()
{
    if (m_state != TState::LinkOnDrop)
        return;
    m_state = m_beforeHint;
    m_beforeHint = TState::Idle;
}
