#pragma once

#include <QPointer>
#include <QWidget>

class RichEdit;

/**
 * The ruler above an editor: a scale in the user's units (centimetres or inches) from the
 * text's left edge, the default tab stops, and the current paragraph's first-line, left and
 * right indents as markers the user drags, as in word processors.
 */
class RichRuler : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kMarginCm = 0.13; // left and right text margins
    static constexpr double kTabCm = 1.27; // default tab width

    explicit RichRuler(RichEdit *editor, QWidget *parent = nullptr);

    enum class Marker
    {
        None,
        FirstLine,
        Left,
        Right
    };
    /** The x position of a marker of the current paragraph, in the ruler's coordinates. */
    int markerX(Marker marker) const;
    /** Metric units (cm) or inches, as the user's locale measures. */
    bool metric() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int textLeft() const; // x of the text's left edge
    int textRight() const;
    double pixelsPerCm() const;
    Marker markerAt(const QPoint &pos) const;
    void dragTo(int x);

    QPointer<RichEdit> m_editor;
    Marker m_drag = Marker::None;
};
