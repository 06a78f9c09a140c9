// The rich-text editor, its shared actions, tool bars, ruler and dialogs, driven as a user would.
#include "QuietPlatform.h"
#include "platform/DialogService.h"
#include "platform/RichText.h"
#include "platform/ShellService.h"
#include "widgets/EditorDialogs.h"
#include "widgets/RichEdit.h"
#include "widgets/RichRuler.h"
#include "widgets/TrvActionsResource.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextList>
#include <QTextTable>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

namespace {

using A = TrvActionsResource;

// One set of actions serves all editors. Which editor a trigger changes depends on the current
// editor, so a test sets it, or moves the focus, before it uses an action.
QAction *action(A::Action a)
{
    return A::instance().action(a);
}

/** Triggers the shared actions in turn on the current editor, each of them enabled. */
void triggerAll(const QList<int> &commands)
{
    // Triggering a disabled action does nothing, so the check names the action that was refused
    // instead of leaving a puzzling difference in the text. QVERIFY2 returns from this function
    // only; callers must ask QTest::currentTestFailed() before they go on.
    for (const int command : commands) {
        QAction *a = action(static_cast<A::Action>(command));
        QVERIFY2(a->isEnabled(), qPrintable(a->text()));
        a->trigger();
    }
}

// Writes one paragraph as list level and marker, then its indent, then its text with links,
// pictures and bold marked. An empty paragraph outside lists and without indent gives an empty
// string, which describe() relies on when it trims the end.
QString describeBlock(const QTextBlock &block)
{
    QString out;
    if (const QTextList *list = block.textList()) {
        // Qt numbers its list styles downwards from ListDisc (-1) through ListCircle (-2) to
        // ListSquare (-3), with the numbered styles below that. The range therefore covers the
        // three bullets, and the lower bound is the square.
        const bool bullet = list->format().style() >= QTextListFormat::ListSquare
            && list->format().style() <= QTextListFormat::ListDisc;
        // The outermost level has indent 1 and gets no blanks. An item two levels down has indent
        // 3, so (3 - 1) * 2 = 4 blanks stand before its marker.
        out += QString((list->format().indent() - 1) * 2, QLatin1Char(' '))
            + (bullet ? QStringLiteral("- ") : QStringLiteral("# "));
    }
    // The division drops the remainder, so a margin between two steps shows as the lower one.
    const int indent = static_cast<int>(block.blockFormat().leftMargin()) / RichEdit::kIndentStep;
    out += QString(indent, QLatin1Char('>'));
    // The order of the tests decides the nesting: the picture's placeholder character is replaced
    // first, then the link is put around it, then the bold marks. A bold link reads
    // **[text](address)**.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        QString text = f.text();
        if (f.charFormat().isImageFormat())
            text = QStringLiteral("[picture]");
        if (f.charFormat().isAnchor())
            text = QStringLiteral("[%1](%2)").arg(text, f.charFormat().anchorHref());
        if (f.charFormat().fontWeight() >= QFont::Bold)
            text = QStringLiteral("**") + text + QStringLiteral("**");
        out += text;
    }
    return out;
}

/**
 * A compact picture of a document: one line per paragraph ("- " bullets, "# " numbers, two
 * blanks per deeper level, ">" per indent step, **bold**), tables as "T<rows>x<columns>" and a
 * line per row of cells split by "|", a spanning cell followed by its span "{rows,columns}".
 */
QString describe(const QTextDocument &doc)
{
    // The root frame's iterator stops at either a child frame or a paragraph. For a paragraph
    // currentFrame() is null, so the cast fails and the second branch takes it.
    QStringList lines;
    QTextFrame *root = doc.rootFrame();
    for (auto it = root->begin(); !it.atEnd(); ++it) {
        if (auto *t = qobject_cast<QTextTable *>(it.currentFrame())) {
            lines << QStringLiteral("T%1x%2").arg(t->rows()).arg(t->columns());
            for (int r = 0; r < t->rows(); ++r) {
                QStringList cells;
                for (int c = 0; c < t->columns(); ++c) {
                    const QTextTableCell cell = t->cellAt(r, c);
                    // For a place covered by a merged cell, cellAt() gives the merged cell, whose
                    // row and column are those of its top left corner. Skipping the other places
                    // writes each cell once: with the first row of a 2x2 table merged, that row
                    // has the single entry "a b{1,2}".
                    if (cell.row() != r || cell.column() != c)
                        continue;
                    QStringList blocks;
                    // Paragraphs within a cell are split by "/", so that they cannot be taken for
                    // rows: "a/c" is one cell of two paragraphs.
                    for (auto ci = cell.begin(); !ci.atEnd(); ++ci)
                        blocks << describeBlock(ci.currentBlock());
                    QString text = blocks.join(QLatin1Char('/'));
                    if (cell.rowSpan() > 1 || cell.columnSpan() > 1)
                        text
                            += QStringLiteral("{%1,%2}").arg(cell.rowSpan()).arg(cell.columnSpan());
                    cells << text;
                }
                lines << cells.join(QLatin1Char('|'));
            }
        } else if (it.currentBlock().isValid()) {
            lines << describeBlock(it.currentBlock());
        }
    }
    // Qt keeps a paragraph after a table that ends the document, which would add an empty line to
    // nearly every table picture. Empty paragraphs at the end are therefore invisible here; a test
    // that cares about them has to count the blocks.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

/** A 2x2 table a b / c d after a paragraph "x". */
void makeTable(RichEdit &e)
{
    e.setPlainText(QStringLiteral("x"));
    // The caret decides where the table goes, so it has to leave the start of the text first.
    e.moveCursor(QTextCursor::End);
    e.insertTable(2, 2);
    // Works because insertTable leaves the caret inside the new table; currentTable() goes by the
    // caret.
    QTextTable *t = e.currentTable();
    t->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("a"));
    t->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("b"));
    t->cellAt(1, 0).firstCursorPosition().insertText(QStringLiteral("c"));
    t->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("d"));
}

/** Runs fill on the next modal dialog of type D as soon as it shows. */
template <typename D> void whenShown(std::function<void(D *)> fill)
{
    // Must be called before the command that opens the dialog, since that command returns only
    // once the dialog is closed. The timer keeps firing in the dialog's own event loop, and looks
    // every 10 ms whether the active modal widget is a D; one of another type is left alone.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, fill] {
        if (auto *d = qobject_cast<D *>(QApplication::activeModalWidget())) {
            // Stopped before fill runs, as fill may itself spin an event loop and would be entered
            // again. The timer is deleted later because its own signal is still being delivered.
            timer->stop();
            timer->deleteLater();
            fill(d);
        }
    });
    timer->start();
}

} // namespace

