// The main window's search commands open search windows, and the results open the real note,
// sheet, attachment and drawing windows, which the search window owns.

#include "MainWindowTest.h"
#include "QuietPlatform.h"
#include "model/AttachItem.h"
#include "model/Container.h"
#include "model/EditHistory.h"
#include "model/NoteItem.h"
#include "model/SheetItem.h"
#include "platform/DialogService.h"
#include "platform/Settings.h"
#include "properties/AttachmentProp.h"
#include "properties/NoteProp.h"
#include "properties/SheetProp.h"
#include "search/ExpDataFrm.h"
#include "search/ResultTree.h"
#include "search/ResultTreeProbe.h"
#include "search/SearchForm.h"
#include "sheets/SheetForm.h"
#include "shell/Main.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>
#include <optional>

// The base class supplies m_main, m_dialogs, project() and the sample items m_alpha, m_beta,
// m_plan and m_ideas. A search window is a child of the main window, so searchWindows() finds it
// by type, and the counts start from zero because init() sets up a new main window before a test
// runs.
class TestSearchWiring : public MainWindowTest
{
    Q_OBJECT

    QList<TfrmSearch *> searchWindows() const { return m_main->findChildren<TfrmSearch *>(); }

    /** A search window with the "Global" hits of text, as the user gets them. */
    TfrmSearch *globalSearch(const QString &text)
    {
        // Page 0 with the focus asked for, as the menu's global command leaves it. The hits are
        // read straight after the click by the callers, without a wait, so the search has to
        // finish within the click. The main window owns the result; callers must not delete it.
        TfrmSearch *search = m_main->Search(0, true);
        search->cbGlobalText[0]->setEditText(text);
        QTest::mouseClick(search->btnFindNow, Qt::LeftButton);
        return search;
    }

private slots:
    void initTestCase() { initMainWindowTests(); }
    void init()
    {
        // The main window has to exist before project() can be filled through it. The fixed
        // geometry gives the placement checks a known room beside the window.
        startMainWindow();
        m_main->setGeometry(50, 40, 1000, 700);
        m_main->show();
        fillProject(DefaultNote, true);
        // Filling the project must not count as something to undo:
        // editsFromResultWindowsAreStepsToUndo() starts by checking that CanUndo() is false.
        project().History().Clear();
        m_main->RefreshNavigators(nullptr);
    }
    void cleanup() { QVERIFY(closeMainWindow()); }

    void menuItemsOpenTheirPage_data()
    {
        // A row pairs the object name of a menu action with the page index it must select and the
        // object name of the field that must receive the focus. Both names are looked up with
        // findChild(), so renaming a control breaks the row at its QVERIFY and not at compile
        // time.
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("field");
        QTest::newRow("global") << QStringLiteral("MI_SearchGlobal") << 0
                                << QStringLiteral("cbGlobalText1");
        QTest::newRow("notes") << QStringLiteral("MI_SearchNotes") << 1
                               << QStringLiteral("edt_notecaption");
        QTest::newRow("sheets") << QStringLiteral("MI_SearchSheets") << 2
                                << QStringLiteral("edt_sheetcaption");
        QTest::newRow("attachments") << QStringLiteral("MI_SearchAttachments") << 3
                                     << QStringLiteral("edt_attachmentcaption");
    }
    void menuItemsOpenTheirPage()
    {
        QFETCH(QString, item);
        QFETCH(int, page);
        QFETCH(QString, field);
        auto *action = m_main->findChild<QAction *>(item);
        QVERIFY(action);
        QVERIFY(action->isEnabled());
        action->trigger();
        QCOMPARE(searchWindows().size(), 1);
        TfrmSearch *search = searchWindows().first();
        QVERIFY(search->isVisible());
        QCOMPARE(search->parentWidget(), m_main.get());
        QCOMPARE(search->SearchKind->currentIndex(), page);
        QCOMPARE(search->Project, &project());
        QWidget *first = search->findChild<QWidget *>(field);
        QVERIFY(first);
        QWidget *focus = search->focusWidget();
        // Composite controls such as the combo box of the global page may hand the focus to a
        // widget inside them, so a descendant of the field counts as well as the field itself.
        QVERIFY(focus == first || first->isAncestorOf(focus));
        // Beside the main window, as wide as the room it leaves.
        const QRect frame = m_main->frameGeometry();
        // The overlap is 181 pixels, which is also the search window's width, so the right edges
        // meet. With the geometry from init() and a frame that adds no border, the place is 50 +
        // 1000 - 181 = 869 across and 40 down, and the height is 700.
        QCOMPARE(search->pos(), QPoint(frame.left() + m_main->width() - 181, frame.top()));
        QCOMPARE(search->size(), QSize(181, frame.height()));
        // Every command makes a further window.
        action->trigger();
        QCOMPARE(searchWindows().size(), 2);
    }

