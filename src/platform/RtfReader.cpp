/*
 * Turns RTF bytes into content of a QTextDocument, or into plain text without making a document. A
 * parser walks the bytes once, keeps one state per open brace and sends characters where the
 * group's destination points: body text, a font or colour table, a field instruction, a picture or
 * a list level. Body text passes through m_bytes, m_run and m_out, and steps that work at the
 * cursor empty these first, in that order. Paragraph, list and table structure is settled late,
 * when a paragraph, cell or row ends or the next one begins.
 */
#include "platform/RtfReader.h"

#include "platform/CodePage.h"
#include "platform/DocumentBuilder.h"
#include "platform/RichText.h"
#include "platform/RtfList.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Limits that keep malformed input from costing unbounded time or memory.
constexpr int kMaxDepth = 512;
// Longer control words are cut one letter past this in run(), so they match no table entry and are
// ignored.
constexpr int kMaxWordLength = 32;
// Parameters stop here. run() adds a digit only while the value is within this limit, so the
// largest interim value is about 2.1e10, which an int64_t holds.
constexpr int64_t kMaxParam = 0x7fffffff;
constexpr int kMaxUc = 255;
constexpr int kMaxImageSide = 16384; // display size in pixels
constexpr int kMaxPlaceholder = 1024; // pixels of a placeholder image
constexpr int kMaxTableColumns = 256;
constexpr int kMaxRowBatch = 1024; // spare rows a table grows by at most
// Code page number for symbol fonts: bytes map to U+F000 + byte, as Windows does.
constexpr int kSymbolCp = 2;

// Where the characters of a group go. addChar() and plainBytes() both switch on it, a new group
// inherits it, and Skip drops text and nearly all control words until the group closes.
enum class Dest : uint8_t
{
    Body,
    Skip,
    FontTable,
    ColorTable,
    FieldInst,
    Pict,
    ListTable, // \listtable and \listoverridetable
    LevelText,
};

// Character properties as RTF states them, with indexes in place of fonts, colours and links. It
// is also the key of the format cache, so a new field needs handling in charFormat() and should
// enter the hash, while operator== picks it up by itself.
struct CharProps
{
    int font = -1; // \fN; -1: the default font
    int halfPoints = 24;
    int fg = -1; // colour table index; -1: automatic
    int bg = -1;
    int link = -1; // index into the hyperlink targets
    int8_t vertical = 0; // 1 superscript, -1 subscript
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool listLabel = false; // inside \pntext or \listtext
    bool operator==(const CharProps &) const = default;
};

struct CharPropsHash
{
    size_t operator()(const CharProps &p) const
    {
        size_t h = static_cast<size_t>(p.font) * 0x9E3779B1u;
        for (const int v : { p.halfPoints, p.fg, p.bg, p.link })
            h = (h ^ static_cast<size_t>(v)) * 0x100000001B3ull;
        // vertical runs from -1 to 1, so adding 1 gives 0..2, which fits the two lowest bits; the
        // booleans take bits 2 to 6. Bold superscript gives 2 | 4 = 6.
        const unsigned flags = static_cast<unsigned>(p.vertical + 1) | unsigned(p.bold) << 2
            | unsigned(p.italic) << 3 | unsigned(p.underline) << 4 | unsigned(p.strike) << 5
            | unsigned(p.listLabel) << 6;
        return (h ^ flags) * 0x100000001B3ull;
    }
};

// Paragraph properties of a group. applyBlockFormat() reads them when the paragraph ends, so the
// values in force at \par count, not those at its first letter.
struct ParProps
{
    int align = 0; // 0 left, 1 centre, 2 right, 3 justify
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0; // twips
    int itap = 0;
    int ls = 0, ilvl = 0; // list item of list table entry \lsN, level \ilvlN
    bool intbl = false;
    bool operator==(const ParProps &) const = default;
};

// The state a brace saves and restores: openGroup() copies the top entry and closeGroup() drops
// it, which undoes the changes made to it inside. format belongs to chr and must go back to -1
// whenever chr changes.
struct GroupState
{
    CharProps chr;
    int format = -1; // chr's character format in the document, once looked up
    ParProps par;
    Dest dest = Dest::Body;
    int uc = 1;
    bool nestTableProps = false;
};

struct FontEntry
{
    QString name;
    int codePage = 0; // 0: the document's code page
};

// A \field whose group is still open. Nested fields stack up in m_fields, and depth tells
// closeGroup() which of them ends.
struct Field
{
    int depth = 0;
    QString instruction;
};

// A \pict group as it is read. The data comes as hex digits or \bin bytes and the sizes as
// separate words, so insertPicture() works out the result when the group has closed.
struct Picture
{
    QByteArray data;
    QString kind;
    int picw = 0, pich = 0, goalw = 0, goalh = 0;
    int scalex = 100, scaley = 100;
    bool bitmap = false; // png or jpeg: \picw is in pixels
    bool metafile = false; // \picw is in hundredths of a millimetre
    // The first hex digit of a pair that still waits for its second; -1 when none waits. It
    // outlives a call to plainBytes(), as a line break may split a pair.
    int nibble = -1;
};

// What a control word does, with synonyms folded into one value. The order matters in one place:
// controlWord() takes everything from Plain to Highlight as a change of character properties, so a
// new word of that sort belongs inside this span and others outside it.
enum class Op : uint8_t
{
    Ignore,
    // destinations
    SkipDest,
    FontTable,
    ColorTable,
    Field,
    FldInst,
    FldRslt,
    Pict,
    ShpPict,
    NestTableProps,
    ListText,
    Chftn,
    // list table
    ListTable,
    List,
    ListLevel,
    LevelNfc,
    LevelStartAt,
    LevelFollow,
    LevelText,
    ListId,
    ListOverride,
    Ls,
    Ilvl,
    // document
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCpg,
    Deff,
    Uc,
    U,
    Bin,
    // font and colour tables
    FCharset,
    Cpg,
    Red,
    Green,
    Blue,
    // characters
    Par,
    Line,
    Tab,
    Page,
    Cell,
    Row,
    NestCell,
    NestRow,
    Emdash,
    Endash,
    Bullet,
    LQuote,
    RQuote,
    LDblQuote,
    RDblQuote,
    Emspace,
    Enspace,
    Qmspace,
    // character formatting
    Plain,
    F,
    Fs,
    B,
    I,
    Ul,
    UlNone,
    Strike,
    Super,
    Sub,
    NoSuperSub,
    Up,
    Dn,
    Cf,
    Cb,
    Highlight,
    // paragraph formatting
    Pard,
    Ql,
    Qc,
    Qr,
    Qj,
    Li,
    Ri,
    Fi,
    Sb,
    Sa,
    Intbl,
    Itap,
    Trowd,
    Cellx,
    Clmgf,
    Clmrg,
    Clvmgf,
    Clvmrg,
    Clvertalt,
    Clvertalc,
    Clvertalb,
    ClBorder,
    TrBorder,
    Brdrw,
    BrdrNone,
    Clcbpat,
    Trpadd,
    TrftsWidth,
    TrwWidth,
    // picture properties
    PngBlip,
    JpegBlip,
    EmfBlip,
    WMetafile,
    MacPict,
    DibBitmap,
    WBitmap,
    PmmetaFile,
    PicW,
    PicH,
    PicWGoal,
    PicHGoal,
    PicScaleX,
    PicScaleY,
};

// Gathers the words that mean something here. The keys are views of string literals, so they stay
// valid for as long as the program runs.
std::unordered_map<std::string_view, Op> controlWordMap()
{
    std::unordered_map<std::string_view, Op> w;
    // Destinations that carry no body text.
    for (const char *d : { "stylesheet", "info", "header", "headerl", "headerr", "headerf",
             "footer", "footerl", "footerr", "footerf", "footnote", "annotation", "atnid",
             "atnauthor", "atnref", "atndate", "listname", "levelnumbers", "revtbl", "rsidtbl",
             "xmlnstbl", "generator", "filetbl", "pn", "pntxta", "pntxtb", "pgdsctbl", "template",
             "userprops", "docvar", "bkmkstart", "bkmkend", "fldtype", "xe", "tc", "txe", "rxe",
             "objdata", "objclass", "objname", "objalias", "objsect", "objtime", "picprop",
             "blipuid", "shpinst", "nonshppict", "themedata", "colorschememapping", "latentstyles",
             "datastore", "ftnsep", "ftnsepc", "aftnsep", "aftnsepc", "ftncn", "aftncn",
             "background", "mmathPr", "protusertbl", "passwordhash", "expandedcolortbl",
             "datafield", "formfield", "comment", "keywords", "author", "operator", "title",
             "subject", "doccomm", "company", "category", "manager", "hlinkbase", "buptim",
             "creatim", "revtim", "printim", "wgrffmtfilter", "fchars", "lchars", "pgdsc", "ud",
             "falt", "panose", "fname", "fontemb", "fontfile", "listpicture", "bkmkstart",
             "factoidname", "oleclsid", "mhtmltag", "htmltag", "sp", "sn", "sv", "nonesttables" }) {
        w.emplace(d, Op::SkipDest);
    }
    const std::pair<const char *, Op> table[] = {
        { "fonttbl", Op::FontTable },
        { "colortbl", Op::ColorTable },
        { "field", Op::Field },
        { "fldinst", Op::FldInst },
        { "fldrslt", Op::FldRslt },
        { "pict", Op::Pict },
        { "shppict", Op::ShpPict },
        { "nesttableprops", Op::NestTableProps },
        { "pntext", Op::ListText },
        { "listtext", Op::ListText },
        { "chftn", Op::Chftn },
        { "listtable", Op::ListTable },
        { "listoverridetable", Op::ListTable },
        { "list", Op::List },
        { "listlevel", Op::ListLevel },
        { "levelnfc", Op::LevelNfc },
        { "levelnfcn", Op::LevelNfc },
        { "levelstartat", Op::LevelStartAt },
        { "levelfollow", Op::LevelFollow },
        { "leveltext", Op::LevelText },
        { "listid", Op::ListId },
        { "listoverride", Op::ListOverride },
        { "ls", Op::Ls },
        { "ilvl", Op::Ilvl },
        { "ansi", Op::Ansi },
        { "mac", Op::Mac },
        { "pc", Op::Pc },
        { "pca", Op::Pca },
        { "ansicpg", Op::AnsiCpg },
        { "deff", Op::Deff },
        { "uc", Op::Uc },
        { "u", Op::U },
        { "bin", Op::Bin },
        { "fcharset", Op::FCharset },
        { "cpg", Op::Cpg },
        { "red", Op::Red },
        { "green", Op::Green },
        { "blue", Op::Blue },
        { "par", Op::Par },
        { "sect", Op::Par },
        { "line", Op::Line },
        { "tab", Op::Tab },
        { "page", Op::Page },
        { "cell", Op::Cell },
        { "row", Op::Row },
        { "nestcell", Op::NestCell },
        { "nestrow", Op::NestRow },
        { "emdash", Op::Emdash },
        { "endash", Op::Endash },
        { "bullet", Op::Bullet },
        { "lquote", Op::LQuote },
        { "rquote", Op::RQuote },
        { "ldblquote", Op::LDblQuote },
        { "rdblquote", Op::RDblQuote },
        { "emspace", Op::Emspace },
        { "enspace", Op::Enspace },
        { "qmspace", Op::Qmspace },
        { "plain", Op::Plain },
        { "f", Op::F },
        { "fs", Op::Fs },
        { "b", Op::B },
        { "i", Op::I },
        { "ul", Op::Ul },
        { "ulnone", Op::UlNone },
        { "strike", Op::Strike },
        { "striked", Op::Strike },
        { "super", Op::Super },
        { "sub", Op::Sub },
        { "nosupersub", Op::NoSuperSub },
        { "up", Op::Up },
        { "dn", Op::Dn },
        { "cf", Op::Cf },
        { "cb", Op::Cb },
        { "chcbpat", Op::Cb },
        { "highlight", Op::Highlight },
        { "pard", Op::Pard },
        { "ql", Op::Ql },
        { "qc", Op::Qc },
        { "qr", Op::Qr },
        { "qj", Op::Qj },
        { "qd", Op::Qj },
        { "li", Op::Li },
        { "lin", Op::Li },
        { "ri", Op::Ri },
        { "rin", Op::Ri },
        { "fi", Op::Fi },
        { "sb", Op::Sb },
        { "sa", Op::Sa },
        { "intbl", Op::Intbl },
        { "itap", Op::Itap },
        { "trowd", Op::Trowd },
        { "cellx", Op::Cellx },
        { "clmgf", Op::Clmgf },
        { "clmrg", Op::Clmrg },
        { "clvmgf", Op::Clvmgf },
        { "clvmrg", Op::Clvmrg },
        { "clvertalt", Op::Clvertalt },
        { "clvertalc", Op::Clvertalc },
        { "clvertalb", Op::Clvertalb },
        { "clbrdrt", Op::ClBorder },
        { "clbrdrl", Op::ClBorder },
        { "clbrdrb", Op::ClBorder },
        { "clbrdrr", Op::ClBorder },
        { "trbrdrt", Op::TrBorder },
        { "trbrdrl", Op::TrBorder },
        { "trbrdrb", Op::TrBorder },
        { "trbrdrr", Op::TrBorder },
        { "trbrdrh", Op::TrBorder },
        { "trbrdrv", Op::TrBorder },
        { "brdrw", Op::Brdrw },
        { "brdrnone", Op::BrdrNone },
        { "clcbpat", Op::Clcbpat },
        { "trpaddl", Op::Trpadd },
        { "trftsWidth", Op::TrftsWidth },
        { "trwWidth", Op::TrwWidth },
        { "pngblip", Op::PngBlip },
        { "jpegblip", Op::JpegBlip },
        { "emfblip", Op::EmfBlip },
        { "wmetafile", Op::WMetafile },
        { "macpict", Op::MacPict },
        { "dibitmap", Op::DibBitmap },
        { "wbitmap", Op::WBitmap },
        { "pmmetafile", Op::PmmetaFile },
        { "picw", Op::PicW },
        { "pich", Op::PicH },
        { "picwgoal", Op::PicWGoal },
        { "pichgoal", Op::PicHGoal },
        { "picscalex", Op::PicScaleX },
        { "picscaley", Op::PicScaleY },
    };
    for (const auto &[name, op] : table)
        w[name] = op;
    // Underline kinds all read as plain underline.
    for (const char *u :
        { "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth", "ulthd",
            "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw", "ulwave" }) {
        w[u] = Op::Ul;
    }
    return w;
}

