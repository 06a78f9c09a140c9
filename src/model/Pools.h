#pragma once

#include "model/AttachItem.h"
#include "model/DataStructures.h"
#include "model/LinkItem.h"
#include "model/NoteItem.h"
#include "model/PoolItemList.h"
#include "model/PosItem.h"
#include "model/RelationItem.h"
#include "model/SheetItem.h"
#include "model/TreeNodeItem.h"

#include <string>

/**
 * The numbers of items each saved pool held before an import began. Every index read from the
 * imported files is shifted by the count of the pool it refers to.
 */
struct TImportBase
{
    int32_t NoteBase = 0;
    int32_t SheetBase = 0;
    int32_t RelationBase = 0;
    int32_t PositionBase = 0;
    int32_t AttachmentBase = 0;
    int32_t LinkBase = 0;
};

/** A pool holds every item of one kind of one project and reads and writes its data file. */
class TPool : public TPoolItemList
{
public:
    virtual void LoadFromFile(const std::string &path) = 0;
    virtual void SaveToFile(const std::string &path) = 0;
};

/** Item access typed to the pool's item class. */
template <class T> class TPoolOf : public TPool
{
public:
    T *Item(int32_t i) const { return static_cast<T *>(TPoolItemList::Item(i)); }
    T *AllItem(int32_t i) const { return static_cast<T *>(TPoolItemList::AllItem(i)); }
    T *ViewItem(int32_t i) const { return static_cast<T *>(TPoolItemList::ViewItem(i)); }
    template <class F> void ForEach(F &&f) const
    {
        ForEachItem([&f](TPoolItem *item) { f(static_cast<T *>(item)); });
    }
};

class TAttachPool;
class TLinkPool;
class TNoteTreePool;
class TPosPool;
class TRelationPool;
class TSheetPool;
class TAttachTreePool;
class TSheetTreePool;
class TPosTreePool;

/**
 * Reading a data file turns each record's index fields into references (an index that names no
 * item raises EIndexOutOfRange); each item gets Id := count of All and goes to All only.
 */

class TNotePool : public TPoolOf<TNoteItem>
{
public:
    TNoteItem *AddNote(const TNote &note);
    void LoadFromFile(const std::string &path) override;
    void SaveToFile(const std::string &path) override;
    void ImportFromFile(const std::string &path, const TImportBase &base);

    TAttachPool *AttachmentPool = nullptr;
    TPosPool *PositionPool = nullptr;
    TNoteTreePool *NoteTreePool = nullptr;
    TSheetPool *SheetPool = nullptr;
    TLinkPool *LinkPool = nullptr;

private:
    void ReadFile(const std::string &path, const TImportBase *base);
};

class TSheetPool : public TPoolOf<TSheetItem>
{
public:
    TSheetItem *AddSheet(const TSheet &sheet);
    void LoadFromFile(const std::string &path) override;
    void SaveToFile(const std::string &path) override;
    void ImportFromFile(const std::string &path, const TImportBase &base);

    TPosPool *PositionPool = nullptr;
    TLinkPool *LinkPool = nullptr;
    TSheetTreePool *SheetTreePool = nullptr;

private:
    void ReadFile(const std::string &path, const TImportBase *base);
};

class TPosPool : public TPoolOf<TPosItem>
{
public:
    TPosItem *AddPosition(const TPosition &position);
    void LoadFromFile(const std::string &path) override;
    void SaveToFile(const std::string &path) override;
    void ImportFromFile(const std::string &path, const TImportBase &base);

    TNotePool *NotePool = nullptr;
    TSheetPool *SheetPool = nullptr;
    TPosTreePool *PositionTreePool = nullptr;

private:
    void ReadFile(const std::string &path, const TImportBase *base);
};

class TLinkPool : public TPoolOf<TLinkItem>
{
public:
    TLinkItem *AddLink(const TLink &link);
    void LoadFromFile(const std::string &path) override;
    void SaveToFile(const std::string &path) override;
    void ImportFromFile(const std::string &path, const TImportBase &base);

    TNotePool *NotePool = nullptr;
    TSheetPool *SheetPool = nullptr;
    TRelationPool *RelationPool = nullptr;

private:
    void ReadFile(const std::string &path, const TImportBase *base);
};

class TRelationPool : public TPoolOf<TRelationItem>
{
public:
    TRelationItem *AddRelation(const TRelation &relation);
    void LoadFromFile(const std::string &path) override;
    void SaveToFile(const std::string &path) override;
    void ImportFromFile(const std::string &path, const TImportBase &base);

    TLinkPool *LinkPool = nullptr;

private:
    void ReadFile(const std::string &path, const TImportBase *base);
};

class TAttachPool : public TPoolOf<TAttachItem>
{
public:
    TAttachItem *AddAttachment(const TAttachment &attachment);
    void LoadFromFile(const std::string &path) override;
    void SaveToFile(const std::string &path) override;
    void ImportFromFile(const std::string &path, const TImportBase &base);

    TNotePool *NotePool = nullptr;
    TAttachTreePool *AttachmentTreePool = nullptr;

private:
    void ReadFile(const std::string &path, const TImportBase *base);
};

/** Navigator node records; never saved. */
class TTreeNodePool : public TPoolOf<TTreeNodeItem>
{
public:
    /** Registers the node with the shown item's TreeNodes, chosen by the item's class. */
    TTreeNodeItem *AddNode(const TTreeNode &node);
    void LoadFromFile(const std::string &) override { }
    void SaveToFile(const std::string &) override { }
};

class TAttachTreePool : public TTreeNodePool
{
public:
    TAttachPool *ItemPool = nullptr;
};

class TNoteTreePool : public TTreeNodePool
{
public:
    TNotePool *ItemPool = nullptr;
};

class TSheetTreePool : public TTreeNodePool
{
public:
    TSheetPool *ItemPool = nullptr;
};

class TPosTreePool : public TTreeNodePool
{
public:
    TPosPool *ItemPool = nullptr;
};
