/*
 * Runs a small modal dialog that gives a sheet its caption. AddSheet opens a history group, makes
 * the sheet and calls NameNewSheet, which waits in exec(), reads the field and renames the sheet
 * inside that group. Since exec() runs an event loop, both methods look the sheet up in the
 * project again before using it. FormActivate puts the focus in the field on showing as well as on
 * activation.
 */
#include "sheets/NameSheetForm.h"

#include "model/Container.h"
#include "model/EditHistory.h"
#include "model/ProjectEdits.h"
#include "model/SheetItem.h"
#include "platform/CodePage.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

const QString TNameSheetForm2::InitialText = QStringLiteral("Type Sheet Name");

TNameSheetForm2::TNameSheetForm2(QWidget *parent)
    : QDialog(parent)
    , Edit1(new QLineEdit(this))
    , BitBtn1(new QPushButton(this))
{
    setWindowTitle(QStringLiteral("New Sheet"));
    // The outer size is 198 x 87 with the title bar and borders of a dialog; this is its client.
    setFixedSize(190, 60);

    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(2, 3, 184, 21);
    Edit1->setText(InitialText);

    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setText(QStringLiteral("Okay"));
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BitBtn1->setGeometry(57, 30, 75, 25);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &TNameSheetForm2::Button1Click);
}

std::string TNameSheetForm2::NameNewSheet(TContainer *project, TSheetItem *sheet)
{
    exec();
    // The result of exec() is not looked at, and a field left untouched gives the caption "Type
    // Sheet Name".
    const std::string caption = CodePage::fromQString(Edit1->text());
    Edit1->setText(InitialText);
    // The dialog waited in an event loop: the sheet may have gone meanwhile.
    if (project && sheet && project->ContainsSheet(sheet))
        project->Edits().Rename(sheet, caption);
    return caption;
}

TSheetItem *TNameSheetForm2::AddSheet(TContainer &project, const TSheet &record)
{
    TEditGroup step(project.History(), "New Sheet");
    TSheetItem *sheet = project.Edits().NewSheet(record);
    if (!sheet)
        return nullptr;
    const std::string caption = NameNewSheet(&project, sheet);
    // If the sheet went away during the dialog, the step keeps its plain text "New Sheet".
    if (project.ContainsSheet(sheet))
        project.History().SetGroupText("New Sheet \"" + caption + "\"");
    return sheet;
}

void TNameSheetForm2::Button1Click()
{
    accept();
}

void TNameSheetForm2::FormActivate()
{
    Edit1->setFocus();
}

void TNameSheetForm2::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // This event also comes when activation is lost; only gaining it may move the focus.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TNameSheetForm2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Offscreen and on some window managers a shown dialog is never activated.
    FormActivate();
}
