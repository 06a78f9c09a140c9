// brixtool search: one search of the project's search engine with the criteria the search window
// would give it, printing the matches in view order.
#include "Command.h"

#include "model/Container.h"
#include "model/ContainerSearch.h"

#include <charconv>
#include <iostream>

namespace {

// Windows-1252 0x80..0x9F; the five unassigned bytes keep their C1 code points.
constexpr char32_t kHigh1252[32] = { 0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D, 0x017D, 0x8F, 0x90, 0x2018, 0x2019, 0x201C,
    0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178 };

// Maps one Windows-1252 byte to its Unicode code point. Outside 0x80..0x9F the two are equal, so
// 0xE9 stays 0xE9, while 0x80 becomes 0x20AC through the table.
char32_t codePointOf(unsigned char c)
{
    return c >= 0x80 && c < 0xA0 ? kHigh1252[c - 0x80] : c;
}

// Appends one code point in one to three bytes. There is no four-byte form because codePointOf,
// the source of the values, yields nothing above 0x2122.
void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        // Five high bits, then six low ones: 0xE9 becomes C3 A9.
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        // Four bits, then six and six: 0x20AC becomes E2 82 AC.
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string toUtf8(const std::string &text)
{
    std::string out;
    // One byte per character is the minimum; text with high bytes grows beyond it.
    out.reserve(text.size());
    for (const char c : text)
        appendUtf8(out, codePointOf(static_cast<unsigned char>(c)));
    return out;
}

/** A character outside Windows-1252, or a broken UTF-8 sequence, becomes "?". */
std::string fromUtf8(const std::string &text)
{
    std::string out;
    // The body advances i itself, because a character takes a varying number of bytes.
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits give the sequence length: 110 means two, 1110 three and 11110
        // four. A stray continuation byte or a lead from 0xF8 up gets 0, which marks it as broken.
        const int length = lead < 0x80 ? 1
            : lead >> 5 == 6           ? 2
            : lead >> 4 == 14          ? 3
            : lead >> 3 == 30          ? 4
                                       : 0;
        // Masks off the length bits. With length 0 the result does not matter, since valid is then
        // false.
        char32_t cp = length == 1 ? lead
            : length == 2         ? lead & 0x1F
            : length == 3         ? lead & 0x0F
                                  : lead & 0x07;
        // A sequence cut off by the end of the text is rejected here, before the loop below could
        // read past it.
        bool valid = length > 0 && i + static_cast<size_t>(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (next & 0x3F);
        }
        // A broken sequence skips only its first byte, so reading resumes at the very next one: C3
        // 41 gives "?A", and the letter is not lost.
        i += valid ? static_cast<size_t>(length) : 1;
        char byte = '?';
        // These code points equal their byte. 0x80..0x9F is left out because those bytes go
        // through the table.
        if (valid && (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))) {
            byte = static_cast<char>(cp);
        } else if (valid) {
            // Looks the table up in reverse: the index found plus 0x80 is the byte, so 0x20AC at
            // index 0 gives 0x80. Without a match the byte stays "?".
            for (unsigned k = 0; k < 32; ++k) {
                if (kHigh1252[k] == cp)
                    byte = static_cast<char>(0x80 + k);
            }
        }
        out.push_back(byte);
    }
    return out;
}

// Accepts a value only if from_chars reads it to its end and it fits 32 bits. "255" and "-1" pass;
// "12x" stops at the x and is refused, as are "0xFF" and "+5".
int32_t colorArgument(const std::string &option, const std::string &value)
{
    int32_t color = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), color);
    if (value.empty() || ec != std::errc() || end != value.data() + value.size())
        throw BrixToolUsageError(option + " needs a decimal colour value, got \"" + value + "\"");
    return color;
}

/** Walks the criteria arguments of one kind. */
class TArguments
{
public:
    // Keeps a reference, so the vector must outlive the walker. The temporary that search() passes
    // lives until its call of readSearchCriteria returns.
    explicit TArguments(const std::vector<std::string> &args)
        : m_args(args)
    { }

