/*
 * Runs callbacks once or repeatedly from timers that live in the thread of context_. Delayed and
 * repeating work share one path, which makes the timer at once on that thread or queues its making
 * from another. Either way the caller gets a task straight away, and cancelling it stops the
 * timer.
 */
#include "platform/qt/QtScheduler.h"

#include <QPointer>
#include <QThread>
#include <QTimer>

#include <cmath>

namespace {
class QtTask : public ScheduledTask {
public:
    explicit QtTask(QTimer* timer = nullptr) : timer_(timer) {}
    void attach(QTimer* timer) { timer_ = timer; }

protected:
    void onCancel() override {
        if (timer_) {
            timer_->stop();
            timer_->deleteLater();
        }
    }

private:
    // Turns null once the timer is deleted, so cancelling after a single shot has fired touches
    // nothing.
    QPointer<QTimer> timer_;
};
}  // namespace

QtScheduler::QtScheduler() { clock_.start(); }
QtScheduler::~QtScheduler() = default;

double QtScheduler::now() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e9; }

TaskHandle QtScheduler::after(double seconds, std::function<void()> work) { return start(seconds, false, std::move(work)); }

TaskHandle QtScheduler::every(double interval, std::function<void()> work) { return start(interval, true, std::move(work)); }

TaskHandle QtScheduler::start(double seconds, bool repeating, std::function<void()> work) {
    if (QThread::currentThread() == context_.thread())
        return std::make_shared<QtTask>(makeTimer(seconds, repeating, std::move(work)));
    // Called from another thread (a payload load finishing): the timer is made
    // on the main thread, which owns every timer.
    auto handle = std::make_shared<QtTask>();
    QMetaObject::invokeMethod(
        &context_,
        [this, handle, seconds, repeating, work = std::move(work)]() mutable {
            // A task cancelled before this queued call runs gets no timer.
            if (!handle->isCancelled()) handle->attach(makeTimer(seconds, repeating, std::move(work)));
        },
        Qt::QueuedConnection);
    return handle;
}

QTimer* QtScheduler::makeTimer(double seconds, bool repeating, std::function<void()> work) {
    auto* timer = new QTimer(&context_);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!repeating);
    // Rounded to whole milliseconds: 0.0166 s gives 17, a negative delay 0.
    timer->setInterval(static_cast<int>(std::lround(std::max(0.0, seconds) * 1000)));
    QObject::connect(timer, &QTimer::timeout, timer, [timer, repeating, work = std::move(work)] {
        // Deletion waits for the event loop, so the timer and this closure outlive work().
        if (!repeating) timer->deleteLater();
        work();
    });
    timer->start();
    return timer;
}
