// The rich-text layer: RTF read into QTextDocument, written back, plain text, web addresses.
#include "RtfCorpus.h"

#include "platform/RichText.h"
#include "platform/RtfReader.h"
#include "platform/RtfWriter.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>

#include <memory>
#include <string>

namespace {

// QTextDocument is a QObject and cannot be copied, so each call builds one on the heap and hands
// ownership to the caller. Blocks, formats' resources and tables reached through the result need
// the pointer kept; in an expression such as load(x)->begin() the document lives only until the
// end of the full expression.
std::unique_ptr<QTextDocument> load(std::string_view rtf)
{
    auto doc = std::make_unique<QTextDocument>();
    RichText::load(*doc, rtf);
    return doc;
}

/** The first fragment containing the text, or an invalid format. */
QTextCharFormat formatOf(const QTextDocument &doc, const QString &text)
{
    // The walk over blocks also enters table cells, since their paragraphs are ordinary blocks of
    // the document. A match must lie inside one fragment, so a text crossing a change of format is
    // not found, and the earliest fragment wins: a search word has to be one that no earlier run
    // contains.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().text().contains(text))
                return it.fragment().charFormat();
        }
    }
    // No property is set here, so for a text that is not found isAnchor() is false, the weight is
    // not bold and the foreground has no brush.
    return {};
}

// Matches against the whole paragraph, so unlike formatOf the text may cross several runs. The
// first paragraph in document order wins, and a default-constructed, invalid block comes back when
// there is none.
QTextBlock blockWith(const QTextDocument &doc, const QString &text)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.text().contains(text))
            return b;
    }
    return {};
}

/**
 * Each block as "alignment margin mark: runs" (the mark tells a bold or italic paragraph mark,
 * "b" or "i"), a run's text marked * when bold and / when
 * italic: what a reader joining runs and paragraphs into fewer insertions must keep.
 */
QStringList blockShapes(const QTextDocument &doc)
{
    // Traced on {\b A\par}B\par C, this gives "l0-: A*", "l0b: B" and "l0-: C". The margin is in
    // pixels, so \li720 shows as 48.
    QStringList shapes;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const Qt::Alignment a = b.blockFormat().alignment();
        // Left and justified paragraphs both end up as "l"; describe() is the one that tells them
        // apart.
        QString shape = (a & Qt::AlignHCenter) ? QStringLiteral("c")
            : (a & Qt::AlignRight)             ? QStringLiteral("r")
                                               : QStringLiteral("l");
        shape += QString::number(b.blockFormat().leftMargin());
        QString mark;
        // A block's character format is that of the break which opened it, not of its text. A bold
        // \par after A therefore marks the following paragraph, and the first block of a document
        // has no break before it.
        if (b.charFormat().fontWeight() == QFont::Bold)
            mark += QLatin1Char('b');
        if (b.charFormat().fontItalic())
            mark += QLatin1Char('i');
        shape += mark.isEmpty() ? QStringLiteral("-") : mark;
        shape += QLatin1Char(':');
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            shape += QLatin1Char(' ') + it.fragment().text()
                + (f.fontWeight() == QFont::Bold ? QStringLiteral("*") : QString())
                + (f.fontItalic() ? QStringLiteral("/") : QString());
        }
        shapes << shape;
    }
    return shapes;
}

// Splits the compact form used in the data rows at each bar, so a shape written this way must not
// contain one. The input is taken as Latin-1; a row with a character beyond that has to build its
// QStringList itself, as the line separator row does.
QStringList shapeList(const char *joined)
{
    return QString::fromLatin1(joined).split(QLatin1Char('|'));
}

// A run need not name a font. Falling back to the document's default font makes a run that states
// this font and a run that leaves it out compare as equal.
QString family(const QTextDocument &doc, const QTextCharFormat &f)
{
    const QStringList families = f.fontFamilies().toStringList();
    return families.isEmpty() ? doc.defaultFont().family() : families.first();
}

/**
 * A description of everything the layer promises to keep: per paragraph its place (cell),
 * alignment and margins, per run of equal formatting its text, font, size, emphasis, colours,
 * link target, and per picture its size.
 */
QStringList describe(const QTextDocument &doc)
{
    // The result is a flat list with a "P" line for each paragraph, followed by indented lines for
    // its runs and pictures. Round-trip tests compare two such lists, so whatever is left out
    // here, such as list membership or column widths, goes unnoticed by them.
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QString head = QStringLiteral("P");
        // A cursor at the block's start is what gives access to the enclosing table; for a nested
        // table that is the innermost one.
        QTextCursor c(b);
        if (QTextTable *t = c.currentTable()) {
            const QTextTableCell cell = t->cellAt(c);
            head += QStringLiteral(" cell %1,%2 of %3x%4")
                        .arg(cell.row())
                        .arg(cell.column())
                        .arg(t->rows())
                        .arg(t->columns());
        }
        // Margins are turned back from pixels to twips, 15 to a pixel at 96 pixels and 1440 twips
        // to the inch: 48 px gives 720. Rounding to whole twips keeps tiny floating-point
        // differences from counting as a change.
        const QTextBlockFormat bf = b.blockFormat();
        head += QStringLiteral(" a%1 l%2 r%3 i%4 t%5 b%6")
                    .arg(int(bf.alignment() & Qt::AlignHorizontal_Mask))
                    .arg(qRound(bf.leftMargin() * 15))
                    .arg(qRound(bf.rightMargin() * 15))
                    .arg(qRound(bf.textIndent() * 15))
                    .arg(qRound(bf.topMargin() * 15))
                    .arg(qRound(bf.bottomMargin() * 15));
        out << head;
        // Starts empty for each paragraph, so the first run always opens a line of its own and is
        // not joined to the paragraph's head line.
        QString lastSig;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            const QTextCharFormat f = fr.charFormat();
            if (f.isImageFormat()) {
                const QTextImageFormat img = f.toImageFormat();
                out << QStringLiteral("  image %1x%2 %3")
                           .arg(qRound(img.width()))
                           .arg(qRound(img.height()))
                           .arg(img.stringProperty(RtfImageProperty::Kind));
                // The last line is now the picture's. Without this reset, text that follows in the
                // same format as the text before the picture would be appended to the picture
                // line.
                lastSig.clear();
                continue;
            }
            // Unset values are replaced by what they amount to: a missing size becomes the default
            // font's, and a missing brush becomes an empty colour, which stays distinct from
            // explicit black, "#000000". Weights above Medium count as bold, so DemiBold and Bold
            // give the same signature.
            const QString sig
                = QStringLiteral("%1 %2 b%3 i%4 u%5 s%6 v%7 fg%8 bg%9 link%10")
                      .arg(family(doc, f))
                      .arg(f.fontPointSize() > 0 ? f.fontPointSize()
                                                 : doc.defaultFont().pointSizeF())
                      .arg(f.fontWeight() > QFont::Medium)
                      .arg(f.fontItalic())
                      .arg(f.fontUnderline())
                      .arg(f.fontStrikeOut())
                      .arg(int(f.verticalAlignment()))
                      .arg(f.foreground().style() == Qt::NoBrush ? QString()
                                                                 : f.foreground().color().name())
                      .arg(f.background().style() == Qt::NoBrush ? QString()
                                                                 : f.background().color().name())
                      .arg(f.isAnchor() ? f.anchorHref() : QString());
            // Qt splits fragments at any difference in their formats, including properties not
            // listed in the signature. Joining neighbours with equal signatures keeps such splits
            // out of the comparison.
            if (sig == lastSig) {
                out.last() += fr.text();
            } else {
                out << QStringLiteral("  [") + sig + QStringLiteral("] ") + fr.text();
                lastSig = sig;
            }
        }
    }
    return out;
}

// One solid colour in a format without alpha, encoded as PNG, which is lossless: a pixel read back
// after decoding has exactly the colour passed in.
QByteArray pngBytes(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Lower-case digits without separators. Tests also search for this string in the writer's output,
// so a match there requires the writer to use the same case and to leave the digits unbroken.
std::string hex(const QByteArray &bytes)
{
    return bytes.toHex().toStdString();
}

// The byte order mark goes first because simplified() does not regard it as white space. After
// that, runs of spaces, tabs, line ends and no-break spaces shrink to one space, so two texts
// compare by their words and not by how cells and paragraphs are separated.
QString normalised(QString text)
{
    text.remove(QChar(0xFEFF));
    return text.simplified();
}

// Looks along the PATH and gives an empty string when nothing is found, which is the condition on
// which the LibreOffice tests skip.
QString soffice()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

/** Converts files with LibreOffice into outDir; returns false when it did not run. */
bool convertWithLibreOffice(
    const QStringList &files, const QString &filter, const QString &outDir, const QString &profile)
{
    QProcess p;
    QStringList args { QStringLiteral("--headless"),
        QStringLiteral("-env:UserInstallation=file://") + profile, QStringLiteral("--convert-to"),
        filter, QStringLiteral("--outdir"), outDir };
    // All files go into one invocation, so the slow program start is paid once per call and not
    // once per document.
    args << files;
    p.start(soffice(), args);
    // The limit is 400 seconds for the whole batch. The wait also fails when the program could not
    // be started, and the destructor of QProcess kills a process that is still running.
    if (!p.waitForFinished(400000))
        return false;
    // Only a crash counts as failure; an exit code other than 0 still gives true. Callers
    // therefore look for the output files themselves.
    return p.exitStatus() == QProcess::NormalExit;
}

// A file that cannot be opened and an empty file both give an empty string, so callers that care
// about the difference check for existence first.
QString readUtf8(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

/** The pixel rows holding ink within the rectangle of the image. */
int inkHeight(const QImage &image, const QRect &rect)
{
    // The result is the distance from the first to the last row with ink, gaps included: ink in
    // rows 10 and 14 alone gives 5. The value -1 stands for "no ink yet", because row 0 is a valid
    // top.
    int top = -1, bottom = -1;
    // Clipping to the image keeps pixel() within its bounds. A rectangle wholly outside becomes
    // empty, the loops do not run and the height is 0.
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            // Pixels lighter than mid-grey, such as the faint edge of antialiased glyphs, do not
            // count as ink. One dark pixel settles a row, hence the break.
            if (qGray(image.pixel(x, y)) < 128) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
        }
    }
    return top < 0 ? 0 : bottom - top + 1;
}

