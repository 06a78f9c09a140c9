/*
 * Drives the attachment property window and its preview area through their real fields and
 * buttons, with scripted dialogs and a recording shell in place of the desktop's. A typical test
 * builds a Project, points the window at its container, shows an item, queues the answers for the
 * dialogs to come and clicks. It then compares the item, the fields, the shell's calls and the
 * number of undo steps. Answers must be queued before the click, because the dialog is answered
 * while the click is still running. The two services are shared by all tests, reset before each
 * one and checked for leftovers after it.
 */
#include "QuietPlatform.h"
#include "ShowsAgain.h"

#include "model/AttachItem.h"
#include "model/Container.h"
#include "model/EditHistory.h"
#include "platform/CodePage.h"
#include "platform/DialogService.h"
#include "platform/ShellService.h"
#include "properties/AttachmentPreview.h"
#include "properties/AttachmentProp.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QObject>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

/** A note with a file attachment (an existing file) and a web-address attachment. */
struct Project
{
    // Declared first and so destroyed last: the files outlive the container and the items that
    // name them.
    QTemporaryDir dir;
    TContainer c;
    TNoteItem *note;
    TAttachItem *file;
    TAttachItem *web;
    QString filePath;

    // Both attachments are made from one record, so the second keeps the note of the first and
    // changes only caption, target and kind. Kind 1 is a web address; the default kind, 0, is a
    // file.
    Project()
    {
        filePath = dir.filePath(QStringLiteral("notes.txt"));
        writeFile(filePath, "first line\nsecond line\n");
        note = c.NewNote(DefaultNote);
        TAttachment attachment = DefaultAttachment;
        attachment.Note = note;
        attachment.Caption = "Caf\xe9 notes"; // Windows-1252, as the data files hold it
        attachment.Target = filePath.toStdString();
        file = c.NewAttachment(attachment);
        attachment.Caption = "Site";
        attachment.Target = "http://example.org/";
        attachment.AttachKind = 1;
        web = c.NewAttachment(attachment);
        // Building the project must not count: from here the history is empty and the state is the
        // saved one, so tests can compare Count() with small absolute numbers.
        c.History().Clear();
        c.History().MarkSaved();
    }

    // A failing QVERIFY returns from this helper only; the test is marked as failed but its caller
    // runs on. The file is closed, and its bytes flushed, when out goes out of scope, so callers
    // can read it at once.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    /** Every data file the project writes, in one string. */
    QByteArray savedBytes()
    {
        // The same folder and file name are used at each call, so two results differ only where
        // the project does. Files are joined in name order, each led by its name, so that bytes
        // moving from one file to another show up as well.
        const QString folder = dir.filePath(QStringLiteral("saved"));
        QDir().mkpath(folder);
        c.Save(QDir(folder).filePath(QStringLiteral("P.brx")).toStdString());
        QByteArray all;
        const QDir saved(folder);
        for (const QString &name : saved.entryList(QDir::Files, QDir::Name)) {
            QFile in(saved.filePath(name));
            if (in.open(QIODevice::ReadOnly))
                all += name.toUtf8() + '\n' + in.readAll();
        }
        return all;
    }
};

bool shownIn(QWidget *widget, QWidget *window)
{
    // isVisible() would be false for everything in a window that was never shown, as in most of
    // these tests. isVisibleTo() tells whether the widget would appear if its window did.
    return widget->isVisibleTo(window);
}

QColor base(QLineEdit *field)
{
    return field->palette().color(QPalette::Base);
}

/** The chosen kind as the window shows it: the two fields' colours and the buttons shown. */
void checkKindShown(TAttachPrp &window, bool file)
{
    // The chosen field has the window's normal colour, the other one is grey. The expected colours
    // are asked of the window at each call, so the check also holds after a palette change. It
    // fits kinds 0 and 1 only; for another kind both fields are grey.
    QCOMPARE(base(window.ED_AttachFile), file ? window.WindowColour() : window.GreyColour());
    QCOMPARE(base(window.ED_AttachURL), file ? window.GreyColour() : window.WindowColour());
    QCOMPARE(shownIn(window.BTN_Preview, &window), file);
    QCOMPARE(shownIn(window.BTN_Open, &window), file);
    QCOMPARE(shownIn(window.BTN_OpenURL, &window), !file);
}

/** A picture with something in it, for the preview and for the screenshot. */
QImage samplePicture(int width, int height)
{
    // A new QImage has undefined contents, so the sky is painted over the whole of it first. All
    // positions derive from the size: at 640 by 400 the sun is centred on (480, 133) with radius
    // 50.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(70, 130, 200));
    sky.setColorAt(1, QColor(250, 220, 160));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(250, 200, 40));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(width * 3 / 4, height / 3), height / 8, height / 8);
    painter.setBrush(QColor(40, 110, 60));
    painter.drawPolygon(QPolygon({ QPoint(0, height), QPoint(width / 3, height / 2),
        QPoint(width * 2 / 3, height), QPoint(0, height) }));
    painter.setBrush(QColor(30, 80, 50));
    // The second hill is drawn over the first where they overlap: at a width of 640 the first
    // spans 0 to 426, the second 213 to 640.
    painter.drawPolygon(QPolygon({ QPoint(width / 3, height), QPoint(width * 2 / 3, height * 2 / 5),
        QPoint(width, height) }));
    return image;
}

} // namespace

