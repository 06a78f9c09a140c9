// The document builder against the cursor it stands in for: the same blocks, fragments, formats,
// cursor positions, change notices and undo steps, in fresh and edited documents.
#include "platform/DocumentBuilder.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <memory>
#include <vector>

namespace {

// One piece of text with its format. The format is an index into a shared table, so the same runs
// can be given to the cursor and to the builder, which needs format numbers of its own document.
struct RunText
{
    QString text;
    int look; // index into looks()
};
using Runs = std::vector<RunText>;

const std::vector<QTextCharFormat> &looks()
{
    // Built on first use and kept, so both documents of a comparison get equal formats. The three
    // differ in the properties they set, which makes a format put on the wrong run visible in the
    // dump.
    static const std::vector<QTextCharFormat> formats = [] {
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        QTextCharFormat italic;
        italic.setFontItalic(true);
        italic.setForeground(QColor(200, 0, 0));
        QTextCharFormat link;
        link.setAnchor(true);
        link.setAnchorHref(QStringLiteral("http://example.org/"));
        return std::vector<QTextCharFormat> { bold, italic, link };
    }();
    return formats;
}

// Writes a format out by content: its type, then each property with its key in hex. Format indices
// would not do, since each document numbers its formats itself. The properties come in a map
// sorted by key, so equal formats give equal strings.
QString properties(const QTextFormat &format)
{
    QString out = QString::number(format.type()) + QLatin1Char('{');
    const auto all = format.properties();
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        QString value;
        // The temporary QDebug is destroyed at the end of this statement, which flushes its
        // output, so value is complete when the next line reads it.
        QDebug(&value) << it.value();
        out += QString::number(it.key(), 16) + QLatin1Char('=') + value + QLatin1Char(';');
    }
    return out + QLatin1Char('}');
}

/** Everything a reader of the document can tell apart: blocks, fragments and their formats. */
QStringList dump(const QTextDocument &doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QString line = QStringLiteral("block %1+%2 ").arg(b.position()).arg(b.length())
            + properties(b.blockFormat()) + properties(b.charFormat());
        // List membership is written as the item's number, counted from 0, so a block that dropped
        // out of its list or moved within it changes the line.
        if (b.textList())
            line += QStringLiteral(" list %1").arg(b.textList()->itemNumber(b));
        out << line;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            out << QStringLiteral("  %1+%2 [%3] ").arg(f.position()).arg(f.length()).arg(f.text())
                    + properties(f.charFormat());
        }
    }
    return out;
}

enum class Setup
{
    Empty, // a document being loaded: no undo history
    Selection, // typed text, a selection over part of it, undo off
    SelectionUndo, // the same with undo on, as pasting into an editor is
    ListItem, // inside an item of a list
    LongText, // after many fragments, undo off: a few runs are cut one by one
};

/** A document as the setup has it, the cursor to insert at and a cursor further on. */
struct Scene
{
    // Declared before the cursors and therefore destroyed after them.
    std::unique_ptr<QTextDocument> doc = std::make_unique<QTextDocument>();
    QTextCursor cursor;
    QTextCursor later;
    // One entry of position, removed and added characters for each contentsChange signal.
    QList<QList<int>> changes;

