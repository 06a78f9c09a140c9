// Makes the example project that a new user first sees: its sheets, notes, links and
// attachments through the model, its note texts through the RTF writer, its pictures drawn here,
// all saved as the program saves. The output is the same on every run.
#include "model/Container.h"
#include "model/Errors.h"
#include "platform/CodePage.h"
#include "platform/RtfWriter.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <iostream>

namespace {

// ---- pictures ------------------------------------------------------------------------------

QColor rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}

// The format is named outright, so it does not depend on the path's suffix. A failed write comes
// back as false, for main() to report.
bool savePicture(const QImage &image, const QString &path)
{
    return image.save(path, "PNG");
}

// A new image's pixels are undefined until filled. With the default fill, whatever a logo leaves
// undrawn stays transparent.
QImage canvas(int w, int h, const QColor &fill = Qt::transparent)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(fill);
    return image;
}

/** A pale morning: sky, sun and hills, light enough for a caption over it. */
QImage sunrise()
{
    QImage image = canvas(240, 160);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs straight down over the image's full height, so its end point has to follow
    // the height given to canvas().
    QLinearGradient sky(0, 0, 0, 160);
    sky.setColorAt(0, rgb(255, 250, 235));
    sky.setColorAt(1, rgb(255, 214, 170));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(255, 190, 90));
    // The sun reaches down to y 126, and the back hill's edge lies near y 111 below it. Painting
    // the sun before the hills is what makes it rise from behind them.
    p.drawEllipse(QPointF(170, 96), 30, 30);
    QPainterPath back;
    back.moveTo(0, 120);
    // The curve is only the skyline. The two lines after it lead through the bottom corners, and
    // filling closes the shape along the left edge.
    back.cubicTo(60, 90, 120, 130, 240, 100);
    back.lineTo(240, 160);
    back.lineTo(0, 160);
    p.setBrush(rgb(190, 220, 170));
    p.drawPath(back);
    // Drawn last, so the nearer and darker hill covers the foot of the one behind.
    QPainterPath front;
    front.moveTo(0, 140);
    front.cubicTo(80, 120, 160, 160, 240, 135);
    front.lineTo(240, 160);
    front.lineTo(0, 160);
    p.setBrush(rgb(150, 200, 140));
    p.drawPath(front);
    return image;
}

/** Snowy mountains under a pale sky. */
QImage mountains()
{
    QImage image = canvas(240, 150);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 150);
    sky.setColorAt(0, rgb(225, 240, 255));
    sky.setColorAt(1, rgb(250, 252, 255));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    // The top must be the second point of each triangle, because the loop reads peak[1] to place
    // the snow. The triangles overlap between x 80 and 140, where the second one hides the first.
    const QPolygonF peaks[] = {
        QPolygonF({ { 0, 150 }, { 70, 60 }, { 140, 150 } }),
        QPolygonF({ { 80, 150 }, { 160, 45 }, { 240, 150 } }),
    };
    for (const QPolygonF &peak : peaks) {
        p.setBrush(rgb(170, 185, 205));
        p.drawPolygon(peak);
        // The cap hangs from the top, with its middle point higher than its two lower corners. For
        // the first peak, with its top at (70, 60), the corners are (52, 82), (70, 76) and (88,
        // 82).
        const QPointF top = peak[1];
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF(
            { top, top + QPointF(-18, 22), top + QPointF(0, 16), top + QPointF(18, 22) }));
    }
    p.setBrush(rgb(200, 225, 190));
    // Covers the lowest 15 rows, so the mountains seem to stand behind a meadow.
    p.drawRect(QRectF(0, 135, 240, 15));
    return image;
}

