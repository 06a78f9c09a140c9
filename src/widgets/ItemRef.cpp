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
    // The item classes are complete only here, so the upcast to TPoolItem happens here too.
    if (auto *sheet = Sheet())
        return sheet;
    if (auto *note = Note())
        return note;
    return Attachment();
}