/**
 * How tall the list item's marker is drawn, in pixels, and how tall it is in the given font:
 * the label's digits, or a bullet's dot, which Qt sizes from the font's line spacing.
 */
std::pair<int, int> markerHeights(QTextDocument &doc, const QTextBlock &block, const QFont &font)
{
    // A fixed width and the call to size() make Qt lay out the document, which must happen before
    // the block's lines and positions are read below. The image is then large enough for the whole
    // document.
    doc.setTextWidth(600);
    const QSize size = doc.size().toSize();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image's pixels are read.
        QPainter p(&image);
        doc.drawContents(&p);
    }
    QImage reference(600, 200, QImage::Format_RGB32);
    reference.fill(Qt::white);
    // Ties the font to the image's resolution, so its point size is turned into pixels for that
    // device and the metrics fit what is painted on the reference.
    const QFont own(font, &reference);
    const QFontMetrics metrics(own);
    // A line's position is relative to its layout, so the two are added to get the point where the
    // item's text starts. The block needs at least one laid-out line.
    const QTextLayout *layout = block.layout();
    const QTextLine line = layout->lineAt(0);
    const QPointF at = layout->position() + line.position();
    // The marker is drawn in the last indent step before the text, from the line's top.
    const int left = qFloor(at.x() - doc.indentWidth());
    const int drawn = inkHeight(
        image, QRect(left, qFloor(at.y()), qFloor(at.x()) - 1 - left, metrics.height() + 1));
    // The block must belong to a list; the caller verifies that before calling. Bullets have no
    // label text to draw for comparison, so their expected height is computed, with integer
    // division: a line spacing of 18 px gives 6.
    const QTextListFormat::Style style = block.textList()->format().style();
    if (style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle
        || style == QTextListFormat::ListSquare)
        return { drawn, metrics.lineSpacing() / 3 };
    {
        QPainter p(&reference);
        p.setFont(own);
        // Draws the label alone, for example "1.", with its baseline at 150 of 200 rows, which
        // leaves room above for tall digits and below for descenders. With nothing else on the
        // reference, its whole area can be measured.
        p.drawText(10, 150, block.textList()->itemText(block));
    }
    return { drawn, inkHeight(reference, reference.rect()) };
}

} // namespace

// QtTest runs each private slot as a test, in the order declared here; a slot whose name ends in
// _data is not a test but fills the rows for the slot of the same name. A new test function has to
// be declared among these slots to run at all.
class TestRtf : public QObject
{
    Q_OBJECT

private slots:
    void characterFormatting();
    void paragraphFormatting();
    void paragraphsAndRunsKeepTheirOwnFormats();
    void paragraphsAndRunsKeepTheirOwnFormats_data();
    void specialCharacters();
    void codePages();
    void unicodeSkipping();
    void skippedDestinations();
    void hyperlinks();
    void pictures();
    void metafilePlaceholder();
    void tables();
    void manyRowsMakeOneTableOfExactlyThoseRows();
    void picturesShareOneBudget();
    void nestedTablesReadable();
    void lists();
    void listTableLabels();
    void listMarkersTakeTheParagraphsFormat();
    void listMarkersTakeTheParagraphsFormat_data();
    void malformedInput();
    void malformedInput_data();
    void deepNestingIsBounded();
    void plainTextFallback();
    void writerOutputIsSevenBitWithoutLineBreaks();
    void writerStructure();
    void roundTripConstructed();
    void roundTripCorpus();
    void corpusLoadsAndResaves();
    void plainTextOfTables();
    void webAddressDetection();
    void webAddressDetection_data();
    void endHyperlink();
    void brixtoolCommands();
    void libreOfficeReadsOurRtf();
    void libreOfficeComparison();
};

void TestRtf::characterFormatting()
{
    // Each sample word sits in its own group, so its formatting ends at the closing brace and the
    // word becomes a fragment that formatOf can find by its text. Font sizes are in half-points,
    // so \fs20 is 10 pt and \fs36 is 18 pt.
    const auto doc
        = load("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times "
               "New Roman;}}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
               "\\f0\\fs20 plain {\\b bold} {\\i italic} {\\ul under} {\\uldb dbl}{\\ulnone "
               "none} {\\strike struck} {\\super sup} {\\sub sub} {\\cf1 red} "
               "{\\highlight2 hl} {\\cb1 cb} {\\chcbpat2 pat} {\\f1\\fs36 times} "
               "{\\b\\i\\plain reset} {\\b0 nob}}");
    QCOMPARE(family(*doc, formatOf(*doc, QStringLiteral("plain"))), QStringLiteral("Arial"));
    QCOMPARE(formatOf(*doc, QStringLiteral("plain")).fontPointSize(), 10.0);
    QVERIFY(formatOf(*doc, QStringLiteral("bold")).fontWeight() == QFont::Bold);
    QVERIFY(formatOf(*doc, QStringLiteral("italic")).fontItalic());
    QVERIFY(formatOf(*doc, QStringLiteral("under")).fontUnderline());
    QVERIFY(formatOf(*doc, QStringLiteral("dbl")).fontUnderline());
    QVERIFY(!formatOf(*doc, QStringLiteral("none")).fontUnderline());
    QVERIFY(formatOf(*doc, QStringLiteral("struck")).fontStrikeOut());
    QCOMPARE(formatOf(*doc, QStringLiteral("sup")).verticalAlignment(),
        QTextCharFormat::AlignSuperScript);
    QCOMPARE(
        formatOf(*doc, QStringLiteral("sub")).verticalAlignment(), QTextCharFormat::AlignSubScript);
    // Colour indexes count the empty entry before the first semicolon as 0, the automatic colour.
    // Index 1 is therefore red and 2 blue in this table.
    QCOMPARE(formatOf(*doc, QStringLiteral("red")).foreground().color(), QColor(255, 0, 0));
    // Three different control words, \highlight, \cb and \chcbpat, all arrive as the background
    // brush.
    QCOMPARE(formatOf(*doc, QStringLiteral("hl")).background().color(), QColor(0, 0, 255));
    QCOMPARE(formatOf(*doc, QStringLiteral("cb")).background().color(), QColor(255, 0, 0));
    QCOMPARE(formatOf(*doc, QStringLiteral("pat")).background().color(), QColor(0, 0, 255));
    QCOMPARE(
        family(*doc, formatOf(*doc, QStringLiteral("times"))), QStringLiteral("Times New Roman"));
    QCOMPARE(formatOf(*doc, QStringLiteral("times")).fontPointSize(), 18.0);
    // \plain clears the group's bold and italic and goes back to RTF's own default of 24
    // half-points, 12 pt, not to the \fs20 set at the start of the text.
    const QTextCharFormat reset = formatOf(*doc, QStringLiteral("reset"));
    QVERIFY(reset.fontWeight() != QFont::Bold);
    QVERIFY(!reset.fontItalic());
    QCOMPARE(reset.fontPointSize(), 12.0);
    QVERIFY(formatOf(*doc, QStringLiteral("nob")).fontWeight() != QFont::Bold);
    QVERIFY(formatOf(*doc, QStringLiteral("red")).foreground().style() != Qt::NoBrush);
    // Text without \cf gets no foreground brush at all, which is different from black: it leaves
    // the colour to whatever draws the document.
    QCOMPARE(formatOf(*doc, QStringLiteral("plain")).foreground().style(), Qt::NoBrush);
}

