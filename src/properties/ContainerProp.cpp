/*
 * Shows how many sheets, notes, relations and attachments a project holds. The counts are a
 * snapshot: Transfer(false) reads them afresh from the project, and nothing here follows later
 * changes. The project is held by a plain pointer, so it must stay alive for as long as Transfer
 * may read it.
 */
#include "properties/ContainerProp.h"

#include "model/Container.h"

#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

TContainerPrp::TContainerPrp(QWidget *parent)
    : TPropertyFrm(parent)
{
    setWindowTitle(QStringLiteral("Project Statistics"));
    resize(227, 232);
    auto *group = new QGroupBox(QStringLiteral("Project Statistics"), this);
    auto *form = new QFormLayout(group);
    // Adds one row and returns its value label, which reads 0 until the first Transfer(false) with
    // a project. The object name makes the label findable from outside.
    auto addRow = [&](const char *text, const char *name) {
        auto *value = new QLabel(QStringLiteral("0"), group);
        value->setObjectName(QString::fromLatin1(name));
        form->addRow(QString::fromLatin1(text), value);
        return value;
    };
    LB_NumSheets = addRow("Sheets: ", "LB_NumSheets");
    LB_NumNotes = addRow("Notes: ", "LB_NumNotes");
    LB_NumRelations = addRow("Relations:", "LB_NumRelations");
    LB_NumAttach = addRow("Attachments: ", "LB_NumAttach");
    ClientLayout()->addWidget(group);
    ClientLayout()->addStretch(1);
}

void TContainerPrp::ShowItem(TContainer *project)
{
    if (project != m_project)
        m_project = project;
    ShowItemCommon();
}

bool TContainerPrp::Transfer(bool toItem)
{
    // Statistics have nothing to write back, so that direction succeeds at once. With no project
    // the labels keep their last text.
    if (toItem || !m_project)
        return true;
    // A path holds the file system's bytes, not the project's code page.
    SetInfoText(QStringLiteral("Project - ")
        + QFile::decodeName(QByteArray::fromStdString(m_project->FileName)));
    LB_NumSheets->setText(QString::number(m_project->Sheets().Count()));
    LB_NumNotes->setText(QString::number(m_project->Notes().Count()));
    LB_NumRelations->setText(QString::number(m_project->Links().Count()));
    LB_NumAttach->setText(QString::number(m_project->Attachments().Count()));
    return true;
}
