#pragma once
// MATE's window manager Marco, through the gsettings command: one of its
// numbered commands (run-command-N and command-N) running `tilora --toggle`
// on <Alt>space, and the window menu's key turned off.
#include "platform/DesktopShortcut.h"

class DesktopShortcutMate : public DesktopShortcut {
public:
    explicit DesktopShortcutMate(CommandRunner run);
    std::string holder() override;
    bool startsTilora() override;
    Change giveAltSpace() override;

private:
    CommandRunner run_;
};