void TestRtf::paragraphFormatting()
{
    // Each \pard resets the paragraph to its defaults, so no sample takes over the alignment or
    // margins of the one before. \line stays inside the paragraph, while \page ends it.
    const auto doc = load("{\\rtf1\\ansi \\pard\\qc centred\\par \\pard\\qr right\\par "
                          "\\pard\\qj\\li720\\ri360\\fi-360\\sb120\\sa240 justified\\par "
                          "\\pard left\\line next\\tab tabbed\\page after page\\par last}");
    QCOMPARE(blockWith(*doc, QStringLiteral("centred")).blockFormat().alignment()
            & Qt::AlignHorizontal_Mask,
        Qt::AlignHCenter);
    QCOMPARE(blockWith(*doc, QStringLiteral("right")).blockFormat().alignment()
            & Qt::AlignHorizontal_Mask,
        Qt::AlignRight);
    const QTextBlockFormat j = blockWith(*doc, QStringLiteral("justified")).blockFormat();
    QCOMPARE(j.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    // Twips divided by 15 give pixels: 720 becomes 48, 360 becomes 24, 120 becomes 8 and 240
    // becomes 16. The negative \fi-360 stays negative as a hanging first line.
    QCOMPARE(j.leftMargin(), 48.0);
    QCOMPARE(j.rightMargin(), 24.0);
    QCOMPARE(j.textIndent(), -24.0);
    QCOMPARE(j.topMargin(), 8.0);
    QCOMPARE(j.bottomMargin(), 16.0);
    QCOMPARE(blockWith(*doc, QStringLiteral("left")).blockFormat().alignment()
            & Qt::AlignHorizontal_Mask,
        Qt::AlignLeft);
    // The line break is kept as a line separator character within one block; the plain text below
    // turns the same character into a newline.
    QCOMPARE(blockWith(*doc, QStringLiteral("left")).text(),
        QStringLiteral("left") + QChar(QChar::LineSeparator) + QStringLiteral("next\ttabbed"));
    // Each paragraph ends in a newline, the last one included, so the expected texts throughout
    // these tests end in one too.
    QCOMPARE(RichText::plainText(*doc),
        QStringLiteral("centred\nright\njustified\nleft\nnext\ttabbed\nafter page\nlast\n"));
}

void TestRtf::specialCharacters()
{
    // A CR LF in the source merely ends the control word before it and gives no text, whereas a
    // backslash in front of the line end means \par. The pair then counts as one break, so "end"
    // and "next" are two paragraphs with no empty one between.
    const auto doc
        = load("{\\rtf1 a\\~b\\-c\\_d \\{\\}\\\\ \\emdash\\endash\\bullet\\lquote\\rquote"
               "\\ldblquote\\rdblquote\r\nend\\\r\nnext}");
    QCOMPARE(RichText::plainText(*doc),
        QStringLiteral(
            "a\u00A0b\u00ADc\u2011d {}\\ \u2014\u2013\u2022\u2018\u2019\u201C\u201Dend\nnext\n"));
}

void TestRtf::codePages()
{
    // Windows-1252 by default, \ansicpg for the document, \fcharset per font; DBCS pairs.
    QCOMPARE(RichText::toPlainText("{\\rtf1\\ansi caf\\'e9 \\'80 \xe9}"),
        QStringLiteral("caf\u00E9 \u20AC \u00E9\n"));
    QCOMPARE(RichText::toPlainText("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}"),
        QStringLiteral("\u041F\u0440\u0438\n"));
    // The byte's meaning changes with the font in force: E9 is é in the first font and й in the
    // Cyrillic one, E1 is α under the Greek charset and 9A is š under the Central European one.
    QCOMPARE(RichText::toPlainText("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial "
                                   "Cyr;}{\\f2\\fcharset161 Greek;}{\\f3\\fcharset238 CE;}}"
                                   "\\f0 \\'e9\\f1 \\'e9\\f2 \\'e1\\f3 \\'9a}"),
        QStringLiteral("\u00E9\u0439\u03B1\u0161\n"));
    // In a double-byte charset two escapes make one character: 82 A0 and 82 A2 are two Japanese
    // letters, not four signs. The lead byte has to be held until its partner arrives.
    QCOMPARE(RichText::toPlainText(
                 "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset128 MS Mincho;}"
                 "{\\f1\\fcharset134 SimSun;}}\\f0 \\'82\\'a0\\'82\\'a2\\f1 \\'c4\\'e3}"),
        QStringLiteral("\u3042\u3044\u4F60\n"));
    QCOMPARE(RichText::toPlainText("{\\rtf1\\mac \\'8e}"), QStringLiteral("\u00E9\n"));
    // Symbol fonts keep their glyph codes, as Windows does.
    QCOMPARE(RichText::toPlainText("{\\rtf1{\\fonttbl{\\f0\\fcharset2 Symbol;}}\\f0 a}"),
        QString(QChar(0xF061)) + QLatin1Char('\n'));
}

void TestRtf::unicodeSkipping()
{
    QCOMPARE(RichText::toPlainText("{\\rtf1 \\u233?x \\u-3913?y \\uc2\\u20320\\'c4\\'e3z "
                                   "{\\uc0\\u8364 e}\\u8364?}"),
        QStringLiteral("\u00E9x \uF0B7y \u4F60z \u20ACe\u20AC\n"));
    // Surrogate pairs and a skip ended by a group.
    QCOMPARE(RichText::toPlainText("{\\rtf1 \\u-10179?\\u-9047?{\\u8364}x}"),
        QStringLiteral("\U0001F4A9\u20ACx\n"));
    // The skip does not swallow the control word after \uN, and a group ends it.
    QCOMPARE(RichText::toPlainText("{\\rtf1 {\\u8226\\tab}x}"), QStringLiteral("\u2022\tx\n"));
}

void TestRtf::skippedDestinations()
{
    // Tables, document information, headers, footnotes and unknown groups marked with \* leave no
    // text, but a field's stored result does. \bin3 swallows exactly the three bytes "abc"; the
    // space before them ends the control word and is not counted.
    const auto doc
        = load("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}"
               "{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\author A}}{\\header H}{\\footer F}"
               "{\\*\\generator G;}{\\*\\unknown U}{\\*\\bkmkstart b}{\\*\\listtable{\\list L}}"
               "{\\field{\\*\\fldinst PAGE}{\\fldrslt 7}} body {\\footnote note}\\bin3 abcafter}");
    QCOMPARE(RichText::plainText(*doc), QStringLiteral("7 body after\n"));
}

void TestRtf::hyperlinks()
{
    // The instruction appears both directly and inside a further group, and its switches carry an
    // escaped backslash. \l names a place in the document and becomes a target starting with #,
    // while the \o tooltip is dropped. PAGEREF is no link, so only its result text remains.
    const auto doc
        = load("{\\rtf1 see {\\field{\\*\\fldinst{HYPERLINK \"http://example.org/a?b=1\"}}"
               "{\\fldrslt{\\ul\\cf1 the {\\b site}}}} and {\\field{\\*\\fldinst HYPERLINK "
               "\\\\l \"mark\"}{\\fldrslt here}} or {\\field{\\*\\fldinst{ HYPERLINK "
               "\"http://x.org\" \\\\o \"tip\"}}{\\fldrslt x}} {\\field{\\*\\fldinst{PAGEREF "
               "p}}{\\fldrslt 3}}.}");
    QCOMPARE(RichText::plainText(*doc), QStringLiteral("see the site and here or x 3.\n"));
    QTextCharFormat f = formatOf(*doc, QStringLiteral("the"));
    QVERIFY(f.isAnchor());
    QCOMPARE(f.anchorHref(), QStringLiteral("http://example.org/a?b=1"));
    // The result of one field may hold several runs; each carries the target while keeping its own
    // emphasis.
    QCOMPARE(formatOf(*doc, QStringLiteral("site")).anchorHref(),
        QStringLiteral("http://example.org/a?b=1"));
    QVERIFY(formatOf(*doc, QStringLiteral("site")).fontWeight() == QFont::Bold);
    QCOMPARE(formatOf(*doc, QStringLiteral("here")).anchorHref(), QStringLiteral("#mark"));
    QCOMPARE(formatOf(*doc, QStringLiteral("x")).anchorHref(), QStringLiteral("http://x.org"));
    QVERIFY(!formatOf(*doc, QStringLiteral("3")).isAnchor());
    QVERIFY(!formatOf(*doc, QStringLiteral("and")).isAnchor());

    // Written back as fields and read again with the same targets.
    const std::string rtf = RichText::save(*doc);
    QVERIFY(rtf.find("HYPERLINK \"http://example.org/a?b=1\"") != std::string::npos);
    // On writing, the # target turns back into the \l switch and is not stored as a web address.
    QVERIFY(rtf.find("HYPERLINK \\\\l \"mark\"") != std::string::npos);
    const auto again = load(rtf);
    QCOMPARE(describe(*again), describe(*doc));
}

void TestRtf::pictures()
{
    const QByteArray png = pngBytes(40, 20, Qt::red);
    // The same picture comes in four ways: as hex with its size, with a goal size in twips, scaled
    // inside \shppict, and as raw bytes after \bin. The count after \bin must equal the byte
    // length exactly, because the data may contain braces, backslashes and zeros that would
    // otherwise be read as RTF.
    const std::string rtf = "{\\rtf1 a{\\pict\\pngblip\\picw40\\pich20 " + hex(png)
        + "}b{\\pict\\pngblip\\picwgoal1200\\pichgoal600 " + hex(png)
        + "}c{\\*\\shppict{\\pict\\pngblip\\picscalex50\\picscaley200 " + hex(png)
        + "}}{\\nonshppict{\\pict\\wmetafile8 0100}}d{\\pict\\pngblip\\bin"
        + std::to_string(png.size()) + " " + png.toStdString() + "}e}";
    const auto doc = load(rtf);
    QCOMPARE(RichText::plainText(*doc), QStringLiteral("abcde\n"));
    QList<QTextImageFormat> images;
    // Nothing in the text starts a new paragraph, so all the pictures are fragments of the first
    // block.
    for (auto it = doc->begin().begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().isImageFormat())
            images << it.fragment().charFormat().toImageFormat();
    }
    // The \nonshppict copy is the alternative to the \shppict picture before it. Reading both
    // would give five pictures here.
    QCOMPARE(images.size(), 4);
    QCOMPARE(images[0].width(), 40.0);
    QCOMPARE(images[0].height(), 20.0);
    QCOMPARE(images[1].width(), 80.0); // 1200 twips
    QCOMPARE(images[1].height(), 40.0);
    // The scale applies to the picture's own size: 50% of 40 is 20 and 200% of 20 is 40.
    QCOMPARE(images[2].width(), 20.0);
    QCOMPARE(images[2].height(), 40.0);
    QCOMPARE(images[3].width(), 40.0);
    // The format holds only a name; the pixels are a resource of the document stored under that
    // name as a URL.
    const QImage decoded
        = doc->resource(QTextDocument::ImageResource, QUrl(images[3].name())).value<QImage>();
    QCOMPARE(decoded.size(), QSize(40, 20));
    QCOMPARE(decoded.pixelColor(5, 5), QColor(Qt::red));

    // JPEG stays JPEG, PNG stays PNG, sizes stay.
    QImage photo(16, 16, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPEG");
    const auto withJpeg
        = load("{\\rtf1 {\\pict\\jpegblip\\picwgoal480\\pichgoal480 " + hex(jpeg) + "}}");
    const std::string written = RichText::save(*withJpeg);
    QVERIFY(written.find("\\jpegblip") != std::string::npos);
    // The JPEG must come back byte for byte. Decoding and encoding it again would lose quality at
    // each save and would change the digits searched for here.
    QVERIFY(written.find(hex(jpeg)) != std::string::npos);
    QCOMPARE(describe(*load(written)), describe(*withJpeg));
    QCOMPARE(describe(*load(RichText::save(*doc))), describe(*doc));

    // An image inserted by the editor (a QImage resource) is written as PNG.
    QTextDocument edited;
    // The resource has to be known under the name before the picture is inserted with it. No width
    // or height is set on the format, so the writer takes both from the image and multiplies by 15
    // for the goal size: 10 x 30 pixels give 150 x 450 twips.
    edited.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("mem:1")),
        QImage(QSize(10, 30), QImage::Format_RGB32));
    QTextCursor cursor(&edited);
    QTextImageFormat img;
    img.setName(QStringLiteral("mem:1"));
    cursor.insertImage(img);
    const std::string editedRtf = RichText::save(edited);
    QVERIFY(
        editedRtf.find("\\pngblip\\picw10\\pich30\\picwgoal150\\pichgoal450") != std::string::npos);
    const auto reread = load(editedRtf);
    QCOMPARE(describe(*reread).join(QLatin1Char('\n')).count(QStringLiteral("image 10x30")), 1);
}

