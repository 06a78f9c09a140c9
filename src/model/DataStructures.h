#pragma once

#include "model/NoteText.h"

#include <cstdint>
#include <string>

class TNoteItem;
class TSheetItem;
class TRelationItem;
class TPoolItem;
class TNavNode;

/** A Windows colour value, 0x00BBGGRR. */
using TColor = int32_t;

/**
 * The saved records of each item kind, field for field in file order, with their defaults.
 * Every item is created from a copy of its kind's default record. Strings hold the Windows-1252
 * bytes of the files; Text and Description are complete RTF documents.
 */

struct TNote
{
    int32_t FileIndex = -1;
    std::string Caption = "New Note";
    std::string PictureFile;
    std::string LogoFile;
    int32_t Kind = -1; // 0: aggregation note standing for Sheet
    int32_t Width = 80;
    int32_t Height = 50;
    TColor Color = 65535; // yellow
    int32_t Spare1 = 16;
    int32_t LogoCell = 0; // 0..8 in a 3 x 3 grid
    uint8_t Spare2 = 1;
    int32_t Spare3 = 10;
    TNoteText Text;
    int32_t SheetIndex = 1;
    TSheetItem *Sheet = nullptr;

    friend bool operator==(const TNote &, const TNote &) = default;
};

struct TSheet
{
    int32_t FileIndex = -1;
    std::string Caption = "New Sheet";
    TColor Color = 16777215; // white
    int32_t Width = 9999;
    int32_t Height = 9999;
    int32_t Zoom = 80;
    int32_t Spare1 = 10;
    int32_t Spare2 = 1;
    std::string Description;

    friend bool operator==(const TSheet &, const TSheet &) = default;
};

struct TPosition
{
    int32_t FileIndex = -1;
    int32_t NoteIndex = -1;
    TNoteItem *Note = nullptr;
    int32_t SheetIndex = -1;
    TSheetItem *Sheet = nullptr;
    int32_t X = -1;
    int32_t Y = -1;

    friend bool operator==(const TPosition &, const TPosition &) = default;
};

struct TLink
{
    int32_t FileIndex = -1;
    int32_t SheetIndex = -1;
    TSheetItem *Sheet = nullptr;
    int32_t FromIndex = -1;
    TNoteItem *FromNote = nullptr;
    int32_t ToIndex = -1;
    TNoteItem *ToNote = nullptr;
    int32_t RelationIndex = -1;
    TRelationItem *Relation = nullptr;
    int32_t Handle1X = 50; // near the to-note, from its centre
    int32_t Handle1Y = 50;
    int32_t Handle2X = 50; // near the from-note, from its centre
    int32_t Handle2Y = 50;
    uint8_t ArrowStyle = 2;
    int32_t LineWidth = 1;
    TColor LineColor = 0;
    int32_t LineStyle = 1; // 0: curved through the handles, 1: nearly straight
    int32_t Spare1 = 1;

    friend bool operator==(const TLink &, const TLink &) = default;
};

struct TRelation
{
    int32_t FileIndex = -1;
    std::string Caption = "New Relation";
    int32_t Spare1 = -1;

    friend bool operator==(const TRelation &, const TRelation &) = default;
};

struct TAttachment
{
    int32_t FileIndex = -1;
    int32_t NoteIndex = -1;
    TNoteItem *Note = nullptr;
    std::string Caption = "New Attachment";
    std::string Target; // a file path (kind 0) or a web address (kind 1)
    std::string Description;
    uint8_t AttachKind = 0;

    friend bool operator==(const TAttachment &, const TAttachment &) = default;
};

/** Ties one navigator tree node to the item it shows. Never saved. */
struct TTreeNode
{
    int32_t Index1 = -1;
    int32_t Index2 = -1;
    TPoolItem *Item = nullptr; // a sheet, note, attachment or position
    TNavNode *Node = nullptr;
};

inline const TNote DefaultNote {};
inline const TSheet DefaultSheet {};
inline const TPosition DefaultPosition {};
inline const TLink DefaultLink {};
inline const TRelation DefaultRelation {};
inline const TAttachment DefaultAttachment {};
inline const TTreeNode DefaultTreeNode {};

/**
 * A node of the navigator tree as the model sees it. The navigator implements it; the model
 * renames nodes, marks placed notes and deletes nodes through it.
 */
class TNavNode
{
public:
    virtual ~TNavNode() = default;
    virtual void SetText(const std::string &text) = 0;
    virtual void SetImageIndex(int imageIndex, int selectedIndex) = 0;
    /** Removes the node from its tree. */
    virtual void DeleteNode() = 0;
};
