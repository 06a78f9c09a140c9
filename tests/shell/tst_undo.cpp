/*
 * Drives the main window through undo, redo, saving, importing, replacing and reopening a project,
 * and through loads that fail. Edits go through the project's Edits(), become steps in its
 * History(), and the menu and tool bar actions must follow that history in text, tool tip and
 * enabled state. The modified state is tied to the step that was last saved, so undoing can both
 * set and clear it. Questions and file dialogs are answered from a queue, which has to be filled
 * before the command that asks. Settings written before a main window is made or shown steer its
 * start.
 */
#include "NavTreeFill.h"
#include "QuietPlatform.h"
#include "ShellFixtures.h"
#include "model/Container.h"
#include "model/Errors.h"
#include "model/NoteItem.h"
#include "model/SheetItem.h"
#include "navigator/Navigator.h"
#include "platform/DialogService.h"
#include "platform/Help.h"
#include "platform/Settings.h"
#include "platform/ShellService.h"
#include "shell/Main.h"
#include "shell/QivStart.h"
#include "shell/adpMRU.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeView>

using Answer = DialogService::Answer;

namespace {

QString projectFile(const TQivMain &main)
{
    // FileName holds the path as bytes in the encoding of the file system, so it is decoded before
    // it is compared with a QString path. The main window must have a project.
    return QFile::decodeName(QByteArray::fromStdString(main.Project()->FileName));
}

/** A progress indicator that fails at the first step of a load, with the given error. */
template <class Error> class FailingProgress : public TProgressIndicator
{
public:
    void SetMinimum(int) override { }
    void SetMaximum(int) override { }
    // The range calls pass quietly and the first reported position throws. The error type is a
    // parameter, so the same interruption can look like a broken file or like a fault of the
    // program.
    void SetPosition(int) override { throw Error("stopped by the test"); }
};

/** How many nodes of the navigator's tree show this text. */
qsizetype treeNodes(const TQivMain &main, const QString &text)
{
    // Counted in the tree as it shows with every node opened.
    FillWholeTree(*main.Navigator()->Tree);
    // The hits of all tree views below the navigator are added up, so tests compare counts with an
    // earlier count or with zero instead of relying on a fixed number.
    qsizetype count = 0;
    for (QTreeView *tree : main.Navigator()->findChildren<QTreeView *>()) {
        QAbstractItemModel *model = tree->model();
        // match() needs a valid index to start from, and an empty model has none at (0, 0). The
        // limit of -1 asks for all hits, and the recursive flag takes in the child nodes.
        if (model && model->rowCount() > 0)
            count += model
                         ->match(model->index(0, 0), Qt::DisplayRole, text, -1,
                             Qt::MatchExactly | Qt::MatchRecursive)
                         .size();
    }
    return count;
}

} // namespace