// The services are members because the program reaches them through static pointers, which must
// stay valid for as long as a window may use them. Each test has its own Project and windows as
// locals, gone before cleanup() runs.
class TestAttachmentProp : public QObject
{
    Q_OBJECT

    ScriptedDialogService m_dialogs;
    RecordingShellService m_shell;

private slots:
    void initTestCase() { quietOffscreenPlatform(); }
    void init()
    {
        // Runs before each test and each row of data. Calls, answers and a failing shell left by
        // an earlier test, even one that stopped halfway, are dropped here.
        m_dialogs.clear();
        m_shell.clear();
        m_shell.setSucceeds(true);
        DialogService::setInstance(&m_dialogs);
        ShellService::setInstance(&m_shell);
    }
    void cleanup()
    {
        // These two checks make the scripts strict: the first fails a test that raised a dialog it
        // had no answer for, the second one that queued an answer no dialog asked for. Tests can
        // therefore leave it unsaid that no message appeared.
        QCOMPARE(m_dialogs.unanswered(), 0);
        QVERIFY(m_dialogs.allAnswersUsed());
        DialogService::setInstance(nullptr);
        ShellService::setInstance(nullptr);
    }

    void loadShowsTheKindByItsColours()
    {
        Project p;
        TAttachPrp window;
        // A fresh window shows both fields grey.
        QCOMPARE(base(window.ED_AttachFile), window.GreyColour());
        QCOMPARE(base(window.ED_AttachURL), window.GreyColour());
        // Were the two colours equal, the colour checks throughout these tests would pass whatever
        // the window did.
        QVERIFY(window.GreyColour() != window.WindowColour());

        // The container is set before the first item is shown, here and in the other tests of the
        // window.
        window.Project = &p.c;
        window.ShowItem(p.file);
        QCOMPARE(window.GetItem(), TItemRef(p.file));
        QCOMPARE(window.windowTitle(), QStringLiteral("Attachment"));
        QCOMPARE(window.InfoText(), QStringLiteral("Attachment - Café notes"));
        QCOMPARE(window.ED_Caption->text(), QStringLiteral("Café notes"));
        QVERIFY(shownIn(window.ED_Caption, &window));
        QCOMPARE(window.ED_AttachFile->text(), p.filePath);
        QCOMPARE(window.ED_AttachURL->text(), QString());
        checkKindShown(window, true);
        // The constructor of Project wrote the file, so there is nothing to warn about.
        QVERIFY(!shownIn(window.PN_Warning, &window));

        window.ShowItem(p.web);
        // Switching items must empty the field of the other kind, or the file's path would stay
        // beside the web address.
        QCOMPARE(window.ED_AttachFile->text(), QString());
        QCOMPARE(window.ED_AttachURL->text(), QStringLiteral("http://example.org/"));
        checkKindShown(window, false);
        // The colours follow a new palette, keeping the choice.
        QPalette dark = window.palette();
        dark.setColor(QPalette::Base, QColor(30, 30, 30));
        dark.setColor(QPalette::Window, QColor(60, 60, 60));
        window.setPalette(dark);
        QCOMPARE(window.WindowColour(), QColor(30, 30, 30));
        checkKindShown(window, false);
        // Loading and committing unchanged values is no step.
        window.Transfer(true);
        // Covers all that went before: two loads, a palette change and a commit of untouched
        // fields leave the history empty.
        QCOMPARE(p.c.History().Count(), size_t(0));
    }

    void enteringAnAddressTurnsAFileAttachmentIntoAWebOne()
    {
        Project p;
        TAttachPrp window;
        window.Project = &p.c;
        window.ShowItem(p.file);
        // The reply is what the user would type; it is taken by the input dialog that the click
        // opens.
        m_dialogs.reply(QStringLiteral("www.example.org/page"));
        window.BTN_EnterURL->click();

        const auto &input = m_dialogs.shown().back();
        QCOMPARE(input.kind, ScriptedDialogService::Kind::Input);
        QCOMPARE(input.title, QStringLiteral("Enter URL"));
        QCOMPARE(input.text, QStringLiteral("URL "));
        QCOMPARE(int(p.file->AttachKind()), 1);
        QCOMPARE(p.file->Target(), std::string("www.example.org/page"));
        QCOMPARE(window.ED_AttachFile->text(), QString());
        checkKindShown(window, false);
        QVERIFY(window.OLE_Attach->IsEmpty());
        // Kind and target change in a single step, so the one Undo below brings back both.
        QCOMPARE(p.c.History().Count(), size_t(1));

        p.c.History().Undo();
        QCOMPARE(int(p.file->AttachKind()), 0);
        QCOMPARE(p.file->Target(), p.filePath.toStdString());
    }

