#pragma once
// The Dock pass-through's view of the system for the launcher's panel: screens
// and pointer through Qt, the panel's switches on its window. On macOS the
// window server, the Dock's settings and the panel's level come from the
// system; elsewhere there is no Dock, so pass-through never starts.
#include <memory>

#include "platform/DockSystem.h"

class QWidget;

class QtDockSystem : public DockSystem {
public:
    explicit QtDockSystem(QWidget& panel);
    ~QtDockSystem() override;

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
    std::unique_ptr<Defaults> dockSettings_;
};
