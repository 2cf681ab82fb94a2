/*
 * Keeps the recent queries in the file format of the favorites, converting between RecentQuery and
 * FavoriteQuery on the way in and out. UpdateQueryHistory joins the reader and the writer through
 * UpdateListFile.
 */
#include "persistence/QueryHistory.h"

#include "persistence/FavoritesFile.h"

#include <algorithm>

namespace quintarel {

void RememberQuery(std::vector<RecentQuery>& history, RecentQuery query) {
    // Erasing first makes a repeated query move up: C run again turns A, B, C into C, A, B. A new
    // query on a full list makes 21, and the resize drops the last, which is the oldest.
    std::erase(history, query);
    history.insert(history.begin(), std::move(query));
    if (history.size() > kRecentQueryLimit)
        history.resize(kRecentQueryLimit);
}

Expected<std::vector<RecentQuery>> ReadQueryHistory(const std::filesystem::path& path) {
    Expected<std::vector<FavoriteQuery>> read = ReadFavorites(path);
    if (!read)
        return read.error();
    std::vector<RecentQuery> history;
    // The newest come first, so the entries ignored past the limit are the oldest.
    for (FavoriteQuery& query : *read)
        if (history.size() < kRecentQueryLimit)
            history.push_back({std::move(query.xPath), std::move(query.columns)});
    return history;
}

ListFileUpdate<RecentQuery> UpdateQueryHistory(const std::filesystem::path& path, const std::vector<RecentQuery>& held,
                                               const std::function<void(std::vector<RecentQuery>&)>& change) {
    return UpdateListFile(
        held, [&] { return ReadQueryHistory(path); },
        [&](const std::vector<RecentQuery>& history) { return WriteQueryHistory(path, history); }, change);
}

Status WriteQueryHistory(const std::filesystem::path& path, const std::vector<RecentQuery>& history) {
    std::vector<FavoriteQuery> queries;
    for (const RecentQuery& query : history)
        queries.push_back({"", query.xPath, query.columns});
    return WriteQueryList(path, "History", queries);
}

} // namespace quintarel