/** The program's own mark: three notes joined by a link, as the desktop icon shows it. */
QImage brixLogo(int size)
{
    QImage image = canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything below is given on a grid of 64 units, whatever the size asked for. At size 32 the
    // scale is 0.5, so the white pen of 3 units comes out 1.5 pixels wide.
    p.scale(size / 64.0, size / 64.0);
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(0, 96, 160));
    p.drawRoundedRect(QRectF(0, 0, 64, 64), 8, 8);
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    // The corners of the line lie within one unit of the centres of the three notes, which are
    // drawn afterwards and cover them; only the stretches between the notes stay visible.
    path.moveTo(14, 18);
    path.lineTo(32, 44);
    path.lineTo(50, 16);
    p.drawPath(path);
    p.setPen(QPen(rgb(40, 48, 64), 1));
    p.setBrush(rgb(255, 236, 120));
    for (const QRectF &note :
        { QRectF(4, 10, 20, 14), QRectF(22, 38, 20, 14), QRectF(40, 8, 20, 14) })
        p.drawRect(note);
    return image;
}

QImage star()
{
    QImage image = canvas(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPolygonF shape;
    // Ten corners, 36 degrees apart, take the outer and the inner radius in turn, starting
    // straight up. Corner 0 is (16, 2) and corner 1 about (19.8, 11.7). The centre is at y 17
    // because the lower tips reach only to about y 29, which leaves similar room above and below.
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? 6.5 : 15;
        const double a = -M_PI / 2 + i * M_PI / 5;
        shape << QPointF(16 + r * std::cos(a), 17 + r * std::sin(a));
    }
    p.setPen(QPen(rgb(180, 110, 0), 1.2));
    p.setBrush(rgb(255, 200, 40));
    p.drawPolygon(shape);
    return image;
}

