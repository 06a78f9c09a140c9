#pragma once

#include <QFrame>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

/**
 * The small frame inside a sheet window that sets the window's own width and height: leaving a
 * field reports the number typed, "OK" hides the frame. An empty field is reported as no valid
 * integer and changes nothing.
 */
class TSheet_Size : public QFrame
{
    Q_OBJECT

public:
    explicit TSheet_Size(QWidget *parent = nullptr);

    /** Gives the frame the sheet's colour. */
    void SetColor(const QColor &color);

    QLabel *LB_Width;
    QLabel *LB_Height;
    QLineEdit *ED_SheetWidth;
    QLineEdit *ED_SheetHeight;
    QPushButton *SheetSizeOK;

signals:
    void WidthEntered(int width);
    void HeightEntered(int height);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ED_SheetWidthExit();
    void ED_SheetHeightExit();
    void SheetSizeOKClick();
    /** The field's number, or none after telling the user it is not one. */
    std::optional<int> FieldValue(QLineEdit *field);
};
