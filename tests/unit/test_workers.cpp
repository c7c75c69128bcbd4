/*
 * Checks that jobs run, hand back their results and are waited for, both on threads and inline,
 * and that a thread's priority is lowered with regard to whether it can be raised again. The
 * thread tests share atomics with their jobs and use inner scopes to force destructors to run
 * before the last checks. The priority test works in a forked child, which reports through a pipe.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "InlineWorkers.h"
#include "platform/LowPriority.h"
#include "platform/Workers.h"

TEST(Workers, AThreadJobsResultComesThroughItsHandleAndTheHandleWaitsForTheJobAsItGoes) {
    ThreadWorkers workers;
    // Holds the job back until the test lets go, so the handle is certain not to be ready at the
    // first check.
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
            // Long enough that the scope normally ends first; a destructor that did not wait would
            // then leave late false.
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
                // Raises most to now unless it is already as high. A failed exchange reloads seen,
                // so the loop ends once another job has stored an equal or larger value.
                for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {}
                // Each waits for the others to be inside: a queue of one would never end.
                for (int i = 0; i < 2000 && most.load() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // The wait above looks at most, which never falls, because inside drops again as
                // soon as one job leaves. It gives up after 2000 rounds, so jobs run one by one
                // would fail the test, not hang it.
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
    // Also runs what a held job starts meanwhile: two are waiting here, and the second adds the
    // third.
    held.runHeld();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(first.get(), 1);
}

TEST(LowPriority, TheNiceLimitSaysHowFarBackAThreadMayRaiseItself) {
    struct Case {
        int nice;
        unsigned long long limit;
        bool allowed;
    };
    // A thread may return to its nice value when the limit is at least 20 minus that value: nice 5
    // needs 15, so 14 is refused, and nice -5 needs 25.
    const Case cases[] = {
        {0, 0, false},  {0, 19, false}, {0, 20, true}, {5, 15, true},
        {5, 14, false}, {-5, 25, true}, {0, ~0ull, true},  // unlimited
    };
    for (const Case& c : cases)
        EXPECT_EQ(LowPriority::niceLimitAllows(c.nice, c.limit), c.allowed) << c.nice << " " << c.limit;
}

// In a process that cannot raise its priority back (nice limit 0, no
// CAP_SYS_NICE: a desktop user), a shared thread is left as it is, and the
// program's own thread is lowered for good.
TEST(LowPriority, ASharedThreadIsLoweredOnlyWhenItCanBeRaisedBack) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The dropped user and the lowered priority could not be undone, so a child takes them on and
    // the test process stays as it was.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit none{0, 0};
        ::setrlimit(RLIMIT_NICE, &none);
        // Root could raise its priority despite the limit, so it becomes an ordinary user first.
        if (::geteuid() == 0 && ::setuid(65534) != 0) _exit(3);
        int seen[3];
        seen[0] = ::getpriority(PRIO_PROCESS, 0);
        {
            const LowPriority shared(LowPriority::Thread::shared);
            seen[1] = ::getpriority(PRIO_PROCESS, 0);
        }
        {
            const LowPriority own;
        }
        seen[2] = ::getpriority(PRIO_PROCESS, 0);
        (void)!::write(fds[1], seen, sizeof seen);
        // Leaves without running the exit handlers or flushing the buffers copied from the parent.
        _exit(0);
    }
    ::close(fds[1]);
    int seen[3] = {-100, -100, -100};
    // With the parent's write end closed, a child that dies early gives end of file here, not an
    // endless wait.
    const ssize_t n = ::read(fds[0], seen, sizeof seen);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(n, static_cast<ssize_t>(sizeof seen));
    // Nice values stop at 19, so from 10 upwards the full step of 10 could not show.
    if (seen[0] >= 10) GTEST_SKIP() << "already running at nice " << seen[0];
    EXPECT_EQ(seen[1], seen[0]) << "the shared thread was lowered";
    EXPECT_EQ(seen[2], seen[0] + 10) << "the own thread keeps the lower priority it could not undo";
}
