#pragma once

#include "properties/PropertyForm.h"

class QLabel;
class TContainer;

/**
 * A sheet, note or attachment shown by its caption, read-only. The navigator's item pages and the
 * lists' floating windows use it wherever no full editor for the kind is installed. Like every
 * item window it closes itself once its item has left its project.
 */
class TCaptionPrp : public TPropertyFrm
{
    Q_OBJECT

public:
    explicit TCaptionPrp(QWidget *parent = nullptr);

    /** The open project; not owned, may be absent (then the window never closes by itself). */
    TContainer *Project = nullptr;

    void ShowItem(const TItemRef &item);
    TItemRef GetItem() const override { return m_item; }
    bool Transfer(bool toItem) override;

protected:
    TContainer *ItemProject() const override { return Project; }
    bool Concerns(std::span<TPoolItem *const> items) const override;
    void ProjectReleased() override;

private:
    bool ItemVanished() const;

    TItemRef m_item;
    QLabel *m_details = nullptr;
};