/** The control words by name in an open-addressed table: one look-up per control word read. */
class WordTable
{
public:
    // Linear probing: a word whose slot is taken moves on to the next free one. The names come
    // from a map and are distinct, so no test for equal ones is needed.
    WordTable()
    {
        for (const auto &[name, op] : controlWordMap()) {
            size_t i = hash(name);
            while (!m_slots[i].name.empty())
                i = (i + 1) & kMask;
            m_slots[i] = { name, op };
        }
    }

    Op find(std::string_view word) const
    {
        // Ends at the first empty slot, so the table must not be filled up completely. A word that
        // is not in it reads as Ignore.
        for (size_t i = hash(word);; i = (i + 1) & kMask) {
            const Slot &slot = m_slots[i];
            if (slot.name.empty())
                return Op::Ignore;
            if (slot.name == word)
                return slot.op;
        }
    }

private:
    static constexpr size_t kMask = 1023; // a quarter full
    static size_t hash(std::string_view word)
    {
        uint32_t h = 2166136261u;
        for (const char c : word)
            h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        return (h ^ (h >> 15)) & kMask;
    }
    struct Slot
    {
        std::string_view name;
        Op op = Op::Ignore;
    };
    std::array<Slot, kMask + 1> m_slots {};
};

const WordTable &controlWords()
{
    static const WordTable words;
    return words;
}

/** Windows code page of an RTF font charset; 0 where the document's code page applies. */
int codePageOfCharset(int charset)
{
    switch (charset) {
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    case 2:
        return kSymbolCp;
    default:
        return 0; // ANSI, default and the rest
    }
}

// An empty name doubles as the sign of an unsupported code page: \ansicpg and \cpg test for it and
// keep the former value. Names for 1250 to 1258 are composed, so 1251 gives "windows-1251".
QByteArray codecName(int codePage)
{
    switch (codePage) {
    case 10000:
        return "macintosh";
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case 874:
        return "windows-874";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    default:
        if (codePage >= 1250 && codePage <= 1258)
            return "windows-" + QByteArray::number(codePage);
        return {};
    }
}

// Windows-1252 bytes as characters; control characters other than tab map to 0 (dropped).
struct ByteTables
{
    char16_t cp1252[256];
    bool special[256]; // bytes that end a run of plain text
    ByteTables()
    {
        for (int b = 0; b < 256; ++b) {
            cp1252[b]
                = (b < 0x20 && b != '\t') ? 0 : CodePage::decodeByte(static_cast<unsigned char>(b));
            special[b] = b == '{' || b == '}' || b == '\\' || b == '\r' || b == '\n';
        }
    }
};

const ByteTables &tables()
{
    static const ByteTables t;
    return t;
}

int hexValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int clampInt(int64_t v, int lo, int hi)
{
    return static_cast<int>(std::clamp<int64_t>(v, lo, hi));
}

