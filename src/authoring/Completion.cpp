#include "authoring/Completion.h"

#include "common/Utf8.h"

namespace quintarel {
namespace {

// Decodes one UTF-8 sequence at `at` (advancing it); a malformed byte stands for itself.
char32_t Decode(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length <= 1 || at + static_cast<std::size_t>(length) > text.size()) {
        ++at;
        return lead;
    }
    char32_t code = lead & (0xFF >> (length + 1));
    for (int i = 1; i < length; ++i)
        code = (code << 6) | (static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]) & 0x3F);
    at += static_cast<std::size_t>(length);
    return code;
}

char32_t Fold(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F))
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Latin Extended-A pairs capitals and small letters; the pairs shift parity at U+0139 and U+0179.
        const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        const bool capital = oddPairs ? (c % 2 == 1) : (c % 2 == 0);
        return capital ? c + 1 : c;
    }
    return c;
}

} // namespace

PartialWord FindPartialWord(std::string_view textBeforeCaret) {
    const std::size_t delimiter = textBeforeCaret.find_last_of("/@");
    if (delimiter == std::string_view::npos)
        return {std::string(textBeforeCaret), false};
    return {std::string(textBeforeCaret.substr(delimiter + 1)), textBeforeCaret[delimiter] == '@'};
}

std::string FoldCase(std::string_view text) {
    std::string folded;
    folded.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        const char32_t code = Decode(text, at);
        const char32_t lower = Fold(code);
        if (lower == code)
            folded.append(text.substr(start, at - start));
        else
            AppendUtf8(lower, folded);
    }
    return folded;
}

CompletionSource::CompletionSource(std::vector<std::string> names) : names_(std::move(names)) {
    folded_.reserve(names_.size());
    for (const std::string& name : names_)
        folded_.push_back(FoldCase(name));
}

std::vector<std::uint32_t> CompletionSource::filter(std::string_view prefix) const {
    const std::string wanted = FoldCase(prefix);
    std::vector<std::uint32_t> matches;
    matches.reserve(wanted.empty() ? folded_.size() : 64);
    for (std::size_t i = 0; i < folded_.size(); ++i)
        if (std::string_view(folded_[i]).starts_with(wanted))
            matches.push_back(static_cast<std::uint32_t>(i));
    return matches;
}

} // namespace quintarel
