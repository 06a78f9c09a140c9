/*
 * Paints the program's pictures at run time with QPainter: a logo that scales with the size asked
 * for, and 16 x 16 icons on transparent pixmaps. Small helpers each draw one motif, and the icons
 * are put together from them, later shapes covering earlier ones. The helpers share the caller's
 * painter and mostly leave their own pen and brush set on it, so code that draws after a helper
 * must choose its own. ToolIcon takes some pictures from NavImages by index, which ties it to the
 * order of that list.
 */
#include "shell/Artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor Ink(40, 48, 64);
const QColor NoteYellow(255, 236, 120);
const QColor SheetWhite(250, 250, 250);
const QColor Accent(0, 128, 192);

// A new pixmap's contents are undefined, so it has to be filled before anything is drawn on it.
QPixmap blank(int size = 16)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void sheet(QPainter &p, const QRectF &r)
{
    // The icons' outlines lie on half coordinates: a pen one pixel wide centred on 1.5 covers
    // exactly the pixel from 1 to 2, so antialiasing does not blur it.
    p.setPen(QPen(Ink, 1));
    p.setBrush(SheetWhite);
    p.drawRect(r);
    p.setPen(QPen(QColor(170, 180, 200), 1));
    // Ruled lines stop short of the bottom edge: with top 1.5 and height 13 they fall at 4.5, 7.5
    // and 10.5, and 13.5 is already left out.
    for (qreal y = r.top() + 3; y < r.bottom() - 1; y += 3)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

void note(QPainter &p, const QRectF &r, const QColor &fill = NoteYellow)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(fill);
    p.drawRect(r);
    p.drawLine(QPointF(r.left() + 2, r.top() + 3), QPointF(r.right() - 2, r.top() + 3));
}

void paperclip(QPainter &p, const QColor &color = Ink)
{
    p.setPen(QPen(color, 1.3));
    p.setBrush(Qt::NoBrush);
    // One unbroken wire: negative sweeps run clockwise, so the first arc goes round the bottom
    // from (10, 12) to (5, 12) and the second over the top from (5, 3.5) to (11.5, 3.5). Each line
    // ends where the next arc starts; moving one without the other adds a stray joining segment.
    QPainterPath path;
    path.moveTo(10, 4);
    path.lineTo(10, 12);
    path.arcTo(QRectF(5, 9.5, 5, 5), 0, -180);
    path.lineTo(5, 3.5);
    path.arcTo(QRectF(5, 1, 6.5, 5), 180, -180);
    path.lineTo(11.5, 11);
    p.drawPath(path);
}

void arrow(QPainter &p, QPointF from, QPointF to, const QColor &color = Accent)
{
    p.setPen(QPen(color, 1.5));
    p.drawLine(from, to);
    // The line runs backwards from the tip, because setLength and setAngle keep its first point:
    // both barbs then start at the tip, 30 degrees to either side of the shaft. For an arrow from
    // (4, 9) to (12, 9) they end near x = 8.5, at y = 7 and y = 11. The two points must differ, or
    // there is no direction to turn from.
    const QLineF line(to, from);
    QLineF a = line;
    a.setLength(4);
    a.setAngle(line.angle() + 30);
    QLineF b = line;
    b.setLength(4);
    b.setAngle(line.angle() - 30);
    p.drawLine(a);
    p.drawLine(b);
}

/** A half turn ending in an arrow head: to the left for undo, mirrored for redo. */
void turnArrow(QPainter &p, bool back)
{
    // The mirroring below changes the painter's transform, which would otherwise also flip
    // whatever the caller draws next.
    p.save();
    if (!back) {
        // Together these map x to 16 - x, a mirror about the icon's middle: the arrow's tip at x =
        // 2 lands at 14.
        p.translate(16, 0);
        p.scale(-1, 1);
    }
    p.setPen(QPen(Accent, 1.5));
    p.setBrush(Qt::NoBrush);
    QPainterPath path(QPointF(12, 13));
    path.cubicTo(QPointF(16, 8), QPointF(12, 3), QPointF(7, 4));
    path.lineTo(QPointF(3, 4));
    p.drawPath(path);
    arrow(p, QPointF(5, 4), QPointF(2, 4));
    p.restore();
}

void magnifier(QPainter &p, const QString &sign)
{
    p.setPen(QPen(Ink, 1.5));
    p.setBrush(QColor(220, 235, 250));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    p.setPen(QPen(Ink, 2.5));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
    p.setPen(QPen(Ink, 1.2));
    // Any sign that is not empty gets the horizontal bar, and "+" adds the vertical one; an empty
    // sign leaves the lens plain.
    if (!sign.isEmpty()) {
        p.drawLine(QPointF(3.5, 6), QPointF(8.5, 6));
        if (sign == QLatin1String("+"))
            p.drawLine(QPointF(6, 3.5), QPointF(6, 8.5));
    }
}

