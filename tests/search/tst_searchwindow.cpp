// The search window against the navigator's fixture project: each page's search through the
// window's own controls, the tree it shows, what New search and a page change clear, the drags
// and what follows deletions; and the export window.

#include "QuietPlatform.h"
#include "ResultTreeProbe.h"

#include "model/AttachItem.h"
#include "model/Container.h"
#include "model/ContainerSearch.h"
#include "model/EditHistory.h"
#include "model/NoteItem.h"
#include "model/SheetItem.h"
#include "platform/DialogService.h"
#include "platform/Settings.h"
#include "platform/ShellService.h"
#include "search/ExpDataFrm.h"
#include "search/ResultTree.h"
#include "search/SearchForm.h"
#include "search/SearchHost.h"
#include "widgets/DragObjects.h"
#include "widgets/NavIcons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

/** Stands in for the main window: records the drawing windows asked for. */
struct FakeSearchHost : TSearchHost
{
    // Parent of the search windows the tests create. Declared first, it is destroyed last of these
    // members, after the export window.
    QWidget main;
    // Grows with each successful opening and never shrinks, so its size counts openings and a
    // sheet keeps counting as open even after its window has closed.
    std::vector<TSheetItem *> openSheets;
    // Filled in step with openSheets, so both use the same index. A QPointer turns null when its
    // widget is deleted, which is how the tests see that a drawing window has gone.
    std::vector<QPointer<QWidget>> drawings;
    int fits = 0;
    // While true, OpenSheetWindow throws, which lets a test follow the search window through a
    // failed opening.
    bool failOpen = false;
    // Owned here and lent out as a plain pointer, so one export window lasts as long as the host
    // and must not be deleted by those who ask for it.
    std::unique_ptr<TExpDataFrm> exportWindow = std::make_unique<TExpDataFrm>();

    // Removes the drawing windows a test left open. Those already closed are null in the list, and
    // deleting null does nothing.
    ~FakeSearchHost() override
    {
        for (const QPointer<QWidget> &w : drawings)
            delete w.data();
    }
    QWidget *MainWindow() override { return &main; }
    bool IsSheetOpen(const TSheetItem *sheet) override
    {
        return std::find(openSheets.begin(), openSheets.end(), sheet) != openSheets.end();
    }
    QWidget *OpenSheetWindow(QWidget *, TContainer *, TSheetItem *sheet) override
    {
        // Throws before anything is recorded, so a failed opening leaves both lists as they were
        // and the same sheet can be asked for again.
        if (failOpen)
            throw std::runtime_error("out of windows");
        auto *window = new QWidget;
        // The window has no parent. Closing it makes Qt delete it on a later turn of the event
        // loop, so tests have to let events run before they look for null in drawings.
        window->setAttribute(Qt::WA_DeleteOnClose);
        openSheets.push_back(sheet);
        drawings.emplace_back(window);
        return window;
    }
    void FitToScreen() override { ++fits; }
    TExpDataFrm *ExportWindow() override { return exportWindow.get(); }
};

// Walks the model depth first and stops at the first closed branch. An invalid parent stands for
// the top level, and a model without rows counts as expanded.
bool allExpanded(const QTreeView &view, const QModelIndex &parent)
{
    for (int row = 0; row < view.model()->rowCount(parent); ++row) {
        const QModelIndex at = view.model()->index(row, 0, parent);
        // A node without children has nothing to expand and is passed over. For the others the
        // node itself is checked first, then everything below it.
        if (view.model()->rowCount(at) > 0 && (!view.isExpanded(at) || !allExpanded(view, at)))
            return false;
    }
    return true;
}

} // namespace

// Drives a real search window over a freshly loaded fixture project for each test function and
// each data row. Dialogs and shell calls go to doubles whose answers a test queues beforehand and
// whose records it reads afterwards. Results are mostly compared as the text lines that dump()
// makes of the tree, so one comparison covers captions, nesting, order and image numbers.
class TestSearchWindow : public QObject
{
    Q_OBJECT

    std::optional<QTemporaryDir> m_dir;
    // The two service doubles live as long as the test object and are registered by address, so
    // init() empties them instead of making new ones.
    ScriptedDialogService m_dialogs;
    RecordingShellService m_shell;
    std::unique_ptr<FakeSearchHost> m_host;
    std::unique_ptr<TContainer> m_project;
    // The window can delete itself after closing, and the project can go before it. The QPointer
    // then reads null, which tests wait for and which cleanup() can pass to delete.
    QPointer<TfrmSearch> m_search;

    // Dereferences without a check, so this and tree() may be called only while the window exists.
    // Tests that close it look at m_search itself afterwards.
    TfrmSearch &search() { return *m_search; }
    const TTVEngine &tree() { return *m_search->TreeEngine; }

    // Needs m_host, because the window is built on the host and its main widget. The window gets
    // its project before it is shown.
    void openFixture(const QString &folder = QStringLiteral(BRIX_FIXTURES "/navigator"))
    {
        m_project = std::make_unique<TContainer>();
        const QString path = QDir(folder).filePath(QStringLiteral("Ideas.brx"));
        // encodeName gives the path as bytes in the file system's encoding, the form in which Open
        // and FileName take it here.
        m_project->Open(QFile::encodeName(path).toStdString());
        // The path is also kept in the project, since deletedItemsLeaveTheTree() reopens the
        // project from FileName.
        m_project->FileName = QFile::encodeName(path).toStdString();
        // Starts from an unmodified project, so that a later IsModified() tells only of what the
        // test itself did.
        m_project->SetModified(false);
        m_search = new TfrmSearch(m_host.get(), &m_host->main);
        m_search->SetProject(m_project.get());
        m_search->show();
    }

    /** Sets a control by name: text for a field or box, 1/0 for a check box, #rrggbb for a swatch.
     */
    void set(const QString &name, const QString &value)
    {
        // Finds the control by its object name on whichever page it lies, so fields of pages not
        // in view can be set too. A failed check here returns from this helper only: the test is
        // marked as failed but its remaining lines still run.
        QWidget *w = m_search->findChild<QWidget *>(name);
        QVERIFY2(w, qPrintable(name));
        // The first matching type decides how the value is read. For a check box "1" ticks and any
        // other text unticks. Values are set from code, so a disabled swatch takes its colour as
        // well.
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->setText(value);
        else if (auto *box = qobject_cast<QComboBox *>(w))
            box->setEditText(value);
        else if (auto *check = qobject_cast<QCheckBox *>(w))
            check->setChecked(value == QLatin1String("1"));
        else if (auto *swatch = qobject_cast<TFilterSwatch *>(w))
            swatch->SetColor(QColor(value));
        else
            QFAIL(qPrintable(name));
    }

