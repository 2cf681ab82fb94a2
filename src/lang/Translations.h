#pragma once

#include <QTranslator>

#include <filesystem>

class QLocale;

namespace quintarel {

// The translators of the user's language, installed in the application while this lives: Qt's own
// texts (its dialogs and standard buttons) from Qt's translations folder, and the program's from
// its own folder. Made before the windows, so that their layouts are read translated; the strings
// file is applied over both. A language without a translation keeps the original texts.
class Translations {
public:
    // Loads and installs `qtbase_<language>.qm` and `quintarel_<language>.qm` (from `programFolder`)
    // where they exist, for the languages `locale` names in the order it prefers them.
    Translations(const QLocale& locale, const std::filesystem::path& programFolder);

    // Whether Qt's own texts are translated.
    bool qtTranslated() const { return !qt_.isEmpty(); }
    // Whether the program's texts are translated.
    bool programTranslated() const { return !program_.isEmpty(); }

private:
    QTranslator qt_;
    QTranslator program_;
};

} // namespace quintarel
