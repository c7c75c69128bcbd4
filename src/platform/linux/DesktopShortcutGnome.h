#pragma once
// GNOME's keyboard settings through the gsettings command: a custom
// keybinding of the media-keys plugin running `tilora --toggle` on
// <Alt>space, and the window menu's key moved off <Alt>space.
#include "platform/DesktopShortcut.h"

class DesktopShortcutGnome : public DesktopShortcut {
public:
    explicit DesktopShortcutGnome(CommandRunner run);
    std::string holder() override;
    bool startsTilora() override;
    Change giveAltSpace() override;

private:
    CommandRunner run_;
};