    /** The project's three searched lists show all their items again. */
    void verifyNothingFiltered()
    {
        // Searching and exporting must leave the lists unfiltered, even when an export fails. For
        // notes and sheets the visible count is also compared with the full count; for attachments
        // the flag alone is checked.
        QVERIFY(!m_project->Notes().Filtered());
        QVERIFY(!m_project->Sheets().Filtered());
        QVERIFY(!m_project->Attachments().Filtered());
        QCOMPARE(m_project->Notes().Count(), m_project->Notes().AllCount());
        QCOMPARE(m_project->Sheets().Count(), m_project->Sheets().AllCount());
    }

private slots:
    void initTestCase()
    {
        // Runs once, before any window is created. Test mode then sends the standard paths to
        // separate test locations, away from the user's own files.
        quietOffscreenPlatform();
        QStandardPaths::setTestModeEnabled(true);
    }
    void init()
    {
        // emplace() first destroys the directory of the test before, with its files, and then
        // makes a new empty one. The settings file is placed in it, so no saved window position
        // carries over from one test to the next.
        m_dir.emplace();
        Settings::setFileName(m_dir->filePath(QStringLiteral("Brix.ini")));
        // Answers and records left from the test before would otherwise count in this one.
        m_dialogs.clear();
        m_shell.clear();
        DialogService::setInstance(&m_dialogs);
        ShellService::setInstance(&m_shell);
        m_host = std::make_unique<FakeSearchHost>();
        // Comes last, because the window it creates needs the host and may already use the
        // settings and services set above.
        openFixture();
    }
    void cleanup()
    {
        // The window goes first, as it was given pointers to both the host and the project. If it
        // has already deleted itself, the pointer is null and nothing happens.
        delete m_search.data();
        m_host.reset();
        m_project.reset();
        // Fails a test in which a dialog appeared that no answer was queued for. The next line
        // covers the opposite case, an answer that was queued but never asked for.
        QCOMPARE(m_dialogs.unanswered(), 0);
        QVERIFY(m_dialogs.allAnswersUsed());
        DialogService::setInstance(nullptr);
        ShellService::setInstance(nullptr);
        Settings::resetFileName();
    }

