#pragma once
// The main queue: deferred, delayed and repeating work, and the clock.
// The program uses Qt timers; tests use ManualScheduler (tests/support/),
// whose clock moves only when the test advances it.
#include <functional>
#include <memory>
#include <vector>

// Handle of one scheduled piece of work. Dropping the handle does not
// cancel the work; cancel() does.
class ScheduledTask {
public:
    virtual ~ScheduledTask() = default;
    void cancel() {
        if (cancelled_) return;
        cancelled_ = true;
        onCancel();
    }
    bool isCancelled() const { return cancelled_; }

protected:
    virtual void onCancel() {}

private:
    bool cancelled_ = false;
};

using TaskHandle = std::shared_ptr<ScheduledTask>;

class Scheduler {
public:
    virtual ~Scheduler() = default;
    // Seconds on a monotonic clock.
    virtual double now() const = 0;
    // Runs work once, after the delay, on the main queue.
    virtual TaskHandle after(double seconds, std::function<void()> work) = 0;
    // Runs work every interval until cancelled.
    virtual TaskHandle every(double interval, std::function<void()> work) = 0;
    // Runs work on the next turn of the main queue.
    TaskHandle post(std::function<void()> work) { return after(0, std::move(work)); }
};

// Work scheduled for later that can also be performed early, like a
// dispatch work item: perform() runs it now; the scheduled run still comes
// unless cancelled, so the work itself must tolerate running twice.
class PerformableTask {
public:
    static std::shared_ptr<PerformableTask> schedule(Scheduler& scheduler, double delay, std::function<void()> work);
    void perform() {
        if (!cancelled_ && work_) work_();
    }
    void cancel() {
        cancelled_ = true;
        if (timer_) timer_->cancel();
    }
    bool isCancelled() const { return cancelled_; }

private:
    std::function<void()> work_;
    TaskHandle timer_;
    bool cancelled_ = false;
};
