// JSON Canvas: the export checked against the format's rules with a JSON reader, hand-written
// canvases imported, malformed ones refused with nothing added, and the round trip.
//
// The tables of JSON and field names read best as plain literals.
#undef QT_NO_CAST_FROM_ASCII

#include "QuietPlatform.h"
#include "exchange/CanvasExchange.h"
#include "exchange/JsonCanvas.h"
#include "model/AttachItem.h"
#include "model/Container.h"
#include "model/LinkItem.h"
#include "model/NoteItem.h"
#include "model/PosItem.h"
#include "model/RelationItem.h"
#include "model/SheetItem.h"
#include "platform/CodePage.h"
#include "platform/RichText.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>
#include <map>

namespace {

/** JSON written with single quotes, so that the cases read without escapes. */
QByteArray J(const char *text)
{
    // Every single quote becomes a double quote, so a case cannot hold an apostrophe as text. An
    // escape such as \\n in a case stays a backslash and an n here, and the JSON reader turns it
    // into the line break.
    return QByteArray(text).replace('\'', '"');
}

// BRIX_FIXTURES has to be defined by the build as a string literal, since QStringLiteral takes
// nothing else. Paths are appended to it with a leading slash, so it should name a folder.
const QString Fixtures = QStringLiteral(BRIX_FIXTURES);

/** The bytes as a file of the folder; empty when it cannot be written. */
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // A short write counts as a failure too. On success the QFile closes as it goes out of scope,
    // so the bytes are in the file before the caller opens the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

std::string rtfWithBold(const QString &plain, const QString &bold)
{
    // Builds the text in a QTextDocument and saves it through RichText, so the notes hold RTF in
    // the form RichText writes. The bold format goes with the second insertion alone and leaves
    // the plain part as it was.
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(plain);
    QTextCharFormat strong;
    strong.setFontWeight(QFont::Bold);
    cursor.insertText(bold, strong);
    return RichText::save(document);
}

/** A sheet as a user makes one: notes of several kinds, links of several types and colours. */
struct Board
{
    // Makes two sheets: the one under test and a second one for aggregation notes to refer to.
    // Tests that compare SheetCount after an undo count on there being two.
    Board()
    {
        TSheet record = DefaultSheet;
        record.Caption = "Board";
        record.Width = 3000;
        record.Height = 2000;
        sheet = project.NewSheet(record);
        TSheet other = DefaultSheet;
        other.Caption = "Elsewhere";
        otherSheet = project.NewSheet(other);
    }
    // Creates the note and places it on the sheet in one go. A note that should be listed but not
    // placed has to be made through the project directly. The colour is 0x00BBGGRR, so 0xFF0000 is
    // blue.
    TNoteItem *note(const std::string &caption, int32_t x, int32_t y, int32_t w, int32_t h,
        TColor color, const std::string &text = {})
    {
        TNote record = DefaultNote;
        record.Caption = caption;
        record.Width = w;
        record.Height = h;
        record.Color = color;
        record.Text = text;
        TNoteItem *n = project.NewNote(record);
        project.PlaceNote(n, sheet, x, y);
        return n;
    }
    TRelationItem *relation(const std::string &caption)
    {
        TRelation record = DefaultRelation;
        record.Caption = caption;
        return project.NewRelation(record);
    }
    // Links are made on the main sheet, and from and to keep their order, which the tests read
    // back as the direction of the arrow. The colour is 0x00BBGGRR, as for notes.
    TLinkItem *link(TNoteItem *from, TNoteItem *to, TRelationItem *type, TColor color)
    {
        TLink record = DefaultLink;
        record.Sheet = sheet;
        record.FromNote = from;
        record.ToNote = to;
        record.Relation = type;
        record.LineColor = color;
        return project.NewLink(record);
    }
    // Member initializers run before the constructor body, so the null values of the two pointers
    // below are set first and then replaced by the sheets the body makes.
    TContainer project;
    TSheetItem *sheet = nullptr;
    TSheetItem *otherSheet = nullptr;
};

// A snapshot of how much a project holds, taken before and after an import that must fail. The
// history steps are part of it, so a refused import may not leave an undo entry behind either.
struct Counts
{
    int32_t sheets, notes, positions, links, relations, attachments;
    size_t steps;
    bool operator==(const Counts &) const = default;
};

Counts countsOf(TContainer &project)
{
    // The values fill Counts by position. The first six share a type, so keep this order in step
    // with the declaration: a swap would compile without complaint.
    return { project.SheetCount(), project.NoteCount(), project.PositionCount(),
        project.LinkCount(), project.RelationCount(), project.AttachmentCount(),
        project.History().Count() };
}

QString plainTextOf(const TNoteItem *note)
{
    // Trimming both ends keeps a trailing line break or space, such as the one in "Two\nlines ",
    // from deciding a comparison when it ends the text.
    return RichText::toPlainText(note->Text().View()).trimmed();
}

TNoteItem *noteCaptioned(TSheetItem *sheet, const std::string &caption)
{
    // Returns the first match in the order of positions, so tests give their notes different
    // captions. An empty caption can be looked up as well, which the round trip does for one note.
    for (int32_t i = 0; i < sheet->PositionCount(); ++i) {
        if (sheet->Position(i)->Note()->Caption() == caption)
            return sheet->Position(i)->Note();
    }
    return nullptr;
}

} // namespace