/** Undo and redo from the main window, and the project manager's paths and failures. */
class TestUndo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        quietOffscreenPlatform();
        m_env.initTestCase();
    }
    void cleanupTestCase() { m_env.cleanupTestCase(); }
    void init() { m_env.init(); }
    // The environment's cleanup reports its result, so a bad end state fails the test that caused
    // it.
    void cleanup() { QVERIFY(m_env.cleanup()); }

    void editMenuStartsWithUndoAndRedo()
    {
        TQivMain main;
        main.CreateProgramWindows();
        QMenu *edit = nullptr;
        for (QAction *action : main.menuBar()->actions()) {
            if (action->text() == QStringLiteral("&Edit"))
                edit = action->menu();
        }
        QVERIFY(edit);
        QCOMPARE(edit->actions().value(0), main.MI_Undo);
        QCOMPARE(edit->actions().value(1), main.MI_Redo);
        // The lists are compared whole. Qt shows the first shortcut of an action in the menu, so
        // Ctrl+Y has to come before Ctrl+Shift+Z for redo.
        QCOMPARE(
            main.MI_Undo->shortcuts(), QList<QKeySequence>({ QKeySequence(Qt::CTRL | Qt::Key_Z) }));
        QCOMPARE(main.MI_Redo->shortcuts(),
            QList<QKeySequence>({ QKeySequence(Qt::CTRL | Qt::Key_Y),
                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) }));
        QCOMPARE(main.findChild<QAction *>(QStringLiteral("TB_Undo")), main.TB_Undo);
        QVERIFY(main.FileBar->actions().contains(main.TB_Undo));
        QVERIFY(main.FileBar->actions().contains(main.TB_Redo));
        // The default relation types of a new project are no step of the user's.
        main.OpenLastProject();
        // Three relation types exist by now, yet both commands must stay disabled: creating them
        // must not leave a step in the history.
        QCOMPARE(main.Project()->RelationCount(), 3);
        QCOMPARE(main.MI_Undo->text(), QStringLiteral("&Undo"));
        QVERIFY(!main.MI_Undo->isEnabled() && !main.TB_Undo->isEnabled());
        QVERIFY(!main.MI_Redo->isEnabled() && !main.TB_Redo->isEnabled());
    }

    void menuTextsNameTheSteps()
    {
        TQivMain main;
        main.CreateProgramWindows();
        main.OpenProject(copySample(m_dir->filePath(QStringLiteral("p")), QStringLiteral("P")));
        // The navigator needs the project because the end of the test counts nodes in its tree.
        main.Navigator()->SetProject(main.Project());
        TContainer &project = *main.Project();
        TNoteItem *note = project.Note(0);
        const std::string caption = note->Caption();

        // A step is named after the caption the note had before the change. This one therefore
        // carries the sample's caption, and the next one carries "R&D".
        project.Edits().Rename(note, "R&D");
        const QString renamed
            = QStringLiteral("Rename Note \"%1\"").arg(QString::fromStdString(caption));
        QCOMPARE(main.MI_Undo->text(), QStringLiteral("&Undo ") + renamed);
        QCOMPARE(main.TB_Undo->toolTip(), QStringLiteral("Undo ") + renamed);
        QVERIFY(main.MI_Undo->isEnabled() && main.TB_Undo->isEnabled());
        QCOMPARE(main.MI_Redo->text(), QStringLiteral("&Redo"));
        QVERIFY(!main.MI_Redo->isEnabled() && !main.TB_Redo->isEnabled());
        // An ampersand of a caption shows as itself, not as an accelerator.
        project.Edits().Rename(note, "Plain");
        // The menu text doubles the ampersand, since a single one would underline the next letter.
        // The tool tip takes it as it is.
        QCOMPARE(main.MI_Undo->text(), QStringLiteral("&Undo Rename Note \"R&&D\""));
        QCOMPARE(main.TB_Undo->toolTip(), QStringLiteral("Undo Rename Note \"R&D\""));

        // The captions run from the sample's own to "R&D" and then "Plain". One undo from the menu
        // gives "R&D", a second from the tool bar gives the first caption, and two redos lead back
        // to "Plain": both sets of actions work on one history.
        main.MI_Undo->trigger();
        QCOMPARE(note->Caption(), std::string("R&D"));
        QCOMPARE(main.MI_Redo->text(), QStringLiteral("&Redo Rename Note \"R&&D\""));
        main.TB_Undo->trigger();
        QCOMPARE(note->Caption(), caption);
        QCOMPARE(main.MI_Undo->text(), QStringLiteral("&Undo"));
        QVERIFY(!main.MI_Undo->isEnabled());
        QCOMPARE(main.MI_Redo->text(), QStringLiteral("&Redo ") + renamed);
        main.TB_Redo->trigger();
        main.MI_Redo->trigger();
        QCOMPARE(note->Caption(), std::string("Plain"));
        QVERIFY(!main.MI_Redo->isEnabled());
        // The navigator shows the state an undo left.
        main.MI_Undo->trigger();
        // The count of the undone caption must be zero as well, as a tree that only gained a node
        // would still pass the first check.
        QVERIFY(treeNodes(main, QStringLiteral("R&D")) > 0);
        QCOMPARE(treeNodes(main, QStringLiteral("Plain")), qsizetype(0));
    }

    void undoneStepsSaveTheBytesOfBefore()
    {
        TQivMain main;
        main.CreateProgramWindows();
        const QString path
            = copySample(m_dir->filePath(QStringLiteral("b")), QStringLiteral("Bytes"));
        main.OpenProject(path);
        // The project is saved once before anything changes, so the bytes to compare with come
        // from this program's own writing and not from the sample as it was copied.
        QVERIFY(main.SaveProject(path));
        const QByteArray before = savedBytes(path);
        TContainer &project = *main.Project();

        project.Edits().Rename(project.Sheet(0), "Plan B");
        QVERIFY(main.SaveProject(path));
        const QByteArray after = savedBytes(path);
        // Without a difference between the two saves, the comparisons below would prove nothing.
        QVERIFY(after != before);
        // The save stays the saved state: undoing leaves it, redoing comes back to it.
        main.MI_Undo->trigger();
        QVERIFY(project.IsModified());
        // This save makes the undone state the saved one, which is why the redo that follows
        // counts as a modification again.
        QVERIFY(main.SaveProject(path));
        QCOMPARE(savedBytes(path), before);
        main.MI_Redo->trigger();
        QVERIFY(project.IsModified());
        QVERIFY(main.SaveProject(path));
        QCOMPARE(savedBytes(path), after);

        // Undoing back to the last save clears the modified state; the close check asks nothing.
        project.Edits().SetSheetColor(project.Sheet(0), 0x123456);
        QVERIFY(project.IsModified());
        main.MI_Undo->trigger();
        QVERIFY(!project.IsModified());
        // No answer is queued here, so the close check has to agree without asking.
        QVERIFY(main.ConfirmClose());
    }

    void backupKeepsTheSavedStateOfTheProjectFile()
    {
        TQivMain main;
        main.CreateProgramWindows();
        const QString path = copySample(m_dir->filePath(QStringLiteral("k")), QStringLiteral("K"));
        main.OpenProject(path);
        TContainer &project = *main.Project();
        project.Edits().Rename(project.Note(0), "Changed");
        // The copy goes to another path and must leave the saved state of the project alone. One
        // undo then clears the modified flag, and one redo sets it again.
        main.SaveBackup(m_dir->filePath(QStringLiteral("k/Copy.brx")));
        QVERIFY(project.IsModified());
        // The backup holds the step, the project file does not: only undoing reaches its state.
        main.MI_Undo->trigger();
        QVERIFY(!project.IsModified());
        main.MI_Redo->trigger();
        QVERIFY(project.IsModified());
    }

    void historyEndsWhenTheProjectIsReplaced_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("New") << QStringLiteral("New");
        QTest::newRow("Open") << QStringLiteral("Open");
        QTest::newRow("Reopen") << QStringLiteral("Reopen");
    }
    void historyEndsWhenTheProjectIsReplaced()
    {
        QFETCH(QString, command);
        TQivMain main;
        main.CreateProgramWindows();
        const QString path = copySample(m_dir->filePath(QStringLiteral("h")), QStringLiteral("H"));
        main.OpenProject(path);
        main.Project()->Edits().Rename(main.Project()->Note(0), "Gone");
        QVERIFY(main.MI_Undo->isEnabled());

        if (command == QStringLiteral("New")) {
            // The commands ask different things: New wants a confirmation and then the save
            // question, Open the save question and then a path, and Reopen only the save question.
            // The queue has to match that order.
            m_dialogs.answer(Answer::Yes); // start a new project
            m_dialogs.answer(Answer::No); // without saving
            main.TB_NewClick();
        } else if (command == QStringLiteral("Open")) {
            m_dialogs.answer(Answer::No);
            // The project's own path is chosen again, so the history must end even when the same
            // file is loaded anew.
            m_dialogs.reply(path);
            main.TB_OpenClick();
        } else {
            m_dialogs.answer(Answer::No);
            main.adpMRU1Click(path);
        }
        QCOMPARE(main.Project()->History().Count(), size_t(0));
        QCOMPARE(main.MI_Undo->text(), QStringLiteral("&Undo"));
        QVERIFY(!main.MI_Undo->isEnabled() && !main.TB_Undo->isEnabled());
        // The new project's history is the one the menu follows.
        if (main.Project()->NoteCount() > 0) {
            // A new project has no notes, so this part runs only for the rows that load the
            // sample. It shows that the actions listen to the replacement's history and not to the
            // one that is gone.
            main.Project()->Edits().Rename(main.Project()->Note(0), "Again");
            QVERIFY(main.MI_Undo->isEnabled());
        }
    }

    void historyLimitsComeFromTheSettings()
    {
        Settings settings;
        // The default values are kept as text, so they are compared as strings here and as numbers
        // in the window below.
        QCOMPARE(QString::fromLatin1(Settings::find(QStringLiteral("UndoSteps"))->defaultValue),
            QStringLiteral("200"));
        QCOMPARE(QString::fromLatin1(Settings::find(QStringLiteral("UndoMegabytes"))->defaultValue),
            QStringLiteral("256"));
        {
            TQivMain main;
            QCOMPARE(main.Project()->History().StepLimit(), size_t(200));
            // The setting counts megabytes and the history counts bytes: 256 shifted by 20 bits is
            // 268435456. The braces end this window before the settings change.
            QCOMPARE(main.Project()->History().ByteLimit(), size_t(256) << 20);
        }
        // Written before the second window is made, so that its project starts with the new
        // limits.
        settings.writeInteger(QStringLiteral("UndoSteps"), 2);
        settings.writeInteger(QStringLiteral("UndoMegabytes"), 1);
        TQivMain main;
        main.CreateProgramWindows();
        main.OpenProject(copySample(m_dir->filePath(QStringLiteral("l")), QStringLiteral("L")));
        QCOMPARE(main.Project()->History().ByteLimit(), size_t(1) << 20);
        for (const char *name : { "a", "b", "c" })
            main.Project()->Edits().Rename(main.Project()->Note(0), name);
        // Three renames against a limit of two steps: the oldest one is dropped and the count
        // stays at 2.
        QCOMPARE(main.Project()->History().Count(), size_t(2));
    }

    void importIsOneStep()
    {
        TQivMain main;
        main.CreateProgramWindows();
        main.OpenProject(copySample(m_dir->filePath(QStringLiteral("i1")), QStringLiteral("One")));
        main.Navigator()->SetProject(main.Project());
        // Both projects are copies of one sample, so the import must exactly double the number of
        // notes, and captions occur again in the tree.
        const QString other
            = copySample(m_dir->filePath(QStringLiteral("i2")), QStringLiteral("Two"));
        TContainer &project = *main.Project();
        const int32_t notes = project.NoteCount();
        const int32_t sheets = project.SheetCount();
        const QString caption = QString::fromStdString(project.Note(0)->Caption());
        const qsizetype nodes = treeNodes(main, caption);
        QVERIFY(nodes > 0);
        m_dialogs.reply(other);
        main.tbImportClick();
        QCOMPARE(project.NoteCount(), 2 * notes);
        QCOMPARE(main.MI_Undo->text(), QStringLiteral("&Undo Import"));
        // A single undo has to take back the whole import, notes and sheets alike, and the tree
        // must return to its earlier count.
        main.MI_Undo->trigger();
        QCOMPARE(project.NoteCount(), notes);
        QCOMPARE(project.SheetCount(), sheets);
        QCOMPARE(treeNodes(main, caption), nodes);
        main.MI_Redo->trigger();
        QCOMPARE(project.NoteCount(), 2 * notes);
        QVERIFY(treeNodes(main, caption) > nodes);
    }

    void renameBeforeSaveIsAStep()
    {
        TQivMain main;
        main.CreateProgramWindows();
        const QString path = copySample(m_dir->filePath(QStringLiteral("r")), QStringLiteral("R"));
        main.OpenProject(path);
        TContainer &project = *main.Project();
        TSheetItem *sheet = project.Sheet(0);
        // The sheet must hold something for this case, so the sample is checked before the test
        // relies on it.
        QVERIFY(sheet->PositionCount() > 0);
        // The caption "New Sheet" leads the save command to ask first whether to rename and then
        // for the name. The two replies queued below follow that order.
        project.Edits().Rename(sheet, "New Sheet");
        m_dialogs.answer(Answer::Yes);
        m_dialogs.reply(QStringLiteral("Plan"));
        main.TB_SaveClick();
        QCOMPARE(sheet->Caption(), std::string("Plan"));
        QCOMPARE(main.MI_Undo->text(), QStringLiteral("&Undo Rename Sheet \"New Sheet\""));
        // The rename happens before the project is written, so the saved state includes its step
        // and the project is unmodified although there is something to undo.
        QVERIFY(!project.IsModified());
    }

    // ---- the keys in text fields ------------------------------------------------------------

    void undoKeysActOnTheFocusedField_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("shifted");
        // Five kinds of field with two redo keys make ten rows. Ctrl+Z is the undo key in all of
        // them.
        for (const char *kind : { "line", "text", "plain", "spin", "combo" }) {
            QTest::newRow(QByteArray(kind) + " Ctrl+Y") << QString::fromLatin1(kind) << false;
            QTest::newRow(QByteArray(kind) + " Ctrl+Shift+Z") << QString::fromLatin1(kind) << true;
        }
    }
    void undoKeysActOnTheFocusedField()
    {
        QFETCH(QString, kind);
        QFETCH(bool, shifted);
        const Qt::Key redoKey = shifted ? Qt::Key_Z : Qt::Key_Y;
        TQivMain main;
        main.CreateProgramWindows();
        // The start-up opens the project, as the program does.
        Settings().writeString(QStringLiteral("LastProject"),
            copySample(m_dir->filePath(QStringLiteral("f")), QStringLiteral("F")));

        QWidget *field = nullptr;
        // The fields have no common way to read their text, so a function set along with the field
        // hides the difference from the checks below.
        std::function<QString()> text;
        if (kind == QStringLiteral("line")) {
            auto *line = new QLineEdit;
            text = [line] { return line->text(); };
            field = line;
        } else if (kind == QStringLiteral("text")) {
            auto *edit = new QTextEdit;
            text = [edit] { return edit->toPlainText(); };
            field = edit;
        } else if (kind == QStringLiteral("plain")) {
            auto *edit = new QPlainTextEdit;
            text = [edit] { return edit->toPlainText(); };
            field = edit;
        } else if (kind == QStringLiteral("spin")) {
            auto *spin = new QSpinBox;
            spin->setRange(0, 999);
            // A spin box starts out showing its value. Clearing it leaves room for the typed "12"
            // to be the whole text.
            spin->clear();
            text = [spin] { return spin->text(); };
            field = spin;
        } else {
            field = main.cmbFont; // the tool bar's own editable box
            main.cmbFont->setEditText(QString());
            text = [&main] { return main.cmbFont->currentText(); };
        }
        // The font box already lives in a tool bar; the other fields are put into a sub-window,
        // whose MDI area then owns them.
        if (field != main.cmbFont)
            main.MdiArea()->addSubWindow(field)->show();
        // A click followed by one tick finishes the start screen at once, where it would otherwise
        // wait for three ticks of a second.
        main.StartScreenShown = [](TStartForm *start) {
            start->FormClick();
            start->TR_KillTimerTimer();
        };
        main.show();
        QTRY_VERIFY(main.windowTitle() == QStringLiteral("Brix - F.brx")
            && QFileInfo::exists(Settings::fileName()));
        // The start-up goes on in the event loop after show(). Resizing before its last step would
        // be undone by it.
        QTRY_COMPARE(main.size(), QSize(960, 710)); // the start-up's last step
        main.resize(1500, 800); // room for every tool bar
        TNoteItem *note = main.Project()->Note(0);
        main.Project()->Edits().Rename(note, "Step");
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        // The keys go to the widget that really has the focus, which in a composite field may be
        // an inner one.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12"));
        QCOMPARE(text(), QStringLiteral("12"));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        // The test asks only that the text changed, since the kinds of field may differ in how
        // much one undo takes away.
        QVERIFY(text() != QStringLiteral("12"));
        QCOMPARE(note->Caption(), std::string("Step")); // the project's step stays
        const Qt::KeyboardModifiers modifiers
            = Qt::ControlModifier | (shifted ? Qt::ShiftModifier : Qt::NoModifier);
        // The field must redo its own text with either key, even where the key is also a shortcut
        // of the main window.
        QTest::keyClick(QApplication::focusWidget(), redoKey, modifiers);
        QCOMPARE(text(), QStringLiteral("12"));
        QCOMPARE(note->Caption(), std::string("Step"));

        // Elsewhere the keys are the project's; the menu item always is.
        main.CB_Zoom->setFocus();
        QTRY_VERIFY(main.CB_Zoom->hasFocus());
        QTest::keyClick(main.CB_Zoom, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(note->Caption() != "Step");
        QTest::keyClick(main.CB_Zoom, redoKey, modifiers);
        QCOMPARE(note->Caption(), std::string("Step"));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        // Triggering the menu item undoes the project's step even while a text field has the
        // focus, and the typed text has to stay.
        main.MI_Undo->trigger();
        QVERIFY(note->Caption() != "Step");
        if (field != main.cmbFont) // which confirms its font when it loses the focus
            QCOMPARE(text(), QStringLiteral("12"));
    }

    void undoKeyFromTheNavigatorTreeIsTheProjects()
    {
        TQivMain main;
        main.CreateProgramWindows();
        // The start-up reads this setting, so it has to be stored before the window is shown.
        Settings().writeString(QStringLiteral("LastProject"),
            copySample(m_dir->filePath(QStringLiteral("t")), QStringLiteral("T")));
        main.StartScreenShown = [](TStartForm *start) {
            start->FormClick();
            start->TR_KillTimerTimer();
        };
        main.show();
        QTRY_COMPARE(main.size(), QSize(960, 710));
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        TNoteItem *note = main.Project()->Note(0);
        const std::string caption = note->Caption();
        main.Project()->Edits().Rename(note, "Step");
        QWidget *tree = main.Navigator()->findChild<QWidget *>(QStringLiteral("TV_Container"));
        tree->setFocus();
        // The key is sent only once the tree has the focus, as the focus decides whether a field
        // or the project undoes.
        QTRY_VERIFY(tree->hasFocus());
        QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(note->Caption(), caption);
        QTest::keyClick(tree, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(note->Caption(), std::string("Step"));
    }

    // ---- paths --------------------------------------------------------------------------------

    void projectsUnderAccentedAndCjkFolders()
    {
        const QString folder = m_dir->filePath(QStringLiteral("Projets é/項目"));
        const QString path = copySample(folder, QStringLiteral("Idées 計画"));
        TQivMain main;
        main.CreateProgramWindows();
        main.OpenLastProject();
        // An unmodified project can be replaced without a question, so only the reply to the file
        // dialog has to be queued.
        main.Project()->SetModified(false);

        m_dialogs.reply(path);
        main.TB_OpenClick();
        QCOMPARE(main.windowTitle(), QStringLiteral("Brix - Idées 計画.brx"));
        QCOMPARE(projectFile(main), path);
        QCOMPARE(Settings().readString(QStringLiteral("LastProject")), path);
        // Opening a project also moves the process's current directory to its folder.
        QCOMPARE(QDir::currentPath(), folder);
        QCOMPARE(main.adpMRU1->Items(), QStringList({ path }));
        QCOMPARE(main.MI_Reopen->actions().value(0)->text(), path);
        QVERIFY(main.Project()->NoteCount() > 0);

        // Save writes under the same name; Save As to another one in the folder.
        main.Project()->Edits().Rename(main.Project()->Note(0), "\xC4nderung");
        QVERIFY(main.SaveProject(projectFile(main)));
        QVERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Idées 計画_Not.dat"))));
        const QString copy = QDir(folder).filePath(QStringLiteral("Copie 複製.brx"));
        m_dialogs.reply(copy);
        main.MI_FileSaveAsClick();
        // The Save As dialog must start in the project's folder and offer its present name, both
        // in their real spelling.
        QCOMPARE(m_dialogs.shown().back().file.initialFolder, folder);
        QCOMPARE(m_dialogs.shown().back().file.fileName, QStringLiteral("Idées 計画.brx"));
        QCOMPARE(main.windowTitle(), QStringLiteral("Brix - Copie 複製.brx"));
        QCOMPARE(Settings().readString(QStringLiteral("LastProject")), copy);
        QVERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Copie 複製_Not.dat"))));
        QCOMPARE(main.Navigator()->Tree->RootNode->text(0), QStringLiteral("Copie 複製.brx"));

        // Reopen through the menu entry; the close question names the path as it is.
        main.Project()->Edits().Rename(main.Project()->Note(0), "Encore");
        m_dialogs.answer(Answer::No);
        // The first entry still leads to the original project, as saving under another name put no
        // entry before it.
        main.MI_Reopen->actions().value(0)->trigger();
        QCOMPARE(m_dialogs.shown().back().text,
            copy + QStringLiteral(" is modified. Save before closing?"));
        QCOMPARE(projectFile(main), path);
        QCOMPARE(main.Project()->Note(0)->Caption(), std::string("\xC4nderung")); // 1252 text
        QCOMPARE(main.windowTitle(), QStringLiteral("Brix - Idées 計画.brx"));

        // The next start opens it again; the list survives the window.
        main.adpMRU1->SaveToRegistry();
        TQivMain next;
        next.CreateProgramWindows();
        next.OpenLastProject();
        QCOMPARE(projectFile(next), path);
        QCOMPARE(next.adpMRU1->Items(), QStringList({ path }));

        // Help pages kept in such a folder are opened by their own path.
        const QString help = m_dir->filePath(QStringLiteral("Aide é/幫助"));
        // The help address is shared by the whole program, so the earlier value is kept and put
        // back after the call.
        const QUrl previous = Help::siteAddress();
        Help::setSiteAddress(QUrl::fromLocalFile(help));
        next.HelpContents();
        Help::setSiteAddress(previous);
        // Non-ASCII characters may be percent-encoded in the address, so it is turned back into a
        // local path before the comparison.
        QCOMPARE(QUrl(m_shell.calls().back().target).toLocalFile(),
            QDir(help).filePath(QStringLiteral("index.htm")));
        m_shell.clear();
    }

    // ---- failures -------------------------------------------------------------------------------

    void aBrokenFileIsReportedAFaultOfTheProgramIsNot()
    {
        const QString path = copySample(m_dir->filePath(QStringLiteral("e")), QStringLiteral("E"));
        TQivMain main;
        main.CreateProgramWindows();
        main.OpenLastProject();
        // The failing indicator is set only after OpenLastProject(), so that it stops the load
        // under test and not the one before.
        FailingProgress<EInOutError> broken;
        main.Projects().SetStartProgress(&broken);
        m_dialogs.answer(Answer::Ok);
        main.OpenProject(path);
        QVERIFY(m_dialogs.messages().last().endsWith(QStringLiteral("stopped by the test")));
        // After the failed load the window shows an unnamed project instead of the broken one.
        QCOMPARE(main.windowTitle(), QStringLiteral("Brix - Noname.brx"));

        FailingProgress<EInternalError> fault;
        main.Projects().SetStartProgress(&fault);
        // The number of dialogs is taken before the second load, so the check after it proves that
        // no message was shown for the program's own fault.
        const qsizetype shown = m_dialogs.shown().size();
        QVERIFY_THROWS_EXCEPTION(EInternalError, main.OpenProject(path));
        QCOMPARE(qsizetype(m_dialogs.shown().size()), shown); // not passed off as a broken file
        // The project must not keep its pointer to the indicator when an exception leaves the
        // load.
        QVERIFY(main.Project()->ProgressBar == nullptr);
        // The indicator is declared after the main window and is destroyed before it, so the
        // pointer has to be taken back here.
        main.Projects().SetStartProgress(nullptr);
    }

private:
    // Declared first, since the references below bind to its members and members are initialised
    // in the order of their declaration. The temporary folder is optional and must exist before a
    // test asks it for a path.
    ShellTestEnvironment m_env;
    std::optional<QTemporaryDir> &m_dir = m_env.m_dir;
    ScriptedDialogService &m_dialogs = m_env.m_dialogs;
    RecordingShellService &m_shell = m_env.m_shell;
};

QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