    explicit Scene(Setup setup)
    {
        // Set before any text goes in. With SelectionUndo the setup's own edits are thus part of
        // the history too, and count in the undo steps that state() reports.
        doc->setUndoRedoEnabled(setup == Setup::SelectionUndo);
        cursor = QTextCursor(doc.get());
        if (setup == Setup::ListItem) {
            cursor.insertText(QStringLiteral("first"));
            cursor.createList(QTextListFormat::ListDecimal);
            cursor.insertBlock();
            cursor.insertText(QStringLiteral("second"));
            // "first" and its separator fill positions 0 to 5, so the second item starts at 6 and
            // position 8 lies inside it, between "se" and "cond".
            cursor.setPosition(8);
        } else if (setup == Setup::LongText) {
            // Neighbouring numbers get different formats, so they stay separate fragments. The
            // numbers up to 99 take 190 characters and 100 to 202 another 309, so 203 starts at
            // 499 and position 500 falls inside it: the insertion has to split a fragment.
            for (int i = 0; i < 300; ++i)
                cursor.insertText(QString::number(i), looks()[static_cast<size_t>(i) % 3]);
            cursor.setPosition(500);
        } else if (setup != Setup::Empty) {
            QTextCharFormat plain;
            plain.setFontPointSize(11);
            cursor.insertText(QStringLiteral("Hello world"), plain);
            cursor.insertBlock();
            cursor.insertText(QStringLiteral("and more"), looks()[0]);
            // Selects "lo wo" in "Hello world", which the first insertion has to replace. The rest
            // of the line and the bold second paragraph must survive.
            cursor.setPosition(3);
            cursor.setPosition(8, QTextCursor::KeepAnchor);
        }
        // A second cursor at the end of the document, which shows whether cursors other than the
        // inserting one are moved along correctly.
        later = QTextCursor(doc.get());
        later.movePosition(QTextCursor::End);
        // Connected only after the setup text is in place, so changes holds nothing from the
        // setup. The lambda keeps this, so a Scene must stay at the address where it was built.
        QObject::connect(
            doc.get(), &QTextDocument::contentsChange, [this](int from, int removed, int added) {
                changes.append({ from, removed, added });
            });
    }

    // Returns a list of lines and not one string, so that a failed QCOMPARE can name the first
    // line that differs.
    QStringList state() const
    {
        return dump(*doc) << QStringLiteral("cursor %1/%2 later %3/%4 blocks %5 undo %6")
                                 .arg(cursor.position())
                                 .arg(cursor.anchor())
                                 .arg(later.position())
                                 .arg(later.anchor())
                                 .arg(doc->blockCount())
                                 .arg(doc->availableUndoSteps());
    }
};

/** Inserts the runs as the cursor does it, one insertText() each, inside one edit block. */
void insertWithCursor(Scene &scene, const Runs &runs)
{
    // The edit block makes all insertions a single undo step and holds change notices back until
    // it ends, so the cursor's many calls can be compared with the builder's few.
    scene.cursor.beginEditBlock();
    for (const RunText &run : runs)
        scene.cursor.insertText(run.text, looks()[run.look]);
    scene.cursor.endEditBlock();
}

/** The same with the builder, one insertRuns() per call. */
void insertWithBuilder(Scene &scene, const std::vector<Runs> &calls)
{
    scene.cursor.beginEditBlock();
    DocumentBuilder builder(scene.cursor);
    for (const Runs &runs : calls) {
        QString text;
        std::vector<DocumentBuilder::Run> parts;
        for (const RunText &run : runs) {
            // A run is given by its start in the joined text, taken before its own text is added.
            // "ab", "cd", "ef" and "g" become "abcdefg" with starts 0, 2, 4 and 6. An empty run
            // shares its start with the run after it, or starts at the end of the text.
            parts.push_back({ text.size(), builder.charFormat(looks()[run.look]) });
            text += run.text;
        }
        builder.insertRuns(text, parts);
    }
    // Runs may still be waiting in the builder, so they are put into the document before the edit
    // block closes and the change notice goes out.
    builder.flush();
    scene.cursor.endEditBlock();
}

/** Edits afterwards, which only a sound piece table survives. */
void editAfterwards(Scene &scene)
{
    QTextCursor c(scene.doc.get());
    // characterCount() includes the final separator, so one less is the last valid cursor
    // position. With only "only" in the document, "#" goes in at 2, giving "on#ly"; positions 1 to
    // 5 are then removed, leaving "o", and "end" follows in a new block.
    c.setPosition(std::min(2, scene.doc->characterCount() - 1));
    c.insertText(QStringLiteral("#"), looks()[1]);
    c.setPosition(1);
    c.setPosition(std::min(5, scene.doc->characterCount() - 1), QTextCursor::KeepAnchor);
    c.removeSelectedText();
    c.movePosition(QTextCursor::End);
    c.insertBlock();
    c.insertText(QStringLiteral("end"));
}

