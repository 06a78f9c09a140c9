/*
 * Paints the icons with QPainter and keeps them for the rest of the run. The first call to Icons
 * draws the whole set through draw, which picks the shapes by Index value; Image and Icon check
 * their index and then read from that list. Since pixmaps need a running QGuiApplication, none of
 * the three may be called with a valid index before it exists.
 */
#include "widgets/NavIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace NavIcons {

namespace {

// Colours can be built during static initialisation, unlike pixmaps, which is why these may stand
// at namespace level.
const QColor kOutline(60, 60, 60);
const QColor kSheet(255, 255, 255);
const QColor kNote(255, 236, 110);
const QColor kAccent(40, 110, 200);
const QColor kGreen(40, 150, 60);

void drawSheet(QPainter &p)
{
    // A page with a folded corner.
    QPolygonF page { { 3.5, 1.5 }, { 10.5, 1.5 }, { 13.5, 4.5 }, { 13.5, 14.5 }, { 3.5, 14.5 } };
    // The corners lie on half coordinates so that a pen of width 1 covers whole pixels: a line at
    // x 3.5 fills the column from 3 to 4 and stays sharp despite antialiasing.
    p.setPen(QPen(kOutline, 1));
    p.setBrush(kSheet);
    p.drawPolygon(page);
    // The fold's two inner edges; the page's own slanted edge from (10.5, 1.5) to (13.5, 4.5)
    // completes the triangle.
    p.drawPolyline(QPolygonF { { 10.5, 1.5 }, { 10.5, 4.5 }, { 13.5, 4.5 } });
    p.setPen(QPen(QColor(150, 150, 150), 1));
    for (double y : { 7.5, 9.5, 11.5 })
        p.drawLine(QPointF(5.5, y), QPointF(11.5, y));
}

void drawNote(QPainter &p, const QColor &fill)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(fill);
    p.drawRect(QRectF(2.5, 3.5, 11, 9));
    p.setPen(QPen(QColor(150, 120, 30), 1));
    p.drawLine(QPointF(4.5, 6.5), QPointF(11.5, 6.5));
    p.drawLine(QPointF(4.5, 8.5), QPointF(9.5, 8.5));
}

void drawPaperclip(QPainter &p)
{
    QPainterPath clip;
    clip.moveTo(10, 5);
    clip.lineTo(10, 11);
    // A negative sweep runs clockwise in Qt, so this arc goes from the right side under the bottom
    // to (5, 11.5). The next one starts at 180 degrees, the left side, and passes over the top to
    // (12, 4).
    clip.arcTo(QRectF(5, 9, 5, 5), 0, -180);
    clip.lineTo(5, 4);
    clip.arcTo(QRectF(5, 1.5, 7, 5), 180, -180);
    clip.lineTo(12, 12);
    p.setPen(QPen(kOutline, 1.4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(clip);
}

void drawArrow(QPainter &p, bool right)
{
    // A panel with an arrow pointing where the panel goes.
    p.setPen(QPen(kOutline, 1));
    p.setBrush(kSheet);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.setBrush(QColor(200, 215, 235));
    p.drawRect(QRectF(9.5, 2.5, 5, 11));
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    // Both arrows lie between x 3 and 7, left of the strip that starts at 9.5; only the side of
    // the tip changes.
    QPolygonF arrow = right ? QPolygonF { { 3, 5 }, { 7, 8 }, { 3, 11 } }
                            : QPolygonF { { 7, 5 }, { 3, 8 }, { 7, 11 } };
    p.drawPolygon(arrow);
}

QPixmap draw(int index)
{
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined content, so it is cleared before anything is painted.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case Project:
        // A box holding pages.
        p.setPen(QPen(kOutline, 1));
        p.setBrush(kSheet);
        p.drawRect(QRectF(4.5, 1.5, 8, 6));
        p.setBrush(QColor(190, 140, 80));
        // Painted after the page, which reaches down to y 7.5, so the box hides its lower edge and
        // the page seems to stick out of it.
        p.drawRect(QRectF(1.5, 6.5, 13, 8));
        p.setBrush(QColor(220, 175, 110));
        p.drawRect(QRectF(1.5, 6.5, 13, 2));
        break;
    case Sheet:
        drawSheet(p);
        break;
    case Note:
        drawNote(p, kNote);
        break;
    case Attachment:
        drawPaperclip(p);
        break;
    case PlacedNote:
        drawNote(p, kNote);
        p.setPen(QPen(kGreen, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // A polyline is never filled, so the note's brush, still set here, does not colour the
        // tick.
        p.drawPolyline(QPolygonF { { 8, 11 }, { 10.5, 13.5 }, { 15, 8 } });
        break;
    case ShowProperties:
        drawArrow(p, true);
        break;
    case HideProperties:
        drawArrow(p, false);
        break;
    case Relation:
        // Two boxes joined by a line.
        p.setPen(QPen(kOutline, 1));
        p.setBrush(kNote);
        p.drawRect(QRectF(0.5, 1.5, 6, 5));
        p.drawRect(QRectF(9.5, 9.5, 6, 5));
        p.setPen(QPen(kAccent, 1.5));
        // Drawn last and with both ends inside the boxes, so that the line visibly overlaps them.
        p.drawLine(QPointF(5, 6), QPointF(11, 10));
        break;
    case OpenSheet:
        drawSheet(p);
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        p.drawPolygon(QPolygonF { { 6, 6 }, { 12, 9.5 }, { 6, 13 } });
        break;
    case Link: {
        QPainterPath curve;
        curve.moveTo(2, 13);
        curve.cubicTo(4, 2, 10, 14, 13, 3);
        p.setPen(QPen(kAccent, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(curve);
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        // The arrowhead covers the curve's end at (13, 3) and points up to the right.
        p.drawPolygon(QPolygonF { { 14, 1 }, { 14.5, 6 }, { 10.5, 4 } });
        break;
    }
    case Folder:
        p.setPen(QPen(kOutline, 1));
        p.setBrush(QColor(240, 200, 90));
        p.drawPolygon(QPolygonF { { 1.5, 3.5 }, { 6.5, 3.5 }, { 7.5, 5.5 }, { 14.5, 5.5 },
            { 14.5, 13.5 }, { 1.5, 13.5 } });
        break;
    case WebAddress:
        p.setPen(QPen(kAccent, 1));
        p.setBrush(QColor(220, 235, 250));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(5, 1.5, 6, 13));
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        break;
    case HelpPage: {
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawEllipse(QRectF(1, 1, 14, 14));
        QFont font = p.font();
        // A size in pixels keeps the question mark within the 14-pixel disc whatever the screen's
        // resolution; a size in points would vary with it.
        font.setPixelSize(12);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    // An index without a case leaves the pixmap fully transparent, so a new Index value needs a
    // case here as well as a higher Count.
    default:
        break;
    }
    return pixmap;
}

} // namespace

QPixmap Image(int index)
{
    if (index < 0 || index >= Count)
        return {};
    return Icons().at(index).pixmap(16, 16);
}

const QList<QIcon> &Icons()
{
    // The lambda runs once, on the first call; later calls return the same list.
    static const QList<QIcon> icons = [] {
        QList<QIcon> list;
        // Appending in index order makes each list position equal to its Index value, which the
        // lookups by at() rely on.
        for (int i = 0; i < Count; ++i)
            list.append(QIcon(draw(i)));
        return list;
    }();
    return icons;
}

QIcon Icon(int index)
{
    // Checked first because at() requires a valid position.
    if (index < 0 || index >= Count)
        return {};
    return Icons().at(index);
}

} // namespace NavIcons
