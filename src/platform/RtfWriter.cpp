/*
 * Turns a QTextDocument into RTF bytes held in a std::string. The body is written first, walking
 * frames, tables, blocks and fragments into one buffer, and that walk fills the font and colour
 * tables as it meets new families and colours. Only then is the header put together, since it must
 * list what the body refers to by number. Lists are the exception: they are numbered in a pass
 * before the walk, so that each item can name its list. A shared flag records whether the last
 * control word still needs a space before text.
 */
#include "platform/RtfWriter.h"

#include "platform/CodePage.h"
#include "platform/RtfList.h"
#include "platform/RtfReader.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <cmath>
#include <map>
#include <vector>

namespace {

// Shared out evenly among columns without a width of their own, and the base for percentage
// widths.
constexpr int kDefaultTableWidth = 9000; // twips: a page of text width

// Pixels are taken at 96 to the inch and an inch has 1440 twips, so one pixel is 15 twips: 100
// pixels give 1500.
int twips(qreal pixels)
{
    return static_cast<int>(std::lround(pixels * 15.0));
}

/** A border's width in twips: a one-pixel hairline is the usual 10. */
int borderTwips(qreal pixels)
{
    // Only a width of exactly one pixel gets the hairline value; 2 pixels give 30, and any
    // positive width gives at least 1, so a thin border does not vanish by rounding.
    return pixels <= 0 ? 0 : pixels == 1 ? 10 : std::max(1, twips(pixels));
}

// Holds the state of a single write. The buffer, tables and list numbers only grow, so one object
// serves one call of run(). It keeps a reference to the document, which must outlive it.
class Writer
{
public:
    explicit Writer(const QTextDocument &doc)
        : m_doc(doc)
    {
        m_defaultFamily = doc.defaultFont().family();
        if (m_defaultFamily.isEmpty())
            m_defaultFamily = QStringLiteral("Arial");
        m_defaultSize = doc.defaultFont().pointSizeF();
        if (m_defaultSize <= 0)
            m_defaultSize = 12;
        // Registering the default family before anything else gives it index 0, which the header's
        // \deff0 relies on.
        fontIndex(m_defaultFamily);
    }

    std::string run();

private:
    void writeFrame(const QTextFrame *frame);
    void writeTable(const QTextTable *table);
    void writeNestedTable(const QTextTable *table);
    void writeCellContent(const QTextTableCell &cell);
    void writeParagraphProps(const QTextBlock &block, bool inTable);
    void writeBlockContent(const QTextBlock &block);
    void writeFragmentText(const QString &text);
    void writeCharProps(const QTextCharFormat &format);
    void writeImage(const QTextImageFormat &format);
    void writeText(const QString &text, std::string &out);
    void writeEscaped(QChar c, std::string &out);
    void word(const char *w) { m_body += w; }
    void word(const char *w, int value)
    {
        // The number follows the word directly. Nothing ends it here, so text or digits added next
        // need a delimiter first.
        m_body += w;
        m_body += std::to_string(value);
    }
    void collectLists();
    void writeListTables(std::string &out);
    int fontIndex(const QString &family);
    int colourIndex(const QColor &colour);

