#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/Workers.h"

TEST(Workers, AThreadJobsResultComesThroughItsHandleAndTheHandleWaitsForTheJobAsItGoes) {
    ThreadWorkers workers;
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    {
        Background<int> result = workers.run([&] {
            while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            finished.store(true);
            return 42;
        });
        EXPECT_TRUE(result.valid());
        EXPECT_FALSE(result.ready());
        release.store(true);
        EXPECT_EQ(result.get(), 42);
        EXPECT_FALSE(result.valid());
    }
    EXPECT_TRUE(finished.load());

    // Dropped without get(): the destructor waits, so the job never outlives what it reads.
    std::atomic<bool> late{false};
    {
        auto dropped = workers.run([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            late.store(true);
        });
    }
    EXPECT_TRUE(late.load());
}

TEST(Workers, ThreadJobsRunSideBySideAndTheWorkersJoinThemAll) {
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    std::atomic<int> ended{0};
    {
        ThreadWorkers workers;
        for (int i = 0; i < 3; ++i)
            workers.start([&] {
                const int now = ++inside;
                for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {}
                // Each waits for the others to be inside: a queue of one would never end.
                for (int i = 0; i < 2000 && most.load() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                --inside;
                ++ended;
            });
    }
    EXPECT_EQ(most.load(), 3);
    EXPECT_EQ(ended.load(), 3);
}

TEST(Workers, InlineWorkersRunAtOnceOrWhenTheTestSays) {
    InlineWorkers now;
    EXPECT_EQ(now.run([] { return 7; }).get(), 7);

    InlineWorkers held(true);
    std::vector<int> order;
    auto first = held.run([&] { order.push_back(1); return 1; });
    held.start([&] {
        order.push_back(2);
        held.start([&] { order.push_back(3); });
    });
    EXPECT_FALSE(first.ready());
    EXPECT_EQ(held.heldCount(), 2u);
    held.runHeld();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(first.get(), 1);
}
