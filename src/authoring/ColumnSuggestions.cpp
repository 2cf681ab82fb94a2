/*
 * Derives column proposals from sample rows and writes the XPath for each. SuggestColumns gathers
 * attributes and text children into one list keyed by path, and sets `repeated` as soon as one row
 * shows a child twice; SuggestedXPath later turns that flag into an expression.
 */
#include "authoring/ColumnSuggestions.h"

#include "common/Text.h"

#include <algorithm>
#include <map>

namespace quintarel {
namespace {

bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), IsXmlBlank);
}

bool HasChildElements(const xml::Node& node) {
    const std::vector<xml::Node> children = node.children();
    return std::any_of(children.begin(), children.end(),
                       [](const xml::Node& child) { return child.kind() == xml::NodeKind::Element; });
}

} // namespace

std::vector<SuggestedColumn> SuggestColumns(const std::vector<xml::Node>& rows) {
    std::vector<SuggestedColumn> columns;
    // Finds by path, not name, so an attribute "id" ("@id") and a child "id" stay two columns. The
    // repeated flag is only ever raised: a Tag single in row 1 and double in row 2 ends as
    // repeated.
    auto note = [&](const std::string& name, const std::string& path, bool repeated) {
        auto known = std::find_if(columns.begin(), columns.end(),
                                  [&](const SuggestedColumn& column) { return column.path == path; });
        if (known == columns.end())
            columns.push_back({name, path, repeated});
        else
            known->repeated = known->repeated || repeated;
    };
    const std::size_t count = std::min(rows.size(), kRowsForSuggestions);
    for (std::size_t i = 0; i < count; ++i) {
        const xml::Node& row = rows[i];
        if (row.kind() != xml::NodeKind::Element)
            continue;
        for (const xml::Node& attribute : row.attributes())
            note(attribute.name(), "@" + attribute.name(), false);
        std::map<std::string, std::size_t> seen;
        bool anyChild = false;
        for (const xml::Node& child : row.children()) {
            if (child.kind() != xml::NodeKind::Element)
                continue;
            anyChild = true;
            const std::string name = child.name();
            const std::size_t times = ++seen[name];
            if (!HasChildElements(child) && !IsBlank(child.text()))
                note(name, name, times > 1);
            else if (times > 1)
                for (SuggestedColumn& column : columns)
                    column.repeated = column.repeated || column.path == name;
        }
        if (!anyChild && !IsBlank(row.text()))
            note(row.name(), ".", false);
    }
    return columns;
}

std::string SuggestedXPath(const SuggestedColumn& column, RepeatedChildren repeated) {
    if (!column.repeated)
        return column.path;
    return repeated == RepeatedChildren::First ? column.path + "[1]" : "string-join(" + column.path + ", ', ')";
}

} // namespace quintarel
