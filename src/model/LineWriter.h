#pragma once

#include "model/Errors.h"
#include "model/SaveLoad.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

/**
 * Formats records into one buffer and writes it to the file in large blocks; without a file it
 * keeps everything, for a writer that formats parts of a file side by side.
 */
class TLineWriter
{
public:
    TLineWriter() = default;
    explicit TLineWriter(const std::string &path)
        : m_path(path)
    {
        m_file = std::fopen(path.c_str(), "wb");
        if (!m_file)
            throw EInOutError("Cannot create file \"" + path + "\". " + std::strerror(errno));
    }
    ~TLineWriter()
    {
        if (m_file)
            std::fclose(m_file);
    }
    TLineWriter(const TLineWriter &) = delete;
    TLineWriter &operator=(const TLineWriter &) = delete;

    void Raw(std::string_view bytes) { Put(bytes.data(), bytes.size()); }
    void Sep() { Byte('\xFF'); }
    void Int(int32_t value)
    {
        Reserve(16);
        m_used = static_cast<size_t>(
            std::to_chars(m_buffer.get() + m_used, m_buffer.get() + m_used + 16, value).ptr
            - m_buffer.get());
    }
    /** A single-line string field, made safe for the line format. */
    void Str(std::string_view text)
    {
        if (text.find_first_of("\r\n\x1A\xFF") == std::string_view::npos)
            Raw(text);
        else
            Raw(SaveLoad::SingleLineField(text));
    }
    /** A multi-line text, encoded; runs of ordinary bytes are copied whole. */
    void Text(std::string_view text)
    {
        const char *p = text.data();
        const char *end = p + text.size();
        while (p != end) {
            const char *run = p;
            while (p != end && !kSpecial[static_cast<unsigned char>(*p)])
                ++p;
            Put(run, static_cast<size_t>(p - run));
            if (p == end)
                break;
            switch (*p++) {
            case '\r':
                Byte('\xFE');
                break;
            case '\xFF':
                Byte('y');
                break;
            case '\x1A':
                Byte(' ');
                break;
            default: // LF is dropped
                break;
            }
        }
    }
    void EndLine()
    {
        Byte('\r');
        Byte('\n');
    }
    /** The bytes formatted so far, for a writer without a file. */
    std::string_view Bytes() const { return { m_buffer.get(), m_used }; }
    void Clear() { m_used = 0; }

    void Close()
    {
        if (!m_file)
            return;
        Flush();
        const bool failed = std::fflush(m_file) != 0 || std::ferror(m_file);
        const int closed = std::fclose(m_file);
        m_file = nullptr;
        if (failed || closed != 0)
            throw EInOutError("Cannot write file \"" + m_path + "\". " + std::strerror(errno));
    }

private:
    static constexpr size_t kBlock = 1 << 20;
    /** The bytes an encoded text does not copy as they are. */
    static constexpr auto kSpecial = [] {
        std::array<bool, 256> special {};
        special['\r'] = special['\n'] = special[0x1A] = special[0xFF] = true;
        return special;
    }();

    /** Room for n more bytes in the buffer, which is allocated on first use. */
    void Reserve(size_t n)
    {
        // Not cleared: only the bytes written are read, and a save makes several writers per file.
        if (!m_buffer) {
            m_capacity = std::max(kBlock, n);
            m_buffer = std::make_unique_for_overwrite<char[]>(m_capacity);
        }
        if (m_used + n <= m_capacity)
            return;
        if (m_file) {
            Flush();
            return;
        }
        m_capacity = std::max(m_capacity * 2, m_used + n);
        auto larger = std::make_unique_for_overwrite<char[]>(m_capacity);
        std::memcpy(larger.get(), m_buffer.get(), m_used);
        m_buffer = std::move(larger);
    }
    void Byte(char c)
    {
        Reserve(1);
        m_buffer[m_used++] = c;
    }
    void Put(const char *bytes, size_t n)
    {
        if (m_file && n > kBlock / 2) {
            Flush();
            Write(bytes, n);
            return;
        }
        Reserve(n);
        std::memcpy(m_buffer.get() + m_used, bytes, n);
        m_used += n;
    }
    void Flush()
    {
        Write(m_buffer.get(), m_used);
        m_used = 0;
    }
    void Write(const char *bytes, size_t n)
    {
        if (n != 0 && std::fwrite(bytes, 1, n, m_file) != n)
            throw EInOutError("Cannot write file \"" + m_path + "\". " + std::strerror(errno));
    }

    std::string m_path;
    std::FILE *m_file = nullptr;
    std::unique_ptr<char[]> m_buffer;
    size_t m_capacity = 0;
    size_t m_used = 0;
};
