// The main window's side of the property windows: the hooks they call, the windows the lists
// open, the sheet windows' own note and sheet windows, and New Note.

#include "model/Container.h"
#include "model/NoteItem.h"
#include "model/SheetItem.h"
#include "platform/Settings.h"
#include "properties/AttachmentProp.h"
#include "properties/NoteProp.h"
#include "properties/PropertyWindows.h"
#include "properties/SheetProp.h"
#include "sheets/NameSheetForm.h"
#include "sheets/SheetForm.h"
#include "shell/Main.h"
#include "widgets/RichEdit.h"

#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTabWidget>

namespace {

// A sheet window's own note and sheet windows get these object names when they are made and are
// found again by them, so no separate pointer to them is kept.
const QString NoteWindowName = QStringLiteral("NoteWindow");
const QString SheetWindowName = QStringLiteral("SheetWindow");

/** Runs the event loop until window is hidden or gone: a modal window's wait. */
void runUntilHidden(QWidget *window)
{
    QEventLoop loop;
    struct HideWatch : QObject
    {
        // Set before the filter is installed, because eventFilter uses it at the first Hide event.
        QEventLoop *loop;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Hide)
                loop->quit();
            // False lets the window handle its own events as usual; the filter only listens.
            return false;
        }
    } watch;
    watch.loop = &loop;
    window->installEventFilter(&watch);
    // A window deleted while the loop runs ends the wait as well.
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    QPointer<QWidget> alive(window);
    // A window that is already hidden sends no further Hide event, so entering the loop for it
    // would wait without end.
    if (window->isVisible())
        loop.exec();
    // The window may have been deleted during the wait; the guarded pointer is then null and must
    // not be used.
    if (alive)
        alive->removeEventFilter(&watch);
}

/** Puts a note into a note window, on its text page. */
void loadNote(TNotePrp *window, TNoteItem *note)
{
    window->ShowItem(note);
    window->PC_Note->setCurrentWidget(window->TS_Memo);
}