// Drives editors through the same actions, keys, drops and dialogs as a user. The actions and the
// two services are shared by the whole process, while editors are made afresh in each test, so
// cleanup() has to bring the shared part back to a known state between tests. Dialogs of the
// dialog service are answered from a script queued beforehand; the program's own modal dialogs are
// filled in by whenShown().
class TestRichEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void commands_data();
    void commands();
    void statesFollowTheFocusedEditor();
    void loadingStartsANewHistory();
    void tableCommandsDisabledOutsideTables();
    void writtenAndReadBackUnchanged();
    void listMarkersFollowTheirText_data();
    void listMarkersFollowTheirText();
    void mergedCellsWrittenAndReadBack();
    void drops_data();
    void drops();
    void typedAddressBecomesLink();
    void linkClickOpensThroughShell();
    void replaceAllCountsAndUndoesInOneStep();
    void findMovesToMatches();
    void insertTableFromDialogAndGrid();
    void timestampInUserLocale();
    void pasteSpecialOffersClipboardFormats();
    void dialogsOfTheCommands();
    void rulerDragsIndents();
    void hostChoosesContextMenu();
    void screenshot();

private:
    // Members, so that they outlive each test function: the services are installed by address for
    // the whole run.
    ScriptedDialogService m_dialogs;
    RecordingShellService m_shell;
};

void TestRichEdit::initTestCase()
{
    quietOffscreenPlatform();
    DialogService::setInstance(&m_dialogs);
    ShellService::setInstance(&m_shell);
}

void TestRichEdit::cleanup()
{
    // Together the two checks make the script exact: no dialog came up without an answer, and no
    // answer was left waiting for a dialog that never came. They stand before clear(), which drops
    // the queued answers.
    QCOMPARE(m_dialogs.unanswered(), 0);
    QVERIFY(m_dialogs.allAnswersUsed());
    m_dialogs.clear();
    m_shell.clear();
    // The editors of a test are local to it, so the next test must not begin with one of them as
    // the current editor.
    A::instance().setCurrentEditor(nullptr);
}

// A row gives the text to start from, where the caret or selection stands, the actions to trigger
// in turn, and the document afterwards in the notation of describe().
void TestRichEdit::commands_data()
{
    QTest::addColumn<QString>("start"); // "table", "list" or plain text (lines)
    QTest::addColumn<QString>("where"); // "all", "block N", "cells r c r2 c2", "cell r c"
    QTest::addColumn<QList<int>>("commands");
    QTest::addColumn<QString>("expected");

    const QString table = QStringLiteral("table");
    const QString list = QStringLiteral("list");
    QTest::newRow("bold") << QStringLiteral("abc") << QStringLiteral("all")
                          << QList<int> { A::Bold } << QStringLiteral("**abc**");
    QTest::newRow("bold twice") << QStringLiteral("abc") << QStringLiteral("all")
                                << QList<int> { A::Bold, A::Bold } << QStringLiteral("abc");
    QTest::newRow("merge two cells")
        << table << QStringLiteral("cells 0 0 0 1") << QList<int> { A::MergeCells }
        << QStringLiteral("x\nT2x2\na b{1,2}\nc|d");
    // Cells merged downwards keep their texts as separate paragraphs ("a/c"), while those merged
    // across are joined by a blank ("a b").
    QTest::newRow("merge a column")
        << table << QStringLiteral("cells 0 0 1 0") << QList<int> { A::MergeCells }
        << QStringLiteral("x\nT2x2\na/c{2,1}|b\nd");
    QTest::newRow("delete a row") << table << QStringLiteral("cell 0 1")
                                  << QList<int> { A::DeleteRows } << QStringLiteral("x\nT1x2\nc|d");
    // The selection runs down the first column, so that one column goes, with a and c.
    QTest::newRow("delete columns")
        << table << QStringLiteral("cells 0 0 1 0") << QList<int> { A::DeleteColumns }
        << QStringLiteral("x\nT2x1\nb\nd");
    // A table cannot be left without rows, so the table itself goes and the paragraph before it
    // remains.
    QTest::newRow("delete every row deletes the table")
        << table << QStringLiteral("cells 0 0 1 1") << QList<int> { A::DeleteRows }
        << QStringLiteral("x");
    QTest::newRow("delete table") << table << QStringLiteral("cell 1 1")
                                  << QList<int> { A::DeleteTable } << QStringLiteral("x");
    // The caret is in the second row, so the new row lands between the two. Its two empty cells
    // read as a lone "|".
    QTest::newRow("row above") << table << QStringLiteral("cell 1 0")
                               << QList<int> { A::InsertRowAbove }
                               << QStringLiteral("x\nT3x2\na|b\n|\nc|d");
    QTest::newRow("row below") << table << QStringLiteral("cell 1 0")
                               << QList<int> { A::InsertRowBelow }
                               << QStringLiteral("x\nT3x2\na|b\nc|d\n|");
    // The doubled bar in "a||b" is the new empty cell between the old columns.
    QTest::newRow("column left") << table << QStringLiteral("cell 0 1")
                                 << QList<int> { A::InsertColumnLeft }
                                 << QStringLiteral("x\nT2x3\na||b\nc||d");
    QTest::newRow("column right") << table << QStringLiteral("cell 0 1")
                                  << QList<int> { A::InsertColumnRight }
                                  << QStringLiteral("x\nT2x3\na|b|\nc|d|");
    QTest::newRow("increase indent twice")
        << QStringLiteral("one\ntwo") << QStringLiteral("block 1")
        << QList<int> { A::IncreaseIndent, A::IncreaseIndent } << QStringLiteral("one\n>>two");
    // As many steps as fit below the limit, so every one of them must still find the action
    // enabled; commands() then checks that it is greyed. The round brackets matter: they repeat
    // one value, where braces would list two numbers.
    QTest::newRow("indent stops at its limit")
        << QStringLiteral("one") << QStringLiteral("block 0")
        << QList<int>(RichEdit::kIndentLimit / RichEdit::kIndentStep, A::IncreaseIndent)
        << QString(RichEdit::kIndentLimit / RichEdit::kIndentStep, QLatin1Char('>'))
            + QStringLiteral("one");
    QTest::newRow("decrease indent")
        << QStringLiteral("one") << QStringLiteral("block 0")
        << QList<int> { A::IncreaseIndent, A::IncreaseIndent, A::DecreaseIndent }
        << QStringLiteral(">one");
    // Within a list the indent commands change the level and not the paragraph's margin, so the
    // result shows blanks before the marker and no ">".
    QTest::newRow("list item two levels down")
        << list << QStringLiteral("block 1") << QList<int> { A::IncreaseIndent, A::IncreaseIndent }
        << QStringLiteral("- one\n    - two\n- three");
    QTest::newRow("list items join the level above")
        << list << QStringLiteral("block 1") << QList<int> { A::IncreaseIndent, A::DecreaseIndent }
        << QStringLiteral("- one\n- two\n- three");
    // At the outermost level there is no level to go up to, so the same command takes the
    // paragraph out of the list.
    QTest::newRow("out of the list")
        << list << QStringLiteral("block 2") << QList<int> { A::DecreaseIndent }
        << QStringLiteral("- one\n- two\nthree");
    QTest::newRow("numbering") << QStringLiteral("one\ntwo") << QStringLiteral("all")
                               << QList<int> { A::Numbering } << QStringLiteral("# one\n# two");
    // The bullets command works on the caret's paragraph alone; the other two stay in the list.
    QTest::newRow("bullets off") << list << QStringLiteral("block 0") << QList<int> { A::Bullets }
                                 << QStringLiteral("one\n- two\n- three");
}

