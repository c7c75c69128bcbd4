#pragma once
// The toolkit side of the menu commands: the launcher, alerts, the Dock-icon state.
#include <functional>

#include "app/Menus.h"

class LauncherStore;
class LauncherWindowController;

// What the commands ask of the application: the launcher, modal alerts,
// the Dock icon and quitting.
class QtMenuHost : public menus::MenuHost {
public:
    QtMenuHost(LauncherStore& store, std::function<LauncherWindowController*()> controller);
    void showLauncher() override;
    void hideLauncher() override;
    int runAlert(const menus::Alert& alert) override;
    void showError(const std::string& text) override;
    void applyDockIcon(bool shown) override;
    bool launcherFullyShown() const override;
    void hideApplication() override;
    void quit() override;

private:
    LauncherStore& store_;
    std::function<LauncherWindowController*()> controller_;
};
