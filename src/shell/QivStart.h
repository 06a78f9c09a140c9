#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;
class QTimer;

/**
 * The start screen shown while the last project loads. It reports Done at its third timer tick,
 * or at the first tick after a click, so that it stays up about three seconds unless clicked.
 */
class TStartForm : public QWidget
{
    Q_OBJECT

public:
    explicit TStartForm(QWidget *parent = nullptr);

    bool Done = false;
    int Ticks = 0;

    QFrame *Panel1;
    QLabel *img_orrellogo;
    QProgressBar *PB_StartUp;
    QTimer *TR_KillTimer;

public slots:
    void TR_KillTimerTimer();
    void FormClick();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
