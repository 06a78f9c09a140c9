/*
 * Paints one note in layers, each over the last: box, picture, logo, caption, selection marks.
 * Draw cuts the box at the sheet's edges, asks whether any of it can be seen, and only then
 * paints. The visibility test works in two stages, so that the caption is measured only when the
 * box alone leaves the answer open. Caption lines come from the caller's kept layout or are laid
 * out on the spot. Note and Sheet must be set before Draw, and the painting steps share the
 * canvas's pen and brush, so each depends on the state the previous one leaves.
 */
#include "drawing/NoteDrawBot.h"

#include "drawing/VCanvas.h"
#include "model/Errors.h"
#include "model/NoteItem.h"
#include "model/PosItem.h"
#include "model/SheetItem.h"
#include "model/SheetQueries.h"

#include <algorithm>
#include <climits>

namespace {
// Used both to paint the shadow and to work out how far a note reaches, so the two stay in step.
constexpr int32_t ShadowOffset = 5;
constexpr int32_t LogoSize = 32;
constexpr int32_t CornerMark = 7;
constexpr int32_t CaptionMargin = 3;
constexpr int32_t MaxWordsPerLine = 100;
} // namespace

TNoteDrawBot::TNoteDrawBot(TVCanvas *canvas)
    : TDrawBot(canvas)
{
    TNoteDrawBot::SetFullMode();
}

void TNoteDrawBot::SetOutlineMode()
{
    TDrawBot::SetOutlineMode();
    // With ShowCaption off, BoxReach answers only Yes or No and the caption is never measured.
    ShowPicture = ShowLogo = ShowCaption = false;
}

void TNoteDrawBot::SetFullMode()
{
    TDrawBot::SetFullMode();
    ShowPicture = ShowLogo = ShowCaption = true;
}

void TNoteDrawBot::Draw()
{
    if (!Note || !Sheet)
        throw EInternalError("TNoteDrawBot: Members not initialized...");
    // A null position raises an error in the other Draw even for an unplaced note, because the
    // position is checked before the placed flag.
    Draw(SheetQueries::PositionOf(Note, Sheet), Note->IsPlacedOn(Sheet));
}

void TNoteDrawBot::Draw(const TPosItem *pos, bool placed)
{
    if (!Note || !Sheet)
        throw EInternalError("TNoteDrawBot: Members not initialized...");
    if (!pos)
        throw EInternalError("TNoteDrawBot: No Position...");
    if (!placed)
        return;
    int32_t w = Note->Width();
    int32_t h = Note->Height();
    const int32_t x = pos->X();
    const int32_t y = pos->Y();
    // From here w and h are the cut size. The caption is still laid out for the note's full size.
    ClipToSheet(x, y, w, h);
    if (!MayShow(x, y, w, h))
        return;
    PaintBox(x, y, w, h);
    if (ShowPicture && Note->Kind() != 0)
        PaintPicture(x, y, w, h);
    if (ShowLogo && Note->Kind() != 0)
        PaintLogo(x, y, w, h);
    if (ShowCaption)
        PaintCaption(x, y);
    PaintSelection(x, y, w, h);
}

// An undecided answer counts as visible here; Draw settles it later by measuring the caption.
bool TNoteDrawBot::MayShowAt(int32_t x, int32_t y, int32_t noteWidth, int32_t noteHeight) const
{
    int32_t w = noteWidth;
    int32_t h = noteHeight;
    ClipToSheet(x, y, w, h);
    return BoxReach(x, y, w, h, noteWidth, noteHeight) != TReach::No;
}

// Works in 64 bits and clamps to a quarter of the 32-bit range, leaving callers room to add
// margins. For x = 10, a note width of 100 and a label measuring 80, the box ends at 117 and the
// caption at 10 + 3 + 160 + 16 = 189, so the right edge is 189.
TRect TNoteDrawBot::Reach(
    int32_t x, int32_t y, int32_t noteWidth, int32_t noteHeight, const std::string &label)
{
    int32_t w = noteWidth;
    int32_t h = noteHeight;
    ClipToSheet(x, y, w, h);
    // The band MayShow allows for: box, shadow and a caption up to twice its measured width.
    const int64_t bottom = int64_t { y } + std::max(h, noteHeight) + ShadowOffset + 2;
    const int64_t box = int64_t { x } + std::max(w, noteWidth) + ShadowOffset + 2;
    const int64_t caption = int64_t { x } + CaptionMargin + 2 * int64_t { Measure(label) } + 16;
    auto limit = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 4, INT32_MAX / 4));
    };
    return { x - 1, y - 1, limit(std::max(box, caption)), limit(bottom) };
}

