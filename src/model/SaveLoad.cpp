// Reading and writing the six data files. Readers stream the file in large chunks and split it
// into lines themselves; writers format into one buffer and write it in large blocks.
#include "model/SaveLoad.h"

#include "model/CaseMapping.h"
#include "model/Errors.h"
#include "model/LineWriter.h"
#include "model/Pools.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

namespace SaveLoad {

std::string FolderOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseNameOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string DataFilePath(const std::string &projectPath, std::string_view suffix)
{
    std::string result = FolderOf(projectPath) + BaseNameOf(projectPath);
    result += suffix;
    result += ".dat";
    return result;
}

std::string ResolveExisting(const std::string &path)
{
    std::error_code ec;
    if (fs::exists(path, ec))
        return path;
    const std::string folder = FolderOf(path);
    const std::string name = path.substr(folder.size());
    std::vector<std::string> matches;
    for (const auto &entry : fs::directory_iterator(folder.empty() ? "." : folder, ec)) {
        const std::string candidate = entry.path().filename().string();
        if (CaseMapping::EqualsIgnoringCase(candidate, name))
            matches.push_back(candidate);
    }
    if (matches.empty())
        return path;
    std::sort(matches.begin(), matches.end()); // deterministic should a folder hold several
    return folder + matches.front();
}

std::string EncodeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\r')
            out.push_back('\xFE');
        else if (c == '\xFF')
            out.push_back('y');
        else if (c == '\x1A')
            out.push_back(' ');
        else if (c != '\n')
            out.push_back(c);
    }
    return out;
}

void DecodeTextInto(std::string &out, std::string_view text)
{
    out.clear();
    for (;;) {
        const size_t at = text.find('\xFE');
        if (at == std::string_view::npos) {
            out.append(text);
            return;
        }
        out.append(text.substr(0, at));
        out += "\r\n";
        text.remove_prefix(at + 1);
    }
}

std::string DecodeText(std::string_view text)
{
    std::string out;
    DecodeTextInto(out, text);
    return out;
}

