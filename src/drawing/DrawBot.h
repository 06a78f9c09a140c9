#pragma once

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

    /** Not owned. */
    TVCanvas *Canvas;
    bool XorMode = false;
    bool Filled = true;
    bool Selected = false;
};
