/*
 * Runs the program's main window: it builds the commands, menus, tool bars and the MDI area, hands
 * project commands to the project manager and serves requests for windows, zoom and messages.
 * Actions are made first, as the menus and bars only arrange them. Sheet windows and navigators
 * are looked up in the MDI area by type at each use, so a closed child needs no bookkeeping here.
 * CreateProgramWindows adds the navigator and the secondary windows. The first show schedules
 * StartUp, which loads the last project behind a start screen and then restores the window's
 * place.
 */
#include "shell/Main.h"

#include "exchange/CanvasExchange.h"
#include "model/Container.h"
#include "model/Errors.h"
#include "model/NoteItem.h"
#include "model/ProjectFile.h"
#include "model/SheetItem.h"
#include "navigator/Navigator.h"
#include "navigator/OverLap.h"
#include "platform/CodePage.h"
#include "platform/DialogService.h"
#include "platform/Fonts.h"
#include "platform/Help.h"
#include "platform/Settings.h"
#include "properties/NoteProp.h"
#include "properties/PropertyForm.h"
#include "properties/RelationFrm.h"
#include "search/ExpDataFrm.h"
#include "search/SearchForm.h"
#include "sheets/QivToExcel.h"
#include "sheets/SheetForm.h"
#include "sheets/SheetPrint.h"
#include "shell/About.h"
#include "shell/Artwork.h"
#include "shell/EditKeys.h"
#include "shell/QivStart.h"
#include "shell/SaveLoadFrm.h"
#include "shell/adpMRU.h"
#include "widgets/DragObjects.h"
#include "widgets/NavIcons.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QShortcut>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <utility>

// Empty until a font is chosen in this run: NewNoteFontName then falls back on the stored setting,
// and StoreSettings leaves both stored font values as they are.
QString TQivMain::DefaultNoteFontName;
int TQivMain::DefaultNoteFontSize = 0;

namespace {

const QString NonameFile = QStringLiteral("Noname.brx");
const QString TitlePrefix = QStringLiteral("Brix - ");

/**
 * Shows text in an editable box, on its entry when it has one: a box whose text differs from
 * its current entry reports the entry of that text as chosen when the focus merely leaves it.
 */
void showBoxText(QComboBox *box, const QString &text)
{
    const int index = box->findText(text);
    // findText wants the whole text in the same case and gives -1 when no entry matches; the text
    // is then shown without an entry behind it.
    if (index >= 0)
        box->setCurrentIndex(index);
    else
        box->setEditText(text);
}

} // namespace

// --- TProgressBarIndicator -------------------------------------------------------------------

TProgressBarIndicator::TProgressBarIndicator(QProgressBar *bar)
    : m_bar(bar)
{ }

// With a null bar this and the two setters below do nothing, so progress can be reported where no
// bar is shown.
void TProgressBarIndicator::SetMinimum(int value)
{
    if (m_bar)
        m_bar->setMinimum(value);
}

void TProgressBarIndicator::SetMaximum(int value)
{
    if (m_bar)
        m_bar->setMaximum(value);
}

void TProgressBarIndicator::SetPosition(int value)
{
    if (m_bar) {
        m_bar->setValue(value);
        m_bar->repaint(); // the load runs without the event loop
    }
}

// --- construction ----------------------------------------------------------------------------

TQivMain::TQivMain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("QivMain"));
    setProperty("helpPage", QStringLiteral("html/mainwindow.htm"));
    // Before any window names a Windows face.
    Fonts::InstallSubstitutes();
    m_mdi = new QMdiArea(this);
    m_projects = new TProjectManager(*this, this, this, this);
    ShowProjectName(NonameFile);
    // The slot uses the undo and redo actions that CreateActions makes further down, so nothing
    // before that call may change the history.
    connect(m_projects, &TProjectManager::HistoryChanged, this, &TQivMain::UpdateUndoCommands);

    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);

    // Appended in number order, so that an image's index in IL_Nav equals its NavIcons number.
    for (int i = 0; i < NavIcons::Count; ++i)
        IL_Nav << NavIcons::Image(i);
    // The order of these three is fixed: the menus and bars take the action pointers made here,
    // and a pointer not yet set would be added in their place.
    CreateActions();
    CreateMenus();
    CreateToolBars();
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &TQivMain::ActiveChildChanged);
    // An MDI area keeps its subwindows as children of its viewport, so the viewport's child events
    // tell eventFilter that a window came or went.
    m_mdi->viewport()->installEventFilter(this);

    // MI_Reopen is made by CreateMenus, so this has to come after it.
    m_projects->SetRecentMenu(MI_Reopen);
    // These three members point at objects fetched from the manager. They are not freed here; the
    // destructor just clears adpMRU1 before it deletes the manager.
    adpMRU1 = m_projects->RecentList();
    trAutoSave = m_projects->AutoSaveTimer();
    trAutoSaveBackup = m_projects->BackupTimer();
    // While a text field has the focus, the undo keys act on its own text.
    m_editKeys = new TEditKeys(this);
    // On the application, not on this window: the filter has to see a key before the widget with
    // the focus and before the menu shortcuts do.
    qApp->installEventFilter(m_editKeys);

    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // The default context needs this window to be the active one; the application context also
    // answers F1 while a search window, for example, is in front.
    help->setContext(Qt::ApplicationShortcut);
    connect(help, &QShortcut::activated, this, &TQivMain::HelpForFocus);

    // Sets the first enabled states. Later changes arrive through subwindow activation, the
    // viewport's child events and HistoryChanged.
    UpdateCommands();
    UpdateUndoCommands();
}

TQivMain::~TQivMain()
{
    // Taken off first, so that no key runs through the filter while the windows are being torn
    // down.
    qApp->removeEventFilter(m_editKeys);
    // The host is one static pointer for all property windows. It is cleared just when it still
    // names this window, so that a host registered since then is left alone.
    if (TPropertyFrm::Host() == this) {
        TPropertyFrm::SetHost(nullptr);
        // An empty function replaces the refresh callback, so that a property window cannot call
        // into a main window that is gone.
        TNotePrp::SetRefreshNavigators({});
    }
    delete m_newNoteWindow;
    // The child windows refer to the project's items: they go before the project does.
    for (QMdiSubWindow *child : m_mdi->subWindowList())
        delete child;
    // The loop above destroyed the navigator together with its MDI frame, so the pointer must not
    // be used from here on.
    m_navigator = nullptr;
    adpMRU1 = nullptr;
    // Deleted by hand while this window is still whole: the manager was constructed with it as its
    // partner, and the base class destructor would come too late for calls back.
    delete m_projects;
    m_projects = nullptr;
}