/** Parses a field instruction "HYPERLINK "target" \l "place" ..." into a link target. */
QString hyperlinkTarget(const QString &instruction)
{
    const QString inst = instruction.trimmed();
    if (!inst.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return {};
    std::vector<QString> args;
    std::vector<bool> quoted;
    // Starts after the nine letters of HYPERLINK. Each turn takes one argument, so HYPERLINK
    // "a.htm" \l "top" gives a.htm, \l and top.
    qsizetype i = 9;
    const qsizetype n = inst.size();
    while (i < n) {
        while (i < n && inst.at(i).isSpace())
            ++i;
        if (i >= n)
            break;
        QString arg;
        bool isQuoted = false;
        if (inst.at(i) == QLatin1Char('"')) {
            isQuoted = true;
            ++i;
            while (i < n && inst.at(i) != QLatin1Char('"')) {
                // Inside quotes a backslash hides the next quote or backslash; before another
                // character it is kept as it is.
                if (inst.at(i) == QLatin1Char('\\') && i + 1 < n
                    && (inst.at(i + 1) == QLatin1Char('"') || inst.at(i + 1) == QLatin1Char('\\')))
                    ++i;
                arg.append(inst.at(i++));
            }
            ++i;
        } else {
            while (i < n && !inst.at(i).isSpace())
                arg.append(inst.at(i++));
        }
        args.push_back(arg);
        quoted.push_back(isQuoted);
    }
    QString url;
    QString place;
    for (size_t k = 0; k < args.size(); ++k) {
        const QString &a = args[k];
        // \l takes the next argument as a place in the target, \o and \t have an argument to pass
        // over, and other two-character switches stand alone. A quoted text is no switch, whatever
        // it looks like.
        if (!quoted[k] && a.startsWith(QLatin1Char('\\')) && a.size() == 2) {
            const QChar sw = a.at(1).toLower();
            if (sw == QLatin1Char('l') && k + 1 < args.size())
                place = args[++k];
            else if ((sw == QLatin1Char('o') || sw == QLatin1Char('t')) && k + 1 < args.size())
                ++k;
            continue;
        }
        if (url.isEmpty())
            url = a;
    }
    // Joined as a fragment: a.htm and top give a.htm#top. With no address the result is #top.
    if (!place.isEmpty())
        url += QLatin1Char('#') + place;
    return url;
}

/** Bullets of symbol fonts, as list labels show them. */
QString symbolLabel(QString text)
{
    text.replace(QChar(0xF0B7), QChar(0x2022));
    text.replace(QChar(0xF0A7), QChar(0x25AA));
    // U+F020 to U+F07E lie over ASCII, so U+F031 becomes the digit 1; other symbols stay as they
    // are.
    for (QChar &c : text) {
        if (c.unicode() >= 0xF020 && c.unicode() < 0xF07F)
            c = QChar(c.unicode() - 0xF000); // digits and dots of a symbol font
    }
    return text;
}

// One pass over one RTF text, into a document through m_cursor and m_builder or, after
// setTextOnly(), into m_text. run() splits the input into groups, words and characters, and the
// other methods act on cur(), the innermost group. An object serves for one run(), which resets
// none of its state.
class Parser
{
public:
    Parser(QTextCursor &cursor, const RtfReader::Options &options)
        : m_cursor(cursor)
        , m_builder(cursor)
        , m_options(options)
        , m_pixelsLeft(options.pictureBudget)
    {
        m_stack.reserve(64);
        // The state outside all groups. closeGroup() never removes it, so cur() has something to
        // return even after stray closing braces.
        m_stack.push_back(GroupState());
    }

    void run(std::string_view data);

    /** Plain text instead of a document: the text RichText::plainText() gives of it. */
    void setTextOnly() { m_textOnly = true; }
    void finishText();
    QString takeText() { return std::move(m_text); }

private:
    GroupState &cur() { return m_stack.back(); }

    void openGroup();
    void closeGroup();
    void controlWord(std::string_view word, bool hasParam, int64_t param);
    void controlSymbol(unsigned char c);
    void plainBytes(const unsigned char *p, size_t n);
    void binaryData(const unsigned char *p, size_t n);

    void skipOneChar() { --m_skip; }
    void addChar(char16_t c);
    void ensureRunProps();
    void flushBytes();
    void flushRun();
    void paragraphBreak();
    void syncTable(bool wantCell);
    QString &textTarget();
    void appendText(const QString &text);
    void startTable();
    void endTable();
    void applyBlockFormat();
    /** The cursor will no longer be in a block known to have the paragraph format. */
    void forgetBlock()
    {
        m_blockKnown = false;
        m_blockPlain = false;
    }
    /** Text in the character format of that index in the document's collection. */
    void textOut(const QString &text, int format);
    /** The same, taking the text's buffer where it can; text is left empty. */
    void textOut(QString &&text, int format);
    void blockOut(int format);
    void commitText();
    void endCell();
    void finishPicture();
    void resolveListItem();
    /** The run is a list label: held, apart from the hot path of text. */
    [[gnu::noinline]] void holdLabel();
    void endParagraphItem();
    const RtfList::LevelDef *listLevel(int ls, int level);
    void insertPicture(Picture &pic);
    /** The index of the character format of the properties in the document's collection. */
    int charFormat(const CharProps &props);
    /** The same for the current group's properties, remembered while they hold. */
    int groupFormat()
    {
        GroupState &s = cur();
        if (s.format < 0)
            s.format = charFormat(s.chr);
        return s.format;
    }
    /** Fonts, colours or the default font changed: formats made so far may no longer hold. */
    void formatsChanged()
    {
        m_formats.clear();
        m_runFormat = -1;
        for (GroupState &group : m_stack)
            group.format = -1;
    }
    /** Fonts or code pages changed: the run's code page is found again. */
    void codePagesChanged()
    {
        m_cpChanged = true;
        m_codePages.fill(FontCodePage());
    }
    QTextBlockFormat blockFormat(const ParProps &props) const;
    int codePageOf(int font) const;
    void commitFont();
    void setAnsiCp(int cp)
    {
        m_ansiCp = cp;
        codePagesChanged();
    }
    QColor colour(int index) const;

    // Owned by the caller and moved along as content goes in. In plain-text mode it has no
    // document behind it, which is why methods test m_textOnly before they work on it.
    QTextCursor &m_cursor;
    DocumentBuilder m_builder;
    RtfReader::Options m_options;
    qint64 m_pixelsLeft = 0; // of the picture budget
    std::map<std::pair<int, int>, QString> m_placeholders; // by size, shared
    std::vector<GroupState> m_stack;
    int m_overflow = 0; // groups opened beyond kMaxDepth
    bool m_ignorable = false; // the last token was "\*"
    int m_skip = 0; // fallback characters left to skip after \uN
    bool m_done = false;
    bool m_ended = false; // the last paragraph is finished
    int m_footnotes = 0;
    bool m_cpChanged = false; // code pages or fonts changed since the run began
    bool m_rowOpen = false; // between \\trowd and \\row
    bool m_fontCharsetGiven = false;

    // Document.
    int m_ansiCp = 1252;
    int m_deff = 0;
    QHash<int, FontEntry> m_fonts;
    int m_fontNumber = 0;
    int m_fontCharsetCp = 0;
    QString m_fontName;
    bool m_fontPending = false;
    // Indexed as \cf and \cb count. An invalid colour stands for automatic, which is what an empty
    // entry gives.
    std::vector<QColor> m_colours;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colourSet = false;
    // Grows only, since CharProps refer to the targets by index.
    std::vector<QString> m_links;
    std::vector<Field> m_fields;
    std::unique_ptr<Picture> m_pict;
    // The stack size that remains once the \pict group has closed; -1 when no picture is being
    // read.
    int m_pictDepth = -1;

    // The list table: lists by \listid with their levels as read, and \ls to \listid.
    struct ListLevelRead
    {
        RtfList::LevelDef def;
        QString raw; // level text as read: bytes below 0x20 as such, others as U+F000 + byte
        int font = -1;
        bool resolved = false;
    };
    std::map<int, std::vector<ListLevelRead>> m_listDefs;
    std::vector<ListLevelRead> m_listRead; // the \list being read
    bool m_inOverride = false;
    int m_overrideList = 0;
    std::map<int, int> m_overrides; // \ls -> \listid
    // The current paragraph as a list item: the label \listtext gave, and the list it joined.
    QString m_pendingLabel;
    QString m_heldBlanks; // plain text: blanks before the label
    int m_pendingFormat = -1;
    bool m_itemResolved = false;
    QPointer<QTextList> m_itemList;
    // QPointers, so that a list the document has deleted reads as null and resolveListItem() makes
    // a new one.
    std::map<std::pair<int, int>, QPointer<QTextList>> m_lists; // by \ls and level
    RtfList::Numbering m_numbering;

    // Text not yet in the document.
    QString m_run;
    CharProps m_runProps;
    int m_runFormat = -1; // of m_runProps, while the formats made hold
    std::string m_bytes; // 8-bit text of a non-1252 code page, decoded as one piece
    int m_runCp = 1252;
    std::unordered_map<int, std::unique_ptr<QStringDecoder>> m_decoders;

    // Every character format made, by the properties it was made of: documents return to the
    // same few dozen again and again.
    std::unordered_map<CharProps, int, CharPropsHash> m_formats;
    // Code pages of the fonts runs used last, by font number.
    struct FontCodePage
    {
        // No font number read from the text can equal this, so an unused entry matches nothing.
        int font = INT_MIN;
        int codePage = 0;
    };
    std::array<FontCodePage, 8> m_codePages;
    ParProps m_blockProps;
    QTextBlockFormat m_blockFmt; // the collection's own copy, found again without comparing
    int m_blockIndex = -1;
    bool m_blockKnown = false;
    // The cursor's block was made here with m_blockFmt and is in no list, so that ending it
    // needs no question to the document.
    bool m_blockPlain = false;

    // Text on its way into the document: runs and the paragraphs between them go in with one
    // call, as Qt's cost is per insertion, not per character.
    QString m_out;
    std::vector<DocumentBuilder::Run> m_outRuns; // of m_out, each in its own format
    bool m_outFolds = false; // begun in a plain block: paragraph breaks may join it

    // Plain-text mode: finished text, the paragraph being read and a table's cells.
    bool m_textOnly = false;
    QString m_text;
    QString m_block;
    // Not empty while a table is being read in plain-text mode; there it plays the part m_table
    // has for a document.
    std::vector<std::vector<QString>> m_grid;
    int m_columns = 0;
    int m_blocks = 0; // paragraphs and tables finished
    bool m_afterTable = false;

    // Tables.
    QTextTable *m_table = nullptr;
    int m_tableRows = 0, m_tableColumns = 0; // the table's shape, spare rows included
    int m_row = 0, m_col = 0;
    // Set by \cell and \row and used up by syncTable(), so that the last mark of a table opens no
    // empty cell or row after it.
    bool m_cellEnded = false, m_rowEnded = false;
    // Right edges of the row's cells in twips, in the order \cellx gave them; m_cellDefs has one
    // entry for each.
    std::vector<int> m_cellx;
    // Cell properties of the row: merges and vertical alignment, as \cellx closes each cell.
    struct CellDef
    {
        bool first = false, merged = false; // \clmgf, \clmrg
        bool firstV = false, mergedV = false; // \clvmgf, \clvmrg
        int valign = 0; // 0 none, 1 top, 2 middle, 3 bottom
        int side[4] = { -1, -1, -1, -1 }; // top, left, bottom, right in twips; -1 none given
        int background = -1; // colour table index
    };
    // Row properties: cell padding (twips), width kind (2: fiftieths of a percent) and width.
    int m_rowPadding = -1;
    int m_rowBorder = -1; // \\trbrdr: the table's own border in twips
    int *m_borderTarget = nullptr; // the border that \\brdrw and \\brdrnone describe
    int m_tableBorder = 0; // twips
    int m_widthKind = 0, m_width = 0;
    std::vector<CellDef> m_cellDefs;
    CellDef m_nextCell;
    struct Merge
    {
        int row, column, rows, columns;
    };
    std::vector<Merge> m_merges; // across a row, made as the table ends
    std::map<int, std::pair<int, int>> m_openV; // by column: first and last row merged down
    void rowCells();
    void closeVerticalMerge(int column);

    // A list item's marker: the properties in force where its label's group began, and the
    // label's format when it has properties of its own.
    CharProps m_labelOuter;
    int m_markerFormat = -1;
};

// Ends the merge open in a column, if there is one, and notes it for endTable() when it covers
// more than its first row: first 2 and last 4 give 3 rows.
void Parser::closeVerticalMerge(int column)
{
    const auto it = m_openV.find(column);
    if (it == m_openV.end())
        return;
    const auto [first, last] = it->second;
    m_openV.erase(it);
    if (last > first)
        m_merges.push_back({ first, column, last - first + 1, 0 }); // columns: as the first row's
}

// Applies the cell definitions to the row that \row just ended. Formats are set at once, while
// merges are only noted in m_merges and m_openV, since later rows may extend them; endTable()
// makes them.
void Parser::rowCells()
{
    // Merged cells of this row, and the row's part of merges down the columns.
    commitText();
    const int n = std::min(static_cast<int>(m_cellDefs.size()), m_tableColumns);
    for (int i = 0; i < n; ++i) {
        const CellDef &d = m_cellDefs[static_cast<size_t>(i)];
        if (m_rowBorder >= 0 || !m_cellDefs.empty()) {
            // Sides that differ from the table's border are the cell's own.
            QTextTableCell cell = m_table->cellAt(m_row, i);
            QTextTableCellFormat f = cell.format().toTableCellFormat();
            bool own = false;
            static constexpr int props[]
                = { QTextFormat::TableCellTopBorder, QTextFormat::TableCellLeftBorder,
                      QTextFormat::TableCellBottomBorder, QTextFormat::TableCellRightBorder };
            static constexpr int styles[] = { QTextFormat::TableCellTopBorderStyle,
                QTextFormat::TableCellLeftBorderStyle, QTextFormat::TableCellBottomBorderStyle,
                QTextFormat::TableCellRightBorderStyle };
            // A side not given (-1) counts as 0. If one side differs from the table's border, all
            // four are written, so that the cell states its whole frame.
            for (int k = 0; k < 4; ++k)
                own = own || std::max(0, d.side[k]) != m_tableBorder;
            for (int k = 0; own && k < 4; ++k) {
                // 15 twips are a pixel: 30 gives 2, and 5 is raised to 1 so that a thin line still
                // shows.
                const int w = std::max(0, d.side[k]);
                f.setProperty(props[k], w > 0 ? std::max(1.0, w / 15.0) : 0.0);
                f.setProperty(styles[k],
                    w > 0 ? QTextFrameFormat::BorderStyle_Solid
                          : QTextFrameFormat::BorderStyle_None);
            }
            if (own)
                cell.setFormat(f);
        }
        if (d.background >= 0 && colour(d.background).isValid()) {
            QTextTableCell cell = m_table->cellAt(m_row, i);
            QTextCharFormat f = cell.format();
            f.setBackground(colour(d.background));
            cell.setFormat(f);
        }
        if (d.valign) {
            static constexpr QTextCharFormat::VerticalAlignment aligns[]
                = { QTextCharFormat::AlignTop, QTextCharFormat::AlignMiddle,
                      QTextCharFormat::AlignBottom };
            QTextTableCell cell = m_table->cellAt(m_row, i);
            QTextCharFormat f = cell.format();
            f.setVerticalAlignment(aligns[d.valign - 1]);
            cell.setFormat(f);
        }
        if (d.first) {
            // Counts the cells marked \clmrg right after the first: a first cell at 1 and marks at
            // 2 and 3 give j = 4, so three columns.
            int j = i + 1;
            while (j < n && m_cellDefs[static_cast<size_t>(j)].merged)
                ++j;
            if (j - i > 1)
                m_merges.push_back({ m_row, i, 1, j - i });
        }
        // A cell marked \clvmrg extends the merge open above it. Another cell ends that merge and
        // may start its own, so a mark with no start above it merges nothing.
        if (d.mergedV && m_openV.count(i)) {
            m_openV[i].second = m_row;
        } else {
            closeVerticalMerge(i);
            if (d.firstV)
                m_openV[i] = { m_row, m_row };
        }
    }
}

// Reads the bytes once from front to back. Each branch moves p forward or leaves the loop, and
// each look ahead compares with end first, so input cut off anywhere ends the loop without a read
// past it. m_done stops it after the document's own closing brace.
void Parser::run(std::string_view data)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data.data());
    const unsigned char *end = p + data.size();
    while (p < end && !m_done) {
        const unsigned char c = *p;
        if (c == '{') {
            ++p;
            openGroup();
        } else if (c == '}') {
            ++p;
            closeGroup();
        } else if (c == '\\') {
            ++p;
            if (p >= end)
                break;
            if (isLetter(*p)) {
                const unsigned char *w = p;
                while (p < end && isLetter(*p))
                    ++p;
                std::string_view word(reinterpret_cast<const char *>(w),
                    static_cast<size_t>(std::min<ptrdiff_t>(p - w, kMaxWordLength + 1)));
                bool negative = false;
                bool hasParam = false;
                int64_t param = 0;
                if (p < end && *p == '-' && p + 1 < end && *(p + 1) >= '0' && *(p + 1) <= '9') {
                    negative = true;
                    ++p;
                }
                while (p < end && *p >= '0' && *p <= '9') {
                    hasParam = true;
                    if (param <= kMaxParam)
                        param = param * 10 + (*p - '0');
                    ++p;
                }
                param = std::min(param, kMaxParam);
                if (negative)
                    param = -param;
                // One blank after a control word ends the word and is not text; a second one is.
                if (p < end && *p == ' ')
                    ++p;
                if (word == "bin" && hasParam) {
                    // Raw bytes follow; never trust the length beyond the input.
                    const size_t n = static_cast<size_t>(
                        std::clamp<int64_t>(param, 0, static_cast<int64_t>(end - p)));
                    m_ignorable = false;
                    if (m_skip > 0)
                        skipOneChar();
                    else
                        binaryData(p, n);
                    p += n;
                    continue;
                }
                controlWord(word, hasParam, param);
            } else {
                const unsigned char s = *p++;
                if (s == '\'') {
                    // Both digits are looked at before either is taken. One digit alone is
                    // dropped, and with none the text after the quote is read as usual.
                    const int hi = p < end ? hexValue(*p) : -1;
                    const int lo = p + 1 < end ? hexValue(*(p + 1)) : -1;
                    if (hi >= 0 && lo >= 0) {
                        p += 2;
                        m_ignorable = false;
                        if (m_skip > 0)
                            skipOneChar();
                        else
                            plainBytes(nullptr, static_cast<size_t>(hi * 16 + lo));
                    } else if (hi >= 0) {
                        ++p;
                    }
                } else {
                    controlSymbol(s);
                }
            }
        } else if (c == '\r' || c == '\n') {
            ++p;
        } else {
            const unsigned char *t = p;
            const bool *special = tables().special;
            while (p < end && !special[*p])
                ++p;
            m_ignorable = false;
            size_t n = static_cast<size_t>(p - t);
            if (m_skip > 0) {
                const size_t k = std::min<size_t>(n, static_cast<size_t>(m_skip));
                m_skip -= static_cast<int>(k);
                t += k;
                n -= k;
            }
            if (n > 0)
                plainBytes(t, n);
        }
    }
    // End of input, truncated or not: what was read stays.
    if (!m_ended)
        flushRun();
    if (m_pict && m_pictDepth >= 0)
        m_pict.reset();
    if (!m_ended)
        endParagraphItem();
    if (m_table)
        endTable();
    if (m_textOnly)
        finishText();
    commitText();
    m_builder.flush();
}

