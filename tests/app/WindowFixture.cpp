#include "app/WindowFixture.h"

#include "ui/MessageBoxes.h"

namespace quintarel::test {

void WindowFixture::openWindows(const std::filesystem::path& scratchFile) {
    if (!folder_)
        folder_ = std::make_unique<TempDir>();
    windows_ =
        std::make_unique<AppWindows>((scratchFile.empty() ? folder_->path() / "Temp.xml" : scratchFile).string());
    main()->show();
    if (!QTest::qWaitForWindowExposed(main()))
        qFatal("the main window did not appear");
    ui::MessageBoxes::takeLastShown();
}

void WindowFixture::closeWindows() {
    windows_.reset();
    folder_.reset();
}

} // namespace quintarel::test
