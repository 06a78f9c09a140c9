#pragma once

#include "properties/PoolProp.h"

#include <QFileIconProvider>

#include <unordered_map>

class TAttachItem;
class TAttachPool;

/**
 * Every attachment of the project; an attachment naming an existing file shows the desktop's icon
 * for that file, any other the attachment icon.
 */
class TAttachPoolPrp : public TPoolPrp
{
    Q_OBJECT

public:
    explicit TAttachPoolPrp(QWidget *parent = nullptr);

    void ShowItem(TAttachPool *pool);
    TItemRef GetItem() const override { return m_pool; }

    static constexpr int HelpContext = 2131;

protected:
    QString Header() const override { return QStringLiteral("Project Attachments"); }
    TPoolItemList *ShownPool() const override;
    QString EntryText(TPoolItem *item) const override;
    int EntryIcon(TPoolItem *item) override;
    void PrepareIcons() override;
    void ForgetEntry(TPoolItem *item) override;

private:
    /** The desktop's icon for the attachment's file, appended to IL_Property, or icon 3. */
    int FileIcon(TAttachItem *attachment);

    TAttachPool *m_pool = nullptr;
    QFileIconProvider m_iconProvider;
    // The icon index each entry drawn since the load was given: the file is looked at once.
    std::unordered_map<const TPoolItem *, int> m_icons;
};
