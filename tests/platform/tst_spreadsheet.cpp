// The .xlsx workbook of the spreadsheet export, read back with unzip and an XML reader of its
// own: every text in its cell, whole, as the user reads it.
#include "SpreadsheetFixture.h"
#include "XlsxReader.h"

#include "model/AttachItem.h"
#include "model/Errors.h"
#include "model/SpreadsheetLayout.h"
#include "platform/SpreadsheetWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Cells = QMap<QString, QString>;

// The tests share one temporary folder for the life of the test object, so each keeps to file
// names of its own in it. The test that checks for leftovers makes a separate folder instead, as
// files of the other tests would spoil its listing.
class TestSpreadsheet : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    /** A project whose one attachment has the caption, written and read back. */
    static QString roundTrip(const QString &file, const std::string &caption)
    {
        // The project holds one note and one attachment, so the attachment's caption lands in B4:
        // title in row 1, heading in row 3, first entry in row 4.
        TContainer project;
        TAttachment attachment = DefaultAttachment;
        attachment.Note = project.NewNote(DefaultNote);
        attachment.Caption = caption;
        project.NewAttachment(attachment);
        SpreadsheetWriter::write(file, SpreadsheetLayout(project, "T"));
        XlsxReader reader(file);
        const Cells cells = reader.cells();
        // QVERIFY2 returns without a value when it fails, which a function returning a QString may
        // not do, so it sits in a lambda. A failure is recorded but leaves only the lambda; the
        // cell is still looked up, and is an empty string if absent.
        [&] { QVERIFY2(reader.error().isEmpty(), qPrintable(reader.error())); }();
        return cells.value(QStringLiteral("B4"));
    }

