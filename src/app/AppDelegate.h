#pragma once
// The application's delegate: owns the store and the window controller and
// wires them together when launching has finished.
#include <QObject>
#include <QStringList>
#include <memory>

#include "store/LauncherStore.h"
#include "window/HotCorner.h"
#include "window/LauncherWindowController.h"

class AppDelegate : public QObject {
    Q_OBJECT
public:
    AppDelegate(StoreEnvironment environment, QStringList arguments);
    ~AppDelegate() override;

    // Loads the layout, reloads the catalogue, creates the window controller,
    // observes deactivation and screen changes, and shows the launcher unless
    // started in the background.
    void applicationDidFinishLaunching();
    // The user opened the running application again (a second start).
    void applicationShouldHandleReopen();
    bool launchedInBackground() const;

    LauncherStore& store() { return *store_; }
    LauncherWindowController* controller() const { return controller_.get(); }
    // The hot-corner watcher, once launching has finished: the status menu sets
    // its corner and calls start().
    HotCornerWatcher* hotCorner() const { return hotCorner_.get(); }

private:
    std::unique_ptr<LauncherStore> store_;
    std::unique_ptr<LauncherWindowController> controller_;
    Defaults& defaults_;
    std::unique_ptr<PointerScreens> pointerScreens_;
    std::unique_ptr<HotCornerWatcher> hotCorner_;  // the chosen screen corner toggles the launcher
    // The hot key, the hot corner and the status item join here.
    QStringList arguments_;
};
