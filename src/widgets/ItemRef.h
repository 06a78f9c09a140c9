#pragma once

class TContainer;
class TPoolItemList;
class TSheetPool;
class TNotePool;
class TAttachPool;
class TPoolItem;
class TSheetItem;
class TNoteItem;
class TAttachItem;

/**
 * What a navigator node or a property window shows: the project, one of its three item lists, or
 * one sheet, note or attachment. A plain reference; nothing is owned.
 */
struct TItemRef
{
    enum class Kind
    {
        None,
        Project,
        SheetPool,
        NotePool,
        AttachPool,
        Sheet,
        Note,
        Attachment
    };

    Kind kind = Kind::None;
    void *ptr = nullptr;

    TItemRef() = default;
    TItemRef(TContainer *project)
        : kind(project ? Kind::Project : Kind::None)
        , ptr(project)
    { }
    TItemRef(TSheetPool *pool)
        : kind(pool ? Kind::SheetPool : Kind::None)
        , ptr(pool)
    { }
    TItemRef(TNotePool *pool)
        : kind(pool ? Kind::NotePool : Kind::None)
        , ptr(pool)
    { }
    TItemRef(TAttachPool *pool)
        : kind(pool ? Kind::AttachPool : Kind::None)
        , ptr(pool)
    { }
    TItemRef(TSheetItem *sheet)
        : kind(sheet ? Kind::Sheet : Kind::None)
        , ptr(sheet)
    { }
    TItemRef(TNoteItem *note)
        : kind(note ? Kind::Note : Kind::None)
        , ptr(note)
    { }
    TItemRef(TAttachItem *attachment)
        : kind(attachment ? Kind::Attachment : Kind::None)
        , ptr(attachment)
    { }
    /** A sheet, note or attachment by its class; anything else gives None. */
    static TItemRef FromItem(TPoolItem *item);

    bool IsNone() const { return kind == Kind::None; }
    bool IsPool() const
    {
        return kind == Kind::SheetPool || kind == Kind::NotePool || kind == Kind::AttachPool;
    }
    /** A sheet, a note or an attachment. */
    bool IsItem() const
    {
        return kind == Kind::Sheet || kind == Kind::Note || kind == Kind::Attachment;
    }

    TContainer *Project() const { return As<TContainer>(Kind::Project); }
    TSheetPool *SheetPool() const { return As<TSheetPool>(Kind::SheetPool); }
    TNotePool *NotePool() const { return As<TNotePool>(Kind::NotePool); }
    TAttachPool *AttachPool() const { return As<TAttachPool>(Kind::AttachPool); }
    TSheetItem *Sheet() const { return As<TSheetItem>(Kind::Sheet); }
    TNoteItem *Note() const { return As<TNoteItem>(Kind::Note); }
    TAttachItem *Attachment() const { return As<TAttachItem>(Kind::Attachment); }
    /** The sheet, note or attachment as an item, else nullptr. */
    TPoolItem *Item() const;

    bool operator==(const TItemRef &other) const { return kind == other.kind && ptr == other.ptr; }

private:
    template <class T> T *As(Kind k) const { return kind == k ? static_cast<T *>(ptr) : nullptr; }
};