    // The keys of the search menu, pressed where the user works: in the navigator's tree.
    void searchKeysOpenTheirPage_data()
    {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("field");
        // The rows cover pages 0, 1 and 3. The sheets command carries its Ctrl+S in the caption
        // after a tab, which Qt draws in the shortcut column without binding the key.
        QTest::newRow("Ctrl+G") << QKeySequence(Qt::CTRL | Qt::Key_G) << 0
                                << QStringLiteral("cbGlobalText1");
        QTest::newRow("Ctrl+N") << QKeySequence(Qt::CTRL | Qt::Key_N) << 1
                                << QStringLiteral("edt_notecaption");
        QTest::newRow("Ctrl+T") << QKeySequence(Qt::CTRL | Qt::Key_T) << 3
                                << QStringLiteral("edt_attachmentcaption");
    }
    void searchKeysOpenTheirPage()
    {
        QFETCH(QKeySequence, key);
        QFETCH(int, page);
        QFETCH(QString, field);
        QMenu *menu = nullptr;
        for (QAction *item : m_main->menuBar()->actions()) {
            if (item->text() == QStringLiteral("&Search"))
                menu = item->menu();
        }
        QVERIFY(menu);
        QStringList captions;
        for (QAction *item : menu->actions())
            captions << item->text();
        // The whole list is compared, so adding, removing or reordering an item of this menu needs
        // a change here too.
        QCOMPARE(captions,
            (QStringList { QStringLiteral("&Global..."), QStringLiteral("&Notes..."),
                QStringLiteral("&Sheets...\tCtrl+S"), QStringLiteral("&Attachments..."),
                QStringLiteral("&Overlap") }));
        // Qt matches window shortcuts only in the active window, so the key press has to wait for
        // the activation.
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        // Taken before a search window opens: such a window is a child of the main window too and
        // brings a results view of its own, which findChild() could return instead.
        auto *tree = m_main->findChild<QTreeView *>();
        QVERIFY(tree);
        tree->setFocus();
        QTest::keySequence(tree, key);
        QCOMPARE(searchWindows().size(), 1);
        TfrmSearch *search = searchWindows().first();
        QCOMPARE(search->SearchKind->currentIndex(), page);
        QWidget *first = search->findChild<QWidget *>(field);
        QVERIFY(first);
        QWidget *focus = search->focusWidget();
        QVERIFY(focus == first || first->isAncestorOf(focus));
    }

    void toolButtonSelectsNotesWithoutTheFocus()
    {
        QVERIFY(m_main->TB_Search->isEnabled());
        m_main->TB_Search->trigger();
        QCOMPARE(searchWindows().size(), 1);
        TfrmSearch *search = searchWindows().first();
        QCOMPARE(search->SearchKind->currentIndex(), 1);
        // The menu command for the same page does put the focus into edt_notecaption, so the two
        // ways differ only in this.
        QVERIFY(search->focusWidget() != search->edt_notecaption);
    }

