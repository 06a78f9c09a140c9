/*
 * Holds the items of a drag as live pointers; the only data stored is an empty entry under
 * MimeType. The list is filled through Add, Insert or Assign and read back by index. For notes,
 * ComputeOffsets fills two further lists that run parallel to the items, so it has to be called
 * again once the items change.
 */
#include "widgets/DragObjects.h"

#include "model/NoteItem.h"
#include "model/PosItem.h"

const QString TDragObject::MimeType = QStringLiteral("application/x-brix-items");

TDragObject::TDragObject()
{
    // An empty value is enough: the format then shows up among the formats of the drag, which is
    // what a target looks for.
    setData(MimeType, QByteArray());
}

TMultiDragObject::TMultiDragObject(QObject *sourceForm)
    : SourceForm(sourceForm)
{ }

TPoolItem *TMultiDragObject::Item(int i) const
{
    if (i < 0 || i >= Count())
        return nullptr;
    return m_items[static_cast<size_t>(i)];
}

void TMultiDragObject::Insert(int i, TPoolItem *item)
{
    // Count itself is allowed and appends.
    if (i < 0 || i > Count())
        return;
    m_items.insert(m_items.begin() + i, item);
}

void TMultiDragObject::Add(TPoolItem *item)
{
    m_items.push_back(item);
}

void TMultiDragObject::Assign(const std::vector<TPoolItem *> &list)
{
    m_items.clear();
    // Going through the virtual Add lets a subclass that overrides it see each entry.
    for (TPoolItem *item : list)
        Add(item);
}

TDragNotes::TDragNotes(QObject *sourceForm)
    : TMultiDragObject(sourceForm)
{ }

void TDragNotes::ComputeOffsets(const TSheetItem *sheet, int32_t x, int32_t y)
{
    OffsetsX.clear();
    OffsetsY.clear();
    for (TPoolItem *item : Items()) {
        int32_t dx = 0;
        int32_t dy = 0;
        if (auto *note = dynamic_cast<TNoteItem *>(item)) {
            for (int32_t i = 0; i < note->PositionCount(); ++i) {
                const TPosItem *position = note->Position(i);
                if (position->Sheet() == sheet) {
                    // Sheet units stay far below the 32-bit limit; compute wide anyway so that a
                    // corrupt coordinate cannot overflow.
                    dx = static_cast<int32_t>(int64_t(position->X()) - x);
                    dy = static_cast<int32_t>(int64_t(position->Y()) - y);
                    // The first match decides, even for a note placed twice on the sheet: X 120
                    // with x 100 gives dx 20.
                    break;
                }
            }
        }
        // Pushed for items without a match too, so that index i means the same item in all three
        // lists.
        OffsetsX.push_back(TLongInt { dx });
        OffsetsY.push_back(TLongInt { dy });
    }
}

int32_t TDragNotes::OffsetX(int i) const
{
    if (i < 0 || i >= static_cast<int>(OffsetsX.size()))
        return -1;
    return OffsetsX[static_cast<size_t>(i)].Value;
}

int32_t TDragNotes::OffsetY(int i) const
{
    if (i < 0 || i >= static_cast<int>(OffsetsY.size()))
        return -1;
    return OffsetsY[static_cast<size_t>(i)].Value;
}