    const QTextDocument &m_doc;
    std::string m_body;
    QString m_defaultFamily;
    qreal m_defaultSize = 12;
    // The position in this vector is the \f number used in the body, so entries must not be
    // reordered or removed once handed out.
    std::vector<QString> m_fonts;
    QHash<QString, int> m_fontIndex;
    // RGB without alpha. The \cf number is the position plus one, because entry 0 of the written
    // table is the automatic colour.
    std::vector<QRgb> m_colours;
    QHash<QRgb, int> m_colourIndex;
    bool m_needSpace = false; // the last control word needs a delimiter before text
    int m_nested = 0; // depth of tables inside table cells
    // Lists by their key (RtfList::keyOf): the \ls number written and the levels seen.
    struct ListOut
    {
        int ls = 0;
        std::map<int, RtfList::LevelDef> levels;
    };
    // Filled by collectLists() before the body is written; the ls numbers run from 1 without gaps,
    // which writeListTables() uses to index by them.
    std::map<int, ListOut> m_lists;
    RtfList::Numbering m_numbering;
};

// Maps a list's indent, which counts from 1, to an RTF level, which counts from 0: indent 3 is
// level 2. Indents out of range are clamped to the first or last level.
int listLevel(const QTextList *list)
{
    return std::clamp(list->format().indent() - 1, 0, RtfList::kLevels - 1);
}

// Visits the blocks in document order, so lists are numbered by first appearance. It must run
// before writeFrame(), which looks up the \ls numbers given here.
void Writer::collectLists()
{
    int next = 1;
    for (QTextBlock b = m_doc.begin(); b.isValid(); b = b.next()) {
        const QTextList *list = b.textList();
        if (!list)
            continue;
        ListOut &out = m_lists[RtfList::keyOf(list)];
        // Numbers start at 1, so 0 marks an entry that the lookup above has just created.
        if (out.ls == 0)
            out.ls = next++;
        // Several QTextLists can share a key and a level; the first one met defines the level and
        // later ones leave it as it is.
        out.levels.try_emplace(listLevel(list), RtfList::levelOf(list->format()));
    }
}

// Writes the list table and then the override table that ties each \ls number to a list. Both use
// the same number for a list, so \ls3 leads to \listid3. A document without lists gets neither
// table.
void Writer::writeListTables(std::string &out)
{
    if (m_lists.empty())
        return;
    // The map is ordered by key, but the tables are written in order of \ls. Since the numbers are
    // 1 to n, every slot gets exactly one list.
    std::vector<const ListOut *> byLs(m_lists.size());
    for (const auto &[key, list] : m_lists)
        byLs[static_cast<size_t>(list.ls - 1)] = &list;
    out += "{\\*\\listtable";
    for (const ListOut *list : byLs) {
        // The lowest level in use decides whether the levels the document does not use are filled
        // in as numbers or as bullets. The map is not empty, because collectLists() adds a level
        // whenever it adds a list.
        const bool numbered = list->levels.begin()->second.nfc != RtfList::kBulletNfc;
        out += "{\\list\\listtemplateid" + std::to_string(list->ls) + "\\listhybrid";
        for (int l = 0; l < RtfList::kLevels; ++l) {
            const auto it = list->levels.find(l);
            const RtfList::LevelDef def
                = it != list->levels.end() ? it->second : RtfList::defaultLevel(numbered, l);
            out += "{\\listlevel\\levelnfc" + std::to_string(def.nfc) + "\\levelnfcn"
                + std::to_string(def.nfc) + "\\leveljc0\\leveljcn0\\levelfollow"
                + std::to_string(def.follow) + "\\levelstartat" + std::to_string(def.start);
            static const char hex[] = "0123456789abcdef";
            auto byte = [&](int b) {
                out += "\\'";
                out += hex[(b >> 4) & 15];
                out += hex[b & 15];
            };
            out += "{\\leveltext";
            // The level text starts with its length as one hex byte, hence the cap at 255 here and
            // in the loop below.
            byte(static_cast<int>(std::min<qsizetype>(def.text.size(), 255)));
            std::string numbers;
            int position = 1;
            for (const QChar c : def.text.left(255)) {
                // Characters below kLevels are placeholders for a level's number, not text. Their
                // positions, counted from 1 after the length byte, go into \levelnumbers.
                // Placeholder 0 followed by a full stop gives \'02\'00. as the text and \'01 as
                // the numbers.
                if (c.unicode() < RtfList::kLevels) {
                    byte(c.unicode());
                    numbers += "\\'";
                    numbers += hex[(position >> 4) & 15];
                    numbers += hex[position & 15];
                } else {
                    writeEscaped(c, out);
                }
                ++position;
            }
            out += ";}{\\levelnumbers" + numbers + ";}";
            // Each level moves in by 360 twips with the label hanging 360 to the left: level 0 is
            // at 360, level 2 at 1080. writeParagraphProps() repeats this sum for the items and
            // must agree with it.
            out += "\\fi-360\\li" + std::to_string(360 * (l + 1)) + "\\lin"
                + std::to_string(360 * (l + 1)) + '}';
        }
        out += "\\listid" + std::to_string(list->ls) + '}';
    }
    out += "}{\\*\\listoverridetable";
    for (const ListOut *list : byLs) {
        out += "{\\listoverride\\listid" + std::to_string(list->ls) + "\\listoverridecount0\\ls"
            + std::to_string(list->ls) + '}';
    }
    out += '}';
}

// Returns the family's \f number, adding the family on first use. Calls made after run() has
// written the font table would yield numbers that the table lacks.
int Writer::fontIndex(const QString &family)
{
    const auto it = m_fontIndex.constFind(family);
    if (it != m_fontIndex.constEnd())
        return *it;
    const int index = static_cast<int>(m_fonts.size());
    m_fonts.push_back(family);
    m_fontIndex.insert(family, index);
    return index;
}

int Writer::colourIndex(const QColor &colour)
{
    // Alpha is dropped, so colours that differ only in transparency share one entry.
    const QRgb rgb = colour.rgb() & 0xffffff;
    const auto it = m_colourIndex.constFind(rgb);
    if (it != m_colourIndex.constEnd())
        return *it;
    m_colours.push_back(rgb);
    const int index = static_cast<int>(m_colours.size()); // entry 0 is "automatic"
    m_colourIndex.insert(rgb, index);
    return index;
}

void Writer::writeEscaped(QChar c, std::string &out)
{
    const char16_t u = c.unicode();
    if (u >= 0x20 && u < 0x7f) {
        if (u == '\\' || u == '{' || u == '}')
            out += '\\';
        out += static_cast<char>(u);
        return;
    }
    switch (u) {
    case u'\t':
        // The trailing space ends the control word and is not text; the symbols below, such as \~,
        // end by themselves and take none.
        out += "\\tab ";
        return;
    case 0x2028:
        out += "\\line ";
        return;
    case 0x00A0:
        out += "\\~";
        return;
    case 0x00AD:
        out += "\\-";
        return;
    case 0x2011:
        out += "\\_";
        return;
    default:
        break;
    }
    if (u < 0x20 || u == 0xFFFC)
        return; // control characters have no place in the text
    const unsigned char b = CodePage::encodeChar(u);
    // A byte in the upper half can be written in the code page the header declares: 0xE9 becomes
    // \'e9. Any lower result falls through to the Unicode escape.
    if (b >= 0x80) {
        static const char hex[] = "0123456789abcdef";
        out += "\\'";
        out += hex[b >> 4];
        out += hex[b & 15];
        return;
    }
    out += "\\u";
    out += std::to_string(static_cast<int16_t>(u));
    out += '?';
}

void Writer::writeText(const QString &text, std::string &out)
{
    for (const QChar c : text)
        writeEscaped(c, out);
}

void Writer::writeFragmentText(const QString &text)
{
    // Without the space, text starting with a letter or digit would become part of the control
    // word: \b before "old" would read as \bold. Readers consume the one space.
    if (m_needSpace) {
        m_body += ' ';
        m_needSpace = false;
    }
    writeText(text, m_body);
}

// Writes only the properties that are set, with no words to turn others off. The caller must
// therefore open a group first and close it after the text, or bold and the like would run on into
// what follows.
void Writer::writeCharProps(const QTextCharFormat &f)
{
    QString family;
    const QStringList families = f.property(QTextFormat::FontFamilies).toStringList();
    if (!families.isEmpty())
        family = families.first();
    if (family.isEmpty())
        family = f.stringProperty(QTextFormat::FontFamily);
    if (family.isEmpty())
        family = m_defaultFamily;
    word("\\f", fontIndex(family));
    qreal size = m_defaultSize;
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
        size = f.fontPointSize();
    else if (f.hasProperty(QTextFormat::FontPixelSize)
        && f.intProperty(QTextFormat::FontPixelSize) > 0)
        size = f.intProperty(QTextFormat::FontPixelSize) * 0.75;
    // \fs counts half points: 10.5 points give 21. A pixel size was turned into points above at
    // 0.75 each, so 16 pixels become 12 points and \fs24.
    word("\\fs", std::max(1, static_cast<int>(std::lround(size * 2))));
    if (f.fontWeight() > QFont::Medium)
        word("\\b");
    if (f.fontItalic())
        word("\\i");
    if (f.fontUnderline())
        word("\\ul");
    if (f.fontStrikeOut())
        word("\\strike");
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        word("\\super");
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        word("\\sub");
    // A format without a foreground brush writes no \cf, and so adds no colour to the table.
    if (f.foreground().style() != Qt::NoBrush)
        word("\\cf", colourIndex(f.foreground().color()));
    if (f.background().style() != Qt::NoBrush)
        word("\\highlight", colourIndex(f.background().color()));
    m_needSpace = true;
}

// Writes a picture as a hex \pict group. Bytes that the reader left on the format go out
// unchanged; otherwise the document's image resource is used, with PNG and JPEG data passed
// through and other images encoded as PNG. A picture that yields no data is left out.
void Writer::writeImage(const QTextImageFormat &format)
{
    QByteArray data = format.property(RtfImageProperty::Data).toByteArray();
    QString kind = format.stringProperty(RtfImageProperty::Kind);
    int picw = format.intProperty(RtfImageProperty::PicW);
    int pich = format.intProperty(RtfImageProperty::PicH);
    QSize natural;
    // The stored kind becomes a control word below, so only the kinds listed here are accepted;
    // any other falls back to the resource.
    const bool keep = !data.isEmpty()
        && (kind == QLatin1String("pngblip") || kind == QLatin1String("jpegblip")
            || kind.startsWith(QLatin1String("wmetafile")) || kind == QLatin1String("emfblip"));
    if (!keep) {
        const QVariant resource = m_doc.resource(QTextDocument::ImageResource, QUrl(format.name()));
        QImage image;
        data.clear();
        if (resource.userType() == QMetaType::QByteArray) {
            data = resource.toByteArray();
            if (data.startsWith("\x89PNG"))
                kind = QStringLiteral("pngblip");
            else if (data.startsWith("\xff\xd8"))
                kind = QStringLiteral("jpegblip");
            else
                image.loadFromData(data);
        } else if (resource.userType() == QMetaType::QImage) {
            image = resource.value<QImage>();
        } else if (resource.userType() == QMetaType::QPixmap) {
            image = resource.value<QPixmap>().toImage();
        }
        if (!image.isNull()) {
            data.clear();
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            kind = QStringLiteral("pngblip");
            natural = image.size();
        } else if (!data.isEmpty()) {
            // Encoded bytes passed through are decoded once, only to learn the size in pixels.
            QImage probe;
            probe.loadFromData(data);
            natural = probe.size();
        }
        if (data.isEmpty())
            return; // nothing we can write
        picw = natural.width();
        pich = natural.height();
    }
    // Metafile sizes are in hundredths of a millimetre, 2540 to the inch, while bitmap sizes are
    // in pixels. With no width on the format, a metafile of \picw2540 is therefore 96 pixels wide,
    // and a bitmap of 2540 stays 2540. Width and height fall back separately.
    const bool metafile = !kind.endsWith(QLatin1String("blip")) || kind == QLatin1String("emfblip");
    qreal w = format.width();
    qreal h = format.height();
    if (w <= 0)
        w = metafile ? picw * 96.0 / 2540.0 : picw;
    if (h <= 0)
        h = metafile ? pich * 96.0 / 2540.0 : pich;
    // The picture opens with a brace, which ends a pending control word by itself.
    if (m_needSpace)
        m_needSpace = false;
    m_body += "{\\pict\\";
    m_body += kind.toLatin1().constData();
    word("\\picw", std::max(1, picw));
    word("\\pich", std::max(1, pich));
    word("\\picwgoal", std::max(1, twips(w)));
    word("\\pichgoal", std::max(1, twips(h)));
    // Without this space the first hex digits could be taken as part of the \pichgoal number.
    m_body += ' ';
    static const char hex[] = "0123456789abcdef";
    const qsizetype start = static_cast<qsizetype>(m_body.size());
    // The buffer grows once by two digits per byte and is then filled in place. The pointer is
    // taken after the resize, which may move the storage.
    m_body.resize(m_body.size() + static_cast<size_t>(data.size()) * 2);
    char *out = m_body.data() + start;
    for (const char c : std::as_const(data)) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = hex[b >> 4];
        *out++ = hex[b & 15];
    }
    m_body += '}';
}

