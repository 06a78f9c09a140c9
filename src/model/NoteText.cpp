/*
 * Copies, moves and frees a note's text, whose bytes are either its own heap copy or borrowed from
 * storage that outlives it. The top bit of m_size tells the two apart, and moves carry it along
 * with the pointer.
 */
#include "model/NoteText.h"

#include <cstring>
#include <ostream>
#include <utility>

TNoteText::TNoteText(TNoteText &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
{ }

TNoteText &TNoteText::operator=(const TNoteText &other)
{
    if (this != &other) {
        // The copy is made before the old bytes go, so a failed allocation leaves this text as it
        // was.
        TNoteText copy(other);
        *this = std::move(copy);
    }
    return *this;
}

TNoteText &TNoteText::operator=(TNoteText &&other) noexcept
{
    if (this != &other) {
        Release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

TNoteText TNoteText::Borrowing(std::string_view bytesBeforeNul)
{
    TNoteText text;
    if (!bytesBeforeNul.empty()) {
        text.m_data = bytesBeforeNul.data();
        text.m_size = bytesBeforeNul.size();
    }
    return text;
}

void TNoteText::Assign(std::string_view text)
{
    Release();
    if (text.empty())
        return;
    char *bytes = new char[text.size() + 1];
    std::memcpy(bytes, text.data(), text.size());
    bytes[text.size()] = '\0';
    m_data = bytes;
    // For "abc" 4 bytes are allocated and m_size is 3 with the top bit set.
    m_size = text.size() | kOwned;
}

void TNoteText::Release()
{
    if (OwnsBytes())
        delete[] m_data;
    m_data = nullptr;
    m_size = 0;
}

std::ostream &operator<<(std::ostream &out, const TNoteText &text)
{
    return out << text.View();
}