    // What the user reads: each control's caption and hint, found by its name.
    void controlsShowTheirTextsAndHints_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        // The leading space belongs to the caption and is compared with it.
        const QString caseText = QStringLiteral(" Case sensitive");
        const QString orHint
            = QStringLiteral("Space between words will be treated as logical 'OR'");
        // The control's name serves as the row's tag as well, so a failure names the control at
        // once.
        for (const char *name : { "chk_globaltextcasesensitive", "chk_notecaptioncasesensitive",
                 "chk_notememocasesensitive", "chk_noteonsheetcaptioncasesensitive",
                 "chk_sheetcaptioncasesensitive", "chk_attachmentcaptioncasesensitive",
                 "chk_attachmentfilenamecasesensitive" })
            QTest::newRow(name) << QString::fromLatin1(name) << caseText << QString();
        for (const char *name :
            { "cbGlobalText1", "cbGlobalText2", "cbGlobalText3", "cbGlobalText4" })
            QTest::newRow(name) << QString::fromLatin1(name) << QString() << orHint;
        QTest::newRow("export") << QStringLiteral("btnExport") << QStringLiteral("E&xport results")
                                << QString();
        QTest::newRow("note colour box")
            << QStringLiteral("chk_notecolor") << QString() << QStringLiteral("search color");
        QTest::newRow("note colour swatch")
            << QStringLiteral("pnl_notecolor") << QString() << QStringLiteral("select color");
        QTest::newRow("on-sheet colour box")
            << QStringLiteral("chk_noteonsheetcolor") << QString() << QString();
        QTest::newRow("on-sheet colour swatch")
            << QStringLiteral("pnl_noteonsheetcolor") << QString() << QString();
        QTest::newRow("description") << QStringLiteral("chk_Description")
                                     << QStringLiteral(" Include description") << QString();
        QTest::newRow("sheet colour box")
            << QStringLiteral("chk_sheetcolor") << QString() << QString();
        QTest::newRow("sheet colour swatch")
            << QStringLiteral("pnl_sheetcolor") << QString() << QString();
        QTest::newRow("new search")
            << QStringLiteral("btnNewSearch") << QStringLiteral("&New search") << QString();
        QTest::newRow("find now") << QStringLiteral("btnFindNow") << QStringLiteral("&Find now")
                                  << QString();
        for (const char *name : { "edt_notecaption", "edt_notememo", "edt_noteonsheetcaption",
                 "edt_sheetcaption", "edt_attachmentcaption", "edt_attachmentfilename" })
            QTest::newRow(name) << QString::fromLatin1(name) << QString() << QString();
    }
    void controlsShowTheirTextsAndHints()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QWidget *control = search().findChild<QWidget *>(name);
        QVERIFY(control);
        // Stays empty for controls that are not buttons, which is why the rows for fields, boxes
        // and swatches expect an empty caption. Qt compares a null string and an empty one as
        // equal.
        QString shown;
        if (auto *button = qobject_cast<QAbstractButton *>(control))
            shown = button->text();
        QCOMPARE(shown, caption);
        QCOMPARE(control->toolTip(), hint);
    }

    // The labels of each page, in the order the user reads them.
    void pagesShowTheirLabels_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("global") << 0 << QStringLiteral("Global")
                                << lines({ "Text:", "and", "and", "and" });
        QTest::newRow("notes") << 1 << QStringLiteral("Notes")
                               << lines({ "Caption:", "Memo:", "Color",
                                      "Notes on sheets with properties:", "Caption:", "Color" });
        QTest::newRow("sheets") << 2 << QStringLiteral("Sheets") << lines({ "Caption:" });
        QTest::newRow("attachments")
            << 3 << QStringLiteral("Attachments") << lines({ "Caption:", "Filename:" });
    }
    void pagesShowTheirLabels()
    {
        QFETCH(int, page);
        QFETCH(QString, caption);
        QFETCH(QStringList, labels);
        // The rows name pages 0 to 3, so a fifth page would go unnoticed without this count.
        QCOMPARE(search().SearchKind->count(), 4);
        QCOMPARE(search().SearchKind->tabText(page), caption);
        QStringList shown;
        // findChildren follows the object tree, so the order compared is that of the children in
        // their parents and not their position on screen. Labels created in another order would
        // fail here even if the page looked the same.
        for (QLabel *label : search().SearchKind->widget(page)->findChildren<QLabel *>())
            shown << label->text();
        QCOMPARE(shown, labels);
    }

    // Each row gives a page, settings of the form "name=value" and the expected dump. The number
    // in brackets is the node's image, and it depends on the place: Alpha reads [4] under Plan,
    // where it is placed, but [2] under Ideas, where it is not.
    void pageSearches_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("expected");

        // The order is the project's own and not alphabetical. An attachment hangs below the note
        // it belongs to: Minutes below Alpha, Website below Charlie.
        const QStringList allNotes
            = lines({ "Ideas.brx [0]", "  Notes [2]", "    Delta [2]", "    Alpha [2]",
                "      Minutes [3]", "    Charlie [2]", "      Website [3]", "    Ideas [1]" });
        // Used for two different criteria that happen to find the same notes: captions containing
        // "ha", and notes on sheets of a given colour.
        const QStringList alphaAndCharlie = lines({ "Ideas.brx [0]", "  Notes [2]", "    Alpha [2]",
            "      Minutes [3]", "    Charlie [2]", "      Website [3]" });
        const QStringList onPlan = lines({ "Ideas.brx [0]", "  Notes [2]", "    Delta [2]",
            "    Alpha [2]", "      Minutes [3]", "    Ideas [1]" });
        // A search without hits still shows the root and the node of its group.
        const QStringList noNotes = lines({ "Ideas.brx [0]", "  Notes [2]" });
        QTest::newRow("notes, no criterion") << 1 << QStringList() << allNotes;
        // Matches anywhere in the caption: "ha" ends Alpha and stands inside Charlie, while Delta
        // and Ideas do not contain it.
        QTest::newRow("notes by caption")
            << 1 << lines({ "edt_notecaption=ha" }) << alphaAndCharlie;
        QTest::newRow("note caption ignoring case")
            << 1 << lines({ "edt_notecaption=ALPHA" })
            << lines({ "Ideas.brx [0]", "  Notes [2]", "    Alpha [2]", "      Minutes [3]" });
        // The same text as in the row above finds nothing once the case box is ticked, so the two
        // rows together show what the box does.
        QTest::newRow("note caption with case")
            << 1 << lines({ "edt_notecaption=ALPHA", "chk_notecaptioncasesensitive=1" }) << noNotes;
        QTest::newRow("notes on sheets by caption")
            << 1 << lines({ "edt_noteonsheetcaption=plan" }) << onPlan;
        // The four notes divide into one of this colour, Ideas, and the three that the next row
        // finds with the other colour.
        QTest::newRow("note colour") << 1 << lines({ "chk_notecolor=1", "pnl_notecolor=#c0ffc0" })
                                     << lines({ "Ideas.brx [0]", "  Notes [2]", "    Ideas [1]" });
        QTest::newRow("note colour of three")
            << 1 << lines({ "chk_notecolor=1", "pnl_notecolor=#ffff00" })
            << lines({ "Ideas.brx [0]", "  Notes [2]", "    Delta [2]", "    Alpha [2]",
                   "      Minutes [3]", "    Charlie [2]", "      Website [3]" });
        // Choosing a colour sets no criterion until its box is ticked, so all four notes remain.
        QTest::newRow("note colour not ticked")
            << 1 << lines({ "pnl_notecolor=#c0ffc0" }) << allNotes;
        // The sheet Ideas has this colour, as the sheet colour row shows, and Alpha and Charlie
        // are its notes. The note Ideas has the colour itself but is not found, since only the
        // sheets' colour counts here.
        QTest::newRow("colour of the sheets a note is on")
            << 1 << lines({ "chk_noteonsheetcolor=1", "pnl_noteonsheetcolor=#c0ffc0" })
            << alphaAndCharlie;
        // The three images below Plan tell the kinds apart: 4 for the placed notes Delta and
        // Alpha, 1 for Ideas, the note that stands for a sheet.
        QTest::newRow("sheet by caption: placed notes and a note for a sheet")
            << 2 << lines({ "edt_sheetcaption=plan" })
            << lines({ "Ideas.brx [0]", "  Sheets [1]", "    Plan [1]", "      Delta [4]",
                   "      Alpha [4]", "      Ideas [1]" });
        QTest::newRow("sheet with a note not placed")
            << 2 << lines({ "edt_sheetcaption=ideas" })
            << lines({ "Ideas.brx [0]", "  Sheets [1]", "    Ideas [1]", "      Alpha [2]",
                   "      Charlie [4]" });
        QTest::newRow("sheet colour")
            << 2 << lines({ "chk_sheetcolor=1", "pnl_sheetcolor=#c0ffc0" })
            << lines({ "Ideas.brx [0]", "  Sheets [1]", "    Ideas [1]", "      Alpha [2]",
                   "      Charlie [4]" });
        // On this page the nesting is turned round: the attachment is the hit and its note hangs
        // below it.
        QTest::newRow("attachment caption ignoring case")
            << 3 << lines({ "edt_attachmentcaption=WEB" })
            << lines({ "Ideas.brx [0]", "  Attachments [3]", "    Website [3]",
                   "      Charlie [2]" });
        // This row and the next tick one case box each with the same text. Only the caption's own
        // box removes the hit, so the two boxes cannot be swapped unnoticed.
        QTest::newRow("attachment caption with its own case box")
            << 3 << lines({ "edt_attachmentcaption=WEB", "chk_attachmentcaptioncasesensitive=1" })
            << lines({ "Ideas.brx [0]", "  Attachments [3]" });
        QTest::newRow("the file name's case box is not the caption's")
            << 3 << lines({ "edt_attachmentcaption=WEB", "chk_attachmentfilenamecasesensitive=1" })
            << lines({ "Ideas.brx [0]", "  Attachments [3]", "    Website [3]",
                   "      Charlie [2]" });
        QTest::newRow("attachment file name") << 3 << lines({ "edt_attachmentfilename=minutes" })
                                              << lines({ "Ideas.brx [0]", "  Attachments [3]",
                                                     "    Minutes [3]", "      Alpha [2]" });
        // Global results come in the order sheets, notes, attachments, and a group without hits
        // keeps its node. The notes are the same three that a search for notes on the sheet Plan
        // finds.
        QTest::newRow("global: all three groups")
            << 0 << lines({ "cbGlobalText1=Plan" })
            << lines({ "Ideas.brx [0]", "  Sheets [1]", "    Plan [1]", "      Delta [4]",
                   "      Alpha [4]", "      Ideas [1]", "  Notes [2]", "    Delta [2]",
                   "    Alpha [2]", "      Minutes [3]", "    Ideas [1]", "  Attachments [3]" });
        // Each word finds its own hit, the note Delta and the attachment Website. Charlie appears
        // only below its attachment and not among the notes.
        QTest::newRow("global: a space means or")
            << 0 << lines({ "cbGlobalText1=Delta Website" })
            << lines({ "Ideas.brx [0]", "  Sheets [1]", "  Notes [2]", "    Delta [2]",
                   "  Attachments [3]", "    Website [3]", "      Charlie [2]" });
        // Alpha is the one caption with both "Al" and "pha". Typed into a single box with a space
        // between them, the two would be alternatives instead.
        QTest::newRow("global: the boxes combine by and")
            << 0 << lines({ "cbGlobalText1=Al", "cbGlobalText2=pha" })
            << lines({ "Ideas.brx [0]", "  Sheets [1]", "  Notes [2]", "    Alpha [2]",
                   "      Minutes [3]", "  Attachments [3]" });
        QTest::newRow("global: case box")
            << 0 << lines({ "cbGlobalText1=delta", "chk_globaltextcasesensitive=1" })
            << lines({ "Ideas.brx [0]", "  Sheets [1]", "  Notes [2]", "  Attachments [3]" });
        // A ticked note colour would find the note Ideas on the notes page. Here the Notes group
        // stays empty, so the global page leaves the colour out.
        QTest::newRow("global: colours are off")
            << 0 << lines({ "cbGlobalText1=Website", "chk_notecolor=1", "pnl_notecolor=#c0ffc0" })
            << lines({ "Ideas.brx [0]", "  Sheets [1]", "  Notes [2]", "  Attachments [3]",
                   "    Website [3]", "      Charlie [2]" });
    }
    void pageSearches()
    {
        QFETCH(int, page);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, expected);
        // The page is chosen before the fields are filled. SelectPage() clears nothing, but the
        // order keeps the steps those of a user.
        search().SelectPage(page);
        for (const QString &field : fields) {
            // Splits at the first equals sign, so a value may contain further ones. In
            // "edt_notecaption=ha" the sign is at 15, which gives the name before it and "ha"
            // after it.
            const qsizetype eq = field.indexOf(QLatin1Char('='));
            set(field.left(eq), field.mid(eq + 1));
        }
        // The tree stays hidden until a first search, so the visibility check below shows that
        // this click brought it up.
        QVERIFY(search().trvSearchResults->isHidden());
        QTest::mouseClick(search().btnFindNow, Qt::LeftButton);
        QCOMPARE(dump(tree()), expected);
        verifyNothingFiltered();
        QVERIFY(search().trvSearchResults->isVisible());
        // After a search the root is the current node and every branch is open.
        QCOMPARE(search().trvSearchResults->currentIndex(), tree().index(0, 0));
        QVERIFY(allExpanded(*search().trvSearchResults, {}));
        // One search starts the animation once, and it has stopped again by the time the click
        // returns.
        QCOMPARE(search().Animate1->Starts(), 1);
        QVERIFY(!search().Animate1->Running());
        // Searching changes nothing in the project.
        QVERIFY(!m_project->IsModified());
        QVERIFY(!m_project->Edits().History().CanUndo());
    }

    void enterStartsTheSearch()
    {
        // The page has to be in front first: a field on a hidden page cannot take the focus.
        search().SelectPage(1);
        search().edt_notecaption->setFocus();
        QTest::keyClicks(search().edt_notecaption, QStringLiteral("Delta"));
        QTest::keyClick(search().edt_notecaption, Qt::Key_Return);
        QCOMPARE(dump(tree()), (lines({ "Ideas.brx [0]", "  Notes [2]", "    Delta [2]" })));
        search().SelectPage(0);
        // The array counts from 0 while the object names count from 1, so this is the box called
        // cbGlobalText1. The notes field still holds "Delta", yet the global search finds Charlie.
        QTest::keyClicks(search().cbGlobalText[0], QStringLiteral("Charlie"));
        QTest::keyClick(search().cbGlobalText[0], Qt::Key_Return);
        QCOMPARE(nodeAt(tree(), QStringLiteral("Notes/Charlie")).isValid(), true);
    }

    // Enter searches from the fields, but a button that holds the focus is pressed by it.
    void enterPressesTheFocusedButton_data()
    {
        // Besides the focused control, each row says whether Enter runs a search, whether it
        // clears the fields, and how many help pages it opens.
        QTest::addColumn<QString>("focused");
        QTest::addColumn<bool>("searches");
        QTest::addColumn<bool>("clears");
        QTest::addColumn<int>("helpPages");
        QTest::newRow("caption field") << QStringLiteral("edt_notecaption") << true << false << 0;
        // A check box does not take Enter for itself, so the key searches from here as it does
        // from a text field.
        QTest::newRow("case box") << QStringLiteral("chk_notecaptioncasesensitive") << true << false
                                  << 0;
        QTest::newRow("find now") << QStringLiteral("btnFindNow") << true << false << 0;
        QTest::newRow("new search") << QStringLiteral("btnNewSearch") << false << true << 0;
        QTest::newRow("help") << QStringLiteral("btnHelp") << false << false << 1;
    }
    void enterPressesTheFocusedButton()
    {
        QFETCH(QString, focused);
        QFETCH(bool, searches);
        QFETCH(bool, clears);
        QFETCH(int, helpPages);
        search().SelectPage(1);
        set(QStringLiteral("edt_notecaption"), QStringLiteral("Delta"));
        // The caption has been filled by now, so that a clearing shows as an empty field and a
        // search as a single hit.
        QWidget *target = search().findChild<QWidget *>(focused);
        QVERIFY(target);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        // The tree is hidden before the first search, so its visibility tells whether one has run.
        QCOMPARE(search().trvSearchResults->isVisible(), searches);
        QCOMPARE(search().edt_notecaption->text().isEmpty(), clears);
        QCOMPARE(m_shell.calls().size(), size_t(helpPages));
        if (searches)
            QCOMPARE(dump(tree()), (lines({ "Ideas.brx [0]", "  Notes [2]", "    Delta [2]" })));
    }

    void trimmingIsWrittenBack()
    {
        search().SelectPage(1);
        set(QStringLiteral("edt_notecaption"), QStringLiteral("  Delta \t"));
        set(QStringLiteral("edt_attachmentfilename"), QStringLiteral(" x "));
        set(QStringLiteral("cbGlobalText2"), QStringLiteral("  two words  "));
        // The search runs on the notes page, but the fields of the other pages are trimmed too.
        // Only the ends are cut: "two words" keeps its inner space. The texts on the other pages
        // do not narrow the result.
        QTest::mouseClick(search().btnFindNow, Qt::LeftButton);
        QCOMPARE(search().edt_notecaption->text(), QStringLiteral("Delta"));
        QCOMPARE(search().edt_attachmentfilename->text(), QStringLiteral("x"));
        QCOMPARE(search().cbGlobalText[1]->currentText(), QStringLiteral("two words"));
        QCOMPARE(dump(tree()), (lines({ "Ideas.brx [0]", "  Notes [2]", "    Delta [2]" })));
    }

    void globalBoxesGrowEveryTime()
    {
        search().SelectPage(0);
        set(QStringLiteral("cbGlobalText1"), QStringLiteral("Plan"));
        QTest::mouseClick(search().btnFindNow, Qt::LeftButton);
        QTest::mouseClick(search().btnFindNow, Qt::LeftButton);
        QComboBox *first = search().cbGlobalText[0];
        // Two searches with the same text leave two entries, as the list is not checked for
        // duplicates.
        QCOMPARE(first->count(), 2);
        QCOMPARE(first->itemText(0), QStringLiteral("Plan"));
        QCOMPARE(first->itemText(1), QStringLiteral("Plan"));
        QCOMPARE(first->currentText(), QStringLiteral("Plan"));
        // The empty boxes list their empty texts too.
        QCOMPARE(search().cbGlobalText[3]->count(), 2);
        QCOMPARE(search().cbGlobalText[3]->itemText(1), QString());
    }

    void fileIconsForExistingFiles()
    {
        const QString file = m_dir->filePath(QStringLiteral("report.txt"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("minutes");
        out.close();
        // Starts from the default record and fills in only what this test needs. The note is the
        // project's first, Delta.
        TAttachment record = DefaultAttachment;
        record.Caption = "Report";
        record.Target = file.toStdString();
        record.Note = m_project->Notes().Item(0);
        QVERIFY(m_project->NewAttachment(record));
        search().SelectPage(3);
        // The second round shows that a rebuild does not add to the icons of the one before.
        for (int round = 0; round < 2; ++round) {
            QTest::mouseClick(search().btnFindNow, Qt::LeftButton);
            const QModelIndex report = nodeAt(tree(), QStringLiteral("Attachments/Report"));
            QVERIFY(report.isValid());
            // Each build starts again from the navigator's own icons.
            QCOMPARE(tree().ImageIndex(report), NavIcons::Count);
            // The file's own icon is appended behind the navigator's, so it has the index Count
            // and the list then holds Count + 1. An icon kept from an earlier build would make it
            // longer.
            QCOMPARE(tree().Icons().size(), NavIcons::Count + 1);
            QVERIFY(!report.data(Qt::DecorationRole).value<QIcon>().isNull());
            // A missing file and a web address keep the attachment icon.
            QCOMPARE(tree().ImageIndex(nodeAt(tree(), QStringLiteral("Attachments/Minutes"))),
                int(NavIcons::Attachment));
            QCOMPARE(tree().ImageIndex(nodeAt(tree(), QStringLiteral("Attachments/Website"))),
                int(NavIcons::Attachment));
        }
    }

    void newSearchClearsEverything()
    {
        search().SelectPage(1);
        set(QStringLiteral("edt_notecaption"), QStringLiteral("Delta"));
        set(QStringLiteral("chk_notecaptioncasesensitive"), QStringLiteral("1"));
        set(QStringLiteral("chk_notecolor"), QStringLiteral("1"));
        set(QStringLiteral("pnl_notecolor"), QStringLiteral("#ffff00"));
        set(QStringLiteral("edt_sheetcaption"), QStringLiteral("Plan"));
        set(QStringLiteral("chk_Description"), QStringLiteral("0"));
        set(QStringLiteral("chk_sheetcolor"), QStringLiteral("1"));
        set(QStringLiteral("cbGlobalText4"), QStringLiteral("four"));
        set(QStringLiteral("chk_globaltextcasesensitive"), QStringLiteral("1"));
        // A search comes first so that the engine holds the criteria as well. Otherwise the checks
        // after New search could pass without anything having been cleared there.
        QTest::mouseClick(search().btnFindNow, Qt::LeftButton);
        QVERIFY(search().Engine->NoteCaptionActive(1));
        QVERIFY(search().pnl_notecolor->isEnabled());

        QTest::mouseClick(search().btnNewSearch, Qt::LeftButton);
        QVERIFY(search().trvSearchResults->isHidden());
        // An editable combo box holds a line edit as its child, so this loop covers the four
        // global boxes along with the plain fields.
        for (QLineEdit *edit : search().findChildren<QLineEdit *>())
            QCOMPARE(edit->text(), QString());
        // The expected value is true for the description box alone. It was unticked above, so New
        // search has to tick it again and untick all the others.
        for (QCheckBox *box : search().findChildren<QCheckBox *>())
            QCOMPARE(box->isChecked(), box == search().chk_Description);
        // A swatch follows its check box: with the box cleared it is disabled, and its colour goes
        // back to white.
        for (TFilterSwatch *swatch : search().findChildren<TFilterSwatch *>()) {
            QCOMPARE(swatch->Color(), QColor(Qt::white));
            QVERIFY(!swatch->isEnabled());
        }
        // Not only the controls are reset but the engine's criteria too, before any new search
        // runs.
        QVERIFY(!search().Engine->NoteCaptionActive(1));
        QVERIFY(!search().Engine->NoteColorActive());
        // A search now finds everything again.
        QTest::mouseClick(search().btnFindNow, Qt::LeftButton);
        QCOMPARE(tree().rowCount(nodeAt(tree(), QStringLiteral("Notes"))), 4);
    }

    void colourSwatchesOpenTheChooser_data()
    {
        // The two swatches on the notes page open the chooser at a single click, the one on the
        // sheets page at a double click only.
        QTest::addColumn<QString>("swatch");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("onDoubleClick");
        QTest::newRow("note colour")
            << QStringLiteral("pnl_notecolor") << QStringLiteral("chk_notecolor") << 1 << false;
        QTest::newRow("colour of the note's sheets")
            << QStringLiteral("pnl_noteonsheetcolor") << QStringLiteral("chk_noteonsheetcolor") << 1
            << false;
        QTest::newRow("sheet colour")
            << QStringLiteral("pnl_sheetcolor") << QStringLiteral("chk_sheetcolor") << 2 << true;
    }
    void colourSwatchesOpenTheChooser()
    {
        QFETCH(QString, swatch);
        QFETCH(QString, box);
        QFETCH(int, page);
        QFETCH(bool, onDoubleClick);
        search().SelectPage(page);
        auto *filter = search().findChild<TFilterSwatch *>(swatch);
        auto *check = search().findChild<QCheckBox *>(box);
        QVERIFY(filter && check);
        // Disabled, a cross-hatched square covers the white swatch.
        QVERIFY(!filter->isEnabled());
        // Kept as a picture of the disabled state, to compare with the enabled swatch and with the
        // one disabled again at the end.
        const QImage hatched = filter->grab().toImage();
        // A disabled widget gets no mouse clicks, so neither a single nor a double click may bring
        // up a dialog.
        QTest::mouseClick(filter, Qt::LeftButton);
        QTest::mouseDClick(filter, Qt::LeftButton);
        QVERIFY(m_dialogs.shown().empty());

        check->setChecked(true);
        QVERIFY(filter->isEnabled());
        QVERIFY(filter->grab().toImage() != hatched);
        // The answer is queued before the click, because the chooser is asked and answered while
        // the click is being handled.
        m_dialogs.colorReply(QColor(0x12, 0x34, 0x56));
        if (onDoubleClick) {
            // The single click must leave the queued colour unused. The double click after it then
            // takes it.
            QTest::mouseClick(filter, Qt::LeftButton);
            QVERIFY(m_dialogs.shown().empty());
            QTest::mouseDClick(filter, Qt::LeftButton);
        } else {
            QTest::mouseClick(filter, Qt::LeftButton);
        }
        // Counts the dialogs of the whole test, so the earlier clicks on the disabled swatch are
        // covered as well.
        QCOMPARE(m_dialogs.shown().size(), size_t(1));
        QCOMPARE(m_dialogs.shown()[0].kind, ScriptedDialogService::Kind::Color);
        QCOMPARE(filter->Color(), QColor(0x12, 0x34, 0x56));
        check->setChecked(false);
        // One pixel is compared and not the whole picture, since the swatch now has the chosen
        // colour under its hatching where it was white before.
        QCOMPARE(filter->grab().toImage().pixelColor(8, 8),
            hatched.pixelColor(8, 8)); // hatched again over the chosen colour
    }

    void pageChangesByTheUser_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        // Icon 4 has no picture to compare with in this test: for the global page the check below
        // asks only that some picture is shown.
        QTest::newRow("global") << 0 << QStringLiteral("Search Global") << 4;
        QTest::newRow("notes") << 1 << QStringLiteral("Search Notes") << 2;
        QTest::newRow("sheets") << 2 << QStringLiteral("Search Sheets") << 1;
        QTest::newRow("attachments") << 3 << QStringLiteral("Search Attachments") << 3;
    }
    void pageChangesByTheUser()
    {
        QFETCH(int, page);
        QFETCH(QString, title);
        QFETCH(int, icon);
        // SelectPage is no page change of the user's: nothing is cleared.
        search().SelectPage(page == 1 ? 2 : 1);
        set(QStringLiteral("edt_notecaption"), QStringLiteral("Delta"));
        set(QStringLiteral("chk_Description"), QStringLiteral("0"));
        // The window starts on a page other than the one to be clicked: on 2 when the target is 1,
        // otherwise on 1. Clicking the tab already in front would be no change. The title is still
        // the plain one, since the page was set from code.
        QCOMPARE(search().windowTitle(), QStringLiteral("Search"));
        QCOMPARE(search().edt_notecaption->text(), QStringLiteral("Delta"));
        QTest::mouseClick(search().btnFindNow, Qt::LeftButton);

        QTabBar *tabs = search().SearchKind->tabBar();
        // tabRect() is in the tab bar's own coordinates, which is why the click goes to the bar
        // and not to the tab widget.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        QCOMPARE(search().SearchKind->currentIndex(), page);
        QCOMPARE(search().windowTitle(), title);
        const QPixmap shown = search().imgSearchKind->pixmap();
        QVERIFY(!shown.isNull());
        if (icon >= 1 && icon <= 3)
            QCOMPARE(shown.toImage(), NavIcons::Image(icon).toImage());
        // A page change by the user clears as New search does: fields emptied, description ticked
        // again, results hidden.
        QCOMPARE(search().edt_notecaption->text(), QString());
        QVERIFY(search().chk_Description->isChecked());
        QVERIFY(search().trvSearchResults->isHidden());
    }

    void openCommandFollowsTheSelection()
    {
        search().SelectPage(0);
        set(QStringLiteral("cbGlobalText1"), QStringLiteral("a"));
        // The letter "a" occurs widely enough in the fixture to give sheets, notes and attachments
        // in one tree, which the paths below rely on.
        QTest::mouseClick(search().btnFindNow, Qt::LeftButton);
        QTreeView *view = search().trvSearchResults;
        const struct
        {
            const char *path;
            bool enabled;
        } cases[] = { { "", false }, { "Notes", false }, { "Sheets/Plan", true },
            { "Notes/Alpha", true }, { "Notes/Alpha/Minutes", true }, { "Attachments", false } };
        for (const auto &c : cases) {
            view->setCurrentIndex(nodeAt(tree(), QString::fromLatin1(c.path)));
            // nodeAt() returns an invalid index for a path it cannot follow. Without this check
            // the rows that expect a disabled command could pass with nothing selected.
            QVERIFY2(view->currentIndex().isValid(), c.path);
            QCOMPARE(search().MI_Open->isEnabled(), c.enabled);
        }
    }

    void dragsCarryNotesAndAttachments()
    {
        search().SelectPage(0);
        set(QStringLiteral("cbGlobalText1"), QStringLiteral("a"));
        QTest::mouseClick(search().btnFindNow, Qt::LeftButton);
        TResultTreeView *view = search().trvSearchResults;
        view->setCurrentIndex(nodeAt(tree(), QStringLiteral("Sheets/Plan/Alpha")));
        // The caller owns the object it gets back. From() then looks into that object, so the
        // typed pointer is good only until data is reset.
        std::unique_ptr<QMimeData> data(view->CreateDragObject());
        const auto *notes = TDragObject::From<TDragNotes>(data.get());
        QVERIFY(notes);
        QCOMPARE(notes->Count(), 1);
        QCOMPARE(static_cast<TNoteItem *>(notes->Item(0))->Caption(), std::string("Alpha"));
        // The drag names the search window as its source. The cast gives both sides of the
        // comparison the same pointer type.
        QCOMPARE(notes->SourceForm, static_cast<QObject *>(m_search.data()));

        view->setCurrentIndex(nodeAt(tree(), QStringLiteral("Notes/Alpha/Minutes")));
        data.reset(view->CreateDragObject());
        const auto *attachments = TDragObject::From<TDragAttach>(data.get());
        QVERIFY(attachments);
        QCOMPARE(
            static_cast<TAttachItem *>(attachments->Item(0))->Caption(), std::string("Minutes"));

        // A sheet, a group and the root give no drag at all: null, not an empty object.
        for (const char *path : { "Sheets/Plan", "Notes", "" }) {
            view->setCurrentIndex(nodeAt(tree(), QString::fromLatin1(path)));
            data.reset(view->CreateDragObject());
            QVERIFY2(!data, path);
        }

        // A drop on the tree is refused, whatever it carries.
        TDragNotes carried(nullptr);
        carried.Add(m_project->Notes().Item(0));
        // The event only points to the dragged data, so carried has to outlive it.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &carried,
            Qt::LeftButton, Qt::NoModifier);
        QVERIFY(!view->acceptDrops());
        QVERIFY(!view->viewport()->acceptDrops());
        QCoreApplication::sendEvent(view->viewport(), &enter);
        QVERIFY(!enter.isAccepted());
    }

    void deletedItemsLeaveTheTree()
    {
        search().SelectPage(0);
        set(QStringLiteral("cbGlobalText1"), QStringLiteral("a"));
        QTest::mouseClick(search().btnFindNow, Qt::LeftButton);
        search().trvSearchResults->setCurrentIndex(nodeAt(tree(), QStringLiteral("Notes/Alpha")));
        // Fetched by its place in the project, hence the caption check before anything is deleted.
        TNoteItem *alpha = m_project->Notes().Item(1);
        QCOMPARE(alpha->Caption(), std::string("Alpha"));
        // No new search follows. The tree has to react to the deletion itself, although the node
        // of the deleted note is the current one.
        m_project->Edits().Delete(alpha);
        // Alpha goes everywhere: under its sheets, among the notes, and with its attachment.
        const QStringList shown = dump(tree());
        for (const QString &line : shown) {
            QVERIFY2(!line.contains(QLatin1String("Alpha")), qPrintable(line));
            QVERIFY2(!line.contains(QLatin1String("Minutes")), qPrintable(line));
        }
        // Shows that the rest of the tree is still there; the loop above would also pass on an
        // empty one.
        QVERIFY(shown.contains(QStringLiteral("    Charlie [2]")));
        // Two outcomes are accepted: the command is disabled, or the selection has moved to
        // another item. What must not happen is that it can still open the deleted note.
        QVERIFY(!search().MI_Open->isEnabled() || search().SelectedRef().Item() != alpha);
        // A renamed item shows its new caption.
        m_project->Edits().Rename(m_project->Notes().Item(0), "Delta renamed");
        QVERIFY(dump(tree()).contains(QStringLiteral("    Delta renamed [2]")));
        // A reopened project leaves no hits of the one before.
        m_project->Open(m_project->FileName);
        // Even the root is gone, although the same file was opened again.
        QCOMPARE(tree().rowCount(), 0);
    }

    void closesWhenItsProjectGoes()
    {
        search().SelectPage(0);
        set(QStringLiteral("cbGlobalText1"), QStringLiteral("a"));
        QTest::mouseClick(search().btnFindNow, Qt::LeftButton);
        // Opens a drawing and then the export window, so that both depend on the search window
        // when the project goes.
        search().ResultDoubleClicked(nodeAt(tree(), QStringLiteral("Sheets/Plan")));
        m_host->exportWindow->ShowFor(m_search);
        // The project is destroyed while the window still shows its results. The window has to
        // drop its references to the project's items at once, as it is not deleted until events
        // run.
        m_project.reset();
        // Until it has closed, nothing it offers reaches the project that went.
        QTest::mouseClick(search().btnFindNow, Qt::LeftButton);
        QCOMPARE(tree().rowCount(), 0);
        QVERIFY(!search().SelectedRef().Item());
        // Lets the event loop run until the window has been deleted. Its drawing window must have
        // gone by then and the export window must be hidden.
        QTRY_VERIFY(!m_search);
        QVERIFY(!m_host->drawings[0]);
        QVERIFY(m_host->exportWindow->isHidden());
    }

    void creationPlacement()
    {
        // Replaces the window init() made by one that is not shown yet, so that PlaceWindow()
        // alone decides where it stands.
        delete m_search.data();
        m_host->main.setGeometry(100, 80, 900, 600);
        auto *beside = new TfrmSearch(m_host.get(), &m_host->main);
        beside->PlaceWindow();
        const QRect frame = m_host->main.frameGeometry();
        // With nothing saved, the window is 181 wide and lies along the right side of the main
        // window. With a frame starting at x = 100 and a width of 900 it begins at 100 + 900 - 181
        // = 819.
        QCOMPARE(beside->pos(), QPoint(frame.left() + m_host->main.width() - 181, frame.top()));
        QCOMPARE(beside->size(), QSize(181, frame.height()));
        beside->move(40, 30);
        beside->resize(220, 500);
        beside->show();
        // Closing is what saves the placement, and the values read below are those set just
        // before.
        QVERIFY(beside->close());
        Settings settings;
        // The value comes as an optional, so a key that was never written fails the comparison
        // instead of passing as 0.
        QCOMPARE(settings.readInteger(QStringLiteral("SearchTop")), std::optional<int32_t>(30));
        QCOMPARE(settings.readInteger(QStringLiteral("SearchLeft")), std::optional<int32_t>(40));
        QCOMPARE(settings.readInteger(QStringLiteral("SearchHeight")), std::optional<int32_t>(500));
        QCOMPARE(settings.readInteger(QStringLiteral("SearchWidth")), std::optional<int32_t>(220));

        // Held in m_search so that cleanup() deletes it. The earlier window is a child of the
        // host's main widget, which deletes it at the latest.
        m_search = new TfrmSearch(m_host.get(), &m_host->main);
        m_search->PlaceWindow();
        QCOMPARE(m_search->geometry().size(), QSize(220, 500));
        QCOMPARE(m_search->pos(), QPoint(40, 30));
    }

    void closingClosesItsDrawingWindows()
    {
        search().SelectPage(2);
        // With no criterion every sheet is a hit, so both Plan and Ideas can be opened from the
        // tree.
        QTest::mouseClick(search().btnFindNow, Qt::LeftButton);
        m_host->failOpen = true;
        // The host throws here. The exception must not leave the double click, and no drawing may
        // be fitted to the screen.
        search().ResultDoubleClicked(nodeAt(tree(), QStringLiteral("Sheets/Plan")));
        QCOMPARE(m_host->fits, 0);
        m_host->failOpen = false;
        // The same sheet opens at the second try, so the failure has not left it marked as open.
        // Fitting follows once, after the opening that worked.
        search().ResultDoubleClicked(nodeAt(tree(), QStringLiteral("Sheets/Plan")));
        QCOMPARE(m_host->openSheets.size(), size_t(1));
        QCOMPARE(m_host->fits, 1);
        // An open sheet is not opened again; other nodes open no drawing.
        search().ResultDoubleClicked(nodeAt(tree(), QStringLiteral("Sheets/Plan")));
        search().ResultDoubleClicked(nodeAt(tree(), QStringLiteral("Sheets")));
        search().ResultDoubleClicked(nodeAt(tree(), QString()));
        QCOMPARE(m_host->openSheets.size(), size_t(1));
        search().ResultDoubleClicked(nodeAt(tree(), QStringLiteral("Sheets/Ideas")));
        QCOMPARE(m_host->openSheets.size(), size_t(2));
        // Both drawings have to be alive here, or the null checks after closing would prove
        // nothing.
        QVERIFY(m_host->drawings[0] && m_host->drawings[1]);
        QVERIFY(search().close());
        QTRY_VERIFY(!m_search);
        QVERIFY(!m_host->drawings[0]);
        QVERIFY(!m_host->drawings[1]);
    }

    void helpButtonsOpenTheirPage_data()
    {
        QTest::addColumn<bool>("exportWindow");
        QTest::addColumn<QString>("page");
        QTest::newRow("search window") << false << QStringLiteral("html/search.htm");
        QTest::newRow("export window") << true << QStringLiteral("html/exportaproject.htm");
    }
    void helpButtonsOpenTheirPage()
    {
        QFETCH(bool, exportWindow);
        QFETCH(QString, page);
        QPushButton *button = search().btnHelp;
        if (exportWindow) {
            m_host->exportWindow->ShowFor(m_search);
            button = m_host->exportWindow->BitBtn2;
        }
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(m_shell.calls().size(), size_t(1));
        // Compares only the end of the target, as the folder in front of it depends on where the
        // help is installed.
        QVERIFY(m_shell.calls()[0].target.endsWith(page));
        // Ties the name to the sources: renaming a help page without changing the button fails
        // here.
        QVERIFY(QFile::exists(QStringLiteral(BRIX_SOURCE_DIR "/docs/help/") + page));
    }

    // ---- the export window -------------------------------------------------------------------

    void exportWindowOpensForItsSearchWindow()
    {
        // The host creates the window before any search uses it, so it has to start hidden.
        TExpDataFrm &window = *m_host->exportWindow;
        QVERIFY(window.isHidden());
        QTest::mouseClick(search().btnExport, Qt::LeftButton);
        QVERIFY(window.isVisible());
        QCOMPARE(window.SearchWindow(), m_search.data());
        QCOMPARE(window.windowTitle(), QStringLiteral("Export data"));
        QCOMPARE(window.size(), QSize(517, 258));
        QVERIFY(window.rbNotAtt->isChecked());
        // The small export is ticked from the start, yet Mode is still empty: it is written only
        // when a radio button is clicked or reached by the keyboard. The export counts the empty
        // mode as small.
        QCOMPARE(window.Mode, std::string());
        QCOMPARE(window.btnImEx->text(), QStringLiteral("&Export data !"));
        QCOMPARE(window.RadioGroup1->title(), QStringLiteral("Choose what data to export"));
        QCOMPARE(window.GroupBox1->title(), QStringLiteral("Choose a path and filename :"));
        QCOMPARE(window.btnExDir->text(), QStringLiteral("&Path :"));
        QCOMPARE(window.lblFilename->text(), QStringLiteral("&Filename :"));
        QCOMPARE(window.lblFilename->buddy(), window.edtExFn);
        QCOMPARE(window.property("helpContext").toInt(), 1050);
        QCOMPARE(window.btnImEx->property("helpContext").toInt(), 120);
        // The window's search goes with it.
        QVERIFY(search().close());
        // Closing the search window must hide the export window and clear its link, because the
        // host keeps the export window and would otherwise hold a pointer to a deleted widget.
        QTRY_VERIFY(!m_search);
        QVERIFY(window.isHidden());
        QCOMPARE(window.SearchWindow(), nullptr);
    }

    void folderPickerStartsAtTheLastFolder()
    {
        TExpDataFrm &window = *m_host->exportWindow;
        window.ShowFor(m_search);
        // A folder typed by hand has to serve as the picker's starting point just as a chosen one
        // does.
        window.mExDir->setText(QStringLiteral("/typed"));
        m_dialogs.reply(QStringLiteral("/chosen/one"));
        QTest::mouseClick(window.btnExDir, Qt::LeftButton);
        QCOMPARE(window.mExDir->text(), QStringLiteral("/chosen/one"));
        // Cancelling leaves the path as it is. This second call also shows that the picker now
        // starts at the folder chosen the first time.
        m_dialogs.cancel();
        QTest::mouseClick(window.btnExDir, Qt::LeftButton);
        QCOMPARE(window.mExDir->text(), QStringLiteral("/chosen/one"));
        const auto &shown = m_dialogs.shown();
        QCOMPARE(shown.size(), size_t(2));
        QCOMPARE(shown[0].kind, ScriptedDialogService::Kind::Folder);
        QCOMPARE(shown[0].file.initialFolder, QStringLiteral("/typed"));
        QCOMPARE(shown[1].file.initialFolder, QStringLiteral("/chosen/one"));
    }

    void modeFollowsClicksAndFocus()
    {
        TExpDataFrm &window = *m_host->exportWindow;
        window.ShowFor(m_search);
        // On the button's own text, not the middle of the stretched row.
        const QPoint onText(12, window.rbNotAtt->height() / 2);
        QTest::mouseClick(window.rbShNotLnkAtt, Qt::LeftButton, {}, onText);
        QCOMPARE(window.Mode, std::string("ExBig"));
        QTest::mouseClick(window.rbNotAtt, Qt::LeftButton, {}, onText);
        QCOMPARE(window.Mode, std::string("ExSmall"));
        QFocusEvent tabIn(QEvent::FocusIn, Qt::TabFocusReason);
        // The event is sent to the button directly, without moving the real focus, so its reason
        // alone decides what happens. Arriving by Tab sets the mode like a click.
        QCoreApplication::sendEvent(window.rbShNotLnkAtt, &tabIn);
        QCOMPARE(window.Mode, std::string("ExBig"));
        // A click's own focus does not count twice, nor does coming back to the window.
        QFocusEvent windowBack(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        // This button would set "ExSmall". That "ExBig" remains shows that the focus coming back
        // with the window is ignored.
        QCoreApplication::sendEvent(window.rbNotAtt, &windowBack);
        QCOMPARE(window.Mode, std::string("ExBig"));
    }

    void exportOpensWithTheExpectedCounts_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("criterion");
        QTest::addColumn<QList<int>>("counts"); // sheets, notes, positions, links, attachments
        // The big export takes sheets, positions and links along. The small one in the next row
        // keeps the same four notes and two attachments and leaves the other three counts at 0.
        QTest::newRow("sheets page, big")
            << QStringLiteral("rbShNotLnkAtt") << 2 << QStringLiteral("edt_sheetcaption=Plan")
            << QList<int> { 1, 4, 3, 1, 2 };
        QTest::newRow("sheets page, small")
            << QStringLiteral("rbNotAtt") << 2 << QStringLiteral("edt_sheetcaption=Plan")
            << QList<int> { 0, 4, 0, 0, 2 };
        QTest::newRow("mode untouched is small")
            << QStringLiteral("") << 2 << QStringLiteral("edt_sheetcaption=Plan")
            << QList<int> { 0, 4, 0, 0, 2 };
        // Delta is the only hit, but the file holds two sheets and four notes: the big export
        // reaches beyond the items found.
        QTest::newRow("notes page, big")
            << QStringLiteral("rbShNotLnkAtt") << 1 << QStringLiteral("edt_notecaption=Delta")
            << QList<int> { 2, 4, 5, 1, 2 };
    }
    void exportOpensWithTheExpectedCounts()
    {
        QFETCH(QString, mode);
        QFETCH(int, page);
        QFETCH(QString, criterion);
        QFETCH(QList<int>, counts);
        search().SelectPage(page);
        const qsizetype eq = criterion.indexOf(QLatin1Char('='));
        set(criterion.left(eq), criterion.mid(eq + 1));
        QTest::mouseClick(search().btnFindNow, Qt::LeftButton);
        TExpDataFrm &window = *m_host->exportWindow;
        window.ShowFor(m_search);
        // An empty mode means that no radio button is touched, so the window exports with the
        // empty Mode it starts with.
        if (!mode.isEmpty())
            QTest::mouseClick(
                window.findChild<QRadioButton *>(mode), Qt::LeftButton, {}, QPoint(12, 8));
        window.mExDir->setText(m_dir->path());
        // Given without an extension; the export adds ".brx", as the name opened below shows.
        window.edtExFn->setText(QStringLiteral("Found"));
        QTest::mouseClick(window.btnImEx, Qt::LeftButton);
        QCOMPARE(window.btnImEx->text(), QStringLiteral("Data exported!"));
        verifyNothingFiltered();
        QVERIFY(!m_project->IsModified());

        // Reads the file back into a second project, so the counts are those of what was really
        // written and not of the lists in memory.
        TContainer exported;
        exported.Open(
            QFile::encodeName(m_dir->filePath(QStringLiteral("Found.brx"))).toStdString());
        const QList<int> found
            = { exported.Sheets().Count(), exported.Notes().Count(), exported.Positions().Count(),
                  exported.Links().Count(), exported.Attachments().Count() };
        QCOMPARE(found, counts);

        // Leaving the button brings its caption back; so does closing the window.
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(window.btnImEx, &leave);
        QCOMPARE(window.btnImEx->text(), QStringLiteral("&Export data !"));
        // Found.brx already exists by now. The second export replaces it without asking: no answer
        // is queued, and cleanup() would report an unanswered dialog.
        QTest::mouseClick(window.btnImEx, Qt::LeftButton);
        QCOMPARE(window.btnImEx->text(), QStringLiteral("Data exported!"));
        QVERIFY(window.close());
        QCOMPARE(window.btnImEx->text(), QStringLiteral("&Export data !"));
    }

    void tabbingOntoTheButtonExports()
    {
        TExpDataFrm &window = *m_host->exportWindow;
        window.ShowFor(m_search);
        window.mExDir->setText(m_dir->path());
        window.edtExFn->setText(QStringLiteral("Tabbed"));
        // A focus event with the Tab reason is enough to run the export; no click or key press
        // follows.
        QFocusEvent tabIn(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(window.btnImEx, &tabIn);
        QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("Tabbed.brx"))));
        QCOMPARE(window.btnImEx->text(), QStringLiteral("Data exported!"));
    }

    void exportFailureShowsTheError()
    {
        TExpDataFrm &window = *m_host->exportWindow;
        window.ShowFor(m_search);
        // The folder does not exist, so the file cannot be created there.
        window.mExDir->setText(m_dir->filePath(QStringLiteral("missing/folder")));
        window.edtExFn->setText(QStringLiteral("Lost"));
        // Queued before the click, because the error box appears and is answered while the click
        // is being handled.
        m_dialogs.answer(DialogService::Answer::Ok);
        QTest::mouseClick(window.btnImEx, Qt::LeftButton);
        // The caption changes only after a success, so the button must still offer the export
        // here.
        QCOMPARE(window.btnImEx->text(), QStringLiteral("&Export data !"));
        QCOMPARE(m_dialogs.shown().size(), size_t(1));
        QCOMPARE(m_dialogs.shown()[0].icon, DialogService::Icon::Error);
        QVERIFY(!m_dialogs.shown()[0].text.isEmpty());
        // The lists must be released on the failing path too, or the project would go on showing
        // only the hits.
        verifyNothingFiltered();
    }
};

// Provides main() with an application object and runs every private slot as a test, apart from the
// set-up, clean-up and _data ones. The .moc include after it is needed because the class with
// Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestSearchWindow)
#include "tst_searchwindow.moc"