// Starts a paragraph with \pard, which clears the previous one's properties, so only values other
// than zero need writing. For a list item it also writes the label as text, which advances the
// shared numbering; paragraphs must therefore come in document order.
void Writer::writeParagraphProps(const QTextBlock &block, bool inTable)
{
    const QTextBlockFormat f = block.blockFormat();
    word("\\pard");
    if (inTable)
        word("\\intbl");
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        word("\\qc");
    else if (a & Qt::AlignJustify)
        word("\\qj");
    else if ((a & Qt::AlignRight) || ((a & Qt::AlignTrailing) && !(a & Qt::AlignLeft)))
        word("\\qr");
    const QTextList *list = block.textList();
    if (list) {
        // An item: the list's level gives the indents, as the list table says.
        const int level = listLevel(list);
        word("\\ls", m_lists[RtfList::keyOf(list)].ls);
        word("\\ilvl", level);
        // The block's left margin is added to the level's indent: level 1 with a margin of 10
        // pixels gives 720 + 150 = 870 twips. The \fi-360 here is why the block's own text indent
        // is skipped for items below.
        word("\\fi-360\\li", 360 * (level + 1) + twips(f.leftMargin()));
    } else if (const int v = twips(f.leftMargin() + f.indent() * m_doc.indentWidth())) {
        word("\\li", v);
    }
    if (const int v = twips(f.rightMargin()))
        word("\\ri", v);
    if (const int v = twips(f.textIndent()); v && !list)
        word("\\fi", v);
    if (const int v = twips(f.topMargin()))
        word("\\sb", v);
    if (const int v = twips(f.bottomMargin()))
        word("\\sa", v);
    m_needSpace = true;
    if (list) {
        // The label as readers without list tables show it.
        const RtfList::LevelDef def = RtfList::levelOf(list->format());
        // In the marker's character format, which readers give the marker.
        m_body += "{\\listtext";
        writeCharProps(block.charFormat());
        writeFragmentText(m_numbering.next(m_lists[RtfList::keyOf(list)].ls, listLevel(list), def)
            + RtfList::followText(def.follow));
        m_body += '}';
        // The closing brace has ended the last control word, so a space now would show up as text.
        m_needSpace = false;
    }
}

