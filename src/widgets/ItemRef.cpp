#include "widgets/ItemRef.h"

#include "model/AttachItem.h"
#include "model/NoteItem.h"
#include "model/SheetItem.h"

TItemRef TItemRef::FromItem(TPoolItem *item)
{
    if (auto *sheet = dynamic_cast<TSheetItem *>(item))
        return sheet;
    if (auto *note = dynamic_cast<TNoteItem *>(item))
        return note;
    if (auto *attachment = dynamic_cast<TAttachItem *>(item))
        return attachment;
    return {};
}

TPoolItem *TItemRef::Item() const
{
    switch (kind) {
    case Kind::Sheet:
        return Sheet();
    case Kind::Note:
        return Note();
    case Kind::Attachment:
        return Attachment();
    default:
        return nullptr;
    }
}
