#include "xpath/Regex.h"

#include "common/Utf8.h"
#include "xpath/XPathRegexSyntax.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace quintarel {
namespace {

// Bounds on one match: enough for ordinary patterns over long texts, small enough that nested
// quantifiers over a hostile text fail within a fraction of a second.
constexpr std::uint32_t kMatchLimit = 1'000'000;
constexpr std::uint32_t kDepthLimit = 10'000;
constexpr std::uint32_t kHeapLimitKiB = 64 * 1024;

Error RegexError(std::string message, std::optional<std::size_t> offset = std::nullopt) {
    return Error::of(Error::Kind::Evaluation, std::move(message), offset);
}

std::string PcreMessage(int code) {
    PCRE2_UCHAR buffer[256];
    const int length = pcre2_get_error_message(code, buffer, sizeof buffer);
    return length > 0 ? std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length))
                      : "error " + std::to_string(code);
}

struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct MatchContextDeleter {
    void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};

// One match at a time over a subject, with the limits set.
class Matcher {
public:
    Matcher(const pcre2_code* code, std::string_view subject)
        : code_(code), subject_(subject), data_(pcre2_match_data_create_from_pattern(code, nullptr)),
          context_(pcre2_match_context_create(nullptr)) {
        if (context_) {
            pcre2_set_match_limit(context_.get(), kMatchLimit);
            pcre2_set_depth_limit(context_.get(), kDepthLimit);
            pcre2_set_heap_limit(context_.get(), kHeapLimitKiB);
        }
    }

    // Whether there is a match at or after `from`; an error when PCRE2 gives up.
    Expected<bool, Error> find(std::size_t from) {
        if (!data_ || !context_)
            return Error::of(Error::Kind::Memory, "Not enough memory");
        // The subject's UTF-8 is checked by the first search only: checking the whole subject again
        // for every match would make replacing every character of a long text quadratic.
        const int found = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject_.data()), subject_.size(), from,
                                      utfChecked_ ? PCRE2_NO_UTF_CHECK : 0, data_.get(), context_.get());
        if (found < 0 && found != PCRE2_ERROR_NOMATCH)
            return RegexError("Regular expression: " + PcreMessage(found));
        utfChecked_ = true;
        return found != PCRE2_ERROR_NOMATCH;
    }

    std::size_t start() const { return pcre2_get_ovector_pointer(data_.get())[0]; }
    std::size_t end() const { return pcre2_get_ovector_pointer(data_.get())[1]; }
    std::uint32_t groups() const { return pcre2_get_ovector_count(data_.get()) - 1; }
    // The text of group `n` of the last match (0: the whole match); empty when it took no part.
    std::string_view group(std::uint32_t n) const {
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data_.get());
        if (n > groups() || ovector[2 * n] == PCRE2_UNSET)
            return {};
        return subject_.substr(ovector[2 * n], ovector[2 * n + 1] - ovector[2 * n]);
    }
    // Where the search goes on after the last match: at its end, or one whole UTF-8 character
    // further after an empty match (past the end of the subject after one at its end).
    std::size_t next() const {
        std::size_t at = end();
        if (at > start())
            return at;
        return NextCharacterStart(subject_, at);
    }

private:
    const pcre2_code* code_;
    std::string_view subject_;
    std::unique_ptr<pcre2_match_data, MatchDataDeleter> data_;
    std::unique_ptr<pcre2_match_context, MatchContextDeleter> context_;
    bool utfChecked_ = false;
};

// PCRE2's options and the XPath reading that the flags ask for.
struct FlagSettings {
    std::uint32_t options = 0;
    XPathRegexReading reading;
    bool global = false;
};

Expected<FlagSettings, Error> SettingsFor(std::string_view flags, RegexFlavour flavour) {
    FlagSettings settings;
    settings.global = flavour == RegexFlavour::XPath;
    for (char flag : flags) {
        if (flag == 'i')
            settings.options |= PCRE2_CASELESS;
        else if (flavour == RegexFlavour::XPath && flag == 'm')
            settings.options |= PCRE2_MULTILINE;
        else if (flavour == RegexFlavour::XPath && flag == 's')
            settings.reading.dotAll = true;
        else if (flavour == RegexFlavour::XPath && flag == 'x')
            settings.reading.ignoreWhiteSpace = true;
        else if (flavour == RegexFlavour::Exslt && flag == 'g')
            settings.global = true;
        else
            return RegexError("Invalid regular expression flags \"" + std::string(flags) + "\"");
    }
    return settings;
}

// Calls `visit` at each match from the start of the subject, or at the first only.
template <typename Visit> Expected<void, Error> EachMatch(Matcher& matcher, std::size_t size, bool every, Visit visit) {
    for (std::size_t from = 0; from <= size; from = matcher.next()) {
        auto found = matcher.find(from);
        if (!found)
            return std::move(found).error();
        if (!*found)
            break;
        visit();
        if (!every)
            break;
    }
    return {};
}