// Creates the windows that RelationTypes, ShowAbout, ShowOverlap and ExportToExcel work with; each
// of those slots returns at once when its window is null. StartUp expects the navigator to exist
// already if it is to show the loaded project.
void TQivMain::CreateProgramWindows()
{
    // Same order as the program has always created them; later windows join here.
    m_relations = new TRelationForm(this);
    m_about = new Tfrm_about(this);
    m_saveLoadFrm = new TSaveLoadFrm(this); // kept hidden; every save shows its own
    auto *autoSave = new TfrmAutoSave(m_projects, this);
    autoSave->setProperty("helpPage", QStringLiteral("html/autosaveandautobackup.htm"));
    m_projects->SetAutoSaveForm(autoSave);
    // Registered before the navigator with its property panel is built; the destructor withdraws
    // it.
    TPropertyFrm::SetHost(this);
    InstallPropertyWindows();
    m_exportWindow = new TExpDataFrm(this); // shown by the search windows' "E&xport results"
    // The navigator is shown at once, as an MDI child.
    m_navigator = new TNavForm(this);
    m_navigator->setProperty("helpPage", QStringLiteral("html/showhideproperties.htm"));
    // System menu and maximise, no minimise; the close button stays with the system menu, and
    // the navigator refuses to close.
    m_mdi
        ->addSubWindow(m_navigator,
            Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
        ->show();
    PlaceNavigator();
    m_navigator->SetProject(Project());
    m_excel = std::make_unique<TQivToExcl>();
    // The navigator and the Excel exporter exist from here on, so New Sheet, Overlap and Export to
    // Excel become available.
    UpdateCommands();
}

// Makes a separate action for a command's menu item and for its tool button. They share a slot but
// not their state, so code that enables or disables a command has to set both, as UpdateCommands
// does for New Sheet.
void TQivMain::CreateActions()
{
    // The slot parameter is a pointer to a member function of this window. The window is the
    // action's parent and so owns it; the returned pointer is just for reaching it.
    auto action = [this](const QString &text, Artwork::Tool icon, auto slot) {
        auto *a = new QAction(Artwork::ToolIcon(icon), text, this);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    auto plain = [this](const QString &text, auto slot) {
        auto *a = new QAction(text, this);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    using T = Artwork::Tool;

    MI_New = plain(QStringLiteral("&New"), &TQivMain::TB_NewClick);
    MI_Open = plain(QStringLiteral("&Open..."), &TQivMain::TB_OpenClick);
    MI_Save = plain(QStringLiteral("&Save..."), &TQivMain::TB_SaveClick);
    MI_Save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    MI_FileSaveAs = plain(QStringLiteral("Save &As..."), &TQivMain::MI_FileSaveAsClick);
    MI_AutoSave = plain(QStringLiteral("A&uto Save..."), &TQivMain::ShowAutoSave);
    MI_ExportToExcel = plain(QStringLiteral("&Export to Excel"), &TQivMain::ExportToExcel);
    MI_ExportToExcel->setObjectName(QStringLiteral("MI_ExportToExcel"));
    MI_ExportSheet = plain(QStringLiteral("Export Sheet..."), &TQivMain::ExportSheet);
    MI_ExportSheet->setObjectName(QStringLiteral("MI_ExportSheet"));
    MI_ImportCanvas = plain(QStringLiteral("Import Canvas..."), &TQivMain::ImportCanvas);
    MI_ImportCanvas->setObjectName(QStringLiteral("MI_ImportCanvas"));
    MI_Print = plain(QStringLiteral("&Print..."), &TQivMain::Print);
    MI_Print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    MI_Exit = plain(QStringLiteral("E&xit"), &TQivMain::Exit);

    // The key sequences are the project's; a focused text field takes them first (TEditKeys).
    MI_Undo = plain(QStringLiteral("&Undo"), &TQivMain::Undo);
    MI_Undo->setObjectName(QStringLiteral("MI_Undo"));
    MI_Undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    MI_Redo = plain(QStringLiteral("&Redo"), &TQivMain::Redo);
    MI_Redo->setObjectName(QStringLiteral("MI_Redo"));
    // The menu shows the first sequence of the list, Ctrl+Y; the second one works without being
    // shown.
    MI_Redo->setShortcuts(
        { QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) });
    MI_NewNote = plain(QStringLiteral("New &Note..."), &TQivMain::NewNote);
    MI_NewNote->setObjectName(QStringLiteral("MI_NewNote"));
    MI_NewNote->setShortcut(QKeySequence(Qt::Key_Insert));
    MI_NewSheet = plain(QStringLiteral("New &Sheet..."), &TQivMain::NewSheet);
    MI_NewSheet->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Insert));

    // Each search command opens a further search window on its page, the focus in its first field.
    auto search = [this](const QString &text, int page, const char *name) {
        auto *a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        // The page is captured by value, as the lambda runs long after this helper has returned.
        // The new window that Search returns is not needed here.
        connect(a, &QAction::triggered, this, [this, page] { Search(page, true); });
        return a;
    };
    // The numbers are page indexes handed to SelectPage: 0 global, 1 notes, 2 sheets, 3
    // attachments. They have to follow the page order of the search window.
    MI_SearchGlobal = search(QStringLiteral("&Global..."), 0, "MI_SearchGlobal");
    MI_SearchGlobal->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    MI_SearchNotes = search(QStringLiteral("&Notes..."), 1, "MI_SearchNotes");
    MI_SearchNotes->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    // Shows Ctrl+S without owning it, so that Ctrl+S always saves.
    MI_SearchSheets = search(QStringLiteral("&Sheets...\tCtrl+S"), 2, "MI_SearchSheets");
    MI_SearchAttachments = search(QStringLiteral("&Attachments..."), 3, "MI_SearchAttachments");
    MI_SearchAttachments->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    MI_Overlap = plain(QStringLiteral("&Overlap"), &TQivMain::ShowOverlap);
    MI_Overlap->setObjectName(QStringLiteral("MI_Overlap"));
    MI_Overlap->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));

    MI_ZoomIn = plain(QStringLiteral("Zoom &In"), &TQivMain::ZoomIn);
    MI_ZoomIn->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    MI_ZoomOut = plain(QStringLiteral("Zoom &Out"), &TQivMain::ZoomOut);
    MI_ZoomOut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    MI_Relations = plain(QStringLiteral("&Relation types..."), &TQivMain::RelationTypes);
    MI_Relations->setObjectName(QStringLiteral("MI_Relations"));
    MI_Relations->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));

    MI_Cascade = plain(QStringLiteral("&Cascade"), &TQivMain::Cascade);
    MI_Tile = plain(QStringLiteral("&Tile"), &TQivMain::Tile);
    MI_FitToScreen = plain(QStringLiteral("&Fit to screen"), &TQivMain::FitToScreen);
    MI_Contents = plain(QStringLiteral("&Contents"), &TQivMain::HelpContents);
    MI_About = plain(QStringLiteral("&About"), &TQivMain::ShowAbout);

    // The tool buttons get icons, and their texts serve as tool tips. They carry no shortcuts,
    // because a sequence held by two enabled actions is ambiguous and triggers neither.
    TB_new = action(QStringLiteral("New Project"), T::New, &TQivMain::TB_NewClick);
    TB_Open = action(QStringLiteral("Open Project"), T::Open, &TQivMain::TB_OpenClick);
    TB_Save = action(QStringLiteral("Save Project"), T::Save, &TQivMain::TB_SaveClick);
    TB_Print = action(QStringLiteral("Print the active sheet"), T::Print, &TQivMain::Print);
    TB_Exit = action(QStringLiteral("Exit Qiv"), T::Exit, &TQivMain::Exit);
    tbImport = action(QStringLiteral("Import file"), T::Import, &TQivMain::tbImportClick);
    tbAutoSave = action(QStringLiteral("Auto save"), T::AutoSave, &TQivMain::ShowAutoSave);
    // The notes page, without moving the focus.
    TB_Search = new QAction(Artwork::ToolIcon(T::Search), QStringLiteral("Search"), this);
    TB_Search->setObjectName(QStringLiteral("TB_Search"));
    connect(TB_Search, &QAction::triggered, this, [this] { Search(1, false); });
    TB_Tile = action(QStringLiteral("Tile windows"), T::Tile, &TQivMain::Tile);
    TB_Cascade = action(QStringLiteral("Cascade windows"), T::Cascade, &TQivMain::Cascade);
    TB_FitToScreen
        = action(QStringLiteral("Fit to screen"), T::FitToScreen, &TQivMain::FitToScreen);
    TB_Relations = action(QStringLiteral("Relation types"), T::Relations, &TQivMain::RelationTypes);
    TB_Relations->setObjectName(QStringLiteral("TB_Relations"));
    TB_NewNote = action(QStringLiteral("New Note"), T::NewNote, &TQivMain::NewNote);
    TB_NewSheet = action(QStringLiteral("New Sheet"), T::NewSheet, &TQivMain::NewSheet);
    TB_ZoomIn = action(QStringLiteral("Open Sheet zoom in"), T::ZoomIn, &TQivMain::ZoomIn);
    TB_ZoomOut = action(QStringLiteral("Open Sheet zoom out"), T::ZoomOut, &TQivMain::ZoomOut);
    ToolButton15 = action(QStringLiteral("Helpfile"), T::Help, &TQivMain::HelpContents);
    // Without shortcuts of their own: the menu items carry the keys.
    TB_Undo = action(QStringLiteral("Undo"), T::Undo, &TQivMain::Undo);
    TB_Undo->setObjectName(QStringLiteral("TB_Undo"));
    TB_Redo = action(QStringLiteral("Redo"), T::Redo, &TQivMain::Redo);
    TB_Redo->setObjectName(QStringLiteral("TB_Redo"));

    // Every command carries its member's name, so tests and tools find it by name.
    const std::pair<QAction *, const char *> named[] = {
        { MI_New, "MI_New" },
        { MI_Open, "MI_Open" },
        { MI_Save, "MI_Save" },
        { MI_FileSaveAs, "MI_FileSaveAs" },
        { MI_AutoSave, "MI_AutoSave" },
        { MI_ExportToExcel, "MI_ExportToExcel" },
        { MI_Print, "MI_Print" },
        { MI_Exit, "MI_Exit" },
        { MI_NewSheet, "MI_NewSheet" },
        { MI_SearchGlobal, "MI_SearchGlobal" },
        { MI_SearchNotes, "MI_SearchNotes" },
        { MI_SearchSheets, "MI_SearchSheets" },
        { MI_SearchAttachments, "MI_SearchAttachments" },
        { MI_Overlap, "MI_Overlap" },
        { MI_ZoomIn, "MI_ZoomIn" },
        { MI_ZoomOut, "MI_ZoomOut" },
        { MI_Relations, "MI_Relations" },
        { MI_Cascade, "MI_Cascade" },
        { MI_Tile, "MI_Tile" },
        { MI_FitToScreen, "MI_FitToScreen" },
        { MI_Contents, "MI_Contents" },
        { MI_About, "MI_About" },
        { TB_new, "TB_new" },
        { TB_Open, "TB_Open" },
        { TB_Save, "TB_Save" },
        { TB_Print, "TB_Print" },
        { TB_Exit, "TB_Exit" },
        { tbImport, "tbImport" },
        { tbAutoSave, "tbAutoSave" },
        { TB_Search, "TB_Search" },
        { TB_Tile, "TB_Tile" },
        { TB_Cascade, "TB_Cascade" },
        { TB_FitToScreen, "TB_FitToScreen" },
        { TB_Relations, "TB_Relations" },
        { TB_NewNote, "TB_NewNote" },
        { TB_NewSheet, "TB_NewSheet" },
        { TB_ZoomIn, "TB_ZoomIn" },
        { TB_ZoomOut, "TB_ZoomOut" },
        { ToolButton15, "ToolButton15" },
    };
    // A command missing from this table must get its name where it is made, as MI_Undo, TB_Undo,
    // MI_NewNote and MI_ImportCanvas do. Some entries are named in both places; the two names have
    // to agree.
    for (const auto &[a, name] : named)
        a->setObjectName(QLatin1String(name));
}

