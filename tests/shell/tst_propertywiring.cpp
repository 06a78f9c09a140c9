// The main window opens the real note, sheet and attachment windows from every place that shows
// an item: the sheet window's double-clicks and new-note drop, New Note, and the pool lists.

#include "MainWindowTest.h"
#include "QuietPlatform.h"
#include "ShellFixtures.h"
#include "model/AttachItem.h"
#include "model/Container.h"
#include "model/EditHistory.h"
#include "model/LinkItem.h"
#include "model/NoteItem.h"
#include "model/ProjectEdits.h"
#include "model/RelationItem.h"
#include "model/SheetItem.h"
#include "navigator/NavTree.h"
#include "navigator/Navigator.h"
#include "platform/DialogService.h"
#include "platform/Fonts.h"
#include "platform/Settings.h"
#include "properties/AttachPoolProp.h"
#include "properties/AttachmentProp.h"
#include "properties/NotePoolProp.h"
#include "properties/NoteProp.h"
#include "properties/PropertyWindows.h"
#include "properties/SheetPoolProp.h"
#include "properties/SheetProp.h"
#include "sheets/NameSheetForm.h"
#include "sheets/SheetForm.h"
#include "shell/Main.h"
#include "widgets/DragObjects.h"
#include "widgets/RichEdit.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>
#include <optional>

using Answer = DialogService::Answer;

namespace {

// Builds a mouse event with local and global positions and delivers it at once, without going
// through the window system.
void sendMouse(QWidget *w, QEvent::Type type, QPoint p, Qt::MouseButtons buttons)
{
    // A move is caused by no button, while the other types come from the left one. The buttons
    // argument is the state after the event, so a release is sent with none held.
    const Qt::MouseButton button
        = type == QEvent::MouseMove ? Qt::NoButton : Qt::MouseButton(Qt::LeftButton);
    QMouseEvent event(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, buttons, {});
    QCoreApplication::sendEvent(w, &event);
}

/** What the platform sends for a double-click: press, release, double-click, release. */
void doubleClick(QWidget *area, QPoint p)
{
    // The move brings the pointer to the place before the first press, as with a real mouse.
    sendMouse(area, QEvent::MouseMove, p, Qt::NoButton);
    sendMouse(area, QEvent::MouseButtonPress, p, Qt::LeftButton);
    sendMouse(area, QEvent::MouseButtonRelease, p, Qt::NoButton);
    sendMouse(area, QEvent::MouseButtonDblClick, p, Qt::LeftButton);
    sendMouse(area, QEvent::MouseButtonRelease, p, Qt::NoButton);
}

} // namespace

// Works on the project the base class fills, with the sheets Plan and Ideas, the note Alpha, the
// note that stands for Ideas, and one attachment. Every test gets a new main window and an empty
// history, so counts and undo steps can be compared with fixed numbers.
class TestPropertyWiring : public MainWindowTest
{
    Q_OBJECT

    TDrawSheet *openPlan()
    {
        // Returns null when no window of the expected type could be opened, so callers check the
        // result before they use it.
        auto *child = qobject_cast<QMdiSubWindow *>(
            m_main->OpenSheetWindow(m_main->Navigator(), &project(), m_plan));
        auto *window = child ? qobject_cast<TDrawSheet *>(child->widget()) : nullptr;
        if (window)
            window->SetZoom(100); // sheet and window points agree
        return window;
    }

private slots:
    void initTestCase() { initMainWindowTests(); }
    void init()
    {
        startMainWindow();
        m_main->resize(1000, 700);
        // A fixed size of 80 by 50 makes sure that the points the tests double-click lie on the
        // notes.
        TNote note = DefaultNote;
        note.Width = 80;
        note.Height = 50;
        fillProject(note);
        project().RefreshAggregationNotes();
        // Filling the project is itself recorded as edits. Clearing them lets a test conclude from
        // CanUndo() that its own steps are all undone.
        project().History().Clear();
        m_main->RefreshNavigators(nullptr);
    }
    void cleanup()
    {
        // The result is kept and checked last, because a failed QVERIFY leaves the function and
        // would skip resetting the static font defaults.
        const bool answered = closeMainWindow();
        TQivMain::DefaultNoteFontName.clear();
        TQivMain::DefaultNoteFontSize = 0;
        QVERIFY(answered);
    }

