// "Export Sheet..." of the sheet window: the PNG is the window's own drawing without selection
// marks, the visible part and the zoom are honoured, a PNG too large is refused, SVG and PDF
// are read back by readers that are not ours, and a cancelled export writes nothing.
#include "tst_sheetfixture.h"

#include "exchange/SheetPicture.h"
#include "platform/QtCanvas.h"
#include "sheets/SheetExport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>

#include <functional>

namespace {

/** Fills and confirms the export choices once they are shown; closes any other modal window. */
void pollChoices(const std::function<void(TExportSheetForm &)> &fill, bool *seen, int attempts)
{
    // The cast gives null both when no modal window is up yet and when the one on top is something
    // else.
    auto *form = qobject_cast<TExportSheetForm *>(QApplication::activeModalWidget());
    if (!form) {
        // Tries again every 10 ms, up to 200 times, so it waits about two seconds before giving
        // up.
        if (attempts < 200)
            QTimer::singleShot(
                10, [fill, seen, attempts] { pollChoices(fill, seen, attempts + 1); });
        else if (QWidget *other = QApplication::activeModalWidget())
            other->close(); // a safety net: the test fails instead of hanging
        return;
    }
    *seen = true;
    // The choices must be set before the click on Ok, which ends the dialog.
    fill(*form);
    QTest::mouseClick(form->BB_Ok->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

/** Answers the export choices dialog once it is shown, or fails the test instead of hanging. */
void answerChoices(std::function<void(TExportSheetForm &)> fill, bool *seen)
{
    *seen = false;
    // The pointer to the flag is used later from the event loop, so the caller's variable has to
    // live until the export returns.
    QTimer::singleShot(0, [fill = std::move(fill), seen] { pollChoices(fill, seen, 0); });
}

// Returns what the program prints. The result is empty if it cannot be started or runs longer than
// 60 seconds, and the callers' text checks then fail.
QString run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Counts the pixels whose colour differs. Images of different size give -1, so they can be
// mistaken neither for equal (0) nor for visibly changed (above 0).
int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // The mask drops the alpha byte: 0xFF102030 and 0x00102030 count as the same colour.
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF))
                ++count;
        }
    }
    return count;
}

} // namespace