    // Moves to the next option and tells whether there is one. It must be called before the first
    // Option(); that call wraps m_at from its start value to 0.
    bool Next() { return ++m_at < m_args.size(); }
    const std::string &Option() const { return m_args[m_at]; }
    /** The option's value, converted to the project's code page. */
    std::string Term() { return fromUtf8(Value()); }
    // Moves the cursor onto the value, so the following Next() reaches the next option. From then
    // on Option() returns the value, which is why callers keep a reference to the option first.
    // The check comes before the move so that the message still names the option.
    std::string Value()
    {
        if (m_at + 1 >= m_args.size())
            throw BrixToolUsageError(Option() + " needs a value");
        ++m_at;
        return m_args[m_at];
    }
    // Being noreturn, it can end an else-if chain as the case for whatever no branch accepted.
    [[noreturn]] void Unknown(const std::string &kind) const
    {
        throw BrixToolUsageError("\"" + Option() + "\" is not a criterion of " + kind);
    }

private:
    const std::vector<std::string> &m_args;
    // One before the first argument; unsigned wrap-around makes the first increment give 0.
    size_t m_at = static_cast<size_t>(-1);
};

using TermSetter = void (TContainerSearch::*)(int, const std::string &);
using ActiveSetter = void (TContainerSearch::*)(int, bool);

/** Term k and its active flag, active exactly when the term is not empty. */
void setTerm(TContainerSearch &e, TermSetter term, ActiveSetter active, int k, const std::string &t)
{
    (e.*term)(k, t);
    (e.*active)(k, !t.empty());
}

} // namespace

/**
 * Fills the engine from the criteria options of a kind, as the search window's page of that kind
 * would; shared with the export command. Raises BrixToolUsageError for anything else.
 */
void readSearchCriteria(
    TContainerSearch &e, const std::string &kind, const std::vector<std::string> &args)
{
    TArguments a(args);
    using S = TContainerSearch;
    // The single-kind pages put their text into term 1 of a group; only Global also fills terms 2
    // to 4. Case flags and colours are touched only when their option is given.
    if (kind == "Notes") {
        while (a.Next()) {
            // Refers to the element in args, so it still names the option after Term() or Value()
            // has moved the cursor.
            const std::string &o = a.Option();
            if (o == "--caption")
                setTerm(e, &S::SetNoteCaptionTerms, &S::SetNoteCaptionActive, 1, a.Term());
            else if (o == "--caption-case")
                e.SetNoteCaptionCase(true);
            else if (o == "--memo")
                setTerm(e, &S::SetNoteTextTerms, &S::SetNoteTextActive, 1, a.Term());
            else if (o == "--memo-case")
                e.SetNoteTextCase(true);
            else if (o == "--color")
                e.SetNoteColor(colorArgument(o, a.Value())), e.SetNoteColorActive(true);
            else if (o == "--sheet-caption")
                setTerm(e, &S::SetNoteSheetTerms, &S::SetNoteSheetActive, 1, a.Term());
            else if (o == "--sheet-caption-case")
                e.SetNoteSheetCase(true);
            else if (o == "--sheet-color")
                e.SetNoteSheetColor(colorArgument(o, a.Value())), e.SetNoteSheetColorActive(true);
            else
                a.Unknown(kind);
        }
    } else if (kind == "Sheets") {
        // A new search in the window ticks "include the description".
        e.SetIncludeDescription(true);
        // The default is set before this loop so that --no-description can override it.
        while (a.Next()) {
            const std::string &o = a.Option();
            if (o == "--caption")
                setTerm(e, &S::SetSheetCaptionTerms, &S::SetSheetCaptionActive, 1, a.Term());
            else if (o == "--caption-case")
                e.SetSheetCaptionCase(true);
            else if (o == "--color")
                e.SetSheetColor(colorArgument(o, a.Value())), e.SetSheetColorActive(true);
            else if (o == "--no-description")
                e.SetIncludeDescription(false);
            else
                a.Unknown(kind);
        }
    } else if (kind == "Attachments") {
        while (a.Next()) {
            const std::string &o = a.Option();
            if (o == "--caption")
                setTerm(e, &S::SetAttachCaptionTerms, &S::SetAttachCaptionActive, 1, a.Term());
            else if (o == "--caption-case")
                e.SetAttachCaptionCase(true);
            else if (o == "--filename")
                setTerm(e, &S::SetAttachTargetTerms, &S::SetAttachTargetActive, 1, a.Term());
            else if (o == "--filename-case")
                e.SetAttachTargetCase(true);
            else
                a.Unknown(kind);
        }
    } else if (kind == "Global") {
        // The four boxes fill every term group; one case box sets every case flag.
        bool caseSensitive = false;
        // The case flag is only collected here and applied after the loop, so --case works before
        // or after the texts.
        while (a.Next()) {
            const std::string &o = a.Option();
            if (o == "--text1" || o == "--text2" || o == "--text3" || o == "--text4") {
                // The last character is the term number: "--text3" gives 3. The condition above
                // limits it to 1 to 4.
                const int k = o.back() - '0';
                // Read once and reused, since each Term() call would consume another argument. An
                // empty text switches this term off in all six groups.
                const std::string t = a.Term();
                setTerm(e, &S::SetNoteCaptionTerms, &S::SetNoteCaptionActive, k, t);
                setTerm(e, &S::SetNoteTextTerms, &S::SetNoteTextActive, k, t);
                setTerm(e, &S::SetNoteSheetTerms, &S::SetNoteSheetActive, k, t);
                setTerm(e, &S::SetSheetCaptionTerms, &S::SetSheetCaptionActive, k, t);
                setTerm(e, &S::SetAttachCaptionTerms, &S::SetAttachCaptionActive, k, t);
                setTerm(e, &S::SetAttachTargetTerms, &S::SetAttachTargetActive, k, t);
            } else if (o == "--case") {
                caseSensitive = true;
            } else {
                a.Unknown(kind);
            }
        }
        // Written in both cases, so without --case the flags are explicitly cleared.
        e.SetNoteCaptionCase(caseSensitive), e.SetNoteTextCase(caseSensitive);
        e.SetNoteSheetCase(caseSensitive), e.SetSheetCaptionCase(caseSensitive);
        e.SetAttachCaptionCase(caseSensitive), e.SetAttachTargetCase(caseSensitive);
        // Global takes no colour option, so the colour criteria are switched off and the terms
        // alone decide.
        e.SetNoteColorActive(false), e.SetNoteSheetColorActive(false), e.SetSheetColorActive(false);
    } else {
        throw BrixToolUsageError(
            "KIND must be Notes, Sheets, Attachments or Global, not \"" + kind + "\"");
    }
}

