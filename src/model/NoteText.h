#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

/**
 * A note's RTF text. It keeps its own copy of the bytes, or refers to bytes that the note's pool
 * keeps for as long as the pool lives: the texts of a data file are read into a few large blocks
 * rather than into one allocation per note. Copies always keep their own bytes, so a text copied
 * out of a note outlives the project. The bytes are followed by a NUL either way.
 */
class TNoteText
{
public:
    TNoteText() = default;
    TNoteText(std::string_view text) { Assign(text); }
    TNoteText(const std::string &text) { Assign(text); }
    TNoteText(const char *text) { Assign(text); }
    TNoteText(const TNoteText &other) { Assign(other.View()); }
    /** Takes over what other holds, bytes it keeps or bytes it refers to. */
    TNoteText(TNoteText &&other) noexcept;
    TNoteText &operator=(const TNoteText &other);
    TNoteText &operator=(TNoteText &&other) noexcept;
    ~TNoteText() { Release(); }

    /**
     * Refers to bytes, followed by a NUL, that outlive the text and every text it is moved into:
     * the notes reader's, for bytes its pool keeps.
     */
    static TNoteText Borrowing(std::string_view bytesBeforeNul);

    std::string_view View() const { return { m_data ? m_data : "", Size() }; }
    operator std::string_view() const { return View(); }
    std::string Str() const { return std::string(View()); }
    const char *data() const { return m_data ? m_data : ""; }
    const char *c_str() const { return data(); }
    size_t size() const { return Size(); }
    bool empty() const { return Size() == 0; }
    /** Whether the bytes are the text's own (false for bytes its pool keeps, and when empty). */
    bool OwnsBytes() const { return (m_size & kOwned) != 0; }

    friend bool operator==(const TNoteText &a, const TNoteText &b) { return a.View() == b.View(); }
    friend bool operator==(const TNoteText &a, std::string_view b) { return a.View() == b; }
    friend bool operator==(const TNoteText &a, const std::string &b) { return a.View() == b; }
    friend bool operator==(const TNoteText &a, const char *b) { return a.View() == b; }

private:
    static constexpr size_t kOwned = size_t(1) << (sizeof(size_t) * 8 - 1);
    size_t Size() const { return m_size & ~kOwned; }
    void Assign(std::string_view text);
    void Release();

    const char *m_data = nullptr;
    size_t m_size = 0; // with kOwned set when m_data is this text's own
};

std::ostream &operator<<(std::ostream &out, const TNoteText &text);
