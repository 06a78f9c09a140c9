#pragma once

#include "drawing/Geometry.h"
#include "drawing/PlatformCanvas.h"

#include <cstdint>

class TVCanvas;

/**
 * Paints one kind of thing on a virtual canvas in sheet units. A bot is reused: set what to draw,
 * then Draw. Outline mode draws with a white XOR pen, so drawing the same figure twice removes it.
 */
class TDrawBot
{
public:
    explicit TDrawBot(TVCanvas *canvas);
    virtual ~TDrawBot() = default;
    TDrawBot(const TDrawBot &) = delete;
    TDrawBot &operator=(const TDrawBot &) = delete;

    virtual void SetOutlineMode();
    virtual void SetFullMode();
    virtual void Draw() { }

    /**
     * A rectangle in sheet units holding every glyph of a text drawn with its top-left corner
     * at (x, y) whose measured extent, in sheet units, is given: a part of the sheet painted on
     * its own skips the texts out of its sight.
     */
    static TRect TextReach(int32_t x, int32_t y, const TTextSize &extent);

    /** Not owned. */
    TVCanvas *Canvas;
    bool XorMode = false;
    bool Filled = true;
    bool Selected = false;
};
