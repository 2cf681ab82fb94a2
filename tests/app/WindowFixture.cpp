#include "app/WindowFixture.h"

#include "ui/MessageBoxes.h"

#include <QDialog>
#include <QTimer>

namespace quintarel::test {

void WindowFixture::openWindows(const std::filesystem::path& scratchFile) {
    if (!folder_)
        folder_ = std::make_unique<TempDir>();
    windows_.reset(); // the old windows write their files before the new ones read them
    ProgramFiles files = ProgramFiles::In(folder_->path());
    if (!scratchFile.empty())
        files.scratch = scratchFile;
    windows_ = std::make_unique<AppWindows>(files);
    main()->show();
    if (!QTest::qWaitForWindowExposed(main()))
        qFatal("the main window did not appear");
    toldAtStart_ = ui::MessageBoxes::takeLastShown();
}

bool WindowFixture::WhileModal(QDialog* dialog, const std::function<void()>& act, const std::function<void()>& start) {
    return WhileModal([dialog] { return dialog; }, act, start);
}

bool WindowFixture::WhileModal(const std::function<QDialog*()>& dialog, const std::function<void()>& act,
                               const std::function<void()>& start) {
    // `start` may process events before the dialog opens (a run in the background does): wait for it.
    bool opened = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        QDialog* open = dialog();
        if (opened || open == nullptr || !open->isVisible())
            return;
        opened = true;
        poll.stop();
        act();
        if (open->isVisible())
            open->reject();
    });
    poll.start(1);
    start();
    return opened;
}

void WindowFixture::closeWindows() {
    windows_.reset();
    folder_.reset();
}

} // namespace quintarel::test