// Writes a block's fragments, each text run in a group of its own. Neighbouring fragments with the
// same target share one hyperlink field, so a link that is partly bold stays one link.
void Writer::writeBlockContent(const QTextBlock &block)
{
    QString openLink;
    bool linkOpen = false;
    auto closeLink = [&] {
        if (linkOpen) {
            // Closes the three groups left open at the start of the link: the inner result group,
            // \fldrslt and \field.
            m_body += "}}}";
            linkOpen = false;
            m_needSpace = false;
        }
    };
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const QTextCharFormat f = fragment.charFormat();
        const QString href = f.isAnchor() ? f.anchorHref() : QString();
        if (linkOpen && href != openLink)
            closeLink();
        if (!href.isEmpty() && !linkOpen) {
            m_body += "{\\field{\\*\\fldinst{HYPERLINK ";
            QString target = href;
            if (target.startsWith(QLatin1Char('#'))) {
                // A target within the document uses the field's \l switch, its backslash escaped
                // for RTF: #intro is written as \\l "intro".
                m_body += "\\\\l ";
                target.remove(0, 1);
            }
            m_body += '"';
            for (const QChar c : target) {
                // Two layers of escaping apply. The field instruction needs a backslash before a
                // quote or backslash, and RTF needs that backslash doubled; writeEscaped() then
                // adds the character itself with its own RTF escape.
                if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
                    m_body += "\\\\";
                writeEscaped(c, m_body);
            }
            m_body += "\"}}{\\fldrslt{";
            linkOpen = true;
            openLink = href;
            m_needSpace = false;
        }
        if (f.isImageFormat()) {
            const QString text = fragment.text();
            // Equal images side by side form one fragment with one character per image, so the
            // picture is written once for each character.
            for (qsizetype i = 0; i < text.size(); ++i)
                writeImage(f.toImageFormat());
            continue;
        }
        m_body += '{';
        writeCharProps(f);
        writeFragmentText(fragment.text());
        m_body += '}';
        m_needSpace = false;
    }
    closeLink();
}