void TQivMain::CreateMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(MI_New);
    file->addAction(MI_Open);
    // Left empty here; the constructor hands this submenu to the project manager for the recent
    // files.
    MI_Reopen = file->addMenu(QStringLiteral("&Reopen..."));
    MI_Reopen->setObjectName(QStringLiteral("MI_Reopen"));
    file->addSeparator();
    file->addAction(MI_Save);
    file->addAction(MI_FileSaveAs);
    file->addAction(MI_AutoSave);
    file->addAction(MI_ExportToExcel);
    file->addAction(MI_ExportSheet);
    file->addAction(MI_ImportCanvas);
    file->addSeparator();
    file->addAction(MI_Print);
    file->addSeparator();
    file->addAction(MI_Exit);

    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->addAction(MI_Undo);
    edit->addAction(MI_Redo);
    edit->addSeparator();
    edit->addAction(MI_NewNote);
    edit->addAction(MI_NewSheet);

    QMenu *search = menuBar()->addMenu(QStringLiteral("&Search"));
    search->addAction(MI_SearchGlobal);
    search->addAction(MI_SearchNotes);
    search->addAction(MI_SearchSheets);
    search->addAction(MI_SearchAttachments);
    search->addAction(MI_Overlap);

    QMenu *view = menuBar()->addMenu(QStringLiteral("&View"));
    view->addAction(MI_ZoomIn);
    view->addAction(MI_ZoomOut);
    view->addSeparator();
    view->addAction(MI_Relations);

    MI_Window = menuBar()->addMenu(QStringLiteral("&Window"));
    MI_Window->setObjectName(QStringLiteral("MI_Window"));
    // Building the list again at each opening keeps captions, numbers and the check mark current,
    // without following every change of the windows.
    connect(MI_Window, &QMenu::aboutToShow, this, &TQivMain::BuildWindowList);
    // A first filling, so that the menu has entries before it is opened for the first time.
    BuildWindowList();

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(MI_Contents);
    help->addSeparator();
    help->addAction(MI_About);
}