std::string SingleLineField(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out.push_back(' ');
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\xFF') {
            out.push_back('y');
        } else if (c == '\x1A') {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace SaveLoad

namespace {

using SaveLoad::DecodeTextInto;

std::string fileNameOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/**
 * Lines of a data file: a line ends at LF or CR LF, a CR not followed by LF is dropped, and byte
 * 26 ends the file. A final line break does not start another line.
 */
class TLineReader
{
public:
    explicit TLineReader(const std::string &path)
        : m_path(path)
    {
        m_file = std::fopen(path.c_str(), "rb");
        if (!m_file)
            throw EInOutError("Cannot open file \"" + path + "\". " + std::strerror(errno));
    }
    ~TLineReader()
    {
        if (m_file)
            std::fclose(m_file);
    }
    TLineReader(const TLineReader &) = delete;
    TLineReader &operator=(const TLineReader &) = delete;

    /**
     * The next line without its line end, or nullopt at the end of the file. The view is valid
     * until the next call: a line that lies whole in the buffer is handed out from there.
     */
    std::optional<std::string_view> Next()
    {
        m_line.clear();
        bool pieces = false;
        for (;;) {
            if (m_pos == m_end && !Fill())
                break;
            const char *data = m_buffer.data();
            const char *start = data + m_pos;
            const size_t size = m_end - m_pos;
            const auto *lf = static_cast<const char *>(std::memchr(start, '\n', size));
            const size_t before = lf ? static_cast<size_t>(lf - start) : size;
            if (const auto *eof = static_cast<const char *>(std::memchr(start, '\x1A', before))) {
                Append(start, eof);
                m_eof = true;
                m_pos = m_end;
                break;
            }
            if (!lf) {
                Append(start, start + size);
                pieces = true;
                m_pos = m_end;
                continue;
            }
            m_pos = static_cast<size_t>(lf + 1 - data);
            ++m_lineNumber;
            std::string_view line(start, before);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (!pieces && line.find('\r') == std::string_view::npos)
                return line;
            Append(line.data(), line.data() + line.size());
            return std::string_view(m_line);
        }
        // What follows the last line break is a line only when it holds something (a lone CR
        // is dropped).
        if (m_line.empty())
            return std::nullopt;
        ++m_lineNumber;
        return std::string_view(m_line);
    }

    int LineNumber() const { return m_lineNumber; }
    const std::string &Path() const { return m_path; }

private:
    bool Fill()
    {
        if (m_eof)
            return false;
        if (m_buffer.empty())
            m_buffer.resize(BufferSize());
        const size_t got = std::fread(m_buffer.data(), 1, m_buffer.size(), m_file);
        if (got == 0) {
            if (std::ferror(m_file))
                throw EInOutError("Cannot read file \"" + m_path + "\". " + std::strerror(errno));
            m_eof = true;
            return false;
        }
        m_pos = 0;
        m_end = got;
        return true;
    }

    /** Large blocks for large files, but no megabyte for a file of a few lines. */
    size_t BufferSize() const
    {
        constexpr uintmax_t largest = 1 << 20;
        std::error_code ec;
        const uintmax_t size = fs::file_size(m_path, ec);
        return static_cast<size_t>(ec ? largest : std::clamp<uintmax_t>(size + 1, 4096, largest));
    }

    void Append(const char *from, const char *to)
    {
        for (const char *p = from; p != to;) {
            const char *cr
                = static_cast<const char *>(std::memchr(p, '\r', static_cast<size_t>(to - p)));
            const char *stop = cr ? cr : to;
            m_line.append(p, stop);
            p = cr ? cr + 1 : to;
        }
    }

    std::string m_path;
    std::FILE *m_file = nullptr;
    std::vector<char> m_buffer;
    size_t m_pos = 0;
    size_t m_end = 0;
    bool m_eof = false;
    std::string m_line;
    int m_lineNumber = 0;
};

/** Takes fields off the rest of a line: everything before the next byte 255. */
class TFieldReader
{
public:
    TFieldReader(std::string_view line, const TLineReader &reader)
        : m_rest(line)
        , m_reader(reader)
    { }

    /** The next field; empty, leaving the rest as it is, when no separator is left. */
    std::string_view NextField()
    {
        const auto sep = m_rest.find('\xFF');
        if (sep == std::string_view::npos)
            return {};
        std::string_view field = m_rest.substr(0, sep);
        m_rest.remove_prefix(sep + 1);
        return field;
    }
    std::string_view Rest() const { return m_rest; }
    void SetRest(std::string_view rest) { m_rest = rest; }

    /** A decimal integer with an optional sign; anything else raises EConvertError. */
    int32_t Int(std::string_view field) const
    {
        const char *p = field.data();
        const char *end = p + field.size();
        const bool negative = p != end && *p == '-';
        if (p != end && (*p == '-' || *p == '+'))
            ++p;
        bool valid = p != end;
        uint64_t value = 0;
        for (; p != end && valid; ++p) {
            const unsigned digit = static_cast<unsigned char>(*p) - unsigned('0');
            valid = digit <= 9;
            value = value * 10 + digit;
            valid = valid && value <= uint64_t(INT32_MAX) + 1;
        }
        if (valid && (negative || value <= uint64_t(INT32_MAX)))
            return negative ? static_cast<int32_t>(-static_cast<int64_t>(value))
                            : static_cast<int32_t>(value);
        throw EConvertError("'" + std::string(field) + "' is not a valid integer value ("
            + fileNameOf(m_reader.Path()) + ", line " + std::to_string(m_reader.LineNumber())
            + ")");
    }
    int32_t NextInt() { return Int(NextField()); }
    uint8_t NextByte() { return static_cast<uint8_t>(NextInt() & 0xFF); }
    int32_t RestInt() const { return Int(m_rest); }

private:
    std::string_view m_rest;
    const TLineReader &m_reader;
};

/** An index read from an imported file, shifted by the count its pool held before the import. */
int32_t shifted(int32_t index, int32_t base)
{
    const int64_t value = static_cast<int64_t>(index) + base;
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
        throw EIndexOutOfRange(value);
    return static_cast<int32_t>(value);
}

/** Asks the processor to fetch the object's first bytes: a hint only, never a read. */
void fetch(const void *object, int lines = 1)
{
    for (int k = 0; k < lines; ++k)
        __builtin_prefetch(static_cast<const char *>(object) + 64 * k);
}

/**
 * Calls write for every item of the pool's All, in order. Items lie scattered on the heap and a
 * save waits mostly for them to arrive, so items some steps ahead are fetched meanwhile, and
 * ahead(item) fetches what a nearer one refers to.
 */
template <class T, class Pool, class Ahead, class Write>
void forEachFetchingAhead(const Pool &pool, Ahead &&ahead, Write &&write)
{
    constexpr size_t far = 16;
    constexpr size_t near = 8;
    const std::vector<TPoolItem *> items = pool.AllItems();
    for (size_t i = 0; i < items.size(); ++i) {
        if (i + far < items.size())
            fetch(items[i + far], 4);
        if (i + near < items.size())
            ahead(static_cast<const T *>(items[i + near]));
        write(static_cast<T *>(items[i]));
    }
}

/** The position of an item in its pool's All, -1 when it is not there (or there is none). */
int32_t indexIn(const TPoolItemList *pool, const TPoolItem *item)
{
    return pool && item ? pool->IndexOf(item) : -1;
}

} // namespace

// ---- sheets ---------------------------------------------------------------------------------

void TSheetPool::ReadFile(const std::string &path, const TImportBase *base)
{
    TLineReader reader(SaveLoad::ResolveExisting(path));
    auto first = reader.Next();
    if (!first)
        return; // an empty file: the older format, no sheets
    const bool current = *first == SaveLoad::SheetsHeader;
    TSheet rec { 0, {}, 0, 0, 0, 0, 0, 0, {} };
    std::optional<std::string_view> line = current ? reader.Next() : first;
    for (; line; line = reader.Next()) {
        TFieldReader f(*line, reader);
        if (current) {
            rec.FileIndex = f.NextInt();
            if (base)
                rec.FileIndex = shifted(rec.FileIndex, base->SheetBase);
            rec.Caption = f.NextField();
            rec.Color = f.NextInt();
            rec.Width = f.NextInt();
            rec.Height = f.NextInt();
            rec.Zoom = f.NextInt();
            rec.Spare1 = f.NextInt();
            rec.Spare2 = f.NextInt();
            DecodeTextInto(rec.Description, f.NextField());
        } else {
            rec.FileIndex = f.NextInt();
            rec.Caption = f.NextField();
            rec.Color = f.NextInt();
            rec.Width = f.NextInt();
            rec.Height = f.NextInt();
            rec.Zoom = f.NextInt();
            rec.Spare2 = f.NextInt();
            // The description follows as raw lines; a line ending in byte 254 continues it.
            rec.Description.clear();
            std::string rest(f.Rest());
            while (!rest.empty() && rest.back() == '\xFE') {
                rec.Description.append(rest, 0, rest.find('\xFE'));
                rec.Description += "\r\n";
                auto next = reader.Next();
                if (!next) {
                    rest.clear();
                    break;
                }
                rest = *next;
            }
            rec.Description += rest;
            rec.Description += "\r\n";
        }
        ReadSheet(rec);
    }
}

void TSheetPool::LoadFromFile(const std::string &path)
{
    ReadFile(path, nullptr);
}

void TSheetPool::ImportFromFile(const std::string &path, const TImportBase &base)
{
    ReadFile(path, &base);
}

void TSheetPool::SaveToFile(const std::string &path)
{
    TLineWriter w(path);
    w.Raw(SaveLoad::SheetsHeader);
    w.EndLine();
    int32_t i = 0;
    ForEach([&](TSheetItem *sheet) {
        const TSheet &d = sheet->Data();
        w.Int(i++);
        w.Sep(), w.Str(d.Caption);
        w.Sep(), w.Int(d.Color);
        w.Sep(), w.Int(d.Width);
        w.Sep(), w.Int(d.Height);
        w.Sep(), w.Int(d.Zoom);
        w.Sep(), w.Int(d.Spare1);
        w.Sep(), w.Int(d.Spare2);
        w.Sep(), w.Text(d.Description);
        w.Sep();
        w.EndLine();
    });
    w.Close();
}

// ---- notes ----------------------------------------------------------------------------------

void TNotePool::ReadFile(const std::string &path, const TImportBase *base)
{
    TLineReader reader(SaveLoad::ResolveExisting(path));
    TNote rec { 0, {}, {}, {}, 0, 0, 0, 0, 0, 0, 0, 0, {}, 0, nullptr };
    bool firstLine = true;
    bool older = false;
    for (auto line = reader.Next(); line; line = reader.Next()) {
        if (firstLine) {
            older = !line->empty() && line->back() == '\xFE';
            firstLine = false;
        }
        TFieldReader f(*line, reader);
        rec.FileIndex = f.NextInt();
        rec.Caption = f.NextField();
        rec.PictureFile = f.NextField();
        rec.LogoFile = f.NextField();
        rec.Kind = f.NextInt();
        rec.Width = f.NextInt();
        rec.Height = f.NextInt();
        rec.Color = f.NextInt();
        rec.Spare1 = f.NextInt();
        rec.LogoCell = f.NextInt();
        rec.Spare2 = f.NextByte();
        rec.Spare3 = f.NextInt();
        if (!older) {
            DecodeTextInto(rec.Text, f.NextField());
            rec.SheetIndex = f.RestInt();
        } else {
            // The text follows as raw lines; a line ending in byte 254 continues it, and the last
            // one carries the sheet index after a separator.
            rec.Text.clear();
            std::string rest(f.Rest());
            bool ended = false;
            while (!rest.empty() && rest.back() == '\xFE') {
                rec.Text.append(rest, 0, rest.find('\xFE'));
                rec.Text += "\r\n";
                auto next = reader.Next();
                if (!next) {
                    ended = true;
                    break;
                }
                rest = *next;
            }
            if (ended)
                rest.clear();
            TFieldReader last(rest, reader);
            rec.Text += last.NextField();
            rec.SheetIndex = last.RestInt();
        }
        if (base && rec.SheetIndex != -1)
            rec.SheetIndex = shifted(rec.SheetIndex, base->SheetBase);
        ReadNote(rec);
    }
}

void TNotePool::LoadFromFile(const std::string &path)
{
    ReadFile(path, nullptr);
}

void TNotePool::ImportFromFile(const std::string &path, const TImportBase &base)
{
    ReadFile(path, &base);
}

void TNotePool::SaveToFile(const std::string &path)
{
    TLineWriter w(path);
    int32_t i = 0;
    forEachFetchingAhead<TNoteItem>(
        *this, [](const TNoteItem *note) { fetch(note->Text().data(), 4); },
        [&](TNoteItem *note) {
            const TNote &d = note->Data();
            w.Int(i++);
            w.Sep(), w.Str(d.Caption);
            w.Sep(), w.Str(d.PictureFile);
            w.Sep(), w.Str(d.LogoFile);
            w.Sep(), w.Int(d.Kind);
            w.Sep(), w.Int(d.Width);
            w.Sep(), w.Int(d.Height);
            w.Sep(), w.Int(d.Color);
            w.Sep(), w.Int(d.Spare1);
            w.Sep(), w.Int(d.LogoCell);
            w.Sep(), w.Int(d.Spare2);
            w.Sep(), w.Int(d.Spare3);
            w.Sep(), w.Text(d.Text);
            // Between deleting a sheet and refreshing the aggregation notes, Sheet points at a
            // freed item: ask the pool, which never looks into it.
            w.Sep(),
                w.Int(SheetPool && SheetPool->Contains(d.Sheet) ? SheetPool->IndexOf(d.Sheet) : -1);
            w.EndLine();
        });
    w.Close();
}

// ---- relation types -------------------------------------------------------------------------

void TRelationPool::ReadFile(const std::string &path, const TImportBase *base)
{
    TLineReader reader(SaveLoad::ResolveExisting(path));
    TRelation rec { 0, {}, 0 };
    for (auto line = reader.Next(); line; line = reader.Next()) {
        TFieldReader f(*line, reader);
        rec.FileIndex = f.NextInt();
        if (base)
            rec.FileIndex = shifted(rec.FileIndex, base->RelationBase);
        rec.Caption = f.NextField();
        rec.Spare1 = f.RestInt();
        ReadRelation(rec);
    }
}

void TRelationPool::LoadFromFile(const std::string &path)
{
    ReadFile(path, nullptr);
}

void TRelationPool::ImportFromFile(const std::string &path, const TImportBase &base)
{
    ReadFile(path, &base);
}

void TRelationPool::SaveToFile(const std::string &path)
{
    TLineWriter w(path);
    int32_t i = 0;
    ForEach([&](TRelationItem *relation) {
        w.Int(i++);
        w.Sep(), w.Str(relation->Data().Caption);
        w.Sep(), w.Int(relation->Data().Spare1);
        w.EndLine();
    });
    w.Close();
}

// ---- positions ------------------------------------------------------------------------------

void TPosPool::ReadFile(const std::string &path, const TImportBase *base)
{
    TLineReader reader(SaveLoad::ResolveExisting(path));
    TPosition rec { 0, 0, nullptr, 0, nullptr, 0, 0 };
    for (auto line = reader.Next(); line; line = reader.Next()) {
        TFieldReader f(*line, reader);
        rec.FileIndex = f.NextInt();
        rec.NoteIndex = f.NextInt();
        rec.SheetIndex = f.NextInt();
        rec.X = f.NextInt();
        rec.Y = f.RestInt();
        if (base) {
            rec.FileIndex = shifted(rec.FileIndex, base->PositionBase);
            rec.NoteIndex = shifted(rec.NoteIndex, base->NoteBase);
            rec.SheetIndex = shifted(rec.SheetIndex, base->SheetBase);
        }
        ReadPosition(rec);
    }
}

void TPosPool::LoadFromFile(const std::string &path)
{
    ReadFile(path, nullptr);
}

void TPosPool::ImportFromFile(const std::string &path, const TImportBase &base)
{
    ReadFile(path, &base);
}

void TPosPool::SaveToFile(const std::string &path)
{
    TLineWriter w(path);
    int32_t i = 0;
    forEachFetchingAhead<TPosItem>(
        *this, [](const TPosItem *position) { fetch(position->Note()); },
        [&](TPosItem *position) {
            const TPosition &d = position->Data();
            w.Int(i++);
            w.Sep(), w.Int(indexIn(NotePool, d.Note));
            w.Sep(), w.Int(indexIn(SheetPool, d.Sheet));
            w.Sep(), w.Int(d.X);
            w.Sep(), w.Int(d.Y);
            w.EndLine();
        });
    w.Close();
}

// ---- attachments ----------------------------------------------------------------------------

void TAttachPool::ReadFile(const std::string &path, const TImportBase *base)
{
    TLineReader reader(SaveLoad::ResolveExisting(path));
    TAttachment rec { 0, 0, nullptr, {}, {}, {}, 0 };
    for (auto line = reader.Next(); line; line = reader.Next()) {
        TFieldReader f(*line, reader);
        rec.FileIndex = f.NextInt();
        rec.NoteIndex = f.NextInt();
        rec.Caption = f.NextField();
        rec.Target = f.NextField();
        DecodeTextInto(rec.Description, f.NextField());
        rec.AttachKind = static_cast<uint8_t>(f.RestInt() & 0xFF);
        if (base) {
            rec.FileIndex = shifted(rec.FileIndex, base->AttachmentBase);
            rec.NoteIndex = shifted(rec.NoteIndex, base->NoteBase);
        }
        ReadAttachment(rec);
    }
}

void TAttachPool::LoadFromFile(const std::string &path)
{
    ReadFile(path, nullptr);
}

void TAttachPool::ImportFromFile(const std::string &path, const TImportBase &base)
{
    ReadFile(path, &base);
}

void TAttachPool::SaveToFile(const std::string &path)
{
    TLineWriter w(path);
    int32_t i = 0;
    ForEach([&](TAttachItem *attachment) {
        const TAttachment &d = attachment->Data();
        w.Int(i++);
        w.Sep(), w.Int(indexIn(NotePool, d.Note));
        w.Sep(), w.Str(d.Caption);
        w.Sep(), w.Str(d.Target);
        w.Sep(), w.Text(d.Description);
        w.Sep(), w.Int(d.AttachKind);
        w.EndLine();
    });
    w.Close();
}

// ---- links ----------------------------------------------------------------------------------

void TLinkPool::ReadFile(const std::string &path, const TImportBase *base)
{
    TLineReader reader(SaveLoad::ResolveExisting(path));
    TLink rec { 0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    for (auto line = reader.Next(); line; line = reader.Next()) {
        TFieldReader f(*line, reader);
        rec.FileIndex = f.NextInt();
        rec.SheetIndex = f.NextInt();
        rec.FromIndex = f.NextInt();
        rec.ToIndex = f.NextInt();
        rec.RelationIndex = f.NextInt();
        rec.Handle1X = f.NextInt();
        rec.Handle1Y = f.NextInt();
        rec.Handle2X = f.NextInt();
        rec.Handle2Y = f.NextInt();
        rec.ArrowStyle = f.NextByte();
        rec.LineWidth = f.NextInt();
        rec.LineColor = f.NextInt();
        rec.LineStyle = f.NextInt();
        rec.Spare1 = f.RestInt();
        if (base) {
            rec.FileIndex = shifted(rec.FileIndex, base->LinkBase);
            rec.SheetIndex = shifted(rec.SheetIndex, base->SheetBase);
            rec.FromIndex = shifted(rec.FromIndex, base->NoteBase);
            rec.ToIndex = shifted(rec.ToIndex, base->NoteBase);
            rec.RelationIndex = shifted(rec.RelationIndex, base->RelationBase);
        }
        ReadLink(rec);
    }
}

void TLinkPool::LoadFromFile(const std::string &path)
{
    ReadFile(path, nullptr);
}

void TLinkPool::ImportFromFile(const std::string &path, const TImportBase &base)
{
    ReadFile(path, &base);
}

void TLinkPool::SaveToFile(const std::string &path)
{
    TLineWriter w(path);
    int32_t i = 0;
    forEachFetchingAhead<TLinkItem>(
        *this,
        [](const TLinkItem *link) {
            fetch(link->FromNote());
            fetch(link->ToNote());
        },
        [&](TLinkItem *link) {
            const TLink &d = link->Data();
            w.Int(i++);
            w.Sep(), w.Int(indexIn(SheetPool, d.Sheet));
            w.Sep(), w.Int(indexIn(NotePool, d.FromNote));
            w.Sep(), w.Int(indexIn(NotePool, d.ToNote));
            w.Sep(), w.Int(indexIn(RelationPool, d.Relation));
            w.Sep(), w.Int(d.Handle1X);
            w.Sep(), w.Int(d.Handle1Y);
            w.Sep(), w.Int(d.Handle2X);
            w.Sep(), w.Int(d.Handle2Y);
            w.Sep(), w.Int(d.ArrowStyle);
            w.Sep(), w.Int(d.LineWidth);
            w.Sep(), w.Int(d.LineColor);
            w.Sep(), w.Int(d.LineStyle);
            w.Sep(), w.Int(d.Spare1);
            w.EndLine();
        });
    w.Close();
}
