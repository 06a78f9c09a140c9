// Keyboard focus and the active child window on a real X display: a repaint of a sheet window
// reloads the navigator's property page, and that must never move either of them.
#include "drawing/SheetView.h"
#include "model/Container.h"
#include "model/LinkItem.h"
#include "model/NoteItem.h"
#include "model/SheetItem.h"
#include "navigator/Navigator.h"
#include "platform/DialogService.h"
#include "platform/Settings.h"
#include "properties/CaptionProp.h"
#include "properties/NoteProp.h"
#include "properties/SheetProp.h"
#include "sheets/SheetForm.h"
#include "shell/Main.h"
#include "shell/QivStart.h"
#include "widgets/RichEdit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <memory>
#include <optional>

using Answer = DialogService::Answer;

namespace {

/** The child of parent with the text, or nullptr. */
TNavTreeNode *childNamed(TNavTreeNode *parent, const QString &text)
{
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text)
            return static_cast<TNavTreeNode *>(parent->child(i));
    return nullptr;
}

} // namespace

class TestFocus : public QObject
{
    Q_OBJECT

    std::optional<QTemporaryDir> m_dir;
    QString m_previousDir;
    ScriptedDialogService m_dialogs;
    std::unique_ptr<TQivMain> m_main;
    TSheetItem *m_sheet = nullptr;
    TNoteItem *m_from = nullptr;
    TNoteItem *m_to = nullptr;
    TLinkItem *m_link = nullptr;

    TNavForm *navigator() const { return m_main->Navigator(); }
    QWidget *tree() const { return navigator()->TV_Container; }
    QWindow *window() const { return m_main->windowHandle(); }

    /** A key as the display delivers it: to whatever has the keyboard focus. */
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window(), key, modifiers);
        QTest::qWait(20);
    }

    /** A click on a node of the tree, as the user makes it. */
    void clickNode(TNavTreeNode *node)
    {
        QVERIFY(node);
        auto *view = navigator()->TV_Container;
        view->scrollToItem(node);
        const QPoint point = view->visualItemRect(node).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, point);
        QTest::qWait(20);
        QCOMPARE(view->currentItem(), node);
    }

    TNavTreeNode *sheetNode()
    {
        TNavTreeNode *group = navigator()->Tree->SheetsNode;
        group->setExpanded(true);
        return childNamed(group, QStringLiteral("Plan"));
    }
    TNavTreeNode *noteNode()
    {
        TNavTreeNode *group = navigator()->Tree->NotesNode;
        group->setExpanded(true);
        return childNamed(group, QStringLiteral("From"));
    }

    /** The sheet window of the project's sheet, opened by the navigator's tool button. */
    TDrawSheet *openSheet()
    {
        clickNode(sheetNode());
        QTest::mouseClick(navigator()->TB_OpenActiveSheet, Qt::LeftButton);
        TDrawSheet *sheet = TDrawSheet::WindowOf(*m_main->MdiArea(), m_sheet);
        if (sheet && !QTest::qWaitFor([&] { return m_main->ActiveSheetWindow() == sheet; }))
            qWarning("the new sheet window did not become the active one");
        return sheet;
    }

    /** A point of the paint area on the link and on no note. */
    QPoint linkPoint(TDrawSheet *sheet) const
    {
        for (int x = 0; x < sheet->PB_Sheet->width(); ++x)
            for (int y = 0; y < 200; ++y)
                if (sheet->SheetView->LinkAt(x, y) == m_link && !sheet->SheetView->NoteAt(x, y))
                    return QPoint(x, y);
        return QPoint(-1, -1);
    }

    /** The sheet window still has the keyboard and is still the active child. */
    void verifySheetKeepsFocus(TDrawSheet *sheet)
    {
        QCOMPARE(m_main->ActiveSheetWindow(), sheet);
        QCOMPARE(QApplication::focusWidget(), sheet->PB_Sheet);
        QVERIFY(!navigator()->SheetPage->ED_Caption->hasFocus());
    }

