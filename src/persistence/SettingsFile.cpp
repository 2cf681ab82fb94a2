#include "persistence/SettingsFile.h"

#include "common/Text.h"

#include "persistence/OwnFile.h"
#include "persistence/StoredText.h"
#include "query/QueryRun.h"
#include "query/XPath.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace quintarel {
namespace {

// The text of the first node the path selects from the document, or nothing when there is none.
std::optional<std::string> ValueAt(xml::XPathEvaluator& evaluator, const xml::Document& document, const char* path) {
    auto compiled = xml::XPathExpression::Compile(path);
    if (!compiled)
        return std::nullopt;
    auto node = evaluator.selectFirst(*compiled, document.documentNode());
    if (!node || !*node)
        return std::nullopt;
    return StoredText(*node);
}

std::optional<int> IntegerAt(xml::XPathEvaluator& evaluator, const xml::Document& document, const char* path) {
    auto text = ValueAt(evaluator, document, path);
    return text ? ReadInteger(*text) : std::nullopt;
}

std::vector<xml::Node> NodesAt(xml::XPathEvaluator& evaluator, const xml::Document& document, const char* path) {
    auto compiled = xml::XPathExpression::Compile(path);
    if (!compiled)
        return {};
    auto nodes = evaluator.selectAll(*compiled, document.documentNode());
    return nodes ? std::move(nodes).value() : std::vector<xml::Node>();
}

void AppendValue(xml::Node parent, const char* name, const std::string& text) {
    SetStoredText(parent.appendElement(name), text);
}

} // namespace

std::optional<int> ReadInteger(const std::string& text) {
    int value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+')
        return std::nullopt;
    auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end || begin == end)
        return std::nullopt;
    return value;
}

bool ReadChecked(const std::optional<std::string>& text) {
    if (!text)
        return true;
    if (auto number = ReadInteger(*text))
        return *number != 0;
    return LowerAscii(*text) != "false";
}

Expected<std::optional<Settings>> ReadSettings(const std::filesystem::path& path) {
    Expected<std::optional<xml::Document>> parsed = ParseOwnFile(path);
    if (!parsed)
        return parsed.error();
    if (!*parsed)
        return std::optional<Settings>();
    const xml::Document& document = **parsed;
    Settings settings;
    xml::XPathEvaluator evaluator(document);
    settings.pageControlHeight = IntegerAt(evaluator, document, "Settings/PageControlHeight");
    settings.windowState = IntegerAt(evaluator, document, "Settings/WindowState").value_or(0);
    if (settings.windowState < 0 || settings.windowState > 2)
        settings.windowState = 0;
    settings.width = IntegerAt(evaluator, document, "Settings/MainWidth").value_or(800);
    settings.height = IntegerAt(evaluator, document, "Settings/MainHeight").value_or(600);
    settings.top = IntegerAt(evaluator, document, "Settings/MainTop");
    settings.left = IntegerAt(evaluator, document, "Settings/MainLeft");
    for (xml::Node file : NodesAt(evaluator, document, "//Files/File")) {
        xml::Node checked = file.attribute("Checked");
        settings.files.push_back(
            {StoredText(file), ReadChecked(checked ? std::optional(checked.text()) : std::nullopt)});
    }
    settings.xPath = ValueAt(evaluator, document, "Settings/xPath").value_or("");
    settings.lastDir = ValueAt(evaluator, document, "Settings/LastDir").value_or("");
    for (xml::Node column : NodesAt(evaluator, document, "//Columns/Column"))
        settings.columns.push_back({StoredText(column.childElement("Name")), StoredText(column.childElement("xPath"))});
    return std::optional<Settings>(std::move(settings));
}

Status WriteSettings(const std::filesystem::path& path, const Settings& settings) {
    xml::Document document;
    xml::Node root = document.createRoot("Settings");
    AppendValue(root, "WindowState", std::to_string(settings.windowState));
    AppendValue(root, "MainWidth", std::to_string(settings.width));
    AppendValue(root, "MainHeight", std::to_string(settings.height));
    AppendValue(root, "MainLeft", std::to_string(settings.left.value_or(0)));
    AppendValue(root, "MainTop", std::to_string(settings.top.value_or(0)));
    AppendValue(root, "PageControlHeight", std::to_string(settings.pageControlHeight.value_or(0)));
    xml::Node files = root.appendElement("Files");
    for (const QuerySource& source : settings.files) {
        xml::Node file = files.appendElement("File");
        file.setAttribute("Checked", source.checked ? "-1" : "0");
        SetStoredText(file, source.path);
    }
    AppendValue(root, "xPath", settings.xPath);
    AppendValue(root, "LastDir", settings.lastDir);
    xml::Node columns = root.appendElement("Columns");
    for (const QueryColumn& column : settings.columns) {
        xml::Node entry = columns.appendElement("Column");
        AppendValue(entry, "Name", column.name);
        AppendValue(entry, "xPath", column.xpath);
    }
    return document.save(path);
}

} // namespace quintarel
