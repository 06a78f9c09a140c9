/*
 * Builds an RTF document by appending whole paragraphs, some followed by a link or table, until
 * the requested length is reached, drawing words from a generator seeded afresh on each call.
 */
#pragma once

// The formatted note the note window and the RTF reader benchmarks share.

#include <string>

namespace bench {

/** About size bytes of RTF: paragraphs with bold, italic and coloured runs, links and tables. */
inline std::string formattedNote(size_t size)
{
    std::string rtf
        = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman "
          "Times New Roman;}}{\\colortbl;\\red200\\green0\\blue0;\\red0\\green0\\blue200;}"
          "\\uc1\r\n";
    static const char *const words[] = { "note", "sheet", "link", "idea", "plan", "draft", "review",
        "caf\\'e9", "later", "today" };
    unsigned seed = 11;
    auto some = [&](int n) {
        std::string out;
        for (int i = 0; i < n; ++i) {
            // Unsigned arithmetic wraps; the index uses the high bits, as the low bits of such a
            // generator repeat after short periods.
            seed = seed * 1664525u + 1013904223u;
            out += words[(seed >> 20) % 10];
            out += ' ';
        }
        return out;
    };
    int paragraph = 0;
    // Length is tested only between rounds, so the result overshoots, and size 0 gives just the
    // header and closing brace.
    while (rtf.size() < size) {
        rtf += "\\pard\\plain\\sa100\\f0\\fs20 " + some(25) + "{\\b " + some(3) + "}" + some(15)
            + "{\\i\\cf1 " + some(4) + "}{\\f1\\fs24 " + some(10) + "}";
        if (++paragraph % 8 == 0)
            rtf += "{\\field{\\*\\fldinst{HYPERLINK \"http://example.org/\"}}{\\fldrslt{\\ul\\cf2 "
                   "example}}}";
        rtf += "\\par\r\n";
        // Multiples of 40 are multiples of 8 too, so each table follows a paragraph with a link.
        if (paragraph % 40 == 0) {
            for (int row = 0; row < 3; ++row) {
                rtf += "\\trowd\\cellx2000\\cellx4000\\cellx6000";
                for (int cell = 0; cell < 3; ++cell)
                    rtf += "\\pard\\intbl " + some(3) + "\\cell";
                rtf += "\\row\r\n";
            }
        }
    }
    return rtf + "}";
}

} // namespace bench