void TQivMain::BuildWindowList()
{
    // clear() deletes the actions the menu itself owns, which are the old window entries and the
    // separator. Cascade, Tile and Fit to screen belong to the main window, survive it and are
    // added again.
    MI_Window->clear();
    MI_Window->addAction(MI_Cascade);
    MI_Window->addAction(MI_Tile);
    MI_Window->addAction(MI_FitToScreen);
    const QList<QMdiSubWindow *> children = m_mdi->subWindowList();
    if (!children.isEmpty())
        MI_Window->addSeparator();
    for (qsizetype i = 0; i < children.size(); ++i) {
        QMdiSubWindow *child = children[i];
        // The navigator has no caption of its own; the list names it.
        QString caption = qobject_cast<TNavForm *>(child->widget()) ? QStringLiteral("Navigator")
                                                                    : child->windowTitle();
        // A single ampersand would mark an access key and vanish: "R&D" has to be passed as "R&&D"
        // to show as "R&D".
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The digit after the ampersand is the access key, so a third window called Plan reads "3
        // Plan" and answers to 3. The caption is filled in last, so a percent sign with a digit in
        // it is not taken for a place to fill.
        QAction *entry = MI_Window->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(caption));
        entry->setCheckable(true);
        entry->setChecked(child == m_mdi->activeSubWindow());
        // The window may close while its entry still exists. The QPointer is then null and
        // choosing the entry does nothing.
        connect(entry, &QAction::triggered, this, [this, child = QPointer(child)] {
            if (child)
                m_mdi->setActiveSubWindow(child);
        });
    }
}

void TQivMain::CreateToolBars()
{
    FileBar = addToolBar(QStringLiteral("File"));
    FileBar->addAction(TB_new);
    FileBar->addAction(TB_Open);
    FileBar->addAction(TB_Save);
    FileBar->addSeparator();
    FileBar->addAction(TB_Print);
    FileBar->addSeparator();
    FileBar->addAction(TB_Exit);
    FileBar->addSeparator();
    FileBar->addAction(tbImport);
    FileBar->addAction(tbAutoSave);
    FileBar->addSeparator();
    FileBar->addAction(TB_Undo);
    FileBar->addAction(TB_Redo);

    MiscBar = addToolBar(QStringLiteral("Miscellaneous"));
    MiscBar->addAction(TB_Search);
    MiscBar->addSeparator();
    MiscBar->addAction(TB_Tile);
    MiscBar->addAction(TB_Cascade);
    MiscBar->addAction(TB_FitToScreen);
    MiscBar->addSeparator();
    MiscBar->addAction(TB_Relations);
    MiscBar->addAction(TB_NewNote);
    MiscBar->addAction(TB_NewSheet);

    NewNoteBar = addToolBar(QStringLiteral("New note"));
    PN_NewNote = new QWidget(NewNoteBar);
    PN_NewNote->setObjectName(QStringLiteral("PN_NewNote"));
    PN_NewNote->setToolTip(QStringLiteral("Drag and Drop On Sheet"));
    auto *blockImage = new QLabel(PN_NewNote);
    blockImage->setObjectName(QStringLiteral("BlockImage"));
    blockImage->setPixmap(Artwork::ToolIcon(Artwork::Tool::NoteStack).pixmap(16, 16));
    blockImage->setToolTip(QStringLiteral("Stack of Notes (to drag from)"));
    // A layout with narrow side margins keeps the picture inside the panel, leaving a strip at
    // each side that belongs to the panel itself and can be dragged too.
    auto *stackLayout = new QHBoxLayout(PN_NewNote);
    stackLayout->setContentsMargins(4, 0, 4, 0);
    stackLayout->addWidget(blockImage);
    // Dragging from the panel or its picture carries a new note to a sheet window.
    PN_NewNote->installEventFilter(this);
    // Mouse events go to the widget under the pointer, which over the picture is the label, so a
    // filter on the panel alone would miss a drag begun there.
    blockImage->installEventFilter(this);
    PN_NewNote->setCursor(Qt::OpenHandCursor);
    NewNoteBar->addWidget(PN_NewNote);

    ViewBar = addToolBar(QStringLiteral("View"));
    // The four bars make one fixed row, with no handles to take its room.
    for (QToolBar *bar : { FileBar, MiscBar, NewNoteBar, ViewBar })
        bar->setMovable(false);
    cmbFont = new QComboBox(ViewBar);
    cmbFont->setObjectName(QStringLiteral("cmbFont"));
    cmbFont->setEditable(true);
    cmbFont->addItems(QFontDatabase::families());
    cmbFont->setMaxVisibleItems(20);
    // The face new notes get, as it is really drawn: "MS Sans Serif" is not installed here.
    showBoxText(cmbFont, NewNoteFontName());
    cmbFont->setToolTip(QStringLiteral("Default new Note font"));
    // As wide as a usual face's name, not the longest installed one: the zoom box stays in the
    // tool bar row of a window of the first start's size.
    cmbFont->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbFont->setMinimumContentsLength(9);
    cmbFontSize = new QComboBox(ViewBar);
    cmbFontSize->setObjectName(QStringLiteral("cmbFontSize"));
    cmbFontSize->setEditable(true);
    // Offers 6 to 12. The box is editable, so other sizes can be typed, and FontBoxChange checks
    // what was entered.
    for (int size = 6; size <= 12; ++size)
        cmbFontSize->addItem(QString::number(size));
    // This merely shows 8. DefaultNoteFontSize keeps its value until FontBoxChange runs.
    showBoxText(cmbFontSize, QStringLiteral("8"));
    cmbFontSize->setToolTip(QStringLiteral("Default new Note font size"));
    // A change counts when it is chosen or confirmed, not at every keystroke of a half-typed name,
    // nor when the focus merely passes through a box: that would store the shown font as chosen.
    for (QComboBox *box : { cmbFont, cmbFontSize }) {
        // activated comes from a user's choice and not from setCurrentIndex, so showBoxText can
        // correct a box without starting another change.
        connect(box, &QComboBox::activated, this, &TQivMain::FontBoxChange);
        connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, box] {
            // Typing sets the modified flag and setting the text from code clears it, so it tells
            // an edited name from a focus that just passed through.
            if (!box->lineEdit()->isModified())
                return;
            // Cleared before the call: FontBoxChange may open an error dialog, which takes the
            // focus and makes the field report editingFinished once more. The second report then
            // stops at the test above.
            box->lineEdit()->setModified(false);
            FontBoxChange();
        });
    }
    ViewBar->addWidget(cmbFont);
    ViewBar->addWidget(cmbFontSize);
    ViewBar->addAction(TB_ZoomIn);
    ViewBar->addAction(TB_ZoomOut);
    CB_Zoom = new QComboBox(ViewBar);
    CB_Zoom->setObjectName(QStringLiteral("CB_Zoom"));
    // Both the order and the form of these entries are relied on: StartUp selects index 1 for
    // 100%, and CB_ZoomChange cuts off the last character to get the number.
    CB_Zoom->addItems({ QStringLiteral("200%"), QStringLiteral("100%"), QStringLiteral("80%"),
        QStringLiteral("60%"), QStringLiteral("40%"), QStringLiteral("20%") });
    CB_Zoom->setToolTip(QStringLiteral("Open Sheet zoom %"));
    // As activated ignores changes made by code, SelectZoomEntry and ShowUnlistedZoom can follow a
    // sheet's zoom without setting that zoom again.
    connect(CB_Zoom, &QComboBox::activated, this, &TQivMain::CB_ZoomChange);
    ViewBar->addWidget(CB_Zoom);
    ViewBar->addAction(ToolButton15);
}