/**
 * The two scenes alike after the insertion, after undo and redo where the setup keeps history,
 * and after editing afterwards.
 */
void compareThroughout(Scene &built, Scene &expected, Setup setup)
{
    QCOMPARE(built.state(), expected.state());
    // Compared before undo, redo and the later edits, which add notices of their own to the same
    // list.
    QCOMPARE(built.changes, expected.changes);
    if (setup == Setup::SelectionUndo) {
        // Undo and redo replay what was inserted, formats included.
        built.doc->undo();
        expected.doc->undo();
        QCOMPARE(built.state(), expected.state());
        built.doc->redo();
        expected.doc->redo();
        QCOMPARE(built.state(), expected.state());
    }
    editAfterwards(expected);
    editAfterwards(built);
    QCOMPARE(built.state(), expected.state());
}

} // namespace

// Test columns are stored as QVariant, so these types must be declared as metatypes. The macro has
// to stand at global scope and before the first addColumn() or QFETCH that uses the type.
Q_DECLARE_METATYPE(Runs)
Q_DECLARE_METATYPE(std::vector<Runs>)
Q_DECLARE_METATYPE(Setup)

class TestDocumentBuilder : public QObject
{
    Q_OBJECT

private slots:
    void runsAsTheCursorMakesThem_data();
    void runsAsTheCursorMakesThem();
    void piecesOneAfterAnother_data();
    void piecesOneAfterAnother();
    void blocksAsTheCursorMakesThem();
    void blockCharFormatAsTheCursorSetsIt();
};

// Crosses ten lists of runs with five setups, which makes 50 rows. No expected output is listed,
// because the cursor's own result serves as the reference.
void TestDocumentBuilder::runsAsTheCursorMakesThem_data()
{
    QTest::addColumn<Runs>("runs");
    QTest::addColumn<Setup>("setup");
    const auto q = [](const char16_t *text) { return QString::fromUtf16(text); };
    // insertText() sees only its own string, so CR LF inside a run makes one paragraph break, but
    // a CR ending one run and an LF starting the next make two. Once the runs are joined, both
    // look alike in the text, and only the run starts tell them apart. The frame marks U+FDD0 and
    // U+FDD1 break paragraphs as well, while U+2028 stays within one.
    const std::pair<const char *, Runs> cases[] = {
        { "runs of three formats",
            { { q(u"ab"), 0 }, { q(u"cd"), 1 }, { q(u"ef"), 0 }, { q(u"g"), 2 } } },
        { "one run", { { q(u"only"), 1 } } },
        { "paragraph separators",
            { { q(u"a\u2029b"), 0 }, { q(u"c"), 1 }, { q(u"\u2029"), 0 },
                { q(u"d\u2029\u2029"), 2 } } },
        { "CR LF within a run and across two",
            { { q(u"a\r\nb"), 0 }, { q(u"c\r"), 1 }, { q(u"\nd"), 2 } } },
        { "CR and LF alone", { { q(u"\ra\n"), 0 }, { q(u"b\r"), 1 } } },
        { "frame marks", { { q(u"x\uFDD0y"), 0 }, { q(u"\n\uFDD1"), 1 } } },
        { "separators at the ends of runs",
            { { q(u"\u2029a"), 0 }, { q(u"b\u2029"), 1 }, { q(u"\u2029"), 2 } } },
        { "one format twice in a row",
            { { q(u"a"), 0 }, { q(u"b"), 0 }, { q(u"c"), 1 }, { q(u"d"), 1 } } },
        { "empty runs", { { q(u"a"), 0 }, { QString(), 1 }, { q(u"b"), 2 }, { QString(), 0 } } },
        { "long runs, separators anywhere in them",
            { { q(u"abcdefghij\u2029klmnopqrstuvwxyz0123\r\n456789"), 0 },
                { q(u"ABCDEFGHIJKLMNOP\uFDD0QRSTUVWX\r"), 1 },
                { q(u"\n\u4E2D\u6587 text \u3000 and more text here\u2028line\nend"), 2 } } },
    };
    const std::pair<const char *, Setup> setups[] = {
        { "empty", Setup::Empty },
        { "over a selection", Setup::Selection },
        { "over a selection, with undo", Setup::SelectionUndo },
        { "in a list item", Setup::ListItem },
        { "after many fragments", Setup::LongText },
    };
    for (const auto &[name, runs] : cases) {
        for (const auto &[where, setup] : setups)
            QTest::addRow("%s, %s", name, where) << runs << setup;
    }
}

