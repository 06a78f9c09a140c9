#pragma once

#include "properties/PropertyForm.h"

class QLabel;
class TContainer;

/** The project's statistics: how many sheets, notes, links and attachments it holds. Read-only. */
class TContainerPrp : public TPropertyFrm
{
    Q_OBJECT

public:
    explicit TContainerPrp(QWidget *parent = nullptr);

    void ShowItem(TContainer *project);
    TItemRef GetItem() const override { return m_project; }

    static constexpr int HelpContext = 1010;
    /** Loads the counts; a commit does nothing, as nothing here is editable. */
    bool Transfer(bool toItem) override;

    QLabel *LB_NumSheets = nullptr;
    QLabel *LB_NumNotes = nullptr;
    QLabel *LB_NumRelations = nullptr;
    QLabel *LB_NumAttach = nullptr;

private:
    TContainer *m_project = nullptr;
};