QImage paperclip()
{
    QImage image = canvas(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(rgb(90, 100, 120), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath clip;
    // One unbroken line from the inner end to the outer one. In arcTo() a negative sweep runs
    // clockwise: from angle 0 it passes through the bottom, and from 180 over the top. Each arc
    // starts at or next to the end of the line before it, as the first does at (20, 22), since
    // arcTo() would bridge a gap with a straight line.
    clip.moveTo(20, 8);
    clip.lineTo(20, 22);
    clip.arcTo(QRectF(12, 18, 8, 8), 0, -180);
    clip.lineTo(12, 6);
    clip.arcTo(QRectF(12, 2, 12, 8), 180, -180);
    clip.lineTo(24, 24);
    clip.arcTo(QRectF(8, 20, 16, 10), 0, -180);
    clip.lineTo(8, 10);
    p.drawPath(clip);
    return image;
}

QImage check()
{
    QImage image = canvas(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(40, 150, 70));
    p.drawEllipse(QRectF(2, 2, 28, 28));
    // The disc was filled without an outline; the tick is an open line that needs a pen, so the
    // pen is set only now.
    p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({ { 9, 16 }, { 14, 21 }, { 23, 11 } }));
    return image;
}

QImage bulb()
{
    QImage image = canvas(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(rgb(150, 120, 0), 1.2));
    p.setBrush(rgb(255, 235, 100));
    // The glass ends at y 20, where the base begins, and both are centred on x 16.
    p.drawEllipse(QRectF(7, 2, 18, 18));
    p.setBrush(rgb(150, 150, 160));
    p.drawRect(QRectF(12, 20, 8, 8));
    p.setPen(QPen(rgb(90, 90, 100), 1));
    p.drawLine(QPointF(12, 23), QPointF(20, 23));
    p.drawLine(QPointF(12, 26), QPointF(20, 26));
    return image;
}

// ---- formatted texts -----------------------------------------------------------------------

/** Builds a note text with the few kinds of paragraph the example shows. */
class Text
{
public:
    // The document's default font and m_plain get the same font, so text does not depend on which
    // of the two supplies it. The other methods return the object itself, so a text can be built
    // on a temporary in one expression that ends with rtf().
    Text()
    {
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(10);
        m_document.setDefaultFont(font);
        m_cursor = QTextCursor(&m_document);
        m_plain.setFont(font);
    }

    Text &heading(const QString &text)
    {
        // Works on a copy, so the heading's size, weight and colour do not reach the text added
        // after it.
        QTextCharFormat format = m_plain;
        format.setFontPointSize(14);
        format.setFontWeight(QFont::Bold);
        format.setForeground(rgb(0, 70, 130));
        block(text, format);
        return *this;
    }
    Text &paragraph(const QString &text)
    {
        block(text, m_plain);
        return *this;
    }
    /** A paragraph whose parts alternate plain and emphasised: "plain", "bold", "plain", ... */
    Text &mixed(const QStringList &parts, bool italic = false)
    {
        newBlock();
        for (int i = 0; i < parts.size(); ++i) {
            QTextCharFormat format = m_plain;
            // Parts at odd positions are the emphasised ones: in { "press ", "F1", " for help." }
            // only "F1" stands out. With italic set, they are slanted instead of bold. A text that
            // should begin with emphasis needs an empty first part.
            if (i % 2) {
                format.setFontWeight(italic ? QFont::Normal : QFont::Bold);
                format.setFontItalic(italic);
            }
            m_cursor.insertText(parts[i], format);
        }
        return *this;
    }
    // Each call makes a list of its own, so numbering starts afresh. With no items the document
    // stays as it was.
    Text &list(const QStringList &items, QTextListFormat::Style style = QTextListFormat::ListDisc)
    {
        QTextListFormat format;
        format.setStyle(style);
        format.setIndent(1);
        QTextList *list = nullptr;
        for (const QString &item : items) {
            newBlock();
            m_cursor.setBlockFormat(QTextBlockFormat());
            m_cursor.insertText(item, m_plain);
            // The first item's block creates the list and the later blocks join it. Creating a
            // list for each item would number every one of them 1.
            if (list)
                list->add(m_cursor.block());
            else
                list = m_cursor.createList(format);
        }
        return *this;
    }
    /** A table whose first row is a header. */
    Text &table(const QList<QStringList> &rows)
    {
        newBlock();
        QTextTableFormat format;
        format.setBorder(1);
        format.setCellPadding(3);
        format.setCellSpacing(0);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        // The first row sets the number of columns, so there must be at least one row and no row
        // may be longer than the first.
        QTextTable *table = m_cursor.insertTable(int(rows.size()), int(rows[0].size()), format);
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c) {
                QTextCharFormat cell = m_plain;
                if (r == 0)
                    cell.setFontWeight(QFont::Bold);
                // Each cell is filled through a cursor of its own, so m_cursor does not follow the
                // text and is moved explicitly below.
                table->cellAt(r, c).firstCursorPosition().insertText(rows[r][c], cell);
            }
        }
        // Leaves the table for the block that follows it. The flag tells newBlock() that this
        // empty block is waiting to be used.
        m_cursor.movePosition(QTextCursor::End);
        m_afterTable = true;
        return *this;
    }
    Text &link(const QString &before, const QString &text, const QString &url)
    {
        newBlock();
        m_cursor.insertText(before, m_plain);
        QTextCharFormat anchor = m_plain;
        anchor.setAnchor(true);
        anchor.setAnchorHref(url);
        anchor.setForeground(rgb(0, 0, 255));
        anchor.setFontUnderline(true);
        m_cursor.insertText(text, anchor);
        // The full stop gets the plain format explicitly, which keeps it out of the link and its
        // underline.
        m_cursor.insertText(QStringLiteral("."), m_plain);
        return *this;
    }

    // The result is a string of its own, so it outlives the temporary Text it came from.
    std::string rtf() const { return RtfWriter::write(m_document); }

