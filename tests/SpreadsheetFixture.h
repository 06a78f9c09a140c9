#pragma once

#include "model/Container.h"
#include "model/NoteItem.h"
#include "model/SheetItem.h"

#include <memory>
#include <string>

/**
 * The project the spreadsheet export is checked with: one attachment, two notes with texts of
 * two paragraphs each, one sheet holding the first note placed and the second not yet placed.
 * Texts carry Windows-1252 letters beyond ASCII ("\xe9" is e acute).
 */
struct SpreadsheetFixture
{
    static constexpr const char *Title = "Brix - Garden.brx";
    static constexpr const char *FirstText
        = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\\f0 Dig the beds\\par Sow in "
          "M\\'e4rz\\par}";
    static constexpr const char *SecondText
        = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Water daily\\par\\b Never at noon\\b0\\par}";
    static constexpr const char *Description
        = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 The whole garden\\par North side "
          "first\\par}";

    std::unique_ptr<TContainer> project = std::make_unique<TContainer>();
    TNoteItem *first = nullptr;
    TNoteItem *second = nullptr;
    TSheetItem *sheet = nullptr;

    SpreadsheetFixture()
    {
        TNote note = DefaultNote;
        note.Caption = "Caf\xe9 plan";
        note.Text = FirstText;
        first = project->NewNote(note);
        note.Caption = "Watering";
        note.Text = SecondText;
        second = project->NewNote(note);

        TSheet record = DefaultSheet;
        record.Caption = "Garden";
        record.Description = Description;
        sheet = project->NewSheet(record);

        TAttachment attachment = DefaultAttachment;
        attachment.Note = first;
        attachment.Caption = "Seed list";
        attachment.Target = "/home/gardener/seeds.pdf";
        attachment.Description = "from the shop";
        project->NewAttachment(attachment);

        TPosition placed = DefaultPosition;
        placed.Note = first;
        placed.Sheet = sheet;
        placed.X = 40;
        placed.Y = 30;
        project->NewPosition(placed);
        TPosition waiting = DefaultPosition; // on the sheet, not placed: X and Y stay -1
        waiting.Note = second;
        waiting.Sheet = sheet;
        project->NewPosition(waiting);
    }
};