// Works out the states afresh from the windows that exist now, so it may be called at any time
// after CreateActions and any number of times.
void TQivMain::UpdateCommands()
{
    // New Sheet and Overlap are the navigator's commands; the others of later windows stay
    // disabled above.
    const bool navigator = !Navigators().isEmpty();
    MI_NewSheet->setEnabled(navigator);
    TB_NewSheet->setEnabled(navigator);
    // ShowOverlap needs the very navigator in m_navigator, while New Sheet takes the first one
    // found in the MDI area; hence the extra condition.
    MI_Overlap->setEnabled(navigator && m_navigator);
    MI_ExportToExcel->setEnabled(m_excel != nullptr);
    // Depends on which child is active, which is why ActiveChildChanged calls this method as well.
    MI_ExportSheet->setEnabled(ActiveSheetWindow() != nullptr);
}

// --- services --------------------------------------------------------------------------------

QList<TNavForm *> TQivMain::Navigators() const
{
    QList<TNavForm *> result;
    for (QMdiSubWindow *child : m_mdi->subWindowList()) {
        // A subwindow without a widget gives null here, and qobject_cast passes null on, so such a
        // child is skipped.
        if (auto *navigator = qobject_cast<TNavForm *>(child->widget()))
            result << navigator;
    }
    return result;
}

QList<TDrawSheet *> TQivMain::SheetWindows() const
{
    QList<TDrawSheet *> result;
    for (QMdiSubWindow *child : m_mdi->subWindowList()) {
        if (auto *sheet = qobject_cast<TDrawSheet *>(child->widget()))
            result << sheet;
    }
    return result;
}

TDrawSheet *TQivMain::ActiveSheetWindow() const
{
    return TDrawSheet::ActiveWindow(*m_mdi);
}

// The first parameter is not used: the sheet always opens in this window's MDI area. The result is
// the sheet window's parent, the MDI frame, and not the sheet window itself.
QWidget *TQivMain::OpenSheetWindow(QWidget *, TContainer *project, TSheetItem *sheet)
{
    // The MDI area owns the child; it goes when closed.
    return TDrawSheet::OpenInArea(*m_mdi, this, project, sheet)->parentWidget();
}

// Stops painting in the area and its children, while they can still be moved, opened and closed.
// The calls do not nest: one call with false turns painting on again, however many asked for
// suspension.
void TQivMain::SetDrawingSuspended(bool suspended)
{
    m_mdi->setUpdatesEnabled(!suspended);
}

// Gives the MDI frames, not the navigator or sheet widgets inside them; BringToFront accepts
// either.
QList<QWidget *> TQivMain::MdiChildren()
{
    QList<QWidget *> children;
    for (QMdiSubWindow *child : m_mdi->subWindowList())
        children << child;
    return children;
}

void TQivMain::BringToFront(QWidget *child)
{
    // Starts with the widget itself and climbs through its parents, so a frame, the window in it
    // or a field deep inside that window all lead to the same MDI child. Without a frame on the
    // way nothing happens.
    for (QWidget *w = child; w; w = w->parentWidget()) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w)) {
            // Restores a minimised child, without which activating it would not show its contents.
            // It also takes a maximised child back to its normal size.
            sub->showNormal();
            m_mdi->setActiveSubWindow(sub);
            return;
        }
    }
}

// close() instead of delete lets each sheet window handle its own close event. The list is a copy,
// so windows may go while the loop runs; the navigators stay open.
void TQivMain::CloseSheetWindows()
{
    for (QMdiSubWindow *child : m_mdi->subWindowList()) {
        if (qobject_cast<TDrawSheet *>(child->widget()))
            child->close();
    }
}

int TQivMain::MainClientHeight()
{
    // Below the menu bar, the tool bar row included, as the windows' placement rules count it.
    return height() - (menuBar() ? menuBar()->height() : 0);
}

// The bars stand in one row, so the height of the first one stands for the row.
int TQivMain::MainToolBarHeight()
{
    return FileBar ? FileBar->height() : 0;
}

// An index outside the list is ignored, so -1 does not clear the box; ShowUnlistedZoom is the way
// to show a zoom without an entry.
void TQivMain::SelectZoomEntry(int index)
{
    if (index >= 0 && index < CB_Zoom->count())
        CB_Zoom->setCurrentIndex(index);
}

// A box with no current entry displays its placeholder, so a zoom of 75 appears as "75%" although
// the list has no such entry.
void TQivMain::ShowUnlistedZoom(int32_t zoom)
{
    // No entry is selected, so choosing any entry afterwards is a change the box reports.
    CB_Zoom->setPlaceholderText(QString::number(zoom) + QLatin1Char('%'));
    CB_Zoom->setCurrentIndex(-1);
}

void TQivMain::ActiveChildChanged()
{
    UpdateCommands();
    // When no sheet window is active the zoom box keeps what it last showed.
    if (TDrawSheet *sheet = ActiveSheetWindow())
        sheet->SyncZoomCombo();
}

// Climbs the chain of QObject parents, so a button or page deep inside one of these windows counts
// as the window. A null source gives false.
bool TQivMain::IsNavigatorOrPropertyWindow(const QObject *sourceForm) const
{
    for (const QObject *o = sourceForm; o; o = o->parent()) {
        if (qobject_cast<const TNavForm *>(o) || qobject_cast<const TPropertyFrm *>(o))
            return true;
    }
    return false;
}

// Passes false for syncSheets, so the trees are brought up to date without repainting the sheets;
// SyncSheetWindows is the separate step for those.
void TQivMain::RefreshNavigators(TPoolItem *item)
{
    for (TNavForm *navigator : Navigators())
        navigator->Refresh(item, false);
}

void TQivMain::SyncSheetWindows()
{
    TDrawSheet::SyncWindows(*m_mdi, *Project());
}

bool TQivMain::SheetExists(const TSheetItem *sheet) const
{
    return sheet && Project()->ContainsSheet(sheet);
}

// Each call opens a further window, so several searches can stand side by side. The project is set
// and the window placed before it is shown, so it does not appear empty or jump.
TfrmSearch *TQivMain::Search(int page, bool focusFirstField)
{
    auto *window = new TfrmSearch(this, this);
    window->SetProject(Project());
    window->PlaceWindow();
    window->show();
    window->SelectPage(page);
    // The focus can be given only once the window is visible and its page selected, otherwise it
    // would go to a field of another page.
    if (focusFirstField) {
        window->activateWindow();
        window->FocusFirstField();
    }
    return window;
}

// Compares by the sheet's item, so it tells whether a window for exactly this object exists in the
// area.
bool TQivMain::IsSheetOpen(const TSheetItem *sheet)
{
    return TDrawSheet::WindowOf(*m_mdi, sheet) != nullptr;
}

void TQivMain::RefreshAggregationNotes()
{
    Project()->Edits().RefreshAggregationNotes();
}

void TQivMain::CommitNavigatorPage()
{
    for (TNavForm *navigator : Navigators())
        navigator->CommitProperties();
}

