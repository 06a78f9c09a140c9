#pragma once

#include <cstddef>
#include <type_traits>
#include <variant>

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
 * one sheet, note or attachment. A plain reference; nothing is owned. A null pointer makes an
 * empty reference, so a lookup that found nothing needs no special case.
 */
class TItemRef
{
public:
    /** What the reference points at; the order is that of the alternatives in Target. */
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

    using Target = std::variant<std::monostate, TContainer *, TSheetPool *, TNotePool *,
        TAttachPool *, TSheetItem *, TNoteItem *, TAttachItem *>;

    TItemRef() = default;
    /** Any of the pointer types in Target; nullptr gives None. */
    template <class T>
    requires std::is_constructible_v<Target, T *> TItemRef(T *target)
    {
        if (target)
            m_target = target;
    }
    /** A sheet, note or attachment by its class; anything else gives None. */
    static TItemRef FromItem(TPoolItem *item);

    Kind kind() const { return static_cast<Kind>(m_target.index()); }

    bool IsNone() const { return kind() == Kind::None; }
    bool IsPool() const { return Is<TSheetPool>() || Is<TNotePool>() || Is<TAttachPool>(); }
    /** A sheet, a note or an attachment. */
    bool IsItem() const { return Item() != nullptr; }

    template <class T> bool Is() const { return std::holds_alternative<T *>(m_target); }
    /** The pointer when the reference holds a T, else nullptr. */
    template <class T> T *As() const
    {
        auto *p = std::get_if<T *>(&m_target);
        return p ? *p : nullptr;
    }

    TContainer *Project() const { return As<TContainer>(); }
    TSheetPool *SheetPool() const { return As<TSheetPool>(); }
    TNotePool *NotePool() const { return As<TNotePool>(); }
    TAttachPool *AttachPool() const { return As<TAttachPool>(); }
    TSheetItem *Sheet() const { return As<TSheetItem>(); }
    TNoteItem *Note() const { return As<TNoteItem>(); }
    TAttachItem *Attachment() const { return As<TAttachItem>(); }
    /** The sheet, note or attachment as an item, else nullptr. */
    TPoolItem *Item() const;

    bool operator==(const TItemRef &other) const = default;

private:
    Target m_target;
};

static_assert(std::variant_size_v<
                  TItemRef::Target> == static_cast<std::size_t>(TItemRef::Kind::Attachment) + 1);
