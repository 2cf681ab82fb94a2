#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quintarel {

// The word being typed before the caret and which names it calls for.
struct PartialWord {
    std::string word;        // the text after the nearest "/" or "@" before the caret (UTF-8)
    bool attributes = false; // true after "@": attribute names; otherwise element names
};

// Walks back from the caret to the nearest "/" or "@"; only those two end the word, so
// "//Items/Item[" gives "Item[". Without either, the whole text before the caret is the word.
PartialWord FindPartialWord(std::string_view textBeforeCaret);

// A list of names prepared for filtering as the user types: each name is folded once.
class CompletionSource {
public:
    CompletionSource() = default;
    explicit CompletionSource(std::vector<std::string> names);

    const std::vector<std::string>& names() const { return names_; }
    bool empty() const { return names_.empty(); }

    // Indexes of the names that begin with `prefix` without regard to case (FoldCase), in list order; all of
    // them for an empty prefix.
    std::vector<std::uint32_t> filter(std::string_view prefix) const;

private:
    std::vector<std::string> names_;
    std::vector<std::string> folded_;
};

} // namespace quintarel
