// The Qt main queue: delays, cancellation, repetition and work posted from
// another thread, on a real event loop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <thread>

#include "platform/qt/QtScheduler.h"

namespace {
// Spins the event loop until done() or the time limit.
bool runUntil(const std::function<bool()>& done, int limitMs = 2000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < limitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asks once more instead of returning true, so a run that hit the time limit fails, yet work
    // finished by the last pass still counts.
    return done();
}
}  // namespace

TEST(QtScheduler, DelayedWorkRunsAfterItsDelay) {
    QtScheduler s;
    double ranAt = -1;
    const double start = s.now();
    s.after(0.1, [&] { ranAt = s.now(); });
    ASSERT_TRUE(runUntil([&] { return ranAt >= 0; }));
    // The 5 ms below the requested 0.1 s allow for a timer that fires slightly early.
    EXPECT_GE(ranAt - start, 0.095);
}

TEST(QtScheduler, CancelledWorkNeverRuns) {
    QtScheduler s;
    bool ran = false, later = false;
    auto handle = s.after(0.05, [&] { ran = true; });
    handle->cancel();
    // Due 0.1 s after the cancelled work, so once this has run the cancelled work's time has
    // passed as well.
    s.after(0.15, [&] { later = true; });
    ASSERT_TRUE(runUntil([&] { return later; }));
    EXPECT_FALSE(ran);
}

TEST(QtScheduler, RepeatingUntilCancelled) {
    QtScheduler s;
    int ticks = 0;
    // Declared before the callback, which captures it by reference to cancel its own repetition.
    TaskHandle handle;
    handle = s.every(0.02, [&] {
        if (++ticks == 3) handle->cancel();
    });
    bool waited = false;
    // 0.25 s has room for about twelve ticks of 0.02 s, so a count of exactly 3 shows the cancel
    // took hold.
    s.after(0.25, [&] { waited = true; });
    ASSERT_TRUE(runUntil([&] { return waited; }));
    EXPECT_EQ(ticks, 3);
}

TEST(QtScheduler, WorkPostedFromAnotherThreadRunsOnTheMainThread) {
    QtScheduler s;
    std::thread::id ranOn;
    bool ran = false;
    // Joined before the event loop spins: the work is already queued, and the thread that posted
    // it is gone when it runs.
    std::thread([&] { s.post([&] { ranOn = std::this_thread::get_id(); ran = true; }); }).join();
    ASSERT_TRUE(runUntil([&] { return ran; }));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
