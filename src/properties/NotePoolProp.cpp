/*
 * Gives the pool list form its note-specific parts: the pool shown, each entry's caption and its
 * icon.
 */
#include "properties/NotePoolProp.h"

#include "model/Pools.h"
#include "platform/CodePage.h"
#include "widgets/NavIcons.h"

TNotePoolPrp::TNotePoolPrp(QWidget *parent)
    : TPoolPrp(parent)
{
    setWindowTitle(QStringLiteral("Notes"));
}

void TNotePoolPrp::ShowItem(TNotePool *pool)
{
    if (pool != m_pool)
        m_pool = pool;
    StoreAndShow();
}

TPoolItemList *TNotePoolPrp::ShownPool() const
{
    return m_pool;
}

// The cast is unchecked, so the pool shown may hold nothing but TNoteItem objects.
QString TNotePoolPrp::EntryText(TPoolItem *item) const
{
    return CodePage::toQString(static_cast<TNoteItem *>(item)->Caption());
}

int TNotePoolPrp::EntryIcon(TPoolItem *item)
{
    return static_cast<TNoteItem *>(item)->IsAggregation() ? NavIcons::Sheet : NavIcons::Note;
}
