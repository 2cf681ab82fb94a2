#pragma once

#include "query/FirstSourceRows.h"

#include <QString>

namespace quintarel {

// The query's first source as a message names it: the clipboard by `clipboardName`, a file by its
// name without the folder, control characters escaped.
QString FirstSourceName(const Query& query, const FirstSource& source, const QString& clipboardName);

} // namespace quintarel