private slots:
    void gardenProjectReadsBackCellByCell()
    {
        SpreadsheetFixture garden;
        const QString file = path("Garden.xlsx");
        SpreadsheetWriter::write(
            file, SpreadsheetLayout(*garden.project, SpreadsheetFixture::Title));

        XlsxReader reader(file);
        const Cells cells = reader.cells();
        QVERIFY2(reader.error().isEmpty(), qPrintable(reader.error()));
        QCOMPARE(reader.sheetNames().size(), 1);
        const QString t = QString::fromLatin1(SpreadsheetFixture::Title);
        // The whole map is compared, so a cell too many fails as surely as a missing one; rows 2,
        // 5, 10 and 13 must stay blank. Row 8 holds two notes at once: the text of the first and
        // the caption of the second.
        const Cells expected {
            { QStringLiteral("A1"),
                QStringLiteral("The following are the Attachments, Notes and Sheets of ") + t },
            { QStringLiteral("A3"), QStringLiteral("Attachments of ") + t },
            { QStringLiteral("B4"), QStringLiteral("Seed list") },
            { QStringLiteral("C4"), QStringLiteral("/home/gardener/seeds.pdf") },
            { QStringLiteral("D4"), QStringLiteral("from the shop") },
            { QStringLiteral("A6"), QStringLiteral("Notes of ") + t },
            { QStringLiteral("B7"), QStringLiteral("Caf\u00e9 plan") },
            // The whole text of each note, every paragraph, one row below its caption.
            { QStringLiteral("C8"), QStringLiteral("Dig the beds\nSow in M\u00e4rz") },
            { QStringLiteral("B8"), QStringLiteral("Watering") },
            { QStringLiteral("C9"), QStringLiteral("Water daily\nNever at noon") },
            { QStringLiteral("A11"), QStringLiteral("Sheets of ") + t },
            { QStringLiteral("B12"), QStringLiteral("Garden") },
            { QStringLiteral("C12"), QStringLiteral("The whole garden\nNorth side first") },
            { QStringLiteral("A14"), QStringLiteral("Note per Sheet of ") + t },
            { QStringLiteral("B15"), QStringLiteral("Garden") },
            { QStringLiteral("C16"), QStringLiteral("Caf\u00e9 plan") },
        };
        QCOMPARE(cells, expected);
    }

    void textsArriveAsTyped_data()
    {
        // Captions are bytes in the program's code page, the expected texts Unicode, hence two
        // column types.
        QTest::addColumn<QByteArray>("caption");
        QTest::addColumn<QString>("shown");
        // 0x80 and 0x9c are the telling bytes: Windows-1252 has the euro sign and the oe ligature
        // there, Latin-1 only control characters.
        QTest::newRow("code page letters")
            << QByteArray("Caf\xe9 \x80 \x9c") << QStringLiteral("Caf\u00e9 \u20ac \u0153");
        QTest::newRow("markup characters")
            << QByteArray("a < b & c > \"d\"") << QStringLiteral("a < b & c > \"d\"");
        QTest::newRow("outer spaces") << QByteArray("  padded  ") << QStringLiteral("  padded  ");
        // XML 1.0 does not allow U+0007 even as a character reference, so the writer must carry it
        // in some other form that the reader turns back.
        QTest::newRow("control character")
            << QByteArray("bell\x07") << QStringLiteral("bell\u0007");
        QTest::newRow("looks like a formula")
            << QByteArray("=SUM(A1:A3)") << QStringLiteral("=SUM(A1:A3)");
    }
    void textsArriveAsTyped()
    {
        QFETCH(QByteArray, caption);
        QFETCH(QString, shown);
        QCOMPARE(roundTrip(path("Texts.xlsx"), caption.toStdString()), shown);
    }

    void longTextIsCutToWhatACellHolds()
    {
        TContainer project;
        TNote note = DefaultNote;
        // Two bytes each in UTF-8: the cut counts characters, not bytes.
        const std::string text(40000, '\xe4');
        // The 40000 characters must exceed MaxCellCharacters, or nothing would be cut.
        note.Text = text;
        project.NewNote(note);
        const QString file = path("Long.xlsx");
        SpreadsheetWriter::write(file, SpreadsheetLayout(project, "T"));
        XlsxReader reader(file);
        // Without attachments the notes move up one row against the garden project: heading in row
        // 5, caption in row 6, text in C7.
        const QString cell = reader.cells().value(QStringLiteral("C7"));
        QCOMPARE(cell.size(), SpreadsheetWriter::MaxCellCharacters);
        QCOMPARE(cell, QString(SpreadsheetWriter::MaxCellCharacters, QChar(0xe4)));
    }

    void failuresNameThePathAndLeaveNoPartBehind_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("missing folder") << QStringLiteral("no such folder/Out.xlsx");
        QTest::newRow("target is a folder") << QStringLiteral("Folder.xlsx");
    }
    void failuresNameThePathAndLeaveNoPartBehind()
    {
        QFETCH(QString, target);
        QTemporaryDir dir;
        // The folder is made for both rows of data, but only the second one uses it as its target.
        QDir(dir.path()).mkdir(QStringLiteral("Folder.xlsx"));
        const QString file = dir.filePath(target);
        SpreadsheetFixture garden;
        try {
            SpreadsheetWriter::write(file, SpreadsheetLayout(*garden.project, "T"));
            QFAIL("the write did not fail");
        } catch (const EInOutError &error) {
            QVERIFY2(QString::fromStdString(error.what()).contains(file), error.what());
        }
        // Only files are listed, so Folder.xlsx itself does not count; anything found would be a
        // partly written workbook.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    }

    void layoutTallerThanAWorksheetIsRefusedBeforeWriting()
    {
        TSpreadsheetLayout layout;
        // One row over the limit is the smallest layout to be refused: 1048576 + 1 gives the
        // 1048577 of the message. No cells are needed, as LastRow alone decides.
        layout.LastRow = SpreadsheetWriter::MaxRows + 1;
        const QString file = path("Tall.xlsx");
        try {
            SpreadsheetWriter::write(file, layout);
            QFAIL("the write did not fail");
        } catch (const EInOutError &error) {
            QCOMPARE(QString::fromStdString(error.what()),
                QStringLiteral("The project needs 1048577 rows; a worksheet holds 1048576."));
        }
        QVERIFY(!QFile::exists(file));
    }

    void secondExportReplacesTheFirst()
    {
        const QString file = path("Again.xlsx");
        QCOMPARE(roundTrip(file, "first"), QStringLiteral("first"));
        QCOMPARE(roundTrip(file, "second"), QStringLiteral("second"));
        // Replacing the file must leave it readable by other users, which a private temporary file
        // moved into place would not be.
        QCOMPARE(QFile::permissions(file) & QFileDevice::ReadOther, QFileDevice::ReadOther);
    }
};

QTEST_MAIN(TestSpreadsheet)
#include "tst_spreadsheet.moc"
