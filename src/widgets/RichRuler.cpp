/*
 * Draws a scale with draggable indent markers above a rich-text editor and writes the dragged
 * indents back to the editor's paragraphs. The ruler keeps no indents of its own: painting, hit
 * testing and dragging read the block format at the caret afresh, so the editor's signals only
 * have to ask for a repaint. A press picks the marker, moves and the release apply its new
 * position, and m_drag carries the choice between them. Positions are in ruler coordinates,
 * measured from textLeft() or textRight().
 */
#include "widgets/RichRuler.h"

#include "widgets/RichEdit.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QScrollBar>
#include <QTextBlock>

#include <cmath>

RichRuler::RichRuler(RichEdit *editor, QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("RVRuler1"));
    // Without tracking, moves arrive only while a button is down, and the cursor could not change
    // over a marker.
    setMouseTracking(true);
    auto repaint = [this] { update(); };
    connect(editor, &QTextEdit::cursorPositionChanged, this, repaint);
    connect(editor->document(), &QTextDocument::contentsChanged, this, repaint);
    // contentsChanged belongs to one document, so a new document has to be connected as well, or
    // its edits would not repaint the markers.
    connect(editor, &RichEdit::documentReplaced, this, [this, editor, repaint] {
        connect(editor->document(), &QTextDocument::contentsChanged, this, repaint);
        update();
    });
    connect(editor->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

QSize RichRuler::sizeHint() const
{
    return QSize(200, 26);
}

bool RichRuler::metric() const
{
    return QLocale().measurementSystem() == QLocale::MetricSystem;
}

double RichRuler::pixelsPerCm() const
{
    return logicalDpiX() / 2.54;
}

int RichRuler::textLeft() const
{
    if (!m_editor)
        return 0;
    // Both origins are taken in window coordinates and subtracted, so the editor must sit in the
    // ruler's window: viewport at x 12 and ruler at x 10 give 2.
    const QPoint origin
        = m_editor->viewport()->mapTo(window(), QPoint(0, 0)) - mapTo(window(), QPoint(0, 0));
    return origin.x() + static_cast<int>(std::lround(m_editor->document()->documentMargin()))
        - m_editor->horizontalScrollBar()->value();
}

int RichRuler::textRight() const
{
    if (!m_editor)
        return width();
    const QPoint origin
        = m_editor->viewport()->mapTo(window(), QPoint(0, 0)) - mapTo(window(), QPoint(0, 0));
    return origin.x() + m_editor->viewport()->width()
        - static_cast<int>(std::lround(m_editor->document()->documentMargin()));
}

int RichRuler::markerX(Marker marker) const
{
    if (!m_editor)
        return 0;
    const QTextBlockFormat f = m_editor->textCursor().blockFormat();
    switch (marker) {
    case Marker::FirstLine:
        return textLeft() + static_cast<int>(std::lround(f.leftMargin() + f.textIndent()));
    case Marker::Left:
        return textLeft() + static_cast<int>(std::lround(f.leftMargin()));
    case Marker::Right:
        return textRight() - static_cast<int>(std::lround(f.rightMargin()));
    case Marker::None:
        break;
    }
    return 0;
}

void RichRuler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const int left = textLeft();
    const int right = textRight();
    const int h = height();
    p.fillRect(QRect(QPoint(left, 3), QPoint(right, h - 4)), palette().base());
    p.setPen(palette().color(QPalette::WindowText));
    // The scale: numbers every unit, ticks every quarter (cm: every half).
    const double unit = metric() ? pixelsPerCm() : pixelsPerCm() * 2.54;
    const int parts = metric() ? 2 : 4;
    QFont small = font();
    small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.75));
    p.setFont(small);
    for (int i = 0;; ++i) {
        // Computed from i instead of summed up, so rounding does not build up. At 96 dpi a
        // centimetre is 37.8 pixels: ticks fall 18.9 and 56.7 pixels from the left edge, numbers
        // at 37.8 and 75.6.
        const double x = left + i * unit / parts;
        if (x > right)
            break;
        if (i % parts == 0) {
            if (i > 0)
                p.drawText(
                    QRectF(x - 10, 3, 20, h - 8), Qt::AlignCenter, QString::number(i / parts));
        } else {
            p.drawLine(QPointF(x, h / 2.0 - 2), QPointF(x, h / 2.0 + 2));
        }
    }
    // Default tab stops.
    p.setPen(palette().color(QPalette::Mid));
    const double tab = kTabCm * pixelsPerCm();
    for (double x = left + tab; x < right; x += tab)
        p.drawLine(QPointF(x, h - 5), QPointF(x, h - 2));
    // Indent markers.
    p.setPen(palette().color(QPalette::WindowText));
    p.setBrush(palette().button());
    const int first = markerX(Marker::FirstLine);
    const int l = markerX(Marker::Left);
    const int r = markerX(Marker::Right);
    p.drawPolygon(QPolygon({ QPoint(first - 4, 0), QPoint(first + 4, 0), QPoint(first, 6) }));
    p.drawPolygon(QPolygon({ QPoint(l - 4, h - 1), QPoint(l + 4, h - 1), QPoint(l, h - 7) }));
    p.drawPolygon(QPolygon({ QPoint(r - 4, h - 1), QPoint(r + 4, h - 1), QPoint(r, h - 7) }));
}

