#include "persistence/FavoritesFile.h"

#include "authoring/Completion.h"
#include "query/XPath.h"
#include "query/XmlDocument.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace quintarel {
namespace {

std::string EscapeCharacterData(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::vector<xml::Node> Select(const xml::Document& document, const char* path) {
    xml::XPathEvaluator evaluator(document);
    std::vector<xml::Node> nodes;
    evaluator.selectAll(std::get<xml::XPathExpression>(xml::XPathExpression::Compile(path)), document.documentNode(),
                        nodes);
    return nodes;
}

std::string Timestamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

} // namespace

std::string BuildColumnsFragment(const std::vector<QueryColumn>& columns) {
    std::string fragment = "<Columns>";
    for (const QueryColumn& column : columns)
        fragment += "<Column><Name>" + EscapeCharacterData(column.name) + "</Name><xPath>" +
                    EscapeCharacterData(column.xpath) + "</xPath></Column>";
    return fragment + "</Columns>";
}

std::vector<QueryColumn> ReadColumnsFragment(std::string_view fragment) {
    xml::Document document;
    std::vector<QueryColumn> columns;
    if (!document.parseText(fragment))
        return columns;
    for (xml::Node column : Select(document, "//Column"))
        columns.push_back({column.childElement("Name").text(), column.childElement("xPath").text()});
    return columns;
}

FavoritesRead ReadFavorites(const std::filesystem::path& path) {
    FavoritesRead read;
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return read;
    xml::Document document;
    if (!document.parseFile(path)) {
        std::filesystem::path aside = path;
        aside += ".unreadable-" + Timestamp();
        std::filesystem::rename(path, aside, error);
        if (!error)
            read.setAside = aside;
        return read;
    }
    for (xml::Node query : Select(document, "//Query"))
        read.queries.push_back({query.childElement("Name").text(), query.childElement("xPath").text(),
                                query.childElement("Columns").text()});
    return read;
}

Status WriteFavorites(const std::filesystem::path& path, const std::vector<FavoriteQuery>& queries) {
    xml::Document document;
    xml::Node list = document.createRoot("Favorites").appendElement("Queries");
    for (const FavoriteQuery& favorite : queries) {
        xml::Node query = list.appendElement("Query");
        query.appendElement("Name").setText(favorite.name);
        query.appendElement("xPath").setText(favorite.xPath);
        query.appendElement("Columns").setText(favorite.columns);
    }
    return document.save(path);
}

std::string UniqueFavoriteName(const std::vector<std::string>& existing, const std::string& name) {
    std::vector<std::string> folded;
    folded.reserve(existing.size());
    for (const std::string& present : existing)
        folded.push_back(FoldCase(present));
    std::string candidate = name;
    for (int counter = 2;; ++counter) {
        if (std::find(folded.begin(), folded.end(), FoldCase(candidate)) == folded.end())
            return candidate;
        candidate = name + " " + std::to_string(counter);
    }
}

} // namespace quintarel
