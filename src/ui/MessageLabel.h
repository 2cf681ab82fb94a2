#pragma once

class QLabel;
class QString;
class QWidget;

namespace quintarel::ui {

// A hidden label under `owner` that keeps one of its window's message texts, for a widget that
// has no strings panel of its own: the strings file replaces it by the key "<name>__Caption" as it
// replaces any caption, so read its text at the time of use.
QLabel* AddMessageLabel(QWidget* owner, const char* name, const QString& text);

} // namespace quintarel::ui
