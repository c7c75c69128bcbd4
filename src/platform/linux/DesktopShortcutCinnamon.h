#pragma once
// Cinnamon's keyboard settings through the gsettings command: a custom
// keybinding (one of the `customN` of org.cinnamon.desktop.keybindings'
// custom-list) running `tilora --toggle` on <Alt>space, and the window
// menu's key moved off <Alt>space.
#include "platform/DesktopShortcut.h"

class DesktopShortcutCinnamon : public DesktopShortcut {
public:
    explicit DesktopShortcutCinnamon(CommandRunner run);
    std::string holder() override;
    bool startsTilora() override;
    Change giveAltSpace() override;

private:
    CommandRunner run_;
};
