#pragma once
// Jobs on Qt's application-wide thread pool. Qt's raster engine hands a
// paint on any other thread out to that pool in slices and waits for them;
// for an icon-sized picture that costs more than it saves, and its slices
// queue behind those of the main thread's frame. Pictures drawn ahead (the
// icons) are made here, on one of the pool's own threads, which Qt draws on
// alone. Other work stays on ThreadWorkers, which never queues a job.
#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "platform/Workers.h"

class QtPoolWorkers final : public Workers {
public:
    QtPoolWorkers() = default;
    QtPoolWorkers(const QtPoolWorkers&) = delete;
    QtPoolWorkers& operator=(const QtPoolWorkers&) = delete;
    // Waits for the jobs it started, and for what they hold to be freed (not
    // for the pool's other work).
    ~QtPoolWorkers() override;
    // A job may be long: the pool grows by the jobs running here, so that the
    // slices of the main thread's paints never wait behind them.
    void start(std::function<void()> job) override;

private:
    std::mutex lock_;
    std::condition_variable ended_;
    std::size_t running_ = 0;
};
