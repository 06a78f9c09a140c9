/*
 * Drags a single outline around several notes by drawing it in XOR mode, where a second drawing at
 * the same place erases the first. StartGhost measures the outline but leaves it hidden, so
 * FlipGhost has to show it before MoveGhost, which erases at the last position.
 */
#include "drawing/SelDrawBot.h"

#include "drawing/VCanvas.h"
#include "model/Errors.h"
#include "model/NoteItem.h"
#include "model/PosItem.h"
#include "model/SheetQueries.h"

#include <algorithm>
#include <climits>

TSelDrawBot::TSelDrawBot(TVCanvas *canvas)
    : TDrawBot(canvas)
{ }

void TSelDrawBot::StartGhost(const std::vector<TNoteItem *> &notes, int32_t x, int32_t y)
{
    Notes = notes;
    int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    bool any = false;
    for (const TNoteItem *note : Notes) {
        const TPosItem *pos = SheetQueries::PositionOf(note, Sheet);
        if (!pos)
            continue; // a note without a position here has no place in the outline
        any = true;
        left = std::min(left, pos->X());
        top = std::min(top, pos->Y());
        right = std::max(right, pos->X() + note->Width());
        bottom = std::max(bottom, pos->Y() + note->Height());
    }
    // Without this the untouched extremes would overflow in the width and height.
    if (!any)
        left = top = right = bottom = 0;
    GhostLeft = left;
    GhostTop = top;
    GhostWidth = right - left;
    GhostHeight = bottom - top;
    // For notes spanning 10 to 140 grabbed at x = 25 the offset is 15; moving to 100 puts the left
    // edge at 85.
    GrabDX = x - GhostLeft;
    GrabDY = y - GhostTop;
    LastX = x;
    LastY = y;
}

void TSelDrawBot::DrawOutline(int32_t px, int32_t py)
{
    TVPen &pen = *Canvas->VPen;
    pen.SetWidth(0);
    pen.SetColor(clWhite);
    pen.SetMode(TPenMode::Xor);
    // A clear brush confines the inversion to the outline.
    Canvas->Brush().SetStyle(TBrushStyle::Clear);
    const int32_t left = px - GrabDX;
    const int32_t top = py - GrabDY;
    Canvas->Rectangle(left, top, left + GhostWidth, top + GhostHeight);
    pen.SetMode(TPenMode::Copy);
}

void TSelDrawBot::MoveGhost(int32_t x, int32_t y)
{
    if (Notes.empty() || !Sheet)
        throw EInternalError("TSelDrawBot: Members not initialized...");
    DrawOutline(x, y);
    DrawOutline(LastX, LastY);
    LastX = x;
    LastY = y;
}

void TSelDrawBot::FlipGhost()
{
    DrawOutline(LastX, LastY);
}
