/*
 * Lists the sheets of a sheet pool: ShowItem keeps the pool and has StoreAndShow display it, while
 * the other methods say which pool is shown and give its entries captions and icons.
 */
#include "properties/SheetPoolProp.h"

#include "model/Pools.h"
#include "platform/CodePage.h"
#include "widgets/NavIcons.h"

TSheetPoolPrp::TSheetPoolPrp(QWidget *parent)
    : TPoolPrp(parent)
{
    setWindowTitle(QStringLiteral("Sheets"));
}

void TSheetPoolPrp::ShowItem(TSheetPool *pool)
{
    if (pool != m_pool)
        m_pool = pool;
    StoreAndShow();
}

TPoolItemList *TSheetPoolPrp::ShownPool() const
{
    return m_pool;
}

QString TSheetPoolPrp::EntryText(TPoolItem *item) const
{
    return CodePage::toQString(static_cast<TSheetItem *>(item)->Caption());
}

int TSheetPoolPrp::EntryIcon(TPoolItem *)
{
    return NavIcons::Sheet;
}
