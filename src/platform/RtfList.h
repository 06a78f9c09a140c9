#pragma once

#include <QString>
#include <QTextFormat>
#include <map>

class QTextBlock;
class QTextList;
class QTextListFormat;

/**
 * Lists as RTF keeps them: a list table gives each list (\lsN) up to nine levels (\ilvlN), each
 * with a number format and a level text whose characters 0..8 stand for the numbers of the
 * levels above and of itself ("\u0000.\u0001." reads "2.3."). The reader leaves these on the
 * QTextListFormat so that labels read as their authors saw them and the writer writes them back.
 */
namespace RtfList {
constexpr int Ls = QTextFormat::UserProperty + 0x5210; // int: the list, shared by its levels
constexpr int Level = QTextFormat::UserProperty + 0x5211; // int: 0..8
constexpr int Text = QTextFormat::UserProperty + 0x5212; // QString: the level text
constexpr int Nfc = QTextFormat::UserProperty + 0x5213; // int: RTF number format
constexpr int Start = QTextFormat::UserProperty + 0x5214; // int: first number
constexpr int Follow = QTextFormat::UserProperty + 0x5215; // int: 0 tab, 1 blank, 2 nothing

constexpr int kLevels = 9;
constexpr int kBulletNfc = 23;
constexpr int kNoNumberNfc = 255;

/** One level of a list definition. */
struct LevelDef
{
    int nfc = 0;
    int start = 1;
    QString text; // placeholders are the characters 0..8
    int follow = 0;
};

/** The level a list format describes: its own properties, or what its Qt style implies. */
LevelDef levelOf(const QTextListFormat &format);
/** The default of a level for lists made in the editor: bullets •◦▪ or numbers "1." by level. */
LevelDef defaultLevel(bool numbered, int level);
/** A list format showing the level, with the RTF properties set. */
QTextListFormat formatOf(const LevelDef &def, int ls, int level);
/** A number in an RTF number format (decimal, roman, letters, leading zero). */
QString formatNumber(int value, int nfc);
/** The character after a label: tab, blank or nothing. */
QString followText(int follow);

/**
 * Counts list items in document order as word processors do: an item continues its level's
 * count, restarts the levels below it and builds its label from the level text.
 */
class Numbering
{
public:
    /** The label of the next item of list ls at the level. */
    QString next(int ls, int level, const LevelDef &def);

private:
    struct Count
    {
        int value[kLevels] {};
        int nfc[kLevels] {};
        bool started[kLevels] {};
    };
    std::map<int, Count> m_lists;
};

/**
 * An item's label and the character after it as plain text gives it: numbers as the level text
 * says, bullets as the plain bullet of their level (•, ◦, ▪ and again), whatever picture or
 * symbol character the list shows.
 */
QString plainLabel(Numbering &numbering, int ls, int level, const LevelDef &def);

/**
 * The character format a list item's marker is drawn in (the block's own): that of the item's
 * first text, no link; the block's present one when the item holds no text.
 */
QTextCharFormat markerFormat(const QTextBlock &block);

/** The list key of a block's list: its Ls, or a key of the list object alone. */
int keyOf(const QTextList *list);
} // namespace RtfList