// A new group starts as a copy of the one around it. Beyond kMaxDepth groups are merely counted,
// so that closeGroup() can pair their braces; what they hold acts on the deepest group kept.
void Parser::openGroup()
{
    m_skip = 0;
    m_ignorable = false;
    if (m_stack.size() >= static_cast<size_t>(kMaxDepth)) {
        ++m_overflow;
        return;
    }
    m_stack.push_back(m_stack.back());
}

// Restores the outer state and finishes what the group held. The order counts: the last paragraph
// needs the group's own properties and so comes before the pop, while a picture goes into the
// group outside and so comes after it.
void Parser::closeGroup()
{
    m_skip = 0;
    m_ignorable = false;
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    if (m_stack.size() <= 1)
        return; // a stray closing brace
    if (m_stack.size() == 2 && !m_ended) {
        // The document ends: its last paragraph keeps the properties its group gave it (after
        // a table's last row, nothing follows that they could belong to).
        flushRun();
        if (!m_rowEnded)
            endParagraphItem();
        m_ended = true;
    }
    const Dest closing = m_stack.back().dest;
    m_stack.pop_back();
    const int depth = static_cast<int>(m_stack.size());
    if (closing == Dest::FontTable && m_fontPending) {
        // An entry whose name lacks the closing ';'.
        commitFont();
    }
    if (m_pict && depth == m_pictDepth) {
        finishPicture();
    }
    // A field opened at stack size 3 has depth 2. Closing its \fldinst leaves 3 entries and keeps
    // it, so \fldrslt still finds the instruction; closing the field itself leaves 2 and removes
    // it.
    while (!m_fields.empty() && m_fields.back().depth >= depth)
        m_fields.pop_back();
    if (depth == 1 && m_stack.size() == 1) {
        // The document group itself closed; what follows is not part of the document.
        m_done = true;
    }
}

// Enters the font read so far under m_fontNumber, replacing an entry of the same number. Formats
// and code pages found before are dropped, since they may rest on the old entry.
void Parser::commitFont()
{
    FontEntry entry { m_fontName.trimmed(), m_fontCharsetCp };
    codePagesChanged();
    // Symbol fonts named without a charset are symbol fonts all the same.
    if (!m_fontCharsetGiven
        && (entry.name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0
            || entry.name.startsWith(QLatin1String("Wingdings"), Qt::CaseInsensitive)
            || entry.name.compare(QLatin1String("Webdings"), Qt::CaseInsensitive) == 0)) {
        entry.codePage = kSymbolCp;
    }
    m_fonts.insert(m_fontNumber, entry);
    formatsChanged();
    m_fontName.clear();
    m_fontPending = false;
}

// Code page of a font number: a negative number means the default font, and a font without a code
// page of its own, or not in the table, uses the document's.
int Parser::codePageOf(int font) const
{
    const auto it = m_fonts.constFind(font < 0 ? m_deff : font);
    if (it == m_fonts.constEnd() || it->codePage == 0)
        return m_ansiCp;
    return it->codePage;
}

QColor Parser::colour(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_colours.size())
        return {};
    return m_colours[static_cast<size_t>(index)];
}

// Starts a new run when the properties or the code pages changed. The old run must go out first,
// since flushRun() still reads m_runProps, m_runFormat and m_runCp.
void Parser::ensureRunProps()
{
    if (!(cur().chr == m_runProps) || m_cpChanged) {
        flushRun();
        m_runProps = cur().chr;
        m_runFormat = m_textOnly ? -1 : groupFormat();
        // A small cache with one place per remainder: fonts 3 and 11 share place 3 and push each
        // other out. The unsigned cast gives font -1 place 7.
        FontCodePage &known = m_codePages[static_cast<unsigned>(m_runProps.font) % 8];
        if (known.font != m_runProps.font)
            known = { m_runProps.font, codePageOf(m_runProps.font) };
        m_runCp = known.codePage;
        m_cpChanged = false;
    }
}

void Parser::addChar(char16_t c)
{
    if (cur().dest == Dest::LevelText) {
        // Values below 0x20 must pass here: they are the length and the placeholders of a level
        // text.
        if (!m_listRead.empty())
            m_listRead.back().raw.append(QChar(c));
        return;
    }
    // U+FFFC is what Qt puts in the text where an object such as a picture stands, so it must not
    // come in as a character.
    if ((c < 0x20 && c != u'\t') || c == 0xFFFC)
        return;
    const GroupState &s = cur();
    switch (s.dest) {
    case Dest::Body:
        ensureRunProps();
        // Bytes collected before this character are decoded first, or they would end up after it.
        flushBytes();
        m_run.append(QChar(c));
        return;
    case Dest::FieldInst:
        if (!m_fields.empty())
            m_fields.back().instruction.append(QChar(c));
        return;
    case Dest::FontTable:
        m_fontName.append(QChar(c));
        m_fontPending = true;
        return;
    default:
        return;
    }
}

// p == nullptr: one byte, given in n (from \'hh).
void Parser::plainBytes(const unsigned char *p, size_t n)
{
    unsigned char single = 0;
    if (!p) {
        single = static_cast<unsigned char>(n);
        p = &single;
        n = 1;
    }
    GroupState &s = cur();
    switch (s.dest) {
    case Dest::Body: {
        ensureRunProps();
        if (m_runCp == 1252) {
            // Room for all n characters is made first and the surplus cut afterwards. Each turn
            // writes, but out moves on only for a kept character: "a", 0x01, "b" fill two of the
            // three places.
            const qsizetype old = m_run.size();
            m_run.resize(old + static_cast<qsizetype>(n));
            QChar *out = m_run.data() + old;
            QChar *const first = out;
            const char16_t *cp1252 = tables().cp1252;
            for (size_t i = 0; i < n; ++i) {
                // Control characters other than tab have no place in a document's text.
                const char16_t c = cp1252[p[i]];
                *out = QChar(c);
                out += c != 0;
            }
            if (out - first != static_cast<qsizetype>(n))
                m_run.resize(old + (out - first));
        } else if (m_runCp == kSymbolCp) {
            // The byte keeps its number in the private area, so 0xB7 becomes U+F0B7; control
            // characters other than tab are dropped.
            for (size_t i = 0; i < n; ++i)
                if (p[i] >= 0x20)
                    m_run.append(QChar(char16_t(0xF000 + p[i])));
                else if (p[i] == '\t')
                    m_run.append(QLatin1Char('\t'));
        } else {
            // Not decoded yet, because a character of a multi-byte code page may come as two \'hh
            // escapes, which arrive in two calls.
            m_bytes.append(reinterpret_cast<const char *>(p), n);
        }
        return;
    }
    case Dest::FontTable:
        for (size_t i = 0; i < n; ++i) {
            if (p[i] == ';') {
                commitFont();
            } else {
                m_fontName.append(QChar(CodePage::decodeByte(p[i])));
                m_fontPending = true;
            }
        }
        return;
    case Dest::ColorTable:
        for (size_t i = 0; i < n; ++i) {
            // \colortbl;\red255; gives entry 0 without a colour and entry 1 as red. m_colourSet
            // tells an empty entry from black, which has the same three values.
            if (p[i] == ';') {
                m_colours.push_back(m_colourSet ? QColor(m_red, m_green, m_blue) : QColor());
                formatsChanged();
                m_red = m_green = m_blue = 0;
                m_colourSet = false;
            }
        }
        return;
    case Dest::FieldInst:
        if (!m_fields.empty()) {
            QString &inst = m_fields.back().instruction;
            for (size_t i = 0; i < n; ++i)
                inst.append(QChar(CodePage::decodeByte(p[i])));
        }
        return;
    case Dest::Pict:
        if (m_pict) {
            Picture &pic = *m_pict;
            for (size_t i = 0; i < n; ++i) {
                // Blanks and other characters between the digits are passed over. The digits 8 and
                // 9 become the byte 0x89.
                const int v = hexValue(p[i]);
                if (v < 0)
                    continue;
                if (pic.nibble < 0) {
                    pic.nibble = v;
                } else {
                    pic.data.append(static_cast<char>(pic.nibble * 16 + v));
                    pic.nibble = -1;
                }
            }
        }
        return;
    case Dest::LevelText:
        if (!m_listRead.empty()) {
            // Length and placeholders stay below 0x20; text bytes move up by 0xF000, so that
            // listLevel() can decode them once the level's font is known.
            for (size_t i = 0; i < n; ++i)
                m_listRead.back().raw.append(QChar(char16_t(p[i] < 0x20 ? p[i] : 0xF000 + p[i])));
        }
        return;
    case Dest::ListTable:
    case Dest::Skip:
        return;
    }
}

void Parser::binaryData(const unsigned char *p, size_t n)
{
    if (cur().dest == Dest::Pict && m_pict)
        m_pict->data.append(reinterpret_cast<const char *>(p), static_cast<qsizetype>(n));
}

// Decodes the collected bytes in one piece into m_run. This relies on m_runCp still being that of
// the run, so ensureRunProps() brings it about, through flushRun(), before it changes the code
// page.
void Parser::flushBytes()
{
    if (m_bytes.empty())
        return;
    // Decoders are kept by code page. Stateless ones carry nothing over, so half a character at
    // the end of one run cannot spoil the next.
    auto &decoder = m_decoders[m_runCp];
    if (!decoder) {
        const QByteArray name = codecName(m_runCp);
        decoder = std::make_unique<QStringDecoder>(
            name.isEmpty() ? "windows-1252" : name.constData(), QStringConverter::Flag::Stateless);
    }
    // Which codecs exist beyond the Unicode ones depends on how Qt was built and on the system;
    // where this one is lacking, CodePage converts the bytes instead.
    if (decoder->isValid()) {
        m_run.append(decoder->decode(
            QByteArrayView(m_bytes.data(), static_cast<qsizetype>(m_bytes.size()))));
    } else {
        m_run.append(CodePage::toQString(m_bytes));
    }
    m_bytes.clear();
}

