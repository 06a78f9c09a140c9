#pragma once

#include <array>
#include <string>
#include <string_view>

/**
 * Letter case of project text, which is Windows-1252: ASCII, the Latin-1 letters (but not the
 * multiplication sign) and the pairs S, OE, Z with caron and Y with diaeresis in 0x80..0x9F.
 * Comparisons without regard to case go through this mapping, never the C locale's.
 */
namespace CaseMapping {

/** The 256-entry lower-case table, so that hot loops fold with one load per byte. */
const std::array<unsigned char, 256> &LowerTable();

inline unsigned char Lower(unsigned char c)
{
    return LowerTable()[c];
}

/** The text lower-cased into out (which is overwritten). */
void LowerInto(std::string_view text, std::string &out);
std::string LowerCase(std::string_view text);

/** Equal when lower-cased. */
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

} // namespace CaseMapping
