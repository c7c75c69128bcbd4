#include "platform/qt/QtPoolWorkers.h"

#include <QThread>
#include <QThreadPool>

QtPoolWorkers::~QtPoolWorkers() {
    std::unique_lock<std::mutex> hold(lock_);
    ended_.wait(hold, [this] { return running_ == 0; });
}

void QtPoolWorkers::start(std::function<void()> job) {
    QThreadPool* pool = QThreadPool::globalInstance();
    int wanted = 0;
    {
        const std::lock_guard<std::mutex> hold(lock_);
        ++running_;
        wanted = QThread::idealThreadCount() + static_cast<int>(running_);
    }
    // Only ever grown: the pool lets idle threads go by itself.
    if (pool->maxThreadCount() < wanted) pool->setMaxThreadCount(wanted);
    pool->start([this, job = std::move(job)]() mutable {
        {
            // The job and what it captured are gone before it counts as ended.
            auto running = std::move(job);
            running();
        }
        // Told under the lock: the destructor cannot return between the count and the wake.
        const std::lock_guard<std::mutex> hold(lock_);
        --running_;
        ended_.notify_all();
    });
}
