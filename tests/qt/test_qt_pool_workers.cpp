// The workers on Qt's thread pool: a job runs on one of the pool's own
// threads (where Qt's raster engine draws without handing out slices), its
// result comes through the handle, a long job never keeps the pool's other
// work waiting, and the workers wait for their jobs and what those hold.
// Runs under the QCoreApplication of this executable's main().
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/qt/QtPoolWorkers.h"

namespace {
bool waitFor(const std::atomic<bool>& flag, int limitMs = 2000) {
    for (int i = 0; i < limitMs && !flag.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag.load();
}
}  // namespace

TEST(QtPoolWorkers, AJobRunsOnAThreadOfQtsOwnPoolAndItsResultComesThroughItsHandle) {
    QtPoolWorkers workers;
    Background<bool> onPool = workers.run([] {
        return QThread::currentThread() != QCoreApplication::instance()->thread() &&
               QThreadPool::globalInstance()->contains(QThread::currentThread());
    });
    EXPECT_TRUE(onPool.get());
}

TEST(QtPoolWorkers, ALongJobLeavesThePoolRoomForItsOtherWork) {
    // A machine with one core: Qt's pool has a single thread.
    QThreadPool* pool = QThreadPool::globalInstance();
    const int before = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    std::atomic<bool> release{false}, inside{false}, otherRan{false};
    {
        QtPoolWorkers workers;
        workers.start([&] {
            inside = true;
            waitFor(release, 5000);
        });
        ASSERT_TRUE(waitFor(inside));
        // What Qt hands the pool meanwhile (a paint's slices) still runs.
        pool->start([&] { otherRan = true; });
        EXPECT_TRUE(waitFor(otherRan));
        release = true;
    }
    pool->waitForDone();
    pool->setMaxThreadCount(before);
}

TEST(QtPoolWorkers, TheWorkersWaitForTheirJobsAndWhatTheJobsHold) {
    std::atomic<int> ended{0};
    {
        QtPoolWorkers workers;
        for (int i = 0; i < 3; ++i)
            workers.start([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
                ++ended;
            });
    }
    EXPECT_EQ(ended.load(), 3);

    // A job's last reference to its data, whose end takes a while.
    std::atomic<bool> freed{false};
    {
        QtPoolWorkers workers;
        std::shared_ptr<int> held(new int(1), [&](int* p) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            delete p;
            freed = true;
        });
        workers.start([held = std::move(held)] { (void)*held; });
    }
    EXPECT_TRUE(freed.load());
}