// Walks a frame's children in order. Tables get RTF rows; other child frames are flattened, their
// blocks written as ordinary paragraphs without the frame's own format.
void Writer::writeFrame(const QTextFrame *frame)
{
    const QTextBlock last = m_doc.lastBlock();
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (const QTextFrame *child = it.currentFrame()) {
            if (const auto *table = qobject_cast<const QTextTable *>(child))
                writeTable(table);
            else
                writeFrame(child);
            continue;
        }
        const QTextBlock block = it.currentBlock();
        if (!block.isValid())
            continue;
        writeParagraphProps(block, false);
        writeBlockContent(block);
        // \par ends a paragraph, so after the document's last block it would read back as an extra
        // empty one.
        if (block != last) {
            word("\\par");
            m_needSpace = true;
        }
    }
}

void Writer::writeNestedTable(const QTextTable *table)
{
    // Nested tables become their visible text: cells separated by tabs, a paragraph per row.
    for (int r = 0; r < table->rows(); ++r) {
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (c > 0)
                word("\\tab");
            m_needSpace = true;
            // cellAt() returns the spanning cell for every position it covers. Only its top left
            // position writes the content; the others keep just their tab, so the columns stay
            // aligned.
            if (cell.row() != r || cell.column() != c)
                continue;
            bool first = true;
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                if (const auto *inner = qobject_cast<const QTextTable *>(it.currentFrame())) {
                    writeNestedTable(inner);
                    continue;
                }
                const QTextBlock block = it.currentBlock();
                if (!block.isValid())
                    continue;
                // Blocks within a cell are joined by \line, because \par would end the paragraph
                // that stands for the row.
                if (!first)
                    word("\\line");
                first = false;
                writeBlockContent(block);
            }
        }
        word("\\par");
        m_needSpace = true;
        // Opens the paragraph for the next row, or after the last row for whatever follows the
        // table in the outer cell.
        writeParagraphProps(table->cellAt(r, 0).firstCursorPosition().block(), true);
    }
}