// Builds the starting document, turns the words of "where" into a cursor, triggers the actions and
// compares the picture. "cell 0 1" puts the caret in the first row's second cell, "cells 0 0 1 0"
// selects from the first row's first cell to the one below it.
void TestRichEdit::commands()
{
    QFETCH(QString, start);
    QFETCH(QString, where);
    QFETCH(QList<int>, commands);
    QFETCH(QString, expected);

    RichEdit e;
    A::instance().attach(&e);
    if (start == QLatin1String("table")) {
        makeTable(e);
    } else if (start == QLatin1String("list")) {
        e.setPlainText(QStringLiteral("one\ntwo\nthree"));
        e.selectAll();
        // False asks for bullets, true for numbers.
        e.toggleList(false);
    } else {
        e.setPlainText(start);
    }
    const QStringList w = where.split(QLatin1Char(' '));
    QTextCursor c(e.document());
    if (w[0] == QLatin1String("all")) {
        c.select(QTextCursor::Document);
    } else if (w[0] == QLatin1String("block")) {
        c = QTextCursor(e.document()->findBlockByNumber(w[1].toInt()));
    } else {
        QTextTable *t = nullptr;
        for (QTextFrame *f : e.document()->rootFrame()->childFrames())
            t = qobject_cast<QTextTable *>(f);
        QVERIFY(t);
        // A selection whose ends lie in different cells is a selection of whole cells to Qt, so
        // the first position of each of the two corner cells is enough; their texts need not be
        // covered.
        c = t->cellAt(w[1].toInt(), w[2].toInt()).firstCursorPosition();
        if (w[0] == QLatin1String("cells"))
            c.setPosition(t->cellAt(w[3].toInt(), w[4].toInt()).firstCursorPosition().position(),
                QTextCursor::KeepAnchor);
    }
    // The editor takes a copy of the cursor, so it has to be set once the selection is complete.
    e.setTextCursor(c);
    A::instance().setCurrentEditor(&e);
    triggerAll(commands);
    // A failed check inside triggerAll() does not end this function.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(describe(*e.document()), expected);
    if (QByteArray(QTest::currentDataTag()) == "indent stops at its limit")
        QVERIFY(!action(A::IncreaseIndent)->isEnabled());
    // Every command is one step to undo.
    for (int i = 0; i < commands.size() && e.document()->isUndoAvailable(); ++i)
        e.undo();
}

void TestRichEdit::loadingStartsANewHistory()
{
    // Makes sure the shared actions exist before the focus moves. This test never names a current
    // editor: it expects the actions to take up the one that gets the focus.
    A::instance();
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *e = new RichEdit(&window);
    layout->addWidget(e);
    window.show();
    window.activateWindow();
    // Without an active window setFocus() would not deliver the focus.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    e->setFocus();
    QTRY_COMPARE(A::instance().currentEditor(), e);
    // Gives the editor a history, so that the check after loading can tell a cleared one from one
    // that was empty all along.
    QTest::keyClicks(e, QStringLiteral("typed"));
    QVERIFY(action(A::Undo)->isEnabled());

    // Connected after the typing, so it starts at zero and the count below is that of loading
    // alone.
    QSignalSpy changed(e, &RichEdit::storedTextChanged);
    e->setStoredText("{\\rtf1 {\\b loaded}}");
    QCOMPARE(changed.count(), 0);
    QVERIFY(!action(A::Undo)->isEnabled());
    QCOMPARE(e->textCursor().position(), 0);
    // Compared with a fresh editor's margin: loading must not leave the editor with the margin of
    // some other document.
    QCOMPARE(e->document()->documentMargin(), RichEdit().document()->documentMargin());
    // The loaded document is the one edited and stored, and undone keystroke by keystroke.
    e->moveCursor(QTextCursor::End);
    QTest::keyClicks(e, QStringLiteral("!"));
    QCOMPARE(changed.count(), 1);
    QVERIFY(action(A::Undo)->isEnabled());
    QVERIFY(e->storedText().find("loaded!") != std::string::npos);
    e->undo();
    QCOMPARE(e->toPlainText(), QStringLiteral("loaded"));
    // The history ends at the loaded text; "typed" from before the load cannot come back.
    QVERIFY(!e->document()->isUndoAvailable());
}

void TestRichEdit::statesFollowTheFocusedEditor()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *first = new RichEdit(&window);
    auto *second = new RichEdit(&window);
    layout->addWidget(first);
    layout->addWidget(second);
    first->setStoredText("{\\rtf1 plain {\\b bold}}");
    second->setStoredText("{\\rtf1 plain}");
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    first->setFocus();
    QTRY_COMPARE(A::instance().currentEditor(), first);
    QVERIFY(!action(A::Undo)->isEnabled()); // nothing to undo after loading
    first->moveCursor(QTextCursor::End);
    // The caret stands at the end of the bold words, so what is typed next takes on bold and the
    // action shows as checked.
    QVERIFY(action(A::Bold)->isChecked());
    QTest::keyClicks(first, QStringLiteral("er"));
    QVERIFY(action(A::Undo)->isEnabled());
    first->selectAll();
    QVERIFY(action(A::Copy)->isEnabled());

    second->setFocus();
    QTRY_COMPARE(A::instance().currentEditor(), second);
    QVERIFY(!action(A::Undo)->isEnabled());
    QVERIFY(!action(A::Bold)->isChecked());
    // The whole first editor is still selected, but Copy goes by the selection of the current
    // editor, which has none.
    QVERIFY(!action(A::Copy)->isEnabled());
    // Without a selection the command sets the format for the next typed character. The caret of a
    // freshly loaded editor is at the start, hence "xplain" further down.
    action(A::Bold)->trigger(); // acts on the focused editor only
    QTest::keyClicks(second, QStringLiteral("x"));
    QVERIFY(second->storedText().find("\\b") != std::string::npos);
    QCOMPARE(first->toPlainText(), QStringLiteral("plain bolder"));

    first->setFocus();
    QTRY_COMPARE(A::instance().currentEditor(), first);
    QVERIFY(action(A::Undo)->isEnabled());
    // The two letters typed in a row are one step to undo, and the other editor's "x" is not
    // touched by it.
    action(A::Undo)->trigger();
    QCOMPARE(first->toPlainText(), QStringLiteral("plain bold"));
    QCOMPARE(second->toPlainText(), QStringLiteral("xplain"));

    // The shortcuts work in the editors' window once the actions are attached, on the editor
    // with the focus.
    A::instance().attach(first);
    A::instance().attach(second);
    first->moveCursor(QTextCursor::End);
    QVERIFY(action(A::Bold)->isChecked());
    QTest::keyClick(first, Qt::Key_B, Qt::ControlModifier);
    QVERIFY(!action(A::Bold)->isChecked());
    // Listens to the second editor, so the key counts only if it reaches the one that has just
    // received the focus.
    QSignalSpy jump(second, &RichEdit::jumpToLabelRequested);
    second->setFocus();
    QTRY_COMPARE(A::instance().currentEditor(), second);
    QTest::keyClick(second, Qt::Key_F5);
    QCOMPARE(jump.count(), 1);
}

