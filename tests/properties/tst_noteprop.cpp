/*
 * Drives the note window TNotePrp through its widgets, actions and methods, and compares what it
 * shows with what reaches the model and its undo history. Tests that need notes build a Project of
 * their own, hand its container to the window with SetProject and then choose a note with
 * ShowItem; the other window calls follow that order. A reply to a dialog is queued before the
 * action that opens the dialog, because the window asks for it while the action runs. The property
 * host, the hooks and the store delay are static and so outlive a single test, which is why they
 * are set and reset around the tests.
 */
#include "FakePropertyHost.h"
#include "PropertyTestServices.h"
#include "QuietPlatform.h"
#include "ShowsAgain.h"

#include "model/AttachItem.h"
#include "model/Container.h"
#include "model/EditHistory.h"
#include "model/LinkItem.h"
#include "model/NoteItem.h"
#include "model/PosItem.h"
#include "model/RelationItem.h"
#include "model/SheetItem.h"
#include "platform/DialogService.h"
#include "platform/Help.h"
#include "platform/Settings.h"
#include "platform/ShellService.h"
#include "properties/NoteProp.h"
#include "widgets/RichEdit.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextTable>

using namespace Qt::StringLiterals;

namespace {

/** Three sheets, notes "Alpha", "Beta" and two named "Twin", links from Alpha to Twin. */
struct Project
{
    // The item pointers below come from this container. Tests declare the project before the
    // window, so the window is destroyed first, while its container still exists.
    TContainer c;
    TSheetItem *plan, *ideas, *later;
    // The twins share a caption on purpose: a search by caption cannot tell them apart except by
    // their order. Only twin1 is placed and linked; twin2 is merely created later.
    TNoteItem *alpha, *beta, *twin1, *twin2;

    // Takes a folder without a trailing slash, because one is added here: "/x" becomes "/x/".
    // Tests that load pictures pass a temporary folder, since the copies land in the project's
    // folder.
    explicit Project(const QString &folder = QString())
    {
        c.Folder = folder.isEmpty() ? std::string("/tmp/") : folder.toStdString() + "/";
        // One record is reused for the three sheets, so they differ only in their captions. Their
        // creation order gives the order Plan, Ideas, Later that the list tests expect.
        TSheet sheet = DefaultSheet;
        sheet.Caption = "Plan";
        plan = c.NewSheet(sheet);
        sheet.Caption = "Ideas";
        ideas = c.NewSheet(sheet);
        sheet.Caption = "Later";
        later = c.NewSheet(sheet);
        TNote note = DefaultNote;
        note.Caption = "Alpha";
        alpha = c.NewNote(note);
        note.Caption = "Beta";
        beta = c.NewNote(note);
        note.Caption = "Twin";
        twin1 = c.NewNote(note);
        twin2 = c.NewNote(note);
        TRelation relation = DefaultRelation;
        relation.Caption = "leads to";
        TRelationItem *r = c.NewRelation(relation);
        c.PlaceNote(alpha, plan, 10, 10);
        c.PlaceNote(twin1, plan, 100, 10);
        c.CreateLink(alpha, twin1, plan, r);
        c.PlaceNote(beta, plan, 10, 100);
        // With this second link Alpha has one outgoing link (to Twin) and one incoming link (from
        // Beta), so both link lists of its window have a row to check.
        c.CreateLink(beta, alpha, plan, r);
        // Building the project must not count as editing. Emptying the history lets the tests
        // compare step counts with exact numbers, such as 0 after loading and 1 after a commit.
        c.History().Clear();
        c.History().MarkSaved();
    }
};

// Returns the texts in display order, so comparing the result with a list checks the order of the
// entries as well as their presence.
QStringList entries(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Sets the selection to exactly the named entries: rows not named are deselected, so nothing is
// left over from an earlier selection. A name the list does not hold is ignored without an error.
void selectAll(QListWidget *list, const QStringList &names)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(names.contains(list->item(i)->text()));
}

} // namespace

// Qt Test runs each private slot as a test, with init() before it and cleanup() after it. A slot
// whose name ends in _data fills the table for its namesake, which then runs once for each row.
class TestNoteProp : public QObject, private PropertyTestServices
{
    Q_OBJECT

    FakePropertyHost host;

private slots:
    void initTestCase()
    {
        quietOffscreenPlatform();
        installServices();
        // With no delay a store falls due as soon as the event loop runs. Tests either wait for it
        // with QTRY_VERIFY(!w.TextPending()) or force it with StorePendingText().
        TNotePrp::StoreDelayMs = 0;
    }
    void cleanupTestCase() { removeServices(); }
    // Resets the sync counter and empties the dialog and shell records, so counts such as
    // dialogs.shown().size() start from zero in each test and in each data row.
    void init()
    {
        TPropertyFrm::SetHost(&host);
        host.syncs = 0;
        dialogs.clear();
        shell.clear();
    }
    // Checks the dialogs in both directions: none may have gone without an answer, and no queued
    // answer may be left over. A leftover answer means that the window did not ask where the test
    // expected it to.
    void cleanup()
    {
        QCOMPARE(dialogs.unanswered(), 0);
        QVERIFY(dialogs.allAnswersUsed());
        TPropertyFrm::SetHost(nullptr);
        // Tests install lambdas here that capture their own local variables by reference, such as
        // refreshes and opened. The hooks are static, so one left in place could be called after
        // those locals are gone.
        TNotePrp::SetAttachmentWindowOpener({});
        TNotePrp::SetRefreshNavigators({});
        TNotePrp::SetSheetNamer({});
    }

