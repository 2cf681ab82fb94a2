#pragma once

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace quintarel::test {

// One text a window shows, read afresh at each call.
struct ShownText {
    QString place; // the component and where on it, for a failure message
    std::function<QString()> read;
};

// Every text `window` shows of its own: its title, and its components' captions, hints, headings,
// placeholders and items, the hidden message labels included. A window it opens is not one of its
// components (a menu is), and neither are Qt's own standard buttons. Numbers are not texts.
std::vector<ShownText> ShownTexts(QWidget* window);

// A strings file section that gives every named component of `window`, for every key suffix, a
// value naming its own key between « and », with places for two values to fill in.
QString KeyNamingSection(const char* section, QWidget* window);

// The keys that the values of KeyNamingSection() in `text` name.
QStringList NamedKeys(const QString& text);

} // namespace quintarel::test