void TestRtf::metafilePlaceholder()
{
    // A metafile cannot be decoded: a placeholder of the picture's size takes its place, and the
    // metafile itself is written back.
    const auto doc
        = load("{\\rtf1 x{\\pict\\wmetafile8\\picw2540\\pich1270\\picwgoal1440\\pichgoal720 "
               "010009000003}y{\\pict\\emfblip\\picw5080\\pich2540 0100}z}");
    QList<QTextImageFormat> images;
    for (auto it = doc->begin().begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().isImageFormat())
            images << it.fragment().charFormat().toImageFormat();
    }
    QCOMPARE(images.size(), 2);
    // The goal size decides where there is one: 1440 twips are 96 px and 720 are 48, regardless of
    // \picw and \pich. Only the second picture, which has no goal, falls back on them.
    QCOMPARE(images[0].width(), 96.0);
    QCOMPARE(images[0].height(), 48.0);
    QCOMPARE(images[1].width(), 192.0); // 5080 hundredths of a millimetre = 2 inches
    const QImage placeholder
        = doc->resource(QTextDocument::ImageResource, QUrl(images[0].name())).value<QImage>();
    QCOMPARE(placeholder.size(), QSize(96, 48));
    const std::string rtf = RichText::save(*doc);
    // The metafile's digits and its size words must return unchanged, though what is shown in the
    // document is just the placeholder.
    QVERIFY(
        rtf.find("{\\pict\\wmetafile8\\picw2540\\pich1270\\picwgoal1440\\pichgoal720 010009000003}")
        != std::string::npos);
    QVERIFY(rtf.find("\\emfblip") != std::string::npos);
    QCOMPARE(describe(*load(rtf)), describe(*doc));
}

void TestRtf::tables()
{
    // The \par inside the second cell makes two paragraphs within one cell, not a new row. In
    // plain text a tab separates cells and a newline ends a row, so this cell spreads over two
    // lines.
    const auto doc
        = load("{\\rtf1 before\\par\\trowd\\cellx1500\\cellx3000\\intbl a1\\cell "
               "{\\b b1}\\par second\\cell\\row\\trowd\\cellx1500\\cellx3000\\intbl a2\\cell "
               "b2\\cell\\row\\pard after\\par}");
    QCOMPARE(RichText::plainText(*doc), QStringLiteral("before\na1\tb1\nsecond\na2\tb2\nafter\n"));
    QTextTable *table = nullptr;
    // The iterator yields both blocks and child frames. For a block currentFrame() is null, which
    // qobject_cast accepts, so only tables pass.
    for (auto it = doc->rootFrame()->begin(); !it.atEnd(); ++it) {
        if (auto *t = qobject_cast<QTextTable *>(it.currentFrame()))
            table = t;
    }
    QVERIFY(table);
    QCOMPARE(table->rows(), 2);
    QCOMPARE(table->columns(), 2);
    // A \cellx is the right edge of its cell in twips, so the first column is 1500 / 15 = 100 px
    // wide.
    QCOMPARE(table->format().columnWidthConstraints().at(0).rawValue(), 100.0);
    QCOMPARE(QTextCursor(doc->begin()).block().text(), QStringLiteral("before"));
    // No empty paragraph between "before" and the table.
    QCOMPARE(doc->begin().next().text(), QStringLiteral("a1"));

    const std::string rtf = RichText::save(*doc);
    QVERIFY(rtf.find("\\trowd") != std::string::npos);
    QVERIFY(rtf.find("\\cellx1500") != std::string::npos);
    QVERIFY(rtf.find("\\row") != std::string::npos);
    const auto again = load(rtf);
    QCOMPARE(describe(*again), describe(*doc));
    QCOMPARE(RichText::plainText(*again), RichText::plainText(*doc));

    // Rows with more cells than defined, cells without \intbl, a table at the very end.
    const auto loose = load("{\\rtf1\\trowd\\cellx100 x\\cell y\\cell z\\cell\\row}");
    // Qt keeps a paragraph in front of a table that starts the document.
    QCOMPARE(RichText::plainText(*loose), QStringLiteral("\nx\ty\tz\n"));
}

void TestRtf::manyRowsMakeOneTableOfExactlyThoseRows()
{
    // Rows are added to a table in batches; the batch's spare rows must not stay behind.
    for (const int count : { 1, 2, 3, 1025, 3000 }) {
        std::string rtf = "{\\rtf1 before\\par";
        for (int r = 0; r < count; ++r) {
            rtf += "\\trowd\\cellx1500\\cellx3000\\intbl a" + std::to_string(r) + "\\cell b"
                + std::to_string(r) + "\\cell\\row";
        }
        rtf += "\\pard after\\par}";
        const auto doc = load(rtf);
        QList<QTextTable *> tables;
        for (auto it = doc->rootFrame()->begin(); !it.atEnd(); ++it) {
            if (auto *t = qobject_cast<QTextTable *>(it.currentFrame()))
                tables << t;
        }
        QCOMPARE(tables.size(), 1);
        QCOMPARE(tables[0]->rows(), count);
        QCOMPARE(tables[0]->columns(), 2);
        const QString last = QString::number(count - 1);
        // The row count alone would not show rows filled in the wrong place. The last row's own
        // text proves that the rows are in order and that none is left over after it.
        QCOMPARE(tables[0]->cellAt(count - 1, 1).firstCursorPosition().block().text(),
            QStringLiteral("b") + last);
        QVERIFY(RichText::plainText(*doc).endsWith(QStringLiteral("a%1\tb%1\nafter\n").arg(last)));
        // Plain text read straight from the RTF has to agree with the text of the loaded document,
        // large tables included.
        QCOMPARE(RichText::plainText(*doc), RichText::toPlainText(rtf));
    }
    // A table that the text ends in, with a third cell in a later row.
    const auto open
        = load("{\\rtf1\\trowd\\cellx100\\intbl x\\cell\\row\\intbl y\\cell z\\cell\\row"
               "\\intbl w\\cell");
    QCOMPARE(RichText::plainText(*open), QStringLiteral("\nx\t\ny\tz\nw\t\n"));
}

void TestRtf::picturesShareOneBudget()
{
    // Three pictures of 100 x 100 with room for two: the third becomes the placeholder of its
    // size, its own bytes kept for writing back.
    const QByteArray png = pngBytes(100, 100, Qt::red);
    std::string rtf = "{\\rtf1 ";
    for (int i = 0; i < 3; ++i)
        rtf += "{\\pict\\pngblip\\picw100\\pich100 " + hex(png) + "}";
    rtf += "}";
    QTextDocument doc;
    QTextCursor cursor(&doc);
    RtfReader::Options options;
    // Each picture has 100 x 100 = 10000 pixels. Two make 20000 and fit; a third would make 30000.
    options.pictureBudget = 25000;
    // The reader is called directly because the budget is passed in its options.
    RtfReader::read(rtf, cursor, options);
    QList<QTextImageFormat> images;
    for (auto it = doc.begin().begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().isImageFormat())
            images << it.fragment().charFormat().toImageFormat();
    }
    QCOMPARE(images.size(), 3);
    auto picture = [&doc](const QTextImageFormat &f) {
        return doc.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
    };
    QCOMPARE(picture(images[1]).pixelColor(50, 20), QColor(Qt::red));
    const QImage placeholder = picture(images[2]);
    // The point is given relative to the size, because a placeholder's bitmap can be smaller than
    // the size it is shown at. On the real picture, (50, 20) is the same relative spot.
    QCOMPARE(placeholder.pixelColor(placeholder.width() / 2, placeholder.height() / 5),
        QColor(0xE8, 0xE8, 0xE8));
    QCOMPARE(images[2].width(), 100.0);
    QCOMPARE(images[2].height(), 100.0);
    // The original PNG travels with the placeholder's format, so a picture that was not decoded
    // can still be saved in full.
    QCOMPARE(images[2].property(RtfImageProperty::Data).toByteArray(), png);

    // Placeholders of one size are one picture; past the budget they are drawn small and shown
    // at their size.
    std::string many = "{\\rtf1 ";
    for (int i = 0; i < 50; ++i)
        many += "{\\pict\\wmetafile8\\picw26458\\pich26458 0100}"; // 1000 x 1000 pixels
    many += "}";
    QTextDocument manyDoc;
    QTextCursor manyCursor(&manyDoc);
    // One picture of a million pixels fits and a second does not, so the switch to the small
    // placeholder happens right after the first.
    options.pictureBudget = 1500000;
    RtfReader::read(many, manyCursor, options);
    QSet<QString> names;
    for (auto it = manyDoc.begin().begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        if (f.isImageFormat()) {
            names << f.toImageFormat().name();
            // The displayed width stays 1000 whichever bitmap is behind it, so the layout does not
            // shift when the budget runs out.
            QCOMPARE(qRound(f.toImageFormat().width()), 1000);
        }
    }
    QCOMPARE(names.size(), 2); // the first at its size, the small one shared by the other 49
}

