// "Export Contents..." of the sheet window: the description and the contents document saved as
// ODF text, HTML and Markdown and read back, pictures kept in ODF and HTML.
//
// The tables of file names and texts read best as plain literals.
#undef QT_NO_CAST_FROM_ASCII

#include "FakePropertyHost.h"
#include "PropertyTestServices.h"
#include "QuietPlatform.h"

#include "model/Container.h"
#include "model/EditHistory.h"
#include "platform/DialogService.h"
#include "platform/RichText.h"
#include "properties/SheetProp.h"
#include "widgets/RichEdit.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

namespace {

/** A note text with a 24 x 16 picture in it, as the note window would save it. */
std::string textWithPicture()
{
    // The document, its resource and the cursor stay local; what leaves is the string that
    // RichText::save makes of them.
    QTextDocument document;
    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    // The resource and the image format further down share the name "pic"; that name is the one
    // link between the inserted image and its pixels, so the two must stay equal.
    document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic")), picture);
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("Look: "));
    QTextImageFormat image;
    image.setName(QStringLiteral("pic"));
    // The shown size equals the pixel size, so the 24 x 16 that the tests look for holds for the
    // picture as drawn and as stored.
    image.setWidth(24);
    image.setHeight(16);
    cursor.insertImage(image);
    return RichText::save(document);
}

// A project with one sheet and two placed notes: Alpha has formatted text, Beta has the picture.
// Building it again in each test row keeps rows independent.
struct Project
{
    TContainer c;
    TSheetItem *plan;

    Project()
    {
        TSheet sheet = DefaultSheet;
        sheet.Caption = "Plan";
        sheet.Description = "{\\rtf1\\ansi {\\b Plan} of the week\\par}";
        plan = c.NewSheet(sheet);
        TNote note = DefaultNote;
        note.Caption = "Alpha";
        note.Text = "{\\rtf1\\ansi First {\\i note}\\par}";
        c.PlaceNote(c.NewNote(note), plan, 10, 10);
        // The same TNote is filled again for the second note; only caption and text differ from
        // Alpha's.
        note.Caption = "Beta";
        note.Text = textWithPicture();
        c.PlaceNote(c.NewNote(note), plan, 200, 10);
        c.History().Clear();
    }
};

