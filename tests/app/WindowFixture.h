#pragma once

#include "TestFiles.h"
#include "app/AppWindows.h"
#include "ui/MessageBoxes.h"

#include <QAction>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <memory>

class QDialog;

namespace quintarel::test {

// The program's windows over a fresh folder for each test, the main window shown.
class WindowFixture {
protected:
    // Call from the test's init() and cleanup() slots.
    void openWindows(const std::filesystem::path& scratchFile = {});
    void closeWindows();
    // Puts every model of the windows' item views under a tester that fails the test on a broken
    // rule; each tester goes with its view.
    void runModelsUnderTesters();

    MainWindow* main() const { return windows_->mainWindow.get(); }
    template <typename T> T* find(const char* name) const {
        T* found = main()->findChild<T*>(name);
        if (found == nullptr)
            qFatal("no %s", name);
        return found;
    }
    QAction* action(const char* name) const { return find<QAction>(name); }
    // Clicks a radio button on its indicator, where a click counts.
    static void choose(QRadioButton* button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }

    // Calls `start`, which is to open `dialog` modally, and runs `act` inside the open dialog; a
    // dialog that `act` leaves open is then cancelled. Returns whether the dialog was open.
    static bool WhileModal(QDialog* dialog, const std::function<void()>& act, const std::function<void()>& start);
    // The same for a dialog that `start` creates: `dialog()` finds it, or none while it is not there.
    static bool WhileModal(const std::function<QDialog*()>& dialog, const std::function<void()>& act,
                           const std::function<void()>& start);

    std::unique_ptr<TempDir> folder_;
    std::unique_ptr<AppWindows> windows_;
    // The last message box of the start (answered in advance by the test), if any.
    std::optional<ui::MessageBoxes::Shown> toldAtStart_;
};

} // namespace quintarel::test