/** Shows a note window on its text, brought to the front. */
void showNote(TNotePrp *window, TNoteItem *note)
{
    loadNote(window, note);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void TQivMain::InstallPropertyWindows()
{
    TNotePrp::SetRefreshNavigators([this] { RefreshNavigators(nullptr); });
    TNotePrp::SetSheetNamer([](QWidget *) {
        // One naming dialog for the program, made when it is first needed.
        static TNameSheetForm2 *form = new TNameSheetForm2(nullptr);
        return form->NameNewSheet(nullptr, nullptr);
    });
    TNotePrp::SetAttachmentWindowOpener([](TNotePrp &owner, TAttachItem *attachment, bool modal) {
        auto *window = new TAttachPrp;
        window->MakeFloating(&owner);
        window->Project = owner.Project();
        window->ShowItem(attachment);
        if (!modal) {
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->show();
            return;
        }
        window->setWindowModality(Qt::WindowModal);
        window->show();
        QPointer<TAttachPrp> alive(window);
        runUntilHidden(window);
        delete alive;
    });
    PropertyWindows::SetFactory(
        TItemRef::Kind::Note, [](QWidget *owner, TContainer *project, TItemRef item) {
            auto *window = new TNotePrp;
            window->MakeFloatingNote(owner);
            window->SetProject(project);
            window->ShowItem(item.Note());
            window->PC_Note->setCurrentWidget(window->TS_Memo);
            return static_cast<TPropertyFrm *>(window);
        });
    PropertyWindows::SetFactory(TItemRef::Kind::Sheet,
        [](QWidget *owner, TContainer *project, TItemRef item) -> TPropertyFrm * {
            return TSheetPrp::NewFloating(owner, project, item.Sheet());
        });
    PropertyWindows::SetFactory(
        TItemRef::Kind::Attachment, [](QWidget *owner, TContainer *project, TItemRef item) {
            auto *window = new TAttachPrp;
            window->MakeFloating(owner);
            window->Project = project;
            window->ShowItem(item.Attachment());
            return static_cast<TPropertyFrm *>(window);
        });
}

// Searches direct children only, so it relies on MakeFloatingNote making the sheet window the
// parent. The result is null until ShowNoteWindow has made the window.
TNotePrp *TQivMain::NoteWindowOf(const TDrawSheet *window)
{
    return window->findChild<TNotePrp *>(NoteWindowName, Qt::FindDirectChildrenOnly);
}

TSheetPrp *TQivMain::SheetWindowOf(const TDrawSheet *window)
{
    return window->findChild<TSheetPrp *>(SheetWindowName, Qt::FindDirectChildrenOnly);
}

// Asking does not create the window: a sheet window that never showed a note answers false.
bool TQivMain::IsNoteWindowVisible(TDrawSheet *window) const
{
    TNotePrp *note = NoteWindowOf(window);
    return note && note->isVisible();
}

void TQivMain::ShowNoteWindow(TDrawSheet *window, TNoteItem *note)
{
    TNotePrp *noteWindow = NoteWindowOf(window);
    if (!noteWindow) {
        // Made once per sheet window and freed with it; closing only hides it.
        noteWindow = new TNotePrp;
        noteWindow->setObjectName(NoteWindowName);
        noteWindow->MakeFloatingNote(window);
    }
    // Handed over at each call and not just at creation, since the kept window must follow the
    // project its sheet window has now.
    noteWindow->SetProject(window->Project);
    showNote(noteWindow, note);
}

void TQivMain::ShowInNoteWindow(TDrawSheet *window, TNoteItem *note)
{
    TNotePrp *noteWindow = NoteWindowOf(window);
    if (!noteWindow || !noteWindow->isVisible()) {
        ShowNoteWindow(window, note);
        return;
    }
    // Not brought to the front: the user is working on the sheet.
    noteWindow->SetProject(window->Project);
    loadNote(noteWindow, note);
}

// Shows the sheet's properties and returns only once that window is hidden again. The window is
// made at the first call and reused later; a null sheet does nothing.
void TQivMain::ShowSheetWindow(TDrawSheet *window, TSheetItem *sheet)
{
    if (!sheet)
        return;
    TSheetPrp *sheetWindow = SheetWindowOf(window);
    if (!sheetWindow) {
        sheetWindow = new TSheetPrp;
        sheetWindow->setObjectName(SheetWindowName);
        sheetWindow->MakeFloating(window);
        // Set before the first show(), because a change of modality has no effect on a window that
        // is already visible.
        sheetWindow->setWindowModality(Qt::ApplicationModal);
    }
    // Without a project, as the drawing knows it; its commits are still steps to undo.
    sheetWindow->Project = nullptr;
    sheetWindow->EditProject = window->Project;
    sheetWindow->ShowItem(sheet);
    // Placed anew at each call, so a position the user gave it is not kept. With a client height
    // of 700 and a tool bar of 40 it becomes 250 wide and 660 high.
    sheetWindow->setGeometry(0, 71, 250, MainClientHeight() - MainToolBarHeight());
    // Must come before the wait below, which returns at once for a window that is not visible.
    sheetWindow->show();
    sheetWindow->raise();
    sheetWindow->activateWindow();
    // Closing commits and hides it.
    runUntilHidden(sheetWindow);
}

// Adds a note through the project's edits and opens a floating window on it, ready for typing.
// When no note results, an earlier new-note window stays as it is.
void TQivMain::NewNote()
{
    TContainer *project = Project();
    TNoteItem *note = project->Edits().NewNote(DefaultNote);
    if (!note)
        return;
    // The previous new-note window goes before its successor is made, so they do not pile up.
    delete m_newNoteWindow;
    auto *window = new TNotePrp;
    window->setObjectName(QStringLiteral("NewNoteWindow"));
    window->MakeFloatingNote(this);
    Settings settings;
    // "NoteTop" alone decides whether stored bounds are used; another value that cannot be read
    // leaves that side of the window's present geometry.
    if (settings.exists(QStringLiteral("NoteTop"))) {
        QRect bounds = window->geometry();
        // moveTop and moveLeft shift the rectangle without resizing it, where setTop and setLeft
        // would stretch it, so the four values do not disturb each other.
        bounds.moveTop(settings.readInteger(QStringLiteral("NoteTop")).value_or(bounds.top()));
        bounds.setWidth(settings.readInteger(QStringLiteral("NoteWidth")).value_or(bounds.width()));
        bounds.moveLeft(settings.readInteger(QStringLiteral("NoteLeft")).value_or(bounds.left()));
        bounds.setHeight(
            settings.readInteger(QStringLiteral("NoteHeight")).value_or(bounds.height()));
        window->setGeometry(bounds);
    }
    // Changing a window flag hides a visible window, so this comes before show().
    window->setWindowFlag(Qt::WindowStaysOnTopHint);
    window->SetProject(project);
    window->ShowItem(note);
    window->PC_Note->setCurrentWidget(window->TS_Memo);
    // The first typing takes the default font of the font boxes, else the stored one.
    QFont font(NewNoteFontName());
    const int size = DefaultNoteFontName.isEmpty()
        ? settings.readInteger(QStringLiteral("FontMaat")).value_or(0)
        : DefaultNoteFontSize;
    // A missing stored size arrives as 0, which setPointSize does not accept; the font then keeps
    // its own default size.
    if (size > 0)
        font.setPointSize(size);
    window->RichViewEdit1->setCurrentFont(font);
    m_newNoteWindow = window;
    window->show();
    window->raise();
    window->activateWindow();
    window->RichViewEdit1->setFocus();
}
