#pragma once

#include "common/BackgroundTask.h"

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <utility>

namespace quintarel::ui {

// Runs one piece of work at a time in the background and hands its outcome to the owner's thread.
// Starting again, or destroying the task, lets go of the work under way without waiting for it: it
// is asked to stop, and whatever it still produces never arrives.
class BackgroundTask : public QObject {
public:
    using QObject::QObject;
    ~BackgroundTask() override { cancel(); }

    // `work(stopToken)` runs in the background and returns a result; `done(result)` then runs here.
    // When the work throws, `failed(error)` runs here instead (when given).
    template <typename Work, typename Done, typename Failed = void (*)(const Error&)>
    void start(
        Work work, Done done, Failed failed = [](const Error&) {}) {
        cancel();
        auto mailbox = std::make_shared<Mailbox>(this);
        mailbox_ = mailbox;
        using Result = decltype(work(std::declval<std::stop_token>()));
        auto task = std::make_shared<quintarel::BackgroundTask<Result>>();
        task->start(std::move(work), [mailbox, done = std::move(done),
                                      failed = std::move(failed)](auto outcome) mutable {
            mailbox->post([done = std::move(done), failed = std::move(failed), outcome = std::move(outcome)]() mutable {
                if (outcome)
                    done(std::move(outcome.value()));
                else
                    failed(outcome.error());
            });
        });
        stop_ = [task] { task->requestStop(); };
    }

    // Lets go of the work under way; returns at once.
    void cancel() {
        if (mailbox_)
            mailbox_->close();
        mailbox_.reset();
        if (stop_)
            stop_();
        stop_ = nullptr;
    }

private:
    // Where a background thread hands its outcome over, for as long as the owner wants it.
    class Mailbox : public std::enable_shared_from_this<Mailbox> {
    public:
        explicit Mailbox(QObject* owner) : owner_(owner) {}
        template <typename Call> void post(Call call) {
            std::lock_guard lock(mutex_);
            if (owner_ != nullptr)
                QMetaObject::invokeMethod(
                    owner_,
                    [self = shared_from_this(), call = std::move(call)]() mutable {
                        if (self->open())
                            call();
                    },
                    Qt::QueuedConnection);
        }
        void close() {
            std::lock_guard lock(mutex_);
            owner_ = nullptr;
        }
        bool open() {
            std::lock_guard lock(mutex_);
            return owner_ != nullptr;
        }

    private:
        std::mutex mutex_;
        QObject* owner_;
    };

    std::shared_ptr<Mailbox> mailbox_;
    std::function<void()> stop_;
};

} // namespace quintarel::ui