private:
    // Makes sure that the cursor stands in an empty block. A new document already has one, and so
    // does the place after a table; inserting another there would leave a blank line. A heading
    // and a paragraph therefore give two blocks, not three.
    void newBlock()
    {
        if (m_first) {
            m_first = false;
            return;
        }
        if (m_afterTable) {
            // The cursor stands in the block after the table already.
            m_afterTable = false;
            return;
        }
        // The block format is passed explicitly because insertBlock() without arguments repeats
        // the current one, which would turn a paragraph after a list into one more item.
        m_cursor.insertBlock(QTextBlockFormat(), m_plain);
    }
    void block(const QString &text, const QTextCharFormat &format)
    {
        newBlock();
        m_cursor.setBlockFormat(QTextBlockFormat());
        m_cursor.insertText(text, format);
    }

    QTextDocument m_document;
    QTextCursor m_cursor;
    QTextCharFormat m_plain;
    // True until the document's own first block has been used.
    bool m_first = true;
    // Set by table() and cleared by the next newBlock().
    bool m_afterTable = false;
};

// ---- the project ---------------------------------------------------------------------------

constexpr TColor bgr(int r, int g, int b)
{
    // Red goes into the lowest byte and blue into the third: bgr(0, 70, 200) is 0xC84600. Each
    // part must be from 0 to 255, or it spills into its neighbour.
    return TColor(r | (g << 8) | (b << 16));
}

// Fills one container through small helpers, each of which starts from the model's default record
// and changes only the fields it names. The item pointers come from the container and are not
// deleted here.
struct Builder
{
    TContainer project;
    TRelationItem *leadsTo = nullptr;
    TRelationItem *consistsOf = nullptr;
    TRelationItem *assumes = nullptr;

    // The returned item is what notes are later placed on and links drawn on. All the sheets get
    // the same zoom of 80.
    TSheetItem *sheet(
        const char *caption, TColor color, int w, int h, const std::string &description)
    {
        TSheet record = DefaultSheet;
        record.Caption = caption;
        record.Color = color;
        record.Width = w;
        record.Height = h;
        record.Zoom = 80;
        record.Description = description;
        return project.NewSheet(record);
    }

    // Creates the note without putting it on a sheet; place() does that, as often as needed.
    // Picture and logo are bare file names and have to match files that main() writes beside the
    // project.
    TNoteItem *note(const char *caption, TColor color, int w, int h, const std::string &text = {},
        const char *picture = "", const char *logo = "", int logoCell = 0)
    {
        TNote record = DefaultNote;
        record.Caption = caption;
        record.Color = color;
        record.Width = w;
        record.Height = h;
        record.Text = text;
        record.PictureFile = picture;
        record.LogoFile = logo;
        record.LogoCell = logoCell;
        return project.NewNote(record);
    }

    // Takes its caption and colour from the sheet at this moment, so the sheet must have been
    // created first.
    TNoteItem *aggregation(TSheetItem *of)
    {
        TNote record = DefaultNote;
        record.Kind = 0;
        record.Sheet = of;
        record.Caption = of->Caption();
        record.Color = of->Color();
        record.Width = 170;
        record.Height = 60;
        return project.NewNote(record);
    }

    // A refused placement throws, which ends build() and makes main() return 1 instead of saving a
    // project that lacks a note.
    void place(TNoteItem *note, TSheetItem *sheet, int x, int y)
    {
        if (!project.PlaceNote(note, sheet, x, y))
            throw EInternalError("cannot place " + note->Caption());
    }

    // The numbers go into the link record's LineStyle as they are, so they cannot be renumbered
    // freely.
    enum class Line
    {
        Curved = 0,
        Straight = 1
    };
    /** A link; the handles lie at the given offsets from the to- and from-note's centres. */
    void link(TSheetItem *sheet, TNoteItem *from, TNoteItem *to, TRelationItem *relation, Line line,
        TColor color, int width, QPoint nearTo = { 50, 50 }, QPoint nearFrom = { -50, -50 })
    {
        TLink record = DefaultLink;
        record.Sheet = sheet;
        record.FromNote = from;
        record.ToNote = to;
        record.Relation = relation;
        record.LineStyle = int32_t(line);
        record.LineColor = color;
        record.LineWidth = width;
        // The first handle belongs to the note the link goes to and the second to the note it
        // comes from, the reverse of the order in which the two notes are passed.
        record.Handle1X = nearTo.x();
        record.Handle1Y = nearTo.y();
        record.Handle2X = nearFrom.x();
        record.Handle2Y = nearFrom.y();
        project.NewLink(record);
    }

