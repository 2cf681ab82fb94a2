#include "lang/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace quintarel {

Translations::Translations(const QLocale& locale, const std::filesystem::path& programFolder) {
    if (qt_.load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qt_);
    // Installed last, so the program's own translation wins where both have a text.
    if (program_.load(locale, "quintarel", "_", QString::fromStdString(programFolder.string())))
        QCoreApplication::installTranslator(&program_);
}

} // namespace quintarel
