/*
 * Runs the render command of brixtool as a separate process and checks what it leaves behind:
 * pixels of a PNG, the signature of a PDF, the tags of an SVG, or the exit code and error text of
 * a refused call. The process starts in the fixture folder, so projects are named relative to it,
 * while results go to full paths in one temporary folder that the tests share. Expected sheet and
 * note colours are written blue-green-red and converted before they are compared with pixels.
 */
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Fixture = QStringLiteral(BRIX_FIXTURES "/render");

struct Run
{
    // Stays -1 if the process did not start, ran out of time or crashed, so it can match no
    // expected code.
    int exitCode = -1;
    QString errors;
};

/** Runs brixtool in the fixture folder, where the notes' pictures are named relative to it. */
Run brixtool(const QStringList &args)
{
    QProcess process;
    process.setWorkingDirectory(Fixture);
    process.start(QStringLiteral(BRIXTOOL_PATH), args);
    // False after two minutes, and also when the program could not be started. Returning destroys
    // the QProcess, which kills a child that is still running.
    if (!process.waitForFinished(120000))
        return {};
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromLocal8Bit(process.readAllStandardError()) };
}

// Red is in the low byte and blue in the high one: 0x00FFFF becomes red 255, green 255, blue 0,
// which is yellow.
QRgb rgbOf(unsigned bgr)
{
    return qRgb(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

} // namespace

class TestRender : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(m_dir.isValid()); }

    void drawsTheSheetAtItsOwnZoom()
    {
        const QString out = m_dir.filePath(QStringLiteral("overview.png"));
        const Run run = brixtool(
            { QStringLiteral("render"), QStringLiteral("Render.brx"), QStringLiteral("--sheet"),
                QStringLiteral("Overview"), QStringLiteral("--output"), out });
        QCOMPARE(run.exitCode, 0);
        // A missing or unreadable file gives a null image rather than an error, hence the check
        // before any pixel is read.
        const QImage image(out);
        QVERIFY(!image.isNull());
        // 900 x 600 at 100 %, the outline's right and bottom edges exclusive.
        QCOMPARE(image.size(), QSize(900, 600));
        QCOMPARE(image.pixel(0, 0), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(899, 300), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(450, 599), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(5, 590), rgbOf(0xF8F0E8)); // the sheet's colour
        // "A caption long enough..." at (80, 330), 120 x 70, yellow, outlined black.
        QCOMPARE(image.pixel(80, 330), qRgb(0, 0, 0));
        // Ten units inside the note's right and bottom edges, which are at 200 and 400.
        QCOMPARE(image.pixel(190, 390), rgbOf(0x00FFFF));
        // The aggregation note at (650, 430), 80 x 50, casts a black shadow 5 units off.
        QCOMPARE(image.pixel(732, 482), qRgb(0, 0, 0));
        // Inside the note, whose edges are at 730 and 480. The point before it lies 2 units past
        // both, within the 5 units of the shadow.
        QCOMPARE(image.pixel(700, 470), qRgb(255, 255, 255));
        // The note placed at X = 820 with Width 120 is cut at the sheet edge.
        QCOMPARE(image.pixel(850, 300), rgbOf(0xFFD0D0));
        // The picture fills "Start" (40, 40, 180 x 120): not the note's own colour.
        QVERIFY(image.pixel(60, 140) != rgbOf(0xC0FFFF));
        // The logo sits in the middle cell of "Logo in the middle" (360, 60, 98 x 98).
        QCOMPARE(image.pixel(409, 109), qRgb(255, 255, 255)); // the logo's white bar
        // In the lower left cell, outside the logo, so the note's own colour shows. The point
        // before is the centre: 360 + 49 and 60 + 49.
        QCOMPARE(image.pixel(375, 140), rgbOf(0xE0E0FF));
    }

    void selectionAndZoom()
    {
        const QString out = m_dir.filePath(QStringLiteral("half.png"));
        const Run run = brixtool({ QStringLiteral("render"), QStringLiteral("Render.brx"),
            QStringLiteral("--sheet"), QStringLiteral("Overview"), QStringLiteral("--zoom"),
            QStringLiteral("50"), QStringLiteral("--select"), QStringLiteral("Cut at the edge"),
            QStringLiteral("--output"), out });
        QCOMPARE(run.exitCode, 0);
        const QImage image(out);
        // Half of 900 x 600, the size drawn when no zoom is given.
        QCOMPARE(image.size(), QSize(450, 300));
        // The selected note's top-left corner square, 7 units: 3 to 4 pixels at 50 %.
        QCOMPARE(image.pixel(411, 126), qRgb(0, 0, 0));
        // The note starts at X = 820, which is 410 at 50 %, so 411 and 412 both fall inside the
        // square.
        QCOMPARE(image.pixel(412, 127), qRgb(0, 0, 0));
    }

    void writesPdf()
    {
        const QString out = m_dir.filePath(QStringLiteral("details.pdf"));
        const Run run = brixtool(
            { QStringLiteral("render"), QStringLiteral("Render.brx"), QStringLiteral("--sheet"),
                QStringLiteral("Details"), QStringLiteral("--output"), out });
        QCOMPARE(run.exitCode, 0);
        QFile pdf(out);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QCOMPARE(pdf.read(5), QByteArray("%PDF-"));
    }

    void writesSvg()
    {
        const QString out = m_dir.filePath(QStringLiteral("details.svg"));
        const Run run = brixtool(
            { QStringLiteral("render"), QStringLiteral("Render.brx"), QStringLiteral("--sheet"),
                QStringLiteral("Details"), QStringLiteral("--output"), out });
        QCOMPARE(run.exitCode, 0);
        QFile svg(out);
        QVERIFY(svg.open(QIODevice::ReadOnly));
        const QByteArray text = svg.readAll();
        QVERIFY(text.contains("<svg"));
        // The closing tag shows that the drawing was written to its end.
        QVERIFY(text.contains("</svg>"));
        QVERIFY(text.contains("<title>Details</title>"));
    }

    // Exit code 2 goes with a command line that is rejected, 1 with a project or sheet that cannot
    // be found. The message need only be part of the error text.
    void failures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown sheet")
            << QStringList { QStringLiteral("Render.brx"), QStringLiteral("--sheet"),
                   QStringLiteral("Nowhere"), QStringLiteral("--output"), QStringLiteral("x.png") }
            << 1 << QStringLiteral("no sheet captioned \"Nowhere\"");
        QTest::newRow("zoom out of range")
            << QStringList { QStringLiteral("Render.brx"), QStringLiteral("--sheet"),
                   QStringLiteral("Overview"), QStringLiteral("--zoom"), QStringLiteral("5"),
                   QStringLiteral("--output"), QStringLiteral("x.png") }
            << 2 << QStringLiteral("--zoom takes a percentage from 10 to 10000");
        QTest::newRow("no output") << QStringList { QStringLiteral("Render.brx"),
            QStringLiteral("--sheet"), QStringLiteral("Overview") }
                                   << 2 << QStringLiteral("required");
        QTest::newRow("unknown format") << QStringList { QStringLiteral("Render.brx"),
            QStringLiteral("--sheet"), QStringLiteral("Overview"), QStringLiteral("--output"),
            QStringLiteral("x.tiff") } << 2
                                        << QStringLiteral(".png, .pdf or .svg");
        QTest::newRow("missing project")
            << QStringList { QStringLiteral("Missing.brx"), QStringLiteral("--sheet"),
                   QStringLiteral("Overview"), QStringLiteral("--output"), QStringLiteral("x.png") }
            << 1 << QString();
    }

    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        // The process runs in the fixture folder, so a bare output name would land there. Names
        // beginning with "x." are moved to the temporary folder; project and sheet names pass
        // unchanged.
        for (QString &arg : args) {
            if (arg.startsWith(QStringLiteral("x.")))
                arg = m_dir.filePath(arg);
        }
        args.prepend(QStringLiteral("render"));
        const Run run = brixtool(args);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.errors.contains(message), qPrintable(run.errors));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("x.png"))));
    }

private:
    // Lives as long as the test object, so the tests use different file names to keep their
    // results apart.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestRender)
#include "tst_render.moc"
