/*
 * Rewrites an XPath regular expression as a PCRE2 pattern in one left-to-right pass.
 * TranslateXPathRegex() builds a Translator for one pattern. Its methods follow the grammar, from
 * alternatives to pieces to atoms, and share one read position and one output string. Bracketed
 * classes are built as separate strings first, because a subtracted class has to be written before
 * the class it is taken from. Character sets travel as code point ranges, which must be sorted and
 * merged before they are complemented. A fault at any depth is thrown as a Fault and becomes an
 * Error only at the public function.
 */
#include "xpath/XPathRegexSyntax.h"

#include "common/Utf8.h"
#include "xpath/UnicodeBlocks.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <vector>

namespace quintarel {
namespace {

using Ranges = std::vector<CodePointRange>;

constexpr char32_t kLastCodePoint = 0x10FFFF;
// PCRE2's largest repeat count, and its default bound on nested parentheses: the translation
// recurses as deep as the pattern nests, and a pattern may come from a document.
constexpr unsigned long kLargestRepeat = 65535;
constexpr int kDeepestNesting = 250;

// XML 1.0's NameStartChar (fifth edition), for "\i".
constexpr std::array<CodePointRange, 16> kNameStart{{{':', ':'},
                                                     {'A', 'Z'},
                                                     {'_', '_'},
                                                     {'a', 'z'},
                                                     {0xC0, 0xD6},
                                                     {0xD8, 0xF6},
                                                     {0xF8, 0x2FF},
                                                     {0x370, 0x37D},
                                                     {0x37F, 0x1FFF},
                                                     {0x200C, 0x200D},
                                                     {0x2070, 0x218F},
                                                     {0x2C00, 0x2FEF},
                                                     {0x3001, 0xD7FF},
                                                     {0xF900, 0xFDCF},
                                                     {0xFDF0, 0xFFFD},
                                                     {0x10000, 0xEFFFF}}};
// What NameChar allows besides NameStartChar, for "\c".
constexpr std::array<CodePointRange, 5> kNameMore{
    {{'-', '.'}, {'0', '9'}, {0xB7, 0xB7}, {0x300, 0x36F}, {0x203F, 0x2040}}};

// The general categories "\p{...}" may name.
constexpr auto kCategories = std::to_array<std::string_view>(
    {"C",  "Cc", "Cf", "Cn", "Co", "L",  "Ll", "Lm", "Lo", "Lt", "Lu", "M",  "Mc", "Me", "Mn", "N",  "Nd", "Nl",
     "No", "P",  "Pc", "Pd", "Pe", "Pf", "Pi", "Po", "Ps", "S",  "Sc", "Sk", "Sm", "So", "Z",  "Zl", "Zp", "Zs"});

// Thrown by Translator::fail() to leave the recursion at once, and caught in
// TranslateXPathRegex(). The offset is in bytes and at most the pattern's size.
struct Fault {
    std::string message;
    std::size_t offset;
};

// Sorts the ranges and joins those that overlap or touch, which is the form Complement() needs.
Ranges Normalized(Ranges ranges) {
    std::sort(ranges.begin(), ranges.end(), [](auto a, auto b) { return a.first < b.first; });
    Ranges merged;
    for (const auto range : ranges) {
        // The + 1 joins neighbours: 30-39 and 3A-3A become 30-3A. The maximum below matters when a
        // range lies inside the one before it: after 1-10, the range 3-5 must not shorten it.
        if (!merged.empty() && range.first <= merged.back().last + 1)
            merged.back().last = std::max(merged.back().last, range.last);
        else
            merged.push_back(range);
    }
    return merged;
}

// Every code point that `ranges` (normalized) leaves out.
Ranges Complement(const Ranges& ranges) {
    Ranges out;
    // The lowest code point not yet dealt with. For 9-A, D-D and 20-20 the loop emits the gaps
    // 0-8, B-C and E-1F, and the step after it adds 21-10FFFF.
    char32_t next = 0;
    for (const auto range : ranges) {
        if (range.first > next)
            out.push_back({next, range.first - 1});
        next = range.last + 1;
    }
    // A last range that reaches kLastCodePoint leaves `next` one past it, and then there is no
    // tail to add.
    if (next <= kLastCodePoint)
        out.push_back({next, kLastCodePoint});
    return out;
}

// The table is in ascending order without overlaps, so the result can go to Complement() without
// Normalized(). Keep it so when editing the table.
Ranges NameStart() {
    return {kNameStart.begin(), kNameStart.end()};
}

// The additional ranges fall between those of NameStart(), so the joined list has to be sorted
// again: '0'-'9' then merges with ':', and 300-36F closes the gap between 2FF and 370.
Ranges NameCharacters() {
    Ranges all = NameStart();
    all.insert(all.end(), kNameMore.begin(), kNameMore.end());
    return Normalized(std::move(all));
}

// Hexadecimal notation keeps characters such as "]" or "^" from being read as class syntax. The
// longest code point gives "\x{10FFFF}", ten characters, which fits the buffer.
void AppendCodePoint(char32_t c, std::string& out) {
    char text[16];
    std::snprintf(text, sizeof text, "\\x{%X}", static_cast<unsigned>(c));
    out += text;
}

// Appends the range as items of a PCRE2 class. Surrogates are no characters of UTF-8 text, and
// PCRE2 refuses them, so a range loses them.
void AppendRange(CodePointRange range, std::string& out) {
    const auto put = [&out](char32_t first, char32_t last) {
        if (first > last)
            return;
        AppendCodePoint(first, out);
        if (last != first) {
            out += '-';
            AppendCodePoint(last, out);
        }
    };
    // D000-FFFF is written as D000-D7FF and E000-FFFF. A range wholly inside the surrogates gives
    // two reversed halves, which `put` drops, so nothing is appended.
    if (range.first <= 0xDFFF && range.last >= 0xD800) {
        put(range.first, std::min<char32_t>(range.last, 0xD7FF));
        put(std::max<char32_t>(range.first, 0xE000), range.last);
    } else {
        put(range.first, range.last);
    }
}

std::string ClassItems(const Ranges& ranges) {
    std::string items;
    for (const auto range : ranges)
        AppendRange(range, items);
    return items;
}

// A PCRE2 class of `items`; PCRE2 has no empty class, and a block of surrogates makes one.
std::string ClassOf(const std::string& items, bool negated) {
    // "(?!)" fails at every position, as a set without members should; its negation matches any
    // one character, line ends included.
    if (items.empty())
        return negated ? "(?s:.)" : "(?!)";
    return (negated ? "[^" : "[") + items + "]";
}

// The character a single-character escape stands for ("\n", "\$", ...).
std::optional<char32_t> SingleCharacterEscape(char letter) {
    switch (letter) {
    case 'n':
        return U'\n';
    case 'r':
        return U'\r';
    case 't':
        return U'\t';
    case '\\':
    case '|':
    case '.':
    case '?':
    case '*':
    case '+':
    case '(':
    case ')':
    case '{':
    case '}':
    case '-':
    case '[':
    case ']':
    case '^':
    case '$':
        return static_cast<char32_t>(letter);
    default:
        // No value sends escape() and classPart() on to the other kinds of escape, while
        // rangeFrom() refuses the letter as the end of a range.
        return std::nullopt;
    }
}

// A multi-character escape's characters as items of a PCRE2 class. XPath's "\w" is every character
// but punctuation, separators and others: the letters, marks, numbers and symbols.
std::optional<std::string> MultiCharacterItems(char letter) {
    // The result must be able to stand beside other items inside one pair of brackets. A negated
    // class cannot be nested there, so "\S", "\I" and "\C" are written out as the ranges of the
    // complement.
    switch (letter) {
    case 's':
        return "\\x{20}\\t\\n\\r";
    case 'S':
        // These are tab and line feed, carriage return, and space, listed in ascending order as
        // Complement() requires.
        return ClassItems(Complement({{0x9, 0xA}, {0xD, 0xD}, {0x20, 0x20}}));
    case 'd':
        return "\\p{Nd}";
    case 'D':
        return "\\P{Nd}";
    case 'w':
        return "\\p{L}\\p{M}\\p{N}\\p{S}";
    case 'W':
        // P, Z and C are the major categories that "\w" leaves out, so the two sets together cover
        // every character.
        return "\\p{P}\\p{Z}\\p{C}";
    case 'i':
        return ClassItems(NameStart());
    case 'I':
        return ClassItems(Complement(NameStart()));
    case 'c':
        return ClassItems(NameCharacters());
    case 'C':
        return ClassItems(Complement(NameCharacters()));
    default:
        return std::nullopt;
    }
}

bool IsQuantifierStart(char c) {
    return c == '?' || c == '*' || c == '+' || c == '{';
}

// literal() must not put a backslash before these, since PCRE2 gives many escaped letters and
// digits a meaning of their own.
bool IsAsciiAlphanumeric(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Reads the pattern once by XPath's grammar, writing the PCRE2 pattern as it goes.
class Translator {
public:
    Translator(std::string_view pattern, XPathRegexReading reading) : pattern_(pattern), reading_(reading) {}

    // Good for one call per Translator, because the result is moved out of `out_`.
    std::string run() {
        regularExpression();
        // regularExpression() stops at the end or before a ")". At this outermost level such a
        // parenthesis has no group to close.
        if (!atEnd())
            fail("unmatched closing parenthesis", at_);
        return std::move(out_);
    }

private:
    // atom() depends on [[noreturn]]: its faulting cases have no break and would otherwise run
    // into the next case.
    [[noreturn]] void fail(std::string message, std::size_t offset) const {
        throw Fault{std::move(message), std::min(offset, pattern_.size())};
    }

    // Outside classes the x flag leaves white space out; inside them it stays.
    void skipIgnored() {
        while (reading_.ignoreWhiteSpace && at_ < pattern_.size() &&
               (pattern_[at_] == ' ' || pattern_[at_] == '\t' || pattern_[at_] == '\n' || pattern_[at_] == '\r'))
            ++at_;
    }
    bool atEnd() {
        skipIgnored();
        return at_ >= pattern_.size();
    }
    // Moves `at_` past ignored white space, so `pattern_[at_]` may be read directly after it. '\0'
    // stands for the end, but a NUL in the pattern gives the same value; only atEnd() tells the
    // two apart.
    char peek() {
        skipIgnored();
        return at_ < pattern_.size() ? pattern_[at_] : '\0';
    }
    // The byte after the current one, in a class (nothing is left out there).
    char rawNext() const { return at_ + 1 < pattern_.size() ? pattern_[at_ + 1] : '\0'; }

    // Reads alternatives separated by "|" and leaves a ")" unread, so that run() can refuse it and
    // group() can consume it. An alternative may be empty, as in "a|".
    void regularExpression() {
        for (;;) {
            while (!atEnd() && peek() != '|' && peek() != ')')
                piece();
            if (peek() != '|')
                return;
            ++at_;
            out_ += '|';
        }
    }

    // One atom and its optional quantifier. The caller has made sure that there is a character to
    // read and that it is neither "|" nor ")".
    void piece() {
        const bool repeatable = atom();
        if (!IsQuantifierStart(peek()))
            return;
        // Reached for "^*" or "$+", since atom() reports anchors as not repeatable.
        if (!repeatable)
            fail("quantifier does not follow a repeatable item", at_);
        if (peek() == '{') {
            bounds();
        } else {
            out_ += pattern_[at_++];
        }
        if (peek() == '?') { // reluctant
            ++at_;
            out_ += '?';
        }
        // In "a++" PCRE2 would take the second "+" as making the first possessive, which XPath
        // lacks, so a further quantifier is refused here. The same test stops "a{2}{3}".
        if (IsQuantifierStart(peek()))
            fail("quantifier does not follow a repeatable item", at_);
    }

    // Reads one atom and writes it; whether a quantifier may follow it.
    bool atom() {
        const char c = pattern_[at_];
        switch (c) {
        case '(':
            group();
            return true;
        case '[':
            out_ += characterClass();
            return true;
        case ']':
            fail("\"]\" outside a character class must be escaped", at_);
        case '?':
        case '*':
        case '+':
        case '{':
            fail("quantifier does not follow a repeatable item", at_);
        case '.':
            ++at_;
            // Without the s flag the dot excludes both line feed and carriage return. Writing the
            // set out makes this independent of the newline convention PCRE2 was built with.
            out_ += reading_.dotAll ? "(?s:.)" : "[^\\n\\r]";
            return true;
        case '^':
        case '$':
            ++at_;
            out_ += c;
            return false;
        case '\\':
            escape();
            return true;
        default:
            literal(NextCodePoint(pattern_, at_));
            return true;
        }
    }

    void literal(char32_t c) {
        // PCRE2 takes a backslash before ASCII punctuation as "this character itself", so "\$" in
        // the pattern comes back out as "\$" and a plain "-" becomes "\-".
        if (c < 0x80 && !IsAsciiAlphanumeric(c))
            out_ += '\\';
        AppendUtf8(c, out_);
    }

    void group() {
        // Counts this level before the recursion below and uncounts it on every way out, a thrown
        // fault included.
        const Nesting nesting(*this, at_);
        ++at_;
        bool capturing = true;
        if (peek() == '?') {
            const std::size_t question = at_++;
            // "(?:" is the one form allowed after "(?". Look-arounds and inline options are
            // refused here, at their question mark.
            if (peek() != ':')
                fail("quantifier does not follow a repeatable item", question);
            ++at_;
            capturing = false;
        }
        out_ += capturing ? "(" : "(?:";
        // Registered at the opening parenthesis, because groups are numbered in the order they
        // open.
        if (capturing)
            closed_.push_back(false);
        // Taken before the recursion, which may add groups. In "((a)b)" the outer group keeps
        // number 1 although group 2 closes first.
        const std::size_t number = closed_.size();
        regularExpression();
        if (peek() != ')')
            fail("missing closing parenthesis", pattern_.size());
        ++at_;
        out_ += ')';
        if (capturing)
            closed_[number - 1] = true;
    }

    void bounds() {
        const std::size_t start = at_++;
        const unsigned long least = count();
        // "{3}" keeps this value and is written as "{3,3}"; "{2,}" clears it and stays "{2,}";
        // "{2,5}" replaces it with 5.
        std::string most = std::to_string(least);
        if (peek() == ',') {
            ++at_;
            most.clear(); // no upper bound unless one is written
            if (peek() != '}') {
                const unsigned long written = count();
                if (written < least)
                    fail("quantifier bounds out of order", start);
                most = std::to_string(written);
            }
        }
        if (peek() != '}')
            fail("\"}\" expected to end the quantifier", at_);
        ++at_;
        out_ += '{' + std::to_string(least) + ',' + most + '}';
    }

    unsigned long count() {
        if (peek() < '0' || peek() > '9')
            fail("digit expected in quantifier", at_);
        const std::size_t start = at_;
        unsigned long value = 0;
        while (peek() >= '0' && peek() <= '9') {
            value = value * 10 + static_cast<unsigned long>(pattern_[at_++] - '0');
            // Tested after each digit, so `value` never grows past 655359 before the fault and
            // cannot overflow, however many digits follow.
            if (value > kLargestRepeat)
                fail("number too big in quantifier", start);
        }
        return value;
    }

    // After "\": the escape's letter, or a fault when the pattern ends.
    char escapeLetter(std::size_t backslash) {
        // Leaves `at_` on the letter, not past it; whoever handles the escape steps over it.
        if (++at_ >= pattern_.size())
            fail("\"\\\" ends the pattern", backslash);
        return pattern_[at_];
    }

    // Reads the whole character after the backslash, so that the message does not cut a multi-byte
    // one. escapeLetter() must have found something there first.
    [[noreturn]] void unknownEscape(std::size_t backslash) {
        std::size_t at = backslash + 1;
        std::string text = "\\";
        AppendUtf8(NextCodePoint(pattern_, at), text);
        fail("\"" + text + "\" is no escape of XPath's regular expressions", backslash);
    }

    // Tries the kinds of escape in turn, with back-references first. "\0" matches none of them and
    // is reported as unknown.
    void escape() {
        const std::size_t backslash = at_;
        const char letter = escapeLetter(backslash);
        if (letter >= '1' && letter <= '9')
            return backReference(backslash);
        if (const auto single = SingleCharacterEscape(letter)) {
            ++at_;
            return literal(*single);
        }
        if (const auto items = MultiCharacterItems(letter)) {
            ++at_;
            out_ += ClassOf(*items, false);
            return;
        }
        if (letter == 'p' || letter == 'P') {
            // The negation of "\P" is already in the items, so the class around them is not
            // negated again.
            out_ += ClassOf(categoryItems(backslash), false);
            return;
        }
        unknownEscape(backslash);
    }

    // "\n": the longest run of digits that names a group, which must have closed before it.
    void backReference(std::size_t backslash) {
        // With one group opened so far, "\12" is a reference to group 1 followed by the literal
        // "2"; with twelve groups it refers to group 12.
        std::size_t number = static_cast<std::size_t>(pattern_[at_++] - '0');
        while (at_ < pattern_.size() && pattern_[at_] >= '0' && pattern_[at_] <= '9' &&
               number * 10 + static_cast<std::size_t>(pattern_[at_] - '0') <= closed_.size())
            number = number * 10 + static_cast<std::size_t>(pattern_[at_++] - '0');
        // In "(a\1)" the group is registered but still open, so the reference is refused. The
        // number is at least 1, because escape() only comes here for the digits 1 to 9.
        if (number > closed_.size() || !closed_[number - 1])
            fail("back-reference \\" + std::to_string(number) + " names no group closed before it", backslash);
        // The braces keep a digit that follows from being read as part of the number.
        out_ += "\\g{" + std::to_string(number) + '}';
    }

    // "\p{Name}" or "\P{Name}" (the letter under the reader) as items of a PCRE2 class.
    std::string categoryItems(std::size_t backslash) {
        const bool negated = pattern_[at_++] == 'P';
        if (at_ >= pattern_.size() || pattern_[at_] != '{')
            fail("\"{\" expected after \"\\p\"", at_);
        const std::size_t close = pattern_.find('}', at_);
        if (close == std::string_view::npos)
            fail("\"}\" expected to end the category", pattern_.size());
        const std::string_view name = pattern_.substr(at_ + 1, close - at_ - 1);
        at_ = close + 1;
        if (name.starts_with("Is")) {
            // An empty list means the block is unknown. A block of surrogates does have ranges
            // here, and only ClassItems() turns it into nothing.
            const Ranges block = Normalized(UnicodeBlock(name.substr(2)));
            if (block.empty())
                fail("unknown Unicode block \"" + std::string(name) + "\"", backslash);
            return ClassItems(negated ? Complement(block) : block);
        }
        // Checked against XPath's own list because PCRE2 accepts more names in "\p{...}", script
        // names among them.
        if (std::find(kCategories.begin(), kCategories.end(), name) == kCategories.end())
            fail("unknown character category \"" + std::string(name) + "\"", backslash);
        return (negated ? "\\P{" : "\\p{") + std::string(name) + '}';
    }

    // "[...]" under the reader, with its subtraction, as PCRE2: a subtraction becomes a negative
    // look-ahead before the class it is taken from.
    std::string characterClass() {
        const Nesting nesting(*this, at_);
        const std::size_t open = at_++;
        const bool negated = at_ < pattern_.size() && pattern_[at_] == '^';
        if (negated)
            ++at_;
        std::string items;
        // Whether a part has been read. An empty `items` would not tell, since a block of
        // surrogates is a part that adds no text.
        bool parts = false;
        std::optional<std::string> subtracted;
        for (;;) {
            if (at_ >= pattern_.size())
                fail("missing terminating ] for character class", pattern_.size());
            const char c = pattern_[at_];
            if (c == ']') {
                if (!parts)
                    fail(negated ? "empty negative character class" : "empty character class", open);
                ++at_;
                break;
            }
            // "-[" after a part starts a subtraction, which must be the last thing in the class.
            // The recursive call begins on the "[" and may itself contain a subtraction.
            if (c == '-' && parts && rawNext() == '[') {
                ++at_;
                subtracted = characterClass();
                if (at_ >= pattern_.size() || pattern_[at_] != ']')
                    fail("\"]\" expected after the subtracted class", at_);
                ++at_;
                break;
            }
            if (c == '[')
                fail("\"[\" inside a character class must be escaped", at_);
            // A plain "-" may stand first or last, as in "[-a]" and "[a-]". In "[a-z-9]" the
            // second one follows a complete range and is refused.
            if (c == '-' && parts && rawNext() != ']')
                fail("\"-\" inside a character class must be escaped here", at_);
            classPart(items);
            parts = true;
        }
        const std::string set = ClassOf(items, negated);
        // "[a-z-[m]]" becomes "(?:(?![\x{6D}])[\x{61}-\x{7A}])". The look-ahead tests the
        // character without consuming it, and the outer group makes a following quantifier repeat
        // both halves.
        return subtracted ? "(?:(?!" + *subtracted + ")" + set + ")" : set;
    }

    // Appends one character, range or escape to `items`. Unlike escape() it knows no
    // back-references, so "[\1]" is an unknown escape.
    void classPart(std::string& items) {
        if (pattern_[at_] != '\\')
            return rangeFrom(NextCodePoint(pattern_, at_), items);
        const std::size_t backslash = at_;
        const char letter = escapeLetter(backslash);
        if (const auto single = SingleCharacterEscape(letter)) {
            ++at_;
            return rangeFrom(*single, items);
        }
        if (const auto multi = MultiCharacterItems(letter)) {
            ++at_;
            items += *multi;
            return;
        }
        if (letter == 'p' || letter == 'P') {
            items += categoryItems(backslash);
            return;
        }
        unknownEscape(backslash);
    }

    // A character, or the range it starts.
    void rangeFrom(char32_t first, std::string& items) {
        // A "-" before "]" or "[" starts no range. It is left for characterClass(), which reads it
        // as a plain hyphen or as the start of a subtraction.
        if (at_ >= pattern_.size() || pattern_[at_] != '-' || rawNext() == ']' || rawNext() == '[')
            return AppendRange({first, first}, items);
        const std::size_t end = ++at_;
        char32_t last = 0;
        if (pattern_[at_] == '-') {
            fail("\"-\" must be escaped to end a range", end);
        } else if (pattern_[at_] == '\\') {
            const auto single = SingleCharacterEscape(escapeLetter(end));
            if (!single)
                fail("a range must end in a single character", end);
            ++at_;
            last = *single;
        } else {
            last = NextCodePoint(pattern_, at_);
        }
        if (last < first)
            fail("range out of order in character class", end);
        AppendRange({first, last}, items);
    }

    // One level of groups or subtracted classes, for as long as it lives.
    class Nesting {
    public:
        // When this throws, the destructor does not run and the count stays one too high. That
        // does no harm, as the fault ends the translation.
        Nesting(Translator& translator, std::size_t at) : translator_(translator) {
            if (++translator_.depth_ > kDeepestNesting)
                translator_.fail("parentheses or classes nested too deeply", at);
        }
        ~Nesting() { --translator_.depth_; }
        // A copy would lower the count twice for one level.
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Translator& translator_;
    };

    // A view of the caller's text, which must outlive the translation.
    std::string_view pattern_;
    XPathRegexReading reading_;
    int depth_ = 0;
    // Byte offset of the next unread character, shared by all the reading methods. Each leaves it
    // just past what it consumed.
    std::size_t at_ = 0;
    std::string out_;
    std::vector<bool> closed_; // for each capturing group so far, whether its ")" has been read
};

} // namespace

// Faults in the pattern come back as an Error with the byte offset. Other exceptions, such as a
// failed allocation, pass through.
Expected<std::string, Error> TranslateXPathRegex(std::string_view pattern, XPathRegexReading reading) {
    try {
        return Translator(pattern, reading).run();
    } catch (const Fault& fault) {
        return Error::of(Error::Kind::Evaluation, "Invalid regular expression: " + fault.message, fault.offset);
    }
}

} // namespace quintarel
