// The workers on Qt's thread pool: a job runs on one of the pool's own
// threads (where Qt's raster engine draws without handing out slices), its
// result comes through the handle, and the workers wait for their jobs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/qt/QtPoolWorkers.h"

TEST(QtPoolWorkers, AJobRunsOnAThreadOfQtsOwnPoolAndItsResultComesThroughItsHandle) {
    QtPoolWorkers workers;
    Background<bool> onPool = workers.run([] {
        return QThread::currentThread() != QCoreApplication::instance()->thread() &&
               QThreadPool::globalInstance()->contains(QThread::currentThread());
    });
    EXPECT_TRUE(onPool.get());
}

TEST(QtPoolWorkers, TheWorkersWaitForTheJobsTheyStartedBeforeTheyGo) {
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
}
