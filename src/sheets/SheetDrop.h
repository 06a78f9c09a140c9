#pragma once

#include <QObject>

class QMimeData;
class TDragNotes;
class TDrawSheet;
class TNoteItem;

/**
 * What a sheet window does with drags: which drag objects it accepts (notes by the rule of their
 * first note and source window, new notes always), the outline of its own notes while they are
 * dragged, the link hint over a note the dragged one can be linked to, and the drop: notes placed
 * at the drop point plus their offsets, a link made through the new relation dialog, or a new
 * note. Each drop is one step of the project's history.
 */
class TSheetDrop
{
public:
    enum class TState
    {
        Enter,
        Move,
        Leave
    };

    explicit TSheetDrop(TDrawSheet &window);

    /** Whether the drag is accepted at (X, Y); shows and hides the outline and the link hint. */
    bool DragOver(const QMimeData *source, int X, int Y, TState state);
    void Drop(const QMimeData *source, int X, int Y);
    /** Whether notes dragged from their source may be dropped here, decided by the first note. */
    bool AcceptNotes(const TDragNotes &drag) const;
    /**
     * Whether dropping the drag on target links them: one note dragged onto another, relation
     * types to choose from, and no aggregation note (onlyAggregation: that alone prevents it).
     */
    bool LinkCondition(const TDragNotes &drag, TNoteItem *target, bool *onlyAggregation) const;

    bool GhostShown() const { return m_ghostShown; }
    /** The drag is over: no outline, no hint. */
    void Reset();
    void HideLinkHint();

private:
    void ShowLinkHint(TNoteItem *target);
    void FlipGhost();
    void PlaceDraggedNotes(const TDragNotes &drag, int X, int Y);
    void LinkDraggedNote(const TDragNotes &drag, int X, int Y);
    void DropNewNote(int X, int Y);

    TDrawSheet &m_window;
    bool m_ghostShown = false;
};
