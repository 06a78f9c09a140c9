/*
 * Reopens the new relation dialog on an existing link, with its endpoints, type, colour and width
 * loaded. The link itself is not modified here: OK leaves the choices in the inherited result
 * fields for the caller.
 */
#include "sheets/EditLink.h"

#include "model/Container.h"
#include "model/Errors.h"
#include "model/LinkItem.h"
#include "platform/DialogService.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

const char *const TEditLinkForm::NoRelationsError = "TEditLinkForm: Empty List [No Relations]...";

TEditLinkForm::TEditLinkForm(QWidget *parent)
    : TNewLinkForm(parent)
{ }

void TEditLinkForm::Setup(TContainer *project, TLinkItem *link)
{
    Project = project;
    ToNote = link->ToNote();
    FromNote = link->FromNote();
    Sheet = link->Sheet();
    OriginalRelation = link->Relation();
    ChosenRelation = link->Relation();
    // FillControls puts the default colour, width and first list entry in place, so LoadLink has
    // to come after it or the link's own values would be lost.
    FillControls();
    LoadLink(link);
}

void TEditLinkForm::LoadLink(TLinkItem *link)
{
    SetPanelColor(link->LineColor());
    int index = -1;
    for (int i = 0; i < RelationCount(); ++i) {
        if (RelationAt(i) == link->Relation())
            index = i;
    }
    // A project without relation types ends here too, because the loop then never runs.
    if (index < 0)
        throw EInternalError(NoRelationsError);
    CB_LinkType->setCurrentIndex(ComboIndexOf(index));
    // The spin box clamps to 1..10, so a link of width 14 is shown, and on OK returned, as 10.
    SP_LinkWidth->setValue(link->LineWidth());
    ED_LinkWidth->setText(QString::number(SP_LinkWidth->value()));
}

bool TEditLinkForm::RelationChanged() const
{
    return SelectedRelation() != OriginalRelation;
}

void TEditLinkForm::BTN_OkClick()
{
    TRelationItem *relation = SelectedRelation();
    if (!relation)
        return;
    // An unchanged type skips the lookup, so a change of just colour or width goes through.
    if (RelationChanged() && Project->LinkExists(FromNote, ToNote, relation, Sheet)) {
        DialogService::instance().message(
            this, DialogService::Icon::None, DialogService::Buttons::Ok, DuplicateMessage);
        return;
    }
    Choose();
}
