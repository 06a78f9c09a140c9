/*
 * Lets drawing tests run without a screen and compare results as text. DrawingProject builds the
 * notes, sheets, positions and links to draw, RecordingCanvas turns each drawing command into one
 * line of text in call order, and RecordingMessages collects message boxes the same way. Changing
 * the pen, brush or font adds no line of its own; the state shows up in the lines of the commands
 * that use it. Nothing here empties the recorded lists, so a test that draws twice with one canvas
 * sees both runs unless it clears them.
 */
#pragma once

#include "drawing/PlatformCanvas.h"
#include "model/Container.h"
#include "model/ModelHost.h"
#include "model/Pools.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

/**
 * A canvas that records every call with its device coordinates and the pen and brush state at
 * the time, for tests of the drawing engine. Text is 6 pixels per character and 13 high.
 */
class RecordingCanvas : public TPlatformCanvas
{
public:
    struct Pen : TPlatformPen
    {
        int32_t width = 1;
        TColor color = clBlack;
        TPenStyle style = TPenStyle::Solid;
        TPenMode mode = TPenMode::Copy;
        void SetWidth(int32_t w) override { width = w; }
        int32_t Width() const override { return width; }
        void SetColor(TColor c) override { color = c; }
        TColor Color() const override { return color; }
        void SetStyle(TPenStyle s) override { style = s; }
        TPenStyle Style() const override { return style; }
        void SetMode(TPenMode m) override { mode = m; }
        TPenMode Mode() const override { return mode; }
    };
    struct Brush : TPlatformBrush
    {
        TColor color = clWhite;
        TBrushStyle style = TBrushStyle::Solid;
        void SetColor(TColor c) override { color = c; }
        TColor Color() const override { return color; }
        void SetStyle(TBrushStyle s) override { style = s; }
        TBrushStyle Style() const override { return style; }
    };
    // Has a fixed size of 10 by 10 and no pixels; the path is kept so that StretchDraw can tell
    // which image was drawn.
    struct Image : TPlatformImage
    {
        std::string path;
        int32_t Width() const override { return 10; }
        int32_t Height() const override { return 10; }
    };

    std::vector<std::string> calls;
    Pen pen;
    Brush brush;
    TCanvasFont font { "MS Sans Serif", 11, clNone };
    int32_t charWidth = 6;
    int32_t textHeight = 13;
    /** Paths LoadImage finds. */
    std::vector<std::string> images;
    // Wide enough by default that ordinary coordinates fall inside. The canvas only reports this
    // rectangle and records calls outside it all the same.
    TRect clip { -1000000, -1000000, 1000000, 1000000 };

    TPlatformPen &Pen() override { return pen; }
    TPlatformBrush &Brush() override { return brush; }
    TCanvasFont Font() const override { return font; }
    void SetFont(const TCanvasFont &f) override { font = f; }

    // Pads to at least six upper-case digits, so 255 gives "0000FF". Even a full 32-bit value
    // takes eight digits and fits the buffer.
    static std::string hex(TColor c)
    {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(c));
        return buf;
    }
    // Width 2, colour value 255, Dot and Xor give "pen 2 0000FF dot xor". Every style other than
    // Dot reads "solid" and every mode other than Xor reads "copy", so a test cannot tell those
    // others apart.
    std::string penState() const
    {
        return "pen " + std::to_string(pen.width) + " " + hex(pen.color)
            + (pen.style == TPenStyle::Dot ? " dot" : " solid")
            + (pen.mode == TPenMode::Xor ? " xor" : " copy");
    }
    // A colour of clNone is written as "none" instead of a number, and any style besides Solid and
    // Clear reads "bdiag".
    std::string brushState() const
    {
        const char *style = brush.style == TBrushStyle::Solid ? "solid"
            : brush.style == TBrushStyle::Clear               ? "clear"
                                                              : "bdiag";
        return std::string("brush ") + (brush.color == clNone ? "none" : hex(brush.color)) + " "
            + style;
    }
    // Joins the numbers with commas and no spaces, so { 1, -2 } gives "1,-2"; expected strings in
    // tests must match this exactly.
    static std::string coords(std::initializer_list<int32_t> v)
    {
        std::string s;
        for (int32_t x : v)
            s += (s.empty() ? "" : ",") + std::to_string(x);
        return s;
    }

    void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override
    {
        calls.push_back(
            "Rectangle " + coords({ x1, y1, x2, y2 }) + " " + penState() + " " + brushState());
    }
    void FillRect(const TRect &r) override
    {
        // Names the brush only, unlike Rectangle and Ellipse, which record the pen as well.
        calls.push_back(
            "FillRect " + coords({ r.Left, r.Top, r.Right, r.Bottom }) + " " + brushState());
    }
    void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override
    {
        calls.push_back(
            "Ellipse " + coords({ x1, y1, x2, y2 }) + " " + penState() + " " + brushState());
    }
    // Carries no pen state, as moving draws nothing. LineTo records just its end point, so a
    // line's start has to be read from the call before it.
    void MoveTo(int32_t x, int32_t y) override { calls.push_back("MoveTo " + coords({ x, y })); }
    void LineTo(int32_t x, int32_t y) override
    {
        calls.push_back("LineTo " + coords({ x, y }) + " " + penState());
    }
    void Polyline(const TPoint *points, int32_t count) override
    {
        // The text line holds only the count and the two end points, so the full list is kept
        // here; the nth entry belongs to the nth "Polyline" line. The count must be at least 1,
        // since the first and last points are read.
        polylines.emplace_back(points, points + count);
        calls.push_back("Polyline " + std::to_string(count) + " "
            + coords({ points[0].X, points[0].Y }) + " "
            + coords({ points[count - 1].X, points[count - 1].Y }) + " " + penState());
    }
    void TextOut(int32_t x, int32_t y, const std::string &text) override
    {
        // Of the font, only the name and height are recorded.
        calls.push_back("TextOut " + coords({ x, y }) + " \"" + text + "\" " + font.Name + " "
            + std::to_string(font.Height) + " " + brushState());
    }
    TTextSize TextExtent(const std::string &text) override
    {
        // Counts bytes, not characters: "abc" is 18 wide, and a letter that takes two bytes in
        // UTF-8 counts as 12. Empty text has width 0 but keeps the full height.
        return { charWidth * static_cast<int32_t>(text.size()), textHeight };
    }
    void StretchDraw(const TRect &r, const TPlatformImage &image) override
    {
        // The cast is unchecked, so the image must be one that this canvas's LoadImage returned.
        calls.push_back("StretchDraw " + coords({ r.Left, r.Top, r.Right, r.Bottom }) + " "
            + static_cast<const Image &>(image).path);
    }
    // Never touches the disk. The list of known paths starts empty, so every load returns null
    // until a test adds the exact path.
    std::shared_ptr<const TPlatformImage> LoadImage(const std::string &path) override
    {
        for (const auto &p : images) {
            if (p == path) {
                auto image = std::make_shared<Image>();
                image->path = path;
                return image;
            }
        }
        return nullptr;
    }
    TRect ClipBounds() const override { return clip; }

    /** The calls whose text starts with the prefix. */
    std::vector<std::string> callsOf(const std::string &prefix) const
    {
        std::vector<std::string> out;
        for (const auto &c : calls) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test; an empty prefix returns all the calls.
            if (c.rfind(prefix, 0) == 0)
                out.push_back(c);
        }
        return out;
    }
    std::vector<std::vector<TPoint>> polylines;
};

