#pragma once

#include "QuietPlatform.h"
#include "model/AttachItem.h"
#include "model/Container.h"
#include "model/NoteItem.h"
#include "model/SheetItem.h"
#include "platform/DialogService.h"
#include "platform/Settings.h"
#include "shell/Main.h"

#include <QObject>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <optional>

/**
 * Tests of the windows the main window opens: a main window with its program windows, made again
 * for every test on a settings file of its own and scripted dialogs, over a small project.
 */
class MainWindowTest : public QObject
{
protected:
    std::optional<QTemporaryDir> m_dir;
    ScriptedDialogService m_dialogs;
    std::unique_ptr<TQivMain> m_main;
    TSheetItem *m_plan = nullptr;
    TSheetItem *m_ideas = nullptr;
    TNoteItem *m_alpha = nullptr;
    TNoteItem *m_beta = nullptr;
    TNoteItem *m_ideasNote = nullptr;
    TAttachItem *m_attachment = nullptr;

    TContainer &project() { return *m_main->Project(); }

    static void initMainWindowTests()
    {
        quietOffscreenPlatform();
        QStandardPaths::setTestModeEnabled(true);
    }
    void startMainWindow()
    {
        m_dir.emplace();
        Settings::setFileName(m_dir->filePath(QStringLiteral("Brix.ini")));
        m_dialogs.clear();
        DialogService::setInstance(&m_dialogs);
        m_main = std::make_unique<TQivMain>();
        m_main->CreateProgramWindows();
    }
    /**
     * Sheets "Plan" and "Ideas"; the note "Alpha" (then "Beta" when asked, placed nowhere), and the
     * note "Ideas" that shows the sheet Ideas, both placed on Plan; "Paper" attached to Alpha. The
     * notes take their other values from note. The history is left to the caller.
     */
    void fillProject(TNote note = DefaultNote, bool withBeta = false)
    {
        TContainer &c = project();
        TSheet sheet = DefaultSheet;
        sheet.Caption = "Plan";
        m_plan = c.NewSheet(sheet);
        sheet.Caption = "Ideas";
        m_ideas = c.NewSheet(sheet);
        note.Caption = "Alpha";
        m_alpha = c.NewNote(note);
        if (withBeta) {
            note.Caption = "Beta";
            m_beta = c.NewNote(note);
        }
        note.Caption = "Ideas";
        note.Kind = 0;
        note.Sheet = m_ideas;
        m_ideasNote = c.NewNote(note);
        c.PlaceNote(m_alpha, m_plan, 100, 100);
        c.PlaceNote(m_ideasNote, m_plan, 300, 100);
        TAttachment attachment = DefaultAttachment;
        attachment.Caption = "Paper";
        attachment.Note = m_alpha;
        m_attachment = c.NewAttachment(attachment);
    }
    /** Closes the main window; false when a dialog went unanswered. */
    bool closeMainWindow()
    {
        m_main.reset();
        const bool answered = m_dialogs.unanswered() == 0;
        DialogService::setInstance(nullptr);
        Settings::resetFileName();
        return answered;
    }
};