// On a sheet 1000 wide, a note at x = 950 with width 100 is cut to 50. The position never moves,
// and a note starting beyond the edge gets a negative size.
void TNoteDrawBot::ClipToSheet(int32_t x, int32_t y, int32_t &w, int32_t &h) const
{
    // The clipping Draw applies at the sheet's edge.
    if (x + w >= Sheet->Width())
        w = Sheet->Width() - x;
    if (y + h >= Sheet->Height())
        h = Sheet->Height() - y;
}

std::string TNoteDrawBot::Label(const std::string &caption, int32_t links)
{
    return caption + " <" + std::to_string(links) + ">";
}

// Clipping never enlarges the box, so the maxima keep the full size that the caption is laid out
// in. The second test leaves the right side practically open: if that fails too, the note is out
// of sight above, below or to the left, and no caption width could change it.
TNoteDrawBot::TReach TNoteDrawBot::BoxReach(
    int32_t x, int32_t y, int32_t w, int32_t h, int32_t noteWidth, int32_t noteHeight) const
{
    // The box, its shadow and the caption's lines lie in this band; the caption may reach
    // further right when a word is wider than the box.
    const int32_t bottom = y + std::max(h, noteHeight) + ShadowOffset + 2;
    const int32_t right = x + std::max(w, noteWidth) + ShadowOffset + 2;
    if (Canvas->MayShow({ x - 1, y - 1, right, bottom }))
        return TReach::Yes;
    if (!ShowCaption || !Canvas->MayShow({ x - 1, y - 1, INT32_MAX / 4, bottom }))
        return TReach::No;
    return TReach::IfCaptionReaches;
}

bool TNoteDrawBot::MayShow(int32_t x, int32_t y, int32_t w, int32_t h)
{
    const TReach box = BoxReach(x, y, w, h, Note->Width(), Note->Height());
    if (box != TReach::IfCaptionReaches)
        return box == TReach::Yes;
    // Must match the bottom used in BoxReach, since this repeats its test with a measured right
    // edge.
    const int32_t bottom = y + std::max(h, Note->Height()) + ShadowOffset + 2;
    // Every drawn line is part of the caption; the face drawn with differs a little from the
    // measuring one, so allow it twice the measured width.
    const std::string label = Label(Note->Caption(), Note->LinkInCount() + Note->LinkOutCount());
    const int64_t reach = int64_t { x } + CaptionMargin + 2 * int64_t { Measure(label) } + 16;
    return Canvas->MayShow(
        { x - 1, y - 1, static_cast<int32_t>(std::min<int64_t>(reach, INT32_MAX / 4)), bottom });
}

void TNoteDrawBot::PaintBox(int32_t x, int32_t y, int32_t w, int32_t h)
{
    TVPen &pen = *Canvas->VPen;
    pen.SetWidth(0);
    pen.SetColor(clBlack);
    pen.SetStyle(TPenStyle::Solid);
    // The shadow goes first so that the box covers all but the strip sticking out at the right and
    // bottom.
    if (Note->Kind() == 0) {
        pen.SetMode(TPenMode::Copy);
        Canvas->Brush().SetStyle(TBrushStyle::Solid);
        Canvas->Brush().SetColor(clBlack);
        Canvas->Rectangle(
            x + ShadowOffset, y + ShadowOffset, x + w + ShadowOffset, y + h + ShadowOffset);
    }
    Canvas->Brush().SetStyle(TBrushStyle::Solid);
    Canvas->Brush().SetColor(Filled ? Note->Color() : clNone);
    pen.SetMode(XorMode ? TPenMode::Xor : TPenMode::Copy);
    if (XorMode)
        pen.SetColor(clWhite);
    Canvas->Rectangle(x, y, x + w, y + h);
    // PaintSelection sets no pen mode before it draws, so it relies on this return to Copy.
    pen.SetMode(TPenMode::Copy);
    pen.SetColor(clBlack);
    Canvas->Brush().SetColor(Note->Color());
}

void TNoteDrawBot::PaintPicture(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (Note->PictureFile().empty())
        return;
    // A picture that cannot be loaded is skipped. The target is one unit smaller on each side,
    // where the outline runs.
    if (auto image = Canvas->Canvas->LoadImage(Note->PictureFile()))
        Canvas->StretchDraw({ x + 1, y + 1, x + w - 1, y + h - 1 }, *image);
}

void TNoteDrawBot::PaintLogo(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (Note->LogoFile().empty())
        return;
    auto image = Canvas->Canvas->LoadImage(Note->LogoFile());
    if (!image)
        return;
    // Cells form a grid of three by three, numbered row by row: cell 5 is column 2, row 1. With w
    // = 198 a column step is 50 + 32 = 82, so the logos start at x + 1, x + 83 and x + 165, and
    // the last ends at x + 197.
    const int32_t cellWidth = (w - 98) / 2 + LogoSize;
    const int32_t cellHeight = (h - 98) / 2 + LogoSize;
    const int32_t column = Note->LogoCell() % 3;
    const int32_t row = Note->LogoCell() / 3;
    const int32_t left = x + column * cellWidth + 1;
    const int32_t top = y + row * cellHeight + 1;
    Canvas->StretchDraw({ left, top, left + LogoSize, top + LogoSize }, *image);
}

