#pragma once
// The system services the launcher's window uses, handed to its controller.
#include <functional>
#include <memory>

#include "platform/DockSystem.h"
#include "platform/ScreenGrab.h"
#include "platform/WindowHints.h"

class QWidget;

struct WindowPlatform {
    ScreenGrab& screenGrab;
    WindowHints& hints;
    // How the Dock pass-through sees the system for a panel.
    std::function<std::unique_ptr<DockSystem>(QWidget& panel)> makeDockSystem;
};