// Qt Test runs the private slots one after another, and a slot whose name ends in _data supplies
// the rows for the slot of the same name without it. Each test builds its own Board, so none
// depends on what another left behind.
class TestCanvasExchange : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once, ahead of the first test.
    void initTestCase() { quietOffscreenPlatform(); }

    // Exports a sheet with each node type the format knows and reads the text back with Qt's JSON
    // reader instead of JsonCanvas. A mistake shared by the project's own writer and reader would
    // otherwise cancel out.
    void exportFollowsTheFormatsRules()
    {
        Board board;
        // The right edge of this note is 100 + 160 = 260; the attachment nodes are checked against
        // it further down.
        TNoteItem *idea
            = board.note("Idea", 100, 120, 160, 90, 0x80FFFF, rtfWithBold("It ", "works"));
        TNoteItem *plain = board.note("Plain", 400, 100, 80, 50, 0xFF0000);
        TNote pictureRecord = DefaultNote;
        pictureRecord.Caption = "Photo";
        // The picture file is what makes this note come out as a file node instead of a text node.
        pictureRecord.PictureFile = CodePage::fromQString(Fixtures + "/render/picture.jpg");
        TNoteItem *picture = board.project.NewNote(pictureRecord);
        board.project.PlaceNote(picture, board.sheet, 700, 300);
        TNote aggRecord = DefaultNote;
        // Kind 0 together with a Sheet makes an aggregation note, which is expected as a group
        // labelled with its caption.
        aggRecord.Kind = 0;
        aggRecord.Caption = "Elsewhere";
        aggRecord.Sheet = board.otherSheet;
        TNoteItem *aggregation = board.project.NewNote(aggRecord);
        board.project.PlaceNote(aggregation, board.sheet, 50, 600);
        // Not placed: listed with the sheet, but not drawn and not exported.
        TNoteItem *unplaced = board.project.NewNote(DefaultNote);
        board.project.PutNoteOnSheet(unplaced, board.sheet);
        TAttachment file = DefaultAttachment;
        file.Note = idea;
        file.Target = "/home/user/plan.ods";
        board.project.NewAttachment(file);
        TAttachment web = DefaultAttachment;
        web.Note = idea;
        web.Target = "https://example.org/plan";
        // Kind 1 is a web address and comes out as a link node. The attachment above keeps the
        // default kind and comes out as a file node.
        web.AttachKind = 1;
        board.project.NewAttachment(web);
        TRelationItem *leads = board.relation("leads to");
        board.link(idea, plain, leads, 0x0000C0);
        board.link(plain, picture, leads, 0);
        board.link(idea, unplaced, leads, 0); // one end not placed: not drawn, not exported

        // exportSheet builds the document in memory and write turns it into bytes, so this test
        // needs no file.
        const QByteArray json
            = JsonCanvas::write(CanvasExchange::exportSheet(board.project, board.sheet));
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(json, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QVERIFY(document.isObject());
        const QJsonArray nodes = document.object().value("nodes").toArray();
        const QJsonArray edges = document.object().value("edges").toArray();
        QCOMPARE(nodes.size(), 6); // four notes, two attachments
        QCOMPARE(edges.size(), 4); // two links, two attachment edges

        // Upper-case hex digits are the sole form accepted here. A preset such as "4" is valid on
        // import, but the export is expected to spell the colour out.
        const QRegularExpression hex(QStringLiteral("^#[0-9A-F]{6}$"));
        // The set finds duplicate ids and serves the check of the edge ends; the map gives the
        // whole node for an id to the checks after the loops.
        QSet<QString> ids;
        std::map<QString, QJsonObject> byId;
        for (const QJsonValue &value : nodes) {
            const QJsonObject node = value.toObject();
            for (const char *field : { "id", "type", "x", "y", "width", "height" })
                QVERIFY2(node.contains(QLatin1String(field)), field);
            // JSON has one number type and Qt reports it as a double, so whole numbers are
            // recognised by being equal to their floor.
            for (const char *field : { "x", "y", "width", "height" }) {
                const QJsonValue v = node.value(QLatin1String(field));
                QVERIFY(v.isDouble());
                QCOMPARE(v.toDouble(), std::floor(v.toDouble()));
            }
            const QString type = node.value("type").toString();
            QVERIFY(QStringList({ "text", "file", "link", "group" }).contains(type));
            // The field a node needs besides the common ones depends on its type. A group needs
            // none, so it falls back to "id", which is already known to be present.
            const char *required = type == "text" ? "text"
                : type == "file"                  ? "file"
                : type == "link"                  ? "url"
                                                  : "id";
            QVERIFY2(node.value(QLatin1String(required)).isString(), required);
            if (node.contains("color"))
                QVERIFY(hex.match(node.value("color").toString()).hasMatch());
            const QString id = node.value("id").toString();
            QVERIFY2(!ids.contains(id), qPrintable(id));
            ids.insert(id);
            byId[id] = node;
        }
        // Both ends must be ids collected from the nodes above, which is why the nodes are read
        // first. An edge to the unplaced note would fail here. Edge ids may not repeat a node id.
        for (const QJsonValue &value : edges) {
            const QJsonObject edge = value.toObject();
            QVERIFY(edge.value("id").isString());
            QVERIFY(!ids.contains(edge.value("id").toString()));
            QVERIFY(ids.contains(edge.value("fromNode").toString()));
            QVERIFY(ids.contains(edge.value("toNode").toString()));
            QCOMPARE(edge.value("toEnd").toString(), QStringLiteral("arrow"));
        }

        // Node ids are "note-" and the place of the note in the project's list of notes, not its
        // place on the sheet. A note that was not exported makes at() throw, which fails the test.
        const auto nodeOf = [&](TNoteItem *note) {
            return byId.at(QStringLiteral("note-%1").arg(board.project.Notes().IndexOf(note)));
        };
        const QJsonObject ideaNode = nodeOf(idea);
        QCOMPARE(ideaNode.value("type").toString(), QStringLiteral("text"));
        // The caption becomes a first-level heading, followed by an empty line and the text as
        // Markdown, with RTF bold as double asterisks.
        QCOMPARE(ideaNode.value("text").toString(), QStringLiteral("# Idea\n\nIt **works**"));
        QCOMPARE(ideaNode.value("x").toInt(), 100);
        QCOMPARE(ideaNode.value("y").toInt(), 120);
        QCOMPARE(ideaNode.value("width").toInt(), 160);
        QCOMPARE(ideaNode.value("height").toInt(), 90);
        // The bytes change places: 0x80FFFF has blue 80, green FF and red FF, which reads #FFFF80
        // in the order red, green, blue.
        QCOMPARE(ideaNode.value("color").toString(), QStringLiteral("#FFFF80"));
        QCOMPARE(nodeOf(plain).value("color").toString(), QStringLiteral("#0000FF"));
        QCOMPARE(nodeOf(picture).value("type").toString(), QStringLiteral("file"));
        QCOMPARE(nodeOf(picture).value("file").toString(), Fixtures + "/render/picture.jpg");
        QCOMPARE(nodeOf(aggregation).value("type").toString(), QStringLiteral("group"));
        QCOMPARE(nodeOf(aggregation).value("label").toString(), QStringLiteral("Elsewhere"));

        const QString ideaId = ideaNode.value("id").toString();
        QStringList attachmentKinds;
        // The label tells the two sorts of edge apart: those labelled "leads to" are links of the
        // sheet, and what remains must be attachment edges that start at the note owning them.
        for (const QJsonValue &value : edges) {
            const QJsonObject edge = value.toObject();
            if (edge.value("label").toString() == "leads to")
                continue;
            QCOMPARE(edge.value("fromNode").toString(), ideaId);
            const QJsonObject target = byId.at(edge.value("toNode").toString());
            attachmentKinds << target.value("type").toString();
            // Beside the note, on its right.
            QVERIFY(target.value("x").toInt() > 100 + 160);
        }
        // Sorted, so that the order in which the attachments are written does not matter.
        attachmentKinds.sort();
        QCOMPARE(attachmentKinds, QStringList({ "file", "link" }));
        // The link made first on the sheet is expected as the first edge, ahead of the attachment
        // edges. Its colour 0x0000C0 has red C0 and nothing else, hence #C00000.
        const QJsonObject firstLink = edges.at(0).toObject();
        QCOMPARE(firstLink.value("fromNode").toString(), ideaId);
        QCOMPARE(firstLink.value("label").toString(), QStringLiteral("leads to"));
        QCOMPARE(firstLink.value("color").toString(), QStringLiteral("#C00000"));
    }

    // An id must survive both a new note and a new caption, so it can depend on neither the number
    // of notes nor the text.
    void idsStayWithTheirNotesAcrossExports()
    {
        Board board;
        TNoteItem *a = board.note("A", 0, 0, 80, 50, 0);
        board.note("B", 200, 0, 80, 50, 0);
        // Note A was made first and is expected as the first node. The same place is read again
        // after the changes.
        const QString before = CanvasExchange::exportSheet(board.project, board.sheet).nodes[0].id;
        board.note("C", 400, 0, 80, 50, 0);
        a->SetCaption("A renamed");
        const JsonCanvas::Document after = CanvasExchange::exportSheet(board.project, board.sheet);
        QCOMPARE(after.nodes[0].id, before);
        QCOMPARE(after.nodes.size(), size_t(3));
    }

    // One canvas covers the four node types, edges with and without label, colour and arrow
    // fields, and fields the importer does not know, which must be ignored and not refused.
    void importsEveryNodeKind()
    {
        QTemporaryDir dir;
        // The picture lies beside the canvas, because the node names it by the relative path
        // photo.jpg, which has to be resolved against the folder of the canvas.
        QVERIFY(QFile::copy(Fixtures + "/render/picture.jpg", dir.filePath("photo.jpg")));
        const QByteArray canvas = J(
            "{"
            "'nodes': ["
            "{'id':'t','type':'text','x':-100,'y':50,'width':250,'height':120,'color':'4',"
            "'text':'## Plan for *May*\\n\\nFirst **step**\\n\\n- one\\n- two'},"
            "{'id':'p','type':'text','x':300,'y':-20,'width':100,'height':60,'color':'#1A2B3C',"
            "'text':'Just a line\\nand more'},"
            "{'id':'f','type':'file','x':500,'y':300,'width':200,'height':150,'file':'photo.jpg'},"
            "{'id':'d','type':'file','x':800,'y':300,'width':200,'height':60,'file':'/no/"
            "such.ods'},"
            "{'id':'l','type':'link','x':0,'y':400,'width':300,'height':80,"
            "'url':'https://example.org/'},"
            "{'id':'g','type':'group','x':-120,'y':-20,'width':1000,'height':600,'label':'Area',"
            "'color':'1','futureField':{'nested':true}}"
            "],"
            "'edges': ["
            "{'id':'e1','fromNode':'t','toNode':'p','label':'leads to','color':'2'},"
            "{'id':'e2','fromNode':'p','toNode':'f'},"
            "{'id':'e3','fromNode':'l','toNode':'t','fromEnd':'arrow','toEnd':'none',"
            "'label':'needs','color':'#00FF00','fromSide':'top','toSide':'bottom'}"
            "],"
            "'unknown': 1"
            "}");
        // The base name of the file matters: it becomes the caption of the new sheet and part of
        // the undo text.
        const QString path = writeFile(dir, "Trip.canvas", canvas);
        QVERIFY(!path.isEmpty());

        Board board;
        // Made before the import, so that the edge labelled "leads to" finds a relation to reuse.
        // The count is taken after it and therefore includes it.
        board.relation("leads to");
        const int32_t relationsBefore = board.project.RelationCount();
        TSheetItem *sheet = CanvasExchange::importFile(board.project, path);
        QCOMPARE(sheet, board.project.Sheet(board.project.SheetCount() - 1));
        QCOMPARE(sheet->Caption(), std::string("Trip"));
        // Shifted so that the smallest coordinates are 0, and sized to hold every box.
        QVERIFY(sheet->Width() >= 1120);
        // The group reaches from y = -20 to 580, which is 600 units, and the check asks for 20
        // more. The width above runs from the group's left edge at -120 to 800 + 200 = 1000, which
        // is 1120.
        QVERIFY(sheet->Height() >= 620);
        QCOMPARE(sheet->PositionCount(), 6);

        // The heading moves out of the text into the caption and loses its Markdown on the way:
        // the asterisks round May are gone.
        TNoteItem *t = noteCaptioned(sheet, "Plan for May");
        QVERIFY(t);
        // The list stays a list: its items keep their bullets.
        QCOMPARE(plainTextOf(t), QString::fromUtf8("First step\n\u2022\tone\n\u2022\ttwo"));
        // Plain text cannot show whether bold survived, so this looks into the stored RTF, where
        // the control word \b switches bold on.
        QVERIFY(t->Text().View().find("\\b") != std::string_view::npos);
        QCOMPARE(t->Width(), 250);
        QCOMPARE(t->Color(), 0x6ECF44); // preset 4, green, as 0x00BBGGRR
        const TPosItem *tp = board.project.PositionOf(t, sheet);
        // The smallest x is -120 and the smallest y is -20, both from the group, so (-100, 50)
        // becomes (-100 + 120, 50 + 20) = (20, 70).
        QCOMPARE(tp->X(), 20);
        QCOMPARE(tp->Y(), 70);

        // Without a heading the first line serves as the caption and the rest stays as text. This
        // note shares the smallest y of -20, so it lands at 0.
        TNoteItem *p = noteCaptioned(sheet, "Just a line");
        QVERIFY(p);
        QCOMPARE(plainTextOf(p), QStringLiteral("and more"));
        QCOMPARE(p->Color(), 0x3C2B1A);
        QCOMPARE(board.project.PositionOf(p, sheet)->Y(), 0);

        // An image file arrives twice: as the picture of the note and as its attachment, both with
        // the resolved path. The node has no colour, so the note keeps the default one.
        TNoteItem *f = noteCaptioned(sheet, "photo.jpg");
        QVERIFY(f);
        QCOMPARE(CodePage::toQString(f->PictureFile()), dir.filePath("photo.jpg"));
        QCOMPARE(f->AttachmentCount(), 1);
        QCOMPARE(f->Attachment(0)->AttachKind(), uint8_t(0));
        QCOMPARE(CodePage::toQString(f->Attachment(0)->Target()), dir.filePath("photo.jpg"));
        QCOMPARE(f->Color(), DefaultNote.Color);

        // The file does not exist, and that is no reason to refuse the canvas: the path is kept as
        // the attachment's target and its last part becomes the caption.
        TNoteItem *d = noteCaptioned(sheet, "such.ods");
        QVERIFY(d);
        QVERIFY(d->PictureFile().empty()); // not an image
        QCOMPARE(d->Attachment(0)->Target(), std::string("/no/such.ods"));

        // A link node has no text of its own, so the address serves both as the caption and as the
        // target of an attachment of kind 1.
        TNoteItem *l = noteCaptioned(sheet, "https://example.org/");
        QVERIFY(l);
        QCOMPARE(l->AttachmentCount(), 1);
        QCOMPARE(l->Attachment(0)->AttachKind(), uint8_t(1));
        QCOMPARE(l->Attachment(0)->Target(), std::string("https://example.org/"));

        TNoteItem *g = noteCaptioned(sheet, "Area");
        QVERIFY(g);
        // An ordinary note, although the export writes aggregation notes as groups too.
        QVERIFY(!g->IsAggregation());
        QCOMPARE(g->Color(), 0x4C46FB); // preset 1, red
        // It holds other notes: only its top strip, so that the links among them show.
        QCOMPARE(g->Width(), 1000);
        // The node was 600 high; its width stays.
        QCOMPARE(g->Height(), 30);
        // The group lies beneath: its position comes first.
        QCOMPARE(sheet->Position(0)->Note(), g);

        QCOMPARE(sheet->LinkCount(), 3);
        // The edge without a label gets the relation "relates to" and "needs" is new, while "leads
        // to" existed already: two more, not three.
        QCOMPARE(board.project.RelationCount(), relationsBefore + 2); // "relates to", "needs"
        // Keyed by the caption of the relation, which works because the three edges end up with
        // three different relations.
        std::map<std::string, const TLinkItem *> links;
        for (int32_t i = 0; i < sheet->LinkCount(); ++i)
            links[sheet->Link(i)->Relation()->Caption()] = sheet->Link(i);
        QCOMPARE(links.at("leads to")->Relation(), board.project.Relation(0)); // reused
        QCOMPARE(links.at("leads to")->FromNote(), t);
        QCOMPARE(links.at("leads to")->ToNote(), p);
        QCOMPARE(links.at("leads to")->Data().LineColor, 0x3F97E9); // preset 2, orange
        QCOMPARE(links.at("relates to")->FromNote(), p);
        QCOMPARE(links.at("relates to")->ToNote(), f);
        // An edge without a colour gives a line colour of 0.
        QCOMPARE(links.at("relates to")->Data().LineColor, 0);
        // Only the start has an arrow: the link points from t to l.
        QCOMPARE(links.at("needs")->FromNote(), t);
        QCOMPARE(links.at("needs")->ToNote(), l);
        QCOMPARE(links.at("needs")->Data().LineColor, 0x00FF00);

        // One step of the history takes it all out again.
        QCOMPARE(board.project.History().UndoText(), std::string("Import Canvas \"Trip\""));
        // A single Undo has to be enough. What remains is what Board and the test made beforehand:
        // two sheets and the relation "leads to".
        board.project.History().Undo();
        QCOMPARE(board.project.SheetCount(), 2);
        QCOMPARE(board.project.NoteCount(), 0);
        QCOMPARE(board.project.RelationCount(), relationsBefore);
        QCOMPARE(board.project.AttachmentCount(), 0);
    }

    // Each row pairs a faulty canvas with a part of the message expected for it. Apart from the
    // one fault a row should be well formed, or another check may answer first.
    void refusesMalformedCanvases_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        // A node left open on purpose: the rows append its last fields and the closing brace. By
        // itself it has everything but its text.
        const QByteArray node = J("{'id':'a','type':'text','x':0,'y':0,'width':10,'height':10,");
        QTest::newRow("broken JSON")
            << QByteArray(J("{'nodes':[{'id':'a',")) << "the file is not valid JSON";
        QTest::newRow("not an object") << QByteArray("[]") << "does not hold a JSON object";
        QTest::newRow("nodes not an array")
            << QByteArray(J("{'nodes':{}}")) << "\"nodes\" is not an array";
        QTest::newRow("missing height") << QByteArray(
            J("{'nodes':[{'id':'a','type':'text','x':0,'y':0,'width':10,"
              "'text':'x'}]}")) << "node \"a\" has no \"height\"";
        // Without an id the message can name the node just by its place, counted from 1.
        QTest::newRow("missing id")
            << QByteArray(J("{'nodes':[{'type':'text'}]}")) << "node 1 has no \"id\"";
        QTest::newRow("text node without text")
            << J("{'nodes':[") + node + J("'other':1}]}") << "node \"a\" has no \"text\"";
        QTest::newRow("file node without file") << QByteArray(
            J("{'nodes':[{'id':'a','type':'file','x':0,'y':0,'width':1,'height':1}]}"))
                                                << "node \"a\" has no \"file\"";
        QTest::newRow("link node without url") << QByteArray(
            J("{'nodes':[{'id':'a','type':'link','x':0,'y':0,'width':1,'height':1}]}"))
                                               << "node \"a\" has no \"url\"";
        QTest::newRow("x a string") << QByteArray(
            J("{'nodes':[{'id':'a','type':'group','x':'0','y':0,'width':1,"
              "'height':1}]}")) << "node \"a\": \"x\" is not a number";
        // A valid JSON number, but far beyond what a 32-bit coordinate can hold, so it has to be
        // refused before it is converted.
        QTest::newRow("x out of range") << QByteArray(
            J("{'nodes':[{'id':'a','type':'group','x':1e12,'y':0,'width':1,"
              "'height':1}]}")) << "node \"a\": \"x\" is out of range";
        // Each number here fits into 32 bits, but the span does not: from -900000000 to 900000000
        // + 900000000 is 2700000000, above 2147483647. The sum needs a wider type, or the overflow
        // would hide the excess. The message has 20 units more than the boxes.
        QTest::newRow("too wide to be a sheet")
            << J("{'nodes':[{'id':'a','type':'group','x':-900000000,'y':0,'width':1,'height':1},"
                 "{'id':'b','type':'group','x':900000000,'y':0,'width':900000000,'height':1}]}")
            << "the canvas spans 2700000020 x 40 units; a sheet can hold at most 1000000 on a side";
        QTest::newRow("negative size") << QByteArray(
            J("{'nodes':[{'id':'a','type':'group','x':0,'y':0,'width':-5,"
              "'height':1}]}")) << "node \"a\" has a negative size";
        QTest::newRow("unknown type") << QByteArray(
            J("{'nodes':[{'id':'a','type':'shape','x':0,'y':0,'width':1,"
              "'height':1}]}")) << "unknown type \"shape\"";
        // The presets run from 1 to 6, so 7 is the first number past them.
        QTest::newRow("bad colour") << J("{'nodes':[") + node + J("'text':'x','color':'7'}]}")
                                    << "the colour \"7\" is neither";
        // The three-digit short form known from CSS is not part of what is accepted.
        QTest::newRow("short hex colour")
            << J("{'nodes':[") + node + J("'text':'x','color':'#FFF'}]}") << "the colour \"#FFF\"";
        QTest::newRow("duplicate ids") << "{\"nodes\":[" + node + J("'text':'x'},") + node
                + J("'text':'y'}]}") << "two nodes have the id \"a\"";
        QTest::newRow("edge to a missing node")
            << "{\"nodes\":[" + node
                + J("'text':'x'}],'edges':[{'id':'e','fromNode':'a','toNode':'b'}]}")
            << "edge \"e\" names the node \"b\", which does not exist";
        QTest::newRow("edge without toNode")
            << "{\"nodes\":[" + node + J("'text':'x'}],'edges':[{'id':'e','fromNode':'a'}]}")
            << "edge \"e\" has no \"toNode\"";
        // Both ends name the node that exists, so the side is the one thing wrong with this edge.
        QTest::newRow("bad side") << "{\"nodes\":[" + node
                + J("'text':'x'}],'edges':[{'id':'e','fromNode':'a','toNode':'a',"
                    "'toSide':'middle'}]}")
                                  << "\"toSide\" cannot be \"middle\"";
    }

    // Runs once for each row. The project holds a note beforehand, so the comparison at the end
    // also shows that a refused import leaves existing content in number as it was.
    void refusesMalformedCanvases()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = writeFile(dir, "bad.canvas", json);
        QVERIFY(!path.isEmpty());
        Board board;
        board.note("Kept", 10, 10, 80, 50, 0);
        const Counts before = countsOf(board.project);
        // QFAIL records the failure and returns from the slot. Another exception type is not
        // caught here, so it fails the row instead of passing for a refusal.
        try {
            CanvasExchange::importFile(board.project, path);
            QFAIL("the canvas was accepted");
        } catch (const JsonCanvas::FormatError &e) {
            // A substring is enough, so a message may say more than the row expects.
            QVERIFY2(QString::fromStdString(e.what()).contains(message), e.what());
        }
        QVERIFY(countsOf(board.project) == before);
    }

    void missingFileIsRefused()
    {
        Board board;
        const Counts before = countsOf(board.project);
        // A file that cannot be read is reported as a std::runtime_error or a class derived from
        // it; the text is left open.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
            CanvasExchange::importFile(board.project, QStringLiteral("/no/such/file.canvas")));
        QVERIFY(countsOf(board.project) == before);
    }

    // A refusal can be marked with -1 because a colour of three bytes is never negative. The
    // expected values are 0x00BBGGRR: preset 1 is red FB, green 46, blue 4C, hence 0x4C46FB.
    void colourForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bgr"); // -1: refused
        QTest::newRow("preset 1 red") << "1" << 0x4C46FB;
        QTest::newRow("preset 3 yellow") << "3" << 0x71DEE0;
        QTest::newRow("preset 5 cyan") << "5" << 0xDDDF53;
        QTest::newRow("preset 6 purple") << "6" << 0xFF82A8;
        QTest::newRow("hex upper") << "#FF8000" << 0x0080FF;
        QTest::newRow("hex lower") << "#ff8000" << 0x0080FF;
        QTest::newRow("preset 0") << "0" << -1;
        QTest::newRow("no hash") << "FF8000" << -1;
        QTest::newRow("not hex") << "#GG0000" << -1;
        QTest::newRow("too long") << "#FF80001" << -1;
        // The length is right, but number parsers commonly accept a leading sign, so each of the
        // six places has to be checked for a hex digit.
        QTest::newRow("sign inside") << "#+F8000" << -1;
    }

    void colourForms()
    {
        QFETCH(QString, text);
        QFETCH(int, bgr);
        const std::optional<int32_t> value = JsonCanvas::colorValue(text);
        // For refused texts the empty optional is the whole result; reading its value below would
        // be undefined.
        if (bgr < 0) {
            QVERIFY(!value);
            return;
        }
        QVERIFY(value);
        QCOMPARE(*value, bgr);
        // Presets are left out because colorText writes the hex form, not the digit. Lower-case
        // input comes back in upper case.
        if (text.startsWith('#'))
            QCOMPARE(JsonCanvas::colorText(*value), text.toUpper());
    }

    // Exports a sheet and imports it into the same project, then pairs each note with its copy and
    // compares the two. Being in one project is what lets the relations be found again.
    void roundTripKeepsNotesAndLinks()
    {
        Board board;
        // The caption holds characters that mean something in Markdown. Unless the export escapes
        // them, the asterisks would vanish on import, as they do round May in the import test.
        TNoteItem *a = board.note(CodePage::fromQString(QString::fromUtf8("Ünïcode & *stars*")),
            150, 240, 160, 90, 0x80FFFF, rtfWithBold("Some ", "bold"));
        TNoteItem *b = board.note("Second", 600, 200, 80, 50, 0xC0C0FF);
        TNoteItem *c = board.note(
            "Third # hash", 300, 700, 120, 60, 0xFFE0E0, rtfWithBold("Two\nlines ", "and more"));
        // Neither caption nor text: the import may not put a substitute caption in place of the
        // empty one.
        TNoteItem *d = board.note("", 900, 900, 40, 40, 0x00FF00);
        // An aggregation note goes out as a group holding nothing and comes back whole.
        TNote aggregation = DefaultNote;
        aggregation.Kind = 0;
        aggregation.Caption = "Elsewhere";
        aggregation.Sheet = board.otherSheet;
        aggregation.Width = 90;
        aggregation.Height = 60;
        aggregation.Color = 0xFFFFFF;
        board.project.PlaceNote(board.project.NewNote(aggregation), board.sheet, 1100, 300);
        TRelationItem *leads = board.relation("leads to");
        TRelationItem *parts = board.relation("consists of");
        board.link(a, b, leads, 0x0000FF);
        board.link(b, c, parts, 0x008000);
        board.link(c, a, leads, 0);
        board.link(d, a, parts, 0xFF00FF);

        QTemporaryDir dir;
        const QString path = dir.filePath("Board.canvas");
        CanvasExchange::exportFile(board.project, board.sheet, path);
        // The copy goes into the project it came from, as a further sheet beside the original.
        TSheetItem *copy = CanvasExchange::importFile(board.project, path);
        QCOMPARE(copy->PositionCount(), board.sheet->PositionCount());

        // Places are shifted so that the smallest is 0.
        const int32_t dx = 150, dy = 200;
        // Maps each original note to its copy, so that the ends of the links can be compared after
        // the notes.
        std::map<const TNoteItem *, TNoteItem *> twin;
        for (int32_t i = 0; i < board.sheet->PositionCount(); ++i) {
            TNoteItem *original = board.sheet->Position(i)->Note();
            // Captions differ here; groups come first in the copy, so places in the list do not.
            TNoteItem *imported = noteCaptioned(copy, original->Caption());
            QVERIFY(imported);
            twin[original] = imported;
            QCOMPARE(imported->Caption(), original->Caption());
            QCOMPARE(plainTextOf(imported), plainTextOf(original));
            QCOMPARE(imported->Color(), original->Color());
            QCOMPARE(imported->Width(), original->Width());
            QCOMPARE(imported->Height(), original->Height());
            const TPosItem *from = board.project.PositionOf(original, board.sheet);
            const TPosItem *to = board.project.PositionOf(imported, copy);
            // The shift comes from the note at x = 150 and the note at y = 200, the smallest
            // values on the sheet. The first note goes from (150, 240) to (0, 40), the second from
            // (600, 200) to (450, 0).
            QCOMPARE(to->X(), from->X() - dx);
            QCOMPARE(to->Y(), from->Y() - dy);
        }
        QCOMPARE(copy->LinkCount(), board.sheet->LinkCount());
        // Links are compared by index, unlike the notes, so the import has to keep the order in
        // which they were exported.
        for (int32_t i = 0; i < board.sheet->LinkCount(); ++i) {
            const TLinkItem *original = board.sheet->Link(i);
            const TLinkItem *imported = copy->Link(i);
            QCOMPARE(imported->FromNote(), twin.at(original->FromNote()));
            QCOMPARE(imported->ToNote(), twin.at(original->ToNote()));
            QCOMPARE(imported->Relation(), original->Relation()); // found again by caption
            QCOMPARE(imported->Data().LineColor, original->Data().LineColor);
        }
        // Still the two relations made above: the import added no second one with the same
        // caption.
        QCOMPARE(board.project.RelationCount(), 2);
    }
};

// Provides main, which creates the application object and runs the slots. The class with Q_OBJECT
// is declared in a source file, so the moc output has to be included after it.
QTEST_MAIN(TestCanvasExchange)
#include "tst_canvasexchange.moc"
