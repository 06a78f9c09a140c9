#pragma once

#include <QDialog>
#include <string>

class QLineEdit;
class QPushButton;
class TContainer;
struct TSheet;
class TSheetItem;

/**
 * The small modal dialog that asks for the caption of a sheet just created. One instance is made
 * at program start and reused; NameNewSheet runs the whole protocol around it.
 */
class TNameSheetForm2 : public QDialog
{
    Q_OBJECT

public:
    explicit TNameSheetForm2(QWidget *parent = nullptr);

    /** The text the field holds before every use. */
    static const QString InitialText;

    /**
     * Shows the dialog modally, gives the sheet the text typed however the dialog was closed
     * (with "Okay" or the close button), and puts the initial text back for the next use.
     * The sheet, when given and still in project, is renamed through the project's edit layer.
     * Returns the caption given, as Windows-1252 bytes.
     */
    std::string NameNewSheet(TContainer *project, TSheetItem *sheet);
    /**
     * The whole protocol as one step of the project's history ("New Sheet \"Plan\""): the sheet
     * made from record, the dialog shown, and the caption typed given to the sheet.
     */
    TSheetItem *AddSheet(TContainer &project, const TSheet &record);

    QLineEdit *Edit1;
    QPushButton *BitBtn1;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void Button1Click();
    void FormActivate();
};