    void loadFillsEveryPage()
    {
        Project p;
        TNotePrp w;
        w.SetProject(&p.c);
        w.ShowItem(p.alpha);
        QCOMPARE(w.ED_Caption->text(), QStringLiteral("Alpha"));
        // The window is not shown in this test, so isVisible() would be false for all its
        // children. isVisibleTo() asks whether the field would appear if the window were shown.
        QVERIFY(w.ED_Caption->isVisibleTo(&w));
        // The columns are the note at the other end, the relation, the note shown and the sheet
        // that holds the link. Column 2 therefore reads "Alpha" for Alpha's own outgoing link.
        QCOMPARE(w.LV_LinksTo->topLevelItemCount(), 1);
        QCOMPARE(w.LV_LinksTo->topLevelItem(0)->text(0), QStringLiteral("Twin"));
        QCOMPARE(w.LV_LinksTo->topLevelItem(0)->text(1), QStringLiteral("leads to"));
        QCOMPARE(w.LV_LinksTo->topLevelItem(0)->text(2), QStringLiteral("Alpha"));
        QCOMPARE(w.LV_LinksTo->topLevelItem(0)->text(3), QStringLiteral("Plan"));
        QCOMPARE(w.LV_LinksFrom->topLevelItem(0)->text(0), QStringLiteral("Beta"));
        QCOMPARE(w.LV_LinksFrom->headerItem()->text(0), QStringLiteral("From"));
        QCOMPARE(w.LV_LinksTo->toolTip(), QStringLiteral("Double click 'To' to jump"));
        QCOMPARE(entries(w.lst_presentinsheets), QStringList { u"Plan"_s });
        // Sheets the note has no position on, in the order they were created. Sorting by name is
        // off until its button is clicked.
        QCOMPARE(entries(w.lst_availablesheets), (QStringList { u"Ideas"_s, u"Later"_s }));
        QCOMPARE(w.PN_NoteColor->Color(), QColor(255, 255, 0)); // the default yellow
        QVERIFY(!w.BT_ClearImage->isEnabled());
        QVERIFY(!w.BT_Stretch->isEnabled());
        QVERIFY(!w.BT_ClearLogo->isEnabled());
        // Loading is not an edit.
        QCOMPARE(p.c.History().Count(), size_t(0));
        // Filling the editor changes its document too. Were that taken for typing, merely opening
        // a note would rewrite its text.
        QVERIFY(!w.TextPending());
    }

    void colourReachesTheNoteOnlyThroughThePropertiesPage()
    {
        Project p;
        TNotePrp w;
        w.SetProject(&p.c);
        w.ShowItem(p.alpha);
        w.PC_Note->setCurrentWidget(w.TS_NoteProp);
        dialogs.colorReply(QColor(255, 0, 0));
        QTest::mouseClick(w.PN_NoteColor, Qt::LeftButton);
        // The chooser does not open during the click itself, since the window first has to know
        // whether a second click follows. The check therefore polls until the swatch changes.
        QTRY_COMPARE(w.PN_NoteColor->Color(), QColor(255, 0, 0));
        // Still the default yellow: 65535 is 0x00FFFF, which in blue, green, red order is blue 00,
        // green FF, red FF.
        QCOMPARE(p.alpha->Color(), 65535); // shown, not stored
        // Switching to the Memo page commits for the Memo page: the colour stays unstored.
        w.PC_Note->setCurrentWidget(w.TS_Memo);
        QCOMPARE(p.alpha->Color(), 65535);
        // Back on the Properties page a commit stores it (Windows order: blue green red).
        w.PC_Note->setCurrentWidget(w.TS_NoteProp);
        QCOMPARE(p.alpha->Color(), 0x0000FF);
        QCOMPARE(QString::fromStdString(p.c.History().UndoText()),
            QStringLiteral("Change Note \"Alpha\""));

        // A double-click stores at once, whichever page is shown.
        w.PC_Note->setCurrentWidget(w.TabSheet1);
        dialogs.colorReply(QColor(0, 0, 255));
        // The argument stands for the double-click: true stores the chosen colour at once, while
        // false only puts it in the swatch. Pure blue is stored as 0xFF0000, since blue is the
        // high byte.
        w.ChooseColor(true);
        QCOMPARE(p.alpha->Color(), 0xFF0000);
        QVERIFY(host.syncs > 0);

        // A user's double-click on the swatch: one chooser, whose colour is stored at once.
        w.PC_Note->setCurrentWidget(w.TS_NoteProp);
        w.show();
        dialogs.colorReply(QColor(0, 255, 0));
        QTest::mouseClick(w.PN_NoteColor, Qt::LeftButton);
        QTest::mouseDClick(w.PN_NoteColor, Qt::LeftButton);
        QCOMPARE(p.alpha->Color(), 0x00FF00);
        // Waits longer than the double-click interval, so that a chooser still pending from the
        // first click would have opened by now. The three dialogs are those for red, blue and
        // green.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QCOMPARE(dialogs.shown().size(), size_t(3)); // no chooser for the first click
    }

    // A commit changes the caption and the colour, and the navigator shows the note again after a
    // change. If that reloaded the controls from the model halfway, the value not yet stored would
    // be replaced by the old one and lost.
    void aCommitKeepsWhatTheControlsShowWhileThePageIsShownAgain()
    {
        Project p;
        TNotePrp w;
        w.SetProject(&p.c);
        ShowsAgain navigator(p.c, [&w] { w.ShowItem(w.Note()); });
        w.ShowItem(p.alpha);
        w.PC_Note->setCurrentWidget(w.TS_NoteProp);
        w.ED_Caption->setText(QStringLiteral("Alpha 2"));
        dialogs.colorReply(QColor(255, 0, 0));
        // Only the swatch changes here. Like the caption typed above, the colour waits for the
        // Transfer(true) below to store it.
        w.ChooseColor(false);
        w.Transfer(true);
        QVERIFY(navigator.shown > 0);
        QCOMPARE(p.alpha->Caption(), std::string("Alpha 2"));
        QCOMPARE(p.alpha->Color(), 0x0000FF);
        // Caption and colour together make one step, so a single undo takes back the whole commit.
        QCOMPARE(p.c.History().Count(), size_t(1));
    }

