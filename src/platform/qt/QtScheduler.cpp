#include "platform/qt/QtScheduler.h"

#include <QPointer>
#include <QThread>
#include <QTimer>

#include <cmath>

namespace {
class QtTask : public ScheduledTask {
public:
    explicit QtTask(QTimer* timer) : timer_(timer) {}

protected:
    void onCancel() override {
        if (timer_) {
            timer_->stop();
            timer_->deleteLater();
        }
    }

private:
    QPointer<QTimer> timer_;
};
}  // namespace

QtScheduler::QtScheduler() { clock_.start(); }
QtScheduler::~QtScheduler() = default;

double QtScheduler::now() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e9; }

TaskHandle QtScheduler::after(double seconds, std::function<void()> work) { return start(seconds, false, std::move(work)); }

TaskHandle QtScheduler::every(double interval, std::function<void()> work) { return start(interval, true, std::move(work)); }

TaskHandle QtScheduler::start(double seconds, bool repeating, std::function<void()> work) {
    if (QThread::currentThread() != context_.thread()) {
        // Called from another thread (a payload load finishing): hop to the
        // main thread first; timers belong to the thread that owns them.
        auto handle = std::make_shared<ScheduledTask>();
        QMetaObject::invokeMethod(
            &context_,
            [this, handle, seconds, repeating, work = std::move(work)]() mutable {
                if (handle->isCancelled()) return;
                auto inner = start(seconds, repeating, [handle, work = std::move(work)] {
                    if (!handle->isCancelled()) work();
                });
                (void)inner;
            },
            Qt::QueuedConnection);
        return handle;
    }
    auto* timer = new QTimer(&context_);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!repeating);
    timer->setInterval(static_cast<int>(std::lround(std::max(0.0, seconds) * 1000)));
    auto handle = std::make_shared<QtTask>(timer);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, repeating, work = std::move(work)] {
        if (!repeating) timer->deleteLater();
        work();
    });
    timer->start();
    return handle;
}
