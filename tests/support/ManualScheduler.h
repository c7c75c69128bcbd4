#pragma once
// The scheduler of tests and benchmarks: its clock moves only when the test
// advances it, and the work that falls due runs then, in order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Scheduler.h"

class ManualScheduler : public Scheduler {
public:
    double now() const override { return now_; }
    TaskHandle after(double seconds, std::function<void()> work) override {
        auto handle = std::make_shared<ScheduledTask>();
        entries_.push_back({now_ + std::max(0.0, seconds), 0, nextOrder_++, std::move(work), handle});
        return handle;
    }
    TaskHandle every(double interval, std::function<void()> work) override {
        auto handle = std::make_shared<ScheduledTask>();
        entries_.push_back({now_ + interval, interval, nextOrder_++, std::move(work), handle});
        return handle;
    }

    // Moves the clock forward, running every task that falls due, in order.
    void advance(double seconds) {
        const double target = now_ + seconds;
        // Tiny tolerance so that 0.35 s reached as 0.1 + 0.25 counts as due.
        constexpr double epsilon = 1e-9;
        for (;;) {
            std::erase_if(entries_, [](const Entry& e) { return e.handle->isCancelled(); });
            auto next = std::min_element(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
            if (next == entries_.end() || next->due > target + epsilon) break;
            now_ = std::max(now_, next->due);
            Entry entry = std::move(*next);
            entries_.erase(next);
            if (entry.interval > 0)
                entries_.push_back({entry.due + entry.interval, entry.interval, nextOrder_++, entry.work, entry.handle});
            entry.work();
        }
        now_ = target;
    }
    // Runs what is due now (posted work included).
    void runPending() { advance(0); }
    std::size_t pendingCount() const {
        return static_cast<std::size_t>(
            std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.handle->isCancelled(); }));
    }

private:
    struct Entry {
        double due;
        double interval;  // 0: once
        std::uint64_t order;
        std::function<void()> work;
        std::shared_ptr<ScheduledTask> handle;
    };
    double now_ = 0;
    std::uint64_t nextOrder_ = 0;
    std::vector<Entry> entries_;
};
