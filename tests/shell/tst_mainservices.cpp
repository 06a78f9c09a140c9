/*
 * Drives a real main window on the offscreen platform and checks the services it gives to its
 * child windows: opening and closing sheet windows, zoom, window layout, printing, the close
 * check, relation types and note fonts. The test slots build a fresh TQivMain on the stack, act
 * through its public members and compare the project, the windows and the scripted dialogs. Dialog
 * answers have to be queued before the call that asks for them, because that call does not return
 * until it has its answer. The settings file, the current directory, the dialog service and the
 * static default note font outlive a window, so they are reset around or inside the tests.
 */
#include "QuietPlatform.h"
#include "model/Container.h"
#include "model/EditHistory.h"
#include "model/RelationItem.h"
#include "model/SheetItem.h"
#include "navigator/Navigator.h"
#include "platform/DialogService.h"
#include "platform/Settings.h"
#include "properties/RelationFrm.h"
#include "sheets/SheetForm.h"
#include "shell/Main.h"
#include "shell/QivStart.h"
#include "widgets/DragObjects.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFont>
#include <QFontInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Qt Test runs the private slots in the order they are declared, with init() before and cleanup()
// after each test or data row. A slot whose name ends in _data fills the table for the slot of the
// same name, which then runs once per row.
class TestMainServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { quietOffscreenPlatform(); }
    // Prepares the surroundings before a window exists: the directory comes first, since both the
    // current path and the settings file point into it, and the dialog service is installed last,
    // already cleared.
    void init()
    {
        // Replacing the optional's value destroys the previous temporary directory and makes an
        // empty one, so settings and project files of one test cannot reach the next. The current
        // path has left the old directory by then, because cleanup() moved back to m_previous.
        m_dir.emplace();
        m_previous = QDir::currentPath();
        QDir::setCurrent(m_dir->path());
        Settings::setFileName(m_dir->filePath(QStringLiteral("Brix.ini")));
        m_dialogs.clear();
        DialogService::setInstance(&m_dialogs);
    }
    void cleanup()
    {
        // A test that scripts a different number of answers than its dialogs use up fails here,
        // even when its own comparisons passed.
        QCOMPARE(m_dialogs.unanswered(), 0);
        DialogService::setInstance(nullptr);
        Settings::resetFileName();
        QDir::setCurrent(m_previous);
    }

    // Follows two sheets through one window: both are opened, one is deleted, the other is zoomed,
    // and then New replaces the project they belong to.
    void servicesReachTheChildWindows()
    {
        TQivMain main;
        // New Sheet depends on the program windows. It is disabled before CreateProgramWindows()
        // and becomes enabled some time after, which is why the later check retries while events
        // run instead of testing once.
        QVERIFY(!main.MI_NewSheet->isEnabled());
        main.CreateProgramWindows();
        TNavForm *navigator = main.Navigator();
        QVERIFY(navigator);
        // CreateProgramWindows() makes exactly one navigator, already attached to the window's
        // project.
        QCOMPARE(main.Navigators(), QList<TNavForm *> { navigator });
        QCOMPARE(navigator->Project, main.Project());
        QTRY_VERIFY(main.MI_NewSheet->isEnabled());

        // New Sheet is the navigator's: it lands in the project.
        main.NewSheet();
        QCOMPARE(main.Project()->SheetCount(), 1);
        TSheetItem *kept = main.Project()->Sheet(0);
        TSheetItem *gone = main.Project()->NewSheet(DefaultSheet);

        // Counts are compared with this starting value, so the test holds whether or not New Sheet
        // opened a window of its own.
        const qsizetype open = main.SheetWindows().size(); // New Sheet may open its window
        QWidget *keptChild = main.OpenSheetWindow(navigator, main.Project(), kept);
        QWidget *goneChild = main.OpenSheetWindow(navigator, main.Project(), gone);
        QVERIFY(main.IsSheetOpen(gone));
        QCOMPARE(main.SheetWindows().size(), open + 2);
        // MdiChildren() counts the navigator too: the windows open before, plus the two opened
        // here, plus one navigator gives open + 3.
        QCOMPARE(main.MdiChildren().size(), open + 3);
        // A widget inside the navigator counts as belonging to it, while a sheet's sub-window does
        // not.
        QVERIFY(main.IsNavigatorOrPropertyWindow(navigator->TV_Container));
        QVERIFY(!main.IsNavigatorOrPropertyWindow(keptChild));

        // The guard turns null when the sub-window is destroyed, which a plain pointer could not
        // show.
        QPointer<QWidget> goneGuard(goneChild);
        gone->Delete();
        QVERIFY(!main.SheetExists(gone));
        // Deleting the sheet takes it out of the project; the window for it is closed by this
        // separate call. Destruction may need a pass of the event loop, hence the retry on the
        // guard below.
        main.SyncSheetWindows();
        QTRY_VERIFY(!goneGuard);
        QVERIFY(!main.IsSheetOpen(gone));
        QVERIFY(main.IsSheetOpen(kept));

        // The zoom commands act on the active sheet window, so the kept sheet has to be in front
        // before they are used.
        main.BringToFront(keptChild);
        // The sub-window is just the frame; ActiveSheetWindow() returns the widget inside it.
        QCOMPARE(main.ActiveSheetWindow(), qobject_cast<QMdiSubWindow *>(keptChild)->widget());
        const int32_t zoom = kept->Zoom();
        main.ZoomIn();
        // One zoom step adds ten percentage points to the value stored in the sheet itself, so a
        // sheet at 100 would go to 110.
        QCOMPARE(kept->Zoom(), zoom + 10);
        // Entry 4 of the zoom box stands for 40 %. Setting the index from code does not emit
        // QComboBox's activated signal, so the handler is called directly.
        main.CB_Zoom->setCurrentIndex(4);
        main.CB_ZoomChange();
        QCOMPARE(kept->Zoom(), 40);

        // New and Open leave no sheet window of the old project behind.
        main.Project()->SetModified(false);
        // The project was just marked unmodified, so New skips the question about saving and this
        // single Yes goes to the question New itself asks.
        m_dialogs.answer(DialogService::Answer::Yes);
        main.TB_NewClick();
        QTRY_VERIFY(main.SheetWindows().isEmpty());
        // The navigator made at the start is kept and pointed at the new project; it is not
        // created again.
        QCOMPARE(navigator->Project, main.Project());
    }

    // Switches between a sheet whose zoom has an entry in the box (40 %) and one whose zoom has
    // none (250 %), and checks that the box follows activation in both directions.
    void zoomBoxFollowsTheActiveSheetWindow()
    {
        TQivMain main;
        main.CreateProgramWindows();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // Opens a new sheet with the given zoom and returns its frame. The zoom goes into the
        // record before the sheet is made, so the window starts with it and no zoom command is
        // involved.
        auto openAt = [&](int32_t zoom) {
            TSheet record = DefaultSheet;
            record.Zoom = zoom;
            TSheetItem *sheet = main.Project()->NewSheet(record);
            return qobject_cast<QMdiSubWindow *>(
                main.OpenSheetWindow(main.Navigator(), main.Project(), sheet));
        };
        QMdiSubWindow *far = openAt(40);
        QCOMPARE(main.CB_Zoom->currentText(), QStringLiteral("40%")); // opening a sheet
        QMdiSubWindow *near = openAt(250);
        // With no entry selected the box would look empty, so the value moves to the placeholder
        // text. Index -1 also keeps a wrong entry from seeming to be chosen.
        QCOMPARE(main.CB_Zoom->currentIndex(), -1); // no entry for 250 %: the box says it
        QCOMPARE(main.CB_Zoom->placeholderText(), QStringLiteral("250%"));
        main.MdiArea()->setActiveSubWindow(far);
        QCOMPARE(main.CB_Zoom->currentText(), QStringLiteral("40%"));
        main.MdiArea()->setActiveSubWindow(near);
        QCOMPARE(main.CB_Zoom->currentIndex(), -1);
        QCOMPARE(main.CB_Zoom->placeholderText(), QStringLiteral("250%"));
        // Choosing an entry from there zooms the active window.
        main.CB_Zoom->setCurrentIndex(2);
        main.CB_ZoomChange();
        // The new value is read from the sheet and not from the box: entry 2 took the active sheet
        // from 250 to 80. The switches that follow show 40% for the other sheet and 80% on return,
        // so the choice changed one sheet alone.
        QCOMPARE(qobject_cast<TDrawSheet *>(near->widget())->Sheet->Zoom(), 80);
        main.MdiArea()->setActiveSubWindow(far);
        QCOMPARE(main.CB_Zoom->currentText(), QStringLiteral("40%"));
        main.MdiArea()->setActiveSubWindow(near);
        QCOMPARE(main.CB_Zoom->currentText(), QStringLiteral("80%"));
    }

    // Cascades thirteen windows, the navigator and twelve sheets, in a main window of 1000 by 700.
    // That is enough to make the stepping start over, since windows of at least half the area
    // would otherwise run out of its bottom right corner.
    void cascadeKeepsWindowsLargeEnoughToWorkIn()
    {
        TQivMain main;
        main.resize(1000, 700);
        main.CreateProgramWindows();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // The navigator is the first window created, and subWindowList() returns creation order by
        // default. It therefore has index 0 in this list and the sheets have 1 to 12.
        QList<QMdiSubWindow *> children { main.MdiArea()->subWindowList().first() };
        for (int i = 0; i < 12; ++i) {
            TSheetItem *sheet = main.Project()->NewSheet(DefaultSheet);
            children << qobject_cast<QMdiSubWindow *>(
                main.OpenSheetWindow(main.Navigator(), main.Project(), sheet));
        }
        // A maximised child must be restored by Cascade() before it can take a stepped place.
        children[3]->showMaximized();
        QMdiSubWindow *active = children[5];
        // Activated after the maximising, because showing another window can take the activation
        // away.
        main.MdiArea()->setActiveSubWindow(active);
        main.Cascade();
        // Sub-windows are children of the viewport, so their geometry uses its coordinates and the
        // area starts at (0, 0).
        const QRect area(QPoint(0, 0), main.MdiArea()->viewport()->size());
        QSet<QPoint> corners;
        for (QMdiSubWindow *child : children) {
            QVERIFY(!child->isMaximized());
            // The size must be at least half the area each way: in an area of 1000 by 600, at
            // least 500 by 300. The message gives the actual size on failure.
            QVERIFY2(child->width() >= area.width() / 2 && child->height() >= area.height() / 2,
                qPrintable(QStringLiteral("%1 x %2").arg(child->width()).arg(child->height())));
            QVERIFY(area.contains(child->geometry()));
            corners << child->pos();
        }
        // Corners may repeat where the stepping starts over, so the set of positions is smaller
        // than the number of windows allowed for; four different ones are enough here.
        QVERIFY(corners.size() > 3); // stepped, not piled up
        // The window that was active is on top and stays active.
        QCOMPARE(main.MdiArea()->activeSubWindow(), active);
        // In stacking order the topmost window is the last in the list.
        QCOMPARE(main.MdiArea()->subWindowList(QMdiArea::StackingOrder).last(), active);
    }

    // Gives the navigator and three sheets scattered places, then checks that Fit To Screen puts
    // the navigator at the left edge and lays the sheets on top of each other in the space beside
    // it.
    void fitToScreenPlacesChildrenRightOfTheNavigator()
    {
        TQivMain main;
        main.resize(1000, 700);
        main.CreateProgramWindows();
        // The start screen would hold the start-up for its timer: close it at once.
        main.StartScreenShown = [](TStartForm *start) {
            start->FormClick();
            start->TR_KillTimerTimer();
        };
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        TNavForm *navigator = main.Navigator();
        QMdiSubWindow *navigatorChild = main.MdiArea()->subWindowList().first();
        // A place away from the corner, so that finding the navigator at (0, 0) later proves it
        // was moved.
        navigatorChild->setGeometry(50, 60, 300, 300);
        QList<QWidget *> sheets;
        for (int i = 0; i < 3; ++i) {
            TSheetItem *sheet = main.Project()->NewSheet(DefaultSheet);
            QWidget *child = main.OpenSheetWindow(navigator, main.Project(), sheet);
            // Places and sizes differ from the expected result, with offsets of 0, 10 and 20, so a
            // sheet that was skipped would fail the comparison.
            child->setGeometry(10 * i, 10 * i, 200, 150);
            sheets << child;
        }
        main.FitToScreen();
        const QSize client = main.MdiArea()->viewport()->size();
        QCOMPARE(navigatorChild->pos(), QPoint(0, 0));
        QVERIFY(!navigator->PropertiesShown()); // shown, sized, then hidden again
        QCOMPARE(navigator->TreePanelWidth(), 240);
        // More than 181 pixels must stay free to the right of the navigator.
        QVERIFY(navigatorChild->width() < client.width() - 181);
        for (QWidget *child : sheets) {
            // The sheets begin where the navigator ends, share its height and stop 4 pixels before
            // the right edge. With a client width of 1000 and a navigator of 400, each sheet gets
            // x 400 and width 596.
            QCOMPARE(child->geometry(),
                QRect(navigatorChild->width(), 0, client.width() - navigatorChild->width() - 4,
                    navigatorChild->height()));
        }
    }

    // Checks the navigator's frame from its window flags to its system menu, then its maximised
    // and restored geometry, and last its entry in the Window menu.
    void navigatorStartsMaximisedWithoutMinimiseAndIsListedByName()
    {
        TQivMain main;
        main.resize(1000, 700);
        main.CreateProgramWindows();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QMdiSubWindow *frame = main.MdiArea()->subWindowList().first();
        QCOMPARE(frame->widget(), main.Navigator());
        const Qt::WindowFlags flags = frame->windowFlags();
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(flags & Qt::WindowMaximizeButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        QVERIFY(frame->systemMenu());
        // The flag alone does not prove that the menu offers no minimising, so the visible actions
        // are searched as well. Looking for "nimize" finds Qt's text "Mi&nimize", which the
        // mnemonic sign would hide from a search for the whole word.
        for (QAction *action : frame->systemMenu()->actions())
            QVERIFY2(!action->isVisible() || !action->text().contains(QStringLiteral("nimize")),
                qPrintable(action->text()));
        QVERIFY(frame->isMaximized());
        // Maximised it fills the area, so it cannot run past its bottom.
        QVERIFY(main.MdiArea()->viewport()->rect().contains(frame->geometry()));
        // Restored, it takes the geometry set at creation.
        frame->showNormal();
        // Read after showNormal(), so the expected geometry is computed from the client area as it
        // is at that moment.
        const QSize client = main.MdiArea()->viewport()->size();
        QCOMPARE(frame->geometry(),
            TNavForm::RestoredGeometry(
                client.width(), main.MainClientHeight(), main.MainToolBarHeight()));

        // The Window menu names it.
        emit main.MI_Window->aboutToShow();
        // The menu's entries are read after its aboutToShow signal was emitted by hand, which
        // stands in for the user opening it.
        QStringList entries;
        for (QAction *action : main.MI_Window->actions())
            entries << action->text();
        // The number in front is the entry's position in the window list and its mnemonic. On
        // failure the entries found are printed, separated by bars.
        QVERIFY2(entries.contains(QStringLiteral("&1 Navigator")),
            qPrintable(entries.join(QLatin1Char('|'))));
    }

    // Passes the main window's new-note drag to a sheet window through hand-made events, because a
    // real drag would need the platform's own drag loop.
    void newNoteDragReachesASheetWindow()
    {
        TQivMain main;
        main.CreateProgramWindows();
        QVERIFY(main.PN_NewNote->isEnabled());
        TSheetItem *sheet = main.Project()->NewSheet(DefaultSheet);
        auto *child = qobject_cast<QMdiSubWindow *>(
            main.OpenSheetWindow(main.Navigator(), main.Project(), sheet));
        auto *window = qobject_cast<TDrawSheet *>(child->widget());
        // The caller owns the drag object. It must outlive both events below, which keep a plain
        // pointer to it.
        std::unique_ptr<TDragNewNote> drag(main.CreateNewNoteDrag());
        QVERIFY(TDragObject::From<TDragNewNote>(drag.get()));
        // Dropped on the sheet, it becomes a note placed there.
        QDropEvent drop(
            QPointF(40, 40), Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
        QDragEnterEvent enter(
            QPoint(40, 40), Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
        // Enter is sent before the drop, as Qt does: a widget that has not accepted the enter
        // would get no drop in a real drag.
        QApplication::sendEvent(window->PB_Sheet, &enter);
        QApplication::sendEvent(window->PB_Sheet, &drop);
        QCOMPARE(main.Project()->NoteCount(), 1);
        // The drop does two things that are checked apart: the note exists in the project, and it
        // has a position on this sheet.
        QCOMPARE(sheet->PositionCount(), 1);
    }

    // The save chosen in the close check fails because the target folder does not exist. Closing
    // must then be refused, or the user's work would be lost.
    void failedSaveInTheCloseCheckKeepsTheProject()
    {
        TQivMain main;
        main.CreateProgramWindows();
        main.OpenLastProject();
        main.Project()->FileName
            = QFile::encodeName(m_dir->filePath(QStringLiteral("missing/folder/P.brx")))
                  .toStdString();
        // Answers are used in the order they are queued: Yes to saving, Ok to the message about
        // the directory, Ok to the message about the failed save. The three messages compared
        // below have the same order.
        m_dialogs.answer(DialogService::Answer::Yes);
        m_dialogs.answer(DialogService::Answer::Ok);
        m_dialogs.answer(DialogService::Answer::Ok);
        QVERIFY(!main.ConfirmClose());
        QCOMPARE(m_dialogs.messages().size(), 3);
        QCOMPARE(m_dialogs.messages().at(1), QStringLiteral("Error Creating Directory"));
        QVERIFY(m_dialogs.messages().at(2).startsWith(
            QStringLiteral("An error occurred while trying to save the current project!")));
        // The project must still count as modified, so that the next attempt to close asks again.
        QVERIFY(main.Project()->IsModified());
    }

    // Runs the same relation form on two projects in turn and checks that it lists and edits
    // whichever project is open.
    void relationTypesCommandEditsTheOpenProject()
    {
        TQivMain main;
        main.CreateProgramWindows();
        // The command exists in the menu and on the tool bar; each is tested for being enabled
        // here and triggered once below.
        for (QAction *command : { main.MI_Relations, main.TB_Relations })
            QVERIFY2(command->isEnabled(), qPrintable(command->text()));
        TRelationForm *form = main.RelationForm();
        QVERIFY(form);
        // Run modally; what it showed is read while it is up, then an addition is confirmed.
        auto confirmAddition = [&](const QString &name, QStringList &shown) {
            // The timer must be armed before the command is triggered, since trigger() blocks
            // until the dialog closes. The zero delay lets the lambda run inside the dialog's own
            // event loop.
            QTimer::singleShot(0, form, [&, name] {
                QCOMPARE(QApplication::activeModalWidget(), form);
                for (int row = 0; row < form->EntryCount(); ++row)
                    shown << form->EntryCaption(row);
                // The name is queued as the reply before the Add button asks for it.
                m_dialogs.reply(name);
                form->BTN_AddClick();
                form->BTN_OkClick();
            });
        };
        QStringList first;
        confirmAddition(QStringLiteral("aaa first"), first);
        main.MI_Relations->trigger();
        // The entries were read before the addition, so the list is one shorter than the project
        // is now: three shown means four stored.
        QCOMPARE(first.size(), main.Project()->RelationCount() - 1);
        const TRelationPool &types = main.Project()->Relations();
        // A name that sorts to the front is used on purpose: the new type still comes last in the
        // pool's AllItem order.
        QCOMPARE(types.AllItem(types.AllCount() - 1)->Caption(), std::string("aaa first"));
        // The change can be undone and is named after the dialog as a whole, not after the added
        // type.
        QCOMPARE(QString::fromStdString(main.Project()->History().UndoText()),
            QStringLiteral("Edit Relation Types"));

        // After New the dialog works on the new project.
        main.Project()->SetModified(false);
        m_dialogs.answer(DialogService::Answer::Yes);
        main.TB_NewClick();
        QStringList second;
        confirmAddition(QStringLiteral("second"), second);
        main.TB_Relations->trigger();
        // A form still holding the old project's types would list the one added there.
        QVERIFY(!second.contains(QStringLiteral("aaa first")));
        QCOMPARE(second.size(), main.Project()->RelationCount() - 1);
    }

    // No program windows are created here, so there is no sheet to print. The command must show
    // its dialog and return.
    void printWithoutASheetWindowOnlyShowsTheDialog()
    {
        TQivMain main;
        m_dialogs.answer(DialogService::Answer::Ok);
        main.Print();
        QCOMPARE(m_dialogs.shown().size(), size_t(1));
        QCOMPARE(m_dialogs.shown()[0].kind, ScriptedDialogService::Kind::Print);
    }

    // The box handler is called directly after setting the texts, first with a valid size and then
    // with one that cannot be read as a number.
    void fontBoxesSetTheDefaultNoteFont()
    {
        TQivMain main;
        // These are static members and keep their values from one main window to the next, so the
        // test starts them as not chosen.
        TQivMain::DefaultNoteFontName.clear();
        TQivMain::DefaultNoteFontSize = 0;
        main.cmbFont->setEditText(QStringLiteral("Liberation Serif"));
        main.cmbFontSize->setEditText(QStringLiteral("11"));
        main.FontBoxChange();
        QCOMPARE(TQivMain::DefaultNoteFontName, QStringLiteral("Liberation Serif"));
        QCOMPARE(TQivMain::DefaultNoteFontSize, 11);
        // A size that is no number is reported; the name is taken all the same.
        main.cmbFont->setEditText(QStringLiteral("DejaVu Sans"));
        main.cmbFontSize->setEditText(QStringLiteral("x"));
        m_dialogs.answer(DialogService::Answer::Ok);
        main.FontBoxChange();
        QCOMPARE(TQivMain::DefaultNoteFontName, QStringLiteral("DejaVu Sans"));
        // The bad size leaves the 11 from before in place; it does not become 0.
        QCOMPARE(TQivMain::DefaultNoteFontSize, 11);
        QCOMPARE(m_dialogs.messages(),
            QStringList { QStringLiteral("'x' is not a valid integer value") });
        TQivMain::DefaultNoteFontName.clear();
    }

    // Each row gives the text typed in the font and size boxes, then the name and size that must
    // be chosen after both were left. An empty text means the box just gets and loses focus.
    void leavingAFontBoxTakesOnlyWhatWasTyped_data()
    {
        QTest::addColumn<QString>("typedFont");
        QTest::addColumn<QString>("typedSize");
        QTest::addColumn<QString>("chosenFont");
        QTest::addColumn<int>("chosenSize");
        // Nothing typed leaves the defaults as they were reset: no name and size 0.
        QTest::newRow("focus passing through") << ""
                                               << ""
                                               << "" << 0;
        // Leaving a changed box takes both boxes, so the untouched size box adds the 8 it shows.
        // In the rows that type a size, the font box adds its Liberation Sans in the same way.
        QTest::newRow("font typed") << "DejaVu Serif"
                                    << ""
                                    << "DejaVu Serif" << 8;
        QTest::newRow("size typed") << ""
                                    << "11"
                                    << "Liberation Sans" << 11;
        QTest::newRow("unlisted size typed") << ""
                                             << "14"
                                             << "Liberation Sans" << 14;
        // A typed face that is not installed is stored as the face used in its place.
        QTest::newRow("face not installed") << "Arial"
                                            << ""
                                            << "Liberation Sans" << 8;
    }
    // Visits the font box and then the size box in every row. With the size typed, for instance,
    // leaving the font box chooses nothing; leaving the size box then takes Liberation Sans and 11
    // together.
    void leavingAFontBoxTakesOnlyWhatWasTyped()
    {
        // A run that chose no font keeps the stored one: passing through a box chooses nothing.
        QFETCH(QString, typedFont);
        QFETCH(QString, typedSize);
        QFETCH(QString, chosenFont);
        QFETCH(int, chosenSize);
        TQivMain main;
        TQivMain::DefaultNoteFontName.clear();
        TQivMain::DefaultNoteFontSize = 0;
        const std::pair<QComboBox *, QString> boxes[]
            = { { main.cmbFont, typedFont }, { main.cmbFontSize, typedSize } };
        for (const auto &[box, typed] : boxes) {
            QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
            // The events go straight to the line edit, so the test does not depend on the window
            // being active or shown.
            QApplication::sendEvent(box->lineEdit(), &in);
            if (!typed.isEmpty()) {
                // Selecting everything makes the typed text replace the shown one; otherwise 11
                // would be added to the digits already there.
                box->lineEdit()->selectAll();
                QTest::keyClicks(box->lineEdit(), typed);
            }
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(box->lineEdit(), &out);
        }
        QCOMPARE(TQivMain::DefaultNoteFontName, chosenFont);
        QCOMPARE(TQivMain::DefaultNoteFontSize, chosenSize);
        TQivMain::DefaultNoteFontName.clear();
    }

    // Pairs a face name with the family that text is really drawn in. The expected families
    // require the Liberation and DejaVu fonts on the machine and its usual substitutions.
    void fontBoxShowsTheFaceReallyUsed_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("used");
        QTest::newRow("Arial") << "Arial"
                               << "Liberation Sans";
        QTest::newRow("Times New Roman") << "Times New Roman"
                                         << "Liberation Serif";
        QTest::newRow("Courier New") << "Courier New"
                                     << "Liberation Mono";
        QTest::newRow("MS Sans Serif") << "MS Sans Serif"
                                       << "Liberation Sans";
        // An installed face must pass through unchanged, which shows that not every name is
        // replaced.
        QTest::newRow("installed") << "DejaVu Serif"
                                   << "DejaVu Serif";
    }
    // Checks that three places agree on the used family: the box, the stored default and Qt's own
    // font matching.
    void fontBoxShowsTheFaceReallyUsed()
    {
        QFETCH(QString, typed);
        QFETCH(QString, used);
        TQivMain main;
        TQivMain::DefaultNoteFontName.clear();
        // Nothing stored: the windows' own face, as drawn.
        QCOMPARE(main.cmbFont->currentText(), QStringLiteral("Liberation Sans"));
        main.cmbFont->setEditText(typed);
        main.FontBoxChange();
        QCOMPARE(main.cmbFont->currentText(), used);
        QCOMPARE(TQivMain::DefaultNoteFontName, used);
        // Text in the face a project names is drawn in the face the box shows.
        QCOMPARE(QFontInfo(QFont(typed)).family(), used);
        TQivMain::DefaultNoteFontName.clear();
    }

    // Covers a stored face with a substitute, one that is unknown, and one that is installed.
    void storedNoteFontIsShownAsUsed_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Windows face") << "Times New Roman"
                                      << "Liberation Serif";
        QTest::newRow("not installed") << "No Such Face"
                                       << "Liberation Sans";
        QTest::newRow("installed") << "DejaVu Sans Mono"
                                   << "DejaVu Sans Mono";
    }
    void storedNoteFontIsShownAsUsed()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        // Written before the window is made, because the window takes the stored font when it is
        // constructed.
        Settings().writeString(QStringLiteral("FontNaam"), stored);
        // Emptied so that a name left from another test cannot stand in for the stored one.
        TQivMain::DefaultNoteFontName.clear();
        TQivMain main;
        QCOMPARE(main.cmbFont->currentText(), shown);
        QCOMPARE(TQivMain::NewNoteFontName(), shown); // what a new note's text gets
    }

private:
    // Optional so that init() can rebuild it for each test; QTemporaryDir removes its folder when
    // it is destroyed.
    std::optional<QTemporaryDir> m_dir;
    QString m_previous;
    // The dialog service holds a pointer to this member between init() and cleanup(), so it must
    // live as long as the tests.
    ScriptedDialogService m_dialogs;
};

// Makes the QApplication and runs the slots. The moc output is included below because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(TestMainServices)
#include "tst_mainservices.moc"