    void aChoiceIsKeptWhenTheNavigatorShowsThePageAgainDuringTheCommit()
    {
        Project p;
        TAttachPrp window;
        window.Project = &p.c;
        // The observer calls ShowItem from inside the commit, which reloads the fields from an
        // item that may be only partly written. A window that read its fields again after that
        // would store the old values over the user's choice. The navigator is declared after
        // project and window, so it is destroyed first and can still remove itself from the
        // container.
        ShowsAgain navigator(p.c, [&] { window.ShowItem(p.file); });
        window.ShowItem(p.file);
        // Left uncommitted on purpose: the caption and the new address are then written in the
        // same commit, with a reload in between.
        window.ED_Caption->setText(QStringLiteral("Renamed"));
        m_dialogs.reply(QStringLiteral("ftp://FILES.example.org"));
        window.BTN_EnterURL->click();
        // Without a reload during the commit the checks below would prove nothing.
        QVERIFY(navigator.shown > 0);
        QCOMPARE(p.file->Caption(), std::string("Renamed"));
        QCOMPARE(int(p.file->AttachKind()), 1);
        QCOMPARE(p.file->Target(), std::string("ftp://FILES.example.org"));
        checkKindShown(window, false);

        // The same again in the other direction, from web address to file.
        const QString picked = p.dir.filePath(QStringLiteral("picked.txt"));
        Project::writeFile(picked, "x");
        m_dialogs.reply(picked);
        window.BTN_BrowseFile->click();
        QCOMPARE(int(p.file->AttachKind()), 0);
        QCOMPARE(p.file->Target(), picked.toStdString());
        checkKindShown(window, true);
    }

    void choosingAFileTurnsAWebAttachmentIntoAFileOne()
    {
        Project p;
        TAttachPrp window;
        window.Project = &p.c;
        window.ShowItem(p.web);
        const QString picked = p.dir.filePath(QStringLiteral("picked.txt"));
        Project::writeFile(picked, "x");
        m_dialogs.reply(picked);
        window.BTN_BrowseFile->click();

        // A web address names no file: the chooser starts in the current folder.
        const auto &chooser = m_dialogs.shown().back();
        QCOMPARE(chooser.kind, ScriptedDialogService::Kind::OpenFile);
        QCOMPARE(chooser.file.initialFolder, QDir::currentPath());
        QCOMPARE(chooser.file.fileName, QString());
        QCOMPARE(int(p.web->AttachKind()), 0);
        QCOMPARE(p.web->Target(), picked.toStdString());
        QCOMPARE(window.ED_AttachURL->text(), QString());
        checkKindShown(window, true);

        // Now the target is a file: the chooser starts in its folder.
        m_dialogs.cancel();
        // The cancelled chooser is still recorded, so its starting folder can be read while the
        // target stays as it was.
        window.BTN_BrowseFile->click();
        QCOMPARE(m_dialogs.shown().back().file.initialFolder, QFileInfo(picked).absolutePath());

        // A newly chosen file empties the preview area.
        window.BTN_Preview->click();
        // There must be a preview first, or the check for an empty area below would pass without
        // anything being cleared.
        QCOMPARE(window.OLE_Attach->WhatIsShown(), TAttachmentPreview::Shown::Text);
        m_dialogs.reply(p.filePath);
        window.BTN_BrowseFile->click();
        QVERIFY(window.OLE_Attach->IsEmpty());
        QCOMPARE(p.web->Target(), p.filePath.toStdString());
        // One step for each of the two files chosen; the cancelled chooser and the preview add
        // none.
        QCOMPARE(p.c.History().Count(), size_t(2));
    }

    void cancellingChangesNothing()
    {
        Project p;
        TAttachPrp window;
        window.Project = &p.c;
        window.ShowItem(p.file);
        // One cancel is queued for each of the two dialogs. The attachment's kind, target and
        // colours must stay, and no empty step may enter the history.
        m_dialogs.cancel();
        window.BTN_BrowseFile->click();
        m_dialogs.cancel();
        window.BTN_EnterURL->click();
        QCOMPARE(int(p.file->AttachKind()), 0);
        QCOMPARE(p.file->Target(), p.filePath.toStdString());
        QCOMPARE(base(window.ED_AttachFile), window.WindowColour());
        QCOMPARE(p.c.History().Count(), size_t(0));
    }