    void doubleClickOnANoteShowsTheSheetWindowsOwnNoteWindow()
    {
        TDrawSheet *window = openPlan();
        QVERIFY(window);
        // The note window is made on first use, so a newly opened sheet window has none.
        QVERIFY(!TQivMain::NoteWindowOf(window));
        doubleClick(window->PB_Sheet, QPoint(120, 120));
        TNotePrp *note = TQivMain::NoteWindowOf(window);
        QVERIFY(note);
        // Although the sheet window is its parent, the note window stands on its own on the
        // screen; the parent owns it.
        QVERIFY(note->isWindow());
        QVERIFY(note->isVisible());
        QCOMPARE(note->parentWidget(), window);
        QCOMPARE(note->Note(), m_alpha);
        QCOMPARE(note->Project(), &project());
        QCOMPARE(note->ED_Caption->text(), QStringLiteral("Alpha"));
        QCOMPARE(note->PC_Note->currentWidget(), note->TS_Memo);
        QVERIFY(m_main->IsNoteWindowVisible(window));

        // Closing only hides it; the next double-click uses it again, back on the text page.
        note->PC_Note->setCurrentWidget(note->TS_NoteProp);
        note->close();
        QVERIFY(!note->isVisible());
        QVERIFY(!m_main->IsNoteWindowVisible(window));
        doubleClick(window->PB_Sheet, QPoint(110, 110));
        // The same pointer as before proves that the hidden window was shown again and no second
        // one was made.
        QCOMPARE(TQivMain::NoteWindowOf(window), note);
        QVERIFY(note->isVisible());
        QCOMPARE(note->PC_Note->currentWidget(), note->TS_Memo);
    }

    // Opens the sheet behind an aggregation note twice. The first time its caption is edited and
    // committed by closing, the second time that edit is undone while the window is up.
    void doubleClickOnAnAggregationNoteShowsItsSheetModally()
    {
        TDrawSheet *window = openPlan();
        QVERIFY(window);
        bool seen = false;
        // The window is modal: what it shows is checked while it waits, then it is closed.
        QTimer::singleShot(0, this, [&] {
            // Runs inside the modal window's event loop, because the double-click below does not
            // return until the window is closed.
            TSheetPrp *sheet = TQivMain::SheetWindowOf(window);
            QVERIFY(sheet);
            seen = true;
            QVERIFY(sheet->isVisible());
            QVERIFY(sheet->isWindow());
            QCOMPARE(sheet->windowModality(), Qt::ApplicationModal);
            QCOMPARE(sheet->Sheet(), m_ideas);
            // The window shows the sheet without Project being set, while its edits go through
            // EditProject.
            QVERIFY(!sheet->Project);
            QCOMPARE(sheet->EditProject, &project());
            // The width is 250 and the top 71, and the height is the main window's client height
            // less its tool bar.
            QCOMPARE(sheet->geometry(),
                QRect(0, 71, 250, m_main->MainClientHeight() - m_main->MainToolBarHeight()));
            QCOMPARE(sheet->ED_Caption->text(), QStringLiteral("Ideas"));
            // A changed caption is committed by closing, as a step to undo.
            sheet->ED_Caption->setText(QStringLiteral("Thoughts"));
            sheet->close();
        });
        doubleClick(window->PB_Sheet, QPoint(320, 120));
        // Without this flag the test would pass when no modal window appeared, as the checks in
        // the timer would not have run in time.
        QVERIFY(seen);
        TSheetPrp *sheet = TQivMain::SheetWindowOf(window);
        QVERIFY(!sheet->isVisible());
        QCOMPARE(m_ideas->Caption(), std::string("Thoughts"));
        QVERIFY(project().History().CanUndo());
        QVERIFY(!TQivMain::NoteWindowOf(window)); // no note window for an aggregation note

        // After an undo from the main window the window shows the restored caption, once the
        // undo is over.
        QTimer::singleShot(0, this, [&] {
            m_main->Undo();
            QCOMPARE(m_ideas->Caption(), std::string("Ideas"));
            // The caption is brought up to date after Undo() has returned, so the check retries
            // while events are handled.
            QTRY_COMPARE(sheet->ED_Caption->text(), QStringLiteral("Ideas"));
            sheet->close();
        });
        doubleClick(window->PB_Sheet, QPoint(320, 120));
        QCOMPARE(TQivMain::SheetWindowOf(window), sheet); // one window, reused
    }

