#include "drawing/DrawBot.h"

TDrawBot::TDrawBot(TVCanvas *canvas)
    : Canvas(canvas)
{
    // The presets of derived bots are applied by their own constructors, once they exist.
    TDrawBot::SetFullMode();
}

void TDrawBot::SetOutlineMode()
{
    XorMode = true;
    Filled = false;
    Selected = false;
}

void TDrawBot::SetFullMode()
{
    XorMode = false;
    Filled = true;
    Selected = false;
}
