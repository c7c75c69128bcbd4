#include "platform/linux/LinuxDockSystem.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "platform/qt/QtPointerScreens.h"

namespace {

// Changes one window flag of a shown panel without recreating its window
// (QWidget::setWindowFlags would hide it).
void setPanelFlag(QWidget& panel, Qt::WindowType flag, bool on) {
    Qt::WindowFlags flags = panel.windowFlags();
    flags.setFlag(flag, on);
    if (flags == panel.windowFlags()) return;
    panel.overrideWindowFlags(flags);
    if (QWindow* window = panel.windowHandle()) window->setFlags(flags);
}

}  // namespace

LinuxDockSystem::LinuxDockSystem(QWidget& panel) : panel_(panel) {}

LinuxDockSystem::~LinuxDockSystem() = default;

ScreenPoint LinuxDockSystem::pointer() const { return qtscreens::pointer(); }

bool LinuxDockSystem::leftButtonDown() const { return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton); }

std::optional<std::vector<WindowInfo>> LinuxDockSystem::windowList() const {
    // No window server to ask about a Dock.
    return std::nullopt;
}

std::vector<ScreenRect> LinuxDockSystem::screens() const { return qtscreens::screens(); }

bool LinuxDockSystem::hasDock() const {
    // No screen edge is the Dock's, so pass-through never starts and a drag is never handed over.
    return false;
}

const Defaults* LinuxDockSystem::dockSettings() const { return nullptr; }

void LinuxDockSystem::setIgnoresMouseEvents(bool ignores) {
    setPanelFlag(panel_, Qt::WindowTransparentForInput, ignores);
}

void LinuxDockSystem::setLevel(PanelLevel level) {
    // Staying on top is the launcher's level here; without it the panel sits
    // among the ordinary windows, below the desktop's own panels.
    setPanelFlag(panel_, Qt::WindowStaysOnTopHint, level == PanelLevel::normal);
}