void TestRichEdit::tableCommandsDisabledOutsideTables()
{
    RichEdit e;
    makeTable(e);
    // The start of the document is the paragraph before the table.
    e.moveCursor(QTextCursor::Start);
    A::instance().setCurrentEditor(&e);
    for (const A::Action a : { A::DeleteRows, A::DeleteColumns, A::DeleteTable, A::MergeCells,
             A::SplitCells, A::InsertRowAbove, A::TableProperties, A::AllBorders, A::AlignCellTop })
        QVERIFY2(!action(a)->isEnabled(), qPrintable(action(a)->text()));
    QVERIFY(action(A::InsertTable)->isEnabled());
    QTextTable *t = qobject_cast<QTextTable *>(e.document()->rootFrame()->childFrames().first());
    e.setTextCursor(t->cellAt(0, 0).firstCursorPosition());
    QVERIFY(action(A::DeleteRows)->isEnabled());
    QVERIFY(!action(A::MergeCells)->isEnabled()); // one cell is nothing to merge
    QVERIFY(!action(A::SplitCells)->isEnabled()); // nor to split
    QTextCursor two = t->cellAt(0, 0).firstCursorPosition();
    // Selecting from one cell into the next is what gives the merge something to work on.
    two.setPosition(t->cellAt(0, 1).firstCursorPosition().position(), QTextCursor::KeepAnchor);
    e.setTextCursor(two);
    QVERIFY(action(A::MergeCells)->isEnabled());
    action(A::MergeCells)->trigger();
    e.setTextCursor(t->cellAt(0, 0).firstCursorPosition());
    QVERIFY(action(A::SplitCells)->isEnabled());
    // Called directly, because the action would first ask for the numbers in a dialog. The joined
    // text stays in the left cell and the right one comes back empty, so a split does not undo a
    // merge.
    e.splitCell(1, 2);
    QCOMPARE(describe(*e.document()), QStringLiteral("x\nT2x2\na b|\nc|d"));

    // Borders and vertical alignment reach the cells, and the checks follow.
    action(A::AlignCellMiddle)->trigger();
    QVERIFY(action(A::AlignCellMiddle)->isChecked());
    QCOMPARE(t->cellAt(0, 0).format().verticalAlignment(), QTextCharFormat::AlignMiddle);
    action(A::NoBorders)->trigger();
    QCOMPARE(t->cellAt(0, 0).format().toTableCellFormat().topBorder(), 0.0);
    // With the borders cleared just before, this puts the bottom one back alone; the stored copy
    // is checked for both values, 0 at the top and 1 at the bottom.
    action(A::BottomBorder)->trigger();
    QCOMPARE(t->cellAt(0, 0).format().toTableCellFormat().bottomBorder(), 1.0);

    // The cells' own borders and alignment are stored; the other cells keep the table's.
    RichEdit back;
    back.setStoredText(e.storedText());
    auto *table = qobject_cast<QTextTable *>(back.document()->rootFrame()->childFrames().first());
    const QTextTableCellFormat own = table->cellAt(0, 0).format().toTableCellFormat();
    QCOMPARE(own.topBorder(), 0.0);
    QCOMPARE(own.bottomBorder(), 1.0);
    QCOMPARE(own.verticalAlignment(), QTextCharFormat::AlignMiddle);
    // Asks whether the property exists at all, since a missing border and one of width 0 would
    // both read as 0. This cell has none of its own and follows the table's border of 1.
    QVERIFY(!table->cellAt(1, 1).format().hasProperty(QTextFormat::TableCellTopBorder));
    QCOMPARE(table->format().border(), 1.0);
    QCOMPARE(back.storedText(), e.storedText());
}

void TestRichEdit::writtenAndReadBackUnchanged()
{
    RichEdit e;
    e.setPlainText(QStringLiteral("Title\none\ntwo\nthree\nafter"));
    QTextCursor c(e.document()->findBlockByNumber(0));
    c.select(QTextCursor::BlockUnderCursor);
    e.setTextCursor(c);
    e.toggleBold();
    c = QTextCursor(e.document()->findBlockByNumber(1));
    // The selection ends at the very start of "three". That paragraph still counts as selected and
    // gets its number.
    c.setPosition(e.document()->findBlockByNumber(3).position(), QTextCursor::KeepAnchor);
    e.setTextCursor(c);
    e.toggleList(true);
    e.setTextCursor(QTextCursor(e.document()->findBlockByNumber(2)));
    e.increaseIndent();
    e.setTextCursor(QTextCursor(e.document()->findBlockByNumber(4)));
    e.moveCursor(QTextCursor::EndOfBlock);
    // The first blank parts the address from "after", the last one ends the word, which is what
    // turns it into a link.
    QTest::keyClicks(&e, QStringLiteral(" www.example.org "));
    e.moveCursor(QTextCursor::End);
    e.insertTable(1, 2);
    e.currentTable()->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("cell"));
    const QString before = describe(*e.document());
    // Checked against a fixed picture first, so that a failure further down speaks of storing and
    // reading, not of the editing above.
    QCOMPARE(before,
        QStringLiteral("**Title**\n# one\n  # two\n# three\nafter "
                       "[www.example.org](http://www.example.org) \nT1x2\n|cell"));

    const std::string stored = e.storedText();
    RichEdit back;
    back.setStoredText(stored);
    QCOMPARE(describe(*back.document()), before);
    // The text read back is stored again and must give the same bytes; otherwise opening and
    // saving a note would change it.
    QCOMPARE(back.storedText(), stored);
    QCOMPARE(RichText::toPlainText(stored).section(QLatin1Char('\n'), 1, 3),
        QStringLiteral("1.\tone\na.\ttwo\n2.\tthree"));
    QVERIFY(!back.document()->isUndoAvailable()); // loading is no edit
}

void TestRichEdit::listMarkersFollowTheirText_data()
{
    QTest::addColumn<QList<int>>("commands");
    QTest::newRow("numbering") << QList<int> { A::Numbering };
    QTest::newRow("bullets") << QList<int> { A::Bullets };
    QTest::newRow("numbering, then a level deeper")
        << QList<int> { A::Numbering, A::IncreaseIndent };
    QTest::newRow("bullets, a level deeper and back")
        << QList<int> { A::Bullets, A::IncreaseIndent, A::DecreaseIndent };
}