// Gives the index of a format in the document's collection, making the format when first needed.
// What is cached holds while the fonts, the colours and the default font do; formatsChanged()
// empties it.
int Parser::charFormat(const CharProps &props)
{
    const auto known = m_formats.find(props);
    if (known != m_formats.end())
        return known->second;
    // Bounded however many formats a hostile text makes.
    constexpr size_t kMaxFormats = 4096;
    if (m_formats.size() >= kMaxFormats)
        m_formats.clear();
    QTextCharFormat f;
    const auto font = m_fonts.constFind(props.font < 0 ? m_deff : props.font);
    if (font != m_fonts.constEnd() && !font->name.isEmpty())
        f.setFontFamilies({ font->name });
    f.setFontPointSize(props.halfPoints / 2.0);
    if (props.bold)
        f.setFontWeight(QFont::Bold);
    if (props.italic)
        f.setFontItalic(true);
    if (props.underline)
        f.setFontUnderline(true);
    if (props.strike)
        f.setFontStrikeOut(true);
    if (props.vertical > 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (props.vertical < 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    const QColor fg = colour(props.fg);
    if (fg.isValid())
        f.setForeground(fg);
    const QColor bg = colour(props.bg);
    if (bg.isValid())
        f.setBackground(bg);
    if (props.link >= 0 && static_cast<size_t>(props.link) < m_links.size()) {
        f.setAnchor(true);
        f.setAnchorHref(m_links[static_cast<size_t>(props.link)]);
    }
    return m_formats.emplace(props, m_builder.charFormat(f)).first->second;
}

// Translates paragraph properties: 720 twips of \li, half an inch, become a margin of 48 pixels.
// Zeros are left unset. Membership in a list is not covered here; applyBlockFormat() sees to it.
QTextBlockFormat Parser::blockFormat(const ParProps &props) const
{
    QTextBlockFormat f;
    static constexpr Qt::Alignment aligns[]
        = { Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify };
    f.setAlignment(aligns[props.align & 3]);
    // Twips to the document's pixels at 96 dpi.
    if (props.li)
        f.setLeftMargin(props.li / 15.0);
    if (props.ri)
        f.setRightMargin(props.ri / 15.0);
    if (props.fi)
        f.setTextIndent(props.fi / 15.0);
    if (props.sb)
        f.setTopMargin(props.sb / 15.0);
    if (props.sa)
        f.setBottomMargin(props.sa / 15.0);
    return f;
}

// Sends the run on its way: decodes what is left, settles the table, then holds the run as a label
// or puts it out as text. The first run of a paragraph with more than blanks in it also settles,
// through resolveListItem(), whether the paragraph is a list item.
void Parser::flushRun()
{
    flushBytes();
    if (m_run.isEmpty())
        return;
    syncTable(false);
    if (m_runProps.listLabel) {
        holdLabel();
        return;
    }
    // Blanks between a paragraph's properties and its label are not yet its text.
    if (!m_itemResolved
        && std::all_of(m_run.cbegin(), m_run.cend(), [](QChar c) { return c == u' '; })) {
        // In a document the blanks go in now, and the paragraph can still join a list afterwards.
        if (m_textOnly) {
            // The label goes before them, as in the document.
            m_heldBlanks += m_run;
            m_run.resize(0);
            return;
        }
    } else {
        resolveListItem();
    }
    if (m_textOnly)
        appendText(m_run);
    else
        textOut(std::move(m_run), m_runFormat >= 0 ? m_runFormat : charFormat(m_runProps));
    m_run.resize(0); // keeps the buffer
}

// Keeps a label's text back. Its first piece fixes the formats: m_pendingFormat in case the label
// is shown as text, m_markerFormat in case it becomes the marker of a list item.
void Parser::holdLabel()
{
    // Kept until the paragraph shows whether it is an item of a list the table describes.
    if (m_pendingLabel.isEmpty()) {
        m_pendingFormat = m_runFormat >= 0 ? m_runFormat : charFormat(m_runProps);
        // Only a label formatted in its own group gives the marker its format.
        CharProps own = m_runProps;
        // The listLabel flag differs in any case and is evened out, so that only real changes,
        // such as a \f inside the label's group, count.
        own.listLabel = m_labelOuter.listLabel;
        m_markerFormat = own == m_labelOuter ? -1 : m_pendingFormat;
    }
    m_pendingLabel += symbolLabel(m_run);
    m_run.resize(0);
}

// The string plain text goes to now: the current cell while a table is open, else the paragraph.
// Cells come into being when first asked for, so the reference holds only until a further one is
// made.
QString &Parser::textTarget()
{
    if (m_table || !m_grid.empty()) {
        auto &row = m_grid[static_cast<size_t>(m_row)];
        if (row.size() <= static_cast<size_t>(m_col))
            row.resize(static_cast<size_t>(m_col) + 1);
        return row[static_cast<size_t>(m_col)];
    }
    return m_block;
}

void Parser::appendText(const QString &text)
{
    QString &target = textTarget();
    const qsizetype start = target.size();
    target.append(text);
    if (text.contains(QChar::LineSeparator) || text.contains(QChar::ParagraphSeparator)) {
        QChar *c = target.data() + start;
        for (QChar *const end = target.data() + target.size(); c != end; ++c) {
            if (*c == QChar::LineSeparator || *c == QChar::ParagraphSeparator)
                *c = QLatin1Char('\n');
        }
    }
}

// Closes the plain text. The last paragraph gets its LF like the others, and an empty one adds
// nothing: "a" and LF, followed by the LF of an empty paragraph, is cut back to "a" and one LF.
void Parser::finishText()
{
    // run() closes a table only where m_table is set, that is for a document, so an open grid is
    // closed here.
    if (!m_grid.empty())
        endTable();
    m_text += m_block;
    m_text += QLatin1Char('\n');
    if (m_text.endsWith(QLatin1String("\n\n")) || m_text == QLatin1String("\n"))
        m_text.chop(1);
}

// Gives the paragraph at the cursor its format as it ends. List items keep their list through the
// object index; other paragraphs are compared with what the block is known to have, which saves
// calls into the document.
void Parser::applyBlockFormat()
{
    if (m_textOnly)
        return;
    ParProps par = cur().par;
    if (m_itemList)
        par.li = par.fi = 0; // the list indents its items
    if (m_itemList) {
        // Setting a format without the list would take the item out of it.
        QTextBlockFormat format = blockFormat(par);
        format.setObjectIndex(m_itemList->objectIndex());
        commitText();
        m_cursor.setBlockFormat(format);
        // Qt draws the marker in the block's character format: the label's own when the item
        // stored one, else the paragraph mark's, the properties in force where it ends.
        m_builder.setBlockCharFormat(m_markerFormat >= 0 ? m_markerFormat : groupFormat());
        m_markerFormat = -1;
        forgetBlock();
        return;
    }
    // Nothing to do, as the block was made with this very format. Buffered text may stay buffered,
    // which lets many paragraphs go in with one insertion.
    if (m_blockPlain && m_blockKnown && par == m_blockProps)
        return;
    commitText();
    // A block still in a list is given its format even when the properties match, since m_blockFmt
    // names no list and so takes it out.
    if (!m_blockKnown || !(par == m_blockProps) || m_cursor.block().textList()) {
        m_blockIndex = m_builder.blockFormat(blockFormat(par));
        m_blockFmt = m_builder.blockFormatAt(m_blockIndex);
        m_cursor.setBlockFormat(m_blockFmt);
        m_blockProps = par;
        m_blockKnown = true;
    }
}

// Finds a level definition in two steps, \ls to \listid and \listid to the levels; null when
// either is unknown or the list has no such level. The pointer leads into m_listDefs and holds
// until that \listid is read again.
const RtfList::LevelDef *Parser::listLevel(int ls, int level)
{
    if (ls <= 0)
        return nullptr;
    const auto o = m_overrides.find(ls);
    if (o == m_overrides.end())
        return nullptr;
    const auto d = m_listDefs.find(o->second);
    if (d == m_listDefs.end() || level < 0 || static_cast<size_t>(level) >= d->second.size())
        return nullptr;
    ListLevelRead &read = d->second[static_cast<size_t>(level)];
    // Decoded at first use, when the level's font and the code pages can be looked up, and once
    // only, as the flag is kept with the definition.
    if (!read.resolved) {
        read.resolved = true;
        const bool symbol = codePageOf(read.font) == kSymbolCp;
        QString decoded;
        for (const QChar c : std::as_const(read.raw)) {
            const char16_t u = c.unicode();
            // Bytes moved up by 0xF000 come back here: U+F02E becomes a full stop. In a symbol
            // font they stay as they are for symbolLabel().
            if (u >= 0xF020 && u <= 0xF0FF && !symbol)
                decoded += QChar(CodePage::decodeByte(static_cast<unsigned char>(u - 0xF000)));
            else
                decoded += c;
        }
        decoded = symbolLabel(decoded);
        // The first character counts the characters of the level text.
        const int n = decoded.isEmpty() ? 0 : decoded.at(0).unicode();
        // Take length 3, placeholder 0, a full stop, placeholder 1 and a closing semicolon: of
        // these five characters mid(1, 3) takes the level text. A length that reaches past the end
        // is not used; the text then runs up to the first semicolon.
        if (n < decoded.size())
            read.def.text = decoded.mid(1, n);
        else
            read.def.text = decoded.mid(1).section(QLatin1Char(';'), 0, 0);
    }
    return &read.def;
}

// Decides once per paragraph whether it is a list item, before its first text goes in. An item of
// a known list drops its stored label, because the label is counted anew for plain text or drawn
// by Qt as a marker; otherwise the stored label becomes ordinary text.
void Parser::resolveListItem()
{
    if (m_itemResolved)
        return;
    m_itemResolved = true;
    const ParProps &par = cur().par;
    const RtfList::LevelDef *def = listLevel(par.ls, par.ilvl);
    if (!def) {
        // Not a list the table describes: the label as it was stored.
        m_markerFormat = -1;
        if (m_textOnly)
            appendText(std::exchange(m_heldBlanks, QString()));
        if (!m_pendingLabel.isEmpty()) {
            if (m_textOnly)
                appendText(m_pendingLabel);
            else
                textOut(m_pendingLabel, m_pendingFormat);
        }
        m_pendingLabel.clear();
        return;
    }
    m_pendingLabel.clear();
    if (m_textOnly) {
        appendText(RtfList::plainLabel(m_numbering, par.ls, par.ilvl, *def)
            + std::exchange(m_heldBlanks, QString()));
        return;
    }
    // Items of deeper levels that follow count afresh, as in a word processor.
    for (auto it = m_lists.lower_bound({ par.ls, par.ilvl + 1 });
         it != m_lists.end() && it->first.first == par.ls;)
        it = m_lists.erase(it);
    // The list takes in the cursor's block, so the text and paragraphs read before must be in the
    // document by now.
    commitText();
    m_blockPlain = false;
    QPointer<QTextList> &list = m_lists[{ par.ls, par.ilvl }];
    // Null for the first item, after an item of an outer level removed the entry, or when the
    // document deleted the list.
    if (!list)
        list = m_cursor.createList(RtfList::formatOf(*def, par.ls, par.ilvl));
    else
        list->add(m_cursor.block());
    m_itemList = list;
}

// Ends the paragraph's list and format side and clears what belonged to it alone. Callers flush
// the run first, so that the paragraph's last text has passed through resolveListItem() by now.
void Parser::endParagraphItem()
{
    // An item without text arrives here with its label still pending.
    if (!m_pendingLabel.isEmpty())
        resolveListItem();
    // Reached by a paragraph of nothing but blanks, which plain text held back for a label that
    // did not come.
    if (!m_heldBlanks.isEmpty())
        appendText(std::exchange(m_heldBlanks, QString()));
    applyBlockFormat();
    m_itemResolved = false;
    m_itemList = nullptr;
    m_pendingLabel.clear();
}

// Ends a paragraph, for \par, \sect, \page and the rows of nested tables. The old block gets its
// format before the new one is made from it.
void Parser::paragraphBreak()
{
    flushRun();
    // An empty paragraph has no run to bring this about, yet it too may begin or leave a table.
    syncTable(false);
    endParagraphItem();
    if (m_textOnly) {
        // Inside a cell a paragraph end is a LF in the cell's text; outside, the paragraph is
        // complete and moves to m_text.
        if (!m_grid.empty()) {
            textTarget().append(QLatin1Char('\n'));
        } else {
            m_text += m_block;
            m_text += QLatin1Char('\n');
            m_block.resize(0);
            m_afterTable = false;
            m_blocks++;
        }
        return;
    }
    // The new paragraph starts with this one's format; its own \par corrects it if need be.
    blockOut(groupFormat());
}

void Parser::textOut(const QString &text, int format)
{
    if (text.isEmpty())
        return;
    // "\r" then "\n" would be one break in one insertion but two in two.
    if (!m_out.isEmpty() && format == m_outRuns.back().format && m_out.back() == u'\r'
        && text.front() == u'\n')
        commitText();
    // Fixed when the buffer begins, since the block its text starts in decides what the breaks
    // inside it look like.
    if (m_out.isEmpty())
        m_outFolds = m_blockPlain && m_blockKnown;
    if (m_outRuns.empty() || m_outRuns.back().format != format)
        m_outRuns.push_back({ m_out.size(), format });
    m_out += text;
}

void Parser::textOut(QString &&text, int format)
{
    // The run's buffer becomes the text on its way, and the emptied one the next run's.
    if (m_out.isEmpty() && !text.isEmpty()) {
        m_outRuns.push_back({ 0, format });
        m_outFolds = m_blockPlain && m_blockKnown;
        m_out.swap(text);
        text.resize(0);
        return;
    }
    textOut(std::as_const(text), format);
    text.resize(0);
}

void Parser::blockOut(int format)
{
    // Qt gives the blocks of one insertion the format of the block it starts in (and each the
    // insertion's character format, which textOut keeps to one): the same as inserting the
    // block on its own when that block has the paragraph format.
    const bool joins = m_blockPlain && m_blockKnown && (m_out.isEmpty() || m_outFolds);
    if (joins) {
        textOut(QString(QChar::ParagraphSeparator), format);
    } else {
        commitText();
        m_builder.insertBlock(m_blockIndex, format);
    }
    m_blockPlain = true;
}

// Puts the buffered text into the document. It must come before anything that reads or moves
// m_cursor, which would otherwise work without text already read.
void Parser::commitText()
{
    if (m_out.isEmpty())
        return;
    m_builder.insertRuns(m_out, m_outRuns);
    m_out.resize(0);
    m_outRuns.clear();
}

// Brings the table state in line with what comes next: opens a table, leaves it, or moves on to
// the next row or cell. \cell and \row just set flags, and the move is made here when more content
// arrives.
void Parser::syncTable(bool wantCell)
{
    // What stands between \trowd and \row belongs to the table even where \intbl is missing;
    // wantCell is for a \cell, which asks for a table by itself.
    const bool want = wantCell || m_rowOpen || cur().par.intbl || cur().par.itap > 0;
    if (!m_table && m_grid.empty()) {
        if (want)
            startTable();
        return;
    }
    if (!want) {
        endTable();
        return;
    }
    if (m_rowEnded) {
        ++m_row;
        m_col = 0;
        m_rowEnded = m_cellEnded = false;
        const int need = static_cast<int>(std::min<size_t>(m_cellx.size(), kMaxTableColumns));
        if (m_textOnly) {
            m_grid.emplace_back();
            m_columns = std::max(m_columns, need);
            return;
        }
        // Every change of a table's shape makes Qt go over all its cells again, and so does the
        // next question put to it: rows are added in doubling batches, the spare ones go at its
        // end, and the shape is kept here rather than asked for.
        commitText();
        // Starting from 1 the rows go to 2, 4, 8 and so on, until 1024 are added at a time.
        if (m_row >= m_tableRows) {
            const int more = std::min(m_tableRows, kMaxRowBatch);
            m_table->appendRows(more);
            m_tableRows += more;
        }
        if (need > m_tableColumns) {
            m_table->appendColumns(need - m_tableColumns);
            m_tableColumns = need;
        }
        m_cursor = m_table->cellAt(m_row, 0).firstCursorPosition();
        forgetBlock();
    } else if (m_cellEnded) {
        m_cellEnded = false;
        if (m_col + 1 >= kMaxTableColumns)
            return; // keep writing into the last cell
        ++m_col;
        if (m_textOnly) {
            m_columns = std::max(m_columns, m_col + 1);
            return;
        }
        commitText();
        if (m_col >= m_tableColumns) {
            m_table->appendColumns(1);
            ++m_tableColumns;
        }
        m_cursor = m_table->cellAt(m_row, m_col).firstCursorPosition();
        forgetBlock();
    }
}

// Opens a table at the cursor from the first row's definition. It starts with one row; syncTable()
// adds others and endTable() removes the spare ones.
void Parser::startTable()
{
    if (m_textOnly) {
        // As the document does it: the empty paragraph the last \par opened gives way to the
        // table, unless nothing but the table or another table comes before it.
        if (!m_block.isEmpty()) {
            m_text += m_block;
            m_text += QLatin1Char('\n');
        } else if (m_blocks == 0 || m_afterTable) {
            m_text += QLatin1Char('\n');
        }
        m_block.resize(0);
        m_grid.assign(1, {});
        m_columns = std::clamp(static_cast<int>(m_cellx.size()), 1, kMaxTableColumns);
        m_row = m_col = 0;
        m_cellEnded = m_rowEnded = false;
        return;
    }
    // The table takes the place of the empty paragraph the last \par opened; Qt keeps a
    // paragraph after every table anyway.
    commitText();
    m_builder.flush();
    const QTextBlock block = m_cursor.block();
    const QTextBlock previous = block.previous();
    // A length of 1 is a block with its end mark alone. The frame test keeps a paragraph right
    // after another table from being joined to that table's last cell.
    if (block.length() == 1 && previous.isValid()
        && QTextCursor(previous).currentFrame() == m_cursor.currentFrame()) {
        m_cursor.deletePreviousChar();
    }
    const int columns = std::clamp(static_cast<int>(m_cellx.size()), 1, kMaxTableColumns);
    QTextTableFormat format = RichText::newTableFormat();
    // The table's border as given, else as the first row's cells have theirs; padding and a
    // width in percent as given.
    int border = m_rowBorder;
    if (border < 0) {
        border = 0;
        for (const CellDef &d : m_cellDefs)
            border = std::max({ border, d.side[0], d.side[1], d.side[2], d.side[3] });
    }
    m_tableBorder = border;
    format.setBorder(border > 0 ? std::max(1.0, border / 15.0) : 0.0); // a hairline is a pixel
    if (border == 0)
        format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    if (m_rowPadding >= 0)
        format.setCellPadding(m_rowPadding / 15.0);
    const bool percent = m_widthKind == 2 && m_width > 0;
    if (percent)
        format.setWidth(
            QTextLength(QTextLength::PercentageLength, std::min(100.0, m_width / 50.0)));
    // Edges turn into widths by taking differences: 1440 and 4320 give 1440 and 2880 twips, so 96
    // and 192 pixels, or 33.3 and 66.7 percent. The test also keeps back() from an empty vector,
    // as columns is at least 1.
    if (static_cast<int>(m_cellx.size()) == columns) {
        QList<QTextLength> widths;
        int left = 0;
        const double total = std::max(1, m_cellx.back());
        for (const int x : m_cellx) {
            const int w = std::max(1, x - left);
            widths.append(percent ? QTextLength(QTextLength::PercentageLength, w * 100.0 / total)
                                  : QTextLength(QTextLength::FixedLength, w / 15.0));
            left = x;
        }
        format.setColumnWidthConstraints(widths);
    }
    m_table = m_cursor.insertTable(1, columns, format);
    m_tableRows = 1;
    m_tableColumns = columns;
    m_row = m_col = 0;
    m_cellEnded = m_rowEnded = false;
    forgetBlock();
}

// Closes the open table. Plain text writes the grid out row by row; a document makes the noted
// merges, loses its spare rows and gets the cursor behind the table.
void Parser::endTable()
{
    if (m_textOnly) {
        for (const auto &row : m_grid) {
            // Short rows are filled up, so every row has m_columns - 1 tabs between cells.
            for (int c = 0; c < m_columns; ++c) {
                if (c > 0)
                    m_text += QLatin1Char('\t');
                if (static_cast<size_t>(c) < row.size())
                    m_text += row[static_cast<size_t>(c)];
            }
            m_text += QLatin1Char('\n');
        }
        m_grid.clear();
        m_afterTable = true;
        m_blocks++;
        return;
    }
    commitText();
    m_builder.flush(); // merging cells moves text
    // Merges that reach the last row had no cell below to close them.
    while (!m_openV.empty())
        closeVerticalMerge(m_openV.begin()->first);
    // Across first, then down: a merge down takes the width its first row's cell has.
    std::stable_partition(
        m_merges.begin(), m_merges.end(), [](const Merge &m) { return m.columns > 0; });
    for (const Merge &m : m_merges) {
        const int columns
            = m.columns > 0 ? m.columns : m_table->cellAt(m.row, m.column).columnSpan();
        if (m.row + m.rows <= m_tableRows && m.column + columns <= m_tableColumns)
            m_table->mergeCells(m.row, m.column, m.rows, columns);
    }
    m_merges.clear();
    // m_row is the last row used, so those from m_row + 1 on are spare: at row 4 of 8 rows, three
    // go.
    if (m_tableRows > m_row + 1)
        m_table->removeRows(m_row + 1, m_tableRows - m_row - 1);
    m_cursor = m_table->lastCursorPosition();
    m_cursor.movePosition(QTextCursor::NextBlock);
    m_table = nullptr;
    forgetBlock();
}

// Ends a cell. With wantCell true an empty cell is entered as well, so two \cell marks in a row
// count as two cells.
void Parser::endCell()
{
    flushRun();
    syncTable(true);
    endParagraphItem();
    m_cellEnded = true;
}

// Takes the picture out of m_pict first, so that another can be read. The \pict group is already
// popped, so cur() is the group around it, and a picture outside body text is dropped.
void Parser::finishPicture()
{
    std::unique_ptr<Picture> pic = std::move(m_pict);
    m_pictDepth = -1;
    if (pic && m_options.images && !m_textOnly && cur().dest == Dest::Body)
        insertPicture(*pic);
}

// Decodes the picture where it can, works out its display size and inserts it. A picture that is
// not decoded becomes a grey crossed box of its stated size, so that it keeps its place in the
// text.
void Parser::insertPicture(Picture &pic)
{
    QImage image;
    QSize stated; // what the picture's header says it decodes to
    if (pic.bitmap && !pic.data.isEmpty()) {
        QBuffer buffer(&pic.data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        // The decoded size is known before decoding: a picture that claims to be huge, or that
        // the rest of the document's budget does not cover, is not decoded.
        if (size.isValid() && size.width() <= kMaxImageSide && size.height() <= kMaxImageSide) {
            stated = size;
            const qint64 pixels = qint64(size.width()) * size.height();
            if (pixels <= m_pixelsLeft) {
                m_pixelsLeft -= pixels;
                image = reader.read();
            }
        }
    }
    const bool decoded = !image.isNull();
    // The natural size comes from the decoded image, else from the picture's own header, else from
    // \picw and \pich.
    double natW = decoded ? image.width() : stated.isValid() ? stated.width() : pic.picw;
    double natH = decoded ? image.height() : stated.isValid() ? stated.height() : pic.pich;
    // An inch is 2540 units or 96 pixels, so \picw2540 gives 96.
    if (!decoded && !stated.isValid() && pic.metafile) {
        // \picw and \pich of a metafile are in hundredths of a millimetre.
        natW = pic.picw * 96.0 / 2540.0;
        natH = pic.pich * 96.0 / 2540.0;
    }
    // \picwgoal1440 is 96 pixels, and \picscalex50 makes that 48.
    double w = pic.goalw > 0 ? pic.goalw / 15.0 : natW;
    double h = pic.goalh > 0 ? pic.goalh / 15.0 : natH;
    w = w * std::clamp(pic.scalex, 1, 10000) / 100.0;
    h = h * std::clamp(pic.scaley, 1, 10000) / 100.0;
    // Sizes below a pixel are raised, to 1 for a decoded image and to 32 for a box, which would
    // otherwise hardly be seen.
    if (w < 1 || h < 1) {
        w = std::max(w, decoded ? 1.0 : 32.0);
        h = std::max(h, decoded ? 1.0 : 32.0);
    }
    w = std::min<double>(w, kMaxImageSide);
    h = std::min<double>(h, kMaxImageSide);
    QString name;
    if (!decoded) {
        int pw = std::clamp(static_cast<int>(w), 1, kMaxPlaceholder);
        int ph = std::clamp(static_cast<int>(h), 1, kMaxPlaceholder);
        // Placeholders of one size are one picture; past the budget they are drawn small and
        // shown at their size.
        if (qint64(pw) * ph > m_pixelsLeft) {
            // A box of 1024 by 512 is drawn at 64 by 32, while w and h keep the size it is shown
            // at.
            const double shrink = std::min(1.0, 64.0 / std::max(pw, ph));
            pw = std::max(1, static_cast<int>(pw * shrink));
            ph = std::max(1, static_cast<int>(ph * shrink));
        }
        QString &shared = m_placeholders[{ pw, ph }];
        if (shared.isEmpty()) {
            m_pixelsLeft -= std::min<qint64>(m_pixelsLeft, qint64(pw) * ph);
            image = QImage(pw, ph, QImage::Format_RGB32);
            image.fill(QColor(0xE8, 0xE8, 0xE8));
            QPainter painter(&image);
            painter.setPen(QColor(0x90, 0x90, 0x90));
            painter.drawRect(0, 0, pw - 1, ph - 1);
            painter.drawLine(0, 0, pw - 1, ph - 1);
            painter.drawLine(0, ph - 1, pw - 1, 0);
        } else {
            name = shared;
        }
    }
    if (name.isEmpty()) {
        // One counter for the whole program, so the names of pictures from several texts do not
        // clash in one document; atomic, so that two threads cannot draw the same number.
        static std::atomic<quint64> counter { 0 };
        name = QStringLiteral("brix-rtf-image:%1").arg(++counter);
        m_cursor.document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
        if (!decoded)
            m_placeholders[{ image.width(), image.height() }] = name;
    }
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(w);
    format.setHeight(h);
    // The stored bytes and sizes go along on the format, so they can be had again even where just
    // a box is shown.
    if (!pic.data.isEmpty() && !pic.kind.isEmpty()) {
        format.setProperty(RtfImageProperty::Data, pic.data);
        format.setProperty(RtfImageProperty::Kind, pic.kind);
        format.setProperty(RtfImageProperty::PicW, pic.picw);
        format.setProperty(RtfImageProperty::PicH, pic.pich);
    }
    flushRun();
    // The picture may be the first thing in a cell or a list item, so both are settled before it
    // goes in, as flushRun() does for text.
    syncTable(false);
    resolveListItem();
    commitText();
    m_cursor.insertImage(format);
}

// Handles a backslash followed by a character that is not a letter. Escaped braces and backslashes
// go through plainBytes() like other text, so that they also work in field instructions and level
// texts.
void Parser::controlSymbol(unsigned char c)
{
    m_ignorable = false;
    if (c == '*') {
        // Holds for the next token only; controlWord() reads and clears it.
        m_ignorable = true;
        return;
    }
    if (m_skip > 0 && (c == '\\' || c == '{' || c == '}' || c == '~' || c == '-' || c == '_')) {
        skipOneChar();
        return;
    }
    switch (c) {
    case '\\':
    case '{':
    case '}':
        plainBytes(&c, 1);
        break;
    case '~':
        addChar(0x00A0);
        break;
    case '-':
        addChar(0x00AD);
        break;
    case '_':
        addChar(0x2011);
        break;
    case '\r':
    case '\n':
        // A backslash before a line end means the same as \par.
        if (cur().dest == Dest::Body)
            paragraphBreak();
        break;
    case '\t':
        addChar(u'\t');
        break;
    default:
        break;
    }
}

// Acts on one control word in the current group. Two gates come first: a skipped group ignores
// nearly everything, and \* skips the words not let through here. After them the switch changes
// the group's state or calls a method. s stays valid throughout, as no group is opened or closed
// here.
void Parser::controlWord(std::string_view word, bool hasParam, int64_t param)
{
    const bool ignorable = m_ignorable;
    m_ignorable = false;
    GroupState &s = cur();
    const Op op = controlWords().find(word);
    if ((op >= Op::Plain && op <= Op::Highlight) || op == Op::FldRslt || op == Op::ListText)
        s.format = -1; // the group's character properties change

    // Fallback characters after \uN are text and \'hh; control words are read as usual.
    if (s.dest == Dest::Skip) {
        if (op == Op::NestRow && s.nestTableProps && m_stack.size() >= 2
            && m_stack[m_stack.size() - 2].dest == Dest::Body) {
            // A nested table's row ends inside its ignorable properties group.
            paragraphBreak();
        }
        return;
    }

    // Leaves out INT_MIN, which m_codePages keeps for unused entries.
    const int value = clampInt(param, -0x7fffffff, 0x7fffffff);
    // \b and \b1 switch on, \b0 switches off.
    const bool on = !hasParam || param != 0;

    if (ignorable) {
        // An ignorable destination is skipped unless we know it.
        switch (op) {
        case Op::FldInst:
        case Op::ShpPict:
        case Op::Pict:
        case Op::FontTable:
        case Op::ColorTable:
        case Op::FldRslt:
        case Op::ListTable:
            break;
        case Op::NestTableProps:
            s.dest = Dest::Skip;
            s.nestTableProps = true;
            return;
        default:
            s.dest = Dest::Skip;
            return;
        }
    }

    switch (op) {
    case Op::Ignore:
        break;
    case Op::SkipDest:
        s.dest = Dest::Skip;
        break;
    case Op::FontTable:
        s.dest = Dest::FontTable;
        break;
    case Op::ColorTable:
        s.dest = Dest::ColorTable;
        m_colourSet = false;
        break;
    case Op::Field:
        if (s.dest == Dest::Body)
            m_fields.push_back({ static_cast<int>(m_stack.size()) - 1, QString() });
        break;
    case Op::FldInst:
        if (s.dest == Dest::Body && !m_fields.empty())
            s.dest = Dest::FieldInst;
        else
            s.dest = Dest::Skip;
        break;
    // The result is read as normal body text. A HYPERLINK instruction adds its target to the
    // group's properties; other fields leave the result they have stored as plain text.
    case Op::FldRslt:
        if (!m_fields.empty() && s.dest == Dest::Body) {
            const QString target = hyperlinkTarget(m_fields.back().instruction);
            if (!target.isEmpty()) {
                m_links.push_back(target);
                s.chr.link = static_cast<int>(m_links.size()) - 1;
            }
        }
        break;
    // Text before the picture goes out first. A \pict inside another picture, or outside body
    // text, is skipped.
    case Op::Pict:
        if (s.dest == Dest::Body && !m_pict) {
            flushRun();
            s.dest = Dest::Pict;
            m_pict = std::make_unique<Picture>();
            m_pictDepth = static_cast<int>(m_stack.size()) - 1;
        } else {
            s.dest = Dest::Skip;
        }
        break;
    case Op::ShpPict:
        break;
    case Op::NestTableProps:
        s.dest = Dest::Skip;
        s.nestTableProps = true;
        break;
    // The properties around the label are kept, so that holdLabel() can tell what the label's own
    // group changed.
    case Op::ListText:
        m_labelOuter = s.chr;
        s.chr.listLabel = true;
        break;
    case Op::ListTable:
        s.dest = Dest::ListTable;
        m_inOverride = word == "listoverridetable";
        break;
    case Op::List:
        if (s.dest == Dest::ListTable)
            m_listRead.clear();
        break;
    case Op::ListLevel:
        if (s.dest == Dest::ListTable && m_listRead.size() < RtfList::kLevels)
            m_listRead.emplace_back();
        break;
    case Op::LevelNfc:
        if (s.dest == Dest::ListTable && !m_listRead.empty())
            m_listRead.back().def.nfc = value;
        break;
    case Op::LevelStartAt:
        if (s.dest == Dest::ListTable && !m_listRead.empty())
            m_listRead.back().def.start = std::clamp(value, 0, 32767);
        break;
    case Op::LevelFollow:
        if (s.dest == Dest::ListTable && !m_listRead.empty())
            m_listRead.back().def.follow = value;
        break;
    case Op::LevelText:
        s.dest = s.dest == Dest::ListTable && !m_listRead.empty() ? Dest::LevelText : Dest::Skip;
        break;
    // This relies on the order of the words: in the list table \listid follows the levels and
    // files them, in the override table it precedes \ls and is kept until then.
    case Op::ListId:
        if (s.dest == Dest::ListTable) {
            if (m_inOverride)
                m_overrideList = value;
            else
                m_listDefs[value] = m_listRead;
        }
        break;
    case Op::ListOverride:
        m_overrideList = 0;
        break;
    // Inside the override table the word ties its number to a list; in text it makes the paragraph
    // refer to that number.
    case Op::Ls:
        if (s.dest == Dest::ListTable) {
            if (m_inOverride)
                m_overrides[value] = m_overrideList;
        } else {
            s.par.ls = value;
        }
        break;
    case Op::Ilvl:
        s.par.ilvl = std::clamp(value, 0, RtfList::kLevels - 1);
        break;
    // Footnote marks are numbered in the order they are met. The notes themselves are skipped, so
    // a \chftn inside one does not count again.
    case Op::Chftn:
        if (s.dest == Dest::Body) {
            const QString number = QString::number(++m_footnotes);
            for (const QChar c : number)
                addChar(c.unicode());
        }
        break;
    case Op::Ansi:
        setAnsiCp(1252);
        break;
    case Op::Mac:
        setAnsiCp(10000);
        break;
    case Op::Pc:
        setAnsiCp(437);
        break;
    case Op::Pca:
        setAnsiCp(850);
        break;
    // A code page without a codec name is ignored, and the one set before, for instance by \ansi,
    // stays.
    case Op::AnsiCpg:
        if (!codecName(value).isEmpty())
            setAnsiCp(value);
        break;
    case Op::Deff:
        m_deff = value;
        codePagesChanged();
        formatsChanged();
        break;
    case Op::Uc:
        s.uc = std::clamp(value, 0, kMaxUc);
        break;
    case Op::U: {
        const int v = value < 0 ? value + 65536 : value;
        addChar(static_cast<char16_t>(v & 0xffff));
        m_skip = s.uc;
        break;
    }
    case Op::Bin:
        break; // without a length
    case Op::FCharset:
        if (s.dest == Dest::FontTable) {
            m_fontCharsetCp = codePageOfCharset(value);
            m_fontCharsetGiven = true;
        }
        break;
    case Op::Cpg:
        if (s.dest == Dest::FontTable && !codecName(value).isEmpty()) {
            m_fontCharsetCp = value;
            m_fontCharsetGiven = true;
        }
        break;
    case Op::Red:
        m_red = std::clamp(value, 0, 255);
        m_colourSet = true;
        break;
    case Op::Green:
        m_green = std::clamp(value, 0, 255);
        m_colourSet = true;
        break;
    case Op::Blue:
        m_blue = std::clamp(value, 0, 255);
        m_colourSet = true;
        break;
    // A page break is not kept as such; it ends the paragraph.
    case Op::Par:
    case Op::Page:
        if (s.dest == Dest::Body)
            paragraphBreak();
        break;
    case Op::Line:
        addChar(QChar::LineSeparator);
        break;
    case Op::Tab:
        addChar(u'\t');
        break;
    case Op::Cell:
        if (s.dest == Dest::Body)
            endCell();
        break;
    // The order matters: the text goes into its cell, the paragraph gets its format, and then
    // rowCells() applies the definitions to the finished row. With no table open, \row merely
    // clears m_rowOpen.
    case Op::Row:
        if (s.dest == Dest::Body) {
            flushRun();
            if (m_table || !m_grid.empty()) {
                applyBlockFormat();
                if (m_table)
                    rowCells();
                m_rowEnded = true;
                m_cellEnded = false;
            }
            m_rowOpen = false;
        }
        break;
    // Tables inside cells are flattened: a nested cell ends in a tab and a nested row in a
    // paragraph end.
    case Op::NestCell:
        addChar(u'\t');
        break;
    case Op::NestRow:
        if (s.dest == Dest::Body)
            paragraphBreak();
        break;
    case Op::Emdash:
        addChar(0x2014);
        break;
    case Op::Endash:
        addChar(0x2013);
        break;
    case Op::Bullet:
        addChar(0x2022);
        break;
    case Op::LQuote:
        addChar(0x2018);
        break;
    case Op::RQuote:
        addChar(0x2019);
        break;
    case Op::LDblQuote:
        addChar(0x201C);
        break;
    case Op::RDblQuote:
        addChar(0x201D);
        break;
    case Op::Emspace:
        addChar(0x2003);
        break;
    case Op::Enspace:
        addChar(0x2002);
        break;
    case Op::Qmspace:
        addChar(0x2005);
        break;
    // The link and the label mark come from the group's role, not from its formatting, so \plain
    // must leave them alone.
    case Op::Plain: {
        const int link = s.chr.link;
        const bool label = s.chr.listLabel;
        s.chr = CharProps();
        s.chr.link = link;
        s.chr.listLabel = label;
        break;
    }
    // In the font table \fN starts an entry, after filing one whose semicolon was missing. In the
    // list table it also gives the level the font its text is decoded with.
    case Op::F:
        if (s.dest == Dest::FontTable) {
            if (m_fontPending)
                commitFont();
            m_fontNumber = value;
            m_fontCharsetCp = 0;
            m_fontCharsetGiven = false;
            m_fontName.clear();
            m_fontPending = true;
        } else {
            s.chr.font = value;
            if (s.dest == Dest::ListTable && !m_listRead.empty())
                m_listRead.back().font = value;
        }
        break;
    // \fs0 gives the default of 24 half-points, that is 12 pt.
    case Op::Fs:
        s.chr.halfPoints = value > 0 ? std::min(value, 3276) : 24;
        break;
    case Op::B:
        s.chr.bold = on;
        break;
    case Op::I:
        s.chr.italic = on;
        break;
    case Op::Ul:
        s.chr.underline = on;
        break;
    case Op::UlNone:
        s.chr.underline = false;
        break;
    case Op::Strike:
        s.chr.strike = on;
        break;
    case Op::Super:
        s.chr.vertical = on ? 1 : 0;
        break;
    case Op::Sub:
        s.chr.vertical = on ? -1 : 0;
        break;
    case Op::NoSuperSub:
        s.chr.vertical = 0;
        break;
    case Op::Up:
        s.chr.vertical = (!hasParam || value > 0) ? 1 : 0;
        break;
    case Op::Dn:
        s.chr.vertical = (!hasParam || value > 0) ? -1 : 0;
        break;
    case Op::Cf:
        s.chr.fg = value;
        break;
    case Op::Cb:
        s.chr.bg = value;
        break;
    // Colour 0 means no highlight here.
    case Op::Highlight:
        s.chr.bg = value > 0 ? value : -1;
        break;
    // Clears \intbl and \ls too, so the paragraph leaves its table or list unless they are given
    // again.
    case Op::Pard: {
        s.par = ParProps();
        break;
    }
    case Op::Ql:
        s.par.align = 0;
        break;
    case Op::Qc:
        s.par.align = 1;
        break;
    case Op::Qr:
        s.par.align = 2;
        break;
    case Op::Qj:
        s.par.align = 3;
        break;
    case Op::Li:
        s.par.li = std::clamp(value, -31680, 31680);
        break;
    case Op::Ri:
        s.par.ri = std::clamp(value, -31680, 31680);
        break;
    case Op::Fi:
        s.par.fi = std::clamp(value, -31680, 31680);
        break;
    case Op::Sb:
        s.par.sb = std::clamp(value, 0, 31680);
        break;
    case Op::Sa:
        s.par.sa = std::clamp(value, 0, 31680);
        break;
    case Op::Intbl:
        s.par.intbl = on;
        break;
    case Op::Itap:
        s.par.itap = std::clamp(value, 0, 64);
        break;
    case Op::Clmgf:
        m_nextCell.first = true;
        break;
    case Op::Clmrg:
        m_nextCell.merged = true;
        break;
    case Op::Clvmgf:
        m_nextCell.firstV = true;
        break;
    case Op::Clvmrg:
        m_nextCell.mergedV = true;
        break;
    case Op::Clvertalt:
    case Op::Clvertalc:
    case Op::Clvertalb:
        m_nextCell.valign = op == Op::Clvertalt ? 1 : op == Op::Clvertalc ? 2 : 3;
        break;
    case Op::ClBorder: {
        // The last letter names the side: t, l, b or r. The side counts as 15 twips wide, one
        // pixel, until \brdrw or \brdrnone says otherwise.
        const char side = word.back();
        int &w = m_nextCell.side[side == 't' ? 0 : side == 'l' ? 1 : side == 'b' ? 2 : 3];
        w = 15;
        m_borderTarget = &w;
        break;
    }
    // The sides of the row share one value, so the last width given holds for the table.
    case Op::TrBorder:
        m_rowBorder = std::max(m_rowBorder, 0);
        m_borderTarget = &m_rowBorder;
        break;
    case Op::Brdrw:
        if (m_borderTarget)
            *m_borderTarget = std::clamp(value, 1, 750);
        break;
    case Op::BrdrNone:
        if (m_borderTarget)
            *m_borderTarget = 0;
        break;
    case Op::Clcbpat:
        m_nextCell.background = value;
        break;
    case Op::Trpadd:
        m_rowPadding = std::clamp(value, 0, 1500);
        break;
    case Op::TrftsWidth:
        m_widthKind = value;
        break;
    case Op::TrwWidth:
        m_width = std::clamp(value, 0, 31680 * 4);
        break;
    // Starts a fresh row definition, so nothing of the previous row's cells, border or width
    // carries over.
    case Op::Trowd:
        m_rowPadding = -1;
        m_rowBorder = -1;
        m_borderTarget = nullptr;
        m_widthKind = m_width = 0;
        m_cellx.clear();
        m_cellDefs.clear();
        m_nextCell = CellDef();
        // The \trowd of a nested row does not open a row of the outer table.
        if (s.dest == Dest::Body && s.par.itap <= 1)
            m_rowOpen = true;
        break;
    case Op::Cellx:
        if (m_cellx.size() < static_cast<size_t>(kMaxTableColumns)) {
            m_cellx.push_back(std::clamp(value, 0, 31680 * 4));
            m_cellDefs.push_back(m_nextCell);
        }
        m_nextCell = CellDef();
        // The pointer may lead into m_nextCell, which now stands for another cell, so a later
        // \brdrw must not reach it.
        m_borderTarget = nullptr;
        break;
    // The word itself is kept as the kind, with its number: \wmetafile8 gives wmetafile8. Only
    // \pngblip and \jpegblip set bitmap, without which insertPicture() does not decode.
    case Op::PngBlip:
    case Op::JpegBlip:
    case Op::EmfBlip:
    case Op::WMetafile:
    case Op::MacPict:
    case Op::DibBitmap:
    case Op::WBitmap:
    case Op::PmmetaFile:
        if (m_pict && s.dest == Dest::Pict) {
            Picture &pic = *m_pict;
            pic.bitmap = op == Op::PngBlip || op == Op::JpegBlip;
            pic.metafile = op == Op::EmfBlip || op == Op::WMetafile || op == Op::PmmetaFile;
            pic.kind = QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size()));
            if (hasParam)
                pic.kind += QString::number(value);
        }
        break;
    case Op::PicW:
        if (m_pict)
            m_pict->picw = std::clamp(value, 0, 1 << 20);
        break;
    case Op::PicH:
        if (m_pict)
            m_pict->pich = std::clamp(value, 0, 1 << 20);
        break;
    case Op::PicWGoal:
        if (m_pict)
            m_pict->goalw = std::clamp(value, 0, 1 << 22);
        break;
    case Op::PicHGoal:
        if (m_pict)
            m_pict->goalh = std::clamp(value, 0, 1 << 22);
        break;
    case Op::PicScaleX:
        if (m_pict)
            m_pict->scalex = value;
        break;
    case Op::PicScaleY:
        if (m_pict)
            m_pict->scaley = value;
        break;
    }
}

} // namespace

