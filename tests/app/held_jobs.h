#pragma once
// Holds the window's background jobs on a latch the test controls: the test acts while a job is
// known to be running, lets it go, and knows when its thread has ended, without the clock.

#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

#include "controller/background_jobs.h"

namespace velumo::test {

class HeldJobs {
public:
    explicit HeldJobs(app::BackgroundJobs& jobs) : jobs_(jobs) {
        jobs_.hold_workers_with([latch = latch_] { latch->hold(); });
    }
    ~HeldJobs() {
        release();
        jobs_.hold_workers_with({});
    }
    HeldJobs(const HeldJobs&) = delete;
    HeldJobs& operator=(const HeldJobs&) = delete;

    // Blocks the calling thread until a job waits at the latch.
    void wait_until_held() { latch_->wait_until_held(); }
    // Lets the waiting job go, and every later one.
    void release() { latch_->open(); }
    // Blocks until the held job's thread has ended: its result is then queued for the window.
    void wait_until_ended() { latch_->worker()->wait(); }

private:
    class Latch {
    public:
        void hold() {
            std::unique_lock lock(mutex_);
            worker_ = QThread::currentThread();
            changed_.notify_all();
            changed_.wait(lock, [this] { return open_; });
        }
        void wait_until_held() {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return worker_ != nullptr; });
        }
        void open() {
            const std::lock_guard lock(mutex_);
            open_ = true;
            changed_.notify_all();
        }
        QThread* worker() {
            const std::lock_guard lock(mutex_);
            return worker_;
        }

    private:
        std::mutex mutex_;
        std::condition_variable changed_;
        QThread* worker_ = nullptr;
        bool open_ = false;
    };

    app::BackgroundJobs& jobs_;
    std::shared_ptr<Latch> latch_ = std::make_shared<Latch>();
};

}  // namespace velumo::test