void TestRichEdit::listMarkersFollowTheirText()
{
    // Paragraphs after a small one, each in its own font: every marker is drawn like its text,
    // not like the paragraph before or the document's default, and stays so once stored.
    QFETCH(QList<int>, commands);
    RichEdit e;
    // RTF gives font sizes in half points: fs16, fs40 and fs28 are 8, 20 and 14 points. In the
    // second paragraph bold is on for the paragraph while its text turns it off, so a marker that
    // followed the paragraph rather than the text would come out bold.
    e.setStoredText(
        "{\\rtf1{\\fonttbl{\\f0 Liberation Serif;}{\\f1 Liberation Mono;}}"
        "\\pard\\f0\\fs16 small\\par\\f1\\fs40\\b {\\b0 big}\\par\\f0\\fs28\\b0 middle\\par}");
    QTextCursor c(e.document()->findBlockByNumber(1));
    // One character into the third paragraph, so that the selection reaches into its text.
    c.setPosition(e.document()->findBlockByNumber(2).position() + 1, QTextCursor::KeepAnchor);
    e.setTextCursor(c);
    A::instance().setCurrentEditor(&e);
    triggerAll(commands);
    if (QTest::currentTestFailed())
        return;
    // Used for the edited document and for the one read back. A failing check returns from the
    // lambda only, hence the question for a failed test after each call.
    const auto check = [](const QTextDocument &doc) {
        QVERIFY(!doc.findBlockByNumber(0).textList());
        for (const auto &[number, family, size] :
            { std::tuple(1, "Liberation Mono", 20.0), std::tuple(2, "Liberation Serif", 14.0) }) {
            const QTextBlock b = doc.findBlockByNumber(number);
            QVERIFY(b.textList());
            // The paragraph's own character format, apart from that of its text, is what Qt draws
            // the list marker with.
            const QTextCharFormat marker = b.charFormat();
            QCOMPARE(marker.fontFamilies().toStringList().value(0), QString::fromLatin1(family));
            QCOMPARE(marker.fontPointSize(), size);
            QCOMPARE(marker.fontWeight() == QFont::Bold, false);
            QVERIFY(!marker.isAnchor());
        }
    };
    check(*e.document());
    if (QTest::currentTestFailed())
        return;
    RichEdit back;
    back.setStoredText(e.storedText());
    check(*back.document());
    if (QTest::currentTestFailed())
        return;
    // One step to undo each, as every command is.
    for (qsizetype i = 0; i < commands.size(); ++i)
        e.document()->undo();
    QVERIFY(!e.document()->findBlockByNumber(1).textList());
    // The marker's format is undone along with the list: 8 points is what loading had left on this
    // paragraph, the size of the small one before it, not the 20 points of its text.
    QCOMPARE(e.document()->findBlockByNumber(1).charFormat().fontPointSize(), 8.0);
}

void TestRichEdit::mergedCellsWrittenAndReadBack()
{
    RichEdit e;
    e.insertTable(4, 4);
    QTextTable *t = e.currentTable();
    // Numbers the cells from 0 to 15 by row, so the picture shows where each text ended up; the
    // third row's second cell holds 2 * 4 + 1 = 9.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t->cellAt(r, c).firstCursorPosition().insertText(QString::number(r * 4 + c));
    // The arguments are row, column, number of rows and number of columns. The three areas do not
    // overlap and cover ten of the sixteen places; six cells stay single, among them the one
    // aligned below.
    t->mergeCells(0, 0, 1, 3); // across
    t->mergeCells(1, 3, 3, 1); // down
    t->mergeCells(2, 0, 2, 2); // both
    QTextTableCell cell = t->cellAt(1, 1);
    // format() gives a copy, so the change reaches the table only through setFormat().
    QTextCharFormat f = cell.format();
    f.setVerticalAlignment(QTextCharFormat::AlignBottom);
    cell.setFormat(f);
    const QString before = describe(*e.document());
    QVERIFY(before.contains(QStringLiteral("T4x4")));
    QVERIFY(before.contains(QStringLiteral("{1,3}")));
    QVERIFY(before.contains(QStringLiteral("{3,1}")));
    QVERIFY(before.contains(QStringLiteral("{2,2}")));

    RichEdit back;
    back.setStoredText(e.storedText());
    QCOMPARE(describe(*back.document()), before);
    auto *table = qobject_cast<QTextTable *>(back.document()->rootFrame()->childFrames().first());
    QCOMPARE(table->cellAt(1, 1).format().verticalAlignment(), QTextCharFormat::AlignBottom);
    // The neighbour in the same row must not pick up the alignment from its aligned cell.
    QCOMPARE(table->cellAt(1, 0).format().verticalAlignment(), QTextCharFormat::AlignNormal);
    QCOMPARE(back.storedText(), e.storedText());
}

void TestRichEdit::drops_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("rich text") << QStringLiteral("rtf") << QStringLiteral("ab**bold**");
    QTest::newRow("plain text") << QStringLiteral("text") << QStringLiteral("abplain");
    QTest::newRow("picture file") << QStringLiteral("image") << QStringLiteral("ab[picture]");
    // drops() puts the path of its temporary folder in place of %1, since it is not known when the
    // rows are made. The path begins with a slash, which gives the address its third one.
    QTest::newRow("file") << QStringLiteral("file")
                          << QStringLiteral("ab[notes.txt](file://%1/notes.txt)");
    QTest::newRow("web address") << QStringLiteral(
        "url") << QStringLiteral("ab[http://example.com/x](http://example.com/x)");
}