    // In the calls below, kind 0 goes with a file name and kind 1 with a web address.
    void attach(TNoteItem *note, const char *caption, const char *target, uint8_t kind,
        const char *description)
    {
        TAttachment record = DefaultAttachment;
        record.Note = note;
        record.Caption = caption;
        record.Target = target;
        record.AttachKind = kind;
        record.Description = description;
        project.NewAttachment(record);
    }

    TRelationItem *relation(const char *caption)
    {
        TRelation record = DefaultRelation;
        record.Caption = caption;
        return project.NewRelation(record);
    }

    void build();
};

// The strong colours are for link lines; the pale ones after them fill note boxes.
constexpr TColor Black = bgr(0, 0, 0);
constexpr TColor Red = bgr(200, 0, 0);
constexpr TColor Blue = bgr(0, 70, 200);
constexpr TColor Green = bgr(0, 140, 60);
constexpr TColor Purple = bgr(130, 40, 160);
constexpr TColor Orange = bgr(230, 120, 0);
constexpr TColor Grey = bgr(110, 110, 110);

constexpr TColor PaleYellow = bgr(255, 250, 190);
constexpr TColor PaleBlue = bgr(205, 228, 255);
constexpr TColor PaleGreen = bgr(210, 245, 205);
constexpr TColor PalePink = bgr(255, 215, 230);
constexpr TColor PaleOrange = bgr(255, 225, 185);
constexpr TColor PaleLilac = bgr(230, 220, 255);
constexpr TColor Sand = bgr(245, 235, 215);

