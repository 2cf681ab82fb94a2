#pragma once

#include "common/Expected.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;

namespace quintarel {

// Which function family's flags and replacement rules a pattern follows.
enum class RegexFlavour {
    XPath, // XPath 2.0's dialect; flags i, m, s, x; every match is replaced
    Exslt, // PCRE2's syntax for EXSLT regexp; flags g (every match, not only the first) and i
};

// A regular expression over UTF-8 text, matched by PCRE2 with Unicode classes. "$" matches only at
// the very end unless the m flag is given. Matching is bounded by PCRE2's match, depth and heap limits,
// so a pattern that would backtrack without end fails with an error instead of hanging.
class Regex {
public:
    // The compiled pattern, or an error whose offset is the byte in `pattern` where it went wrong
    // (none for a bad flag).
    static Expected<Regex, Error> Compile(std::string_view pattern, std::string_view flags, RegexFlavour flavour);

    // Whether the pattern matches somewhere in `text`.
    Expected<bool, Error> matches(std::string_view text) const;
    // `text` with matches replaced (every match for XPath and for EXSLT's g flag, else the first);
    // in `replacement` "$n" stands for the n-th group (the longest run of digits naming a group;
    // none: nothing), "\$" for "$" and "\\" for "\". XPath's replace refuses a pattern that
    // matches the empty string.
    Expected<std::string, Error> replace(std::string_view text, std::string_view replacement) const;
    // EXSLT's match: with the g flag every whole match, else the whole first match followed by its
    // groups (unset groups empty); nothing when there is no match.
    Expected<std::vector<std::string>, Error> matchTexts(std::string_view text) const;

private:
    struct Deleter {
        void operator()(pcre2_real_code_8* code) const;
    };
    std::shared_ptr<pcre2_real_code_8> code_;
    RegexFlavour flavour_ = RegexFlavour::XPath;
    bool global_ = true;
};

// Whether `replacement` is well-formed for XPath's replace: every "\" escapes "\" or "$", every
// "$" is followed by a digit. The error's offset is the byte in `replacement`.
Expected<void, Error> CheckReplacement(std::string_view replacement);

} // namespace quintarel