int32_t TNoteDrawBot::Measure(const std::string &s)
{
    return Canvas->ToDevice(Canvas->TextWidth(s));
}

TCaptionLayout TNoteDrawBot::LayCaption()
{
    TCaptionLayout lines;
    auto add = [&](int32_t dy, std::string text) {
        // Measured before the text is moved into the line.
        const TTextSize extent { Measure(text), Canvas->ToDevice(Canvas->TextHeight(text)) };
        lines.push_back({ CaptionMargin, dy, extent, std::move(text) });
    };
    const std::string label = Label(Note->Caption(), Note->LinkInCount() + Note->LinkOutCount());
    const int32_t avail = Note->Width() - 8;
    if (Measure(label) <= avail) {
        add(CaptionMargin, label);
        return lines;
    }
    // Offsets from the note's corner: the line positions of a note at (0, 0).
    int32_t lineY = CaptionMargin;
    const int32_t bottom = 1 + Note->Height();
    std::string word;
    // The added space ends the last word like the others, so the search below finds it too.
    std::string rest = label + " ";
    // A zero line height would never reach the bottom.
    const int32_t lineH = std::max(Canvas->ToDevice(Canvas->TextHeight(rest)), 1);
    int32_t count = 0;
    // Fills one line per pass. The word variable holds the next word not yet placed; it starts
    // empty, so the first inner step merely fetches a word. A word that did not fit carries over
    // to the next line.
    do {
        std::string line;
        count = 0;
        // An empty word fits wherever the line does, so the count is what ends this loop should
        // the words run out.
        while (count < MaxWordsPerLine && Measure(line + word) < avail) {
            ++count;
            line += word;
            // Words keep their trailing space; when none is left the word becomes empty.
            const size_t space = rest.find(' ');
            const size_t take = space == std::string::npos ? 0 : space + 1;
            word = rest.substr(0, take);
            rest.erase(0, take);
        }
        // A word too wide for the box gets a line of its own. Otherwise the line would stay empty
        // and the text would never advance.
        if (!word.empty() && line.empty()) {
            line = word;
            word.clear();
        }
        add(lineY, std::move(line));
        lineY += lineH;
    } while (Measure(word + rest) >= avail && lineY + lineH <= bottom && count < MaxWordsPerLine);
    // What is left goes on one last line if there is height for it, and is dropped otherwise. With
    // height 40 and line height 12, bottom is 41: lines stand at 3, 15 and 27, and a fourth at 39
    // would end at 51.
    if (lineY + lineH < bottom)
        add(lineY, word + rest);
    return lines;
}

void TNoteDrawBot::PaintCaption(int32_t x, int32_t y)
{
    TCaptionLayout made;
    // Kept lines are used unchecked, so the caller must supply those of the current Note, zoom and
    // font.
    const TCaptionLayout *lines = KeptCaption;
    if (!lines) {
        made = LayCaption();
        lines = &made;
    }
    for (const TCaptionLine &line : *lines) {
        const int32_t lx = x + line.DX;
        const int32_t ly = y + line.DY;
        if (Canvas->MayShow(TextReach(lx, ly, line.Extent)))
            Canvas->TextOut(lx, ly, line.Text);
        else
            Canvas->Brush().SetStyle(TBrushStyle::Clear); // as TextOut leaves it
    }
}

void TNoteDrawBot::PaintSelection(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (!Selected)
        return;
    TVPen &pen = *Canvas->VPen;
    TPlatformBrush &brush = Canvas->Brush();
    pen.SetColor(clWhite);
    pen.SetStyle(TPenStyle::Dot);
    brush.SetColor(clBlack);
    // The hatch has no background, so the note stays readable between its lines.
    brush.SetStyle(TBrushStyle::BDiagonal);
    Canvas->Rectangle(x, y, x + w, y + h);
    pen.SetColor(clBlack);
    pen.SetStyle(TPenStyle::Solid);
    brush.SetStyle(TBrushStyle::Solid);
    brush.SetColor(clBlack);
    // Solid squares over the four corners of the cut box; with w = 100 the right ones span x + 93
    // to x + 100.
    Canvas->Rectangle(x, y, x + CornerMark, y + CornerMark);
    Canvas->Rectangle(x, y + h - CornerMark, x + CornerMark, y + h);
    Canvas->Rectangle(x + w - CornerMark, y, x + w, y + CornerMark);
    Canvas->Rectangle(x + w - CornerMark, y + h - CornerMark, x + w, y + h);
    pen.SetMode(TPenMode::Copy);
    brush.SetColor(Note->Color());
}
