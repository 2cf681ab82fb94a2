/*
 * Picks the caller's clipboard name for a clipboard query and otherwise the last part of the
 * source's path.
 */
#include "authoring/FirstSourceName.h"

#include "ui/ShownName.h"

#include <filesystem>

namespace quintarel {

QString FirstSourceName(const Query& query, const FirstSource& source, const QString& clipboardName) {
    if (query.source == SourceChoice::Clipboard)
        return clipboardName;
    return ui::ShownName(std::filesystem::path(source.path).filename());
}

} // namespace quintarel
