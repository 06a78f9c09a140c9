#pragma once

#include "properties/PoolProp.h"

#include <QFileIconProvider>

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

private:
    TAttachPool *m_pool = nullptr;
    QFileIconProvider m_iconProvider;
};
