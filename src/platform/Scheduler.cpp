/*
 * Runs timed work against a clock that moves only in advance(), which takes due entries by time
 * and, for equal times, by the order they were added. Work added while advance() runs is run in
 * the same call if it falls due by the target.
 */
#include "platform/Scheduler.h"

#include <algorithm>

TaskHandle ManualScheduler::after(double seconds, std::function<void()> work) {
    auto handle = std::make_shared<ScheduledTask>();
    entries_.push_back({now_ + std::max(0.0, seconds), 0, nextOrder_++, std::move(work), handle});
    return handle;
}

TaskHandle ManualScheduler::every(double interval, std::function<void()> work) {
    auto handle = std::make_shared<ScheduledTask>();
    entries_.push_back({now_ + interval, interval, nextOrder_++, std::move(work), handle});
    return handle;
}

void ManualScheduler::advance(double seconds) {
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
        // Taken out before it runs, because the work may add entries and so reallocate the vector.
        Entry entry = std::move(*next);
        entries_.erase(next);
        // Queued again before the work runs, so the work can cancel its own repetition through the
        // shared handle. With interval 2, advance(5) from 0 runs it at 2 and 4 and leaves one due
        // at 6.
        if (entry.interval > 0) {
            entries_.push_back({entry.due + entry.interval, entry.interval, nextOrder_++, entry.work, entry.handle});
        }
        entry.work();
    }
    now_ = target;
}

std::size_t ManualScheduler::pendingCount() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.handle->isCancelled(); }));
}

std::shared_ptr<PerformableTask> PerformableTask::schedule(Scheduler& scheduler, double delay,
                                                           std::function<void()> work) {
    auto task = std::make_shared<PerformableTask>();
    task->work_ = std::move(work);
    // The timer does not keep the task alive: once its last owner lets go, the scheduled run does
    // nothing.
    std::weak_ptr<PerformableTask> weak = task;
    task->timer_ = scheduler.after(delay, [weak] {
        if (auto t = weak.lock()) t->perform();
    });
    return task;
}