void windowFrame(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(SheetWhite);
    p.drawRect(r);
    p.fillRect(QRectF(r.left() + 0.5, r.top() + 0.5, r.width(), 2.5), Accent);
}

void questionMark(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Accent);
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    // Text is drawn with the pen, which was switched off to give the disc no outline.
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
}

} // namespace

QPixmap Artwork::OrrelLogo(const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, size.width(), size.height());
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, QColor(0, 96, 160));
    sky.setColorAt(1, QColor(120, 190, 230));
    p.fillRect(r, sky);
    // Three notes joined by links: what the program is for.
    const qreal w = r.width(), h = r.height();
    // Boxes are fractions of the picture, so the layout follows any size: at 234 x 109 the first
    // box starts near (14, 17) and measures about 51 x 28.
    const QRectF a(w * 0.06, h * 0.16, w * 0.22, h * 0.26),
        b(w * 0.38, h * 0.56, w * 0.22, h * 0.26), c(w * 0.70, h * 0.14, w * 0.22, h * 0.26);
    // The links run from centre to centre and are drawn first, so that the boxes hide their ends.
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(a.center(), b.center());
    p.drawLine(b.center(), c.center());
    for (const QRectF &box : { a, b, c }) {
        p.setPen(QPen(Ink, 1));
        p.setBrush(NoteYellow);
        p.drawRect(box);
    }
    QFont font(QStringLiteral("DejaVu Serif"));
    // Scales with the height but never below 10 pixels: a height of 109 gives 23, and a height of
    // 40 would give 8 and is raised to 10.
    font.setPixelSize(qMax(10, int(h * 0.22)));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(
        QRectF(w * 0.60, h * 0.58, w * 0.38, h * 0.38), Qt::AlignCenter, QStringLiteral("Orrel"));
    return pixmap;
}

QList<QPixmap> Artwork::NavImages()
{
    QList<QPixmap> images;
    // Each call appends one picture, so the order of the calls below sets the indexes. Inserting
    // or moving one shifts those after it, and the numbers used in ToolIcon must then change too.
    auto make = [&images](auto draw) {
        QPixmap pixmap = blank();
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
        // Painting ends before the pixmap is copied into the list, so the list gets a finished
        // picture that no painter still holds.
        p.end();
        images << pixmap;
    };
    // 0 project: a folder holding a sheet.
    make([](QPainter &p) {
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(240, 200, 90));
        p.drawRect(QRectF(1.5, 4.5, 13, 10));
        p.drawRect(QRectF(1.5, 2.5, 5, 2));
        note(p, QRectF(5.5, 7.5, 6, 5), SheetWhite);
    });
    // 1 sheet (and aggregation note, "Sheets").
    make([](QPainter &p) { sheet(p, QRectF(2.5, 1.5, 11, 13)); });
    // 2 note ("Notes").
    make([](QPainter &p) { note(p, QRectF(1.5, 3.5, 13, 9)); });
    // 3 attachment ("Attachments").
    make([](QPainter &p) { paperclip(p); });
    // 4 note placed on a sheet.
    make([](QPainter &p) {
        sheet(p, QRectF(1.5, 1.5, 13, 13));
        note(p, QRectF(5.5, 6.5, 8, 6));
    });
    // 5 show the properties panel.
    make([](QPainter &p) {
        windowFrame(p, QRectF(1.5, 2.5, 13, 11));
        arrow(p, QPointF(4, 9), QPointF(12, 9));
    });
    // 6 hide the properties panel.
    make([](QPainter &p) {
        windowFrame(p, QRectF(1.5, 2.5, 13, 11));
        // Filled after the frame and before the arrow, so the panel lies on the window and the
        // arrow stays visible across it.
        p.fillRect(QRectF(9, 5.5, 5, 7.5), QColor(200, 210, 225));
        arrow(p, QPointF(12, 9), QPointF(4, 9));
    });
    // 7 relation type.
    make([](QPainter &p) {
        note(p, QRectF(0.5, 0.5, 6, 5));
        note(p, QRectF(9.5, 10.5, 6, 5));
        arrow(p, QPointF(4, 6), QPointF(11, 10));
    });
    // 8 open the active sheet.
    make([](QPainter &p) {
        sheet(p, QRectF(1.5, 1.5, 10, 13));
        arrow(p, QPointF(6, 8), QPointF(15, 8));
    });
    // 9 link.
    make([](QPainter &p) {
        p.setPen(QPen(Accent, 1.5));
        p.setBrush(Qt::NoBrush);
        QPainterPath path(QPointF(2, 13));
        path.cubicTo(QPointF(2, 3), QPointF(14, 13), QPointF(14, 3));
        p.drawPath(path);
        p.setBrush(Accent);
        p.drawEllipse(QPointF(2, 13), 1.5, 1.5);
        p.drawEllipse(QPointF(14, 3), 1.5, 1.5);
    });
    // 10 search.
    make([](QPainter &p) { magnifier(p, {}); });
    // 11 web address.
    make([](QPainter &p) {
        p.setPen(QPen(Accent, 1.2));
        p.setBrush(QColor(220, 240, 250));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(5, 1.5, 6, 13));
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
    });
    // 12 help.
    make([](QPainter &p) { questionMark(p); });
    return images;
}

