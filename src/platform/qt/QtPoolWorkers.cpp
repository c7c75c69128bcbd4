#include "platform/qt/QtPoolWorkers.h"

#include <QThreadPool>

QtPoolWorkers::~QtPoolWorkers() {
    std::unique_lock<std::mutex> hold(lock_);
    ended_.wait(hold, [this] { return running_ == 0; });
}

void QtPoolWorkers::start(std::function<void()> job) {
    {
        const std::lock_guard<std::mutex> hold(lock_);
        ++running_;
    }
    QThreadPool::globalInstance()->start([this, job = std::move(job)] {
        job();
        // Told under the lock: the destructor cannot return between the count and the wake.
        const std::lock_guard<std::mutex> hold(lock_);
        --running_;
        ended_.notify_all();
    });
}