// Puts the navigator at the left and all other children on top of each other in the space to its
// right. Without a navigator they start at the left edge.
void TQivMain::FitToScreen()
{
    QMdiSubWindow *navigatorChild = nullptr;
    TNavForm *navigator = nullptr;
    for (QMdiSubWindow *child : m_mdi->subWindowList()) {
        // The cast is assigned inside the condition: navigator is set when the loop breaks and
        // null when it runs out, and navigatorChild is set along with it, so testing one of them
        // covers both.
        if ((navigator = qobject_cast<TNavForm *>(child->widget()))) {
            navigatorChild = child;
            break;
        }
    }
    const QSize client = m_mdi->viewport()->size();
    int navigatorWidth = 0;
    int height = client.height() - 4;
    if (navigatorChild) {
        navigatorChild->showNormal();
        navigatorChild->move(0, 0);
        // The property panel is opened before the sizing and closed again after it, so that the
        // tree's width is set while both parts are laid out. The toggle is guarded each time, as a
        // blind call would do the opposite in the other state.
        if (!navigator->PropertiesShown())
            navigator->btn_togglepropClick();
        // The tool bar row lies outside the MDI area here, so its height is already taken off.
        navigatorChild->resize(client.width() - 181, height);
        navigator->SetTreePanelWidth(240);
        if (navigator->PropertiesShown())
            navigator->btn_togglepropClick();
        // Read back instead of computed, since closing the property panel or a minimum size may
        // have changed the frame. The others then begin exactly where it ends.
        navigatorWidth = navigatorChild->width();
        height = navigatorChild->height();
    }
    for (QMdiSubWindow *child : m_mdi->subWindowList()) {
        if (child == navigatorChild)
            continue;
        child->showNormal();
        // With an area 1200 wide and a navigator that ended up 250 wide, each of the others starts
        // at 250 and gets 1200 - 250 - 4 = 946 pixels.
        child->setGeometry(navigatorWidth, 0, client.width() - navigatorWidth - 4, height);
    }
}

// The text comes in the model's byte encoding and has to go through CodePage, as does
// ShowErrorMessage's; Qt's own conversion would read it as UTF-8.
void TQivMain::ShowMessage(const std::string &text)
{
    DialogService::instance().message(
        this, DialogService::Icon::None, DialogService::Buttons::Ok, CodePage::toQString(text));
}

void TQivMain::ShowErrorMessage(const std::string &text)
{
    DialogService::error(this, CodePage::toQString(text));
}

// --- window commands -------------------------------------------------------------------------

void TQivMain::ZoomIn()
{
    if (TDrawSheet *sheet = ActiveSheetWindow())
        sheet->ZoomIn();
}

void TQivMain::ZoomOut()
{
    if (TDrawSheet *sheet = ActiveSheetWindow())
        sheet->ZoomOut();
}

// "80%" loses its last character and becomes 80. With no entry selected the text is empty, the
// conversion fails and the sheet keeps its zoom.
void TQivMain::CB_ZoomChange()
{
    QString text = CB_Zoom->currentText();
    text.chop(1);
    bool ok = false;
    const int percent = text.toInt(&ok);
    if (!ok)
        return;
    if (TDrawSheet *sheet = ActiveSheetWindow())
        sheet->SetZoom(percent);
}

void TQivMain::Tile()
{
    m_mdi->tileSubWindows();
}

void TQivMain::Cascade()
{
    // The area's own cascade shrinks every window to its smallest size. Here each window keeps
    // three quarters of the area, one title bar lower and to the right of the one behind it,
    // starting again at the corner where the next step would run past the area.
    QList<QMdiSubWindow *> windows;
    // Stacking order runs from the bottom window to the top one. The front window is therefore
    // placed and raised last and stays in front.
    for (QMdiSubWindow *child : m_mdi->subWindowList(QMdiArea::StackingOrder)) {
        // Hidden and minimised windows are left out, so they neither use up a step nor get
        // restored.
        if (child->isVisible() && !child->isMinimized())
            windows << child;
    }
    if (windows.isEmpty())
        return;
    const QSize area = m_mdi->viewport()->size();
    // The step is the title bar's height plus 4, so each caption behind stays readable, and at
    // least 16 where a style reports a very low bar.
    const int step = std::max(16,
        windows.first()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.first())
            + 4);
    const QSize size((area * 3) / 4);
    const int room = std::min(area.width() - size.width(), area.height() - size.height());
    // With an area of 1000 x 800 and a title bar of 26, the step is 30 and the size 750 x 600. The
    // room is the smaller of 250 and 200, and 200 / 30 + 1 gives 7 places, at offsets 0 to 180;
    // the eighth window starts at 0 again. The value is at least 1, as it divides below.
    const int places = std::max(1, room / step + 1);
    for (qsizetype i = 0; i < windows.size(); ++i) {
        QMdiSubWindow *child = windows[i];
        // A maximised child has to return to its normal state first, or the geometry set next
        // would not fit the state it is in.
        if (child->isMaximized())
            child->showNormal();
        const int offset = static_cast<int>(i % places) * step;
        // A window whose minimum size is larger than three quarters of the area keeps that minimum
        // and may reach past the edge.
        child->setGeometry(QRect(QPoint(offset, offset), size.expandedTo(child->minimumSize())));
        child->raise();
    }
}

void TQivMain::Print()
{
    QPrinter printer;
    SheetPrint::PrintActiveSheet(this, ActiveSheetWindow(), printer);
}

void TQivMain::ExportSheet()
{
    if (TDrawSheet *window = ActiveSheetWindow())
        window->ExportSheet();
}

// Asks for a file, turns it into a sheet of the current project and opens that sheet. A cancelled
// dialog ends the command without a message.
void TQivMain::ImportCanvas()
{
    DialogService::FileRequest request;
    request.title = QStringLiteral("Import Canvas");
    request.filter = QStringLiteral("JSON Canvas|*.canvas|All Files|*");
    const std::optional<QString> path = DialogService::instance().openFile(this, request);
    if (!path)
        return;
    TSheetItem *sheet = nullptr;
    // A failed import arrives as an exception. It is reported with the file's name and the reason,
    // and the return keeps the code below from opening a window on a null sheet.
    try {
        sheet = CanvasExchange::importFile(*Project(), *path);
    } catch (const std::exception &e) {
        DialogService::error(this,
            QStringLiteral("The file %1 cannot be imported: %2")
                .arg(QFileInfo(*path).fileName(), QString::fromStdString(e.what())));
        return;
    }
    OpenSheetWindow(this, Project(), sheet);
    // Placed as the navigator places a sheet it opens: beside it, not as a small window in a
    // corner.
    FitToScreen();
    // Comes last, so that the newly opened window is among those synchronised.
    SyncSheetWindows();
}

// The command's work lies in the navigator; without one in the MDI area nothing happens, and
// UpdateCommands disables the command then.
void TQivMain::NewSheet()
{
    const QList<TNavForm *> navigators = Navigators();
    if (!navigators.isEmpty())
        navigators.first()->TB_NewSheetClick();
}

void TQivMain::RelationTypes()
{
    if (!m_relations)
        return;
    // Set at every opening, as the dialog outlives a project and may last have shown another one.
    m_relations->SetProject(Project());
    m_relations->exec();
}

// The font chosen in this run wins. Otherwise the stored "FontNaam" is read, and NoteFace turns it
// into the face to use, also when nothing is stored.
QString TQivMain::NewNoteFontName()
{
    if (!DefaultNoteFontName.isEmpty())
        return Fonts::UsedFamily(DefaultNoteFontName);
    return Fonts::NoteFace(Settings().readString(QStringLiteral("FontNaam")));
}