// Works in the order in which the pointers are needed: relations and sheets first, then notes,
// their places, and at last the links and attachments that refer to them. The welcome sheet is
// created first, so it heads the sheet list.
void Builder::build()
{
    // The default relation types, in the order a new project gets them.
    leadsTo = relation("leads to");
    consistsOf = relation("consists of");
    assumes = relation("assumes");

    TSheetItem *welcome = sheet("Welcome to Brix", bgr(255, 255, 255), 760, 560,
        Text()
            .heading(QStringLiteral("Welcome to Brix"))
            .paragraph(QStringLiteral("This sheet shows what a project holds. Open the other "
                                      "sheets from the navigator, or double-click the note "
                                      "\"Planning a trip\" that stands for one of them."))
            .rtf());
    TSheetItem *trip = sheet("Planning a trip", bgr(240, 248, 255), 1000, 700,
        Text()
            .heading(QStringLiteral("Planning a trip"))
            .paragraph(QStringLiteral("A small plan of its own. On the welcome sheet the whole "
                                      "sheet is one aggregation note; the links between its "
                                      "notes and the notes there end at that note."))
            .rtf());
    TSheetItem *looks = sheet("Colours and logos", bgr(252, 250, 245), 1000, 600,
        Text()
            .heading(QStringLiteral("Colours and logos"))
            .paragraph(QStringLiteral("Every note has its own colour, box size and an optional "
                                      "picture and logo. Links have a colour, a width and a "
                                      "curve of their own."))
            .rtf());

    // ---- the welcome sheet ----
    TNoteItem *start = note("Welcome to Brix", PaleYellow, 180, 110,
        Text()
            .heading(QStringLiteral("Collect your ideas"))
            .paragraph(QStringLiteral("Brix keeps ideas as notes on sheets and joins them with "
                                      "links. With Brix you can:"))
            .list({ QStringLiteral("write a note for every idea, with formatted text"),
                QStringLiteral("place one note on as many sheets as you like"),
                QStringLiteral("link notes: \"leads to\", \"consists of\", \"assumes\" or types "
                               "of your own"),
                QStringLiteral("hang files and web addresses on notes"),
                QStringLiteral("search the whole project and export what you find") })
            .mixed({ QStringLiteral("Double-click a note to open it; press "), QStringLiteral("F1"),
                QStringLiteral(" for help.") })
            .rtf(),
        "", "brix-logo.png", 2);
    TNoteItem *formatted = note("Notes hold formatted text", PaleBlue, 180, 80,
        Text()
            .heading(QStringLiteral("Formatted text"))
            .mixed({ QStringLiteral("A note's text can be "), QStringLiteral("bold"),
                QStringLiteral(", "), QStringLiteral("italic"),
                QStringLiteral(" or both, in any font and colour.") })
            .list({ QStringLiteral("Headings"), QStringLiteral("Numbered lists"),
                      QStringLiteral("Tables and pictures") },
                QTextListFormat::ListDecimal)
            .table({ { QStringLiteral("Item"), QStringLiteral("What it is") },
                { QStringLiteral("Note"), QStringLiteral("one idea") },
                { QStringLiteral("Sheet"), QStringLiteral("a drawing surface for notes") },
                { QStringLiteral("Link"), QStringLiteral("an arrow from one note to another") } })
            .link(QStringLiteral("Web addresses become links, like "),
                QStringLiteral("www.debian.org"), QStringLiteral("https://www.debian.org/"))
            .rtf());
    TNoteItem *pictures = note("A note with a picture", PaleOrange, 180, 130,
        Text()
            .heading(QStringLiteral("Pictures and logos"))
            .paragraph(QStringLiteral("A picture fills the note's box; a logo sits in one of "
                                      "nine places. Choose them on the note's Picture page."))
            .rtf(),
        "sunrise.png");
    TNoteItem *links = note("Links show how ideas meet", PaleGreen, 180, 70,
        Text()
            .heading(QStringLiteral("Links"))
            .paragraph(QStringLiteral("Drop one note on another to link them. Drag the two "
                                      "handles of a selected link to bend it; double-click it to "
                                      "change its type, colour and width."))
            .rtf());
    TNoteItem *attachments = note("Attachments", PalePink, 180, 80,
        Text()
            .heading(QStringLiteral("Attachments"))
            .paragraph(QStringLiteral("This note carries a file and a web address. Find them "
                                      "below the note in the navigator, or on the note's "
                                      "Attachments page."))
            .rtf(),
        "", "paperclip.png", 8);
    // Kept in a variable to the end of the trip section, because the same item is placed and
    // linked on both sheets.
    TNoteItem *shared = note("Ideas come first", Sand, 180, 60,
        Text()
            .heading(QStringLiteral("One note, two sheets"))
            .paragraph(QStringLiteral("This note stands on the welcome sheet and on \"Planning a "
                                      "trip\". Change it on one sheet and the other shows the "
                                      "change too."))
            .rtf(),
        "", "bulb.png", 2);
    TNoteItem *yourself = note("Try it yourself", PaleLilac, 180, 90,
        Text()
            .heading(QStringLiteral("Try it yourself"))
            .list({ QStringLiteral("Drag the stack of notes from the tool bar onto a sheet"),
                      QStringLiteral("Drop a note on another to link them"),
                      QStringLiteral("Drag a corner to resize a note"),
                      QStringLiteral("Save the project under a name of your own") },
                QTextListFormat::ListDecimal)
            .rtf(),
        "", "star.png", 8);
    // Stands for the trip sheet, which was created above and gets its notes only further down.
    TNoteItem *tripNote = aggregation(trip);

    // Compact enough to be seen whole in the sheet window of a main window at its first size.
    place(start, welcome, 20, 20);
    place(formatted, welcome, 290, 20);
    place(pictures, welcome, 560, 20);
    place(attachments, welcome, 290, 230);
    place(links, welcome, 560, 250);
    place(tripNote, welcome, 30, 330);
    place(shared, welcome, 290, 430);
    place(yourself, welcome, 560, 420);

    // The first pair of offsets is measured from the centre of "formatted", where the link ends,
    // and the second from the centre of "start".
    link(welcome, start, formatted, leadsTo, Line::Curved, Red, 2, { -60, -40 }, { 40, -60 });
    // The straight links on this sheet leave both handles at their default offsets.
    link(welcome, formatted, pictures, consistsOf, Line::Straight, Blue, 1);
    link(welcome, start, attachments, leadsTo, Line::Straight, Black, 1);
    link(welcome, links, pictures, assumes, Line::Curved, Green, 3, { 40, 70 }, { 30, -60 });
    link(welcome, attachments, shared, consistsOf, Line::Straight, Purple, 2);
    link(welcome, shared, yourself, leadsTo, Line::Curved, Orange, 4, { -70, 20 }, { 60, 50 });
    link(welcome, links, yourself, assumes, Line::Straight, Grey, 1);

    // The target must be the very name under which main() writes the text file.
    attach(attachments, "Read me", "Read me.txt", 0, "A text file that came with the example.");
    attach(attachments, "Debian", "https://www.debian.org/", 1, "A web address.");

    // ---- planning a trip ----
    TNoteItem *destination = note("Destination: the mountains", PaleBlue, 220, 140,
        Text()
            .heading(QStringLiteral("Where to?"))
            .paragraph(QStringLiteral("Three days of walking between two huts, with a day of "
                                      "rest in the valley."))
            .rtf(),
        "mountains.png");
    TNoteItem *packing = note("Packing list", PaleGreen, 170, 70,
        Text()
            .heading(QStringLiteral("Packing list"))
            .list({ QStringLiteral("Boots and rain coat"), QStringLiteral("Map and compass"),
                QStringLiteral("Water bottle"), QStringLiteral("Sun cream") })
            .rtf(),
        "", "check.png", 2);
    TNoteItem *budget = note("Budget", PaleYellow, 150, 60,
        Text()
            .heading(QStringLiteral("Budget"))
            .table({ { QStringLiteral("What"), QStringLiteral("Cost") },
                { QStringLiteral("Train"), QStringLiteral("120") },
                { QStringLiteral("Huts, 2 nights"), QStringLiteral("110") },
                { QStringLiteral("Food"), QStringLiteral("60") } })
            .rtf());
    TNoteItem *dates = note("Travel dates", PalePink, 150, 60,
        Text()
            .heading(QStringLiteral("When"))
            .paragraph(QStringLiteral("The second week of July, before the school holidays."))
            .rtf());

    place(destination, trip, 60, 60);
    place(packing, trip, 420, 60);
    place(budget, trip, 420, 300);
    place(dates, trip, 60, 330);
    // Places the existing item a second time, at a position of its own on this sheet. Creating
    // another note here would undo what the note's text promises: that a change on one sheet shows
    // on the other.
    place(shared, trip, 700, 450);

    link(trip, destination, packing, consistsOf, Line::Curved, Green, 2, { -40, -60 }, { 60, -50 });
    link(trip, budget, destination, assumes, Line::Straight, Blue, 1);
    link(trip, dates, destination, assumes, Line::Curved, Red, 2, { -60, 60 }, { -70, 0 });
    link(trip, shared, packing, leadsTo, Line::Curved, Orange, 3, { 60, 60 }, { 40, -80 });
    link(trip, budget, dates, leadsTo, Line::Straight, Black, 1);

    // Reuses the one text file, so two attachments point to the same target.
    attach(destination, "Map of the walk", "Read me.txt", 0, "Stands in for a map of your own.");

    // ---- colours and logos ----
    struct Swatch
    {
        const char *caption;
        TColor color;
        const char *logo;
        int cell;
    };
    const Swatch swatches[] = {
        { "Yellow, the default", bgr(255, 255, 0), "star.png", 7 },
        { "Sky", bgr(170, 210, 255), "bulb.png", 2 },
        { "Meadow", bgr(170, 230, 160), "check.png", 6 },
        { "Rose", bgr(255, 180, 200), "paperclip.png", 8 },
        { "Sand", Sand, "brix-logo.png", 4 },
    };
    std::vector<TNoteItem *> row;
    int x = 40;
    for (const Swatch &s : swatches) {
        // The caption serves twice: as it stands for the note, and decoded from the model's code
        // page for the heading in its text.
        TNoteItem *n = note(s.caption, s.color, 150, 110,
            Text()
                .heading(CodePage::toQString(s.caption))
                .paragraph(QStringLiteral("A note with a logo."))
                .rtf(),
            "", s.logo, s.cell);
        // The row's length before this note is added decides the height, so the notes alternate
        // between y 80 and y 320. Moving push_back() above this line would turn the zigzag upside
        // down. The x positions are 40, 230, 420, 610 and 800.
        place(n, looks, x, row.size() % 2 ? 320 : 80);
        row.push_back(n);
        x += 190;
    }
    // One colour for each gap between neighbouring swatches: five notes need four, and a sixth
    // swatch would need a fifth colour.
    const TColor colours[] = { Red, Blue, Green, Purple };
    // Comparing i + 1 with the size avoids subtracting from an unsigned number, which would wrap
    // round for an empty row.
    for (size_t i = 0; i + 1 < row.size(); ++i) {
        // Even links are straight "leads to" links and odd ones curved "assumes" links, each one
        // wider than the last. The first is red with width 1, the second blue with width 2, and
        // the fourth purple with width 4.
        link(looks, row[i], row[i + 1], i % 2 ? assumes : leadsTo,
            i % 2 ? Line::Curved : Line::Straight, colours[i], int(i) + 1, { 0, 80 }, { 0, -80 });
    }
}

