/*
 * Declares the pool window for a project's sheets, which holds a plain pointer to the pool: null
 * until the first ShowItem and not freed with the window.
 */
#pragma once

#include "properties/PoolProp.h"

class TSheetPool;

/** Every sheet of the project. */
class TSheetPoolPrp : public TPoolPrp
{
    Q_OBJECT

public:
    explicit TSheetPoolPrp(QWidget *parent = nullptr);

    void ShowItem(TSheetPool *pool);
    TItemRef GetItem() const override { return m_pool; }

protected:
    QString Header() const override { return QStringLiteral("Project Sheets"); }
    TPoolItemList *ShownPool() const override;
    QString EntryText(TPoolItem *item) const override;
    int EntryIcon(TPoolItem *item) override;

private:
    TSheetPool *m_pool = nullptr;
};
