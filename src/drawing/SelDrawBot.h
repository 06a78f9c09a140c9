#pragma once

#include "drawing/DrawBot.h"

#include <cstdint>
#include <vector>

class TNoteItem;
class TSheetItem;

/**
 * The XOR outline that follows the mouse while notes are dragged: one rectangle around all of
 * them, kept at the same offset from the pointer as when the drag started.
 */
class TSelDrawBot : public TDrawBot
{
public:
    explicit TSelDrawBot(TVCanvas *canvas);

    /** Every note needs a position on Sheet. Draws nothing. */
    void StartGhost(const std::vector<TNoteItem *> &notes, int32_t x, int32_t y);
    /** Draws the outline at (x, y) and removes the previous one. */
    void MoveGhost(int32_t x, int32_t y);
    /** Shows the outline when hidden, hides it when shown. */
    void FlipGhost();

    std::vector<TNoteItem *> Notes;
    TSheetItem *Sheet = nullptr;
    int32_t GhostLeft = 0;
    int32_t GhostTop = 0;
    int32_t GhostWidth = 0;
    int32_t GhostHeight = 0;
    int32_t GrabDX = 0;
    int32_t GrabDY = 0;
    int32_t LastX = 0;
    int32_t LastY = 0;

private:
    void DrawOutline(int32_t px, int32_t py);
};