private slots:
    void init()
    {
        m_dir.emplace();
        m_previousDir = QDir::currentPath();
        QDir::setCurrent(m_dir->path());
        Settings::setFileName(m_dir->filePath(QStringLiteral("Brix.ini")));
        m_dialogs.clear();
        DialogService::setInstance(&m_dialogs);

        m_main = std::make_unique<TQivMain>();
        m_main->CreateProgramWindows();
        m_main->StartScreenShown = [](TStartForm *start) {
            start->FormClick();
            start->TR_KillTimerTimer();
        };
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        QTRY_COMPARE(m_main->Project()->RelationCount(), 3); // the start-up has run
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));

        TContainer *project = m_main->Project();
        m_sheet = project->NewSheet(DefaultSheet);
        m_sheet->SetCaption("Plan");
        m_sheet->SetZoom(80);
        m_from = project->NewNote(DefaultNote);
        m_from->SetCaption("From");
        m_to = project->NewNote(DefaultNote);
        m_to->SetCaption("To");
        project->PlaceNote(m_from, m_sheet, 20, 20);
        project->PlaceNote(m_to, m_sheet, 400, 20);
        m_link = project->CreateLink(m_from, m_to, m_sheet, project->Relation(0));
        QVERIFY(m_link);
        navigator()->SetProject(project);
    }
    void cleanup()
    {
        m_main.reset();
        QCOMPARE(m_dialogs.unanswered(), 0);
        QVERIFY(m_dialogs.allAnswersUsed());
        DialogService::setInstance(nullptr);
        Settings::resetFileName();
        QDir::setCurrent(m_previousDir);
        m_dir.reset();
    }

    void selectingANodeLeavesTheKeyboardInTheTree_data()
    {
        QTest::addColumn<bool>("sheet");
        QTest::newRow("sheet node") << true;
        QTest::newRow("note node") << false;
    }
    void selectingANodeLeavesTheKeyboardInTheTree()
    {
        QFETCH(bool, sheet);
        TNavTreeNode *node = sheet ? sheetNode() : noteNode();
        clickNode(node);
        QCOMPARE(QApplication::focusWidget(), tree());
        // The page shows the node all the same.
        QCOMPARE(navigator()->PC_Property->currentIndex(), sheet ? 4 : 5);

        // Arrow keys move through the tree and come back.
        key(Qt::Key_Up);
        QCOMPARE(navigator()->TV_Container->currentItem(), node->parent());
        key(Qt::Key_Down);
        QCOMPARE(navigator()->TV_Container->currentItem(), node);
        QCOMPARE(QApplication::focusWidget(), tree());

        // F2 renames in place; Escape leaves the name as it was.
        key(Qt::Key_F2);
        QVERIFY(navigator()->TV_Container->IsEditing());
        key(Qt::Key_Escape);
        QVERIFY(!navigator()->TV_Container->IsEditing());
        QTRY_COMPARE(QApplication::focusWidget(), tree());

        // Del asks before deleting; No keeps the item.
        m_dialogs.answer(sheet ? Answer::No : Answer::Cancel);
        key(Qt::Key_Delete);
        QCOMPARE(m_dialogs.messages().size(), qsizetype(1));
        QVERIFY(m_dialogs.messages().at(0).contains(
            sheet ? QStringLiteral("Sheet [Plan]") : QStringLiteral("Note [From]")));
    }

    void undoKeysInTheRenameFieldUndoItsTextAndInTheTreeTheProject()
    {
        m_main->Project()->Edits().Rename(m_from, "Moved");
        QVERIFY(m_main->MI_Undo->isEnabled());
        // The name being changed in place is a text field of its own.
        clickNode(sheetNode());
        key(Qt::Key_F2);
        QVERIFY(navigator()->TV_Container->IsEditing());
        auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(field);
        field->end(false);
        QTest::keyClick(window(), 'x');
        QTest::qWait(20);
        QCOMPARE(field->text(), QStringLiteral("Planx"));
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(field->text(), QStringLiteral("Plan"));
        QCOMPARE(m_from->Caption(), std::string("Moved")); // the project's step stays
        key(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(field->text(), QStringLiteral("Planx"));
        key(Qt::Key_Z, Qt::ControlModifier);
        key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(field->text(), QStringLiteral("Planx"));
        QCOMPARE(m_from->Caption(), std::string("Moved"));
        key(Qt::Key_Escape);
        QVERIFY(!navigator()->TV_Container->IsEditing());

        // From the tree the same keys are the project's; so is a read-only field's.
        QTRY_COMPARE(QApplication::focusWidget(), tree());
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(m_from->Caption(), std::string("From"));
        key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(m_from->Caption(), std::string("Moved"));
        // The sheet page's contents document is read-only.
        QTextEdit *readOnly = navigator()->SheetPage->RichViewEdit3;
        QVERIFY(readOnly->isReadOnly());
        QTest::mouseClick(readOnly, Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), readOnly);
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(m_from->Caption(), std::string("From"));
    }

    void enterAndCtrlOOpenTheSelectedSheet_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("Ctrl+O") << int(Qt::Key_O) << int(Qt::ControlModifier);
    }
    void enterAndCtrlOOpenTheSelectedSheet()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        clickNode(sheetNode());
        this->key(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        TDrawSheet *sheet = TDrawSheet::WindowOf(*m_main->MdiArea(), m_sheet);
        QVERIFY(sheet);
        QTRY_COMPARE(m_main->ActiveSheetWindow(), sheet);
    }

    void zoomInThreeTimesWithTheSheetSelectedInTheTree()
    {
        TDrawSheet *sheet = openSheet();
        QVERIFY(sheet);
        QCOMPARE(navigator()->TV_Container->currentItem(), sheetNode());
        // Each way of zooming in, one after the other: the menu key, the tool button, the key.
        QWidget *button = m_main->ViewBar->widgetForAction(m_main->TB_ZoomIn);
        QVERIFY(button);
        int32_t expected = 80;
        for (int i = 0; i < 3; ++i) {
            if (i == 1) {
                QTest::mouseClick(button, Qt::LeftButton);
                QTest::qWait(20);
            } else {
                key(Qt::Key_I, Qt::ControlModifier);
            }
            expected += 10;
            QCOMPARE(m_sheet->Zoom(), expected);
            QCOMPARE(m_main->ActiveSheetWindow(), sheet);
            QCOMPARE(m_main->CB_Zoom->currentIndex(), TDrawSheet::ZoomComboIndex(expected));
        }
        // The zoom box reaches the same window: "40%" chosen with the keyboard.
        m_main->CB_Zoom->setFocus(Qt::MouseFocusReason);
        for (int i = 0; i < 6 && m_main->CB_Zoom->currentIndex() != 4; ++i)
            key(Qt::Key_Down);
        QCOMPARE(m_sheet->Zoom(), 40);
        QCOMPARE(m_main->ActiveSheetWindow(), sheet);
    }

    void deleteRemovesTheHighlightedLink()
    {
        TDrawSheet *sheet = openSheet();
        QVERIFY(sheet);
        const QPoint onLink = linkPoint(sheet);
        QVERIFY(onLink.x() >= 0);
        QTest::mouseClick(sheet->PB_Sheet, Qt::LeftButton, Qt::NoModifier, onLink);
        QTest::qWait(20);
        QCOMPARE(sheet->SheetView->HighlightedLink, m_link);
        verifySheetKeepsFocus(sheet);
        if (QTest::currentTestFailed())
            return;
        key(Qt::Key_Delete);
        QCOMPARE(m_main->Project()->LinkCount(), 0);
    }

    void aClickOnANoteWithTheNoteWindowOpenLeavesTheKeyboardOnTheSheet()
    {
        TDrawSheet *sheet = openSheet();
        QVERIFY(sheet);
        // The note window is open on the first note, in front (as a double-click leaves it).
        m_main->ShowNoteWindow(sheet, m_from);
        TNotePrp *note = TQivMain::NoteWindowOf(sheet);
        QVERIFY(note);
        QVERIFY(QTest::qWaitForWindowActive(note));
        // The user goes back to the sheet (the display settles the note window's own activation
        // first) and clicks the other note.
        QTest::qWait(300);
        m_main->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), m_main.get());
        QTest::qWait(200);
        QCOMPARE(QApplication::activeWindow(), m_main.get());
        sheet->PB_Sheet->setFocus();
        const QPoint onTo(
            sheet->OffscreenCanvas->ToDevice(400) + 4, sheet->OffscreenCanvas->ToDevice(20) + 4);
        QCOMPARE(sheet->SheetView->NoteAt(onTo.x(), onTo.y()), m_to);
        QTest::mouseClick(sheet->PB_Sheet, Qt::LeftButton, Qt::NoModifier, onTo);
        QCOMPARE(note->Note(), m_to);
        QTest::qWait(100);
        QCOMPARE(QApplication::activeWindow(), m_main.get());
        verifySheetKeepsFocus(sheet);
        if (QTest::currentTestFailed())
            return;
        // So Delete takes the note off the sheet.
        m_dialogs.answer(Answer::Yes);
        key(Qt::Key_Delete);
        QVERIFY(!m_to->HasPositionOn(m_sheet));
    }

    void sheetCommandsLeaveTheKeyboardOnTheSheet_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Expand") << "expand";
        QTest::newRow("Sheet Color") << "color";
    }
    void sheetCommandsLeaveTheKeyboardOnTheSheet()
    {
        QFETCH(QString, command);
        TDrawSheet *sheet = openSheet();
        QVERIFY(sheet);
        // A press and release on the first note selects it and repaints.
        QTest::mouseClick(sheet->PB_Sheet, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QTest::qWait(20);
        QCOMPARE(sheet->SheetView->SelectedNotes().size(), size_t(1));
        if (command == QLatin1String("expand")) {
            sheet->MI_Expand->trigger();
        } else if (command == QLatin1String("color")) {
            m_dialogs.colorReply(QColor(Qt::green));
            sheet->SheetBackgroundColor1->trigger();
        }
        QTest::qWait(20);
        verifySheetKeepsFocus(sheet);
    }

    void aPressThatActivatesASheetWindowStartsADrag()
    {
        TDrawSheet *plan = openSheet();
        QVERIFY(plan);
        TSheetItem *second = m_main->Project()->NewSheet(DefaultSheet);
        second->SetCaption("Other");
        auto *otherFrame = qobject_cast<QMdiSubWindow *>(
            m_main->OpenSheetWindow(navigator(), m_main->Project(), second));
        m_main->Tile(); // both in view, side by side
        QTRY_COMPARE(m_main->MdiArea()->activeSubWindow(), otherFrame);
        QVERIFY(plan->isVisible());

        // Press on a note of the inactive window and move: the press activates the window, and
        // the moves start the drag of the note.
        bool started = false;
        connect(plan, &TDrawSheet::DragStarted, this, [&started] {
            started = true;
            QTimer::singleShot(50, [] { QDrag::cancel(); });
        });
        const QPoint note = plan->PB_Sheet->mapTo(m_main.get(), QPoint(24, 24));
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, note);
        QTRY_COMPARE(m_main->ActiveSheetWindow(), plan);
        QCOMPARE(plan->SheetView->SelectedNotes(), std::vector<TNoteItem *> { m_from });
        for (int step = 1; step <= 10 && !started; ++step) {
            QTest::mouseMove(window(), note + QPoint(2 * step, 2 * step));
            QTest::qWait(10);
        }
        QVERIFY(started);
        QTRY_VERIFY(!plan->DragInProgress());
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, note + QPoint(20, 20));
    }
};

QTEST_MAIN(TestFocus)
#include "xcb_focus.moc"
