// Note texts come from files, and the note window is the first window that parses them: every
// file of the RTF corpus and texts made to hurt a reader open in it, and it goes on taking keys.
#include "PropertyTestServices.h"
#include "QuietPlatform.h"
#include "RtfCorpus.h"

#include "model/Container.h"
#include "model/NoteItem.h"
#include "platform/DialogService.h"
#include "platform/Settings.h"
#include "platform/ShellService.h"
#include "properties/NoteProp.h"
#include "widgets/RichEdit.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <string>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

std::string repeated(const std::string &piece, int times)
{
    std::string out;
    out.reserve(piece.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

/** A grey PNG of the size, as the hex digits of an RTF picture. */
std::string pngHex(int width, int height)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(128);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toHex().toStdString();
}

/** About size bytes of formatted paragraphs with a table now and then. */
std::string formattedText(size_t size)
{
    const std::string paragraph = "\\pard\\sa100 plain {\\b bold} {\\i\\cf1 italic} {\\f1\\fs28 "
                                  "larger words in another font} and more plain words\\par\r\n";
    const std::string table
        = repeated("\\trowd\\cellx2000\\cellx4000\\pard\\intbl one\\cell two\\cell\\row\r\n", 3);
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
                      "{\\colortbl;\\red200\\green0\\blue0;}\r\n";
    for (int i = 0; rtf.size() < size; ++i)
        rtf += i % 30 == 29 ? table : paragraph;
    return rtf + "}";
}

} // namespace

class TestNoteHostile : public QObject, private PropertyTestServices
{
    Q_OBJECT

    /** Shows the text in a note window, types into it and checks that the edit is stored. */
    static void showAndType(TContainer &project, TNoteItem *note)
    {
        TNotePrp w;
        w.SetProject(&project);
        w.resize(757, 442);
        w.show();
        w.ShowItem(note);
        QApplication::processEvents();
        w.repaint();
        RichEdit *editor = w.RichViewEdit1;
        editor->setFocus();
        editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor, QStringLiteral("ok"));
        QCOMPARE(editor->toPlainText().right(2), QStringLiteral("ok"));
        // The edit reaches the note as a whole RTF document.
        w.StorePendingText();
        QVERIFY(!w.TextPending());
        QVERIFY(note->Text().View().starts_with("{\\rtf"));
        // Typing at the end laid out all of it; back at the start it paints again.
        editor->moveCursor(QTextCursor::Start);
        w.repaint();
    }

    static void showText(const std::string &text)
    {
        TContainer project;
        project.Folder = "/tmp/";
        TNote record = DefaultNote;
        record.Caption = "Hostile";
        record.Text = text;
        showAndType(project, project.NewNote(record));
    }

private slots:
    void initTestCase()
    {
        quietOffscreenPlatform();
        installServices();
        TNotePrp::StoreDelayMs = 0;
    }
    void cleanupTestCase() { removeServices(); }
    void cleanup() { QCOMPARE(dialogs.unanswered(), 0); }

    void everyCorpusFileOpens_data()
    {
        QTest::addColumn<QString>("path");
        const QStringList files = corpusFiles();
        QVERIFY(files.size() > 50);
        for (const QString &path : files)
            QTest::newRow(qPrintable(path.section(u'/', -2))) << path;
    }
    void everyCorpusFileOpens()
    {
        QFETCH(QString, path);
        showText(readAll(path));
    }

    void hostileTextOpens_data()
    {
        QTest::addColumn<QByteArray>("text");
        auto row = [](const char *name, const std::string &text) {
            QTest::newRow(name) << QByteArray::fromStdString(text);
        };
        const int deep = 100000;
        row("nested 100,000 deep",
            "{\\rtf1 " + std::string(deep, '{') + "deep" + std::string(deep, '}') + " after}");
        row("opened 100,000 deep, never closed", "{\\rtf1 " + repeated("{\\b x", deep));
        row("closed 100,000 times", "{\\rtf1 a" + std::string(deep, '}') + "b}");
        row("\\bin claiming 2 GB", "{\\rtf1 a{\\pict\\pngblip\\bin2147483647 xyz}} b}");
        row("\\bin of 16 MB in a picture",
            "{\\rtf1 a{\\pict\\pngblip\\bin16777216 " + std::string(size_t(16) << 20, '\x89')
                + "}b}");
        row("\\bin of 16 MB in the text",
            "{\\rtf1 a\\bin16777216 " + std::string(size_t(16) << 20, '{') + " b}");
        row("giant \\picw and \\pich",
            "{\\rtf1{\\pict\\wmetafile8\\picw2147483647\\pich2147483647 0102}"
            "{\\pict\\pngblip\\picw2147483647\\pich2147483647\\picwgoal2147483647"
            "\\pichgoal2147483647 "
                + pngHex(4, 4) + "}{\\pict\\emfblip\\picw-5\\pich99999999 00}}");
        // More pixels than the picture budget: the first are decoded, the rest are placeholders.
        const int side = kSanitized ? 1000 : 4000;
        row("many large pictures",
            "{\\rtf1 " + repeated("{\\pict\\pngblip " + pngHex(side, side) + "}\\par ", 24) + "}");
        // Qt lays out a table as a whole, in time linear in its rows (about 0.2 ms a row).
        row("a table of 2,000 rows",
            "{\\rtf1 "
                + repeated("\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row ", 2000)
                + "}");
    }
    void hostileTextOpens()
    {
        QFETCH(QByteArray, text);
        showText(text.toStdString());
    }

    /**
     * A notes file of about 70 MB (under the sanitizers 8 MB: the reading is the same, the time
     * is not), with the hostile texts among large formatted ones, opened through the model.
     */
    void largeNotesFileOpens()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("big.brx")).toStdString();
        const int filler = kSanitized ? 8 : 68;
        {
            TContainer project;
            project.Folder = dir.path().toStdString() + "/";
            TNote record = DefaultNote;
            record.Text = formattedText(size_t(1) << 20);
            for (int i = 0; i < filler; ++i) {
                record.Caption = "Large " + std::to_string(i);
                project.NewNote(record);
            }
            record.Caption = "Deep";
            record.Text = "{\\rtf1 " + std::string(100000, '{') + "deep}";
            project.NewNote(record);
            record.Caption = "Bin";
            record.Text = "{\\rtf1 {\\pict\\pngblip\\bin2147483647 xyz}}";
            project.NewNote(record);
            project.Save(path);
        }
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("big_Not.dat"))).size()
            > qint64(filler) * 1000000);
        TContainer project;
        project.Open(path);
        QCOMPARE(project.NoteCount(), filler + 2);
        for (int i : { 0, filler - 1, filler, filler + 1 })
            showAndType(project, project.Note(i));
    }
};

QTEST_MAIN(TestNoteHostile)
#include "tst_notehostile.moc"
