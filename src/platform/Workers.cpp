/*
 * Gives each job its own thread and a Running record in a list guarded by lock_. start() joins the
 * threads that have finished before adding another, and the destructor joins those left.
 */
#include "platform/Workers.h"

#include <atomic>

struct ThreadWorkers::Running {
    std::thread thread;
    std::atomic<bool> ended{false};
};

ThreadWorkers::~ThreadWorkers() {
    std::vector<std::shared_ptr<Running>> all;
    {
        // The joins happen after lock_ is released; joining under it would deadlock with a job
        // that calls runningCount().
        const std::lock_guard<std::mutex> hold(lock_);
        all.swap(running_);
    }
    for (auto& running : all)
        if (running->thread.joinable()) running->thread.join();
}

void ThreadWorkers::start(std::function<void()> job) {
    auto running = std::make_shared<Running>();
    const std::lock_guard<std::mutex> hold(lock_);
    // Threads whose job has ended are joined here, so that they do not pile up.
    for (auto it = running_.begin(); it != running_.end();) {
        // ended is set as the thread's last step, so the join under the lock hardly waits.
        if ((*it)->ended.load()) {
            (*it)->thread.join();
            it = running_.erase(it);
        } else {
            ++it;
        }
    }
    // The raw pointer stays valid because a record is let go only after its thread is joined.
    Running* self = running.get();
    running->thread = std::thread([job = std::move(job), self] {
        job();
        self->ended.store(true);
    });
    running_.push_back(std::move(running));
}

std::size_t ThreadWorkers::runningCount() const {
    const std::lock_guard<std::mutex> hold(lock_);
    std::size_t count = 0;
    for (const auto& running : running_) count += running->ended.load() ? 0 : 1;
    return count;
}