void TestRtf::nestedTablesReadable()
{
    const std::string nested = readAll(kCorpus + QStringLiteral("/pandoc/table_nested.rtf"));
    // An empty result means that the corpus file could not be read, which should show up here and
    // not as a puzzling difference in text.
    QVERIFY(!nested.empty());
    const QString text = normalised(RichText::toPlainText(nested));
    // With separators reduced to spaces, this checks that the words of the inner cells are all
    // there and in reading order, not how nested cells are laid out.
    QCOMPARE(text,
        QStringLiteral("Level two before Deep A Deep B Deep C Deep D Level two after "
                       "Outer after Outside table"));
    QVERIFY(!text.contains(QStringLiteral("FALLBACK")));
}

void TestRtf::lists()
{
    // In a label the symbol font's byte B7 becomes the ordinary bullet, U+2022, unlike in running
    // text, where symbol characters keep their private codes. The \pn group describes the
    // numbering and adds no text of its own.
    QCOMPARE(
        RichText::toPlainText("{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}{\\pntext\\f1\\'b7\\tab}"
                              "{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}one\\par{\\listtext 2.\\tab}two}"),
        QStringLiteral("\u2022\tone\n2.\ttwo\n"));
}

void TestRtf::listTableLabels()
{
    // A nested bullet shows the level's own character (a symbol font's byte at that), and the
    // second level numbers "1)" from the level text, afresh after each first-level item; the stored
    // \listtext is not what counts.
    const std::string rtf
        = "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f3\\fcharset2 Symbol;}}"
          "{\\*\\listtable{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\'b7;}"
          "{\\levelnumbers;}\\f3}{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext"
          "\\'02\\'01);}{\\levelnumbers\\'01;}}\\listid7}}"
          "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}}"
          "{\\listtext x\\tab}\\ls1\\ilvl0 one\\par"
          "{\\listtext x\\tab}\\ls1\\ilvl1 sub\\par"
          "{\\listtext x\\tab}\\ls1\\ilvl1 sub2\\par"
          "{\\listtext x\\tab}\\ls1\\ilvl0 two\\par"
          "{\\listtext x\\tab}\\ls1\\ilvl1 again\\par\\pard plain}";
    const QString expected
        = QStringLiteral("\u2022\tone\n1)\tsub\n2)\tsub2\n\u2022\ttwo\n1)\tagain\nplain\n");
    QCOMPARE(RichText::toPlainText(rtf), expected);
    auto doc = load(rtf);
    QCOMPARE(RichText::plainText(*doc), expected);
    QTextBlock b = doc->begin().next();
    QVERIFY(b.textList());
    // Qt counts indents from 1 and RTF counts levels from 0, so \ilvl1 is indent 2.
    QCOMPARE(b.textList()->format().indent(), 2);
    // The label is not part of the paragraph's text; the list draws it, and plainText() adds it in
    // front.
    QCOMPARE(b.text(), QStringLiteral("sub"));
    QCOMPARE(doc->begin().textList()->format().style(), QTextListFormat::ListDisc);
    // \pard ends the list membership, so the closing paragraph carries no label.
    QVERIFY(!doc->lastBlock().textList());

    // Written with a list table and read back: the same lists, levels and labels.
    const std::string written = RichText::save(*doc);
    QVERIFY(written.find("\\listtable") != std::string::npos);
    QVERIFY(written.find("\\listoverridetable") != std::string::npos);
    auto again = load(written);
    QCOMPARE(RichText::plainText(*again), expected);
    QCOMPARE(again->begin().next().textList()->format().indent(), 2);
    // Saving the re-read document gives the same bytes, so repeated loading and saving cannot let
    // lists drift or multiply.
    QCOMPARE(RichText::save(*again), written);

    // The last paragraph keeps its properties without a closing \par.
    QCOMPARE(load("{\\rtf1\\pard\\qc\\li600 centred}")->begin().blockFormat().leftMargin(), 40.0);

    // A \ls the table does not describe keeps the stored label.
    QCOMPARE(RichText::toPlainText("{\\rtf1{\\listtext 7.\\tab}\\ls4 item}"),
        QStringLiteral("7.\titem\n"));
}

void TestRtf::listMarkersTakeTheParagraphsFormat_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("family");
    QTest::addColumn<qreal>("size");
    QTest::addColumn<bool>("bold");
    // Shared by the rows below: \ls1 is a numbered list with "1." on its first level and letters
    // such as "a)" on its second, and \ls2 is a bulleted list whose level names the symbol font.
    // Each row appends its own paragraphs and the brace that closes the document.
    const QByteArray head
        = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}{\\f1 Liberation Sans;}"
          "{\\f2 Liberation Mono;}{\\f3\\fcharset2 Symbol;}}"
          "{\\*\\listtable{\\list{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}"
          "{\\levelnumbers\\'01;}}{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext"
          "\\'02\\'01);}{\\levelnumbers\\'01;}}\\listid1}"
          "{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\'b7;}{\\levelnumbers;}\\f3}"
          "\\listid2}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}"
          "{\\listoverride\\listid2\\ls2}}";
    const QString sans = QStringLiteral("Liberation Sans");
    const QByteArray numbered = head
        + "\\pard\\ls1\\ilvl0\\f1\\fs40 first\\par\\ls1\\ilvl0 second\\par\\pard\\f0\\fs24 "
          "after}";
    QTest::newRow("numbered, first in the document")
        << numbered << "first" << sans << 20.0 << false;
    QTest::newRow("numbered, second") << numbered << "second" << sans << 20.0 << false;
    // The title's 28 pt and bold must not carry over to the marker of the paragraph that follows
    // it.
    QTest::newRow("numbered after a large bold title")
        << head + "\\pard\\f1\\fs56\\b Title\\par\\pard\\plain\\ls1\\ilvl0\\f1\\fs20 small\\par}"
        << "small" << sans << 10.0 << false;
    // The item's text is 8 pt, but 18 pt bold Sans is in force when \par arrives. The marker
    // follows the paragraph mark, not the first run.
    QTest::newRow("the paragraph mark's format")
        << head + "\\pard\\ls1\\ilvl0{\\fs16 grouped}\\f1\\fs36\\b\\par}"
        << "grouped" << sans << 18.0 << true;
    // The stored label has a font and size of its own, \f3\fs32, and these win over the
    // paragraph's 12 pt Sans: the marker is Symbol at 16 pt.
    QTest::newRow("bulleted, with its label")
        << head + "{\\listtext\\f3\\fs32 \\'b7\\tab}\\pard\\ls2\\ilvl0\\f1\\fs24 dot\\par}"
        << "dot" << QStringLiteral("Symbol") << 16.0 << false;
    // Without a stored label the marker takes the paragraph's format, even though the level in the
    // list table names the symbol font.
    QTest::newRow("bulleted, without a label")
        << head + "\\pard\\ls2\\ilvl0\\f1\\fs44 big dot\\par}"
        << "big dot" << sans << 22.0 << false;
    // The label merely inherits the 10 pt Sans that was in force before it. Since it sets nothing
    // itself, the paragraph's 15 pt Mono counts.
    QTest::newRow("a label without properties of its own")
        << head + "\\f1\\fs20{\\listtext 1.\\tab}\\pard\\ls1\\ilvl0\\f2\\fs30 mark\\par}"
        << "mark" << QStringLiteral("Liberation Mono") << 15.0 << false;
    QTest::newRow("a \\pntext of its own font")
        << head + "{\\pntext\\f2\\fs18\\b 1.\\tab}\\pard\\ls1\\ilvl0\\f1\\fs40 own\\par}"
        << "own" << QStringLiteral("Liberation Mono") << 9.0 << true;
    // The first and last items share the list and level but differ in size, 18 and 14 pt, so the
    // format belongs to each item and not to the list.
    const QByteArray nested = head
        + "\\pard\\ls1\\ilvl0\\f1\\fs36 top\\par\\pard\\ls1\\ilvl1\\f2\\fs20 inner\\par"
          "\\pard\\ls1\\ilvl0\\f1\\fs28 last}";
    QTest::newRow("nested, first level") << nested << "top" << sans << 18.0 << false;
    QTest::newRow("nested, second level")
        << nested << "inner" << QStringLiteral("Liberation Mono") << 10.0 << false;
    QTest::newRow("nested, ending the document without \\par")
        << nested << "last" << sans << 14.0 << false;
}

void TestRtf::listMarkersTakeTheParagraphsFormat()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, item);
    QFETCH(QString, family);
    QFETCH(qreal, size);
    QFETCH(bool, bold);
    // Read, and read again from what we wrote: the marker keeps its font both times.
    const auto doc = load(std::string_view(rtf.constData(), static_cast<size_t>(rtf.size())));
    const std::string written = RichText::save(*doc);
    const auto again = load(written);
    // The same checks run on the document as read and on the one read back from our own RTF.
    for (QTextDocument *d : { doc.get(), again.get() }) {
        const QTextBlock block = blockWith(*d, item);
        QVERIFY(block.textList());
        QCOMPARE(block.text(), item);
        const QTextCharFormat marker = block.charFormat();
        // The fetched variable hides the helper of the same name, hence the leading colons.
        QCOMPARE(::family(*d, marker), family);
        QCOMPARE(marker.fontPointSize(), size);
        QCOMPARE(marker.fontWeight() == QFont::Bold, bold);
        // As drawn: the marker is as tall as it is in that font.
        const auto [drawn, expected] = markerHeights(*d, block, marker.font());
        QVERIFY2(std::abs(drawn - expected) <= 1,
            qPrintable(QStringLiteral("drawn %1 px, %2 px in its font").arg(drawn).arg(expected)));
    }
    QCOMPARE(RichText::save(*again), written);
}

