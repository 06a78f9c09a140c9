#pragma once

#include "drawing/PlatformCanvas.h"

/** Drives a platform pen with widths given in sheet units, scaled by the zoom. */
class TVPen
{
public:
    explicit TVPen(TPlatformPen &pen)
        : Pen(&pen)
    { }

    /** The width times Scale, rounded; never below one pixel, so 0 is always a thin line. */
    void SetWidth(int32_t width);
    void SetMode(TPenMode mode) { Pen->SetMode(mode); }
    void SetColor(TColor color) { Pen->SetColor(color); }
    void SetStyle(TPenStyle style) { Pen->SetStyle(style); }

    double Scale = 1.0;
    /** Belongs to the canvas. */
    TPlatformPen *Pen;
};