void TQivMain::FontBoxChange()
{
    // The name typed or chosen may be a face that is not installed: the one drawn counts.
    DefaultNoteFontName = Fonts::UsedFamily(cmbFont->currentText().trimmed());
    // Shows the face that counts, which may differ from the name typed. This does not call the
    // method again, since setting the box from code sends neither of the signals it is connected
    // to.
    showBoxText(cmbFont, DefaultNoteFontName);
    const QString sizeText = cmbFontSize->currentText();
    bool ok = false;
    const int size = sizeText.trimmed().toInt(&ok);
    // A size that is no integer leaves the earlier size in force; the font name has already been
    // taken at this point.
    if (!ok) {
        DialogService::error(
            this, QStringLiteral("'%1' is not a valid integer value").arg(sizeText));
        return;
    }
    DefaultNoteFontSize = size;
}

// The form is not modal and may already be open behind another window, so showing it is not
// enough: it is also raised and activated.
void TQivMain::ShowAutoSave()
{
    TfrmAutoSave *form = AutoSaveForm();
    if (!form)
        return;
    form->show();
    form->raise();
    form->activateWindow();
}

void TQivMain::ShowAbout()
{
    if (m_about)
        m_about->exec();
}

void TQivMain::ShowOverlap()
{
    if (!m_navigator)
        return;
    // The overlap window has to exist before OvlapLoop runs, so it is made and shown first.
    m_navigator->RecreateOverLp(this)->show();
    m_navigator->OvlapLoop();
}

void TQivMain::ExportToExcel()
{
    // The window title goes along as text, prefix included, for example "Brix - Noname.brx".
    if (m_excel)
        m_excel->Button1Click(this, *Project(), windowTitle());
}

void TQivMain::HelpContents()
{
    Help::openPage(QStringLiteral("index.htm"));
}

void TQivMain::HelpForFocus()
{
    Help::openPage(HelpPageFor(QApplication::focusWidget()));
}

QString TQivMain::HelpPageFor(const QWidget *widget) const
{
    // The nearest page wins: a note window's page inside the navigator names its own topic.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        // A widget without the property gives an invalid variant and so an empty string, and the
        // search goes on to its parent.
        const QString page = w->property("helpPage").toString();
        if (!page.isEmpty())
            return page;
    }
    // The main window's own page serves when no widget has the focus or the chain of parents ends
    // without a page.
    return property("helpPage").toString();
}

void TQivMain::Exit()
{
    // Stored before the close check, while all windows still exist. The values are therefore kept
    // even if the user then decides not to close.
    StoreSettings();
    close();
}

void TQivMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window gets a show event each time it is shown again, but the start-up may run just once.
    if (!m_startedUp) {
        m_startedUp = true;
        // After the show itself has been handled, as the start-up keeps the loop running.
        QTimer::singleShot(0, this, &TQivMain::StartUp);
    }
}

void TQivMain::closeEvent(QCloseEvent *event)
{
    // The close check sees what the New Note window holds.
    CommitNewNoteWindow();
    // A refusal has to leave everything usable, so it returns before the New Note window is closed
    // and before ProjectClosed: the recovery copy stays as long as the project is open.
    if (!ConfirmClose()) {
        event->ignore();
        return;
    }
    // It goes as a note window goes, leaving its place for the next one.
    if (m_newNoteWindow)
        m_newNoteWindow->close();
    m_projects->ProjectClosed(); // leaving with the project closed: its recovery copy goes
    event->accept();
}

// The caller takes over the object; in eventFilter setMimeData passes it on to the QDrag.
TDragNewNote *TQivMain::CreateNewNoteDrag() const
{
    return new TDragNewNote;
}

bool TQivMain::eventFilter(QObject *watched, QEvent *event)
{
    const bool mouseEvent
        = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove;
    if (mouseEvent && (watched == PN_NewNote || watched->parent() == PN_NewNote)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            // Kept in screen coordinates, so that the distance comes out right whether the panel
            // or the picture in it reports the events.
            m_dragStart = mouse->globalPosition().toPoint();
        } else if (event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton)
            && (mouse->globalPosition().toPoint() - m_dragStart).manhattanLength()
                >= QApplication::startDragDistance()) {
            // Begins once the pointer has moved far enough with the left button down: with a start
            // distance of 10, from (100, 100) to (106, 104) is 6 + 4 = 10 and suffices. A shorter
            // move counts as an unsteady click.
            auto *drag = new QDrag(PN_NewNote);
            drag->setMimeData(CreateNewNoteDrag());
            drag->setPixmap(Artwork::ToolIcon(Artwork::Tool::NoteStack).pixmap(16, 16));
            // Runs until the drop or its cancellation. Qt disposes of the QDrag afterwards, so it
            // is not deleted here.
            drag->exec(Qt::CopyAction);
            // The move has been used up by the drag, so the panel or picture does not get it as
            // well.
            return true;
        }
    }
    // A child window came or went: the navigator's commands follow it, once it is set up.
    if (watched == m_mdi->viewport()
        && (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved))
        QTimer::singleShot(0, this, &TQivMain::UpdateCommands);
    return QMainWindow::eventFilter(watched, event);
}

void TQivMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The event also comes when the window loses activation; the test lets just the return to it
    // through, for instance from the Auto save form.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        ApplyAutoSaveSettings();
}

// --- settings --------------------------------------------------------------------------------

void TQivMain::RestoreWindowGeometry()
{
    Settings settings;
    const auto top = settings.readInteger(QStringLiteral("MainTop"));
    // A stored top is the sign that a place was saved. It must exist and be an integer; the other
    // three values fall back one by one on the first start's defaults.
    if (settings.exists(QStringLiteral("MainTop")) && top) {
        const int left = settings.readInteger(QStringLiteral("MainLeft")).value_or(95);
        const int height = settings.readInteger(QStringLiteral("MainHeight")).value_or(710);
        const int width = settings.readInteger(QStringLiteral("MainWidth")).value_or(960);
        move(left, *top);
        resize(width, height);
    } else {
        // The defaults are written as well as applied, so that the next start finds a complete
        // place even if this run never stores one.
        settings.writeInteger(QStringLiteral("MainTop"), 65);
        settings.writeInteger(QStringLiteral("MainLeft"), 95);
        settings.writeInteger(QStringLiteral("MainHeight"), 710);
        settings.writeInteger(QStringLiteral("MainWidth"), 960);
        move(95, 65);
        resize(960, 710);
    }
    // The note window kept for its geometry joins with the note properties.
}

