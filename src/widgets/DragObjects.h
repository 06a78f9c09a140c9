#pragma once

#include "model/PoolItem.h"

#include <QMimeData>
#include <QString>
#include <vector>

class QObject;
class TSheetItem;

/**
 * What a drag between the program's windows carries. The object travels inside Qt's drag and drop
 * as the QMimeData itself, so a target inspects its class to decide whether it accepts the drag
 * and reads the live items out of it; nothing is serialised and nothing leaves the process.
 */
class TDragObject : public QMimeData
{
    Q_OBJECT

public:
    /** The format every drag object announces, so targets can tell it from foreign drags. */
    static const QString MimeType;

    TDragObject();

    /** The drag object carried by mime data, or nullptr for a drag from elsewhere. */
    template <class T> static const T *From(const QMimeData *data)
    {
        return dynamic_cast<const T *>(data);
    }
};

/** Asks the target to make a new note at the drop point. */
class TDragNewNote : public TDragObject
{
    Q_OBJECT
};

/** An ordered list of notes, sheets or attachments (never mixed) and the window they came from. */
class TMultiDragObject : public TDragObject
{
    Q_OBJECT

public:
    explicit TMultiDragObject(QObject *sourceForm);

    /** The window that started the drag; not owned. */
    QObject *SourceForm = nullptr;

    int Count() const { return static_cast<int>(m_items.size()); }
    /** The item at i, or nullptr when i is outside the list. */
    TPoolItem *Item(int i) const;
    /** Inserts at i when 0 <= i <= Count; otherwise does nothing. */
    void Insert(int i, TPoolItem *item);
    virtual void Add(TPoolItem *item);
    /** Empties the list, then adds every entry in order. */
    virtual void Assign(const std::vector<TPoolItem *> &list);
    const std::vector<TPoolItem *> &Items() const { return m_items; }

private:
    std::vector<TPoolItem *> m_items;
};

/**
 * Notes; when dragged from a sheet window also where each note lay relative to the grab point, so
 * that a group keeps its arrangement when dropped.
 */
class TDragNotes : public TMultiDragObject
{
    Q_OBJECT

public:
    explicit TDragNotes(QObject *sourceForm);

    /**
     * One offset pair per note, in item order: the note's first position on the sheet minus
     * (x, y), or (0, 0) for a note without a position there.
     */
    void ComputeOffsets(const TSheetItem *sheet, int32_t x, int32_t y);
    /** The offset of note i, or -1 when none was computed for it. */
    int32_t OffsetX(int i) const;
    int32_t OffsetY(int i) const;

    std::vector<TLongInt> OffsetsX;
    std::vector<TLongInt> OffsetsY;
};

class TDragSheets : public TMultiDragObject
{
    Q_OBJECT

public:
    using TMultiDragObject::TMultiDragObject;
};

class TDragAttach : public TMultiDragObject
{
    Q_OBJECT

public:
    using TMultiDragObject::TMultiDragObject;
};