    void aNewNoteDropShowsTheNoteWindow()
    {
        // Drops at a point where no note lies, on a project that already has two notes.
        TDrawSheet *window = openPlan();
        QVERIFY(window);
        std::unique_ptr<TDragNewNote> drag(m_main->CreateNewNoteDrag());
        QDragEnterEvent enter(
            QPoint(500, 300), Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window->PB_Sheet, &enter);
        QDropEvent drop(
            QPointF(500, 300), Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window->PB_Sheet, &drop);
        QCOMPARE(project().NoteCount(), 3);
        // New notes go to the end of the project, so after two existing notes the dropped one has
        // index 2.
        TNoteItem *dropped = project().Note(2);
        TNotePrp *note = TQivMain::NoteWindowOf(window);
        QVERIFY(note);
        QVERIFY(note->isVisible());
        QCOMPARE(note->Note(), dropped);
        QCOMPARE(note->PC_Note->currentWidget(), note->TS_Memo);
    }

    // Checks the stored place, the default font and the undo steps of New Note together, as all
    // three meet in the window it opens.
    void newNoteIsOneStepAndOpensAFloatingNoteWindow()
    {
        QVERIFY(m_main->MI_NewNote->isEnabled());
        QCOMPARE(m_main->MI_NewNote->shortcut(), QKeySequence(Qt::Key_Insert));
        Settings settings;
        settings.writeInteger(QStringLiteral("NoteTop"), 40);
        settings.writeInteger(QStringLiteral("NoteLeft"), 30);
        settings.writeInteger(QStringLiteral("NoteHeight"), 420);
        settings.writeInteger(QStringLiteral("NoteWidth"), 710);
        // Written out before the command, so that the Settings object the window uses can read the
        // values.
        settings.sync();
        // Arial is first translated to the face really used, so the comparison below does not
        // depend on which substitute the machine has.
        TQivMain::DefaultNoteFontName = Fonts::UsedFamily(QStringLiteral("Arial"));
        TQivMain::DefaultNoteFontSize = 14;

        m_main->MI_NewNote->trigger();
        QCOMPARE(project().NoteCount(), 3);
        TNoteItem *made = project().Note(2);
        QCOMPARE(made->Caption(), DefaultNote.Caption);
        // New Note makes the note in the project without placing it; neither a sheet nor a
        // position belongs to it.
        QVERIFY(!made->Sheet() && made->PositionCount() == 0); // on no sheet
        QPointer<TNotePrp> window = m_main->NewNoteWindow();
        QVERIFY(window);
        QVERIFY(window->isWindow());
        QVERIFY(window->isVisible());
        QCOMPARE(window->Note(), made);
        QCOMPARE(window->PC_Note->currentWidget(), window->TS_Memo);
        // The stored top and left are the frame's, as the window manager places it.
        QCOMPARE(window->frameGeometry().topLeft(), QPoint(30, 40));
        // QSize takes the width first: 710 from NoteWidth and 420 from NoteHeight.
        QCOMPARE(window->size(), QSize(710, 420));
        // The text has the focus inside the window, so the user can start typing at once.
        QCOMPARE(window->focusWidget(), window->RichViewEdit1);
        QCOMPARE(window->RichViewEdit1->currentFont().pointSize(), 14);
        QCOMPARE(window->RichViewEdit1->currentFont().family(), TQivMain::NewNoteFontName());

        // A second New Note replaces the window; one undo takes one note back.
        m_main->NewNote();
        // The old window goes with a later pass of the event loop, so the guard is polled until it
        // is null.
        QTRY_VERIFY(window.isNull());
        QCOMPARE(project().NoteCount(), 4);
        m_main->Undo();
        QCOMPARE(project().NoteCount(), 3);
        m_main->Undo();
        QCOMPARE(project().NoteCount(), 2);
        // The note count went 2, 3, 4 and back to 2 with two undos. An empty history here shows
        // that each New Note was a single step.
        QVERIFY(!project().History().CanUndo());
    }

