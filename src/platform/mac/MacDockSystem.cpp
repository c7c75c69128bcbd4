/*
 * Answers the pass-through's questions on macOS: pointer and screens come through Qt, the button,
 * windows and levels from macdock, and the Dock's settings from its preferences domain.
 */
#include "platform/mac/MacDockSystem.h"

#include <QWidget>

#include "platform/Defaults.h"
#include "platform/mac/CFPreferencesDefaults.h"
#include "platform/mac/MacDock.h"
#include "platform/qt/QtPointerScreens.h"

MacDockSystem::MacDockSystem(QWidget& panel)
    : panel_(panel), dockSettings_(std::make_unique<CFPreferencesDefaults>(dockPreferencesDomain)) {}

MacDockSystem::~MacDockSystem() = default;

ScreenPoint MacDockSystem::pointer() const { return qtscreens::pointer(); }

bool MacDockSystem::leftButtonDown() const { return macdock::leftButtonDown(); }

std::optional<std::vector<WindowInfo>> MacDockSystem::windowList() const { return macdock::onScreenWindows(); }

std::vector<ScreenRect> MacDockSystem::screens() const { return qtscreens::screens(); }

bool MacDockSystem::hasDock() const { return true; }

// Owned by this object, so the pointer is valid only while it lives.
const Defaults* MacDockSystem::dockSettings() const { return dockSettings_.get(); }

void MacDockSystem::setIgnoresMouseEvents(bool ignores) {
    // On macOS winId() is the NSView pointer; asking for it creates the native view if there is
    // none yet.
    macdock::setIgnoresMouseEvents(reinterpret_cast<void*>(panel_.winId()), ignores);
}

void MacDockSystem::setLevel(PanelLevel level) {
    macdock::setLevel(reinterpret_cast<void*>(panel_.winId()),
                      level == PanelLevel::passThrough ? macdock::passThroughLevel() : macdock::launcherLevel());
}
