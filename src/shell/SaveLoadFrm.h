#pragma once

#include <QWidget>

class QLabel;

/** The small stay-on-top note shown while the project is being saved. */
class TSaveLoadFrm : public QWidget
{
    Q_OBJECT

public:
    explicit TSaveLoadFrm(QWidget *owner = nullptr);

    /** The inner panel's text: "Saving data..." or "Saving backup...". */
    void SetText(const QString &text);
    QString Text() const;

private:
    QLabel *m_inner;
};