    // Saves while both the text and the caption are still held by the note window, and checks that
    // they reach the note before the project is written.
    void saveTakesWhatTheNewNoteWindowHolds()
    {
        const int delay = TNotePrp::StoreDelayMs;
        // The delay is static and shared by every note window. The guard restores it even when a
        // failed check leaves the test early.
        const auto restore = qScopeGuard([delay] { TNotePrp::StoreDelayMs = delay; });
        TNotePrp::StoreDelayMs = 60000; // the typing pause never ends on its own here
        project().FileName
            = QFile::encodeName(m_dir->filePath(QStringLiteral("Kept.brx"))).toStdString();
        m_main->MI_NewNote->trigger();
        QPointer<TNotePrp> window = m_main->NewNoteWindow();
        QVERIFY(window);
        TNoteItem *made = window->Note();
        // Text typed a moment ago, and a caption still being typed: neither is in the note yet.
        QTest::keyClicks(window->RichViewEdit1, QStringLiteral("typed"));
        // Typed text is held back until a pause in the typing, and TextPending() tells that it has
        // not been stored.
        QVERIFY(window->TextPending());
        window->ED_Caption->selectAll();
        QTest::keyClicks(window->ED_Caption, QStringLiteral("Sketch"));
        QCOMPARE(made->Caption(), DefaultNote.Caption);

        m_main->TB_SaveClick();
        QCOMPARE(made->Caption(), std::string("Sketch"));
        // Searched for as a part, because the stored string may hold more than the typed
        // characters.
        QVERIFY(made->Text().Str().find("typed") != std::string::npos);
        QVERIFY(!window->TextPending());
        // If the text were taken after writing, the project would count as modified again right
        // after the save.
        QVERIFY(!project().IsModified()); // taken before the files were written
    }