// Opening with WriteOnly empties an existing file, so a second run replaces the text. A short
// write or an error, which write() reports as -1, differs from the text's size and gives false.
bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

// Writes the pictures and the text file first and the project last, so the files that the notes
// name are in the folder when the project is built. It returns 2 for wrong usage and 1 for a
// failure; files written before a failure stay in the folder.
int main(int argc, char *argv[])
{
    // Comes before the argument count is checked, because Qt removes the options it knows from
    // argc and argv. It must also exist before fonts and text are used.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "Usage: brix-examplegen FOLDER\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // Makes missing parent folders as well, and succeeds when the folder exists already.
    if (!QDir().mkpath(folder.absolutePath())) {
        std::cerr << "brix-examplegen: cannot make " << argv[1] << '\n';
        return 1;
    }
    // These names are repeated as plain text in build(), so a renamed picture has to be changed in
    // both places.
    const std::pair<const char *, QImage> pictures[] = {
        { "sunrise.png", sunrise() },
        { "mountains.png", mountains() },
        { "brix-logo.png", brixLogo(32) },
        { "star.png", star() },
        { "paperclip.png", paperclip() },
        { "check.png", check() },
        { "bulb.png", bulb() },
    };
    for (const auto &[name, image] : pictures) {
        if (!savePicture(image, folder.filePath(QLatin1String(name)))) {
            std::cerr << "brix-examplegen: cannot write " << name << '\n';
            return 1;
        }
    }
    if (!writeText(folder.filePath(QStringLiteral("Read me.txt")),
            "This file is attached to the note \"Attachments\" of the example project.\n"
            "Any file can hang on a note: open it from the note's Attachments page or from\n"
            "the navigator.\n")) {
        std::cerr << "brix-examplegen: cannot write Read me.txt\n";
        return 1;
    }
    // Covers building as well as saving, so an exception from place() or from the model ends in a
    // message and exit code 1. The builder and its container are gone again before the application
    // is.
    try {
        Builder builder;
        builder.build();
        // The model takes paths as bytes, so the name is put into the encoding of the file system.
        const std::string path
            = QFile::encodeName(folder.filePath(QStringLiteral("Sampler.brx"))).toStdString();
        builder.project.FileName = path;
        builder.project.Save(path, "7.0");
    } catch (const std::exception &e) {
        std::cerr << "brix-examplegen: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
