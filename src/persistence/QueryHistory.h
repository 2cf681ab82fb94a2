#pragma once

#include "common/Expected.h"
#include "persistence/ListFileUpdate.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quintarel {

// One query that ran: its expression and its columns as the text of the columns fragment.
struct RecentQuery {
    std::string xPath;
    std::string columns;
    bool operator==(const RecentQuery&) const = default;
};

inline constexpr std::size_t kRecentQueryLimit = 20;

// Puts the query first; an equal one further down goes, and so do those beyond the limit.
void RememberQuery(std::vector<RecentQuery>& history, RecentQuery query);

// Reads the history, newest first, at most the limit; no file is an empty history. A file that does
// not parse is set aside (ParseOwnFile) and the error says so.
Expected<std::vector<RecentQuery>> ReadQueryHistory(const std::filesystem::path& path);

// Re-reads the history, applies `change` and writes the result (UpdateListFile): what another window
// ran meanwhile stays.
ListFileUpdate<RecentQuery> UpdateQueryHistory(const std::filesystem::path& path, const std::vector<RecentQuery>& held,
                                               const std::function<void(std::vector<RecentQuery>&)>& change);

// Writes History/Queries/Query as the favorites are written (names left empty); the error says why not.
Status WriteQueryHistory(const std::filesystem::path& path, const std::vector<RecentQuery>& history);

} // namespace quintarel
