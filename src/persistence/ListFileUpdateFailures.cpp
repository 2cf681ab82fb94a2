#include "persistence/ListFileUpdateFailures.h"

#include "ui/MessageBoxes.h"

#include <QCoreApplication>

namespace quintarel {

void TellListFileUpdateFailures(QWidget* parent, const std::filesystem::path& file,
                                const std::optional<Error>& readError, const std::optional<Error>& writeError) {
    if (readError)
        ui::MessageBoxes::showWarning(parent, QString::fromStdString(readError->message));
    if (writeError)
        ui::MessageBoxes::showError(
            parent, QCoreApplication::translate("quintarel", "Cannot write \"%1\". %2")
                        .arg(QString::fromStdString(file.string()), QString::fromStdString(writeError->message)));
}

} // namespace quintarel
