/*
 * Reports the outcome of a list file update in up to two message boxes, the read failure before
 * the write failure.
 */
#include "persistence/ListFileUpdateFailures.h"

#include "ui/MessageBoxes.h"
#include "ui/ShownName.h"

#include <QString>

namespace quintarel {

void TellListFileUpdateFailures(QWidget* parent, const std::filesystem::path& file, const QString& cannotWrite,
                                const std::optional<Error>& readError, const std::optional<Error>& writeError) {
    if (readError)
        ui::MessageBoxes::showWarning(parent, QString::fromStdString(readError->message));
    // Both texts go into one arg call, so a "%2" in the file's name is left alone.
    if (writeError)
        ui::MessageBoxes::showError(parent,
                                    cannotWrite.arg(ui::ShownName(file), QString::fromStdString(writeError->message)));
}

} // namespace quintarel
