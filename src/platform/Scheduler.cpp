/*
 * Ties a piece of work to a scheduler's timer through a weak reference.
 */
#include "platform/Scheduler.h"

#include <algorithm>

std::shared_ptr<PerformableTask> PerformableTask::schedule(Scheduler& scheduler, double delay,
                                                           std::function<void()> work) {
    auto task = std::make_shared<PerformableTask>();
    task->work_ = std::move(work);
    // Once every owner has dropped the task, the timer finds nothing to lock and the work does not
    // run.
    std::weak_ptr<PerformableTask> weak = task;
    task->timer_ = scheduler.after(delay, [weak] {
        if (auto t = weak.lock()) t->perform();
    });
    return task;
}
