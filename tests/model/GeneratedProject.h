#pragma once

#include "TempFolder.h"

#include "model/Container.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/** A small, repeatable random source for generated test data. */
class TRandom
{
public:
    explicit TRandom(uint64_t seed)
        : m_state(seed)
    { }
    size_t Below(size_t bound)
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<size_t>((m_state >> 33) % bound);
    }
    bool Chance(size_t oneIn) { return Below(oneIn) == 0; }
    template <class T> const T &Pick(const std::vector<T> &from)
    {
        return from[Below(from.size())];
    }

private:
    uint64_t m_state;
};

/** Words that differ by case (ASCII and Windows-1252), overlap, and occur in RTF. */
inline const std::vector<std::string> kWords { "red", "Blue", "BLUE", "idea", "IDEA", "Idee",
    "\xC9t\xE9", "\xE9T\xC9",
    "\x8A"
    "a",
    "\x9A"
    "A",
    "\x9F", "\xFF", "par", "rtf", "sweet", "fast", "a", "e", "lu", "Garden", "kit" };

/** One to most words, separated by spaces. */
inline std::string words(TRandom &r, size_t most)
{
    std::string s;
    const size_t n = 1 + r.Below(most);
    for (size_t i = 0; i < n; ++i)
        s += (i ? " " : "") + r.Pick(kWords);
    return s;
}

/** What a pool's Count and Item give, in order. */
template <class T, class Pool> std::vector<T *> shownItems(const Pool &pool)
{
    std::vector<T *> items;
    for (int32_t i = 0; i < pool.Count(); ++i)
        items.push_back(pool.Item(i));
    return items;
}

/**
 * A project of a few sheets, notes on some of them (placed or not, some with a caption another
 * note has), aggregation notes, links between notes of a sheet, relation types and attachments;
 * some of them saved and read back, so that the items carry the numbers and the texts a data
 * file gave.
 */
struct TGeneratedProject
{
    TRandom &r;
    std::unique_ptr<TContainer> Container = std::make_unique<TContainer>();

    /** Up to mostNotes notes. */
    explicit TGeneratedProject(TRandom &random, size_t mostNotes = 12)
        : r(random)
    {
        const size_t sheets = r.Below(5);
        for (size_t i = 0; i < sheets; ++i)
            AddSheet();
        const size_t relations = 1 + r.Below(2);
        for (size_t i = 0; i < relations; ++i) {
            TRelation rec = DefaultRelation;
            rec.Caption = words(r, 2);
            Container->NewRelation(rec);
        }
        const size_t notes = r.Below(mostNotes);
        for (size_t i = 0; i < notes; ++i)
            AddNote();
        if (r.Chance(5)) {
            TempFolder dir;
            Container->Save(dir / "Generated.brx");
            Container = std::make_unique<TContainer>();
            Container->Open(dir / "Generated.brx");
        }
    }
    void AddSheet()
    {
        TSheet rec = DefaultSheet;
        rec.Caption = words(r, 2);
        rec.Color = static_cast<TColor>(r.Below(3));
        rec.Description = r.Chance(3) ? std::string() : "{\\rtf1 " + words(r, 3) + "\\par\r\n}";
        Container->NewSheet(rec);
    }
    TSheetItem *SheetAt(int32_t s) const { return Container->Sheets().AllItem(s); }
    void AddNote()
    {
        const int32_t sheets = Container->Sheets().AllCount();
        const int32_t notes = Container->Notes().AllCount();
        TNote rec = DefaultNote;
        rec.Caption = words(r, 3);
        if (notes > 0 && r.Chance(6))
            rec.Caption
                = Container->Notes().AllItem(static_cast<int32_t>(r.Below(notes)))->Caption();
        rec.Color = static_cast<TColor>(r.Below(3));
        rec.Text = r.Chance(4) ? std::string() : "{\\rtf1 " + words(r, 4) + "\\par\r\n}";
        if (sheets > 0 && r.Chance(8)) {
            rec.Kind = 0;
            rec.Sheet = SheetAt(static_cast<int32_t>(r.Below(sheets)));
            rec.Caption = rec.Sheet->Caption();
        }
        TNoteItem *note = Container->NewNote(rec);
        for (int32_t s = 0; s < sheets; ++s) {
            if (r.Chance(3)) {
                TPosition position = DefaultPosition;
                position.Note = note;
                position.Sheet = SheetAt(s);
                position.X = position.Y = r.Chance(4) ? -1 : 5 + static_cast<int32_t>(r.Below(90));
                Container->NewPosition(position);
            }
        }
        // Links to and from earlier notes, made on any sheet.
        const int32_t relations = Container->Relations().AllCount();
        for (int32_t other = 0; other < notes && sheets > 0 && relations > 0; ++other) {
            if (!r.Chance(4))
                continue;
            TLink link = DefaultLink;
            link.Sheet = SheetAt(static_cast<int32_t>(r.Below(sheets)));
            link.FromNote = r.Chance(2) ? note : Container->Notes().AllItem(other);
            link.ToNote = link.FromNote == note ? Container->Notes().AllItem(other) : note;
            link.Relation
                = Container->Relations().AllItem(static_cast<int32_t>(r.Below(relations)));
            link.LineColor = static_cast<TColor>(r.Below(1000));
            link.Handle1X = static_cast<int32_t>(r.Below(200)) - 100;
            Container->NewLink(link);
        }
        const size_t attachments = r.Below(3);
        for (size_t a = 0; a < attachments; ++a) {
            TAttachment attachment = DefaultAttachment;
            attachment.Note = note;
            attachment.Caption = words(r, 2);
            attachment.Target
                = (r.Chance(2) ? "/docs/" : "http://example.org/") + r.Pick(kWords) + ".pdf";
            attachment.Description
                = r.Chance(2) ? std::string() : words(r, 2) + "\r\n" + words(r, 2);
            attachment.AttachKind = static_cast<uint8_t>(r.Below(2));
            Container->NewAttachment(attachment);
        }
    }
};
