#pragma once

#include <QMessageBox>
#include <QString>

#include <optional>

namespace quintarel::ui {

// Every message box of the program goes through here, so that a test can answer it in advance
// instead of meeting a modal window.
class MessageBoxes {
public:
    struct Shown {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QString text;
    };

    // Shows a modal box owned by `parent` and returns the button chosen (or the answer set in advance).
    static QMessageBox::StandardButton ask(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                           const QString& text, QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton);
    // The application's standard error box: the text, an error icon and one OK button.
    static void showError(QWidget* parent, const QString& text);
    // The same with a warning icon, for what went wrong but let the program go on.
    static void showWarning(QWidget* parent, const QString& text);

    // Test seam: the next box is not shown and returns this answer.
    static void setNextAnswer(QMessageBox::StandardButton answer);
    // Test seam: the last box asked for (shown or answered in advance), if any since the last take.
    static std::optional<Shown> takeLastShown();
};

} // namespace quintarel::ui
