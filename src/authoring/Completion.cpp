/*
 * Splits the text before the caret into the word to complete and the kind of name wanted, and
 * filters a name list by that word's beginning.
 */
#include "authoring/Completion.h"

#include "common/Text.h"

namespace quintarel {

PartialWord FindPartialWord(std::string_view textBeforeCaret) {
    const std::size_t delimiter = textBeforeCaret.find_last_of("/@");
    if (delimiter == std::string_view::npos)
        return {std::string(textBeforeCaret), false};
    // The nearest delimiter decides: "Item/@pr" gives "pr" with attributes, while "@a/b" gives "b"
    // with elements.
    return {std::string(textBeforeCaret.substr(delimiter + 1)), textBeforeCaret[delimiter] == '@'};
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
    // folded_ runs parallel to names_, so an index found here is valid in names().
    for (std::size_t i = 0; i < folded_.size(); ++i)
        if (std::string_view(folded_[i]).starts_with(wanted))
            matches.push_back(static_cast<std::uint32_t>(i));
    return matches;
}

} // namespace quintarel
