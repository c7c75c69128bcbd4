#pragma once
// The program's composition: the one place its services are made, each
// once (the system's backends by the platform loader), and handed to the
// parts that use them. Members go in the reverse of their order here: the
// delegate (store, window, views) before the services it uses, the system's
// backends after the delegate and before the workers (the screen grab awaits
// its own work) and the toolkit's application object (its shared memory is
// attached on the toolkit's connection), the notifier after the log that
// points at it.
#include <QApplication>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/SystemLog.h"
#include "platform/Workers.h"
#include "platform/qt/QtPoolWorkers.h"
#include "views/ViewServices.h"

class Animator;
class AppDelegate;
class Defaults;
struct Platform;
class IconCache;
class IconImages;
class QtScheduler;
class SingleInstance;
class TerminationSignals;
class Workspace;

class Composition {
public:
    // Opens the log, reads the settings and migrates the predecessor's data;
    // then starts the toolkit and, unless for a picture, becomes the one
    // launcher of this user (or, when another start won the race, asks it to
    // show itself with the activation token: handedOver()); then makes the
    // services and the delegate.
    Composition(int& argc, char** argv, bool forPicture, const std::string& activationToken);
    ~Composition();
    Composition(const Composition&) = delete;
    Composition& operator=(const Composition&) = delete;

    // Another launcher runs and was asked to show itself: this start ends.
    bool handedOver() const { return handedOver_; }
    AppDelegate& delegate() { return *delegate_; }
    ViewServices views();
    // Queues the end of launching and runs the event loop; its exit status.
    int run();

private:
    std::unique_ptr<Notifier> notifier_;  // outlives the log that points at it
    SyslogLog log_;
    std::unique_ptr<Defaults> defaults_;
    std::unique_ptr<QApplication> app_;
    // Kept until the socket has gone: a signal meanwhile still ends the program in order.
    std::unique_ptr<TerminationSignals> endSignals_;
    std::unique_ptr<SingleInstance> instance_;
    bool handedOver_ = false;
    std::unique_ptr<Workspace> workspace_;
    std::unique_ptr<QtScheduler> scheduler_;
    ThreadWorkers workers_;
    QtPoolWorkers drawingWorkers_;  // the icons made ahead: see QtPoolWorkers
    std::unique_ptr<Platform> platform_;  // made first after the toolkit (see above)
    std::unique_ptr<IconCache> icons_;
    std::unique_ptr<IconImages> iconImages_;
    std::unique_ptr<Animator> animator_;
    std::unique_ptr<AppDelegate> delegate_;
};
