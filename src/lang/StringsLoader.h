#pragma once

#include "common/Expected.h"
#include "lang/IniFile.h"

#include <QString>

#include <filesystem>
#include <string_view>
#include <vector>

class QObject;
class QWidget;

namespace quintarel {

// A window and the name its section has in the strings file.
struct NamedWindow {
    const char* name;
    QWidget* window;
};

// Applies the strings file, when there is one, to the windows in order (never the About box). A
// file that cannot be read is told in a warning over the first window, whose texts stay their own.
void ApplyStringsFile(const std::vector<NamedWindow>& windows, const std::filesystem::path& path);

// Replaces each window's title and its components' captions, hints and list headings by the
// values of its section; nothing for a window without a section. A file that is not UTF-8 is read
// in the code page of the user's language. Fails, changing nothing, with why the file cannot be read.
Status ApplyStrings(const std::vector<NamedWindow>& windows, const std::filesystem::path& path);

// The value of "<name>__<suffix>" for the component, with TAB TAB turned into a line break; false
// when it is empty or missing, and always for a button bound to an action.
bool ComponentText(const QObject* component, const IniSection& section, std::string_view suffix, QString& value);

} // namespace quintarel
