#pragma once
// The Dock pass-through's view of macOS for the launcher's panel: screens and
// pointer through Qt, the window server's list, the Dock's settings and the
// panel's level from the system.
#include <memory>

#include "platform/DockSystem.h"

class QWidget;

class MacDockSystem : public DockSystem {
public:
    explicit MacDockSystem(QWidget& panel);
    ~MacDockSystem() override;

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
