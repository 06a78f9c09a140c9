#pragma once

#include <QDialog>
#include <QUrl>

class QLabel;
class QPushButton;

/** The About box: the program's name, version and the maker's web address. */
class Tfrm_about : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrm_about(QWidget *parent = nullptr);

    /** The address shown and opened by lbWebsite; a setting of the build. */
    void SetWebsite(const QUrl &address);
    QUrl Website() const { return m_website; }

    QLabel *Label1;
    QLabel *Label3;
    QLabel *Label2;
    QLabel *lbWebsite;
    QPushButton *btn_ok;

public slots:
    void lbWebsiteClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QUrl m_website;
};
