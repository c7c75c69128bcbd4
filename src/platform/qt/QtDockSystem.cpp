#include "platform/qt/QtDockSystem.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "platform/qt/QtPointerScreens.h"
#include "platform/Defaults.h"

#ifdef Q_OS_MACOS
#include "platform/mac/CFPreferencesDefaults.h"
#include "platform/mac/MacDock.h"
#endif

namespace {

#ifndef Q_OS_MACOS
// Changes one window flag of a shown panel without recreating its window
// (QWidget::setWindowFlags would hide it).
void setPanelFlag(QWidget& panel, Qt::WindowType flag, bool on) {
    Qt::WindowFlags flags = panel.windowFlags();
    flags.setFlag(flag, on);
    if (flags == panel.windowFlags()) return;
    panel.overrideWindowFlags(flags);
    if (QWindow* window = panel.windowHandle()) window->setFlags(flags);
}
#endif

}  // namespace

QtDockSystem::QtDockSystem(QWidget& panel) : panel_(panel) {
#ifdef Q_OS_MACOS
    dockSettings_ = std::make_unique<CFPreferencesDefaults>(dockPreferencesDomain);
#endif
}

QtDockSystem::~QtDockSystem() = default;

ScreenPoint QtDockSystem::pointer() const { return qtscreens::pointer(); }

bool QtDockSystem::leftButtonDown() const {
#ifdef Q_OS_MACOS
    return macdock::leftButtonDown();
#else
    return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
#endif
}

std::optional<std::vector<WindowInfo>> QtDockSystem::windowList() const {
#ifdef Q_OS_MACOS
    return macdock::onScreenWindows();
#else
    // No window server to ask about a Dock.
    return std::nullopt;
#endif
}

std::vector<ScreenRect> QtDockSystem::screens() const { return qtscreens::screens(); }

bool QtDockSystem::hasDock() const {
#ifdef Q_OS_MACOS
    return true;
#else
    // Desktops here have panels and task bars, not the Dock: no screen edge is
    // the Dock's, so pass-through never starts and a drag is never handed over.
    return false;
#endif
}

const Defaults* QtDockSystem::dockSettings() const { return dockSettings_.get(); }

void QtDockSystem::setIgnoresMouseEvents(bool ignores) {
#ifdef Q_OS_MACOS
    macdock::setIgnoresMouseEvents(reinterpret_cast<void*>(panel_.winId()), ignores);
#else
    setPanelFlag(panel_, Qt::WindowTransparentForInput, ignores);
#endif
}

void QtDockSystem::setLevel(PanelLevel level) {
#ifdef Q_OS_MACOS
    macdock::setLevel(reinterpret_cast<void*>(panel_.winId()),
                      level == PanelLevel::passThrough ? macdock::passThroughLevel() : macdock::launcherLevel());
#else
    // Staying on top is the launcher's level here; without it the panel sits
    // among the ordinary windows, below the desktop's own panels.
    setPanelFlag(panel_, Qt::WindowStaysOnTopHint, level == PanelLevel::normal);
#endif
}
