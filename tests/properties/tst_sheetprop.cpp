/*
 * Drives the sheet window against a small project, from loading and committing fields to listing,
 * printing, opening notes and closing. ShowItem binds the window to a sheet and fills it,
 * Transfer(true) writes the fields to the sheet, and Transfer(false) reads them back. Scripted
 * dialogs and a fake host stand in for the user and the surrounding program, so the tests can
 * count messages and redraw requests. The project or edit history has to be given to the window
 * before ShowItem, and dialog answers have to be queued before the action that asks for them.
 */
#include "FakePropertyHost.h"
#include "QuietPlatform.h"
#include "ShowsAgain.h"

#include "model/Container.h"
#include "model/EditHistory.h"
#include "platform/DialogService.h"
#include "platform/Help.h"
#include "platform/QtCanvas.h"
#include "platform/RichText.h"
#include "platform/ShellService.h"
#include "properties/PropertyWindows.h"
#include "properties/SheetProp.h"
#include "widgets/NavIcons.h"
#include "widgets/RichEdit.h"
#include "widgets/TrvActionsResource.h"

#include <QToolBar>
#include <QToolButton>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace {

/** Records what the project looked like when the sheet windows were told to redraw. */
// Written by hand, not as the rich-text layer writes it, so that rewriting it would show.
const char kDescription[] = "{\\rtf1\\ansi {\\b Plan} of the week\\par}";

/**
 * The sheet "Plan" with four positions: Alpha placed, Beta not yet placed, the aggregation note
 * "Ideas" placed and the aggregation note "Later" not placed. The note "Plan" elsewhere stands
 * for the sheet.
 */
struct Project
{
    TContainer c;
    TSheetItem *plan;
    TSheetItem *ideas;
    TSheetItem *later;
    TNoteItem *alpha;
    TNoteItem *beta;
    TNoteItem *ideasNote;
    TNoteItem *laterNote;
    TNoteItem *planNote;

    Project()
    {
        TSheet sheet = DefaultSheet;
        sheet.Caption = "Plan";
        sheet.Description = kDescription;
        sheet.Width = 1200;
        sheet.Height = 800;
        plan = c.NewSheet(sheet);
        // Only "Plan" has a description; width and height carry over to the other two sheets.
        sheet.Description.clear();
        sheet.Caption = "Ideas";
        ideas = c.NewSheet(sheet);
        sheet.Caption = "Later";
        later = c.NewSheet(sheet);
        TNote note = DefaultNote;
        note.Caption = "Alpha";
        note.Text = "{\\rtf1\\ansi First {\\i note}\\par}";
        alpha = c.NewNote(note);
        note.Caption = "Beta";
        note.Text = "{\\rtf1\\ansi Second\\par Lines\\par}";
        beta = c.NewNote(note);
        // From here on the notes have no text of their own and point to a sheet, which makes them
        // stand for that sheet.
        note.Text = "";
        note.Kind = 0;
        note.Caption = "Ideas";
        note.Sheet = ideas;
        ideasNote = c.NewNote(note);
        note.Caption = "Later";
        note.Sheet = later;
        laterNote = c.NewNote(note);
        note.Caption = "Plan";
        note.Sheet = plan;
        planNote = c.NewNote(note);
        // The order of these four calls is the order in which the contents tests expect the
        // entries: Alpha, Beta, Ideas, Later. PlaceNote gives a position, PutNoteOnSheet only
        // membership.
        c.PlaceNote(alpha, plan, 10, 10);
        c.PutNoteOnSheet(beta, plan);
        c.PlaceNote(ideasNote, plan, 200, 10);
        c.PutNoteOnSheet(laterNote, plan);
        // This gives "Ideas" exactly one entry, which the test that opens its window counts.
        c.PlaceNote(planNote, ideas, 10, 10);
        c.RefreshAggregationNotes();
        // Clearing comes after all the building, so a test's first commit is step one. Marking the
        // state as saved then gives the undo test a point to return to.
        c.History().Clear();
        c.History().MarkSaved();
    }
};

// Reads the contents pane as plain text, where each paragraph ends in a line break.
QString contentsText(const TSheetPrp &w)
{
    return RichText::plainText(*w.RichViewEdit3->document());
}

// Replaces a field's text by key events, so the limits the field sets on typing take effect:
// "99999" in a size field ends as "9999". Tests that need a text the field might refuse use
// setText instead.
void setField(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    edit->del();
    QTest::keyClicks(edit, text);
}

} // namespace

// Every test builds its own project and window; dialogs and host are shared members that init()
// resets. Windows are mostly left hidden, and shown where focus, layout or closing matters.
class TestSheetProp : public QObject
{
    Q_OBJECT