// Sends the enter and drop events straight to the viewport, with data of the kind under test, and
// expects the content after the existing "ab". The data is a local object and has to live until
// both events are handled.
void TestRichEdit::drops()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    RichEdit e;
    e.resize(300, 200);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    e.setPlainText(QStringLiteral("ab"));
    e.moveCursor(QTextCursor::End);
    QMimeData data;
    if (kind == QLatin1String("rtf")) {
        data.setData(QStringLiteral("text/rtf"), "{\\rtf1 {\\b bold}}");
        // Offered next to the rich text, as word processors do; the bold result shows that the
        // rich form is preferred.
        data.setText(QStringLiteral("bold"));
    } else if (kind == QLatin1String("text")) {
        data.setText(QStringLiteral("plain"));
    } else if (kind == QLatin1String("image")) {
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(dir.filePath(QStringLiteral("p.png"))));
        // Given as a file address just like the text file below. The one is inserted as a picture,
        // the other as a link with the file's name.
        data.setUrls({ QUrl::fromLocalFile(dir.filePath(QStringLiteral("p.png"))) });
    } else if (kind == QLatin1String("file")) {
        QFile f(dir.filePath(QStringLiteral("notes.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        data.setUrls({ QUrl::fromLocalFile(f.fileName()) });
        expected = expected.arg(dir.path());
    } else {
        data.setUrls({ QUrl(QStringLiteral("http://example.com/x")) });
    }
    // Dropped after the text, where the caret is.
    const QPoint at = e.cursorRect().center() + QPoint(30, 0);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.viewport(), &enter);
    // A refused enter event would mean that a real drag never gets to the drop.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.viewport(), &drop);
    QCOMPARE(describe(*e.document()), expected);
    if (kind == QLatin1String("image")) {
        // The picture keeps its PNG bytes, so the text stores it as it came.
        QVERIFY(e.storedText().find("\\pngblip") != std::string::npos);
    }
}

void TestRichEdit::typedAddressBecomesLink()
{
    RichEdit e;
    QSignalSpy changed(&e, &RichEdit::storedTextChanged);
    e.setStoredText("{\\rtf1 loaded}");
    QCOMPARE(changed.count(), 0); // loading is no change to store
    e.clear();
    // Clearing the editor may itself report a change, so the count is set back before the typing.
    changed.clear();
    QList<int> ended;
    connect(&e, &RichEdit::wordEnded, &e, [&](int key) { ended << key; });
    QTest::keyClicks(&e, QStringLiteral("see www.brix.example"));
    // The address stays plain text as long as it may still grow; only the key that ends it makes
    // the link.
    QCOMPARE(describe(*e.document()), QStringLiteral("see www.brix.example")); // word not ended
    QCOMPARE(e.currentItemText(), QStringLiteral("see www.brix.example"));
    QCOMPARE(ended, QList<int> { Qt::Key_Space }); // after "see"
    // "see", a blank and the 16 characters of the address are 20 keys, each reported on its own.
    QCOMPARE(changed.count(), 20); // every key stores the text
    ended.clear();
    QTest::keyClick(&e, Qt::Key_Comma);
    QTest::keyClicks(&e, QStringLiteral(" more"));
    QCOMPARE(describe(*e.document()),
        QStringLiteral("see [www.brix.example](http://www.brix.example), more"));
    // The comma ends the address and stays outside the link, yet is not reported through
    // wordEnded; the one key noted is the blank after it.
    QCOMPARE(ended, QList<int> { Qt::Key_Space });
    QTest::keyClicks(&e, QStringLiteral(" http://h.example/p"));
    QTest::keyClick(&e, Qt::Key_Return);
    // The first entry is from before; the second is the blank that ends "more", the third the
    // Return after the address.
    QCOMPARE(ended, (QList<int> { Qt::Key_Space, Qt::Key_Space, Qt::Key_Return }));
    QCOMPARE(describe(*e.document()),
        QStringLiteral("see [www.brix.example](http://www.brix.example), more "
                       "[http://h.example/p](http://h.example/p)"));
    // Return makes the link and still starts a new paragraph. describe() drops that empty last
    // one, so the blocks are counted.
    QCOMPARE(e.document()->blockCount(), 2);
}

void TestRichEdit::linkClickOpensThroughShell()
{
    RichEdit e;
    e.resize(400, 200);
    e.setStoredText("{\\rtf1 go {\\field{\\*\\fldinst{HYPERLINK "
                    "\"http://example.com/a\"}}{\\fldrslt{here}}} now}");
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    QTextCursor c(e.document());
    // In "go here now" the link covers positions 3 to 7, so 5 lies inside the word and its
    // rectangle is a spot on the link.
    c.setPosition(5);
    const QPoint at = e.cursorRect(c).center();
    QTest::mouseClick(e.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // The recording shell service notes the request instead of starting a browser.
    QCOMPARE(m_shell.calls().size(), size_t(1));
    QCOMPARE(m_shell.calls()[0].target, QStringLiteral("http://example.com/a"));

    // "&Browse URL" opens the link at the caret, and is greyed elsewhere.
    A::instance().setCurrentEditor(&e);
    e.setTextCursor(c);
    QVERIFY(action(A::BrowseUrl)->isEnabled());
    action(A::BrowseUrl)->trigger();
    QCOMPARE(m_shell.calls().size(), size_t(2));
    e.moveCursor(QTextCursor::End);
    QVERIFY(!action(A::BrowseUrl)->isEnabled());
}

void TestRichEdit::replaceAllCountsAndUndoesInOneStep()
{
    RichEdit e;
    e.setPlainText(QStringLiteral("a cat, a Cat, concat"));
    A::instance().attach(&e);
    A::instance().setCurrentEditor(&e);
    action(A::Replace)->trigger();
    // The dialog belongs to the editor and is not modal: trigger() returns with it open, so it can
    // be looked up here without whenShown().
    auto *dialog = e.findChild<FindReplaceDialog *>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    dialog->findChild<QLineEdit *>(QStringLiteral("edFind"))->setText(QStringLiteral("cat"));
    dialog->findChild<QLineEdit *>(QStringLiteral("edReplace"))->setText(QStringLiteral("dog"));
    // Keeps "concat" out. Case is still ignored, so "cat" and "Cat" are the two matches counted
    // below.
    dialog->findChild<QCheckBox *>(QStringLiteral("cbWholeWords"))->setChecked(true);
    // Queued before the click, as the message with the count appears while the click is being
    // handled.
    m_dialogs.answer(DialogService::Answer::Ok);
    QTest::mouseClick(
        dialog->findChild<QPushButton *>(QStringLiteral("btnReplaceAll")), Qt::LeftButton);
    QCOMPARE(e.toPlainText(), QStringLiteral("a dog, a dog, concat"));
    QCOMPARE(m_dialogs.messages(), QStringList { QStringLiteral("2 replacement(s) made.") });
    // One undo takes back both replacements.
    e.undo();
    QCOMPARE(e.toPlainText(), QStringLiteral("a cat, a Cat, concat"));

    // Match case finds only the exact spelling.
    dialog->findChild<QCheckBox *>(QStringLiteral("cbMatchCase"))->setChecked(true);
    // Whole words is still checked, so with the case matched as well a single "cat" is left to
    // replace.
    QCOMPARE(dialog->replaceAll(), 1);
    QCOMPARE(e.toPlainText(), QStringLiteral("a dog, a Cat, concat"));
    m_dialogs.answer(DialogService::Answer::Ok);
    m_dialogs.clear();
}

void TestRichEdit::findMovesToMatches()
{
    RichEdit e;
    e.setPlainText(QStringLiteral("one two one two"));
    A::instance().setCurrentEditor(&e);
    action(A::Find)->trigger();
    auto *dialog = e.findChild<FindReplaceDialog *>();
    QVERIFY(dialog);
    // Opened by Find, the same dialog hides its replace button. isVisibleTo() asks about the
    // button itself, whether or not the dialog is on screen.
    QVERIFY(
        !dialog->findChild<QPushButton *>(QStringLiteral("btnReplaceAll"))->isVisibleTo(dialog));
    dialog->findEdit()->setText(QStringLiteral("two"));
    QTest::mouseClick(
        dialog->findChild<QPushButton *>(QStringLiteral("btnFindNext")), Qt::LeftButton);
    // In "one two one two" the searched word begins at 4 and at 12.
    QCOMPARE(e.textCursor().selectionStart(), 4);
    action(A::FindNext)->trigger(); // F3 goes on with the same search
    QCOMPARE(e.textCursor().selectionStart(), 12);
    // The search does not wrap: past the second match it reports that nothing was found, and the
    // message needs an answer.
    m_dialogs.answer(DialogService::Answer::Ok);
    action(A::FindNext)->trigger();
    QCOMPARE(
        m_dialogs.messages(), QStringList { QStringLiteral("Search string 'two' not found.") });
    dialog->findChild<QRadioButton *>(QStringLiteral("rbBackward"))->setChecked(true);
    // The failed search left the match at 12 selected, so going backward from there leads to the
    // one at 4.
    QVERIFY(dialog->findNext());
    QCOMPARE(e.textCursor().selectionStart(), 4);
}

void TestRichEdit::insertTableFromDialogAndGrid()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    QToolBar *bar = A::instance().createMainToolBar(&window);
    auto *e = new RichEdit(&window);
    layout->addWidget(bar);
    layout->addWidget(e);
    window.show();
    A::instance().setCurrentEditor(e);

    // Set up before the trigger, which does not return until the dialog is closed.
    whenShown<TableSizeDialog>([](TableSizeDialog *d) {
        d->findChild<QSpinBox *>(QStringLiteral("seRows"))->setValue(3);
        d->findChild<QSpinBox *>(QStringLiteral("seColumns"))->setValue(4);
        d->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    action(A::InsertTable)->trigger();
    QCOMPARE(describe(*e->document()).section(QLatin1Char('\n'), 1, 1), QStringLiteral("T3x4"));

    // The drop-down grid: hovering the second row's third cell and clicking makes a 2 by 3 table.
    e->moveCursor(QTextCursor::End);
    auto *picker = bar->findChild<TableSizePicker *>();
    QVERIFY(picker);
    // Counted from zero, the third column begins at 2 cells and the second row at 1; 5 pixels more
    // lie inside the cell. The picker reports it as 2 rows and 3 columns.
    const QPoint cell(2 * TableSizePicker::kCellSize + 5, TableSizePicker::kCellSize + 5);
    QTest::mouseMove(picker, cell);
    QMouseEvent release(QEvent::MouseButtonRelease, cell, picker->mapToGlobal(cell), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(picker, &release);
    QCOMPARE(picker->rows(), 2);
    QCOMPARE(picker->columns(), 3);
    QVERIFY(describe(*e->document()).contains(QStringLiteral("T2x3")));
    QVERIFY(bar->findChild<QToolButton *>(QStringLiteral("btnInsertTable"))->menu());
}

void TestRichEdit::timestampInUserLocale()
{
    const QDateTime at(QDate(2026, 3, 4), QTime(5, 6, 7));
    // The clock is shared by all editors. It is set back right after the trigger and before the
    // comparison, which would leave the function on failure and let later tests run with the fixed
    // time.
    RichEdit::setClock([at] { return at; });
    RichEdit e;
    A::instance().setCurrentEditor(&e);
    QCOMPARE(action(A::Timestamp)->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));
    action(A::Timestamp)->trigger();
    RichEdit::setClock(nullptr);
    const QLocale l;
    // The short date, a blank and the long time, built here with the default locale so that the
    // test holds whatever the user's settings are.
    QCOMPARE(e.toPlainText(),
        l.toString(at.date(), QLocale::ShortFormat) + QLatin1Char(' ')
            + l.toString(at.time(), QLocale::LongFormat));
}

void TestRichEdit::pasteSpecialOffersClipboardFormats()
{
    auto *data = new QMimeData;
    data->setData(QStringLiteral("text/rtf"), "{\\rtf1 {\\b rich}}");
    data->setText(QStringLiteral("rich"));
    // The clipboard takes ownership of the data, so it is made on the heap and not deleted here.
    QApplication::clipboard()->setMimeData(data);
    RichEdit e;
    A::instance().setCurrentEditor(&e);
    QVERIFY(action(A::PasteSpecial)->isEnabled());
    QStringList offered;
    whenShown<PasteSpecialDialog>([&offered](PasteSpecialDialog *d) {
        auto *list = d->findChild<QListWidget *>(QStringLiteral("lstFormats"));
        for (int i = 0; i < list->count(); ++i)
            offered << list->item(i)->text();
        // The formats are listed richest first, so row 0 would paste with the bold kept.
        list->setCurrentRow(1); // as plain text
        d->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    // Ctrl+Alt+V runs it as the key is released.
    QTest::keyRelease(&e, Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(offered,
        (QStringList { QStringLiteral("Rich Text Format"), QStringLiteral("Unformatted Text") }));
    QCOMPARE(describe(*e.document()), QStringLiteral("rich"));
    // An ordinary paste right after takes the rich form again, so the choice of plain text held
    // for that one paste.
    action(A::Paste)->trigger();
    QCOMPARE(describe(*e.document()), QStringLiteral("rich**rich**"));
}

void TestRichEdit::dialogsOfTheCommands()
{
    RichEdit e;
    A::instance().setCurrentEditor(&e);

    // "&Symbol..." inserts the character picked in the font's grid.
    whenShown<SymbolDialog>([](SymbolDialog *d) {
        d->choose(U'\u00A7');
        d->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    action(A::Symbol)->trigger();
    QCOMPARE(e.toPlainText(), QStringLiteral("\u00A7"));

    // "&Font..." through the dialog service.
    e.selectAll();
    // Queued before the trigger: the scripted service hands it out as the font chosen.
    m_dialogs.reply(QStringLiteral("Liberation Serif"));
    action(A::Font)->trigger();
    QCOMPARE(e.currentCharFormat().fontFamilies().toStringList().value(0),
        QStringLiteral("Liberation Serif"));

    // "&Picture..." asks for the file through the dialog service.
    QTemporaryDir dir;
    QImage image(5, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QVERIFY(image.save(dir.filePath(QStringLiteral("b.jpg"))));
    // Also drops the selection made above; otherwise the picture would replace the character
    // instead of following it.
    e.moveCursor(QTextCursor::End);
    m_dialogs.reply(dir.filePath(QStringLiteral("b.jpg")));
    action(A::Picture)->trigger();
    QCOMPARE(describe(*e.document()), QStringLiteral("\u00A7[picture]"));
    QVERIFY(e.storedText().find("\\jpegblip") != std::string::npos); // kept as JPEG

    // "&Print..." prints after the print dialog only.
    m_dialogs.cancel();
    action(A::Print)->trigger();
    // Cancelled, so nothing is printed; the record shows that the dialog was asked for all the
    // same.
    QCOMPARE(m_dialogs.shown().back().kind, ScriptedDialogService::Kind::Print);

    // Table properties and split cells.
    e.insertTable(2, 3);
    QTextTable *t = e.currentTable();
    whenShown<TablePropertiesDialog>([](TablePropertiesDialog *d) {
        d->findChild<QDoubleSpinBox *>(QStringLiteral("seBorder"))->setValue(0);
        d->findChild<QDoubleSpinBox *>(QStringLiteral("sePadding"))->setValue(5);
        d->findChild<QSpinBox *>(QStringLiteral("seWidth"))->setValue(50);
        d->findChild<QPushButton *>(QStringLiteral("btnBackground"))->click();
        d->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    // Queued after the dialog is prepared but before it opens, in time for the click on the
    // background button, which asks the dialog service for a colour.
    m_dialogs.colorReply(QColor(255, 255, 0));
    action(A::TableProperties)->trigger();
    QCOMPARE(t->format().border(), 0.0);
    QCOMPARE(t->format().cellPadding(), 5.0);
    QCOMPARE(t->format().width(), QTextLength(QTextLength::PercentageLength, 50));
    QCOMPARE(t->format().background().color(), QColor(255, 255, 0));
    {
        // Stored and read back: no borders, the padding, the width and the cells' colour.
        RichEdit back;
        back.setStoredText(e.storedText());
        auto *table
            = qobject_cast<QTextTable *>(back.document()->rootFrame()->childFrames().first());
        QCOMPARE(table->format().border(), 0.0);
        QCOMPARE(table->format().cellPadding(), 5.0);
        QCOMPARE(table->format().width(), QTextLength(QTextLength::PercentageLength, 50));
        // The table's colour is read back from its cells; the last cell stands for all of them.
        QCOMPARE(table->cellAt(1, 2).format().background().color(), QColor(255, 255, 0));
        QCOMPARE(back.storedText(), e.storedText());
    }
    e.setGridLinesShown(false);
    QVERIFY(!e.gridLinesShown());

    // From the first to the third cell of the top row, so the merge makes one cell three columns
    // wide.
    QTextCursor row = t->cellAt(0, 0).firstCursorPosition();
    row.setPosition(t->cellAt(0, 2).firstCursorPosition().position(), QTextCursor::KeepAnchor);
    e.setTextCursor(row);
    action(A::MergeCells)->trigger();
    e.setTextCursor(t->cellAt(0, 0).firstCursorPosition());
    whenShown<TableSizeDialog>([](TableSizeDialog *d) {
        // The dialog proposes the number of columns that the merged cell spans.
        QCOMPARE(d->findChild<QSpinBox *>(QStringLiteral("seColumns"))->value(), 3);
        d->findChild<QSpinBox *>(QStringLiteral("seColumns"))->setValue(3);
        d->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    action(A::SplitCells)->trigger();
    QCOMPARE(t->cellAt(0, 0).columnSpan(), 1);
    // Were the cells still merged, cellAt(0, 1) would give the wide cell, and its column would be
    // 0.
    QCOMPARE(t->cellAt(0, 1).column(), 1);
}

void TestRichEdit::rulerDragsIndents()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *e = new RichEdit;
    auto *ruler = new RichRuler(e);
    layout->addWidget(ruler);
    layout->addWidget(e);
    window.resize(500, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    e->setPlainText(QStringLiteral("para"));
    const int left = ruler->markerX(RichRuler::Marker::Left);
    // Without any indent the two markers stand at the same place, so the height of the press
    // decides which one is taken.
    QCOMPARE(ruler->markerX(RichRuler::Marker::FirstLine), left);
    // Close to the lower edge, where the drag takes hold of the left marker and not of the first
    // line's.
    const int y = ruler->height() - 3;
    QTest::mousePress(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(left, y));
    // Moves in small steps, as a hand would, up to 40 pixels from the start; the margin below
    // shows that a pixel is one unit of it.
    for (int dx = 4; dx <= 40; dx += 4)
        QTest::mouseMove(ruler, QPoint(left + dx, y));
    QTest::mouseRelease(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(left + 40, y));
    QCOMPARE(e->textCursor().blockFormat().leftMargin(), 40.0);
    // The first line's indent counts from the left margin: 40 - 40 = 0 keeps it where it was while
    // the other lines move.
    QCOMPARE(e->textCursor().blockFormat().textIndent(), -40.0); // the first line stays
    QCOMPARE(ruler->markerX(RichRuler::Marker::Left), left + 40);

    const int right = ruler->markerX(RichRuler::Marker::Right);
    QTest::mousePress(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(right, y));
    QTest::mouseMove(ruler, QPoint(right - 30, y));
    QTest::mouseRelease(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(right - 30, y));
    // The right margin grows inwards, so 30 pixels to the left make it 30.
    QCOMPARE(e->textCursor().blockFormat().rightMargin(), 30.0);
    // The indents are stored.
    RichEdit back;
    back.setStoredText(e->storedText());
    QCOMPARE(back.document()->begin().blockFormat().leftMargin(), 40.0);
    QCOMPARE(back.document()->begin().blockFormat().rightMargin(), 30.0);
}

void TestRichEdit::hostChoosesContextMenu()
{
    RichEdit note;
    A::instance().attach(&note);
    RichEdit sheet;
    A::instance().attach(&sheet);
    // Replaces the menu of this one editor. With false the edit commands come without the indent
    // pair, which the first editor keeps.
    sheet.setContextActions(
        A::instance().contextEditActions(false), A::instance().contextTableActions());
    auto texts = [](RichEdit &e, int sub) {
        // The caller owns the menu that is returned. The texts are copied before it goes; the
        // entry at "sub" must be a submenu, 0 for the edit commands and 1 for the table commands.
        std::unique_ptr<QMenu> menu(e.createContextMenu(nullptr));
        QStringList out;
        for (QAction *a : menu->actions().at(sub)->menu()->actions())
            if (!a->isSeparator())
                out << a->text();
        return out;
    };
    QVERIFY(texts(note, 0).contains(QStringLiteral("&Increase Indent")));
    QVERIFY(!texts(sheet, 0).contains(QStringLiteral("&Increase Indent")));
    QVERIFY(!texts(sheet, 0).contains(QStringLiteral("&Decrease Indent")));
    // Commands without the separators, so a new table command has to be counted in here.
    QCOMPARE(texts(sheet, 1).size(), 24);
    QCOMPARE(texts(sheet, 1).first(), QStringLiteral("&Insert Table..."));
    QCOMPARE(texts(sheet, 1).last(), QStringLiteral("&Delete Table"));
}

void TestRichEdit::screenshot()
{
    // Set BRIX_SCREENSHOT to look at the editor: it is saved to the build folder.
    if (qEnvironmentVariableIsEmpty("BRIX_SCREENSHOT"))
        QSKIP("BRIX_SCREENSHOT is not set");
    QWidget window;
    window.setWindowTitle(QStringLiteral("Note"));
    auto *layout = new QVBoxLayout(&window);
    auto *bars = new QHBoxLayout;
    bars->addWidget(A::instance().createFormattingToolBar(&window));
    bars->addWidget(A::instance().createMainToolBar(&window));
    bars->addStretch();
    auto *e = new RichEdit;
    auto *ruler = new RichRuler(e);
    layout->addLayout(bars);
    layout->addWidget(ruler);
    layout->addWidget(e);
    e->setStoredText("{\\rtf1 {\\b Shopping} list, see www.example.org\\par}");
    e->moveCursor(QTextCursor::End);
    e->toggleList(false);
    QTest::keyClicks(e, QStringLiteral("bread"));
    QTest::keyClick(e, Qt::Key_Return);
    QTest::keyClicks(e, QStringLiteral("milk"));
    e->increaseIndent();
    QTest::keyClick(e, Qt::Key_Return);
    // The new item begins on the deeper level of "milk". The first step brings it up to the outer
    // level, the second out of the list, so that the table follows as plain text would.
    e->decreaseIndent();
    e->decreaseIndent();
    e->insertTable(3, 3);
    QTextTable *t = e->currentTable();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            t->cellAt(r, c).firstCursorPosition().insertText(
                QStringLiteral("r%1c%2").arg(r).arg(c));
    e->setTextCursor(t->cellAt(0, 0).firstCursorPosition());
    e->increaseIndent();
    // A table without borders shows its grid as dotted lines.
    e->moveCursor(QTextCursor::End);
    e->insertTable(2, 2);
    // A copy of the table's format; the border changes only once it is set again.
    QTextTableFormat plain = e->currentTable()->format();
    plain.setBorder(0);
    e->currentTable()->setFormat(plain);
    e->currentTable()->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("no borders"));
    window.resize(760, 440);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    A::instance().setCurrentEditor(e);
    // Gives the window time to finish painting before it is grabbed.
    QTest::qWait(200);
    const QString path = QStringLiteral(BRIX_BINARY_DIR "/editor-screenshot.png");
    QVERIFY(window.grab().save(path));
    qInfo().noquote() << "saved" << path;
}

QTEST_MAIN(TestRichEdit)
#include "tst_richedit.moc"
