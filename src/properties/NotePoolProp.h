/*
 * Fits the pool window to the project's notes by overriding its heading, pool, entry text and
 * icon.
 */
#pragma once

#include "properties/PoolProp.h"

class TNotePool;

/** Every note of the project; aggregation notes carry the sheet icon. */
class TNotePoolPrp : public TPoolPrp
{
    Q_OBJECT

public:
    explicit TNotePoolPrp(QWidget *parent = nullptr);

    void ShowItem(TNotePool *pool);
    /* Gives None until ShowItem has set a pool, as a null pool makes an empty reference. */
    TItemRef GetItem() const override { return m_pool; }

    static constexpr int HelpContext = 2128;

protected:
    QString Header() const override { return QStringLiteral("Project Notes"); }
    TPoolItemList *ShownPool() const override;
    QString EntryText(TPoolItem *item) const override;
    int EntryIcon(TPoolItem *item) override;

private:
    TNotePool *m_pool = nullptr;
};