    void webAddressTest_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<bool>("passes");
        QTest::newRow("www") << QByteArray("www.example.org") << true;
        QTest::newRow("WWW in capitals") << QByteArray("WWW.EXAMPLE.ORG") << true;
        QTest::newRow("http") << QByteArray("http://example.org") << true;
        QTest::newRow("Http mixed case") << QByteArray("Http://example.org") << true;
        QTest::newRow("https") << QByteArray("https://example.org") << true;
        QTest::newRow("ftp") << QByteArray("ftp://files.example.org") << true;
        QTest::newRow("FTP in capitals") << QByteArray("FTP://FILES.EXAMPLE.ORG") << true;
        QTest::newRow("trailing blank") << QByteArray("http://example.org ") << true;
        QTest::newRow("just the prefix") << QByteArray("www.") << true;
        QTest::newRow("bare host") << QByteArray("example.org") << false;
        QTest::newRow("www without dot") << QByteArray("wwwexample.org") << false;
        QTest::newRow("leading blank") << QByteArray(" www.example.org") << false;
        QTest::newRow("one slash") << QByteArray("http:/example.org") << false;
        QTest::newRow("ftp one slash") << QByteArray("ftp:/x") << false;
        QTest::newRow("other scheme") << QByteArray("mailto:a@example.org") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void webAddressTest()
    {
        QFETCH(QByteArray, target);
        QFETCH(bool, passes);
        // The test is a static function on the stored bytes, so it needs neither a window nor a
        // project.
        QCOMPARE(TAttachPrp::IsWebAddress(target.toStdString()), passes);
    }

    void openUrlHandsTheAddressToTheShell()
    {
        Project p;
        TAttachPrp window;
        window.Project = &p.c;
        // Setting the target directly goes round the window and its checks. The scheme in capitals
        // and the blank at the end must reach the shell as "ftp" and without the blank.
        p.web->SetTarget("FTP://files.example.org/a "); // as found in a note text
        window.ShowItem(p.web);
        window.BTN_OpenURL->click();
        QCOMPARE(m_shell.calls().size(), size_t(1));
        QCOMPARE(m_shell.calls()[0].kind, RecordingShellService::Kind::Url);
        QCOMPARE(m_shell.calls()[0].target, QStringLiteral("ftp://files.example.org/a"));

        p.web->SetTarget("www.example.org");
        window.ShowItem(p.web);
        window.BTN_OpenURL->click();
        QCOMPARE(m_shell.calls().back().target, QStringLiteral("http://www.example.org"));

        // A long address is handed over whole.
        const std::string longTarget = "http://example.org/" + std::string(40000, 'a');
        p.web->SetTarget(longTarget);
        window.ShowItem(p.web);
        // 19 characters of address and 40000 letters make 40019. A QLineEdit holds 32767
        // characters unless told otherwise, so with the default limit the field would cut the
        // address and the commit below would store the shortened one.
        QCOMPARE(window.ED_AttachURL->text().size(), qsizetype(longTarget.size()));
        window.BTN_OpenURL->click();
        QCOMPARE(m_shell.calls().back().target, QString::fromStdString(longTarget));
        window.Transfer(true); // the field keeps it whole too
        QCOMPARE(p.web->Target(), longTarget);
        // Direct calls of SetTarget record no step, so a step found here could only come from
        // Transfer writing back a changed value.
        QCOMPARE(p.c.History().Count(), size_t(0));
    }

    void anInvalidAddressIsRefused()
    {
        Project p;
        TAttachPrp window;
        window.Project = &p.c;
        // An item may hold an address that fails the test, and the window loads it without
        // complaint; it is refused only when it is to be opened.
        p.web->SetTarget("example.org");
        window.ShowItem(p.web);
        m_dialogs.answer(DialogService::Answer::Ok);
        window.BTN_OpenURL->click();
        // The address must be refused before the shell is called, not after the shell has failed.
        QVERIFY(m_shell.calls().empty());
        QCOMPARE(m_dialogs.messages(),
            QStringList(QStringLiteral(
                "The Specified URL is invalid...\nURLs start with www. or http://")));
        QCOMPARE(m_dialogs.shown().back().icon, DialogService::Icon::Error);
        QCOMPARE(m_dialogs.shown().back().buttons, DialogService::Buttons::Ok);
    }

    void aMissingFileIsWarnedAbout()
    {
        Project p;
        TAttachPrp window;
        window.Project = &p.c;
        // The label is not reached through a member of the window but looked up by its object
        // name, so renaming it breaks this test.
        auto *warning = window.PN_Warning->findChild<QLabel *>(QStringLiteral("LB_Warning"));
        QCOMPARE(warning->text(), QStringLiteral("The file does not exist!  "));

        p.file->SetTarget(p.dir.filePath(QStringLiteral("gone.txt")).toStdString());
        window.ShowItem(p.file);
        QVERIFY(shownIn(window.PN_Warning, &window));
        // Previewing a missing file leaves the area empty and raises no message: no answer is
        // queued yet, so a dialog here would fail the test in cleanup().
        window.BTN_PreviewClick();
        QVERIFY(window.OLE_Attach->IsEmpty());
        m_dialogs.answer(DialogService::Answer::Ok);
        // Open, unlike Preview, does report the missing file, which takes the answer queued above.
        window.BTN_Open->click();
        QVERIFY(m_shell.calls().empty());
        QCOMPARE(m_dialogs.messages(), QStringList(QStringLiteral("No File To Open...")));
        QCOMPARE(m_dialogs.shown().back().icon, DialogService::Icon::Error);

        // The file appears: the next load takes the warning away.
        Project::writeFile(CodePage::toQString(p.file->Target()), "now here");
        // The file is looked for when the item is shown, so the warning goes with this call and
        // not at the moment the file appears.
        window.ShowItem(p.file);
        QVERIFY(!shownIn(window.PN_Warning, &window));

        // No warning for an empty file field or a web address.
        p.file->SetTarget("");
        window.ShowItem(p.file);
        QVERIFY(!shownIn(window.PN_Warning, &window));
        // The target looks like the path of a missing file, but the kind is a web address, so the
        // disk must not be asked.
        p.web->SetTarget("/no/such/file");
        window.ShowItem(p.web);
        QVERIFY(!shownIn(window.PN_Warning, &window));
    }