// Exports through the window's menu item while the dialogs are answered by script, then reads the
// files back. The file chooser comes first and its filter decides the format; the choices dialog
// follows for PNG, SVG and PDF. A test therefore queues the file reply and arms answerChoices()
// before it triggers the menu item, which blocks until the export is over. The stopped exports
// call SheetPicture::write directly, without a window.
class TestSheetExport : public QObject, private SheetWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { StartSuite(); }
    void init()
    {
        // Makes the project but no window, so a test can still change the sheet, such as its zoom,
        // before open().
        StartCase();
        QVERIFY(m_dir.isValid());
        // A sheet as a user draws one: coloured notes, wrapped captions, links of two kinds.
        m_p->sheet->SetColor(0xE8F0F8);
        // Created first, which makes it the Note(0) selected later; likewise the first link below
        // is Link(0).
        TNoteItem *a = m_p->note("Start here", 60, 80, 140, 70);
        a->SetColor(0x80FFFF);
        TNoteItem *b = m_p->note("A caption long enough to wrap over lines", 420, 60, 120, 90);
        b->SetColor(0xFFE0E0);
        TNoteItem *c = m_p->note("Third", 250, 400);
        // Lies beyond the edge of the windows opened here, so a whole-sheet export has to draw
        // more than is in sight.
        m_p->note("Far away", 1700, 1300);
        TRelationItem *leads = m_p->relation("leads to");
        // Line style 0 sets this link apart from the other two, which take the helper's default of
        // 1.
        TLinkItem *curved = m_p->link(a, b, leads, 0);
        curved->SetLineColor(0x0000C0);
        curved->SetLineWidth(3);
        m_p->link(b, c, leads);
        m_p->link(c, a, m_p->relation("see also"));
    }
    void cleanup() { EndCase(); }

    void pngIsTheWindowsDrawingWithoutMarks_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::newRow("100 %") << 100;
        QTest::newRow("80 %") << 80;
        QTest::newRow("150 %") << 150;
    }

    void pngIsTheWindowsDrawingWithoutMarks()
    {
        QFETCH(int, zoom);
        m_p->sheet->SetZoom(zoom);
        open(700, 500);
        // Grabbing makes the area paint at once, so the offscreen image is current when it is
        // copied.
        area()->grab();
        // What the window shows before anything is selected: its offscreen image at scroll 0.
        const QImage shown = m_window->Offscreen().copy();
        // The comparison below starts at the sheet's top left corner, which holds only while the
        // window is not scrolled.
        QCOMPARE(m_window->OffscreenPos(), QPoint(0, 0));

        // Now with a selection and a highlighted link, which the export must leave out.
        m_window->SheetView->SelectNote(m_p->project.Note(0));
        m_window->SheetView->HighlightLink(m_p->project.Link(0));
        m_window->Redraw(false);
        area()->grab();
        // Shows that the marks really alter the drawing; otherwise an export without marks would
        // prove nothing.
        QVERIFY(differingPixels(m_window->Offscreen(), shown) > 0);

        const QString path = m_dir.filePath(QStringLiteral("sheet.png"));
        m_dialogs.fileReply(path, QStringLiteral("PNG Picture"));
        bool seen = false;
        answerChoices([zoom](TExportSheetForm &form) { form.ED_Zoom->setValue(zoom); }, &seen);
        m_window->MI_ExportSheet->trigger();
        QVERIFY(seen);
        const QImage exported(path);
        // The 2000 x 1500 sheet gives 1600 x 1200 pixels at 80 % and 3000 x 2250 at 150 %.
        QCOMPARE(exported.size(), QSize(qRound(2000 * zoom / 100.0), qRound(1500 * zoom / 100.0)));
        // The window paints only what is in sight; compare that part.
        const QRect sight
            = QRect(QPoint(0, 0), m_window->SB_Sheet->viewport()->size()).intersected(shown.rect());
        const QImage part = exported.copy(sight);
        // Both parts are brought to one pixel format first, so that a difference in format does
        // not count as a difference in colour.
        QCOMPARE(differingPixels(part, shown.copy(sight).convertToFormat(part.format())), 0);
    }

    void visiblePartIsWhatTheWindowShows()
    {
        open(600, 450);
        // At 100 % zoom a scroll offset equals sheet pixels, so the visible part must match the
        // whole picture from (300, 200) on.
        m_window->SB_Sheet->horizontalScrollBar()->setValue(300);
        m_window->SB_Sheet->verticalScrollBar()->setValue(200);
        const QSize viewport = m_window->SB_Sheet->viewport()->size();
        const QString whole = m_dir.filePath(QStringLiteral("whole.png"));
        const QString part = m_dir.filePath(QStringLiteral("part.png"));
        m_dialogs.fileReply(whole, QStringLiteral("PNG Picture"));
        bool seen = false;
        // Changes nothing, so the defaults apply: the whole sheet at 100 %.
        answerChoices([](TExportSheetForm &) {}, &seen);
        m_window->MI_ExportSheet->trigger();
        QVERIFY(seen);
        m_dialogs.fileReply(part, QStringLiteral("PNG Picture"));
        answerChoices([](TExportSheetForm &form) { form.RB_VisiblePart->setChecked(true); }, &seen);
        m_window->MI_ExportSheet->trigger();
        QVERIFY(seen);

        const QImage all(whole);
        const QImage shown(part);
        QCOMPARE(all.size(), QSize(2000, 1500));
        QCOMPARE(shown.size(), viewport);
        QCOMPARE(differingPixels(shown, all.copy(QRect(QPoint(300, 200), viewport))), 0);
    }

    void zoomScalesThePicture()
    {
        open();
        const QString path = m_dir.filePath(QStringLiteral("half"));
        m_dialogs.fileReply(path, QStringLiteral("PNG Picture"));
        bool seen = false;
        answerChoices(
            [](TExportSheetForm &form) {
                QCOMPARE(form.ED_Zoom->value(), 100); // the default
                form.ED_Zoom->setValue(50);
            },
            &seen);
        m_window->MI_ExportSheet->trigger();
        QVERIFY(seen);
        // The extension of the filter chosen was added.
        const QImage image(path + QStringLiteral(".png"));
        QCOMPARE(image.size(), QSize(1000, 750));
        // Pixel (500, 740) at 50 % is (1000, 1480) on the sheet, clear of notes and links, so it
        // shows the sheet's own colour.
        QCOMPARE(image.pixel(500, 740), QtCanvas::toQColor(0xE8F0F8).rgb());
    }

    void tooLargePngIsRefused()
    {
        open();
        const QString path = m_dir.filePath(QStringLiteral("huge.png"));
        m_dialogs.fileReply(path, QStringLiteral("PNG Picture"));
        bool seen = false;
        m_dialogs.answer(DialogService::Answer::Ok);
        // 1000 % turns 2000 x 1500 into 20000 x 15000. The width alone is over the limit of 16384,
        // and that is enough for the refusal.
        answerChoices([](TExportSheetForm &form) { form.ED_Zoom->setValue(1000); }, &seen);
        m_window->MI_ExportSheet->trigger();
        QCOMPARE(m_dialogs.unanswered(), 0);
        QVERIFY(seen);
        QCOMPARE(m_dialogs.messages(),
            QStringList { QStringLiteral(
                "The picture would be 20000 x 15000 pixels; a PNG picture can have at most "
                "16384 pixels on a side. Choose a smaller zoom or export only the visible "
                "part.") });
        QCOMPARE(m_dialogs.shown().back().icon, DialogService::Icon::Error);
        QVERIFY(!QFile::exists(path));
        // Drops the recorded message, so the empty list checked below speaks for the second export
        // alone.
        m_dialogs.clear();

        // The visible part of the same zoom fits.
        m_dialogs.fileReply(path, QStringLiteral("PNG Picture"));
        answerChoices(
            [](TExportSheetForm &form) {
                form.ED_Zoom->setValue(1000);
                form.RB_VisiblePart->setChecked(true);
            },
            &seen);
        const QSize viewport = m_window->SB_Sheet->viewport()->size();
        m_window->MI_ExportSheet->trigger();
        QVERIFY(m_dialogs.messages().isEmpty());
        // Ten times a viewport inside an 800 x 600 window stays under 8000 x 6000. QImageReader
        // takes the size from the file's header, which spares decoding so large a picture.
        QCOMPARE(QImageReader(path).size(), viewport * 10);
    }

    void svgHoldsTheCaptionsAsText()
    {
        open();
        const QString path = m_dir.filePath(QStringLiteral("sheet.svg"));
        m_dialogs.fileReply(path, QStringLiteral("SVG Drawing"));
        bool seen = false;
        // Zoom does not apply to an SVG, so its field must be disabled.
        answerChoices([](TExportSheetForm &form) { QVERIFY(!form.ED_Zoom->isEnabled()); }, &seen);
        m_window->MI_ExportSheet->trigger();
        QVERIFY(seen);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QString texts;
        QString viewBox;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("svg"))
                viewBox = xml.attributes().value(QLatin1String("viewBox")).toString();
            // Child elements are included because a caption may be split into nested elements. The
            // added line break keeps neighbouring captions from running together.
            if (xml.name() == QLatin1String("text"))
                texts += xml.readElementText(QXmlStreamReader::IncludeChildElements)
                    + QLatin1Char('\n');
        }
        // atEnd() is also true after a parse error, so the loop ending does not yet mean the file
        // is well formed.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(viewBox, QStringLiteral("0 0 2000 1500"));
        // The long caption from init() is not in this list, as it is wrapped over several lines in
        // the drawing.
        for (const char *caption : { "Start here", "Third", "Far away", "leads to", "see also" })
            QVERIFY2(texts.contains(QLatin1String(caption)), caption);
    }

    void pdfHoldsTheCaptionsAndTheSheetsSize()
    {
        open();
        const QString path = m_dir.filePath(QStringLiteral("sheet.pdf"));
        m_dialogs.fileReply(path, QStringLiteral("PDF Document"));
        bool seen = false;
        answerChoices([](TExportSheetForm &) {}, &seen);
        m_window->MI_ExportSheet->trigger();
        QVERIFY(seen);
        // Needs the pdfinfo program on the machine; if it is missing, the output is empty and the
        // next check fails.
        const QString info = run(QStringLiteral("pdfinfo"), { path });
        // One sheet pixel becomes one point. The run of spaces is part of pdfinfo's own layout and
        // must match exactly.
        QVERIFY2(
            info.contains(QStringLiteral("Page size:       2000 x 1500 pts")), qPrintable(info));
        QVERIFY2(
            info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
        // The "-" sends the text to standard output, which is where run() reads it.
        const QString text = run(QStringLiteral("pdftotext"), { path, QStringLiteral("-") });
        for (const char *caption : { "Start here", "Third", "Far away", "leads to", "see also" })
            QVERIFY2(text.contains(QLatin1String(caption)), caption);
    }

    void canvasFilterWritesACanvas()
    {
        open();
        const QString path = m_dir.filePath(QStringLiteral("board"));
        m_dialogs.fileReply(path, QStringLiteral("JSON Canvas"));
        // No answerChoices() is armed, so a choices dialog appearing here would block the test.
        m_window->MI_ExportSheet->trigger(); // no choices to make
        QFile file(path + QStringLiteral(".canvas"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The note's caption is written as a Markdown heading, hence the "# " before it.
        QVERIFY(file.readAll().contains("\"text\": \"# Start here\""));
    }

    void cancelledChoicesOrSaveWriteNothing()
    {
        open();
        // First the file chooser is cancelled; the second export gets a file name but has its
        // choices dialog rejected.
        m_dialogs.cancel();
        m_window->MI_ExportSheet->trigger();
        const QString path = m_dir.filePath(QStringLiteral("none.png"));
        m_dialogs.fileReply(path, QStringLiteral("PNG Picture"));
        bool seen = false;
        QTimer::singleShot(0, [&] {
            if (auto *form = qobject_cast<TExportSheetForm *>(QApplication::activeModalWidget())) {
                seen = true;
                form->reject();
            }
        });
        m_window->MI_ExportSheet->trigger();
        QVERIFY(seen);
        QVERIFY(!QFile::exists(path));
    }

    void stoppedExportWritesNothing_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("stopAt");
        // The callback goes on while done is below stopAt. With 0 it stops at the very first call;
        // with 3 it lets 0, 1 and 2 pass and stops once done reaches 3.
        QTest::newRow("PNG, first band") << int(SheetPicture::Format::Png) << 0;
        QTest::newRow("PNG, after the bands") << int(SheetPicture::Format::Png) << 3;
        QTest::newRow("PDF") << int(SheetPicture::Format::Pdf) << 0;
        QTest::newRow("SVG") << int(SheetPicture::Format::Svg) << 0;
    }

    void stoppedExportWritesNothing()
    {
        QFETCH(int, format);
        QFETCH(int, stopAt);
        const QString path = m_dir.filePath(QStringLiteral("stopped"));
        // The rows share one path in a folder that outlives them, so a file left by an earlier row
        // must not decide the result.
        QFile::remove(path);
        SheetPicture::Options options;
        options.format = SheetPicture::Format(format);
        int calls = 0;
        bool inRange = true;
        const bool written = SheetPicture::write(
            m_p->project, m_p->sheet, options, path, [&](int done, int total) {
                ++calls;
                // Gathers the verdict over all calls, since a failed QVERIFY in here could not end
                // the test function.
                inRange = inRange && done >= 0 && done <= total;
                return done < stopAt;
            });
        QVERIFY(!written);
        // Without a call the export would have failed for another reason than being stopped.
        QVERIFY(calls >= 1);
        QVERIFY(inRange);
        QVERIFY(!QFile::exists(path));
    }

    void exportMenuItemIsInThePopup()
    {
        open();
        QVERIFY(m_window->ME_FormPopup->actions().contains(m_window->MI_ExportSheet));
        QCOMPARE(m_window->MI_ExportSheet->text(), QStringLiteral("Export Sheet..."));
    }

private:
    // One folder serves the whole run, so files stay until the end. Tests that check for a missing
    // file need a name no other test writes.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestSheetExport)
#include "tst_sheetexport.moc"
