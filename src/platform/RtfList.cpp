/*
 * Carries list levels between three shapes: the RTF LevelDef, the properties and style of a
 * QTextListFormat, and the label text a reader sees. formatOf() stores a LevelDef in a format and
 * levelOf() gets it back, going by the Qt style when no RTF level text is stored. Numbering keeps
 * its counts per list, so labels come out right only when next() is called once per item in
 * document order.
 */
#include "platform/RtfList.h"

#include <QTextBlock>
#include <QTextList>
#include <QTextListFormat>

#include <algorithm>

namespace RtfList {

namespace {

QString roman(int value)
{
    static const std::pair<int, const char *> parts[] = { { 1000, "m" }, { 900, "cm" },
        { 500, "d" }, { 400, "cd" }, { 100, "c" }, { 90, "xc" }, { 50, "l" }, { 40, "xl" },
        { 10, "x" }, { 9, "ix" }, { 5, "v" }, { 4, "iv" }, { 1, "i" } };
    QString out;
    // Held within 1..3999, the range these symbols can write, so 0 reads as "i". Parts are taken
    // largest first: 14 gives "x", leaves 4, then gives "iv".
    value = std::clamp(value, 1, 3999);
    for (const auto &[n, s] : parts) {
        while (value >= n) {
            out += QLatin1String(s);
            value -= n;
        }
    }
    return out;
}

QString letters(int value)
{
    // a..z, then aa..zz, as word processors count.
    value = std::max(value, 1);
    // 27 gives "aa" and 28 gives "bb": the remainder picks the letter, the quotient how often it
    // stands.
    const QChar c(char16_t(u'a' + (value - 1) % 26));
    return QString((value - 1) / 26 + 1, c);
}

} // namespace

QString formatNumber(int value, int nfc)
{
    switch (nfc) {
    case 1:
        return roman(value).toUpper();
    case 2:
        return roman(value);
    case 3:
        return letters(value).toUpper();
    case 4:
        return letters(value);
    case 22:
        return value < 10 ? QStringLiteral("0") + QString::number(value) : QString::number(value);
    case kBulletNfc:
    case kNoNumberNfc:
        // A bullet's level text carries its symbol itself, so a placeholder in it yields nothing.
        return {};
    default:
        return QString::number(value);
    }
}

QString followText(int follow)
{
    return follow == 1 ? QStringLiteral(" ") : follow == 2 ? QString() : QStringLiteral("\t");
}

LevelDef defaultLevel(bool numbered, int level)
{
    LevelDef def;
    if (numbered) {
        // Repeats every three levels, decimal, letters, roman, so level 4 counts in letters again.
        static const int nfcs[] = { 0, 4, 2 };
        def.nfc = nfcs[level % 3];
        def.text = QString(QChar(char16_t(level))) + QLatin1Char('.');
    } else {
        static const char16_t bullets[] = { 0x2022, 0x25E6, 0x25AA };
        def.nfc = kBulletNfc;
        def.text = QString(QChar(bullets[level % 3]));
    }
    return def;
}

LevelDef levelOf(const QTextListFormat &format)
{
    // Qt counts indents from 1, RTF levels from 0.
    const int level = std::clamp(format.indent() - 1, 0, kLevels - 1);
    if (format.hasProperty(Text)) {
        LevelDef def;
        def.nfc = format.intProperty(Nfc);
        def.start = format.hasProperty(Start) ? format.intProperty(Start) : 1;
        def.text = format.stringProperty(Text);
        def.follow = format.intProperty(Follow);
        return def;
    }
    LevelDef def;
    const QString own = QString(QChar(char16_t(level)));
    switch (format.style()) {
    case QTextListFormat::ListDisc:
        return defaultLevel(false, 0);
    case QTextListFormat::ListCircle:
        return defaultLevel(false, 1);
    case QTextListFormat::ListSquare:
        return defaultLevel(false, 2);
    case QTextListFormat::ListLowerAlpha:
        def.nfc = 4;
        break;
    case QTextListFormat::ListUpperAlpha:
        def.nfc = 3;
        break;
    case QTextListFormat::ListLowerRoman:
        def.nfc = 2;
        break;
    case QTextListFormat::ListUpperRoman:
        def.nfc = 1;
        break;
    default:
        def.nfc = 0;
        break;
    }
    // Rebuilds the level text from the pieces Qt keeps: prefix "(" and suffix ")" give the level's
    // placeholder in brackets.
    def.text = format.numberPrefix() + own + format.numberSuffix();
    return def;
}

QTextListFormat formatOf(const LevelDef &def, int ls, int level)
{
    QTextListFormat f;
    f.setIndent(level + 1);
    f.setProperty(Ls, ls);
    f.setProperty(Level, level);
    f.setProperty(Text, def.text);
    f.setProperty(Nfc, def.nfc);
    f.setProperty(Start, def.start);
    f.setProperty(Follow, def.follow);
    if (def.nfc == kBulletNfc || def.nfc == kNoNumberNfc) {
        const QString t = def.text;
        // A bullet not recognised here shows as a disc; its true text stays in the Text property,
        // where levelOf() finds it.
        f.setStyle(t.contains(QChar(0x25E6)) || t.contains(QLatin1Char('o'))
                ? QTextListFormat::ListCircle
                : t.contains(QChar(0x25AA)) || t.contains(QChar(0x25A0))
                ? QTextListFormat::ListSquare
                : QTextListFormat::ListDisc);
        return f;
    }
    switch (def.nfc) {
    case 1:
        f.setStyle(QTextListFormat::ListUpperRoman);
        break;
    case 2:
        f.setStyle(QTextListFormat::ListLowerRoman);
        break;
    case 3:
        f.setStyle(QTextListFormat::ListUpperAlpha);
        break;
    case 4:
        f.setStyle(QTextListFormat::ListLowerAlpha);
        break;
    default:
        f.setStyle(QTextListFormat::ListDecimal);
        break;
    }
    // Qt shows one number with text around it: the text around this level's own number.
    const qsizetype own = def.text.indexOf(QChar(char16_t(level)));
    if (own >= 0) {
        QString prefix = def.text.left(own);
        // Qt's prefix is fixed text, so placeholders for other levels are taken out of it.
        prefix.removeIf([](QChar c) { return c.unicode() < kLevels; });
        f.setNumberPrefix(prefix);
        f.setNumberSuffix(def.text.mid(own + 1));
    }
    return f;
}

QString Numbering::next(int ls, int level, const LevelDef &def)
{
    level = std::clamp(level, 0, kLevels - 1);
    Count &c = m_lists[ls];
    // With texts that read "1." and "1.1", items at levels 0, 1, 1, 0, 1 become 1., 1.1, 1.2, 2.,
    // 2.1, as the second item of level 0 cleared started[1].
    c.value[level] = c.started[level] ? c.value[level] + 1 : def.start;
    c.started[level] = true;
    c.nfc[level] = def.nfc;
    for (int l = level + 1; l < kLevels; ++l)
        c.started[l] = false;
    QString label;
    for (const QChar ch : def.text) {
        const int k = ch.unicode();
        if (k < kLevels) {
            // A level above that has had no item yet counts as 1.
            const int value = c.started[k] || k == level ? c.value[k] : 1;
            label += formatNumber(value, k == level ? def.nfc : c.nfc[k]);
        } else {
            label += ch;
        }
    }
    return label;
}

QString plainLabel(Numbering &numbering, int ls, int level, const LevelDef &def)
{
    // Called for bullets too, since they also restart the levels below them.
    QString label = numbering.next(ls, level, def);
    if (def.nfc == kBulletNfc && !label.isEmpty())
        label = defaultLevel(false, level).text;
    return label + followText(def.follow);
}

QTextCharFormat markerFormat(const QTextBlock &block)
{
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        QTextCharFormat f = it.fragment().charFormat();
        if (f.isImageFormat())
            continue;
        // The marker is no link and belongs to no object, so the copied format must lose these.
        for (const int p : { QTextFormat::IsAnchor, QTextFormat::AnchorHref,
                 QTextFormat::AnchorName, QTextFormat::ObjectIndex })
            f.clearProperty(p);
        return f;
    }
    return block.charFormat();
}

int keyOf(const QTextList *list)
{
    const QTextListFormat f = list->format();
    if (f.hasProperty(Ls))
        return f.intProperty(Ls);
    // Negative, so it cannot meet a positive \ls number: object 0 gives -1, object 1 gives -2.
    return -1 - list->objectIndex();
}

} // namespace RtfList
