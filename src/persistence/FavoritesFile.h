#pragma once

#include "common/Expected.h"
#include "persistence/ListFileUpdate.h"
#include "query/Query.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quintarel {

// One saved query: its name, its expression and its columns as the text of the columns fragment.
struct FavoriteQuery {
    std::string name;
    std::string xPath;
    std::string columns;
    bool operator==(const FavoriteQuery&) const = default;
};

// "<Columns><Column><Name>…</Name><xPath>…</xPath></Column>…</Columns>", each text escaped as
// stored text (StoredText.h) and then &, <, > and CR as character data.
std::string BuildColumnsFragment(const std::vector<QueryColumn>& columns);
// Every Column element of the fragment in document order; nothing when it does not parse.
std::vector<QueryColumn> ReadColumnsFragment(std::string_view fragment);

// Reads every Query element anywhere in the file, in document order; a missing child is empty; no
// file is an empty list. A file that does not parse is set aside (ParseOwnFile) and the error says so.
Expected<std::vector<FavoriteQuery>> ReadFavorites(const std::filesystem::path& path);

// Writes Favorites/Queries/Query (Name, xPath, Columns) with WriteFileAtomically; the error says why not.
Status WriteFavorites(const std::filesystem::path& path, const std::vector<FavoriteQuery>& queries);
// Re-reads the file, applies `change` and writes the result (UpdateListFile): what another window
// added meanwhile stays.
ListFileUpdate<FavoriteQuery> UpdateFavorites(const std::filesystem::path& path, const std::vector<FavoriteQuery>& held,
                                              const std::function<void(std::vector<FavoriteQuery>&)>& change);
// The same list under another root element, for the program's other lists of queries.
Status WriteQueryList(const std::filesystem::path& path, std::string_view root,
                      const std::vector<FavoriteQuery>& queries);

// The name made unique among `existing` without regard to case: "Prices", then "Prices 2", "Prices 3".
std::string UniqueFavoriteName(const std::vector<std::string>& existing, const std::string& name);

} // namespace quintarel