void TestRtf::malformedInput_data()
{
    // The rows state no expected text. What they demand is that reading comes to an end without a
    // crash and that the result can be written and read again.
    QTest::addColumn<QByteArray>("rtf");
    QTest::newRow("truncated") << QByteArray("{\\rtf1 {\\b bold {\\i it");
    QTest::newRow("truncated control") << QByteArray("{\\rtf1 abc\\");
    QTest::newRow("truncated hex") << QByteArray("{\\rtf1 abc\\'4");
    QTest::newRow("extra braces") << QByteArray("{\\rtf1 a}}}} b}");
    // These numbers exceed 32 bits, so the reader must cope with values that do not fit while it
    // is still collecting digits.
    QTest::newRow("huge params") << QByteArray("{\\rtf1\\fs99999999999999999999\\li-9999999999999 "
                                               "\\u99999999999 x\\uc99999999 y\\cf2147483647 z}");
    // The count reaches far beyond the end of the input; skipping has to stop at the last byte.
    QTest::newRow("huge bin") << QByteArray("{\\rtf1 \\bin999999999999 xyz}");
    QTest::newRow("negative bin") << QByteArray("{\\rtf1 \\bin-5 xyz}");
    QTest::newRow("huge picture") << QByteArray(
        "{\\rtf1{\\pict\\pngblip\\picw999999999\\pich999999999"
        "\\picwgoal999999999\\picscalex999999 89504e470d0a}}");
    // The size is the largest 32-bit integer, so multiplying it for a conversion would overflow in
    // int, and an image of that size could not be allocated.
    QTest::newRow("wmf huge") << QByteArray(
        "{\\rtf1{\\pict\\wmetafile8\\picw2147483647\\pich2147483647 00}}");
    // Cells and rows end here before any row was defined, and edges are negative or huge, so no
    // step may count on a preceding \trowd.
    QTest::newRow("table chaos") << QByteArray(
        "{\\rtf1\\cell\\row\\row\\intbl\\cell\\nestcell\\nestrow"
        "\\itap9\\cell\\pard\\cell\\trowd\\cellx-5\\cellx99999999999}");
    // A control word of 100000 letters must not overrun a fixed buffer; the row below does the
    // same with a parameter's digits.
    QTest::newRow("long word") << QByteArray("{\\rtf1\\") + QByteArray(100000, 'a')
            + QByteArray(" x}");
    QTest::newRow("long digits") << QByteArray("{\\rtf1\\fs") + QByteArray(100000, '9')
            + QByteArray(" x}");
    QTest::newRow("field chaos") << QByteArray(
        "{\\rtf1{\\field{\\fldrslt{\\field{\\*\\fldinst HYPERLINK \"}"
        "{\\fldrslt x}}}}{\\*\\fldinst y}{\\fldrslt z}}");
    QTest::newRow("font table chaos")
        << QByteArray("{\\rtf1{\\fonttbl\\f1;\\f;{\\f2{\\f3 x}}\\fcharset128}"
                      "\\f2 \\'82\\f3\\'82\\'a0}");
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end and leave an empty input.
    QTest::newRow("not rtf") << QByteArray("\x00\x01\xff\xfe plain", 9);
    QTest::newRow("empty rtf") << QByteArray("{\\rtf");
    QTest::newRow("only open") << QByteArray("{\\rtf1{{{{{{");
}

void TestRtf::malformedInput()
{
    QFETCH(QByteArray, rtf);
    // The view is built with an explicit size so that zero bytes within the data are passed on.
    const auto doc = load(std::string_view(rtf.constData(), static_cast<size_t>(rtf.size())));
    const std::string written = RichText::save(*doc);
    const auto again = load(written);
    // Whatever the reader made of the damaged input, the writer must be able to express it: the
    // text is the same after one more round.
    QCOMPARE(RichText::plainText(*again), RichText::plainText(*doc));
}

void TestRtf::deepNestingIsBounded()
{
    // With 200000 groups inside one another, a reader calling itself for each brace would run out
    // of stack. Text at the bottom must still be kept, and the closing braces must lead back to
    // the outer group for the b.
    std::string deep = "{\\rtf1 a";
    deep += std::string(200000, '{');
    deep += "deep";
    deep += std::string(200000, '}');
    deep += "b}";
    QCOMPARE(RichText::toPlainText(deep), QStringLiteral("adeepb\n"));
    // A million groups that are never closed: the end of the input has to end them all.
    std::string unclosed = "{\\rtf1 a" + std::string(1000000, '{') + "x";
    QCOMPARE(RichText::toPlainText(unclosed), QStringLiteral("ax\n"));
}

void TestRtf::plainTextFallback()
{
    QTextDocument doc;
    // Input that does not start as RTF is taken as plain text. CR LF makes one paragraph break,
    // and the byte E9 is read as é.
    RichText::load(doc, "first line\r\nsecond caf\xe9");
    QCOMPARE(RichText::plainText(doc), QStringLiteral("first line\nsecond caf\u00E9\n"));
    // Loading replaces what the document held before. An empty document has an empty plain text,
    // without the closing newline that other documents get.
    RichText::load(doc, "");
    QVERIFY(doc.isEmpty());
    QCOMPARE(RichText::plainText(doc), QString());
}

void TestRtf::writerOutputIsSevenBitWithoutLineBreaks()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    // The sample mixes characters found in Windows-1252, characters beyond it, one beyond 16 bits,
    // and the three signs with a meaning in RTF.
    c.insertText(QStringLiteral("caf\u00E9 \u00FF \u20AC \u4F60 \U0001F4A9 {braces} back\\slash"));
    c.insertText(QString(QChar(QChar::LineSeparator)) + QStringLiteral("tab\tend"));
    c.insertBlock();
    c.insertText(QStringLiteral("\u0416 second"));
    const std::string rtf = RichText::save(doc);
    for (const char ch : rtf) {
        // char may be signed, in which case bytes from 0x80 up would be negative; the cast makes
        // the range check and the reported number right on every platform.
        const auto b = static_cast<unsigned char>(ch);
        QVERIFY2(b >= 0x20 && b < 0x7f, qPrintable(QStringLiteral("byte %1").arg(b)));
    }
    // rfind with position 0 can only match at the very start, so this is a "starts with" test.
    QVERIFY(rtf.rfind("{\\rtf1\\ansi\\ansicpg1252\\deff0", 0) == 0);
    QVERIFY(rtf.find("caf\\'e9") != std::string::npos);
    QVERIFY(rtf.find("\\'ff") != std::string::npos);
    QVERIFY(rtf.find("\\'80") != std::string::npos);
    QVERIFY(rtf.find("\\u20320?") != std::string::npos);
    QVERIFY(rtf.find("\\u-10179?\\u-9047?") != std::string::npos);
    QVERIFY(rtf.find("\\{braces\\}") != std::string::npos);
    QVERIFY(rtf.find("\\line") != std::string::npos);
    QVERIFY(rtf.find("\\tab") != std::string::npos);
    const auto again = load(rtf);
    QCOMPARE(again->toPlainText(), doc.toPlainText());
}

void TestRtf::writerStructure()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat f;
    // The chosen values can be recognised in the output: 15 pt must appear as \fs30, and the
    // colour as the first entry after the empty automatic one.
    f.setFontFamilies({ QStringLiteral("Liberation Serif") });
    f.setFontPointSize(15);
    f.setForeground(QColor(10, 20, 30));
    c.insertText(QStringLiteral("x"), f);
    const std::string rtf = RichText::save(doc);
    QVERIFY(rtf.find("{\\fonttbl{\\f0\\fnil\\fcharset0 ") != std::string::npos);
    QVERIFY(rtf.find("\\fnil\\fcharset0 Liberation Serif;}") != std::string::npos);
    QVERIFY(rtf.find("{\\colortbl;\\red10\\green20\\blue30;}") != std::string::npos);
    QVERIFY(rtf.find("\\fs30") != std::string::npos);
    QCOMPARE(rtf.back(), '}');
    int depth = 0;
    for (size_t i = 0; i < rtf.size(); ++i) {
        // A backslash makes the next character part of an escape or control word, so it is
        // skipped; otherwise the \{ and \} of the text would upset the count.
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        depth += rtf[i] == '{' ? 1 : rtf[i] == '}' ? -1 : 0;
        // The depth may reach 0 only at the last character, so the whole output is a single group
        // with nothing after it.
        QVERIFY(depth > 0 || i == rtf.size() - 1);
    }
    QCOMPARE(depth, 0);
    // An empty document is still a complete RTF document.
    QTextDocument empty;
    const std::string e = RichText::save(empty);
    QVERIFY(e.rfind("{\\rtf1", 0) == 0);
    QVERIFY(load(e)->isEmpty());
}

void TestRtf::roundTripConstructed()
{
    // One document combines the features that must survive together. It also holds an empty cell
    // and an empty paragraph at the end, both easily lost when writing because they contain no
    // run.
    const auto doc = load(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Courier "
        "New;}}{\\colortbl;\\red255\\green0"
        "\\blue0;\\red0\\green128\\blue0;}\\pard\\qc\\sb100\\sa50{\\b\\fs28 "
        "Title}\\par\\pard\\li360\\ri180"
        "\\fi-180 Some {\\i italic}, {\\ul underlined}, {\\strike struck}, x{\\super 2} H{\\sub "
        "2}O, "
        "{\\cf1 red} {\\highlight2 green}, {\\f1 mono}, caf\\'e9 \\u20320?\\line next\\tab tab\\par"
        "\\pard\\qj {\\field{\\*\\fldinst HYPERLINK \"https://brix.example/x y\"}{\\fldrslt link}}"
        "\\par\\trowd\\cellx2000\\cellx4000\\intbl {\\b c11}\\cell c12\\par more\\cell\\row"
        "\\trowd\\cellx2000\\cellx4000\\intbl\\cell c22\\cell\\row\\pard end\\par\\par}");
    const std::string rtf1 = RichText::save(*doc);
    const auto again = load(rtf1);
    // Comparing descriptions covers formats as well as text; the check after it also catches
    // differences in the RTF that a description does not show.
    QCOMPARE(describe(*again), describe(*doc));
    // Writing the re-read document gives the same RTF again.
    QCOMPARE(RichText::save(*again), rtf1);
}

