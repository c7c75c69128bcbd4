#pragma once
// The Dock pass-through's view of a Linux desktop for the launcher's panel:
// screens and pointer through Qt, the panel's switches on its window. These
// desktops have panels and task bars, not the Dock, so pass-through never starts.
#include "platform/DockSystem.h"

class QWidget;

class LinuxDockSystem : public DockSystem {
public:
    explicit LinuxDockSystem(QWidget& panel);
    ~LinuxDockSystem() override;

    ScreenPoint pointer() const override;
    bool leftButtonDown() const override;
    std::optional<std::vector<WindowInfo>> windowList() const override;
    std::vector<ScreenRect> screens() const override;
    bool hasDock() const override;
    const Defaults* dockSettings() const override;
    void setIgnoresMouseEvents(bool ignores) override;
    void setLevel(PanelLevel level) override;

private:
    QWidget& panel_;
};
