#pragma once
// The main queue on Qt's event loop.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include "platform/Scheduler.h"

class QtScheduler : public Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;
    double now() const override;
    TaskHandle after(double seconds, std::function<void()> work) override;
    TaskHandle every(double interval, std::function<void()> work) override;

private:
    TaskHandle start(double seconds, bool repeating, std::function<void()> work);
    QTimer* makeTimer(double seconds, bool repeating, std::function<void()> work);
    QElapsedTimer clock_;
    QObject context_;  // parent of every timer: they die with the scheduler
};
