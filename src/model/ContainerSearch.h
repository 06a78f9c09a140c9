#pragma once

#include "model/DataStructures.h"

#include <array>
#include <string>
#include <string_view>

class TContainer;

/**
 * The search engine of a project: a set of criteria, and searches that mark the matching notes,
 * sheets and attachments by filling their pools' views and switching those pools to Filtered.
 * The caller reads the results through the pools' Count and Item and then calls the container's
 * ClearFilters. The engine keeps no results of its own.
 *
 * Criteria come in term groups of four numbered terms (1 to 4), each with an active flag, and a
 * case flag per group (true: case-sensitive); plus three colour criteria. A term is a list of
 * words separated by spaces, any of which may occur in the text. An empty term passes in every
 * group, including the sheets a note is on.
 */
class TContainerSearch
{
public:
    explicit TContainerSearch(TContainer *container);

    TContainer *Container() const { return m_container; }

    /**
     * Searches "Notes", "Sheets", "Attachments" or "Global"; any other kind searches nothing.
     * Matches already in a view keep their place there, new ones follow in pool order.
     */
    void Search(const std::string &kind);
    /** Switches every criterion off and resets the views; terms, cases and colours stay. */
    void Reset();

    /**
     * Whether some space-separated, non-empty word of the term occurs in the text. Without
     * caseSensitive both are lower-cased first (Windows-1252 mapping). An empty word never matches.
     */
    static bool TermMatches(std::string_view term, std::string_view text, bool caseSensitive);

    // ---- criteria; k is 1..4 (anything else raises EIndexOutOfRange) ------------------------
    bool NoteCaptionActive(int k) const { return m_noteCaption.Active[slot(k)]; }
    const std::string &NoteCaptionTerms(int k) const { return m_noteCaption.Terms[slot(k)]; }
    bool NoteCaptionCase() const { return m_noteCaption.Case; }
    void SetNoteCaptionActive(int k, bool active) { m_noteCaption.Active[slot(k)] = active; }
    void SetNoteCaptionTerms(int k, const std::string &term)
    {
        m_noteCaption.Terms[slot(k)] = term;
    }
    void SetNoteCaptionCase(bool caseSensitive) { m_noteCaption.Case = caseSensitive; }

    bool NoteTextActive(int k) const { return m_noteText.Active[slot(k)]; }
    const std::string &NoteTextTerms(int k) const { return m_noteText.Terms[slot(k)]; }
    bool NoteTextCase() const { return m_noteText.Case; }
    void SetNoteTextActive(int k, bool active) { m_noteText.Active[slot(k)] = active; }
    void SetNoteTextTerms(int k, const std::string &term) { m_noteText.Terms[slot(k)] = term; }
    void SetNoteTextCase(bool caseSensitive) { m_noteText.Case = caseSensitive; }

    bool NoteColorActive() const { return m_noteColorActive; }
    TColor NoteColor() const { return m_noteColor; }
    void SetNoteColorActive(bool active) { m_noteColorActive = active; }
    void SetNoteColor(TColor color) { m_noteColor = color; }

    bool NoteSheetActive(int k) const { return m_noteSheet.Active[slot(k)]; }
    const std::string &NoteSheetTerms(int k) const { return m_noteSheet.Terms[slot(k)]; }
    bool NoteSheetCase() const { return m_noteSheet.Case; }
    void SetNoteSheetActive(int k, bool active) { m_noteSheet.Active[slot(k)] = active; }
    void SetNoteSheetTerms(int k, const std::string &term) { m_noteSheet.Terms[slot(k)] = term; }
    void SetNoteSheetCase(bool caseSensitive) { m_noteSheet.Case = caseSensitive; }

    bool NoteSheetColorActive() const { return m_noteSheetColorActive; }
    TColor NoteSheetColor() const { return m_noteSheetColor; }
    void SetNoteSheetColorActive(bool active) { m_noteSheetColorActive = active; }
    void SetNoteSheetColor(TColor color) { m_noteSheetColor = color; }

    bool SheetCaptionActive(int k) const { return m_sheetCaption.Active[slot(k)]; }
    const std::string &SheetCaptionTerms(int k) const { return m_sheetCaption.Terms[slot(k)]; }
    bool SheetCaptionCase() const { return m_sheetCaption.Case; }
    void SetSheetCaptionActive(int k, bool active) { m_sheetCaption.Active[slot(k)] = active; }
    void SetSheetCaptionTerms(int k, const std::string &term)
    {
        m_sheetCaption.Terms[slot(k)] = term;
    }
    void SetSheetCaptionCase(bool caseSensitive) { m_sheetCaption.Case = caseSensitive; }

    bool SheetColorActive() const { return m_sheetColorActive; }
    TColor SheetColor() const { return m_sheetColor; }
    void SetSheetColorActive(bool active) { m_sheetColorActive = active; }
    void SetSheetColor(TColor color) { m_sheetColor = color; }

    /** A "Sheets" search also tries term 1 on the description; "Global" always does. */
    bool IncludeDescription() const { return m_includeDescription; }
    void SetIncludeDescription(bool include) { m_includeDescription = include; }

    bool AttachCaptionActive(int k) const { return m_attachCaption.Active[slot(k)]; }
    const std::string &AttachCaptionTerms(int k) const { return m_attachCaption.Terms[slot(k)]; }
    bool AttachCaptionCase() const { return m_attachCaption.Case; }
    void SetAttachCaptionActive(int k, bool active) { m_attachCaption.Active[slot(k)] = active; }
    void SetAttachCaptionTerms(int k, const std::string &term)
    {
        m_attachCaption.Terms[slot(k)] = term;
    }
    void SetAttachCaptionCase(bool caseSensitive) { m_attachCaption.Case = caseSensitive; }

    bool AttachTargetActive(int k) const { return m_attachTarget.Active[slot(k)]; }
    const std::string &AttachTargetTerms(int k) const { return m_attachTarget.Terms[slot(k)]; }
    bool AttachTargetCase() const { return m_attachTarget.Case; }
    void SetAttachTargetActive(int k, bool active) { m_attachTarget.Active[slot(k)] = active; }
    void SetAttachTargetTerms(int k, const std::string &term)
    {
        m_attachTarget.Terms[slot(k)] = term;
    }
    void SetAttachTargetCase(bool caseSensitive) { m_attachTarget.Case = caseSensitive; }

private:
    struct TTermGroup
    {
        std::array<bool, 4> Active {};
        std::array<std::string, 4> Terms;
        bool Case = false;

        bool InUse() const { return Active[0] || Active[1] || Active[2] || Active[3]; }
    };

    static size_t slot(int k);

    void SearchNotes();
    void SearchSheets();
    void SearchAttachments();
    void SearchGlobal();

    TContainer *m_container;
    TTermGroup m_noteCaption;
    TTermGroup m_noteText;
    bool m_noteColorActive = false;
    TColor m_noteColor = 0;
    TTermGroup m_noteSheet;
    bool m_noteSheetColorActive = false;
    TColor m_noteSheetColor = 0;
    TTermGroup m_sheetCaption;
    bool m_sheetColorActive = false;
    TColor m_sheetColor = 0;
    bool m_includeDescription = false;
    TTermGroup m_attachCaption;
    TTermGroup m_attachTarget;
};
