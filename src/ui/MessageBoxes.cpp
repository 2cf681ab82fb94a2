/*
 * Every box goes through ask, which stores the icon, title and text and then either returns the
 * answer set in advance or runs a modal box. The stored box and the answer are file-wide, and each
 * is emptied when taken.
 */
#include "ui/MessageBoxes.h"

namespace quintarel::ui {
namespace {

std::optional<QMessageBox::StandardButton> nextAnswer;
std::optional<MessageBoxes::Shown> lastShown;

// The name the desktop shows for the program, as its desktop entry says; the process name
// ("quintarel") is no title.
const char* const kDisplayName = "Quintarel";

} // namespace

QMessageBox::StandardButton MessageBoxes::ask(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                              const QString& text, QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton) {
    // Replaces the box stored before, so after two boxes in a row only the second can be taken.
    lastShown = Shown{icon, title, text};
    // The answer is returned as set, without being compared with `buttons`, and serves one box.
    if (nextAnswer)
        return std::exchange(nextAnswer, std::nullopt).value();
    QMessageBox box(icon, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void MessageBoxes::showError(QWidget* parent, const QString& text) {
    ask(parent, QMessageBox::Critical, kDisplayName, text, QMessageBox::Ok, QMessageBox::Ok);
}

void MessageBoxes::showWarning(QWidget* parent, const QString& text) {
    ask(parent, QMessageBox::Warning, kDisplayName, text, QMessageBox::Ok, QMessageBox::Ok);
}

void MessageBoxes::setNextAnswer(QMessageBox::StandardButton answer) {
    // A second call before the next box replaces the first answer.
    nextAnswer = answer;
}

std::optional<MessageBoxes::Shown> MessageBoxes::takeLastShown() {
    return std::exchange(lastShown, std::nullopt);
}

} // namespace quintarel::ui
