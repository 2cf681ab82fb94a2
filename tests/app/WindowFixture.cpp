#include "app/WindowFixture.h"

#include "ui/MessageBoxes.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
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
    runModelsUnderTesters();
    main()->show();
    if (!QTest::qWaitForWindowExposed(main()))
        qFatal("the main window did not appear");
    toldAtStart_ = ui::MessageBoxes::takeLastShown();
}

void WindowFixture::runModelsUnderTesters() {
    for (const QAbstractItemView* view : main()->findChildren<QAbstractItemView*>()) { // the dialogs' too
        QAbstractItemModel* model = view->model();
        if (model->parent() == nullptr)
            continue; // the shared empty model of a view without one
        auto* tester = new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Gone before the view's children: a list's model empties itself as it goes, asking its view.
        QObject::connect(view, &QObject::destroyed, tester, [tester] { delete tester; });
    }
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