namespace {

// Prints one line per item, as UTF-8. A pool that is not filtered after the search prints nothing,
// rather than listing its whole content as matches.
template <class Pool> void printGroup(const Pool &pool, const char *label)
{
    if (!pool.Filtered())
        return;
    for (int32_t i = 0; i < pool.Count(); ++i)
        std::cout << label << ": " << toUtf8(pool.Item(i)->Caption()) << '\n';
}

// The order matters: the criteria go into the engine, the project is opened, and Search runs on
// its content. The engine is built on the still empty project, which must therefore outlive it.
int search(const std::vector<std::string> &args)
{
    if (args.size() < 2)
        throw BrixToolUsageError("expected PROJECT.brx and KIND");
    TContainer project;
    TContainerSearch engine(&project);
    // The size check above makes begin() + 2 valid; with exactly two arguments the criteria are
    // empty. Wrong criteria are reported before the project is opened.
    readSearchCriteria(engine, args[1], { args.begin() + 2, args.end() });
    project.Open(args[0]);
    engine.Search(args[1]);
    printGroup(project.Sheets(), "sheet");
    printGroup(project.Notes(), "note");
    printGroup(project.Attachments(), "attachment");
    // Only after printing, because printGroup relies on the filters to tell which pools took part.
    project.ClearFilters();
    return 0;
}

// Constructing this object adds the command to the list that main() walks, so no other source file
// has to name it.
const BrixToolRegistration searchCommand({ "search",
    "PROJECT.brx Notes|Sheets|Attachments|Global [criteria]\n"
    "      Notes: --caption T --caption-case --memo T --memo-case --color N\n"
    "             --sheet-caption T --sheet-caption-case --sheet-color N\n"
    "      Sheets: --caption T --caption-case --color N --no-description\n"
    "      Attachments: --caption T --caption-case --filename T --filename-case\n"
    "      Global: --text1 T --text2 T --text3 T --text4 T --case",
    "Runs one search and prints the matching sheets, notes and attachments in view order.",
    search });

} // namespace
