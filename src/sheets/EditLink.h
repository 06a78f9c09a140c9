#pragma once

#include "sheets/NewLink.h"

class TLinkItem;

/**
 * The edit relation dialog: the new relation dialog showing an existing link's type, colour and
 * width for change. Keeping the link's own type is never refused as a duplicate.
 */
class TEditLinkForm : public TNewLinkForm
{
    Q_OBJECT

public:
    explicit TEditLinkForm(QWidget *parent = nullptr);

    static const char *const NoRelationsError;

    void Setup(TContainer *project, TLinkItem *link);
    /** Raises an internal error when the link's relation type is not in the project. */
    void LoadLink(TLinkItem *link);
    bool RelationChanged() const;
    void BTN_OkClick() override;

    TRelationItem *OriginalRelation = nullptr;
};