    void captionCommitRenamesOnFocusLossAndPageSwitch()
    {
        Project p;
        TNotePrp w;
        w.SetProject(&p.c);
        w.ShowItem(p.alpha);
        w.ED_Caption->setText(QStringLiteral("Alpha 2"));
        // Leaving the page is what commits the caption; setting the text of the field does not
        // rename the note by itself.
        w.PC_Note->setCurrentWidget(w.TabSheet1);
        QCOMPARE(p.alpha->Caption(), std::string("Alpha 2"));
        p.c.History().Undo();
        QCOMPARE(p.alpha->Caption(), std::string("Alpha"));
    }

    void firstKeystrokeStoresAWholeRtfDocument()
    {
        Project p;
        TNotePrp w;
        w.SetProject(&p.c);
        w.ShowItem(p.beta);
        // Beta starts without any text, so the header and the closing brace checked below must
        // come from the store and not from a document that was loaded.
        QVERIFY(p.beta->Text().empty());
        w.show();
        w.RichViewEdit1->setFocus();
        QTest::keyClick(w.RichViewEdit1, Qt::Key_H);
        QTRY_VERIFY(!w.TextPending());
        const std::string text = p.beta->Text().Str();
        // rfind with position 0 can match only at the very start, which makes it a starts-with
        // test. The last character must be the closing brace, so nothing may follow the document,
        // not even a line break.
        QVERIFY(text.rfind("{\\rtf1", 0) == 0);
        QCOMPARE(text.back(), '}');
        // Key_H is sent without Shift, and the check accepts the letter in either case.
        QVERIFY(text.find('H') != std::string::npos || text.find('h') != std::string::npos);
        QCOMPARE(QString::fromStdString(p.c.History().UndoText()),
            QStringLiteral("Edit Text of Note \"Beta\""));
    }

    void oneTextSessionIsOneStepUndoneToTheSavedBytes()
    {
        Project p;
        const std::string saved = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Old text\\par}";
        p.alpha->SetText(saved);
        // Whatever setting the text may have recorded is dropped, so the count of 1 below belongs
        // to the typing alone.
        p.c.History().Clear();
        TNotePrp w;
        w.SetProject(&p.c);
        w.ShowItem(p.alpha);
        w.show();
        w.RichViewEdit1->setFocus();
        w.RichViewEdit1->moveCursor(QTextCursor::End);
        QTest::keyClicks(w.RichViewEdit1, QStringLiteral("abc"));
        // Forces a first store in the middle of the session; the second comes with
        // StorePendingText() after "def". Both must end up in the same step, or undo would stop
        // halfway at "abc".
        QTRY_VERIFY(!w.TextPending());
        QTest::keyClicks(w.RichViewEdit1, QStringLiteral("def"));
        w.StorePendingText();
        QVERIFY(p.alpha->Text().Str() != saved);
        QCOMPARE(p.c.History().Count(), size_t(1));
        p.c.History().Undo();
        // Compares bytes, not appearance: undo must bring back the RTF as it was read. The same
        // words written anew by the editor would fail here.
        QCOMPARE(p.alpha->Text().Str(), saved);
        // Once the undo is over the window shows the restored text and stores nothing over it.
        QTRY_VERIFY(!w.RichViewEdit1->toPlainText().contains(QStringLiteral("abc")));
        QVERIFY(w.RichViewEdit1->toPlainText().contains(QStringLiteral("Old text")));
        QVERIFY(!w.TextPending());

