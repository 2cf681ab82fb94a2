/*
 * Stores favorite queries as XML and turns column lists into XML fragments and back. A file holds
 * a root, a Queries element and one Query for each favorite, with Name, xPath and Columns inside;
 * reading and writing must agree on these names. The Columns value is carried as plain text here,
 * and only ReadColumnsFragment parses such a fragment. UpdateFavorites joins the reader and the
 * writer into one change of the file.
 */
#include "persistence/FavoritesFile.h"

#include "common/Text.h"
#include "common/XmlEscaping.h"
#include "persistence/OwnFile.h"
#include "persistence/StoredElements.h"
#include "persistence/StoredText.h"

#include <algorithm>

namespace quintarel {
namespace {

// A column's text as the fragment's character data: stored-text escapes first, then markup.
std::string CharacterData(std::string_view text) {
    std::string data;
    AppendXmlEscaped(EscapeStoredText(text), false, data);
    return data;
}

} // namespace

// The fragment is put together as a string, so each name and XPath must go through CharacterData:
// an XPath such as "a[b<2]" would otherwise break the markup.
std::string BuildColumnsFragment(const std::vector<QueryColumn>& columns) {
    std::string fragment = "<Columns>";
    for (const QueryColumn& column : columns)
        fragment += "<Column><Name>" + CharacterData(column.name) + "</Name><xPath>" + CharacterData(column.xpath) +
                    "</xPath></Column>";
    return fragment + "</Columns>";
}

std::vector<QueryColumn> ReadColumnsFragment(std::string_view fragment) {
    xml::Document document;
    std::vector<QueryColumn> columns;
    // A fragment that does not parse gives an empty list, which the caller cannot tell from one
    // without columns.
    if (!document.parseText(fragment))
        return columns;
    for (xml::Node column : ElementsNamed(document.documentNode(), "Column"))
        columns.push_back(ReadColumn(column));
    return columns;
}

Expected<std::vector<FavoriteQuery>> ReadFavorites(const std::filesystem::path& path) {
    Expected<std::optional<xml::Document>> parsed = ParseOwnFile(path);
    if (!parsed)
        return parsed.error();
    std::vector<FavoriteQuery> queries;
    // A successful parse may still hold no document; that yields an empty list, not an error.
    if (*parsed)
        for (xml::Node query : ElementsNamed((*parsed)->documentNode(), "Query"))
            queries.push_back({StoredText(query.childElement("Name")), StoredText(query.childElement("xPath")),
                               StoredText(query.childElement("Columns"))});
    return queries;
}

Status WriteFavorites(const std::filesystem::path& path, const std::vector<FavoriteQuery>& queries) {
    return WriteQueryList(path, "Favorites", queries);
}

// Both lambdas hold `path` by reference, so they may be used only until this call returns.
ListFileUpdate<FavoriteQuery> UpdateFavorites(const std::filesystem::path& path, const std::vector<FavoriteQuery>& held,
                                              const std::function<void(std::vector<FavoriteQuery>&)>& change) {
    return UpdateListFile(
        held, [&] { return ReadFavorites(path); },
        [&](const std::vector<FavoriteQuery>& queries) { return WriteFavorites(path, queries); }, change);
}

Status WriteQueryList(const std::filesystem::path& path, std::string_view root,
                      const std::vector<FavoriteQuery>& queries) {
    xml::Document document;
    // Made even when there are no queries, so an empty list is still saved as a complete document.
    xml::Node list = document.createRoot(root).appendElement("Queries");
    for (const FavoriteQuery& favorite : queries) {
        xml::Node query = list.appendElement("Query");
        AppendValue(query, "Name", favorite.name);
        AppendValue(query, "xPath", favorite.xPath);
        AppendValue(query, "Columns", favorite.columns);
    }
    return document.save(path);
}

// Names are compared folded, but the result keeps the spelling of `name`. With "Books" and "books
// 2" present, "books" is taken, "books 2" is taken, and "books 3" is returned.
std::string UniqueFavoriteName(const std::vector<std::string>& existing, const std::string& name) {
    std::vector<std::string> folded;
    folded.reserve(existing.size());
    for (const std::string& present : existing)
        folded.push_back(FoldCase(present));
    std::string candidate = name;
    for (int counter = 2;; ++counter) {
        if (std::find(folded.begin(), folded.end(), FoldCase(candidate)) == folded.end())
            return candidate;
        // Built from `name` rather than the last candidate, so the numbers replace each other and
        // do not pile up as "books 2 3".
        candidate = name + " " + std::to_string(counter);
    }
}

} // namespace quintarel