    void doubleClicksOpenTheRealWindows()
    {
        // One letter is enough for the whole test, as Plan, Alpha, Beta and Ideas all contain an
        // "a".
        TfrmSearch *search = globalSearch(QStringLiteral("a"));
        const TTVEngine &tree = *search->TreeEngine;
        // A sheet opens a drawing window that becomes the current one.
        search->ResultDoubleClicked(nodeAt(tree, QStringLiteral("Sheets/Plan")));
        QCOMPARE(m_main->SheetWindows().size(), 1);
        TDrawSheet *drawing = m_main->SheetWindows().first();
        QCOMPARE(drawing->Sheet, m_plan);
        QCOMPARE(m_main->ActiveSheetWindow(), drawing);
        // A second double click on the same sheet must come back to the open drawing, so the count
        // stays at one.
        search->ResultDoubleClicked(nodeAt(tree, QStringLiteral("Sheets/Plan")));
        QCOMPARE(m_main->SheetWindows().size(), 1);

        // A note opens a note window on its text page, kept as the search window's note window.
        search->ResultDoubleClicked(nodeAt(tree, QStringLiteral("Notes/Alpha")));
        auto *note = qobject_cast<TNotePrp *>(search->NoteWindow.data());
        QVERIFY(note);
        QVERIFY(note->isVisible());
        QCOMPARE(note->Note(), m_alpha);
        QCOMPARE(note->Project(), &project());
        QCOMPARE(note->PC_Note->currentWidget(), note->TS_Memo);
        // Being a child of the search window, the note window cannot outlive it.
        QCOMPARE(note->parentWidget(), search);
        // A click on another note shows it there.
        search->ResultClicked(nodeAt(tree, QStringLiteral("Notes/Beta")));
        QCOMPARE(note->Note(), m_beta);
        note->close();
        // The window is destroyed some time after close() returns, so the check runs the event
        // loop until the guarded pointer is empty. From then on a single click must open nothing:
        // it only updates a note window that is already there.
        QTRY_VERIFY(!search->NoteWindow);
        search->ResultClicked(nodeAt(tree, QStringLiteral("Notes/Alpha")));
        QVERIFY(!search->NoteWindow);

        // A note that stands for a sheet opens a sheet window on that sheet.
        search->ResultDoubleClicked(nodeAt(tree, QStringLiteral("Notes/Ideas")));
        auto *sheet = qobject_cast<TSheetPrp *>(search->SheetWindow.data());
        QVERIFY(sheet);
        QCOMPARE(sheet->Sheet(), m_ideas);
        QVERIFY(!search->NoteWindow);

        // Closing the search window stores its place and takes its drawing window along.
        QPointer<QWidget> drawingFrame = drawing->parentWidget();
        // The window is moved away from its default place first, so that 33 and 44 can only come
        // from this move.
        search->move(33, 44);
        QVERIFY(search->close());
        QTRY_VERIFY(!drawingFrame);
        QVERIFY(m_main->SheetWindows().isEmpty());
        QVERIFY(searchWindows().isEmpty());
        Settings settings;
        // The optional tells a missing setting from a stored zero.
        QCOMPARE(settings.readInteger(QStringLiteral("SearchLeft")), std::optional<int32_t>(33));
        QCOMPARE(settings.readInteger(QStringLiteral("SearchTop")), std::optional<int32_t>(44));
        // The next one opens where this one was.
        TfrmSearch *next = m_main->Search(1, true);
        // The stored place wins over the default place beside the main window, and it holds for
        // another page too, here page 1.
        QCOMPARE(next->pos(), QPoint(33, 44));
    }