// Runs a program to its end and returns its standard output as UTF-8. A program that cannot be
// started gives an empty string, so callers find out by checking the text they expect.
QString output(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// The script of dialog answers comes from the base class. Each test row queues its answers first,
// triggers the action, then reads what was shown.
class TestSheetContents : public QObject, private PropertyTestServices
{
    Q_OBJECT

    FakePropertyHost host;

private slots:
    void initTestCase()
    {
        quietOffscreenPlatform();
        installServices();
    }
    void cleanupTestCase() { removeServices(); }
    void init()
    {
        // Dialogs recorded by one row must not count in the next, since the tests look at fixed
        // positions such as shown().at(0).
        dialogs.clear();
        TPropertyFrm::SetHost(&host);
    }
    void cleanup()
    {
        // The two checks go in both directions: no dialog came up without a prepared answer, and
        // no prepared answer was left over.
        QCOMPARE(dialogs.unanswered(), 0);
        QVERIFY(dialogs.allAnswersUsed());
        TPropertyFrm::SetHost(nullptr);
    }

    // The first two columns are the chooser's reply, the name typed and the filter picked; the
    // third is the file that must exist afterwards.
    void savesAndReadsBack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("written"); // the file the chooser's answer ends up as
        QTest::newRow("ODF") << "plan.odt"
                             << "ODF Text"
                             << "plan.odt";
        QTest::newRow("HTML") << "plan.html"
                              << "HTML"
                              << "plan.html";
        QTest::newRow("Markdown") << "plan.md"
                                  << "Markdown"
                                  << "plan.md";
        // Without an extension the filter supplies it: "plan" with HTML becomes "plan.html".
        QTest::newRow("HTML by filter") << "plan"
                                        << "HTML"
                                        << "plan.html";
        // An extension in the name wins over the filter, so "plan.md" under ODF Text is written as
        // Markdown.
        QTest::newRow("typed extension counts") << "plan.md"
                                                << "ODF Text"
                                                << "plan.md";
    }

    void savesAndReadsBack()
    {
        QFETCH(QString, name);
        QFETCH(QString, filter);
        QFETCH(QString, written);
        Project p;
        TSheetPrp w;
        w.Project = &p.c;
        w.ShowItem(p.plan);
        QTemporaryDir dir;
        // The reply has to be queued before the trigger, because the chooser is answered while the
        // trigger is still running.
        dialogs.fileReply(dir.filePath(name), filter);
        auto *action = w.findChild<QAction *>(QStringLiteral("SheetExportContents"));
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("Export Contents..."));
        action->trigger();
        QCOMPARE(dialogs.shown().at(0).file.filter,
            QStringLiteral("ODF Text|*.odt|HTML|*.html|Markdown|*.md"));
        QVERIFY(dialogs.messages().isEmpty());
        const QString path = dir.filePath(written);
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray bytes = file.readAll();

        QString text;
        if (written.endsWith(QLatin1String(".odt"))) {
            // Read by another program: the archive holds the text and the picture.
            const QString list = output(QStringLiteral("unzip"), { QStringLiteral("-l"), path });
            QVERIFY2(list.contains(QStringLiteral("content.xml")), qPrintable(list));
            // Takes the entry's name from the listing, from "Pictures/" up to the next white
            // space, so the test does not depend on how the writer names its pictures.
            const QRegularExpressionMatch entry
                = QRegularExpression(QStringLiteral("Pictures/\\S+")).match(list);
            QVERIFY2(entry.hasMatch(), qPrintable(list));
            // The picture is read as raw bytes here; output() would decode them as UTF-8 and
            // damage them.
            QProcess unzip;
            unzip.start(QStringLiteral("unzip"), { QStringLiteral("-p"), path, entry.captured(0) });
            QVERIFY(unzip.waitForFinished(60000));
            const QImage picture = QImage::fromData(unzip.readAllStandardOutput());
            QCOMPARE(picture.size(), QSize(24, 16));
            const QString content = output(QStringLiteral("unzip"),
                { QStringLiteral("-p"), path, QStringLiteral("content.xml") });
            text = content;
            // Dropping the tags joins text that formatting had split, so the bold "Plan" and " of
            // the week" read as one phrase again.
            text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        } else if (written.endsWith(QLatin1String(".html"))) {
            QTextDocument read;
            read.setHtml(QString::fromUtf8(bytes));
            text = read.toPlainText();
            // The picture travels inside the file, and decodes to its own size.
            const QRegularExpressionMatch data
                = QRegularExpression(QStringLiteral("src=\"data:image/png;base64,([^\"]+)\""))
                      .match(QString::fromUtf8(bytes));
            QVERIFY(data.hasMatch());
            const QImage picture
                = QImage::fromData(QByteArray::fromBase64(data.captured(1).toLatin1()), "PNG");
            QCOMPARE(picture.size(), QSize(24, 16));
            // PNG keeps colours exactly, so the pixel can be compared with the fill colour without
            // a tolerance.
            QCOMPARE(picture.pixel(3, 3), qRgb(10, 200, 30));
        } else {
            QTextDocument read;
            read.setMarkdown(QString::fromUtf8(bytes));
            text = read.toPlainText();
            // The emphasis marks are looked for in the raw bytes, since the plain text read back
            // no longer has them.
            QVERIFY(bytes.contains("**Plan**"));
            QVERIFY(bytes.contains("*note*"));
        }
        // Description first, then each note's caption and text, in the window's order.
        const QStringList order { "Plan of the week", "Alpha", "First note", "Beta", "Look:" };
        // Starting at -1 makes the first search begin at 0. A missing piece gives -1, which is
        // never greater than the last position, so absence and wrong order fail the same check.
        qsizetype at = -1;
        for (const QString &piece : order) {
            const qsizetype found = text.indexOf(piece, at + 1);
            QVERIFY2(found > at, qPrintable(piece + QStringLiteral(" in ") + text));
            at = found;
        }
    }

    void unwritableFileIsReported()
    {
        Project p;
        TSheetPrp w;
        w.Project = &p.c;
        w.ShowItem(p.plan);
        dialogs.fileReply(QStringLiteral("/no/such/folder/plan.odt"), QStringLiteral("ODF Text"));
        // The error message is a second dialog after the chooser and needs an answer of its own.
        dialogs.answer(DialogService::Answer::Ok);
        w.findChild<QAction *>(QStringLiteral("SheetExportContents"))->trigger();
        QCOMPARE(dialogs.messages().size(), 1);
        // Only the beginning is compared, because the reason after the colon depends on the
        // system.
        QVERIFY(dialogs.messages().at(0).startsWith(
            QStringLiteral("The file /no/such/folder/plan.odt could not be written: ")));
        // The chooser is recorded too, so the error is the last dialog shown, while messages()
        // counts it as the only message.
        QCOMPARE(dialogs.shown().back().icon, DialogService::Icon::Error);
    }
};

QTEST_MAIN(TestSheetContents)
#include "tst_sheetcontents.moc"