RichRuler::Marker RichRuler::markerAt(const QPoint &pos) const
{
    const bool top = pos.y() < height() / 2;
    // The two halves keep markers apart that share an x: without a first-line indent, FirstLine
    // answers in the upper half and Left in the lower.
    if (top && std::abs(pos.x() - markerX(Marker::FirstLine)) <= 5)
        return Marker::FirstLine;
    if (!top && std::abs(pos.x() - markerX(Marker::Left)) <= 5)
        return Marker::Left;
    if (!top && std::abs(pos.x() - markerX(Marker::Right)) <= 5)
        return Marker::Right;
    return Marker::None;
}

void RichRuler::mousePressEvent(QMouseEvent *event)
{
    m_drag
        = event->button() == Qt::LeftButton ? markerAt(event->position().toPoint()) : Marker::None;
}

void RichRuler::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_drag != Marker::None)
        dragTo(pos.x());
    else
        setCursor(markerAt(pos) != Marker::None ? Qt::SizeHorCursor : Qt::ArrowCursor);
}

void RichRuler::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_drag != Marker::None)
        dragTo(event->position().toPoint().x());
    m_drag = Marker::None;
}

void RichRuler::dragTo(int x)
{
    if (!m_editor)
        return;
    QTextCursor c = m_editor->textCursor();
    QTextBlockFormat f = c.blockFormat();
    const int left = textLeft();
    const int right = textRight();
    x = std::clamp(x, left, right);
    switch (m_drag) {
    case Marker::FirstLine:
        // textIndent counts from the left margin, so a first line to the left of it is negative:
        // margin 40 and marker at 15 give -25.
        f.setTextIndent(x - left - f.leftMargin());
        break;
    case Marker::Left: {
        // The first line keeps its place, as word processors' hanging indents do.
        const qreal first = f.leftMargin() + f.textIndent();
        // Stays 10 pixels short of the right indent. Margin 20 with indent 10 puts the first line
        // at 30; dragging the margin to 50 makes the indent -20, and 50 - 20 is 30 again.
        f.setLeftMargin(std::min<qreal>(x - left, right - left - f.rightMargin() - 10));
        f.setTextIndent(first - f.leftMargin());
        break;
    }
    case Marker::Right:
        f.setRightMargin(
            std::max<qreal>(0, std::min<qreal>(right - x, right - left - f.leftMargin() - 10)));
        break;
    case Marker::None:
        return;
    }
    // Only the three indents are merged, so the paragraphs of a selection keep their own alignment
    // and spacing while taking the same indents, based on the caret's paragraph.
    QTextBlockFormat change;
    change.setLeftMargin(f.leftMargin());
    change.setTextIndent(f.textIndent());
    change.setRightMargin(f.rightMargin());
    c.mergeBlockFormat(change);
    update();
}