void TestDocumentBuilder::runsAsTheCursorMakesThem()
{
    QFETCH(Runs, runs);
    QFETCH(Setup, setup);
    // Both scenes start from the same setup, so any difference afterwards comes from the way the
    // runs were inserted.
    Scene expected(setup);
    Scene built(setup);
    insertWithCursor(expected, runs);
    insertWithBuilder(built, { runs });
    compareThroughout(built, expected, setup);
}

void TestDocumentBuilder::piecesOneAfterAnother_data()
{
    // Text that joins the last fragment of the insertion before: its format is the last run's,
    // not the first's.
    QTest::addColumn<std::vector<Runs>>("calls");
    QTest::addColumn<Setup>("setup");
    const auto q = [](const char16_t *text) { return QString::fromUtf16(text); };
    // In the first case "c" is bold like "a", the run that opened the call before, but it follows
    // the italic "b" and must not join it. In the second case "c" does have the format of "b" and
    // continues it.
    const std::pair<const char *, std::vector<Runs>> cases[] = {
        { "the first run's format again",
            { { { q(u"a"), 0 }, { q(u"b"), 1 } }, { { q(u"c"), 0 } }, { { q(u"d"), 0 } } } },
        { "the last run's format again",
            { { { q(u"a"), 0 }, { q(u"b"), 1 } }, { { q(u"c"), 1 }, { q(u"d"), 2 } } } },
        { "with paragraphs between",
            { { { q(u"a"), 0 }, { q(u"b\u2029"), 1 } }, { { q(u"c"), 0 }, { q(u"d"), 1 } },
                { { q(u"\u2029e"), 1 }, { q(u"f"), 2 } } } },
    };
    const std::pair<const char *, Setup> setups[] = {
        { "empty", Setup::Empty },
        { "after many fragments", Setup::LongText },
    };
    for (const auto &[name, calls] : cases) {
        for (const auto &[where, setup] : setups)
            QTest::addRow("%s, %s", name, where) << calls << setup;
    }
}

void TestDocumentBuilder::piecesOneAfterAnother()
{
    QFETCH(std::vector<Runs>, calls);
    QFETCH(Setup, setup);
    Scene expected(setup);
    Scene built(setup);
    // The cursor inserts run by run and knows nothing of calls, so the calls are flattened into
    // one list for it. How the builder's input is divided must not show in the document.
    Runs all;
    for (const Runs &runs : calls)
        all.insert(all.end(), runs.begin(), runs.end());
    insertWithCursor(expected, all);
    insertWithBuilder(built, calls);
    // Only the states are compared here, not the change notices. Neither setup keeps undo history,
    // so there is no undo to replay either.
    QCOMPARE(built.state(), expected.state());
    editAfterwards(expected);
    editAfterwards(built);
    QCOMPARE(built.state(), expected.state());
}

