// The term test scans sixteen places of a text at once and compares only candidates in full:
// it must answer exactly as lower-casing both and looking for each word would, wherever a word
// falls against the blocks of sixteen (first place, last place, across a block's end, in the
// short tail), for every Windows-1252 letter pair, and for words as long as the text or longer.
#include "model/CaseMapping.h"
#include "model/ContainerSearch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

/** The plain reading: lower-case both, split at spaces, look for each non-empty word. */
bool Reference(const std::string &term, const std::string &text, bool caseSensitive)
{
    const std::string t = caseSensitive ? text : CaseMapping::LowerCase(text);
    size_t start = 0;
    while (start <= term.size()) {
        const size_t space = std::min(term.find(' ', start), term.size());
        std::string word = term.substr(start, space - start);
        if (!caseSensitive)
            word = CaseMapping::LowerCase(word);
        if (!word.empty() && t.find(word) != std::string::npos)
            return true;
        start = space + 1;
    }
    return false;
}

// Bytes whose case folds in Windows-1252, their partners, and a few that fold to nothing.
const std::string kAlphabet
    = std::string("aAbBzZ\x8A\x9A\x8C\x9C\x8E\x9E\x9F\xFF\xC0\xE0\xDE\xFE\xD7\xF7\xDF", 21)
    + std::string(1, '\0') + "0{|";

struct TPlacedCase
{
    const char *name;
    size_t textLength;
    size_t at; // where the word is put
    std::string word;
};

class TermScanPlacement : public testing::TestWithParam<TPlacedCase>
{
};

TEST_P(TermScanPlacement, FindsTheWordWhereverItStandsAndNothingOnePlaceOff)
{
    const TPlacedCase &c = GetParam();
    std::string text(c.textLength, '.');
    text.replace(c.at, c.word.size(), c.word);
    // Upper case in the text, lower case in the term, and the other way round.
    std::string upper = text;
    for (char &ch : upper) {
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 32);
    }
    EXPECT_TRUE(TContainerSearch::TermMatches(c.word, text, true));
    EXPECT_TRUE(TContainerSearch::TermMatches(c.word, upper, false));
    EXPECT_FALSE(TContainerSearch::TermMatches(c.word, upper, true));
    // The word with its last byte changed is found nowhere.
    std::string missing = c.word;
    missing.back() = '#';
    EXPECT_FALSE(TContainerSearch::TermMatches(missing, text, false));
    // Cut one byte short, the text no longer holds a word that ended on its last byte.
    if (c.at + c.word.size() == c.textLength) {
        EXPECT_FALSE(
            TContainerSearch::TermMatches(c.word, text.substr(0, c.textLength - 1), false));
    }
}

INSTANTIATE_TEST_SUITE_P(Search, TermScanPlacement,
    testing::Values(TPlacedCase { "first_place", 40, 0, "idea" },
        TPlacedCase { "last_place_of_a_block", 40, 15, "idea" },
        TPlacedCase { "across_two_blocks", 40, 14, "ideas" },
        TPlacedCase { "first_place_of_the_second_block", 40, 16, "idea" },
        TPlacedCase { "at_the_very_end", 40, 36, "idea" },
        TPlacedCase { "in_the_short_tail", 19, 16, "ide" },
        TPlacedCase { "one_letter_at_the_end", 33, 32, "x" },
        TPlacedCase { "one_letter_at_the_start", 33, 0, "x" },
        TPlacedCase { "word_as_long_as_the_text", 17, 0, "abcdefghijklmnopq" },
        TPlacedCase { "long_word_in_a_long_text", 300, 250, "a-much-longer-word-of-thirty-two" }),
    [](const testing::TestParamInfo<TPlacedCase> &info) { return std::string(info.param.name); });

TEST(TermScan, EveryWindows1252LetterPairFoldsBothWays)
{
    // A letter in the text is found by its partner in the term, at a place in the block scan
    // and at one in the tail.
    for (unsigned c = 0; c < 256; ++c) {
        const auto lower = static_cast<char>(CaseMapping::Lower(static_cast<unsigned char>(c)));
        const std::string word = std::string("k") + static_cast<char>(c) + "q";
        const std::string folded = std::string("K") + lower + "Q";
        for (size_t at : { size_t { 3 }, size_t { 20 } }) {
            std::string text(24, ' ');
            text.replace(at, 3, folded);
            SCOPED_TRACE(testing::Message() << "byte " << c << " at " << at);
            EXPECT_TRUE(TContainerSearch::TermMatches(word, text, false));
            text.replace(at, 3, word);
            EXPECT_TRUE(TContainerSearch::TermMatches(folded, text, false));
        }
    }
}

TEST(TermScan, AnswersAsThePlainReadingOnRandomTexts)
{
    // Texts and words over a small alphabet of folding bytes, so that near misses abound.
    uint64_t state = 12345;
    auto next = [&state](size_t bound) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<size_t>((state >> 33) % bound);
    };
    auto randomText = [&](size_t length) {
        std::string s;
        for (size_t i = 0; i < length; ++i)
            s.push_back(kAlphabet[next(kAlphabet.size())]);
        return s;
    };
    int found = 0;
    for (int round = 0; round < 20000; ++round) {
        const std::string text = randomText(next(70));
        std::string term = randomText(1 + next(4));
        if (next(3) == 0)
            term += ' ' + randomText(next(3)) + (next(2) ? " " : "");
        if (next(2) == 0 && text.size() > 4) {
            // A word copied from the text, so that matches are common too.
            const size_t at = next(text.size() - 3);
            term = text.substr(at, 1 + next(std::min<size_t>(text.size() - at, 20)));
        }
        const bool caseSensitive = next(2) == 0;
        const bool expected = Reference(term, text, caseSensitive);
        found += expected;
        ASSERT_EQ(TContainerSearch::TermMatches(term, text, caseSensitive), expected)
            << "round " << round << " term of " << term.size() << " bytes, text of " << text.size();
    }
    EXPECT_GT(found, 2000);
    EXPECT_LT(found, 18000);
}

} // namespace
