/*
 * Passes paths through EscapedName as std::string and reads the result back as UTF-8, for single
 * texts and for the items a delegate draws.
 */
#include "ui/ShownName.h"

#include "common/EscapedName.h"

namespace quintarel::ui {

QString ShownName(const QString& path) {
    return QString::fromStdString(EscapedName(path.toStdString()));
}

QString ShownName(const std::filesystem::path& path) {
    return QString::fromStdString(EscapedName(path.string()));
}

QString ShownNameDelegate::displayText(const QVariant& value, const QLocale& /*locale*/) const {
    return ShownName(value.toString());
}

} // namespace quintarel::ui
