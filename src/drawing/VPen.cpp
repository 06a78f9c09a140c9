/*
 * Maps a width to pixels: 3 at Scale 2.0 gives 6.
 */
#include "drawing/VPen.h"

#include <algorithm>

void TVPen::SetWidth(int32_t width)
{
    Pen->SetWidth(std::max(RoundHalfEven(width * Scale), 1));
}