    ScriptedDialogService dialogs;
    FakePropertyHost host;

private slots:
    void initTestCase() { quietOffscreenPlatform(); }
    void init()
    {
        dialogs.clear();
        DialogService::setInstance(&dialogs);
        // A fresh host sets the sync count back to zero and drops an onSync callback, which may
        // refer to local variables of the test that set it.
        host = FakePropertyHost();
        TPropertyFrm::SetHost(&host);
    }
    void cleanup()
    {
        QCOMPARE(dialogs.unanswered(), 0);
        DialogService::setInstance(nullptr);
        TPropertyFrm::SetHost(nullptr);
        // The factory set by one test captures that test's locals by reference, so it must not
        // outlive the test.
        PropertyWindows::SetFactory(TItemRef::Kind::Note, {});
    }

    void controlsCarryTheirNamesAndHints()
    {
        TSheetPrp w;
        QCOMPARE(w.size(), QSize(881, 483));
        // The controls are looked up by object name, so renaming one fails here even where the
        // member of the class still compiles.
        for (const char *name : { "PN_SheetColor", "ED_SheetWidth", "ED_SheetHeight", "RVRuler1",
                 "RichViewEdit2", "RichViewEdit3", "LV_Contents", "Splitter2", "Formatting", "Main",
                 "ED_Caption", "InfoBar" })
            QVERIFY2(w.findChild<QWidget *>(QLatin1String(name)), name);
        QCOMPARE(w.PN_SheetColor->toolTip(), QStringLiteral("Color of Sheet"));
        QCOMPARE(w.ED_SheetWidth->toolTip(), QStringLiteral("Width of Sheet"));
        QCOMPARE(w.ED_SheetHeight->toolTip(), QStringLiteral("Height of Sheet"));
        QCOMPARE(w.LV_Contents->toolTip(), QStringLiteral("Notes collected in this Sheet."));
        QVERIFY(w.RichViewEdit3->isReadOnly());
        QCOMPARE(w.LV_Contents->viewMode(), QListView::IconMode);
        QVERIFY(!w.LV_Contents->acceptDrops());

        // The bars in their order, each button with its hint.
        auto buttons = [&w](const char *bar) {
            QStringList shown;
            auto *tools = w.findChild<QToolBar *>(QLatin1String(bar));
            for (QAction *a : tools->actions()) {
                const auto *button = qobject_cast<QToolButton *>(tools->widgetForAction(a));
                const QAction *action
                    = button && button->defaultAction() ? button->defaultAction() : a;
                shown << action->text() + QLatin1Char('|') + action->toolTip();
            }
            return shown;
        };
        // Only direct children count, so labels inside other controls of the bar do not mix with
        // its captions.
        QStringList labels;
        for (const QLabel *label : w.findChild<QToolBar *>(QStringLiteral("SheetBar"))
                                       ->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
            labels << label->text();
        QCOMPARE(labels,
            (QStringList { QStringLiteral("Sheet Color: "), QStringLiteral("Width: "),
                QStringLiteral("Height: ") }));
        // value(0) gives an empty string for an empty bar, so the comparison fails instead of
        // reading past the end.
        QCOMPARE(buttons("Formatting").value(0), QStringLiteral("Add &Timestamp|DateTime"));
        QStringList main;
        for (const QString &button : buttons("Main"))
            main << button.section(QLatin1Char('|'), 0, 0);
        // Only the first eight buttons have a fixed order here; what follows them on the bar is
        // left open.
        QCOMPARE(main.mid(0, 8),
            (QStringList { QStringLiteral("&Replace..."), QStringLiteral("&Undo"),
                QStringLiteral("&Redo"), QStringLiteral("&Insert Table..."),
                QStringLiteral("&Picture..."), QStringLiteral("&Find..."),
                QStringLiteral("P&rint Preview..."), QStringLiteral("&Print...") }));
    }

    void loadShowsTheSheet()
    {
        Project p;
        TSheetPrp w;
        w.Project = &p.c;
        w.ShowItem(p.plan);
        // The window is not shown in this test, so visibility is asked relative to the window.
        QVERIFY(w.ED_Caption->isVisibleTo(&w));
        QCOMPARE(w.ED_Caption->text(), QStringLiteral("Plan"));
        QCOMPARE(w.SwatchColor(), QtCanvas::toQColor(p.plan->Color()));
        QCOMPARE(w.ED_SheetWidth->text(), QStringLiteral("1200"));
        QCOMPARE(w.ED_SheetHeight->text(), QStringLiteral("800"));
        QCOMPARE(RichText::plainText(*w.RichViewEdit2->document()),
            QStringLiteral("Plan of the week\n"));
        // Filling the description leaves the caret at the start, which later tests rely on when
        // they type there.
        QCOMPARE(w.RichViewEdit2->textCursor().position(), 0);
        // Loading is no edit: committing at once writes nothing and adds no step.
        w.Transfer(true);
        // The bytes are compared, not the text, so even a harmless rewrite of the description
        // would be noticed.
        QCOMPARE(p.plan->Description(), std::string(kDescription));
        QCOMPARE(p.c.History().Count(), size_t(0));
        // A commit that finds nothing to write still tells the host once.
        QCOMPARE(host.syncs, 1);
    }

    // Runs the same commit twice, the second time with a listener that calls ShowItem at every
    // change. A reload in the middle of the commit must not lose fields that are not yet written.
    void commitWritesInOrderAsOneStepThenRefreshesAggregationNotesThenSyncs_data()
    {
        QTest::addColumn<bool>("shownAgain");
        QTest::newRow("alone") << false;
        // The navigator shows its page again at every change it hears of.
        QTest::newRow("shown again at every change") << true;
    }
    void commitWritesInOrderAsOneStepThenRefreshesAggregationNotesThenSyncs()
    {
        QFETCH(bool, shownAgain);
        Project p;
        TSheetPrp w;
        w.Project = &p.c;
        w.ShowItem(p.plan);
        // Declared after the project and the window, the listener goes away before either of them.
        std::optional<ShowsAgain> navigator;
        if (shownAgain)
            navigator.emplace(p.c, [&] { w.ShowItem(p.plan); });
        // When the sheet windows redraw, the note standing for the sheet already follows it.
        std::string aggregationCaptionAtSync;
        // The caption is copied at the moment of the sync; a look after the commit could not tell
        // whether the refresh came before or after it.
        host.onSync = [&] { aggregationCaptionAtSync = p.planNote->Caption(); };
        dialogs.colorReply(QColor(0x10, 0x20, 0x30));
        setField(w.ED_SheetWidth, QStringLiteral("640"));
        setField(w.ED_SheetHeight, QStringLiteral("480"));
        w.ED_Caption->setText(QStringLiteral("Week"));
        w.RichViewEdit2->moveCursor(QTextCursor::End);
        QTest::keyClicks(w.RichViewEdit2, QStringLiteral(" again"));
        // A double-click on the swatch chooses the colour and commits everything.
        QTest::mouseDClick(w.PN_SheetColor, Qt::LeftButton);
        // TColor keeps red in the low byte, so red 0x10, green 0x20 and blue 0x30 read as
        // 0x302010.
        QCOMPARE(p.plan->Color(), TColor(0x302010));
        QCOMPARE(p.plan->Width(), 640);
        QCOMPARE(p.plan->Height(), 480);
        QCOMPARE(p.plan->Caption(), std::string("Week"));
        QVERIFY(RichText::toPlainText(p.plan->Description()).contains(QLatin1String("again")));
        // The note standing for the sheet takes over caption and colour from the refresh, without
        // being edited itself.
        QCOMPARE(p.planNote->Caption(), std::string("Week"));
        QCOMPARE(p.planNote->Color(), TColor(0x302010));
        QCOMPARE(aggregationCaptionAtSync, std::string("Week"));
        QCOMPARE(host.syncs, 1);

        TEditHistory &h = p.c.History();
        QCOMPARE(h.Count(), size_t(1));
        // The step is named after the caption from before the commit, although the commit itself
        // renames the sheet to "Week".
        QCOMPARE(h.UndoText(), std::string("Change Sheet \"Plan\""));

        // Undo takes the whole commit back, the description's bytes exactly as they were.
        h.Undo();
        QCOMPARE(p.plan->Description(), std::string(kDescription));
        QCOMPARE(p.plan->Caption(), std::string("Plan"));
        QCOMPARE(p.plan->Width(), 1200);
        QCOMPARE(p.plan->Color(), DefaultSheet.Color);
        QCOMPARE(p.planNote->Caption(), std::string("Plan"));
        // Undoing the single step leads exactly to the state marked as saved when the project was
        // built.
        QVERIFY(h.AtSavedState());
        // Undo changes the sheet; loading then brings the fields in line with it, so "Week" gives
        // way to "Plan".
        w.Transfer(false);
        QCOMPARE(w.ED_Caption->text(), QStringLiteral("Plan"));
        QCOMPARE(RichText::plainText(*w.RichViewEdit2->document()),
            QStringLiteral("Plan of the week\n"));
    }

    // The rows show how far a commit gets: colour first, then width, then height. With the width
    // unreadable it stays 1200; with only the height unreadable the new width 640 is already
    // written.
    void aFieldWithoutANumberStopsTheCommitAfterTheColour_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<int>("widthAfter");
        QTest::addColumn<QString>("message");
        QTest::newRow("width empty") << ""
                                     << "480" << 1200 << "'' is not a valid integer value";
        // The message quotes the field as it stands, so the two blanks appear between the quotes.
        QTest::newRow("width blanks") << "  "
                                      << "480" << 1200 << "'  ' is not a valid integer value";
        QTest::newRow("height empty") << "640"
                                      << "" << 640 << "'' is not a valid integer value";
    }
    void aFieldWithoutANumberStopsTheCommitAfterTheColour()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(int, widthAfter);
        QFETCH(QString, message);
        Project p;
        TSheetPrp w;
        w.Project = &p.c;
        w.ShowItem(p.plan);
        dialogs.colorReply(QColor(0, 0, 0xff));
        // setText does not pass through the field's check on typing, so blanks get in whatever
        // that check allows.
        w.ED_SheetWidth->setText(width);
        w.ED_SheetHeight->setText(height);
        w.ED_Caption->setText(QStringLiteral("Week"));
        w.RichViewEdit2->moveCursor(QTextCursor::End);
        QTest::keyClicks(w.RichViewEdit2, QStringLiteral("x"));
        // The colour chooser has its own reply; this answer is for the error message that follows
        // it.
        dialogs.answer(DialogService::Answer::Ok);
        QTest::mouseDClick(w.PN_SheetColor, Qt::LeftButton);
        QCOMPARE(dialogs.messages(), QStringList { message });
        QCOMPARE(dialogs.shown().back().icon, DialogService::Icon::Error);
        QCOMPARE(p.plan->Color(), TColor(0xff0000));
        QCOMPARE(p.plan->Width(), widthAfter);
        // The height is 800 in all rows: either the commit stopped at the width before it, or the
        // height itself was the unreadable field.
        QCOMPARE(p.plan->Height(), 800);
        // Caption and description come after the sizes, so the changes typed into them stay in the
        // window.
        QCOMPARE(p.plan->Caption(), std::string("Plan"));
        QCOMPARE(p.plan->Description(), std::string(kDescription));
        QCOMPARE(p.planNote->Color(), DefaultSheet.Color); // no refresh of aggregation notes
        // A commit that breaks off does not ask the sheet windows to redraw.
        QCOMPARE(host.syncs, 0);
        // What was written is one step to undo.
        QCOMPARE(p.c.History().Count(), size_t(1));
        // The colour, and in the last row the width as well, go back together although the commit
        // never reached its end.
        p.c.History().Undo();
        QCOMPARE(p.plan->Color(), DefaultSheet.Color);
        QCOMPARE(p.plan->Width(), 1200);
    }

    void sizeFieldsTakeUpToFourDigits()
    {
        Project p;
        TSheetPrp w;
        w.Project = &p.c;
        w.ShowItem(p.plan);
        w.show();
        setField(w.ED_SheetWidth, QStringLiteral("0"));
        setField(w.ED_SheetHeight, QStringLiteral("99999"));
        QCOMPARE(w.ED_SheetHeight->text(), QStringLiteral("9999"));
        // The "x" is refused while typing, so the field keeps "0" and the commit has a number to
        // read.
        setField(w.ED_SheetWidth, QStringLiteral("0x"));
        QCOMPARE(w.ED_SheetWidth->text(), QStringLiteral("0"));
        w.Transfer(true);
        // Zero is written as it is; the commit sets no lower limit on the width.
        QCOMPARE(p.plan->Width(), 0);
        QCOMPARE(p.plan->Height(), 9999);
        QVERIFY(dialogs.messages().isEmpty());
    }

    void contentsListEveryNoteWithItsCaptionAndTextAndIcon()
    {
        Project p;
        TSheetPrp w;
        w.Project = &p.c;
        // Each entry is three empty paragraphs, the caption and then the note's text. Ideas and
        // Later have no text, so their captions stand alone.
        const QString expected = QStringLiteral("\n\n\nAlpha\nFirst note\n"
                                                "\n\n\nBeta\nSecond\nLines\n"
                                                "\n\n\nIdeas\n"
                                                "\n\n\nLater\n");
        // A position decides first: Alpha and Ideas both get the placed icon although one is a
        // plain note and the other stands for a sheet. Without a position the kind shows, Note for
        // Beta and Sheet for Later.
        const QList<int> icons { NavIcons::PlacedNote, NavIcons::Note, NavIcons::PlacedNote,
            NavIcons::Sheet };
        // Shown twice in a row: every note is listed once.
        for (int round = 0; round < 2; ++round) {
            w.ShowItem(p.plan);
            QCOMPARE(contentsText(w), expected);
            QCOMPARE(w.LV_Contents->count(), 4);
            for (int i = 0; i < 4; ++i) {
                QListWidgetItem *entry = w.LV_Contents->item(i);
                QCOMPARE(entry->data(TSheetNoteList::IconRole).toInt(), icons[i]);
                // Equal cache keys mean the entry shares the icon of the common list, with no need
                // to compare pixels.
                QCOMPARE(entry->icon().cacheKey(), NavIcons::Icons()[icons[i]].cacheKey());
            }
            QCOMPARE(w.LV_Contents->item(1)->text(), QStringLiteral("Beta"));
            QCOMPARE(TSheetNoteList::EntryNote(w.LV_Contents->item(2)), p.ideasNote);
        }
        // The note's formatting comes along; the caption after it starts plain.
        QTextCursor italic(w.RichViewEdit3->document()->findBlockByNumber(4));
        // A cursor reports the format of the character before it, so it goes to the end of the
        // block to read that of "note". Block 4 follows three empty ones and the caption.
        italic.movePosition(QTextCursor::EndOfBlock);
        QVERIFY(italic.charFormat().fontItalic());
        // Alpha fills blocks 0 to 4 and Beta's three empty blocks are 5 to 7, so its caption is
        // block 8.
        QTextCursor caption(w.RichViewEdit3->document()->findBlockByNumber(8));
        QCOMPARE(caption.block().text(), QStringLiteral("Beta"));
        caption.movePosition(QTextCursor::EndOfBlock);
        QVERIFY(!caption.charFormat().fontItalic());

        // A caption reads as written, whatever characters it holds.
        p.alpha->SetCaption("Caf\xe9 {x} \\");
        w.ShowItem(p.plan);
        // Braces and the backslash are control characters in RTF, so a caption put in without
        // escaping would lose them or upset what follows. The byte 0xe9 has to arrive as the
        // letter U+00E9.
        QCOMPARE(w.RichViewEdit3->document()->findBlockByNumber(3).text(),
            QString::fromUtf8("Caf\u00e9 {x} \\"));
        QCOMPARE(w.LV_Contents->item(0)->text(), QString::fromUtf8("Caf\u00e9 {x} \\"));

        // A sheet without positions: an empty list and an empty document.
        w.ShowItem(p.later);
        // "Later" has no notes, so this also checks that the entries of "Plan" are gone after the
        // change of sheet.
        QCOMPARE(w.LV_Contents->count(), 0);
        QVERIFY(w.RichViewEdit3->document()->isEmpty());
    }

    // Transfer(false) loads the fields without building the list again; filling the list belongs
    // to ShowItem. The list therefore still has its four entries after the project has changed.
    void aLaterLoadLeavesTheContentsAlone()
    {
        Project p;
        TSheetPrp w;
        w.Project = &p.c;
        w.ShowItem(p.plan);
        p.c.PlaceNote(p.beta, p.ideas, 5, 5);
        w.Transfer(false);
        QCOMPARE(w.LV_Contents->count(), 4);
    }

    void clipboardIsLeftAsItWas()
    {
        Project p;
        auto *mine = new QMimeData;
        mine->setText(QStringLiteral("the user's words"));
        mine->setHtml(QStringLiteral("<b>the user's words</b>"));
        // The clipboard takes ownership of the data, so the test must not delete it.
        QApplication::clipboard()->setMimeData(mine);
        const QStringList formats = QApplication::clipboard()->mimeData()->formats();
        TSheetPrp w;
        w.Project = &p.c;
        w.ShowItem(p.plan);
        QTemporaryDir dir;
        // Printing goes to a PDF file, so no printer is needed to run the whole print path.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("plan.pdf")));
        w.PrintTo(printer);
        const QMimeData *now = QApplication::clipboard()->mimeData();
        // The pointer is compared first: saving the clipboard and putting back an equal copy would
        // not pass.
        QCOMPARE(now, mine);
        QCOMPARE(now->text(), QStringLiteral("the user's words"));
        QCOMPARE(now->formats(), formats);
    }

    void printDocumentIsDescriptionThenContents()
    {
        Project p;
        TSheetPrp w;
        w.Project = &p.c;
        w.ShowItem(p.plan);
        QTextDocument print;
        w.BuildPrintDocument(print);
        // The contents follow the description's last line break directly, with no heading or page
        // mark in between.
        QCOMPARE(
            RichText::plainText(print), QStringLiteral("Plan of the week\n") + contentsText(w));
        // Without a description only the contents.
        p.c.Edits().SetSheetDescription(p.plan, "");
        // The description was changed in the project, and the window prints what it holds, so it
        // has to be shown again first.
        w.ShowItem(p.plan);
        // The same document is used a second time, so building must replace the earlier text and
        // not add to it.
        w.BuildPrintDocument(print);
        QCOMPARE(RichText::plainText(print), contentsText(w));
    }

    void printsWithTwentyMillimetreMarginsAndNoBackground()
    {
        // The tool is looked up early but needed late: the page layout is checked even where it is
        // missing.
        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        Project p;
        // Left and right aligned lines mark the text area's edges on the page.
        p.c.Edits().SetSheetDescription(
            p.plan, "{\\rtf1\\ansi\\fs40 \\ql WWWW\\par \\qr MMMM\\par}");
        TSheetPrp w;
        w.Project = &p.c;
        w.ShowItem(p.plan);
        // A coloured background in the contents pane must stay on the screen; the pixel checks
        // below would find it on paper.
        w.RichViewEdit3->setStyleSheet(QStringLiteral("background: #8080ff"));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("plan.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFileName(pdf);
        w.PrintTo(printer);
        const QMarginsF margins = printer.pageLayout().margins(QPageLayout::Millimeter);
        // The test sets only the page size, so these margins come from PrintTo.
        QCOMPARE(margins, QMarginsF(20, 20, 20, 20));
        QVERIFY(QFileInfo(pdf).size() > 0);
        if (pdftoppm.isEmpty())
            QSKIP("pdftoppm is not installed: the margins were checked in the page layout only");

        constexpr int dpi = 100;
        QProcess run;
        // Renders page one alone at 100 dots per inch; the last argument is a prefix to which the
        // tool adds the page number and ".png".
        run.start(pdftoppm,
            { QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QStringLiteral("1"),
                QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), pdf,
                dir.filePath(QStringLiteral("page")) });
        QVERIFY(run.waitForFinished(30000));
        QCOMPARE(run.exitCode(), 0);
        QImage page(dir.filePath(QStringLiteral("page-1.png")));
        QVERIFY(!page.isNull());
        // The ink's box: every pixel that is not white.
        int left = page.width(), right = -1, top = page.height(), bottom = -1;
        // The box starts inside out, so the first dark pixel sets all four edges. A grey value
        // under 200 counts as ink, which skips faint edges of letters but would catch the pane's
        // #8080ff, whose grey value is 147.
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 200) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        // No background anywhere: the corners of the text area are as white as the paper.
        const double mm = dpi / 25.4;
        // At 100 dots per inch a millimetre is about 3.94 pixels, so 20 mm round to 79 and the A4
        // width of 210 mm to 827.
        const int margin = qRound(20 * mm);
        QCOMPARE(page.width(), qRound(210 * mm));
        // The lower left and upper right corners are taken because the text leaves them free: the
        // first line is aligned left and the right-aligned one comes below it.
        QCOMPARE(page.pixel(margin + 2, page.height() - margin - 2), qRgb(255, 255, 255));
        QCOMPARE(page.pixel(page.width() - margin - 2, margin + 2), qRgb(255, 255, 255));
        // The glyphs sit just inside the margins (a W's foot reaches its box's edge).
        QVERIFY2(left >= margin - 1 && left <= margin + 3, qPrintable(QString::number(left)));
        // The last column is width - 1, so this is the number of blank columns right of the ink,
        // held to the same limits as the left side.
        QVERIFY2(page.width() - 1 - right >= margin - 1 && page.width() - 1 - right <= margin + 3,
            qPrintable(QString::number(page.width() - 1 - right)));
        // The top gets more room than the sides, since a line keeps some space above its capitals.
        QVERIFY2(top >= margin && top <= margin + 12, qPrintable(QString::number(top)));
        QVERIFY(bottom < page.height() - margin);
    }

    void noPrinterIsSaidInAMessage()
    {
        Project p;
        TSheetPrp w;
        w.Project = &p.c;
        w.ShowItem(p.plan);
        // The message depends on there being no default printer. The check stands before the
        // answer is queued, so a skipped run leaves nothing behind.
        if (!QPrinterInfo::defaultPrinter().isNull())
            QSKIP("a printer is installed here");
        dialogs.answer(DialogService::Answer::Ok);
        w.findChild<QAction *>(QStringLiteral("SheetPrint"))->trigger();
        // The expected text comes from the window class itself, so a change of wording needs no
        // change here.
        QCOMPARE(dialogs.messages(), QStringList { TSheetPrp::NoPrinterText() });
    }

    void doubleClickOpensANoteWindowOrTheAggregatedSheet()
    {
        Project p;
        TSheetPrp w;
        w.Project = &p.c;
        w.ShowItem(p.plan);
        std::vector<TNoteItem *> opened;
        // A note is recorded only if owner and project are the right ones, so a wrong argument
        // shows up as a missing entry. Returning nullptr means that no window is made.
        PropertyWindows::SetFactory(
            TItemRef::Kind::Note, [&](QWidget *owner, TContainer *project, TItemRef item) {
                if (owner == &w && project == &p.c)
                    opened.push_back(item.Note());
                return nullptr;
            });
        w.LV_Contents->item(1)->setSelected(true);
        // OpenSelected works on the selection, so the test selects entries and calls it without
        // needing mouse positions.
        w.OpenSelected();
        QCOMPARE(opened, std::vector<TNoteItem *> { p.beta });

        w.LV_Contents->clearSelection();
        // The later entry is selected first on purpose, to show that list order counts and not the
        // order of selecting.
        w.LV_Contents->item(3)->setSelected(true);
        w.LV_Contents->item(2)->setSelected(true);
        w.OpenSelected(); // the first selected in list order: "Ideas"
        // The new window is a child of the one that opened it and is destroyed with it, yet it has
        // to be a window in its own right.
        const auto windows = w.findChildren<TSheetPrp *>();
        QCOMPARE(windows.size(), 1);
        TSheetPrp *sheetWindow = windows.front();
        QVERIFY(sheetWindow->isWindow());
        QVERIFY(sheetWindow->isVisible());
        QVERIFY(sheetWindow->windowFlags().testFlag(Qt::WindowMinMaxButtonsHint));
        QCOMPARE(sheetWindow->geometry().topLeft(), QPoint(0, 71));
        QCOMPARE(sheetWindow->Sheet(), p.ideas);
        QCOMPARE(sheetWindow->Project, &p.c);
        // The one entry is the note "Plan", which the project places on "Ideas".
        QCOMPARE(sheetWindow->LV_Contents->count(), 1);
        // Opening a sheet does not go through the factory for notes, so the count from before is
        // unchanged.
        QCOMPARE(opened.size(), size_t(1));
        sheetWindow->Closing = true; // nothing to commit when the test's window goes
    }

    void vanishedSheetClosesTheWindowWithoutWriting()
    {
        Project p;
        TSheetPrp w;
        w.Project = &p.c;
        w.ShowItem(p.ideas);
        w.show();
        // The window still shows the sheet when it is deleted. The commit has to notice this
        // before it writes, and then close without a sync.
        p.c.Edits().Delete(p.ideas);
        w.Transfer(true);
        QVERIFY(w.Closing);
        QVERIFY(!w.isVisible());
        QCOMPARE(host.syncs, 0);
    }

    void withoutAProjectTheEditsStillGoThroughTheGivenHistory()
    {
        Project p;
        TSheetPrp w;
        // Project stays unset here; EditProject alone is enough for the commit to be recorded as a
        // step that can be undone.
        w.EditProject = &p.c; // the drawing window's own sheet window
        w.ShowItem(p.plan);
        w.ED_Caption->setText(QStringLiteral("Week"));
        w.Transfer(true);
        QCOMPARE(p.plan->Caption(), std::string("Week"));
        QCOMPARE(p.c.History().Count(), size_t(1));
        p.c.History().Undo();
        QCOMPARE(p.plan->Caption(), std::string("Plan"));
    }

    void helpJumpTimestampAndClosing()
    {
        Project p;
        RecordingShellService shell;
        ShellService::setInstance(&shell);
        TSheetPrp w;
        w.Project = &p.c;
        w.ShowItem(p.plan);
        w.show();
        w.findChild<QAction *>(QStringLiteral("SheetHelp"))->trigger();
        // The recording service is a local object, so it is taken out again as soon as the help
        // action has run.
        ShellService::setInstance(nullptr);
        QCOMPARE(shell.calls().size(), size_t(1));
        QCOMPARE(shell.calls()[0].target,
            Help::pageUrl(QStringLiteral("html/edit_options.htm")).toString());

        // The timestamp goes into the description at the caret: date, a blank, the time.
        const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
        // A fixed clock makes the stamp predictable. The empty function set after the trigger
        // takes the fixed clock out again, so later tests are not affected.
        RichEdit::setClock([when] { return when; });
        // The Formatting bar's button acts on the description once it had the focus.
        TrvActionsResource::instance().setCurrentEditor(w.RichViewEdit2);
        // The first action of this bar is "Add Timestamp", as the test of the controls checks.
        w.findChild<QToolBar *>(QStringLiteral("Formatting"))->actions().constFirst()->trigger();
        RichEdit::setClock({});
        const QLocale locale;
        // The expected stamp is built with the default locale, so the test holds under any
        // language setting.
        const QString stamp = locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')
            + locale.toString(when.time(), QLocale::LongFormat);
        QVERIFY(w.RichViewEdit2->toPlainText().startsWith(stamp));

        emit w.RichViewEdit2->jumpToLabelRequested();
        // focusWidget() gives the control that has or would get the focus inside this window, so
        // the answer does not depend on the window being active.
        QCOMPARE(w.focusWidget(), w.ED_Caption);

        // Closing the window commits what it shows.
        w.ED_Caption->setText(QStringLiteral("Week"));
        w.close();
        QCOMPARE(p.plan->Caption(), std::string("Week"));
        // The stamp was inserted but not committed before, so finding it in the sheet shows that
        // closing writes the description as well as the caption.
        QVERIFY(RichText::toPlainText(p.plan->Description()).startsWith(stamp));
    }

    void leavingAFieldCommits()
    {
        Project p;
        TSheetPrp w;
        w.Project = &p.c;
        w.ShowItem(p.plan);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        // Focus events reach the fields only in an active window, so without this wait the commits
        // checked below might not happen.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.ED_SheetWidth->setFocus();
        setField(w.ED_SheetWidth, QStringLiteral("333"));
        // Typing alone writes nothing; the value is still the old one until the focus moves on.
        QCOMPARE(p.plan->Width(), 1200);
        w.RichViewEdit2->setFocus();
        QCOMPARE(p.plan->Width(), 333);
        QTest::keyClicks(w.RichViewEdit2, QStringLiteral("more "));
        // Leaving the description commits it too. The new words are at its start because loading
        // put the caret there.
        w.ED_SheetHeight->setFocus();
        QVERIFY(RichText::toPlainText(p.plan->Description()).startsWith(QLatin1String("more ")));
        // Two fields were left with changes, and each made its own step.
        QCOMPARE(p.c.History().Count(), size_t(2));
        // While closing for a vanished sheet nothing is committed.
        w.Closing = true;
        // The field is changed and left like the others before, but with Closing set the height
        // stays 800.
        setField(w.ED_SheetHeight, QStringLiteral("5"));
        w.RichViewEdit2->setFocus();
        QCOMPARE(p.plan->Height(), 800);
    }

    void theShownWindowSizesItsPanesAndKeepsTheContentsTall()
    {
        Project p;
        TSheetPrp w;
        w.Project = &p.c;
        w.ShowItem(p.plan);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QList<int> sizes = w.Splitter2->sizes();
        QCOMPARE(sizes[2], 100);
        // The description gets a third of what the 100 pixels of the lowest pane leave, rounded
        // down: a window 483 high gives 383 / 3 = 127.
        QCOMPARE(w.RichViewEdit2->viewport()->height(), (w.height() - 100) / 3);
        // The list's splitter dragged up close to the description: the contents stay tall.
        w.resize(881, 700);
        // The resize has to be worked off first, or the sizes read next would still be those of
        // the smaller window.
        QApplication::processEvents();
        sizes = w.Splitter2->sizes();
        const int total = sizes[0] + sizes[1] + sizes[2];
        // The three sizes add up to the old total, so the splitter does not have to scale them and
        // the middle pane really starts at 60.
        w.Splitter2->setSizes({ sizes[0], 60, total - sizes[0] - 60 });
        // setSizes does not send the signal that a drag by hand would, so it is sent here: handle
        // 2 at the position below the first pane and the 60 pixels.
        emit w.Splitter2->splitterMoved(sizes[0] + 60, 2);
        sizes = w.Splitter2->sizes();
        QVERIFY2(
            sizes[1] + w.Splitter2->handleWidth() >= 210, qPrintable(QString::number(sizes[1])));
    }

    void screenshot()
    {
        // A picture is made only when this variable names a file for it; other runs skip the test.
        const QByteArray target = qgetenv("BRIX_SHEETPRP_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("BRIX_SHEETPRP_SCREENSHOT is not set");
        Project p;
        p.c.Edits().SetSheetColor(p.plan, 0xc0ffc0);
        TSheetPrp w;
        w.Project = &p.c;
        w.ShowItem(p.plan);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // A short wait lets the window finish painting before it is grabbed.
        QTest::qWait(300);
        QVERIFY(w.grab().save(QString::fromLocal8Bit(target)));
        // With Closing set, the window goes away without committing anything to the project.
        w.Closing = true;
    }
};

QTEST_MAIN(TestSheetProp)
#include "tst_sheetprop.moc"