    void openHandsThePreviewedFileToTheShell()
    {
        Project p;
        TAttachPrp window;
        window.Project = &p.c;
        window.ShowItem(p.file);
        QVERIFY(window.OLE_Attach->IsEmpty());
        // Open works on what the preview area holds. As the area is empty, the click has to fill
        // it first, and the file then goes to the shell.
        window.BTN_Open->click(); // previews first
        QCOMPARE(window.OLE_Attach->WhatIsShown(), TAttachmentPreview::Shown::Text);
        QCOMPARE(m_shell.calls().size(), size_t(1));
        QCOMPARE(m_shell.calls()[0].kind, RecordingShellService::Kind::File);
        QCOMPARE(m_shell.calls()[0].target, QFileInfo(p.filePath).absoluteFilePath());

        // The area's menu opens what it shows; a failing shell is reported.
        QAction *open = window.OLE_Attach->ContextMenu()->actions().value(0);
        // value(0) gives a null pointer if the menu has no actions, so this check must come before
        // the action is used.
        QVERIFY(open);
        QCOMPARE(open->text(), QStringLiteral("&Open"));
        QCOMPARE(open->statusTip(), QStringLiteral("Opens the attachment for editing"));
        // A right click on the text shown opens the area's menu, not the text view's own.
        auto *text = window.OLE_Attach->findChild<QPlainTextEdit *>();
        // The event goes to the viewport because that is the widget under the mouse in a
        // QPlainTextEdit. Left to itself, the text view would answer with its own editing menu.
        QContextMenuEvent click(
            QContextMenuEvent::Mouse, QPoint(5, 5), text->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(text->viewport(), &click);
        // The menu is open although sendEvent has returned, so it must be opened without waiting
        // for a choice; a menu run with exec() would hang the test here.
        QVERIFY(window.OLE_Attach->ContextMenu()->isVisible());
        // An open popup would keep taking the input meant for the window, so it is closed before
        // going on.
        window.OLE_Attach->ContextMenu()->hide();
        m_shell.setSucceeds(false);
        m_dialogs.answer(DialogService::Answer::Ok);
        open->trigger();
        // The failing call is recorded too, hence two calls; its failure gives the same message as
        // a missing file.
        QCOMPARE(m_shell.calls().size(), size_t(2));
        QCOMPARE(m_dialogs.messages(), QStringList(QStringLiteral("No File To Open...")));

        // Another attachment empties the area; the menu has nothing to open then.
        m_shell.setSucceeds(true);
        window.ShowItem(p.web);
        QVERIFY(window.OLE_Attach->IsEmpty());
        m_dialogs.answer(DialogService::Answer::Ok);
        open->trigger();
        // Still two: with an empty area the menu reports that there is nothing to open and does
        // not call the shell.
        QCOMPARE(m_shell.calls().size(), size_t(2));
        QCOMPARE(m_dialogs.messages().size(), 2);
    }

    void previews_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // The kind of preview travels as an int, so the enum needs no registration with the test
        // data; previews() converts its side to match.
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("text");
        using S = TAttachmentPreview::Shown;
        // The literal is split because a hex escape takes in all hex digits that follow: "\x9fe"
        // would be read as one escape, so the e has to start a new literal. The HTML row is split
        // for the same reason.
        QTest::newRow("utf-8 text") << QStringLiteral("a.txt")
                                    << QByteArray("Gr\xc3\xbc\xc3\x9f"
                                                  "e\nzwei")
                                    << int(S::Text) << QStringLiteral("Grüße\nzwei");
        // 0xe9 followed by a blank is not valid UTF-8, so the text has to be read as Windows-1252,
        // where 0x80 is the euro sign.
        QTest::newRow("windows-1252 text") << QStringLiteral("b.txt") << QByteArray("Caf\xe9 \x80")
                                           << int(S::Text) << QStringLiteral("Café €");
        QTest::newRow("source") << QStringLiteral("main.cpp")
                                << QByteArray("int main() { return 0; }\n") << int(S::Text)
                                << QStringLiteral("int main() { return 0; }\n");
        // A file without bytes counts as text and shows nothing; it must not fall back to the
        // details.
        QTest::newRow("empty") << QStringLiteral("empty.log") << QByteArray() << int(S::Text)
                               << QString();
        // The expected text also shows what must be left out: the font name in the table is no
        // part of it. Each \'e9 stands for one Windows-1252 letter, so \'e9t\'e9 becomes "été".
        QTest::newRow("rtf") << QStringLiteral("letter.rtf")
                             << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello "
                                           "{\\b bold} \\'e9t\\'e9\\par}")
                             << int(S::FormattedText) << QStringLiteral("Hello bold été");
        QTest::newRow("html") << QStringLiteral("page.html")
                              << QByteArray("<html><head><meta charset=\"utf-8\"></head><body>"
                                            "<h1>Title</h1><p>Gr\xc3\xbc\xc3\x9f"
                                            "e <b>bold</b></p></body></html>")
                              << int(S::FormattedText) << QStringLiteral("Title\nGrüße bold");
        QTest::newRow("markdown") << QStringLiteral("readme.md")
                                  << QByteArray("# Title\n\nSome *emphasis*.\n")
                                  << int(S::FormattedText)
                                  << QStringLiteral("Title\nSome emphasis.");
        // The length is given because the data starts with a zero byte; without it the array would
        // end there and be empty. The same 7 is looked for as "(7 bytes)" in previews().
        QTest::newRow("binary") << QStringLiteral("data.bin")
                                << QByteArray("\x00\x01\x02\xff\xfe\x00\x10", 7) << int(S::Details)
                                << QString();
        // With no extension to go by, the kind has to come from the contents.
        QTest::newRow("text without extension")
            << QStringLiteral("README") << QByteArray("plain words") << int(S::Text)
            << QStringLiteral("plain words");
    }

    void previews()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, shown);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        Project::writeFile(path, bytes);
        TAttachmentPreview preview;
        preview.ShowFile(path);
        QCOMPARE(int(preview.WhatIsShown()), shown);
        QCOMPARE(preview.File(), QFileInfo(path).absoluteFilePath());
        // Type and date depend on the system, so only their labels are checked; name and size are
        // known exactly. The size is that of the one binary row, so another row with details needs
        // a look at this check.
        if (preview.WhatIsShown() == TAttachmentPreview::Shown::Details) {
            QVERIFY(preview.DetailsText().startsWith(name + QLatin1Char('\n')));
            QVERIFY(preview.DetailsText().contains(QStringLiteral("(7 bytes)")));
            QVERIFY(preview.DetailsText().contains(QStringLiteral("Type: ")));
            QVERIFY(preview.DetailsText().contains(QStringLiteral("Modified: ")));
        } else {
            // Blank space at both ends is left out of the comparison, as converting formatted text
            // may add or drop a line end there.
            QCOMPARE(preview.Text().trimmed(), text.trimmed());
        }
        preview.Clear();
        QVERIFY(preview.IsEmpty());
        // Clearing must forget the path as well as the contents, or a later Open could still hand
        // over the old file.
        QCOMPARE(preview.File(), QString());
    }

    void previewOfPictures_data()
    {
        QTest::addColumn<QString>("format");
        for (const char *format : { "png", "bmp", "jpg", "ppm", "xpm" })
            QTest::newRow(format) << QString::fromLatin1(format);
    }

    void previewOfPictures()
    {
        QFETCH(QString, format);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("picture.") + format);
        // The image format follows from the file's extension, so each row writes a real file of
        // its kind. A format that Qt cannot write here fails at this line, before any preview is
        // tried.
        QVERIFY(samplePicture(640, 400).save(path));
        Project p;
        p.file->SetTarget(path.toStdString());
        TAttachPrp window;
        window.Project = &p.c;
        window.resize(346, 319);
        window.ShowItem(p.file);
        window.BTN_Preview->click();
        QCOMPARE(window.OLE_Attach->WhatIsShown(), TAttachmentPreview::Shown::Image);
        // The picture is kept at full size; only its drawing is scaled.
        QCOMPARE(window.OLE_Attach->Image().size(), QSize(640, 400));
        // Scaled down to fit the area, keeping its proportions.
        auto *view = window.OLE_Attach->findChild<TFittedImage *>();
        // The smaller of the two scales counts: 300/640 is about 0.47 and 150/400 is 0.375, so the
        // picture is drawn at 640 × 0.375 = 240 by 150.
        view->resize(300, 150);
        const QRect fitted = view->ImageRect();
        QCOMPARE(fitted.size(), QSize(240, 150));
        QVERIFY(view->rect().contains(fitted));
        // Showing the same attachment again keeps the preview; another one empties it.
        window.ShowItem(p.file);
        QVERIFY(!window.OLE_Attach->IsEmpty());
        window.ShowItem(p.web);
        QVERIFY(window.OLE_Attach->IsEmpty());
    }

    void aSmallPictureIsNotEnlarged()
    {
        TFittedImage view;
        view.resize(300, 300);
        view.SetImage(samplePicture(40, 20));
        // The picture keeps its 40 by 20 pixels and is centred: (300 - 40) / 2 = 130 from the left
        // and (300 - 20) / 2 = 140 from the top.
        QCOMPARE(view.ImageRect(), QRect(130, 140, 40, 20));
    }

    void previewOfAPdf()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("paper.pdf"));
        {
            // The PDF is complete only once the painter has ended and the writer is gone, which
            // the block ensures before the file is previewed. The painter is declared second so
            // that it ends first.
            QPdfWriter writer(path);
            QPainter painter(&writer);
            painter.fillRect(QRect(1000, 1000, 4000, 4000), Qt::black);
            writer.newPage();
            painter.drawText(QPoint(200, 200), QStringLiteral("Page two"));
        }
        TAttachmentPreview preview;
        preview.ShowFile(path);
        QCOMPARE(preview.WhatIsShown(), TAttachmentPreview::Shown::Pdf);
        QCOMPARE(preview.PdfPageCount(), 2);
        // Each page fits the view, the second under the first; what is in sight is drawn.
        preview.resize(300, 400);
        preview.show();
        // The pages get their final places and are drawn only in a window on the screen, so the
        // rectangles are read after this wait.
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        auto *pages = preview.findChild<TPdfPages *>();
        QVERIFY(pages->isVisibleTo(&preview));
        const QRect first = pages->PageRect(0);
        const QRect second = pages->PageRect(1);
        QVERIFY(pages->viewport()->rect().contains(first));
        const QSize room = pages->viewport()->size() - QSize(12, 12); // 6 pixels around
        // Fitting keeps the proportions, so just one side need fill the room; the pixel of
        // tolerance allows for rounding.
        QVERIFY2(
            qAbs(first.width() - room.width()) <= 1 || qAbs(first.height() - room.height()) <= 1,
            qPrintable(QStringLiteral("%1x%2 in %3x%4")
                           .arg(first.width())
                           .arg(first.height())
                           .arg(room.width())
                           .arg(room.height())));
        QVERIFY(second.top() > first.bottom());
        const QImage drawn = pages->viewport()->grab().toImage();
        // Counts the dark pixels, those below half brightness, inside the first page only; each
        // comparison adds 0 or 1. The limit of a twelfth lies below the square's ninth to leave
        // room for smoothed edges, yet a page left blank cannot reach it.
        int ink = 0;
        for (int y = first.top(); y <= first.bottom(); ++y)
            for (int x = first.left(); x <= first.right(); ++x)
                ink += qGray(drawn.pixel(x, y)) < 128;
        // The black square of the first page covers about a ninth of it.
        QVERIFY2(ink > first.width() * first.height() / 12, qPrintable(QString::number(ink)));

