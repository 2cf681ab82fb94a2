#pragma once

// What a query can read of a source's tree, told from its expressions before the source is read:
// what it can never read need not be built.

#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace quintarel {

struct TreeReads {
    using Names = std::set<std::string, std::less<>>;

    struct Elements {
        Names named;  // the local names of the elements some step names
        Names valued; // of these, those whose string value (the text of their subtree) may be read
    };

    // The local names of the attributes some step names; none: any attribute may be read. Those in
    // the xml namespace are read by lang() and the white-space rule: they are always kept.
    std::optional<Names> attributes;
    // None: any element, text, comment or processing instruction may be read. Otherwise an element
    // no step names, holding no element and no attribute that one names, is never reached; and an
    // element whose string
    // value no expression reads, inside none whose value one reads, has no text, comment or
    // instruction any expression can see.
    std::optional<Elements> elements;

    bool everything() const { return !attributes && !elements; }
};

// What a query reads: `rows` (trimmed) selects the row nodes, each of `columns` is evaluated from
// every row (an empty one is the row itself). Judged from the tokens, cautiously: a wildcard, an
// axis or a function that could reach or read what is not named (`*`, `node()`, `text()`, a bare
// `..` read as a value, `id()`, `dyn:evaluate`, a variable) gives up that part of the cut.
TreeReads ReadByQuery(std::string_view rows, std::span<const std::string> columns);

} // namespace quintarel