void Writer::writeCellContent(const QTextTableCell &cell)
{
    bool first = true;
    for (auto it = cell.begin(); !it.atEnd(); ++it) {
        if (const auto *inner = qobject_cast<const QTextTable *>(it.currentFrame())) {
            if (!first) {
                word("\\par");
                m_needSpace = true;
            }
            writeNestedTable(inner);
            // writeNestedTable() has already ended its last row with \par, so the next block must
            // not add another.
            first = true;
            continue;
        }
        const QTextBlock block = it.currentBlock();
        if (!block.isValid())
            continue;
        if (!first) {
            word("\\par");
            m_needSpace = true;
        }
        first = false;
        writeParagraphProps(block, true);
        writeBlockContent(block);
    }
    // A cell with no paragraph open still needs one marked as in a table before \cell.
    if (first)
        word("\\pard\\intbl");
    // \cell also ends the cell's last paragraph, which is why \par is written only between blocks.
    word("\\cell");
    m_needSpace = true;
}

// Writes each row as a full definition, with borders, padding, merges and right edges, followed by
// the contents of its cells. The definition is repeated for every row because \trowd resets it.
void Writer::writeTable(const QTextTable *table)
{
    const QTextTableFormat format = table->format();
    const int columns = table->columns();
    const QList<QTextLength> constraints = format.columnWidthConstraints();
    // Every column starts with an equal share, 3000 twips for three columns. A fixed or percentage
    // constraint replaces it, 25 percent giving 2250; a variable or absent one leaves it.
    std::vector<int> widths(
        static_cast<size_t>(columns), kDefaultTableWidth / std::max(1, columns));
    for (int c = 0; c < columns && c < constraints.size(); ++c) {
        const QTextLength &l = constraints.at(c);
        if (l.type() == QTextLength::FixedLength)
            widths[static_cast<size_t>(c)] = std::max(1, twips(l.rawValue()));
        else if (l.type() == QTextLength::PercentageLength)
            widths[static_cast<size_t>(c)]
                = std::max(1, static_cast<int>(kDefaultTableWidth * l.rawValue() / 100));
    }
    // Borders in twips, 10 for the usual hairline of one pixel.
    const int border = format.borderStyle() != QTextFrameFormat::BorderStyle_None
        ? borderTwips(format.border())
        : 0;
    for (int r = 0; r < table->rows(); ++r) {
        word("\\trowd\\trgaph108");
        // The table's own border, so that cells' own borders read back as theirs.
        for (const char *side : { "\\trbrdrt", "\\trbrdrl", "\\trbrdrb", "\\trbrdrr" }) {
            word(side);
            if (border > 0)
                word("\\brdrs\\brdrw", border);
            else
                word("\\brdrnone");
        }
        const int padding = twips(format.cellPadding());
        for (const char *side : { "\\trpaddl", "\\trpaddr", "\\trpaddt", "\\trpaddb" })
            word(side, padding);
        // Unit 3 says that the padding values above are twips.
        word("\\trpaddfl3\\trpaddfr3\\trpaddft3\\trpaddfb3");
        if (format.width().type() == QTextLength::PercentageLength) {
            // Width type 2 counts in fiftieths of a percent, so 100 percent is written as 5000.
            word("\\trftsWidth2\\trwWidth",
                static_cast<int>(std::lround(format.width().rawValue() * 50)));
        }
        int x = 0;
        for (int c = 0; c < columns; ++c) {
            // Merged cells: the first cell of a merge and the cells it covers, across and down.
            const QTextTableCell cell = table->cellAt(r, c);
            // For a cell spanning two rows and two columns, the top left position gets \clmgf and
            // \clvmgf, the top right \clmrg, the bottom left \clvmrg and \clmgf, and the bottom
            // right \clvmrg and \clmrg.
            if (cell.row() == r && cell.column() == c) {
                if (cell.columnSpan() > 1)
                    word("\\clmgf");
                if (cell.rowSpan() > 1)
                    word("\\clvmgf");
                switch (cell.format().verticalAlignment()) {
                case QTextCharFormat::AlignTop:
                    word("\\clvertalt");
                    break;
                case QTextCharFormat::AlignMiddle:
                    word("\\clvertalc");
                    break;
                case QTextCharFormat::AlignBottom:
                    word("\\clvertalb");
                    break;
                default:
                    break;
                }
            } else {
                if (cell.row() != r)
                    word("\\clvmrg");
                if (cell.column() != c)
                    word("\\clmrg");
                else if (cell.columnSpan() > 1)
                    word("\\clmgf");
            }
            // Each side: the cell's own border where it has one, else the table's.
            const QTextFormat cellFormat = cell.format();
            static constexpr std::pair<const char *, int> sides[]
                = { { "\\clbrdrt", QTextFormat::TableCellTopBorder },
                      { "\\clbrdrl", QTextFormat::TableCellLeftBorder },
                      { "\\clbrdrb", QTextFormat::TableCellBottomBorder },
                      { "\\clbrdrr", QTextFormat::TableCellRightBorder } };
            for (const auto &[side, property] : sides) {
                // A border property set to 0 on the cell still wins over the table's border, so
                // that side is written without one.
                const int w = cellFormat.hasProperty(property)
                    ? borderTwips(cellFormat.doubleProperty(property))
                    : border;
                if (w > 0) {
                    word(side);
                    word("\\brdrs\\brdrw", w);
                }
            }
            const QBrush fill = cell.format().background().style() != Qt::NoBrush
                ? cell.format().background()
                : format.background();
            if (fill.style() != Qt::NoBrush)
                word("\\clcbpat", colourIndex(fill.color()));
            x += widths[static_cast<size_t>(c)];
            // \cellx takes the right edge of the cell, not its width, hence the running sum:
            // widths of 3000 each give 3000, 6000 and 9000.
            word("\\cellx", x);
        }
        m_needSpace = true;
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() != r || cell.column() != c) {
                // The row must hold as many \cell marks as it has \cellx edges, or later contents
                // would slip into the wrong column.
                word("\\pard\\intbl\\cell"); // covered by a spanning cell
                m_needSpace = true;
                continue;
            }
            writeCellContent(cell);
        }
        word("\\row");
        m_needSpace = true;
    }
}

