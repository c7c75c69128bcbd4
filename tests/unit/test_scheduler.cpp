// The manual scheduler: exact delays without sleeping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ManualScheduler.h"
#include "platform/Scheduler.h"

namespace {

TEST(ManualScheduler, ADelayedTaskRunsExactlyWhenItsTimeHasCome) {
    ManualScheduler s;
    int runs = 0;
    double ranAt = -1;
    s.after(0.35, [&] {
        ++runs;
        ranAt = s.now();
    });
    // 0.01 s short of the delay, so nothing may run yet.
    s.advance(0.34);
    EXPECT_EQ(runs, 0);
    s.advance(0.01);
    EXPECT_EQ(runs, 1);
    EXPECT_DOUBLE_EQ(ranAt, 0.35);
    s.advance(10);
    EXPECT_EQ(runs, 1) << "once only";

    // Reached in uneven steps, 0.35 s still counts as due.
    ManualScheduler t;
    bool ran = false;
    t.after(0.35, [&] { ran = true; });
    t.advance(0.1);
    t.advance(0.25);
    EXPECT_TRUE(ran);
}

TEST(ManualScheduler, CancelledTasksNeverRun) {
    ManualScheduler s;
    int runs = 0;
    TaskHandle once = s.after(0.35, [&] { ++runs; });
    TaskHandle repeating = s.every(0.05, [&] { ++runs; });
    // A repeating task counts as one pending task, however often it would run.
    EXPECT_EQ(s.pendingCount(), 2u);
    once->cancel();
    repeating->cancel();
    EXPECT_TRUE(once->isCancelled());
    // Cancelled tasks leave the count at once, before the clock moves.
    EXPECT_EQ(s.pendingCount(), 0u);
    s.advance(1);
    EXPECT_EQ(runs, 0);
}

TEST(ManualScheduler, RepeatingWorkRunsEveryIntervalUntilCancelled) {
    ManualScheduler s;
    std::vector<double> times;
    TaskHandle handle = s.every(0.7, [&] { times.push_back(s.now()); });
    s.advance(0.69);
    EXPECT_TRUE(times.empty());
    // One advance covers several repeats, at 1.4, 2.1 and 2.8 s, and the work sees its own due
    // time in now(), not the end of the advance. The last falls right on the end and still runs.
    s.advance(2.11);  // to 2.8 s
    ASSERT_EQ(times.size(), 4u);
    EXPECT_NEAR(times[0], 0.7, 1e-9);
    EXPECT_NEAR(times[3], 2.8, 1e-9);

    // Cancelling from inside the work stops it at once.
    int runs = 0;
    // Declared before the call so that the lambda can capture it by reference; it is filled in by
    // the time the work first runs.
    TaskHandle self;
    self = s.every(0.05, [&] {
        if (++runs == 3) self->cancel();
    });
    // Left active, this task would run again at 3.5 s, within the next advance, and the count of 4
    // below would fail.
    handle->cancel();
    s.advance(1);
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(times.size(), 4u);
}

TEST(ManualScheduler, RunsDueWorkInTimeThenSchedulingOrder) {
    ManualScheduler s;
    std::vector<std::string> log;
    s.after(0.2, [&] { log.push_back("b"); });
    s.after(0.1, [&] {
        log.push_back("a");
        // Work scheduled while advancing runs in the same advance when due.
        s.post([&] { log.push_back("a-posted"); });
        // Counted from the time of the running task: 0.1 + 0.05 = 0.15 s, so it comes before "b"
        // at 0.2 s although "b" was scheduled first.
        s.after(0.05, [&] { log.push_back("a+0.05"); });
    });
    s.post([&] { log.push_back("posted"); });
    // Due at the same time as "b", so the order of scheduling decides.
    s.after(0.2, [&] { log.push_back("b2"); });
    // Runs the posted work without moving the clock; the delayed tasks stay pending.
    s.runPending();
    EXPECT_EQ(log, std::vector<std::string>{"posted"});
    s.advance(0.2);
    EXPECT_EQ(log, (std::vector<std::string>{"posted", "a", "a-posted", "a+0.05", "b", "b2"}));
    EXPECT_DOUBLE_EQ(s.now(), 0.2);
}

}  // namespace