/** Records the message boxes shown. */
struct RecordingMessages : TMessageSink
{
    // One list for both kinds keeps their order, and the leading word tells them apart.
    std::vector<std::string> shown;
    void ShowMessage(const std::string &text) override { shown.push_back("message " + text); }
    void ShowErrorMessage(const std::string &text) override { shown.push_back("error " + text); }
};

/** Wired pools as a project has them, with helpers to make items. */
struct DrawingProject
{
    // The container wires its pools as a project has them.
    TContainer project;
    // These references point into the container, so it has to stay declared above them: members
    // are initialised in the order of declaration.
    TAttachTreePool &attachNodes = project.AttachNodes();
    TNoteTreePool &noteNodes = project.NoteNodes();
    TSheetTreePool &sheetNodes = project.SheetNodes();
    TPosTreePool &posNodes = project.PosNodes();
    TAttachPool &attachments = project.Attachments();
    TNotePool &notes = project.Notes();
    TPosPool &positions = project.Positions();
    TLinkPool &links = project.Links();
    TSheetPool &sheets = project.Sheets();
    TRelationPool &relations = project.Relations();

    // Starts from the default record, as the helpers below do, so that a test states only the
    // values it cares about.
    TNoteItem *note(const std::string &caption = "N", int32_t width = 80, int32_t height = 50)
    {
        TNote rec = DefaultNote;
        rec.Caption = caption;
        rec.Width = width;
        rec.Height = height;
        return notes.AddNote(rec);
    }
    // Differs from a plain note by Kind 0 and the sheet it refers to; its size stays at the
    // default.
    TNoteItem *aggregation(TSheetItem *of, const std::string &caption = "Agg")
    {
        TNote rec = DefaultNote;
        rec.Caption = caption;
        rec.Kind = 0;
        rec.Sheet = of;
        return notes.AddNote(rec);
    }
    TSheetItem *sheet(int32_t width = 9999, int32_t height = 9999)
    {
        TSheet rec = DefaultSheet;
        rec.Width = width;
        rec.Height = height;
        return sheets.AddSheet(rec);
    }
    TRelationItem *relation(const std::string &caption = "leads to")
    {
        TRelation rec = DefaultRelation;
        rec.Caption = caption;
        return relations.AddRelation(rec);
    }
    // Ties an existing note to an existing sheet at the given point, so both have to be made
    // first.
    TPosItem *place(TNoteItem *n, TSheetItem *s, int32_t x, int32_t y)
    {
        TPosition rec = DefaultPosition;
        rec.Note = n;
        rec.Sheet = s;
        rec.X = x;
        rec.Y = y;
        return positions.AddPosition(rec);
    }
    // Fills in the link record only. It places neither note on the sheet; that takes a call to
    // place for each.
    TLinkItem *link(
        TNoteItem *from, TNoteItem *to, TSheetItem *s, TRelationItem *r, int32_t lineStyle = 1)
    {
        TLink rec = DefaultLink;
        rec.FromNote = from;
        rec.ToNote = to;
        rec.Sheet = s;
        rec.Relation = r;
        rec.LineStyle = lineStyle;
        return links.AddLink(rec);
    }
};