// The order matters: lists are numbered first, then the body is written, and the header comes last
// because its font and colour tables are complete only by then.
std::string Writer::run()
{
    m_body.reserve(4096);
    collectLists();
    writeFrame(m_doc.rootFrame());
    std::string out;
    out.reserve(m_body.size() + 512);
    out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        out += "{\\f";
        out += std::to_string(i);
        out += "\\fnil\\fcharset0 ";
        writeText(m_fonts[i], out);
        out += ";}";
    }
    // The lone semicolon is the empty entry 0, the automatic colour, which makes the first
    // collected colour number 1.
    out += "}{\\colortbl;";
    for (const QRgb rgb : m_colours) {
        out += "\\red" + std::to_string(qRed(rgb)) + "\\green" + std::to_string(qGreen(rgb))
            + "\\blue" + std::to_string(qBlue(rgb)) + ';';
    }
    out += '}';
    writeListTables(out);
    out += "\\viewkind4";
    // \viewkind4 ends in a number, so a body that does not start with a backslash or brace needs a
    // delimiter.
    if (!m_body.empty() && m_body.front() != '\\' && m_body.front() != '{')
        out += ' ';
    out += m_body;
    out += '}';
    return out;
}

} // namespace

std::string RtfWriter::write(const QTextDocument &document)
{
    return Writer(document).run();
}
