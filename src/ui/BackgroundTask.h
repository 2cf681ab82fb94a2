#pragma once

#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>

namespace quintarel::ui {

// Runs one piece of work at a time on a thread of its own and hands its result to the owner's
// thread. Starting again, or destroying the task, cancels the work under way and waits for it, so
// a result never arrives for work that was replaced.
class BackgroundTask : public QObject {
public:
    using QObject::QObject;
    ~BackgroundTask() override { cancel(); }

    // `work(cancelFlag)` runs on the thread and returns a result; `done(result)` then runs here,
    // unless the task was cancelled or restarted meanwhile.
    template <typename Work, typename Done> void start(Work work, Done done) {
        cancel();
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        cancelled_ = cancelled;
        thread_ = std::thread([this, cancelled, work = std::move(work), done = std::move(done)]() mutable {
            auto result = work(*cancelled);
            if (cancelled->load())
                return;
            QMetaObject::invokeMethod(
                this,
                [cancelled, done = std::move(done), result = std::move(result)]() mutable {
                    if (!cancelled->load())
                        done(std::move(result));
                },
                Qt::QueuedConnection);
        });
    }

    void cancel() {
        if (cancelled_)
            cancelled_->store(true);
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::shared_ptr<std::atomic<bool>> cancelled_;
    std::thread thread_;
};

} // namespace quintarel::ui
