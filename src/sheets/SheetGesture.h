#pragma once

#include <QPoint>

/**
 * What the mouse is doing on a sheet window, as one state: nothing, a rubber band, resizing a
 * note by a corner, dragging a link handle, a press on notes that may become a drag, the drag
 * itself, and a dragged note resting on another one (dropping links them). It knows nothing of
 * widgets or of the project: the window tells it what lies under the pointer (a THit), feeds it
 * the presses, moves and releases, and does what the answers say.
 *
 * Only one of band, resizing and handle dragging is chosen, at the press. A corner or handle is
 * remembered from hovering and counts at a press only while the pointer is still on it.
 */
class TSheetGesture
{
public:
    enum class TState
    {
        Idle,
        Band,
        Resizing,
        HandleDragging,
        Moving, // pressed on a note; more than 5 pixels of movement start a drag
        Dragging, // a platform drag started here is running
        LinkOnDrop, // during a drag of one note, the pointer rests on a note it can be linked to
    };

    static constexpr int NoCorner = 4;
    static constexpr int NoHandle = 2;
    /** Movement beyond which a press on notes becomes a drag, in pixels. */
    static constexpr int DragDistance = 5;

    /** What lies under the pointer, as the sheet view answers. */
    struct THit
    {
        enum TWhat
        {
            Empty,
            Note,
            Link, // a link that is drawn, and no note
        };
        TWhat What = Empty;
        /** Exactly one note is selected and the pointer is on it. */
        bool OnSingleSelected = false;
        /** With OnSingleSelected, the corner of that note under the pointer (NoCorner: none). */
        int Corner = NoCorner;
        /** A link is highlighted (and still exists). */
        bool Highlight = false;
        /** With Highlight, the handle of that link under the pointer (NoHandle: none). */
        int Handle = NoHandle;
    };

    /** What a left-button press starts. */
    enum class TPress
    {
        SelectAndMove, // select the note (keeping a selection it belongs to); the state is Moving
        HighlightLink,
        StartBand,
        StartResize, // the window sets the band from the note's box (SetBand)
        StartHandleDrag, // the window saves the link's handle (SetSavedHandle)
    };
    TPress Press(QPoint p, const THit &hit);

    enum class TFeedback
    {
        None,
        Band, // the band or resize outline now reaches the pointer (BandEnd)
        HandleCurve, // the handle follows the pointer; its curve is drawn as feedback
    };
    enum class TCursor
    {
        Arrow,
        SizeFDiag, // corners 0 and 3
        SizeBDiag, // corners 1 and 2
        Cross, // on a handle of the highlighted link
    };
    struct TMove
    {
        TFeedback Feedback = TFeedback::None;
        TCursor Cursor = TCursor::Arrow;
        /** Start a platform drag of the selected notes now. */
        bool StartDrag = false;
    };
    /**
     * leftOnly: the left button is held with no other button and no modifier key; leftHeld: the
     * left button is held.
     */
    TMove Move(QPoint p, bool leftOnly, bool leftHeld, const THit &hit);

    enum class TRelease
    {
        Plain, // select or highlight what is under the pointer; with Band, select in the band
        Resize, // set the note's box from Corner, BandStart and BandEnd
        HandleDrag, // the handle drag is over
    };
    struct TReleaseResult
    {
        TRelease Kind = TRelease::Plain;
        bool Band = false;
        /** Whether a platform drag started here is still running. */
        bool DragInProgress = false;
        int Corner = NoCorner;
        QPoint BandStart;
        QPoint BandEnd;
    };
    TReleaseResult Release(QPoint p);

    /** A click or double-click opened something: the press it belongs to starts no drag. */
    void SuppressDragOfPress() { m_suppressDrag = true; }
    void DragBegan();
    /** The drag is over, dropped or not, or could not start: no gesture survives it. */
    void DragEnded();
    /** The link hint appears over a target note, or goes. */
    void ShowHint();
    void HideHint();
    /** The first move of a handle drag drew its curve. */
    void HandleFeedbackDrawn() { m_handleFeedback = true; }

    void SetBand(QPoint start, QPoint end)
    {
        m_bandStart = start;
        m_bandEnd = end;
    }
    void SetSavedHandle(QPoint handle) { m_savedHandle = handle; }
    void SetLastMouse(QPoint p) { m_lastMouse = p; }

    TState State() const { return m_state; }
    bool BandActive() const { return m_state == TState::Band; }
    bool Resizing() const { return m_state == TState::Resizing; }
    bool HandleDragging() const { return m_state == TState::HandleDragging; }
    /** A handle drag whose curve has not been drawn yet. */
    bool FirstHandleMove() const { return HandleDragging() && !m_handleFeedback; }
    bool HandleFeedbackShown() const { return HandleDragging() && m_handleFeedback; }
    /** A press on notes is under way, dragged or not yet. */
    bool Moving() const;
    bool DragInProgress() const;
    bool SuppressDrag() const { return m_suppressDrag; }
    bool HintShown() const { return m_state == TState::LinkOnDrop; }
    bool LinkOnDrop() const { return m_state == TState::LinkOnDrop; }
    /** 0 to 3 a corner of the single selected note, NoCorner none. */
    int Corner() const { return m_corner; }
    /** 0 or 1 a handle of the highlighted link, NoHandle none. */
    int HandleHit() const { return m_handleHit; }
    QPoint BandStart() const { return m_bandStart; }
    QPoint BandEnd() const { return m_bandEnd; }
    QPoint DownPoint() const { return m_downPoint; }
    QPoint LastMouse() const { return m_lastMouse; }
    /** A link handle offset in sheet units. */
    QPoint SavedHandle() const { return m_savedHandle; }

private:
    /** The state under the link hint: what HideHint goes back to. */
    TState Underneath() const { return m_state == TState::LinkOnDrop ? m_beforeHint : m_state; }

    TState m_state = TState::Idle;
    TState m_beforeHint = TState::Idle;
    bool m_suppressDrag = false;
    bool m_handleFeedback = false;
    int m_corner = NoCorner;
    int m_handleHit = NoHandle;
    QPoint m_bandStart;
    QPoint m_bandEnd;
    QPoint m_downPoint;
    QPoint m_lastMouse;
    QPoint m_savedHandle;
};