// Appends `replacement` for the current match; the replacement was checked beforehand.
void AppendReplacement(const Matcher& matcher, std::string_view replacement, std::string& out) {
    for (std::size_t at = 0; at < replacement.size(); ++at) {
        const char c = replacement[at];
        if (c == '\\' && at + 1 < replacement.size()) {
            out += replacement[++at];
        } else if (c == '$' && at + 1 < replacement.size()) {
            std::uint32_t group = static_cast<std::uint32_t>(replacement[++at] - '0');
            while (at + 1 < replacement.size() && replacement[at + 1] >= '0' && replacement[at + 1] <= '9' &&
                   group * 10 + static_cast<std::uint32_t>(replacement[at + 1] - '0') <= matcher.groups())
                group = group * 10 + static_cast<std::uint32_t>(replacement[++at] - '0');
            out += matcher.group(group);
        } else {
            out += c;
        }
    }
}

} // namespace

void Regex::Deleter::operator()(pcre2_real_code_8* code) const {
    pcre2_code_free(code);
}

Expected<Regex, Error> Regex::Compile(std::string_view pattern, std::string_view flags, RegexFlavour flavour) {
    auto settings = SettingsFor(flags, flavour);
    if (!settings)
        return std::move(settings).error();
    std::string translated;
    std::uint32_t options = settings->options | PCRE2_UTF | PCRE2_UCP | PCRE2_DOLLAR_ENDONLY;
    if (flavour == RegexFlavour::XPath) {
        auto xpath = TranslateXPathRegex(pattern, settings->reading);
        if (!xpath)
            return std::move(xpath).error();
        translated = std::move(xpath).value();
        // XPath lets a reference to a group that took no part match the empty string.
        options |= PCRE2_MATCH_UNSET_BACKREF;
    }
    const std::string_view source = flavour == RegexFlavour::XPath ? std::string_view(translated) : pattern;
    int code = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* compiled =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(), options, &code, &offset, nullptr);
    if (compiled == nullptr)
        // A translated pattern's offset is not the user's: only its start can be named.
        return RegexError("Invalid regular expression: " + PcreMessage(code),
                          flavour == RegexFlavour::XPath ? 0 : std::min<std::size_t>(offset, pattern.size()));
    Regex regex;
    regex.flavour_ = flavour;
    regex.global_ = settings->global;
    regex.code_.reset(compiled, Deleter());
    return regex;
}

Expected<bool, Error> Regex::matches(std::string_view text) const {
    Matcher matcher(code_.get(), text);
    return matcher.find(0);
}

Expected<std::string, Error> Regex::replace(std::string_view text, std::string_view replacement) const {
    if (auto checked = CheckReplacement(replacement); !checked)
        return std::move(checked).error();
    if (flavour_ == RegexFlavour::XPath) {
        auto empty = matches({});
        if (!empty)
            return std::move(empty).error();
        if (*empty)
            return RegexError("The regular expression of replace() matches the empty string");
    }
    Matcher matcher(code_.get(), text);
    std::string out;
    std::size_t copied = 0;
    auto each = EachMatch(matcher, text.size(), global_, [&] {
        out.append(text.substr(copied, matcher.start() - copied));
        AppendReplacement(matcher, replacement, out);
        copied = matcher.end();
    });
    if (!each)
        return std::move(each).error();
    out.append(text.substr(copied));
    return out;
}

Expected<std::vector<std::string>, Error> Regex::matchTexts(std::string_view text) const {
    Matcher matcher(code_.get(), text);
    std::vector<std::string> texts;
    auto each = EachMatch(matcher, text.size(), global_, [&] {
        for (std::uint32_t group = 0; group <= (global_ ? 0 : matcher.groups()); ++group)
            texts.emplace_back(matcher.group(group));
    });
    if (!each)
        return std::move(each).error();
    return texts;
}

Expected<void, Error> CheckReplacement(std::string_view replacement) {
    for (std::size_t at = 0; at < replacement.size(); ++at) {
        const char c = replacement[at];
        if (c != '\\' && c != '$')
            continue;
        const char next = at + 1 < replacement.size() ? replacement[at + 1] : '\0';
        const bool fine = c == '\\' ? next == '\\' || next == '$' : next >= '0' && next <= '9';
        if (!fine)
            return RegexError(c == '\\' ? "Invalid replacement string: \"\\\" must be followed by \"\\\" or \"$\""
                                        : "Invalid replacement string: \"$\" must be followed by a digit",
                              at);
        ++at;
    }
    return {};
}

} // namespace quintarel
