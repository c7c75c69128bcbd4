#pragma once
// A Dock, a pointer and a panel made of plain fields: the window list as the
// window server would give it, the screens in the pointer's coordinates, and
// the panel's two switches as last set.
#include <optional>
#include <string>
#include <vector>

#include "platform/Defaults.h"
#include "platform/DockSystem.h"

namespace dock_test {

// A window-information record with an owner name and a well-formed bounds record.
inline WindowInfo windowRecord(const std::string& owner, double x, double y, double width, double height) {
    return WindowInfo{{window_info::ownerName, owner},
                      {window_info::bounds, WindowInfoRecord{{"X", x}, {"Y", y}, {"Width", width}, {"Height", height}}}};
}

class FakeDockSystem : public DockSystem {
public:
    ScreenPoint mouse;
    bool buttonDown = false;
    std::optional<std::vector<WindowInfo>> windows = std::vector<WindowInfo>{};
    std::vector<ScreenRect> screenFrames{{0, 0, 1440, 900}};
    bool dockPresent = true;
    MemoryDefaults settings;
    bool settingsOpen = true;

    bool ignoring = false;
    PanelLevel level = PanelLevel::normal;
    mutable int pointerReads = 0;
    mutable int windowListReads = 0;

    ScreenPoint pointer() const override {
        ++pointerReads;
        return mouse;
    }
    bool leftButtonDown() const override { return buttonDown; }
    std::optional<std::vector<WindowInfo>> windowList() const override {
        ++windowListReads;
        return windows;
    }
    std::vector<ScreenRect> screens() const override { return screenFrames; }
    bool hasDock() const override { return dockPresent; }
    const Defaults* dockSettings() const override { return settingsOpen ? &settings : nullptr; }
    void setIgnoresMouseEvents(bool ignores) override { ignoring = ignores; }
    void setLevel(PanelLevel l) override { level = l; }

    // Both switches agree with the state asked about.
    bool panelPassingThrough() const { return ignoring && level == PanelLevel::passThrough; }
    bool panelNormal() const { return !ignoring && level == PanelLevel::normal; }
};

}  // namespace dock_test
