#pragma once

#include <QString>
#include <QStyledItemDelegate>

#include <filesystem>

namespace quintarel::ui {

// A file's path as a window shows it: control characters escaped as EscapedName writes them.
QString ShownName(const QString& path);
QString ShownName(const std::filesystem::path& path);

// Shows a list's file paths as ShownName does, while the items keep the paths themselves.
class ShownNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override;
};

} // namespace quintarel::ui
