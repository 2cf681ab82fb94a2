#pragma once

#include "query/QueryRun.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quintarel {

// The source a run reads first: the clipboard's scratch file, or the first checked file.
struct FirstSource {
    std::string path;
    xml::Decoding decoding = xml::Decoding::ByDeclaration;
};
// None when no file is checked.
std::optional<FirstSource> FirstSourceOf(const Query& query);

// A loaded source with the nodes the row expression selects in it, in document order.
struct SelectedRows {
    QueryDocument source;
    std::vector<xml::Node> rows;
};

// Loads `source` and selects the rows of the query's row expression in it, its prefixes bound as
// a run binds them. Errors: the rejected expression (with its offset), the source that cannot be
// loaded (kind Parse, Missing, ... with the reason, no expression; kind Memory when its tree would not
// fit in `memoryAvailable`, by default what the system has), or Cancelled once `stop` is requested.
Expected<SelectedRows, XPathError> SelectRows(const Query& query, const FirstSource& source, std::stop_token stop = {},
                                              std::optional<std::uint64_t> memoryAvailable = std::nullopt);

} // namespace quintarel