        // Moving to another note starts a step of its own.
        w.ShowItem(p.beta);
        QTest::keyClicks(w.RichViewEdit1, QStringLiteral("x"));
        w.StorePendingText();
        w.ShowItem(p.alpha);
        QTest::keyClicks(w.RichViewEdit1, QStringLiteral("y"));
        w.StorePendingText();
        // The undo above took the index back to 0. Typing in Beta makes it 1 and typing in Alpha
        // makes it 2. Had the typing been joined across notes, it would be 1.
        QCOMPARE(p.c.History().Index(), size_t(2));
    }

    void shownAgainAfterItsTextWasStoredTheTypingGoesOnWhereItWas()
    {
        // The navigator shows its page's note again after every change, its own text stores too.
        Project p;
        p.alpha->SetText("{\\rtf1\\ansi First line\\par Second line\\par}");
        QWidget panel;
        // The panel is the parent and deletes the page with itself, so the page has no delete of
        // its own.
        auto *page = new TNotePrp(&panel);
        page->SetProject(&p.c);
        page->ShowItem(p.alpha);
        panel.show();
        page->RichViewEdit1->setFocus();
        page->RichViewEdit1->moveCursor(QTextCursor::End);
        QTest::keyClicks(page->RichViewEdit1, QStringLiteral("abc"));
        page->StorePendingText();
        // The note already holds the text the editor shows, so showing it again must leave the
        // document and the cursor alone. After a reload the "d" would not land behind "abc".
        page->ShowItem(p.alpha);
        QTest::keyClicks(page->RichViewEdit1, QStringLiteral("d"));
        page->StorePendingText();
        QVERIFY2(page->RichViewEdit1->toPlainText().endsWith(QStringLiteral("abcd")),
            qPrintable(page->RichViewEdit1->toPlainText()));
        // A text changed elsewhere is shown.
        p.c.Edits().SetNoteText(p.alpha, "{\\rtf1\\ansi Other words\\par}");
        page->ShowItem(p.alpha);
        // The closing \par can leave an empty paragraph at the end, which trimmed() removes before
        // the comparison.
        QCOMPARE(page->RichViewEdit1->toPlainText().trimmed(), QStringLiteral("Other words"));
        // Another note with the same text is that note's own document.
        p.c.Edits().SetNoteText(p.beta, p.alpha->Text().Str());
        // The flag serves as a marker. Both notes now have equal text, so a window that compared
        // only texts would keep Alpha's document and the flag with it. A cleared flag shows that
        // Beta was loaded.
        page->RichViewEdit1->document()->setModified(true);
        page->ShowItem(p.beta);
        QVERIFY(!page->RichViewEdit1->document()->isModified());
    }

    void logoCellRules()
    {
        QTemporaryDir dir;
        Project p(dir.path());
        QImage logo(16, 16, QImage::Format_RGB32);
        logo.fill(Qt::red);
        // The source lies in a subfolder so that the copy the window makes in the project's folder
        // has a different path and can be told from the original.
        const QString source = dir.filePath(QStringLiteral("src/logo.png"));
        QDir().mkpath(dir.filePath(QStringLiteral("src")));
        QVERIFY(logo.save(source, "PNG"));
        // Starts from a cell other than 8, so that the check after loading shows that the cell was
        // really set.
        p.alpha->SetLogoCell(3);
        TNotePrp w;
        w.SetProject(&p.c);
        w.ShowItem(p.alpha);
        dialogs.reply(source);
        w.LoadLogo();
        QCOMPARE(dialogs.shown().back().file.filter, QStringLiteral("Bitmaps (*.bmp)|*.bmp"));
        QCOMPARE(dialogs.shown().back().file.defaultExtension, QString()); // none for the logo
        QCOMPARE(p.alpha->LogoCell(), 8); // whatever cell the note had
        QCOMPARE(
            QString::fromStdString(p.alpha->LogoFile()), dir.filePath(QStringLiteral("logo.png")));
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("logo.png"))));
        QVERIFY(!w.IM_Logo->isHidden());
        // The logo is placed by taking over the position of the widget for its cell, so the two
        // must share one coordinate system. The drag below relies on the same rule for cell 4.
        QCOMPARE(w.IM_Logo->pos(), w.pos[8]->pos());
        QVERIFY(w.BT_ClearLogo->isEnabled());

        // A drag across three cells leaves the last one passed, though it is cancelled.
        const size_t before = p.c.History().Count();
        w.LogoDragStart();
        QVERIFY(w.LogoDragging);
        w.LogoDragPass(0);
        w.LogoDragPass(1);
        w.LogoDragPass(4);
        w.LogoDragEnd();
        QVERIFY(!w.LogoDragging);
        QCOMPARE(p.alpha->LogoCell(), 4);
        QCOMPARE(w.IM_Logo->pos(), w.pos[4]->pos());
        QCOMPARE(p.c.History().Count(), before + 1); // the drag is one step
        // Passing a cell with no drag going on changes nothing.
        w.LogoDragPass(2);
        QCOMPARE(p.alpha->LogoCell(), 4);

        // Clearing asks first; No keeps the logo.
        dialogs.answer(DialogService::Answer::No);
        w.ClearLogo();
        QVERIFY(!p.alpha->LogoFile().empty());
        dialogs.answer(DialogService::Answer::Yes);
        w.ClearLogo();
        QVERIFY(p.alpha->LogoFile().empty());
        QCOMPARE(dialogs.messages().last(), QStringLiteral("Are you sure ?"));
        QCOMPARE(dialogs.shown().back().title, QStringLiteral("Clear Logo"));
        QVERIFY(w.IM_Logo->isHidden());
        QVERIFY(!w.BT_ClearLogo->isEnabled());
    }

    // Pictures are recognised by their content. The file filter offers only *.bmp, so a file of
    // another format can arrive under that extension and must still load.
    void pictureOfAnyFormatLoadsWhateverItsName()
    {
        QTemporaryDir dir;
        Project p(dir.path());
        QImage img(30, 20, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QDir().mkpath(dir.filePath(QStringLiteral("in")));
        const QString source = dir.filePath(QStringLiteral("in/photo.bmp"));
        QVERIFY(img.save(source, "PNG")); // a PNG under a bitmap's name
        TNotePrp w;
        w.SetProject(&p.c);
        w.ShowItem(p.alpha);
        dialogs.reply(source);
        w.LoadImage();
        QCOMPARE(dialogs.shown().back().file.filter, QStringLiteral("Bitmaps (*.bmp)|*.bmp"));
        QCOMPARE(dialogs.shown().back().file.defaultExtension, QStringLiteral("bmp"));
        // The dialog starts in the project's folder, with the slash that Project adds to the path
        // it is given.
        QCOMPARE(dialogs.shown().back().file.initialFolder, dir.path() + u"/"_s);
        QCOMPARE(QString::fromStdString(p.alpha->PictureFile()),
            dir.filePath(QStringLiteral("photo.bmp")));
        QVERIFY(!w.IM_Picture->isHidden());
        QVERIFY(w.BT_ClearImage->isEnabled());
        QVERIFY(w.BT_Stretch->isEnabled());
        w.BT_Stretch->click();
        // The caption names what the next click will do: once the picture is stretched, the button
        // offers the original size.
        QCOMPARE(w.BT_Stretch->text(), QStringLiteral("&Original Image"));
        // Clearing asks under its own title; No keeps the picture.
        dialogs.answer(DialogService::Answer::No);
        w.ClearImage();
        QCOMPARE(dialogs.shown().back().title, QStringLiteral("Clear Image"));
        QVERIFY(!p.alpha->PictureFile().empty());
        dialogs.answer(DialogService::Answer::Yes);
        w.ClearImage();
        QVERIFY(p.alpha->PictureFile().empty());
        QVERIFY(w.IM_Picture->isHidden());
        // Clearing is an undoable step: undo restores the file name in the note, and ShowItem then
        // brings the window in line with it.
        p.c.History().Undo();
        QVERIFY(!p.alpha->PictureFile().empty());
        w.ShowItem(p.alpha);
        // A picture file gone from disk hides the display but keeps the name.
        QFile::remove(dir.filePath(QStringLiteral("photo.bmp")));
        w.ShowItem(p.alpha);
        QVERIFY(w.IM_Picture->isHidden());
        QVERIFY(!p.alpha->PictureFile().empty());
    }

    void sheetMovesCreateAndDeletePositionsLastToFirst()
    {
        Project p;
        TNotePrp w;
        w.SetProject(&p.c);
        int refreshes = 0;
        // Counts the requests to refresh the navigators. Each move below must make one request,
        // however many sheets it moves.
        TNotePrp::SetRefreshNavigators([&] { ++refreshes; });
        w.ShowItem(p.beta);
        // An unplaced position counts as present.
        p.c.PutNoteOnSheet(p.beta, p.later);
        w.ShowItem(p.beta);
        QCOMPARE(entries(w.lst_presentinsheets), (QStringList { u"Plan"_s, u"Later"_s }));
        QCOMPARE(entries(w.lst_availablesheets), QStringList { u"Ideas"_s });

        // These become the sheets with index 3 and 4, after Plan, Ideas and Later; the loop
        // further down fetches them by those numbers.
        TSheet s = DefaultSheet;
        s.Caption = "Zeta";
        p.c.NewSheet(s);
        s.Caption = "Eta";
        p.c.NewSheet(s);
        w.ShowItem(p.beta);
        QCOMPARE(entries(w.lst_availablesheets), (QStringList { u"Ideas"_s, u"Zeta"_s, u"Eta"_s }));
        selectAll(w.lst_availablesheets, { u"Ideas"_s, u"Zeta"_s, u"Eta"_s });
        const size_t steps = p.c.History().Count();
        // The selection is Ideas, Zeta, Eta. It is worked through from the end and each entry is
        // appended, so Eta comes first, then Zeta, then Ideas. Going backwards means that removing
        // a row does not shift the rows still to be handled.
        w.MoveToPresent();
        QCOMPARE(entries(w.lst_presentinsheets),
            (QStringList { u"Plan"_s, u"Later"_s, u"Eta"_s, u"Zeta"_s, u"Ideas"_s })); // reversed
        QVERIFY(w.lst_availablesheets->count() == 0);
        QCOMPARE(p.c.History().Count(), steps + 1);
        for (TSheetItem *sheet : { p.ideas, p.c.Sheet(3), p.c.Sheet(4) }) {
            TPosItem *position = p.c.PositionOf(p.beta, sheet);
            QVERIFY(position);
            // Moving a sheet to the present list gives the note a position there but does not
            // place it on the sheet; the position exists while IsPlacedOn() stays false.
            QVERIFY(!p.beta->IsPlacedOn(sheet));
        }
        QCOMPARE(refreshes, 1);

        // Double-clicking the present list takes the selected sheets off.
        selectAll(w.lst_presentinsheets, { u"Plan"_s, u"Ideas"_s });
        host.syncs = 0;
        w.MoveToAvailable();
        QVERIFY(!p.c.PositionOf(p.beta, p.plan));
        QVERIFY(!p.c.PositionOf(p.beta, p.ideas));
        // The same order from last to first: Ideas stood at the end of the present list and Plan
        // at its start, so Ideas arrives before Plan.
        QCOMPARE(entries(w.lst_availablesheets), (QStringList { u"Ideas"_s, u"Plan"_s }));
        QCOMPARE(refreshes, 2);
        QCOMPARE(host.syncs, 1);
        // One undo puts both positions back.
        p.c.History().Undo();
        QVERIFY(p.c.PositionOf(p.beta, p.plan));
        QVERIFY(p.c.PositionOf(p.beta, p.ideas));

        // A position deleted elsewhere meanwhile: the entry moves, nothing more is deleted.
        w.ShowItem(p.beta);
        // Nothing shows the note again in this test, so the list still offers "Later" although its
        // position is gone. The move must cope with finding no position.
        p.c.Edits().Delete(p.c.PositionOf(p.beta, p.later));
        selectAll(w.lst_presentinsheets, { u"Later"_s });
        w.MoveToAvailable();
        QVERIFY(entries(w.lst_availablesheets).contains(QStringLiteral("Later")));
    }

    void doubleClickMovesASheetToTheOtherList()
    {
        Project p;
        TNotePrp w;
        w.SetProject(&p.c);
        ShowsAgain navigator(p.c, [&w] { w.ShowItem(w.Note()); });
        w.ShowItem(p.beta);
        w.PC_Note->setCurrentWidget(w.TabSheet1);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Sends the events to the viewport, which is the widget that receives mouse input in a
        // list, at the centre of the entry. A plain click goes first, as with a real mouse. A
        // failed QVERIFY leaves only this lambda, so the checks after each call matter too.
        auto doubleClick = [](QListWidget *list, const QString &text) {
            QListWidgetItem *entry = list->findItems(text, Qt::MatchExactly).value(0);
            QVERIFY(entry);
            const QPoint at = list->visualItemRect(entry).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        };
        doubleClick(w.lst_availablesheets, u"Later"_s);
        QVERIFY(p.c.PositionOf(p.beta, p.later));
        QCOMPARE(entries(w.lst_presentinsheets), (QStringList { u"Plan"_s, u"Later"_s }));
        QCOMPARE(entries(w.lst_availablesheets), QStringList { u"Ideas"_s });
        doubleClick(w.lst_presentinsheets, u"Plan"_s);
        QVERIFY(!p.c.PositionOf(p.beta, p.plan));
        // Appending alone would give Ideas, Plan. The navigator has shown the note again after the
        // change, and loading lists the sheets in project order, so Plan comes first.
        QCOMPARE(entries(w.lst_availablesheets), (QStringList { u"Plan"_s, u"Ideas"_s }));
        QCOMPARE(entries(w.lst_presentinsheets), QStringList { u"Later"_s });
        QVERIFY(navigator.shown >= 2);
    }

    void sortKeepsNewSheetsInAlphabeticalPlace()
    {
        Project p;
        TNotePrp w;
        w.SetProject(&p.c);
        w.ShowItem(p.beta);
        w.BT_SortAvailable->click();
        // The hook supplies the name that the user would otherwise be asked for, so the button can
        // be tested without a dialog.
        TNotePrp::SetSheetNamer([](QWidget *) { return std::string("Apple"); });
        w.BT_NewSheet->click();
        QCOMPARE(
            entries(w.lst_availablesheets), (QStringList { u"Apple"_s, u"Ideas"_s, u"Later"_s }));
        // Sorting affects only the list. In the project the new sheet is added at the end, at
        // index 3, although the list shows it first.
        QCOMPARE(p.c.Sheet(3)->Caption(), std::string("Apple"));
        QCOMPARE(QString::fromStdString(p.c.History().UndoText()),
            QStringLiteral("New Sheet \"Apple\""));
        p.c.History().Undo();
        QCOMPARE(p.c.SheetCount(), 3);

        // Alphabetical whatever the case, on either list.
        TNotePrp::SetSheetNamer([](QWidget *) { return std::string("jars"); });
        w.BT_NewSheet->click();
        // "jars" stands between Ideas and Later only if case is ignored; by character codes the
        // small j would follow the capital L. Apple is absent, so the undone sheet has left the
        // list as well.
        QCOMPARE(
            entries(w.lst_availablesheets), (QStringList { u"Ideas"_s, u"jars"_s, u"Later"_s }));
        w.BT_SortPresent->click();
        selectAll(w.lst_availablesheets, { u"jars"_s, u"Later"_s });
        w.MoveToPresent();
        // Unsorted, the move would append last to first and give Plan, Later, jars. With sorting
        // on for this list the result is alphabetical.
        QCOMPARE(
            entries(w.lst_presentinsheets), (QStringList { u"jars"_s, u"Later"_s, u"Plan"_s }));
    }

    void jumpsByCaptionToTheLastNoteOfIt()
    {
        Project p;
        TNotePrp w;
        w.SetProject(&p.c);
        w.ShowItem(p.alpha);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The link itself leads to twin1, the earlier of the two. The jump uses only the caption
        // in the row, which is why it ends at twin2 below.
        QTreeWidgetItem *row = w.LV_LinksTo->topLevelItem(0);
        const QRect r = w.LV_LinksTo->visualItemRect(row);
        QVERIFY(r.height() > 0);
        QTest::mouseClick(w.LV_LinksTo->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(w.LV_LinksTo->viewport(), Qt::LeftButton, {}, r.center());
        QVERIFY2(w.Note() != p.alpha, "no jump");
        QCOMPARE(w.Note(), p.twin2); // the later of the two "Twin" notes
        // Jumping by "From": Beta links to Alpha.
        w.ShowItem(p.alpha);
        w.JumpTo(w.LV_LinksFrom->topLevelItem(0)->text(0));
        QCOMPARE(w.Note(), p.beta);
        // Case matters; a caption no note has any more closes the window.
        w.JumpTo(QStringLiteral("beta"));
        QVERIFY(w.Closing);
        QVERIFY(!w.isVisible());
    }

    void afterAJumpTheWindowFollowsTheNoteItShows()
    {
        Project p;
        TNotePrp w;
        w.SetProject(&p.c);
        w.ShowItem(p.alpha);
        w.show();
        w.JumpTo(QStringLiteral("Beta"));
        QCOMPARE(w.Note(), p.beta);
        w.RichViewEdit1->setFocus();
        // The delay counts when the typing starts the wait, so it is raised just for these keys
        // and put back at once; being static, it would otherwise slow down later tests.
        TNotePrp::StoreDelayMs = 60000; // the typing below is still waiting to be stored
        QTest::keyClicks(w.RichViewEdit1, QStringLiteral("typed"));
        TNotePrp::StoreDelayMs = 0;
        QVERIFY(w.TextPending());
        // The note it came from goes: the window stays on Beta and keeps the typing.
        p.c.Edits().Delete(p.alpha);
        // Lets the event loop run, so that a close put off until after the deletion would have
        // happened before the checks that the window is still open.
        QTest::qWait(20);
        QVERIFY(w.isVisible());
        QVERIFY(!w.Closing);
        QCOMPARE(w.Note(), p.beta);
        w.StorePendingText();
        QVERIFY(p.beta->Text().Str().find("typed") != std::string::npos);
        // The note it shows goes: the window closes.
        p.c.Edits().Delete(p.beta);
        QTRY_VERIFY(!w.isVisible());
        QVERIFY(w.Closing);
    }

    void automaticWebAddressAttachments_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("created");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("target");
        QTest::newRow("www and host") << "www.example.org" << true << "example.org"
                                      << "www.example.org ";
        QTest::newRow("http host and path") << "http://example.org/a/b" << true << "example.org/a/b"
                                            << "http://example.org/a/b ";
        // An address inside a longer word also makes an attachment, and its target keeps the
        // "see:" in front.
        QTest::newRow("www inside") << "see:www.example.org" << true << ""
                                    << "see:www.example.org ";
        QTest::newRow("upper case") << "WWW.Example.org" << true << "Example.org"
                                    << "WWW.Example.org ";
        QTest::newRow("plain word") << "hello" << false << ""
                                    << "";
    }
    void automaticWebAddressAttachments()
    {
        QFETCH(QString, typed);
        QFETCH(bool, created);
        QFETCH(QString, caption);
        QFETCH(QString, target);
        Project p;
        TNotePrp w;
        w.SetProject(&p.c);
        w.ShowItem(p.beta);
        w.show();
        w.RichViewEdit1->setFocus();
        QTest::keyClicks(w.RichViewEdit1, typed);
        // The address is examined when Return ends it, not while it is being typed; the attachment
        // must exist as soon as the key has been handled.
        QTest::keyClick(w.RichViewEdit1, Qt::Key_Return);
        QCOMPARE(p.beta->AttachmentCount(), created ? 1 : 0);
        // For a plain word there is no attachment to look at, so the checks below would have
        // nothing to read.
        if (!created)
            return;
        TAttachItem *a = p.beta->Attachment(0);
        QCOMPARE(QString::fromStdString(a->Caption()), caption);
        QCOMPARE(QString::fromStdString(a->Target()), target);
        QCOMPARE(int(a->AttachKind()), 1);
        QCOMPARE(QString::fromStdString(w.LastAutoUrl), target);
        QCOMPARE(w.LV_Contents->count(), 1); // reloaded
        QCOMPARE(w.LV_Contents->item(0)->text(), caption);
        // The typed text is kept and typing goes on after it.
        QTest::keyClicks(w.RichViewEdit1, QStringLiteral("next"));
        QVERIFY(w.RichViewEdit1->toPlainText().contains(QStringLiteral("next")));
        QVERIFY(w.RichViewEdit1->toPlainText().startsWith(typed.left(4)));
        // What follows is plain text, not more of the link.
        QTextCursor end(w.RichViewEdit1->document());
        // At the end of the document charFormat() describes the character before the cursor, the
        // last letter of "next", so this tests the format the new typing received.
        end.movePosition(QTextCursor::End);
        QVERIFY(!end.charFormat().isAnchor());
        QVERIFY(!end.charFormat().fontUnderline());
    }

    void webAddressRules_data()
    {
        QTest::addColumn<QString>("itemText");
        QTest::addColumn<QString>("caption");
        QTest::newRow("www") << "www.host.nl "
                             << "host.nl";
        QTest::newRow("http") << "http://host.nl/p "
                              << "host.nl/p";
        QTest::newRow("contains www") << "a www.host.nl "
                                      << "";
        QTest::newRow("www with blank inside") << "www.a b "
                                               << "a";
    }
    void webAddressRules()
    {
        QFETCH(QString, itemText);
        QFETCH(QString, caption);
        QCOMPARE(QString::fromStdString(TNotePrp::AutoUrlCaption(itemText.toStdString())), caption);
    }

    void whichItemTextsMakeAnAttachment_data()
    {
        QTest::addColumn<QString>("itemText");
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("makes");
        QTest::newRow("www") << "www.a.nl"
                             << "" << true;
        QTest::newRow("www any case, with a blank") << "go WwW.a.nl"
                                                    << "" << true;
        QTest::newRow("http, no blank") << "http://a.nl/p"
                                        << "" << true;
        QTest::newRow("http and a blank") << "go http://a.nl"
                                          << "" << false;
        QTest::newRow("plain") << "hello"
                               << "" << false;
        QTest::newRow("contains the last one") << "x ftp://a.nl y"
                                               << "FTP://A.NL" << true;
        QTest::newRow("empty last one never matches") << "hello"
                                                      << "" << false;
    }
    void whichItemTextsMakeAnAttachment()
    {
        QFETCH(QString, itemText);
        QFETCH(QString, last);
        QFETCH(bool, makes);
        QCOMPARE(TNotePrp::MakesAutoUrl(itemText.toStdString(), last.toStdString()), makes);
    }

    void attachmentStripOpensThroughTheInstalledWindow()
    {
        Project p;
        TNotePrp w;
        w.SetProject(&p.c);
        std::vector<std::pair<TAttachItem *, bool>> opened;
        // Stands in for the attachment window. The rename in the modal case plays the part of a
        // user who edits before closing it, so the strip must be read again once the hook returns.
        TNotePrp::SetAttachmentWindowOpener([&](TNotePrp &owner, TAttachItem *a, bool modal) {
            QCOMPARE(&owner, &w);
            opened.emplace_back(a, modal);
            if (modal)
                p.c.Edits().Rename(a, "Edited in its window");
        });
        w.ShowItem(p.alpha);
        // Adding creates the attachment first and then opens it as a modal window; opening an
        // existing one, further down, is not modal.
        w.AC_AddAttachment->trigger();
        QCOMPARE(p.alpha->AttachmentCount(), 1);
        QCOMPARE(opened.size(), size_t(1));
        QVERIFY(opened[0].second);
        // Reloaded after the modal window closed.
        QCOMPARE(w.LV_Contents->item(0)->text(), QStringLiteral("Edited in its window"));
        w.LV_Contents->item(0)->setSelected(true);
        w.AC_OpenAttachment->trigger();
        QCOMPARE(opened.size(), size_t(2));
        QCOMPARE(opened[1].first, p.alpha->Attachment(0));
        QVERIFY(!opened[1].second);
    }

    void closesSilentlyWhenItsNoteIsDeletedElsewhere()
    {
        Project p;
        TNotePrp w;
        w.SetProject(&p.c);
        w.ShowItem(p.alpha);
        w.show();
        w.RichViewEdit1->setFocus();
        QTest::keyClicks(w.RichViewEdit1, QStringLiteral("x"));
        p.c.Edits().Delete(p.alpha);
        // The window closes through the event loop and not inside Delete(), so the check polls. No
        // dialog may appear on the way, neither a question nor a message.
        QTRY_VERIFY(!w.isVisible());
        QVERIFY(w.Closing);
        QCOMPARE(dialogs.shown().size(), size_t(0));
        // Nothing written after the deletion: undo brings the note back with its text as stored.
        p.c.History().Undo();
        // The same pointer is found in the project again, so undo restores the item itself and not
        // a copy; pointers to it held from before the deletion match once more.
        QVERIFY(p.c.ContainsNote(p.alpha));
    }

    void placementIsStoredAndReused()
    {
        Project p;
        QWidget owner;
        {
            TNotePrp w;
            w.SetProject(&p.c);
            w.MakeFloatingNote(&owner);
            w.ShowItem(p.alpha);
            w.setGeometry(30, 120, 800, 500);
            w.show();
            // Closing stores the placement, both in the static NotePlacement and in the settings.
            // The block then destroys the window before either is read.
            w.close();
        }
        QCOMPARE(TNotePrp::NotePlacement.Left, 30);
        QCOMPARE(TNotePrp::NotePlacement.Top, 120);
        QCOMPARE(TNotePrp::NotePlacement.Width, 800);
        QCOMPARE(TNotePrp::NotePlacement.Height, 500);
        Settings s;
        // readInteger returns an optional, so a value that was never written fails the comparison
        // instead of passing for some number.
        QCOMPARE(s.readInteger(QStringLiteral("NoteLeft")), std::optional<int32_t>(30));
        QCOMPARE(s.readInteger(QStringLiteral("NoteTop")), std::optional<int32_t>(120));
        QCOMPARE(s.readInteger(QStringLiteral("NoteWidth")), std::optional<int32_t>(800));
        QCOMPARE(s.readInteger(QStringLiteral("NoteHeight")), std::optional<int32_t>(500));
        TNotePrp next;
        // The stored placement is applied here already, before a project or a note is set.
        next.MakeFloatingNote(&owner);
        QCOMPARE(next.geometry(), QRect(30, 120, 800, 500));
    }

    // The window has neither project nor note here, so the help must not depend on them. The
    // controls are found by object name; findChild returns null for a name that no longer exists.
    void helpButtonsOpenTheirPages()
    {
        TNotePrp w;
        const QStringList pages { u"captureideas"_s, u"changeanote"_s, u"sheets_in_notes"_s };
        w.findChild<QAction *>(QStringLiteral("AC_HelpMemo"))->trigger();
        w.findChild<QPushButton *>(QStringLiteral("BT_Help_changeanote"))->click();
        w.findChild<QPushButton *>(QStringLiteral("BT_Help_sheets_in_notes"))->click();
        QCOMPARE(shell.calls().size(), size_t(3));
        // Compares only the end of each target, because the folder in front of "html/" is not what
        // is being tested. The pages must come in the order of the three clicks.
        for (int i = 0; i < 3; ++i)
            QVERIFY2(shell.calls()[i].target.endsWith(u"html/"_s + pages[i] + u".htm"_s),
                qPrintable(shell.calls()[i].target));
    }

    void linkListsShareTheirHeight_data()
    {
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("available");
        QTest::addColumn<int>("newTo");
        QTest::addColumn<int>("newFrom");
        // The second height is worked out from the first one already rounded: (41 + 60) / 2 = 50.5
        // gives 50, then (50 + 60) / 2 = 55. With the old 41 it would come to 50 as well. In the
        // next row 51.5 gives 52, then (52 + 60) / 2 = 56.
        QTest::newRow("room: halves") << 41 << 60 << 400 << 50 << 55; // 50.5 -> 50, 55
        QTest::newRow("room: half up to even") << 43 << 60 << 400 << 52 << 56; // 51.5 -> 52
        // Without room the old heights do not matter: both lists get half of what is left, here
        // 347 of 400. Halves go to the even number, so 173.5 becomes 174 and, in the next row, 349
        // / 2 = 174.5 becomes 174 too.
        QTest::newRow("no room") << 200 << 200 << 400 << 174 << 174; // (347)/2 = 173.5 -> 174
        QTest::newRow("no room, even down") << 200 << 200 << 402 << 174 << 174; // 174.5 -> 174
    }
    void linkListsShareTheirHeight()
    {
        QFETCH(int, to);
        QFETCH(int, from);
        QFETCH(int, available);
        QFETCH(int, newTo);
        QFETCH(int, newFrom);
        const auto [t, f] = TNotePrp::ShareLinkHeights(to, from, available);
        QCOMPARE(t, newTo);
        QCOMPARE(f, newFrom);
    }

    void screenshots();
};