    void closingTheMainWindowClosesTheNewNoteWindowAfterTheCheck_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("closes");
        // No gives up the changes and lets the window close; Cancel must leave both windows as
        // they were.
        QTest::newRow("closed") << Answer::No << true;
        QTest::newRow("cancelled") << Answer::Cancel << false;
    }
    // One answer decides for the main window, the note window and the stored place, so all three
    // are compared with the same column.
    void closingTheMainWindowClosesTheNewNoteWindowAfterTheCheck()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, closes);
        m_main->show();
        m_main->MI_NewNote->trigger();
        QPointer<TNotePrp> window = m_main->NewNoteWindow();
        QVERIFY(window && window->isVisible());
        // Moved before its geometry is noted, so the stored place is compared with one the test
        // chose itself.
        window->move(70, 80);
        const QRect place = window->geometry();
        const int delay = TNotePrp::StoreDelayMs;
        const auto restore = qScopeGuard([delay] { TNotePrp::StoreDelayMs = delay; });
        TNotePrp::StoreDelayMs = 60000;
        // With the project unmodified and the delay too long to run out, the pending text is the
        // one thing that can cause the close question.
        project().SetModified(false);
        QTest::keyClicks(window->RichViewEdit1, QStringLiteral("typed"));
        QVERIFY(window->TextPending() && !project().IsModified());
        m_dialogs.answer(answer);
        m_main->close();
        // The text just typed counts in the close check.
        QCOMPARE(m_dialogs.messages().size(), qsizetype(1));
        QVERIFY(m_dialogs.messages().at(0).endsWith(
            QStringLiteral(" is modified. Save before closing?")));
        QCOMPARE(m_main->isVisible(), !closes);
        QCOMPARE(window->isVisible(), !closes);
        // A closed note window leaves its place for the next one.
        const Settings settings;
        // The key exists just when the note window was really closed; after Cancel nothing may be
        // stored.
        QCOMPARE(settings.exists(QStringLiteral("NoteTop")), closes);
        if (closes) {
            QCOMPARE(settings.readInteger(QStringLiteral("NoteTop")), place.top());
            QCOMPARE(settings.readInteger(QStringLiteral("NoteLeft")), place.left());
            QCOMPARE(settings.readInteger(QStringLiteral("NoteWidth")), place.width());
        }
    }

    // Creates a sheet from the new note's window and answers the modal naming dialog from a timer.
    void newSheetInANoteWindowAsksForTheNameInTheNamingDialog()
    {
        m_main->MI_NewNote->trigger();
        QPointer<TNotePrp> window = m_main->NewNoteWindow();
        QVERIFY(window);
        const int sheets = project().SheetCount();
        QPointer<TNameSheetForm2> asked;
        // Armed before the button is clicked, because the click returns after the dialog has
        // closed.
        QTimer::singleShot(0, window, [&] {
            asked = qobject_cast<TNameSheetForm2 *>(QApplication::activeModalWidget());
            if (!asked) {
                // Not the naming dialog: close whatever is modal so the test fails, not hangs.
                if (QWidget *modal = QApplication::activeModalWidget())
                    modal->close();
                return;
            }
            asked->Edit1->setText(QStringLiteral("Roadmap"));
            QTest::mouseClick(asked->BitBtn1, Qt::LeftButton);
        });
        auto *button = window->findChild<QPushButton *>(QStringLiteral("BT_NewSheet"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(asked);
        QVERIFY(!asked->isVisible());
        // The dialog object survives its closing, so its text has to be set back or the next use
        // would start with Roadmap.
        QCOMPARE(asked->Edit1->text(), TNameSheetForm2::InitialText); // ready for the next use
        QCOMPARE(project().SheetCount(), sheets + 1);
        // The count taken before is also the index of the new sheet: with two sheets at first, the
        // new one is number 2 and the count becomes 3.
        QCOMPARE(project().Sheet(sheets)->Caption(), std::string("Roadmap"));
        QCOMPARE(project().History().UndoText(), std::string("New Sheet \"Roadmap\""));
    }

    // Opens an item from each of the three pool lists in the navigator and checks the kind of
    // window and the item it shows.
    void poolListDoubleClicksOpenFloatingWindows()
    {
        TNavForm *navigator = m_main->Navigator();
        // Selects one row alone and emits the list's signal, so no mouse position inside the list
        // has to be worked out.
        auto open = [](TPoolPrp *page, int row) {
            page->LV_Contents->clearSelection();
            page->LV_Contents->SetEntrySelected(row, true);
            emit page->LV_Contents->doubleClicked(page->LV_Contents->Entry(row));
        };

        TNotePoolPrp *notes = navigator->NotePoolPage;
        // The page gets its project before its pool, as the windows it opens need the project for
        // their edits.
        notes->Project = &project();
        notes->ShowItem(&project().Notes());
        open(notes, 0);
        // The floating windows are children of the page whose list opened them, which is where the
        // test finds them.
        QCOMPARE(notes->findChildren<TNotePrp *>().size(), qsizetype(1));
        TNotePrp *note = notes->findChildren<TNotePrp *>().front();
        QVERIFY(note->isWindow() && note->isVisible());
        QCOMPARE(note->Note(), m_alpha);
        QCOMPARE(note->Project(), &project());
        QCOMPARE(note->PC_Note->currentWidget(), note->TS_Memo);
        open(notes, 1); // the aggregation entry opens its sheet
        QCOMPARE(notes->findChildren<TSheetPrp *>().size(), qsizetype(1));
        // The entry is a note, but the window shows the sheet it stands for.
        QCOMPARE(notes->findChildren<TSheetPrp *>().front()->Sheet(), m_ideas);

        TSheetPoolPrp *sheets = navigator->SheetPoolPage;
        sheets->Project = &project();
        sheets->ShowItem(&project().Sheets());
        open(sheets, 0);
        QCOMPARE(sheets->findChildren<TSheetPrp *>().size(), qsizetype(1));
        TSheetPrp *sheet = sheets->findChildren<TSheetPrp *>().front();
        QVERIFY(sheet->isWindow() && sheet->isVisible());
        QCOMPARE(sheet->Sheet(), m_plan);

        TAttachPoolPrp *attachments = navigator->AttachPoolPage;
        attachments->Project = &project();
        attachments->ShowItem(&project().Attachments());
        open(attachments, 0);
        QCOMPARE(attachments->findChildren<TAttachPrp *>().size(), qsizetype(1));
        TAttachPrp *attachment = attachments->findChildren<TAttachPrp *>().front();
        QVERIFY(attachment->isWindow() && attachment->isVisible());
        QCOMPARE(attachment->GetItem(), TItemRef(m_attachment));
        QCOMPARE(attachment->ED_Caption->text(), QStringLiteral("Paper"));
    }

    // The windows the lists and the search window open follow changes made elsewhere: a rename
    // and its undo show at once, and a deletion closes them.
    void floatingWindowsFollowRenamesUndoAndDeletion_data()
    {
        // The enumeration is passed as an int, which Qt Test can store without registering a type,
        // and is turned back in the test.
        QTest::addColumn<int>("kind");
        QTest::newRow("note") << int(TItemRef::Kind::Note);
        QTest::newRow("sheet") << int(TItemRef::Kind::Sheet);
        QTest::newRow("attachment") << int(TItemRef::Kind::Attachment);
    }
    // Takes one item of the row's kind through rename, undo, redo and deletion while its window
    // stays open.
    void floatingWindowsFollowRenamesUndoAndDeletion()
    {
        QFETCH(int, kind);
        TPoolItem *item = nullptr;
        switch (TItemRef::Kind(kind)) {
        case TItemRef::Kind::Note:
            item = m_alpha;
            break;
        case TItemRef::Kind::Sheet:
            item = m_plan;
            break;
        default:
            item = m_attachment;
            break;
        }
        // The guard matters at the end, where the window is expected to be destroyed and not just
        // hidden.
        QPointer<TPropertyFrm> window
            = PropertyWindows::OpenFloating(m_main.get(), &project(), TItemRef::FromItem(item));
        QVERIFY(window);
        const QString caption = window->ED_Caption->text();
        QVERIFY(!caption.isEmpty());

        // Made through the project's edits, so the window has to learn of it from outside and the
        // history can undo it.
        project().Edits().Rename(item, "Renamed");
        // The window follows after the edit has returned, so each step is awaited before the next
        // one is made.
        QTRY_COMPARE(window->ED_Caption->text(), QStringLiteral("Renamed"));
        m_main->Undo();
        QTRY_COMPARE(window->ED_Caption->text(), caption);
        m_main->Redo();
        QTRY_COMPARE(window->ED_Caption->text(), QStringLiteral("Renamed"));

        project().Edits().Delete(item);
        QTRY_VERIFY(window.isNull());
        // Closing because of the deletion must not ask the user anything.
        QCOMPARE(m_dialogs.shown().size(), size_t(0));
    }

    void noteWindowKeepsTypingWhileTheNoteChangesElsewhere()
    {
        const int delay = TNotePrp::StoreDelayMs;
        TNotePrp::StoreDelayMs = 60000; // the pause never ends on its own here
        TDrawSheet *window = openPlan();
        QVERIFY(window);
        m_main->ShowNoteWindow(window, m_alpha);
        TNotePrp *note = TQivMain::NoteWindowOf(window);
        QVERIFY(note);
        note->activateWindow();
        // Commits depend on focus changes, and Qt delivers those to the active window, so the test
        // waits for the activation first.
        QVERIFY(QTest::qWaitForWindowActive(note));

        // Text typed and not yet stored stays while the note is recoloured elsewhere.
        note->RichViewEdit1->setFocus();
        note->RichViewEdit1->moveCursor(QTextCursor::End);
        QTest::keyClicks(note->RichViewEdit1, QStringLiteral("typed"));
        QVERIFY(note->TextPending());
        project().Edits().Rename(m_alpha, "Omega");
        QTRY_COMPARE(note->ED_Caption->text(), QStringLiteral("Omega"));
        QVERIFY(note->RichViewEdit1->toPlainText().contains(QStringLiteral("typed")));
        // The rename refreshed the caption without storing or dropping the text, which is still
        // waiting.
        QVERIFY(note->TextPending());
        note->StorePendingText();
        QVERIFY(m_alpha->Text().Str().find("typed") != std::string::npos);

        // A caption being typed stays too, and is what the focus loss commits.
        note->ED_Caption->setFocus();
        note->ED_Caption->selectAll();
        QTest::keyClicks(note->ED_Caption, QStringLiteral("Mine"));
        project().Edits().Rename(m_ideas, "Elsewhere"); // shown in the note's sheet lists
        // The right result is that nothing changes, so there is no condition to wait for; a short
        // wait gives the refresh time to run.
        QTest::qWait(20);
        QCOMPARE(note->ED_Caption->text(), QStringLiteral("Mine"));
        QCOMPARE(note->ED_Caption->cursorPosition(), 4);
        // Moving the focus to the text is what commits the caption, and the typed one wins over
        // the earlier Omega.
        note->RichViewEdit1->setFocus();
        QCOMPARE(m_alpha->Caption(), std::string("Mine"));

        // An undo of the text elsewhere shows the restored text.
        while (m_alpha->Text().Str().find("typed") != std::string::npos)
            m_main->Undo();
        // The loop above had to step back over the later caption changes before it reached the
        // text, so it undoes until the typed word is gone instead of counting steps.
        QTRY_VERIFY(!note->RichViewEdit1->toPlainText().contains(QStringLiteral("typed")));
        TNotePrp::StoreDelayMs = delay;
    }

    // Uses a note page inside a plain panel, where showing the same item again must refresh the
    // rest without replacing a caption the user is typing.
    void anEmbeddedPageShownAgainKeepsACaptionBeingTyped()
    {
        // The navigator shows its page's item again after every change, as here.
        QWidget panel;
        // The panel owns the page and destroys it at the end of the test.
        auto *page = new TNotePrp(&panel);
        page->SetProject(&project());
        page->ShowItem(m_alpha);
        panel.show();
        panel.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        QCOMPARE(page->ED_Caption->text(), QStringLiteral("Alpha"));
        page->ED_Caption->setFocus();
        page->ED_Caption->selectAll();
        QTest::keyClicks(page->ED_Caption, QStringLiteral("Mine"));
        // Pure green has the same value whether red or blue comes first, so the expected colour is
        // (0, 255, 0) either way.
        project().Edits().SetNoteColor(m_alpha, 0x00FF00);
        page->ShowItem(m_alpha);
        // The colour was refreshed, which shows that the second ShowItem() did its work although
        // the caption was left alone.
        QCOMPARE(page->PN_NoteColor->Color(), QColor(0, 255, 0));
        QCOMPARE(page->ED_Caption->text(), QStringLiteral("Mine"));
        page->RichViewEdit1->setFocus();
        QCOMPARE(m_alpha->Caption(), std::string("Mine"));
        // Another item shown loads its own caption.
        page->ShowItem(m_ideasNote);
        // Keeping the typed text is tied to the item: with a different one shown, its own caption
        // is loaded.
        QCOMPARE(page->ED_Caption->text(), QStringLiteral("Ideas"));
    }

    // The navigator's note page through the main window's own wiring: what the user does in
    // it, and the refreshes that follow, leave the page on its tab and on the note it went to.
    void theNavigatorsNotePageStaysWhereTheUserTookIt()
    {
        TNote note = DefaultNote;
        note.Caption = "Beta";
        m_beta = project().NewNote(note);
        // A link on the plan from Alpha to Beta gives Alpha's page a row that leads to another
        // note.
        TLink link = DefaultLink;
        link.Sheet = m_plan;
        link.FromNote = m_alpha;
        link.ToNote = m_beta;
        link.Relation = project().NewRelation(DefaultRelation);
        project().NewLink(link);
        // The note, the relation and the link made above are removed from the history, so that the
        // undos below act on the user's steps.
        project().History().Clear();
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        TNavForm *navigator = m_main->Navigator();
        navigator->SetProject(&project());
        TNavTreeNode *notes = navigator->Tree->NotesNode;
        // Expanded first, so the children are there when the loop looks for Alpha by its text.
        notes->setExpanded(true);
        TNavTreeNode *node = nullptr;
        for (int i = 0; i < notes->childCount(); ++i)
            if (notes->child(i)->text(0) == QStringLiteral("Alpha"))
                node = notes->child(i);
        QVERIFY(node);
        navigator->TV_Container->setCurrentItem(node);
        navigator->Refresh(nullptr, false);
        TNotePrp *page = navigator->NotePage;
        QCOMPARE(page->Note(), m_alpha);

        page->PC_Note->setCurrentWidget(page->TabSheet1);
        // Taking value(0) of the result gives null for an empty list, which is checked before the
        // item is used.
        QListWidgetItem *ideas
            = page->lst_availablesheets->findItems(QStringLiteral("Ideas"), Qt::MatchExactly)
                  .value(0);
        QVERIFY(ideas);
        QVERIFY(page->lst_availablesheets->isVisible());
        // The place of the row is in viewport coordinates, and item views receive the mouse
        // through their viewport, so both clicks go there.
        const QRect r = page->lst_availablesheets->visualItemRect(ideas);
        QTest::mouseClick(page->lst_availablesheets->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(page->lst_availablesheets->viewport(), Qt::LeftButton, {}, r.center());
        QVERIFY(project().PositionOf(m_alpha, m_ideas));
        // Lets the refresh that follows the change run first; checking the tab before it would
        // prove nothing.
        QCoreApplication::processEvents();
        QCOMPARE(page->PC_Note->currentWidget(), page->TabSheet1);
        m_main->Undo();
        QCoreApplication::processEvents();
        QVERIFY(!project().PositionOf(m_alpha, m_ideas));
        QCOMPARE(page->PC_Note->currentWidget(), page->TabSheet1);
        // The undo took Alpha off the Ideas sheet, and the list on the page shows it without being
        // opened again.
        QVERIFY(!page->lst_presentinsheets->findItems(QStringLiteral("Ideas"), Qt::MatchExactly)
                     .value(0));

        // Along the link to Beta, then typing there; an undo from the main window after it.
        page->PC_Note->setCurrentWidget(page->TS_Memo);
        // Alpha has one outgoing link, so the first row is the one to Beta.
        QTreeWidgetItem *row = page->LV_LinksTo->topLevelItem(0);
        QVERIFY(row);
        const QRect rowRect = page->LV_LinksTo->visualItemRect(row);
        QTest::mouseClick(page->LV_LinksTo->viewport(), Qt::LeftButton, {}, rowRect.center());
        QTest::mouseDClick(page->LV_LinksTo->viewport(), Qt::LeftButton, {}, rowRect.center());
        QCOMPARE(page->Note(), m_beta);
        const int delay = TNotePrp::StoreDelayMs;
        // With no delay the typed text is stored as soon as events are handled, so the refresh
        // after a store is tested as well.
        TNotePrp::StoreDelayMs = 0;
        auto restore = qScopeGuard([delay] { TNotePrp::StoreDelayMs = delay; });
        QTest::keyClicks(page->RichViewEdit1, QStringLiteral("typed"));
        QTRY_VERIFY(!page->TextPending());
        QVERIFY(m_beta->Text().Str().find("typed") != std::string::npos);
        QCoreApplication::processEvents();
        // The tree still had Alpha selected when the link was followed, so a refresh that went by
        // the selection would have taken the page back.
        QCOMPARE(page->Note(), m_beta);
        // A change to the note the page has left, and its undo, must not bring the page back to
        // it.
        project().Edits().SetNoteColor(m_alpha, 0x00FF00);
        m_main->Undo();
        QCoreApplication::processEvents();
        QCOMPARE(page->Note(), m_beta);
        QCOMPARE(page->ED_Caption->text(), QStringLiteral("Beta"));
    }

    void theSheetWindowsNoteWindowClosesWhenItsNoteIsDeleted()
    {
        TDrawSheet *window = openPlan();
        QVERIFY(window);
        m_main->ShowNoteWindow(window, m_alpha);
        TNotePrp *note = TQivMain::NoteWindowOf(window);
        QVERIFY(note && note->isVisible());
        note->RichViewEdit1->setFocus();
        // Leaves text waiting in the window, so the deletion also has to deal with what was not
        // stored.
        QTest::keyClicks(note->RichViewEdit1, QStringLiteral("lost"));
        project().Edits().Delete(m_alpha);
        // The sheet window keeps its note window for reuse, so it is hidden and not destroyed; the
        // same pointer is used again below.
        QTRY_VERIFY(!note->isVisible());
        QVERIFY(!project().ContainsNote(m_alpha));
        // The waiting text is dropped with its note, so it cannot be stored later in the next note
        // shown.
        QVERIFY(!note->TextPending());
        // It opens again on another note.
        m_main->ShowNoteWindow(window, m_ideasNote);
        QVERIFY(note->isVisible());
        // The caption comes from the new note, which shows that the window took it over
        // completely.
        QCOMPARE(note->ED_Caption->text(), QStringLiteral("Ideas"));
    }
};

QTEST_MAIN(TestPropertyWiring)
#include "tst_propertywiring.moc"
