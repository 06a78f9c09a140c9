/*
 * Lists a project's attachments with an icon for each, on top of the shared pool view. Icons are
 * made on demand: EntryIcon() answers from m_icons or has FileIcon() append one to IL_Property
 * behind the fixed navigation icons. The map holds indexes into that list, so both must be cut
 * back together.
 */
#include "properties/AttachPoolProp.h"

#include "model/Pools.h"
#include "platform/CodePage.h"
#include "widgets/NavIcons.h"

#include <QFileInfo>

TAttachPoolPrp::TAttachPoolPrp(QWidget *parent)
    : TPoolPrp(parent)
{
    setWindowTitle(QStringLiteral("Attachments"));
}

void TAttachPoolPrp::ShowItem(TAttachPool *pool)
{
    if (pool != m_pool)
        m_pool = pool;
    StoreAndShow();
}

TPoolItemList *TAttachPoolPrp::ShownPool() const
{
    return m_pool;
}

QString TAttachPoolPrp::EntryText(TPoolItem *item) const
{
    return CodePage::toQString(static_cast<TAttachItem *>(item)->Caption());
}

void TAttachPoolPrp::PrepareIcons()
{
    // File icons appended by an earlier load go first, so reloading never grows the list.
    while (IL_Property.size() > NavIcons::Count)
        IL_Property.removeLast();
    // The indexes kept here point at the icons just removed.
    m_icons.clear();
}

void TAttachPoolPrp::ForgetEntry(TPoolItem *item)
{
    // Entries are keyed by address, which a later item could reuse and so inherit this icon.
    m_icons.erase(item);
}

int TAttachPoolPrp::EntryIcon(TPoolItem *item)
{
    auto known = m_icons.find(item);
    if (known != m_icons.end())
        return known->second;
    const int icon = FileIcon(static_cast<TAttachItem *>(item));
    m_icons.emplace(item, icon);
    return icon;
}

int TAttachPoolPrp::FileIcon(TAttachItem *attachment)
{
    const std::string &target = attachment->Target();
    if (target.empty())
        return NavIcons::Attachment;
    QFileInfo file(CodePage::toQString(target));
    // Folders and missing files both end here.
    if (!file.isFile())
        return NavIcons::Attachment;
    QIcon icon = m_iconProvider.icon(file);
    if (icon.isNull())
        return NavIcons::Attachment;
    IL_Property.append(icon);
    return static_cast<int>(IL_Property.size() - 1);
}