void TestDocumentBuilder::blocksAsTheCursorMakesThem()
{
    // Blocks of a given format between runs, in a fresh document and in a list item.
    for (const Setup setup : { Setup::Empty, Setup::ListItem }) {
        Scene expected(setup);
        Scene built(setup);
        // This format names no list, so in the list setup the blocks made with it are not items of
        // the list.
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        centred.setBottomMargin(4);
        expected.cursor.beginEditBlock();
        expected.cursor.insertText(QStringLiteral("one"), looks()[0]);
        expected.cursor.insertBlock(centred, looks()[1]);
        expected.cursor.insertText(QStringLiteral("two"), looks()[2]);
        expected.cursor.insertBlock(centred, looks()[0]);
        expected.cursor.endEditBlock();

        built.cursor.beginEditBlock();
        DocumentBuilder builder(built.cursor);
        // The format is registered once and its number used for both blocks; the check below
        // confirms that the number leads back to an equal format.
        const int block = builder.blockFormat(centred);
        QCOMPARE(builder.blockFormatAt(block), centred);
        builder.insertText(QStringLiteral("one"), builder.charFormat(looks()[0]));
        builder.insertBlock(block, builder.charFormat(looks()[1]));
        builder.insertText(QStringLiteral("two"), builder.charFormat(looks()[2]));
        builder.insertBlock(block, builder.charFormat(looks()[0]));
        built.cursor.endEditBlock();

        QCOMPARE(built.state(), expected.state());
        QCOMPARE(built.changes, expected.changes);
    }
}

void TestDocumentBuilder::blockCharFormatAsTheCursorSetsIt()
{
    // The character format of a block just made, and of the first block of a document, set while
    // runs still wait to be cut: the same document, changes and undo steps as the cursor's.
    for (const Setup setup :
        { Setup::Empty, Setup::SelectionUndo, Setup::ListItem, Setup::LongText }) {
        Scene expected(setup);
        Scene built(setup);
        // Only the empty setup has its cursor in the document's first block, which no
        // insertBlock() has created, so the format of that block is set before any text.
        const bool first = setup == Setup::Empty;
        expected.cursor.beginEditBlock();
        if (first)
            expected.cursor.setBlockCharFormat(looks()[1]);
        expected.cursor.insertText(QStringLiteral("one"), looks()[0]);
        expected.cursor.insertBlock();
        expected.cursor.insertText(QStringLiteral("two"), looks()[0]);
        expected.cursor.insertText(QStringLiteral("three"), looks()[1]);
        expected.cursor.setBlockCharFormat(looks()[2]);
        expected.cursor.endEditBlock();

        built.cursor.beginEditBlock();
        {
            // The inner scope ends the builder's life before the edit block is closed; there is no
            // separate flush() here.
            DocumentBuilder builder(built.cursor);
            if (first)
                builder.setBlockCharFormat(builder.charFormat(looks()[1]));
            builder.insertText(QStringLiteral("one"), builder.charFormat(looks()[0]));
            // Has to match the cursor's insertBlock() without arguments: the current block format
            // is passed on, including list membership, and -1 is given in place of a character
            // format number.
            builder.insertBlock(builder.blockFormat(built.cursor.blockFormat()), -1);
            // Both runs go in with one call, "two" from 0 and "three" from 3, so they can still be
            // waiting when the block's character format is set next.
            builder.insertRuns(QStringLiteral("twothree"),
                { { 0, builder.charFormat(looks()[0]) }, { 3, builder.charFormat(looks()[1]) } });
            builder.setBlockCharFormat(builder.charFormat(looks()[2]));
        }
        built.cursor.endEditBlock();

        compareThroughout(built, expected, setup);
        // A failure in compareThroughout() only leaves that function, so the loop has to be
        // stopped here.
        if (QTest::currentTestFailed())
            return;
    }
}

// The test class is declared in a .cpp file, so the moc output is included below, after the class
// it refers to.
QTEST_MAIN(TestDocumentBuilder)
#include "tst_documentbuilder.moc"
