#pragma once
// Xfce's keyboard shortcuts, in xfconf's xfce4-keyboard-shortcuts channel
// through xfconf-query: xfwm4's window-menu key freed, and a custom command
// `tilora --toggle` on <Alt>space.
#include "platform/DesktopShortcut.h"

class DesktopShortcutXfce : public DesktopShortcut {
public:
    explicit DesktopShortcutXfce(CommandRunner run);
    std::string holder() override;
    bool startsTilora() override;
    Change giveAltSpace() override;

private:
    CommandRunner run_;
};