QIcon Artwork::ToolIcon(Tool tool)
{
    // The whole list is drawn anew at each call; taking shared pictures from it keeps a tool's
    // icon the same as the navigation image.
    const QList<QPixmap> nav = NavImages();
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // There is no default branch: a tool without a case here gets a fully transparent icon.
    switch (tool) {
    case Tool::New:
        note(p, QRectF(2.5, 1.5, 11, 13), SheetWhite);
        p.setPen(QPen(QColor(220, 160, 0), 1.5));
        p.drawLine(QPointF(11, 1), QPointF(15, 5));
        p.drawLine(QPointF(15, 1), QPointF(11, 5));
        break;
    case Tool::Open:
        p.drawPixmap(0, 0, nav[0]);
        break;
    case Tool::Save:
        p.setPen(QPen(Ink, 1));
        p.setBrush(Accent);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.fillRect(QRectF(4, 2, 8, 5), SheetWhite);
        p.fillRect(QRectF(4, 10, 8, 4.5), QColor(60, 60, 60));
        break;
    case Tool::Print:
        p.setPen(QPen(Ink, 1));
        p.setBrush(SheetWhite);
        // Drawn in three layers: the body covers the lower edge of the upper sheet, and the lower
        // sheet then covers part of the body.
        p.drawRect(QRectF(4.5, 1.5, 7, 6));
        p.setBrush(QColor(160, 160, 170));
        p.drawRect(QRectF(1.5, 6.5, 13, 6));
        p.setBrush(SheetWhite);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
        break;
    case Tool::Exit:
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(150, 100, 60));
        p.drawRect(QRectF(3.5, 1.5, 8, 13));
        arrow(p, QPointF(8, 8), QPointF(15, 8), QColor(200, 40, 40));
        break;
    case Tool::Import:
        sheet(p, QRectF(5.5, 1.5, 9, 13));
        arrow(p, QPointF(0, 8), QPointF(9, 8));
        break;
    case Tool::AutoSave:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(SheetWhite);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.drawLine(QPointF(8, 8), QPointF(8, 4));
        p.drawLine(QPointF(8, 8), QPointF(11, 9));
        break;
    case Tool::Search:
        p.drawPixmap(0, 0, nav[10]);
        break;
    case Tool::Tile:
        windowFrame(p, QRectF(0.5, 0.5, 7, 15));
        windowFrame(p, QRectF(8.5, 0.5, 7, 15));
        break;
    case Tool::Cascade:
        windowFrame(p, QRectF(0.5, 0.5, 10, 9));
        // Drawn second, so it overlaps the lower right corner of the first window.
        windowFrame(p, QRectF(5.5, 6.5, 10, 9));
        break;
    case Tool::FitToScreen:
        windowFrame(p, QRectF(0.5, 0.5, 5, 15));
        windowFrame(p, QRectF(6.5, 0.5, 9, 15));
        break;
    case Tool::Relations:
        p.drawPixmap(0, 0, nav[7]);
        break;
    case Tool::NewNote:
        p.drawPixmap(0, 0, nav[2]);
        break;
    case Tool::NewSheet:
        p.drawPixmap(0, 0, nav[1]);
        break;
    case Tool::ZoomIn:
        magnifier(p, QStringLiteral("+"));
        break;
    case Tool::ZoomOut:
        magnifier(p, QStringLiteral("-"));
        break;
    case Tool::Help:
        questionMark(p);
        break;
    case Tool::Undo:
    case Tool::Redo:
        // Undo passes true and is drawn as it stands; Redo passes false and is mirrored.
        turnArrow(p, tool == Tool::Undo);
        break;
    case Tool::NoteStack:
        // From back to front, each note 2 pixels further left and 4 lower, so the header line of
        // each one stays in sight.
        note(p, QRectF(4.5, 0.5, 11, 7));
        note(p, QRectF(2.5, 4.5, 11, 7));
        note(p, QRectF(0.5, 8.5, 11, 7));
        break;
    }
    p.end();
    return QIcon(pixmap);
}