// Saves a picture of each of the three pages for looking at; apart from the saving it checks
// nothing. It is skipped unless the environment variable names a folder.
void TestNoteProp::screenshots()
{
    const QString out = qEnvironmentVariable("BRIX_NOTEPROP_SHOTS");
    if (out.isEmpty())
        QSKIP("set BRIX_NOTEPROP_SHOTS to a folder to save the pages");
    QTemporaryDir dir;
    Project p(dir.path());
    QImage picture(220, 150, QImage::Format_RGB32);
    picture.fill(QColor(180, 210, 240));
    {
        // The painter lives in a block of its own so that it has finished with the image before
        // the image is saved.
        QPainter g(&picture);
        g.setBrush(QColor(40, 120, 60));
        g.drawEllipse(40, 30, 140, 90);
    }
    picture.save(dir.filePath(QStringLiteral("picture.png")));
    QImage logo(40, 40, QImage::Format_RGB32);
    logo.fill(QColor(200, 30, 30));
    logo.save(dir.filePath(QStringLiteral("logo.png")));
    // The files already lie in the project's folder, so their names are set directly on the note,
    // without the load dialogs and their copying.
    p.alpha->SetPictureFile(dir.filePath(QStringLiteral("picture.png")).toStdString());
    p.alpha->SetLogoFile(dir.filePath(QStringLiteral("logo.png")).toStdString());
    p.alpha->SetLogoCell(2);
    p.c.PutNoteOnSheet(p.alpha, p.ideas);
    TAttachment a = DefaultAttachment;
    a.Note = p.alpha;
    a.Caption = "example.org";
    a.AttachKind = 1;
    a.Target = "www.example.org ";
    p.c.NewAttachment(a);

    TNotePrp w;
    w.SetProject(&p.c);
    w.ShowItem(p.alpha);
    w.resize(757, 442);
    w.show();
    RichEdit *e = w.RichViewEdit1;
    e->setFocus();
    QTest::keyClicks(e, QStringLiteral("A formatted note"));
    e->selectAll();
    e->toggleBold();
    // Moving the cursor also drops the selection made for the bold text; otherwise Return would
    // replace the whole line.
    e->moveCursor(QTextCursor::End);
    QTest::keyClick(e, Qt::Key_Return);
    e->insertTable(2, 2);
    QTest::keyClicks(e, QStringLiteral("cell"));
    // Leaves the table cell, so that the picture goes to the end of the document and not next to
    // the word "cell".
    e->moveCursor(QTextCursor::End);
    e->insertPicture(dir.filePath(QStringLiteral("logo.png")));
    w.StorePendingText();
    w.ShowItem(p.alpha);
    // Creates the folder with its parents if needed, since saving an image does not create
    // folders.
    QDir().mkpath(out);
    // Pages and names are matched by index, and the loop below runs over three of them; a page
    // added here needs a name and a higher limit.
    const QList<QWidget *> pages { w.TS_Memo, w.TS_NoteProp, w.TabSheet1 };
    const QStringList names { u"memo"_s, u"properties"_s, u"sheets"_s };
    for (int i = 0; i < 3; ++i) {
        w.PC_Note->setCurrentWidget(pages[i]);
        // Gives the page just switched to time to be laid out and painted before it is grabbed.
        QTest::qWait(200);
        QVERIFY(w.grab().save(out + u"/noteprop_"_s + names[i] + u".png"_s));
    }
}

// Supplies main() with the application object that widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestNoteProp)
#include "tst_noteprop.moc"
