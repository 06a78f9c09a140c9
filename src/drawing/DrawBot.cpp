#include "drawing/DrawBot.h"

#include <algorithm>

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

TRect TDrawBot::TextReach(int32_t x, int32_t y, const TTextSize &extent)
{
    // The face drawn with differs a little from the measuring one: twice the measured extent,
    // and as much again before the corner, hold every glyph.
    const int64_t w = std::max(extent.Width, 0);
    const int64_t h = std::max(extent.Height, 0);
    auto limit = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 4, INT32_MAX / 4));
    };
    return { limit(x - w - 8), limit(y - h - 8), limit(x + 2 * w + 8), limit(y + 2 * h + 8) };
}
