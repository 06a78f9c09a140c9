/*
 * Shows one sheet, note or attachment by its caption, which cannot be edited, with a line below
 * that names its kind. ShowItem takes the reference and leaves the rest to the base form, and a
 * load in Transfer fills the caption, the title and the detail line from the model. Transfer first
 * looks the item up in the project, so an item that has left it closes the window instead of being
 * read.
 */
#include "properties/CaptionProp.h"

#include "model/Container.h"
#include "model/EditHistory.h"
#include "platform/CodePage.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

TCaptionPrp::TCaptionPrp(QWidget *parent)
    : TPropertyFrm(parent)
{
    m_details = new QLabel(this);
    m_details->setWordWrap(true);
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ClientLayout()->addWidget(m_details);
    ClientLayout()->addStretch(1);
}

void TCaptionPrp::ShowItem(const TItemRef &item)
{
    if (!(item == m_item)) {
        m_item = item;
        // Edits made on the item shown before are a step of their own.
        if (Project)
            Project->History().BreakMerge();
    }
    ED_Caption->setReadOnly(true);
    ED_Caption->show();
    ShowItemCommon();
}

bool TCaptionPrp::Concerns(std::span<TPoolItem *const> items) const
{
    return std::find(items.begin(), items.end(), m_item.Item()) != items.end();
}

// With the reference emptied, a later Transfer takes the default branches and shows blank texts
// instead of touching an item that went with the project.
void TCaptionPrp::ProjectReleased()
{
    m_item = TItemRef();
    Project = nullptr;
}

// Must run before the item is dereferenced. Without a project, or with an empty reference, nothing
// counts as vanished.
bool TCaptionPrp::ItemVanished() const
{
    if (!Project)
        return false;
    switch (m_item.kind()) {
    case TItemRef::Kind::Sheet:
        return !Project->ContainsSheet(m_item.Sheet());
    case TItemRef::Kind::Note:
        return !Project->ContainsNote(m_item.Note());
    case TItemRef::Kind::Attachment:
        return !Project->ContainsAttachment(m_item.Attachment());
    default:
        return false;
    }
}

bool TCaptionPrp::Transfer(bool toItem)
{
    if (ItemVanished()) {
        CloseForMissingItem();
        return true;
    }
    if (toItem)
        return TPropertyFrm::Transfer(true); // the caption is read-only: nothing to write back
    QString kind;
    QString details;
    std::string caption;
    switch (m_item.kind()) {
    case TItemRef::Kind::Sheet:
        kind = QStringLiteral("Sheet");
        caption = m_item.Sheet()->Caption();
        break;
    case TItemRef::Kind::Note:
        kind = QStringLiteral("Note");
        caption = m_item.Note()->Caption();
        break;
    case TItemRef::Kind::Attachment:
        kind = QStringLiteral("Attachment");
        caption = m_item.Attachment()->Caption();
        details = CodePage::toQString(m_item.Attachment()->Target());
        break;
    default:
        break;
    }
    SetInfoText(kind);
    setWindowTitle(kind);
    ED_Caption->setText(CodePage::toQString(caption));
    // An attachment with target "a.pdf" reads "Attachment: a.pdf"; without a target the kind
    // stands alone.
    m_details->setText(details.isEmpty() ? kind : kind + QStringLiteral(": ") + details);
    return true;
}
