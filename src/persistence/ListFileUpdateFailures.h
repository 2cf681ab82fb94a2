#pragma once

#include "common/Expected.h"

#include <filesystem>
#include <optional>

class QString;
class QWidget;

namespace quintarel {

// Tells what went wrong while a list file was brought up to date: a file that did not read (and was
// set aside) as a warning, a failed write as an error in the words of `cannotWrite` ("%1" the file,
// "%2" the reason).
void TellListFileUpdateFailures(QWidget* parent, const std::filesystem::path& file, const QString& cannotWrite,
                                const std::optional<Error>& readError, const std::optional<Error>& writeError);

} // namespace quintarel