#ifndef __SANITIZE_ADDRESS__
        // A broken PDF shows its details instead. (Qt 6.4's PDF engine keeps about a kilobyte
        // of every document it fails to read, which the leak checker would report.)
        const QString broken = dir.filePath(QStringLiteral("broken.pdf"));
        // The contents are plain text behind a PDF header, and still must not be shown as text.
        Project::writeFile(broken, "%PDF-1.4\nnot really\n");
        preview.ShowFile(broken);
        QCOMPARE(preview.WhatIsShown(), TAttachmentPreview::Shown::Details);
        // The same preview object held two pages a moment ago, so this also shows that the earlier
        // document is gone.
        QCOMPARE(preview.PdfPageCount(), 0);
#endif
    }

    void aCommitIsOneStepEachAndUndoRestoresTheSavedBytes()
    {
        Project p;
        const QByteArray saved = p.savedBytes();
        // Sets the saved state that AtSavedState() and IsModified() are measured against at the
        // end.
        p.c.History().MarkSaved();
        TAttachPrp window;
        window.Project = &p.c;
        window.ShowItem(p.file);
        window.ED_Caption->setText(QStringLiteral("Renamed ä"));
        window.Transfer(true);
        // The field holds Unicode and the item code page bytes: the ä of the field is stored as
        // the single byte 0xe4.
        QCOMPARE(p.file->Caption(), std::string("Renamed \xe4"));
        // The title text follows the commit itself, with no new ShowItem.
        QCOMPARE(window.InfoText(), QStringLiteral("Attachment - Renamed ä"));
        QCOMPARE(p.c.History().Count(), size_t(1));

        m_dialogs.reply(QStringLiteral("http://example.com/"));
        window.BTN_EnterURL->click();
        // The click commits the caption field too, but it is unchanged by now and adds no step of
        // its own, so the count goes from 1 to 2.
        QCOMPARE(p.c.History().Count(), size_t(2));
        QVERIFY(p.c.IsModified());

        p.c.History().Undo();
        // Steps are undone last first: the address goes here, the caption with the next Undo.
        QCOMPARE(int(p.file->AttachKind()), 0);
        p.c.History().Undo();
        QCOMPARE(p.file->Caption(), std::string("Caf\xe9 notes"));
        QVERIFY(p.c.History().AtSavedState());
        QVERIFY(!p.c.IsModified());
        // Equal bytes say more than the flags above: all the data files are compared, including
        // parts no test looks at.
        QCOMPARE(p.savedBytes(), saved);
        // The window shows the restored state at its next load.
        window.ShowItem(p.file);
        QCOMPARE(window.ED_AttachFile->text(), p.filePath);
        QCOMPARE(base(window.ED_AttachFile), window.WindowColour());
    }

    void anUnknownKindKeepsItsTarget()
    {
        Project p;
        TAttachPrp window;
        window.Project = &p.c;
        window.ShowItem(p.web); // leaves the address field filled and chosen
        TAttachment odd = DefaultAttachment;
        odd.Note = p.note;
        odd.Target = "kept";
        // Neither 0 nor 1, so neither field belongs to this kind.
        odd.AttachKind = 7;
        TAttachItem *item = p.c.NewAttachment(odd);
        window.ShowItem(item);
        // The address of the item shown before must be gone. If it stayed, the commit below could
        // write it over the target "kept".
        QCOMPARE(window.ED_AttachURL->text(), QString());
        QCOMPARE(base(window.ED_AttachFile), window.GreyColour());
        QCOMPARE(base(window.ED_AttachURL), window.GreyColour());
        window.ED_Caption->setText(QStringLiteral("Odd"));
        window.Transfer(true);
        QCOMPARE(item->Caption(), std::string("Odd"));
        // The caption is committed, but with no field chosen the target and the kind must be left
        // as they were, not emptied or set to a known kind.
        QCOMPARE(item->Target(), std::string("kept"));
        QCOMPARE(int(item->AttachKind()), 7);
    }

    void aDeletedAttachmentClosesTheWindowWithoutWriting()
    {
        Project p;
        TAttachPrp window;
        window.Project = &p.c;
        window.MakeFloating(nullptr);
        window.ShowItem(p.file);
        // The window is really shown here, as otherwise the check below that it is no longer
        // visible would pass by itself.
        window.show();
        p.c.Edits().Delete(p.file);
        // Counted after the deletion, which is a step of its own; the late commit must add nothing
        // to it.
        const size_t steps = p.c.History().Count();
        // An edit still pending when its item is deleted: Transfer has to notice the deletion and
        // close the window instead of writing to the item.
        window.ED_Caption->setText(QStringLiteral("Too late"));
        window.Transfer(true);
        QVERIFY(window.Closing);
        QVERIFY(!window.isVisible());
        QCOMPARE(p.c.History().Count(), steps);
        p.c.History().Undo(); // the attachment is back, with its caption
        // Read through the pointer from before the deletion, so Undo must bring back the same
        // object and not a copy.
        QCOMPARE(p.file->Caption(), std::string("Caf\xe9 notes"));
    }

    /**
     * With BRIX_ATTACH_SCREENSHOT set, saves the window previewing a picture there, and
     * previewing a PDF beside it ("-pdf.png").
     */
    void screenshotOfAPicturePreview()
    {
        const QString target = qEnvironmentVariable("BRIX_ATTACH_SCREENSHOT");
        // Without the variable the test counts as skipped, not as passed.
        if (target.isEmpty())
            QSKIP("BRIX_ATTACH_SCREENSHOT not set");
        Project p;
        const QString picture = p.dir.filePath(QStringLiteral("Landscape.png"));
        QVERIFY(samplePicture(900, 560).save(picture));
        p.file->SetTarget(picture.toStdString());
        p.file->SetCaption("Holiday picture");
        TAttachPrp window;
        window.Project = &p.c;
        window.MakeFloating(nullptr);
        window.resize(420, 460);
        window.ShowItem(p.file);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.BTN_Preview->click();
        // Gives the event loop time to lay out and paint the preview before the window is grabbed.
        QTest::qWait(200);
        QVERIFY(window.grab().save(target));

        // The same window previewing a PDF, saved beside it.
        const QString pdf = p.dir.filePath(QStringLiteral("Paper.pdf"));
        {
            // Positions are in the writer's units, 1200 to the inch by default, so the text starts
            // half an inch from the left. As in previewOfAPdf(), the block completes the file
            // before it is shown.
            QPdfWriter writer(pdf);
            QPainter painter(&writer);
            QFont font = painter.font();
            font.setPointSize(28);
            painter.setFont(font);
            painter.drawText(QPoint(600, 1200), QStringLiteral("First page"));
            painter.drawImage(QRect(600, 1800, 6000, 3700), samplePicture(900, 560));
            writer.newPage();
            painter.drawText(QPoint(600, 1200), QStringLiteral("Second page"));
        }
        p.file->SetTarget(pdf.toStdString());
        // The item is the same but its target has changed, so it is shown again to load the new
        // path before Preview is clicked.
        window.ShowItem(p.file);
        window.BTN_Preview->click();
        QTest::qWait(500);
        QString pdfShot = target;
        // The variable has to name a file ending in .png: "shot.png" gives "shot-pdf.png" for the
        // second picture.
        pdfShot.replace(QStringLiteral(".png"), QStringLiteral("-pdf.png"));
        QVERIFY(window.grab().save(pdfShot));
    }
};

QTEST_MAIN(TestAttachmentProp)
#include "tst_attachmentprop.moc"
