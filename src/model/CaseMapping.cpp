/*
 * Computes the fold table once, at compile time, and does everything else by byte lookup, so a
 * text keeps its length.
 */
#include "model/CaseMapping.h"

namespace CaseMapping {

namespace {

constexpr unsigned char lowerOf(unsigned c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 32);
    // Here the cases lie 32 apart, so 0xC4 becomes 0xE4; 0xD7 has no lower case and stays.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<unsigned char>(c + 32);
    // These lie 16 apart: 0x8A becomes 0x9A.
    if (c == 0x8A || c == 0x8C || c == 0x8E)
        return static_cast<unsigned char>(c + 16);
    if (c == 0x9F)
        return 0xFF;
    return static_cast<unsigned char>(c);
}

constexpr std::array<unsigned char, 256> makeTable()
{
    std::array<unsigned char, 256> table {};
    for (unsigned c = 0; c < 256; ++c)
        table[c] = lowerOf(c);
    return table;
}

constexpr std::array<unsigned char, 256> kLower = makeTable();

} // namespace

const std::array<unsigned char, 256> &LowerTable()
{
    return kLower;
}

void LowerInto(std::string_view text, std::string &out)
{
    // The resize comes before text is read, so text must not view a part of out.
    out.resize(text.size());
    const auto *in = reinterpret_cast<const unsigned char *>(text.data());
    char *dst = out.data();
    for (size_t i = 0; i < text.size(); ++i)
        dst[i] = static_cast<char>(kLower[in[i]]);
}

std::string LowerCase(std::string_view text)
{
    std::string out;
    LowerInto(text, out);
    return out;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    // One byte folds to one byte, so texts of unequal length cannot match.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (kLower[static_cast<unsigned char>(a[i])] != kLower[static_cast<unsigned char>(b[i])])
            return false;
    }
    return true;
}

} // namespace CaseMapping