void TestRtf::paragraphsAndRunsKeepTheirOwnFormats_data()
{
    // The expected shapes are in the notation of blockShapes(), with one entry per paragraph.
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("shapes");
    QTest::newRow("alignment kept, then changed")
        << QByteArray("{\\rtf1\\pard\\qc A\\par B\\par\\pard\\qr C\\par D}")
        << shapeList("c0-: A|c0-: B|r0-: C|r0-: D");
    // D comes after a \par without a new \pard, so it keeps the indent of C, 48 px.
    QTest::newRow("indents back and forth")
        << QByteArray("{\\rtf1\\pard\\li720 A\\par\\pard B\\par\\pard\\li720 C\\par D}")
        << shapeList("l48-: A|l0-: B|l48-: C|l48-: D");
    // The break lies inside the bold group, so the paragraph it opens, B, gets the bold mark,
    // though its text is plain.
    QTest::newRow("a break inside bold makes a bold paragraph mark")
        << QByteArray("{\\rtf1 {\\b A\\par}B\\par C}") << shapeList("l0-: A*|l0b: B|l0-: C");
    QTest::newRow("runs of other formats between plain ones")
        << QByteArray("{\\rtf1 A{\\b B}C\\par D{\\i E}\\par{\\b F}G}")
        << shapeList("l0-: A B* C|l0-: D E/|l0-: F* G");
    QTest::newRow("empty paragraphs") << QByteArray("{\\rtf1\\par\\par A\\par\\par B}")
                                      << shapeList("l0-:|l0-:|l0-: A|l0-:|l0-: B");
    // \b0 comes only after the second break, so C is plain text behind a bold mark.
    QTest::newRow("bold paragraphs, then plain")
        << QByteArray("{\\rtf1\\b A\\par B\\par\\b0 C}") << shapeList("l0-: A*|l0b: B*|l0b: C");
    // Many runs and paragraph marks in one go, as densely formatted text gives them.
    QTest::newRow("a format change every word over paragraphs")
        << QByteArray("{\\rtf1\\pard A{\\b B}{\\i C}{\\b\\i D}E\\par F{\\b G}\\par{\\i H}I{\\b J}}")
        << shapeList("l0-: A B* C/ D*/ E|l0-: F G*|l0-: H/ I J*");
    QTest::newRow("runs over paragraphs of changing alignment")
        << QByteArray(
               "{\\rtf1\\pard\\qc A{\\b B}C\\par\\pard D{\\i E}\\par\\pard\\qc{\\b F}G\\par H}")
        << shapeList("c0-: A B* C|l0-: D E/|c0-: F* G|c0-: H");
    QTest::newRow("paragraph separators and line ends given as characters")
        << QByteArray("{\\rtf1 A\\u8233?{\\b B\\u8233?C}\\line{\\i D}\\par E}")
        << QStringList { QStringLiteral("l0-: A"), QStringLiteral("l0-: B*"),
               QStringLiteral("l0b: C* ") + QChar(QChar::LineSeparator) + QStringLiteral(" D/"),
               QStringLiteral("l0-: E") };
}

void TestRtf::paragraphsAndRunsKeepTheirOwnFormats()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, shapes);
    const auto doc = load(std::string_view(rtf.constData(), static_cast<size_t>(rtf.size())));
    QCOMPARE(blockShapes(*doc), shapes);
}

void TestRtf::roundTripCorpus()
{
    int files = 0;
    // The loaded document is the reference here, not the source file: what the reader does not
    // take over is no loss of the round trip.
    for (const QString &path : corpusFiles()) {
        const std::string rtf = readAll(path);
        const auto first = load(rtf);
        const std::string written = RichText::save(*first);
        const auto second = load(written);
        const QStringList a = describe(*first);
        const QStringList b = describe(*second);
        if (a != b) {
            // Reports just the first line that differs, since one shifted paragraph would make all
            // later lines differ too. When one list is merely longer than the other there is no
            // such line, and the check below still fails with the file's name.
            for (int i = 0; i < std::min(a.size(), b.size()); ++i) {
                if (a[i] != b[i]) {
                    qWarning().noquote() << path << "\n first:" << a[i] << "\n again:" << b[i];
                    break;
                }
            }
        }
        QVERIFY2(a == b, qPrintable(path));
        QCOMPARE(RichText::plainText(*second), RichText::plainText(*first));
        ++files;
    }
    // Without a lower limit, a corpus that is missing or found empty would let the loop pass
    // without testing anything.
    QVERIFY(files >= 70);
}

void TestRtf::corpusLoadsAndResaves()
{
    // Every real document loads, gives text, and our RTF of it is clean 7-bit ASCII.
    for (const QString &path : corpusFiles()) {
        const std::string rtf = readAll(path);
        QVERIFY2(!rtf.empty(), qPrintable(path));
        const auto doc = load(rtf);
        const std::string written = RichText::save(*doc);
        for (const char ch : written) {
            const auto b = static_cast<unsigned char>(ch);
            QVERIFY2(b >= 0x20 && b < 0x7f, qPrintable(path));
        }
        // Two paths must agree for each document: text taken straight from the RTF, and text taken
        // from the loaded document.
        QCOMPARE(RichText::toPlainText(rtf), RichText::plainText(*doc));
    }
}

void TestRtf::plainTextOfTables()
{
    const std::string issue38 = readAll(kCorpus + QStringLiteral("/striprtf/issue_38.rtf"));
    const QString text = RichText::toPlainText(issue38);
    // The tab shows that the cells of a row are kept apart.
    QVERIFY(text.contains(QLatin1Char('\t')));
    QVERIFY(text.endsWith(QLatin1Char('\n')));
}

void TestRtf::webAddressDetection_data()
{
    // The caret is counted from the start of the text. An empty "linked" means that no link is
    // expected.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("linked");
    QTest::addColumn<QString>("target");
    QTest::newRow("www") << QStringLiteral("see www.example.org") << 19
                         << QStringLiteral("www.example.org")
                         << QStringLiteral("http://www.example.org");
    QTest::newRow("http") << QStringLiteral("http://a.b/c?d=e") << 16
                          << QStringLiteral("http://a.b/c?d=e")
                          << QStringLiteral("http://a.b/c?d=e");
    QTest::newRow("https case") << QStringLiteral("x HTTPS://A.B") << 13
                                << QStringLiteral("HTTPS://A.B") << QStringLiteral("HTTPS://A.B");
    QTest::newRow("ftp") << QStringLiteral("ftp://files.x/y") << 15
                         << QStringLiteral("ftp://files.x/y") << QStringLiteral("ftp://files.x/y");
    QTest::newRow("trailing dot") << QStringLiteral("go to www.x.org.") << 16
                                  << QStringLiteral("www.x.org")
                                  << QStringLiteral("http://www.x.org");
    QTest::newRow("parenthesis") << QStringLiteral("(www.x.org)") << 11
                                 << QStringLiteral("www.x.org")
                                 << QStringLiteral("http://www.x.org");
    QTest::newRow("caret earlier") << QStringLiteral("www.abc.org rest") << 7
                                   << QStringLiteral("www.abc") << QStringLiteral("http://www.abc");
    // These rows must not become links: a prefix with nothing behind it, plain words, www in the
    // middle of a word, and a caret with no text before it.
    QTest::newRow("prefix only") << QStringLiteral("www.") << 4 << QString() << QString();
    QTest::newRow("no address") << QStringLiteral("hello world") << 11 << QString() << QString();
    QTest::newRow("inside word") << QStringLiteral("xwww.a.b") << 8 << QString() << QString();
    QTest::newRow("caret at start") << QStringLiteral("www.a.b") << 0 << QString() << QString();
}

void TestRtf::webAddressDetection()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, linked);
    QFETCH(QString, target);
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("first paragraph"));
    c.insertBlock();
    // Positions count through the whole document. The 15 characters of the first paragraph and its
    // break put the second at 16, so a caret of 19 is passed as 35. Without that first paragraph,
    // mixing up the two kinds of position would go unnoticed.
    const int offset = c.position();
    c.insertText(text);
    const bool made = RichText::linkWebAddressAt(doc, offset + caret);
    QCOMPARE(made, !linked.isEmpty());
    QString anchored;
    QString href;
    // Collecting all anchor fragments and comparing their joined text shows both that the address
    // is linked in full and that nothing around it is.
    for (auto it = doc.lastBlock().begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().isAnchor()) {
            anchored += it.fragment().text();
            href = it.fragment().charFormat().anchorHref();
        }
    }
    QCOMPARE(anchored, linked);
    QCOMPARE(href, target);
    if (made) {
        // A second call at the same place must report that it made no link, so a caller can act on
        // each key press without changing the document again.
        QVERIFY(!RichText::linkWebAddressAt(doc, offset + caret)); // already a link
        // The link survives RTF.
        const auto again = load(RichText::save(doc));
        QCOMPARE(formatOf(*again, linked).anchorHref(), target);
    }
}

void TestRtf::endHyperlink()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("www.x.org"));
    QVERIFY(RichText::linkWebAddressAt(doc, c.position()));
    c.movePosition(QTextCursor::End);
    // A cursor takes its format from the character before it, so text typed directly behind a link
    // would become part of the link. This confirms the starting point before the link is ended.
    QVERIFY(c.charFormat().isAnchor());
    RichText::endHyperlinkAt(c);
    c.insertText(QStringLiteral(" plain"));
    QVERIFY(!formatOf(doc, QStringLiteral("plain")).isAnchor());
    // Ending the link affects only what is typed afterwards; the address itself stays linked.
    QVERIFY(formatOf(doc, QStringLiteral("www")).isAnchor());
}