    void openCommandOpensPropertyWindows()
    {
        TfrmSearch *search = globalSearch(QStringLiteral("a"));
        const TTVEngine &tree = *search->TreeEngine;
        // MI_Open works on the current row of the results, so the row has to be set before the
        // command is triggered.
        search->trvSearchResults->setCurrentIndex(nodeAt(tree, QStringLiteral("Sheets/Plan")));
        QVERIFY(search->MI_Open->isEnabled());
        search->MI_Open->trigger();
        auto sheets = search->findChildren<TSheetPrp *>();
        QCOMPARE(sheets.size(), 1);
        QCOMPARE(sheets.first()->Sheet(), m_plan);
        // The property window is a top-level window although the search window is its parent,
        // which is why findChildren() on the search window finds it.
        QVERIFY(sheets.first()->isWindow());
        QVERIFY(m_main->SheetWindows().isEmpty()); // a property window, not a drawing

        search->trvSearchResults->setCurrentIndex(
            nodeAt(tree, QStringLiteral("Attachments/Paper")));
        search->MI_Open->trigger();
        auto attachments = search->findChildren<TAttachPrp *>();
        QCOMPARE(attachments.size(), 1);
        QVERIFY(attachments.first()->isVisible());

        search->trvSearchResults->setCurrentIndex(nodeAt(tree, QStringLiteral("Notes/Beta")));
        search->MI_Open->trigger();
        auto *note = qobject_cast<TNotePrp *>(search->NoteWindow.data());
        QVERIFY(note);
        QCOMPARE(note->Note(), m_beta);
    }

    void editsFromResultWindowsAreStepsToUndo()
    {
        TfrmSearch *search = globalSearch(QStringLiteral("Beta"));
        QVERIFY(!project().History().CanUndo());
        search->ResultDoubleClicked(nodeAt(*search->TreeEngine, QStringLiteral("Notes/Beta")));
        auto *note = qobject_cast<TNotePrp *>(search->NoteWindow.data());
        QVERIFY(note);
        note->ED_Caption->setText(QStringLiteral("Gamma"));
        // With true, Transfer() carries the edited text from the controls into the note. Setting
        // the text of ED_Caption alone is not taken as the edit here.
        note->Transfer(true);
        QCOMPARE(m_beta->Caption(), std::string("Gamma"));
        // The result tree shows the new caption, and the change is one step back.
        QVERIFY(nodeAt(*search->TreeEngine, QStringLiteral("Notes/Gamma")).isValid());
        QVERIFY(project().History().CanUndo());
        m_main->Undo();
        QCOMPARE(m_beta->Caption(), std::string("Beta"));
    }

    void aNewProjectClosesTheSearchWindows()
    {
        QPointer<TfrmSearch> search = globalSearch(QStringLiteral("a"));
        // The answers are queued in the order in which the questions come. The check of
        // allAnswersUsed() then proves that both were asked.
        m_dialogs.answer(DialogService::Answer::Yes); // a new project
        m_dialogs.answer(DialogService::Answer::No); // the old one not saved
        m_main->TB_NewClick();
        QVERIFY(m_dialogs.allAnswersUsed());
        // The pointer is guarded because the search window is destroyed on the way, possibly only
        // after the command has returned.
        QTRY_VERIFY(!search);
        QCOMPARE(project().NoteCount(), 0);
        // A search of the new project works as ever.
        TfrmSearch *fresh = globalSearch(QStringLiteral("a"));
        QCOMPARE(fresh->Project, &project());
    }

    void exportResultsShowsTheOneExportWindow()
    {
        TfrmSearch *first = globalSearch(QStringLiteral("a"));
        QTest::mouseClick(first->btnExport, Qt::LeftButton);
        auto exports = m_main->findChildren<TExpDataFrm *>();
        QCOMPARE(exports.size(), 1);
        QVERIFY(exports.first()->isVisible());
        QCOMPARE(exports.first()->SearchWindow(), first);
        TfrmSearch *second = globalSearch(QStringLiteral("b"));
        QTest::mouseClick(second->btnExport, Qt::LeftButton);
        QCOMPARE(m_main->findChildren<TExpDataFrm *>().size(), 1);
        // The export window found after the first click is asked again here, so it must have been
        // kept and pointed at the second search, not replaced.
        QCOMPARE(exports.first()->SearchWindow(), second);
    }
};

// Supplies main() with a QApplication. The class uses Q_OBJECT inside a source file, so the moc
// output has to be included after it.
QTEST_MAIN(TestSearchWiring)
#include "tst_searchwiring.moc"