// Blank space before the brace is allowed. substr() accepts i at the very end and gives an empty
// view, so empty or blank input is simply not RTF.
bool RtfReader::looksLikeRtf(std::string_view bytes)
{
    size_t i = 0;
    while (i < bytes.size()
        && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return bytes.substr(i, 5) == "{\\rtf";
}

// The cursor belongs to no document, as the result is collected in m_text. Pictures are switched
// off, so none is decoded.
QString RtfReader::plainText(std::string_view rtf)
{
    QTextCursor none;
    Options options;
    options.images = false;
    Parser parser(none, options);
    parser.setTextOnly();
    parser.run(rtf);
    return parser.takeText();
}

// Inserts at the cursor, which may stand in a document that has content already. Only an empty
// document counts as being loaded and goes without undo.
void RtfReader::read(std::string_view rtf, QTextCursor &cursor, const Options &options)
{
    QTextDocument *doc = cursor.document();
    // Loading into an empty document is not an edit to undo, and recording it costs time.
    const bool undo = doc->isUndoRedoEnabled();
    const bool fresh = doc->isEmpty();
    // Turning undo off also clears Qt's undo history, so it is done just for an empty document,
    // and only if undo was on, so that the caller's setting comes back unchanged.
    if (fresh && undo)
        doc->setUndoRedoEnabled(false);
    // One edit block makes the whole insertion a single undo step and puts off layout work until
    // its end.
    cursor.beginEditBlock();
    Parser parser(cursor, options);
    parser.run(rtf);
    cursor.endEditBlock();
    if (fresh && undo)
        doc->setUndoRedoEnabled(true);
}
