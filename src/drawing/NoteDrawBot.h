#pragma once

#include "drawing/DrawBot.h"
#include "drawing/Geometry.h"

#include <cstdint>
#include <string>
#include <vector>

class TNoteItem;
class TPosItem;
class TSheetItem;

/** One line of a note's caption as drawn: its place from the note's corner and its measure. */
struct TCaptionLine
{
    int32_t DX = 0;
    int32_t DY = 0;
    TTextSize Extent;
    std::string Text;
};
/** The lines of a caption in the order they are drawn. */
using TCaptionLayout = std::vector<TCaptionLine>;

/** Paints a note box on a sheet: shadow, fill, picture, logo, caption and selection marks. */
class TNoteDrawBot : public TDrawBot
{
public:
    explicit TNoteDrawBot(TVCanvas *canvas);

    void SetOutlineMode() override;
    void SetFullMode() override;
    /** Raises an internal error without Note and Sheet or without a position of the note there;
     * an unplaced note draws nothing. */
    void Draw() override;
    /**
     * As Draw, with the note's position on the sheet and whether it is placed there already
     * looked up by the caller.
     */
    void Draw(const TPosItem *pos, bool placed);

    /**
     * False when Draw, for a placed note of that size whose position there is (x, y), would draw
     * nothing, decided without measuring the caption; needs Sheet. Lets a caller that kept the
     * boxes skip what is out of sight without reading the note.
     */
    bool MayShowAt(int32_t x, int32_t y, int32_t noteWidth, int32_t noteHeight) const;
    /**
     * A rectangle in sheet units holding everything Draw paints for a note of that size at
     * (x, y) whose caption line reads label (caption and link count); needs Sheet.
     */
    TRect Reach(
        int32_t x, int32_t y, int32_t noteWidth, int32_t noteHeight, const std::string &label);
    /** The caption line as drawn: the caption and the note's count of links. */
    static std::string Label(const std::string &caption, int32_t links);

    /**
     * The lines the caption of Note is drawn in, at the canvas's zoom and font: the same for
     * every place of the note, so a caller may keep them for as long as neither changes.
     */
    TCaptionLayout LayCaption();

    TNoteItem *Note = nullptr;
    /** The lines of Note's caption as LayCaption gave them, when the caller kept them; not
     * owned. */
    const TCaptionLayout *KeptCaption = nullptr;
    TSheetItem *Sheet = nullptr;
    bool ShowPicture = true;
    bool ShowLogo = true;
    bool ShowCaption = true;

private:
    void PaintBox(int32_t x, int32_t y, int32_t w, int32_t h);
    void PaintPicture(int32_t x, int32_t y, int32_t w, int32_t h);
    void PaintLogo(int32_t x, int32_t y, int32_t w, int32_t h);
    void PaintCaption(int32_t x, int32_t y);
    void PaintSelection(int32_t x, int32_t y, int32_t w, int32_t h);
    int32_t Measure(const std::string &s);
    /** The box as Draw cuts it at the sheet's right and bottom edges. */
    void ClipToSheet(int32_t x, int32_t y, int32_t &w, int32_t &h) const;
    /** Whether anything of the note, its shadow or its caption can reach the visible area. */
    bool MayShow(int32_t x, int32_t y, int32_t w, int32_t h);
    enum class TReach
    {
        No,
        Yes,
        IfCaptionReaches
    };
    /** The part of MayShow that needs only the clipped box (w, h) and the note's own size. */
    TReach BoxReach(
        int32_t x, int32_t y, int32_t w, int32_t h, int32_t noteWidth, int32_t noteHeight) const;
};