void TQivMain::StoreSettings()
{
    Settings settings;
    // x() and y() include the window frame, as move() expects, while width() and height() leave it
    // out, as resize() expects. Mixing in geometry() would shift the window by its frame at each
    // start.
    settings.writeInteger(QStringLiteral("MainTop"), y());
    settings.writeInteger(QStringLiteral("MainLeft"), x());
    settings.writeInteger(QStringLiteral("MainHeight"), height());
    settings.writeInteger(QStringLiteral("MainWidth"), width());
    // Without a choice in this run the stored font stays untouched instead of being replaced by an
    // empty name and size 0.
    if (!DefaultNoteFontName.isEmpty()) {
        settings.writeString(QStringLiteral("FontNaam"), DefaultNoteFontName);
        settings.writeInteger(QStringLiteral("FontMaat"), DefaultNoteFontSize);
    }
    // Just updates a place that is already stored; this method does not create the keys. The
    // window must exist too, as its geometry is the source.
    if (settings.exists(QStringLiteral("NoteTop")) && m_newNoteWindow) {
        const QRect note = m_newNoteWindow->geometry();
        settings.writeInteger(QStringLiteral("NoteTop"), note.top());
        settings.writeInteger(QStringLiteral("NoteLeft"), note.left());
        settings.writeInteger(QStringLiteral("NoteHeight"), note.height());
        settings.writeInteger(QStringLiteral("NoteWidth"), note.width());
    }
    // The same rule as for the note window: the keys must be there already, and both the navigator
    // and its overlap window have to exist.
    if (settings.exists(QStringLiteral("OvlTop")) && m_navigator && m_navigator->OverlapWindow) {
        const QRect overlap = m_navigator->OverlapWindow->Bounds();
        settings.writeInteger(QStringLiteral("OvlTop"), overlap.top());
        settings.writeInteger(QStringLiteral("OvlLeft"), overlap.left());
        settings.writeInteger(QStringLiteral("OvlHeight"), overlap.height());
        settings.writeInteger(QStringLiteral("OvlWidth"), overlap.width());
    }
    settings.sync();
}

// --- project commands ------------------------------------------------------------------------

void TQivMain::ShowProjectName(const QString &fileName)
{
    setWindowTitle(TitlePrefix + fileName);
}

// Passes the project on to the navigators only; the sheet windows are handled by calls of their
// own, CloseSheetWindows and SyncSheetWindows.
void TQivMain::ShowProject(TContainer *project)
{
    for (TNavForm *navigator : Navigators())
        navigator->SetProject(project);
}

void TQivMain::CommitNewNoteWindow()
{
    // Failures are the window's own: it keeps what it shows.
    if (m_newNoteWindow)
        m_newNoteWindow->Transfer(true);
}

QPoint TQivMain::SaveProgressPlace()
{
    // Near the window's lower right corner, where the window's size taken as a screen point
    // puts it for a window filling the screen, wherever the window stands.
    return { x() + width() - 150, y() + height() - 80 };
}

// This slot and the project commands after it merely forward to the manager, so a change to what
// they do belongs there.
void TQivMain::TB_NewClick()
{
    m_projects->New();
}

void TQivMain::TB_OpenClick()
{
    m_projects->Open();
}

void TQivMain::adpMRU1Click(const QString &path)
{
    m_projects->Reopen(path);
}

void TQivMain::TB_SaveClick()
{
    m_projects->Save();
}

void TQivMain::MI_FileSaveAsClick()
{
    m_projects->SaveAs();
}

void TQivMain::tbImportClick()
{
    m_projects->Import();
}

// This and trAutoSaveBackupTimer run one step of the timed saving directly, without waiting for
// the manager's timers.
void TQivMain::trAutoSaveTimer()
{
    m_projects->AutoSaveTick();
}

void TQivMain::trAutoSaveBackupTimer()
{
    m_projects->BackupTick();
}

void TQivMain::Undo()
{
    m_projects->Undo();
}

void TQivMain::Redo()
{
    m_projects->Redo();
}

void TQivMain::UpdateUndoCommands()
{
    TEditHistory &history = Project()->History();
    // The step's name is project text; an ampersand in a caption shows as itself.
    auto named = [](const QString &verb, QString step) {
        // The step is a copy, so doubling its ampersands does not affect the tool tip: "Move R&D"
        // becomes "Move R&&D" for the menu, while spoken() leaves it as it is. An empty step name
        // leaves just the verb.
        step.replace(QLatin1Char('&'), QStringLiteral("&&"));
        return step.isEmpty() ? verb : verb + QLatin1Char(' ') + step;
    };
    auto spoken = [](const QString &verb, const QString &step) {
        return step.isEmpty() ? verb : verb + QLatin1Char(' ') + step;
    };
    const QString undoStep = CodePage::toQString(history.UndoText());
    const QString redoStep = CodePage::toQString(history.RedoText());
    MI_Undo->setText(named(QStringLiteral("&Undo"), undoStep));
    MI_Redo->setText(named(QStringLiteral("&Redo"), redoStep));
    TB_Undo->setToolTip(spoken(QStringLiteral("Undo"), undoStep));
    TB_Redo->setToolTip(spoken(QStringLiteral("Redo"), redoStep));
    // Menu item and button change together. Disabling the menu item also switches off its key, as
    // the buttons carry none.
    for (QAction *action : { MI_Undo, TB_Undo })
        action->setEnabled(history.CanUndo());
    for (QAction *action : { MI_Redo, TB_Redo })
        action->setEnabled(history.CanRedo());
}

// Runs once, from the event loop after the first show. It returns when the start screen reports
// that it is done, and until then it handles events itself, so other slots may run in between.
void TQivMain::StartUp()
{
    auto *start = new TStartForm;
    start->show();
    m_startIndicator = std::make_unique<TProgressBarIndicator>(start->PB_StartUp);
    // The manager gets a plain pointer, while m_startIndicator owns the object; the pointer
    // therefore has to be withdrawn before the reset below.
    m_projects->SetStartProgress(m_startIndicator.get());
    // Lets the start screen appear before the load, which then holds up the event loop.
    QCoreApplication::processEvents();
    // An optional callback: it gets the start screen while that is visible and before any project
    // is loaded.
    if (StartScreenShown)
        StartScreenShown(start);

    OpenLastProject();
    // The navigator was given the project that existed when it was created; opening the last one
    // may have put another in its place.
    for (TNavForm *navigator : Navigators())
        navigator->SetProject(Project());
    // Index 1 is "100%". Setting it from code does not change a sheet's zoom.
    CB_Zoom->setCurrentIndex(1);

    // Waits without using the processor until an event arrives. Done has to be set by the handling
    // of some event, or this loop would not end.
    while (!start->Done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The screen owns the progress bar, so the indicator must report nothing more from here on. No
    // events are handled until the manager has let go of it and it is destroyed.
    delete start;
    m_projects->SetStartProgress(nullptr);
    m_startIndicator.reset();
    // The window's size comes first, since PlaceNavigator measures the MDI area that results from
    // it.
    RestoreWindowGeometry();
    PlaceNavigator();
}

// Called on creation and again after the stored window size is restored, so it must work for a
// navigator that is already maximised.
void TQivMain::PlaceNavigator()
{
    if (!m_navigator)
        return;
    // The MDI area's size follows the window's only once the layout has run.
    if (layout())
        layout()->activate();
    const QSize client = m_mdi->viewport()->size();
    // The navigator lives maximised; the restored geometry lies under it for the first restore
    // (a maximised child keeps the geometry it had when it was maximised).
    QWidget *frame = m_navigator->parentWidget();
    // The geometry set next is to become the one under the maximised state, so the frame has to be
    // in its normal state when it is set.
    if (frame->isMaximized())
        frame->showNormal();
    // The width comes from the MDI area, but the height is the main window's without its menu bar,
    // with the tool bar row passed separately.
    frame->setGeometry(
        TNavForm::RestoredGeometry(client.width(), MainClientHeight(), MainToolBarHeight()));
    frame->showMaximized();
}