void TestRtf::brixtoolCommands()
{
    const QString tool = QStringLiteral(BRIX_BINARY_DIR "/tools/brixtool/brixtool");
    if (!QFile::exists(tool))
        QSKIP("brixtool is not built");
    QTemporaryDir dir;
    QProcess p;
    // One QProcess serves all four runs, so each must have finished before the next start().
    p.start(tool, { QStringLiteral("rtf-text"), kCorpus + QStringLiteral("/pandoc/accent.rtf") });
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    // The tool's output is compared with the library's own result, so the two cannot drift apart.
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()),
        RichText::toPlainText(readAll(kCorpus + QStringLiteral("/pandoc/accent.rtf"))));

    // The temporary directory is new, so the file is certain not to exist. The tool must then exit
    // with 1 and print its message to the error stream.
    p.start(tool, { QStringLiteral("rtf-text"), dir.filePath(QStringLiteral("missing.rtf")) });
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    QVERIFY(p.readAllStandardError().contains("cannot read"));

    const QString out = dir.filePath(QStringLiteral("out.rtf"));
    p.start(
        tool, { QStringLiteral("rtf-resave"), kCorpus + QStringLiteral("/rtfjs/sample.rtf"), out });
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    // Saving may change the RTF itself; what has to stay the same is the text.
    QCOMPARE(RichText::toPlainText(readAll(out)),
        RichText::toPlainText(readAll(kCorpus + QStringLiteral("/rtfjs/sample.rtf"))));

    p.start(
        tool, { QStringLiteral("rtf-resave"), dir.filePath(QStringLiteral("missing.rtf")), out });
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
}

void TestRtf::libreOfficeReadsOurRtf()
{
    if (soffice().isEmpty())
        QSKIP("LibreOffice (soffice) is not installed");
    QTemporaryDir dir;
    // A document with the basic formatting, written by us, read by LibreOffice as HTML.
    const auto doc
        = load("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
               "\\pard\\qc {\\b bold} {\\i italic} {\\ul under} {\\strike gone} x{\\super 2}"
               " {\\cf1 red} caf\\'e9 \\u20320?\\par\\pard {\\field{\\*\\fldinst HYPERLINK "
               "\"http://example.org/\"}{\\fldrslt link}}\\par\\trowd\\cellx2000\\cellx4000"
               "\\intbl c1\\cell c2\\cell\\row\\pard end}");
    const QString ours = dir.filePath(QStringLiteral("ours.rtf"));
    {
        // The inner scope closes the file, which writes out buffered data before LibreOffice opens
        // it.
        QFile f(ours);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const std::string rtf = RichText::save(*doc);
        f.write(rtf.data(), static_cast<qint64>(rtf.size()));
    }
    const QString profile = dir.filePath(QStringLiteral("profile"));
    QVERIFY(convertWithLibreOffice({ ours }, QStringLiteral("html"), dir.path(), profile));
    // Lower case makes the checks independent of how LibreOffice spells tags and colour digits.
    QString html = readUtf8(dir.filePath(QStringLiteral("ours.html"))).toLower();
    // LibreOffice wraps runs in font and span tags; only the emphasis tags matter here.
    QVERIFY(html.contains(QStringLiteral("#ff0000")));
    // The colour is held in a font tag, so it has to be checked before these tags go. With them
    // removed, each word stands directly between its emphasis tags.
    html.remove(QRegularExpression(QStringLiteral("</?(font|span)[^>]*>")));
    QVERIFY2(!html.isEmpty(), "LibreOffice gave no HTML");
    QVERIFY(html.contains(QStringLiteral("<b>bold</b>")));
    QVERIFY(html.contains(QStringLiteral("<i>italic</i>")));
    QVERIFY(html.contains(QStringLiteral("<u>under</u>")));
    // Either tag for struck-out text is accepted.
    QVERIFY(html.contains(QStringLiteral("<strike>gone</strike>"))
        || html.contains(QStringLiteral("<s>gone</s>")));
    QVERIFY(html.contains(QStringLiteral("<sup>2</sup>")));
    QVERIFY(html.contains(QStringLiteral("center")));
    QVERIFY(html.contains(QStringLiteral("href=\"http://example.org/\"")));
    QVERIFY(html.contains(QStringLiteral("<table")));
    QVERIFY(html.contains(QStringLiteral("caf\u00e9 \u4f60")));

    // The text of every corpus document, written by us, as LibreOffice reads it.
    QStringList written;
    QStringList sources;
    QDir().mkpath(dir.filePath(QStringLiteral("resaved")));
    int n = 0;
    for (const QString &path : corpusFiles()) {
        const auto d = load(readAll(path));
        // Running numbers such as 000.rtf replace the original names, because files from different
        // corpus folders may share one and would overwrite each other.
        const QString out
            = dir.filePath(QStringLiteral("resaved/%1.rtf").arg(n++, 3, 10, QLatin1Char('0')));
        QFile f(out);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const std::string rtf = RichText::save(*d);
        f.write(rtf.data(), static_cast<qint64>(rtf.size()));
        // Both lists grow together, so written[i] always belongs to sources[i], which is how a
        // difference is reported under the original name.
        written << out;
        sources << path;
    }
    const QString txtDir = dir.filePath(QStringLiteral("resaved-txt"));
    QVERIFY(convertWithLibreOffice(
        written, QStringLiteral("txt:Text (encoded):UTF8"), txtDir, profile));
    int same = 0;
    int total = 0;
    QStringList differing;
    for (int i = 0; i < written.size(); ++i) {
        const QString txt = txtDir + QLatin1Char('/') + QFileInfo(written[i]).completeBaseName()
            + QStringLiteral(".txt");
        // A document without output is listed but not counted in the total, so it does not lower
        // the share of equal texts.
        if (!QFile::exists(txt)) {
            differing << sources[i] + QStringLiteral(" (no LibreOffice output)");
            continue;
        }
        ++total;
        const QString lo = normalised(readUtf8(txt));
        // Our side also reads the rewritten file, not the source, so both programs are given the
        // same bytes.
        const QString mine = normalised(RichText::toPlainText(readAll(written[i])));
        if (lo == mine)
            ++same;
        else
            differing << QFileInfo(sources[i]).fileName();
    }
    qInfo().noquote() << QStringLiteral(
        "LibreOffice reads our RTF with our text: %1 of %2 documents")
                             .arg(same)
                             .arg(total);
    if (!differing.isEmpty())
        qInfo().noquote() << "  differing:" << differing.join(QStringLiteral(", "));
    QVERIFY(total > 0);
    // The limit is 85%, reckoned in whole numbers: of 70 documents at least 60 must agree, as 6000
    // is not below 5950 but 5900 is.
    QVERIFY2(same * 100 >= total * 85, "LibreOffice reads too few of our documents as we do");
}

void TestRtf::libreOfficeComparison()
{
    if (soffice().isEmpty())
        QSKIP("LibreOffice (soffice) is not installed");
    QTemporaryDir dir;
    const QStringList files = corpusFiles();
    // LibreOffice names its output after the input's base name; sources share base names, so
    // convert each source folder on its own.
    QMap<QString, QStringList> byFolder;
    for (const QString &f : files)
        byFolder[QFileInfo(f).dir().dirName()] << f;
    const QString profile = dir.filePath(QStringLiteral("profile"));
    for (auto it = byFolder.cbegin(); it != byFolder.cend(); ++it) {
        // Each folder gets an output directory of its own name, from which the path is put
        // together again below. The calls can share one profile because each run has finished
        // before the next begins.
        QVERIFY(convertWithLibreOffice(it.value(), QStringLiteral("txt:Text (encoded):UTF8"),
            dir.filePath(it.key()), profile));
    }
    int same = 0;
    int total = 0;
    QStringList report;
    for (const QString &f : files) {
        const QFileInfo info(f);
        // completeBaseName() drops only the last suffix, so a name with further dots is still
        // found under the output's name.
        const QString txt = dir.filePath(info.dir().dirName() + QLatin1Char('/')
            + info.completeBaseName() + QStringLiteral(".txt"));
        const QString name = info.dir().dirName() + QLatin1Char('/') + info.fileName();
        if (!QFile::exists(txt)) {
            report << name + QStringLiteral(": LibreOffice gave no text");
            continue;
        }
        ++total;
        const QString lo = normalised(readUtf8(txt));
        const QString mine = normalised(RichText::toPlainText(readAll(f)));
        if (lo == mine) {
            ++same;
            continue;
        }
        // Looks for the first position at which the texts differ; if one is the beginning of the
        // other, that is the end of the shorter one.
        qsizetype i = 0;
        while (i < lo.size() && i < mine.size() && lo.at(i) == mine.at(i))
            ++i;
        // Shows 50 characters of each text, starting 20 before the difference or at the start of
        // the text. Passing both to one arg() call fills them in together, so a percent sign and
        // digit in the first text is not mistaken for a placeholder.
        report << name
                + QStringLiteral(": LibreOffice \"%1\" / ours \"%2\"")
                      .arg(lo.mid(std::max<qsizetype>(0, i - 20), 50),
                          mine.mid(std::max<qsizetype>(0, i - 20), 50));
    }
    qInfo().noquote() << QStringLiteral(
        "Plain text equal to LibreOffice's: %1 of %2 documents (%3%)")
                             .arg(same)
                             .arg(total)
                             .arg(total ? same * 100 / total : 0);
    for (const QString &line : std::as_const(report))
        qInfo().noquote() << "  " << line;
    // Files without output are not in the total, so this also fails when LibreOffice could not
    // convert too many of them.
    QVERIFY(total >= 70);
    QVERIFY2(same * 100 >= total * 85, "too few documents read as LibreOffice reads them");
}

// The generated main() sets up the application object that fonts and text layout need. As the
// class is declared in a .cpp file, its moc output has to be included after it.
QTEST_MAIN(TestRtf)
#include "tst_rtf.moc"
