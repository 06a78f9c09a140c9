#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TfrmSearch;

/**
 * The export window: the folder, the file name and the scope of an export of a search window's
 * results as a project of its own. One exists for the program; it keeps the folder and the mode
 * chosen last between uses and exports for the search window that showed it last.
 *
 * Like the other windows of its kind, every control that reacts does so when clicked and when
 * the keyboard focus moves onto it (Tab into "&Export data !" exports).
 */
class TExpDataFrm : public QWidget
{
    Q_OBJECT

public:
    explicit TExpDataFrm(QWidget *owner = nullptr);

    static const QString ExportCaption;
    static const QString ExportedCaption;
    static const QString HelpPage;

    /** Shows the window, centred on the screen, for the search window's results. */
    void ShowFor(TfrmSearch *search);
    /** The search window is going: its results can no longer be exported. */
    void SearchWindowClosed(TfrmSearch *search);
    TfrmSearch *SearchWindow() const { return m_search; }

    /** "ExSmall", "ExBig", or empty until a radio button was clicked or entered. */
    std::string Mode;

    QGroupBox *RadioGroup1 = nullptr;
    QRadioButton *rbNotAtt = nullptr;
    QRadioButton *rbShNotLnkAtt = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QPushButton *btnExDir = nullptr;
    QLineEdit *mExDir = nullptr;
    QLabel *lblFilename = nullptr;
    QLineEdit *edtExFn = nullptr;
    QPushButton *btnImEx = nullptr;
    QPushButton *BitBtn2 = nullptr;

    void btnExDirClick();
    void btnImExClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QPointer<TfrmSearch> m_search;
    QString m_lastFolder;
};
