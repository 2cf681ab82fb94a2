/*
 * Turns the settings into an XML tree and back, with numbers kept as plain decimal text. Reading
 * goes from ParseOwnFile to the document and then field by field: a missing or unreadable number
 * takes a default or stays empty, so one bad value does not cost the others. Writing builds a
 * fresh tree and hands it to the document to save. Element names are repeated in ReadSettings and
 * WriteSettings with nothing else tying them together, so a name has to change in both.
 */
#include "persistence/SettingsFile.h"

#include "common/Text.h"
#include "persistence/OwnFile.h"
#include "persistence/StoredElements.h"
#include "persistence/StoredText.h"

#include <charconv>

namespace quintarel {
namespace {

// A missing element and an unreadable text both come back as nothing, so value_or at the callers
// covers either: MainWidth "abc" gives 800, just as no MainWidth does.
std::optional<int> IntegerAt(const xml::Document& document, std::string_view name) {
    const std::optional<std::string> text = RootValue(document, "Settings", name);
    return text ? ReadInteger(*text) : std::nullopt;
}

// A decimal number in any of its written forms ("0", "-0.0", "+1e3", ".5"), or nothing.
std::optional<double> ReadNumber(std::string_view text) {
    // from_chars accepts no leading plus, so one is dropped here. "+-5" keeps its plus and is
    // refused; without the second test it would pass as -5.
    if (text.starts_with('+') && !text.starts_with("+-"))
        text.remove_prefix(1);
    double value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || stop != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<int> ReadInteger(const std::string& text) {
    int value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+')
        return std::nullopt;
    auto [stop, error] = std::from_chars(begin, end, value);
    // The whole text must be used up and fit an int: "12 " stops at the space and "99999999999" is
    // out of range, so both give nothing.
    if (error != std::errc() || stop != end || begin == end)
        return std::nullopt;
    return value;
}

bool ReadChecked(const std::optional<std::string>& text) {
    if (!text)
        return true;
    // A number decides by its value, so "-0.0" is false and "-1" true. Text that is no number, or
    // one out of range such as "1e999", falls through to the word comparison and comes out true.
    if (auto number = ReadNumber(*text))
        return *number != 0;
    return LowerAscii(*text) != "false";
}

Expected<std::optional<Settings>> ReadSettings(const std::filesystem::path& path) {
    Expected<std::optional<xml::Document>> parsed = ParseOwnFile(path);
    if (!parsed)
        return parsed.error();
    // No file is a success that holds nothing, distinct from the error returned above.
    if (!*parsed)
        return std::optional<Settings>();
    const xml::Document& document = **parsed;
    Settings settings;
    settings.pageControlHeight = IntegerAt(document, "PageControlHeight");
    settings.windowState = IntegerAt(document, "WindowState").value_or(0);
    // A readable number outside the three known states, such as 3 or -1, falls back to normal.
    // Width and height get no such check here.
    if (settings.windowState < 0 || settings.windowState > 2)
        settings.windowState = 0;
    settings.width = IntegerAt(document, "MainWidth").value_or(800);
    settings.height = IntegerAt(document, "MainHeight").value_or(600);
    settings.top = IntegerAt(document, "MainTop");
    settings.left = IntegerAt(document, "MainLeft");
    for (xml::Node file : ElementsNamed(document.documentNode(), "File", "Files")) {
        xml::Node checked = file.attribute("Checked");
        settings.files.push_back(
            {StoredText(file), ReadChecked(checked ? std::optional(checked.text()) : std::nullopt)});
    }
    settings.xPath = RootValue(document, "Settings", "xPath").value_or("");
    settings.lastDir = RootValue(document, "Settings", "LastDir").value_or("");
    for (xml::Node column : ElementsNamed(document.documentNode(), "Column", "Columns"))
        settings.columns.push_back(ReadColumn(column));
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
        // Both marks are numbers to ReadChecked: "-1" is not zero and reads as true, "0" reads as
        // false.
        file.setAttribute("Checked", source.checked ? "-1" : "0");
        SetStoredText(file, source.path);
    }
    AppendValue(root, "xPath", settings.xPath);
    AppendValue(root, "LastDir", settings.lastDir);
    xml::Node columns = root.appendElement("Columns");
    for (const QueryColumn& column : settings.columns)
        AppendColumn(columns, column);
    return document.save(path);
}

} // namespace quintarel
