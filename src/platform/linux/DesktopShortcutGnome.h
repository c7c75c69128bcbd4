#pragma once
// GNOME's keyboard settings through the gsettings command: a custom
// keybinding of the media-keys plugin running `tilora --toggle` on
// <Alt>space, and the window menu's key moved off <Alt>space.
#include <optional>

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

namespace gvariant {
// A GVariant text of a string array ("['a', 'b']", "@as []"); nothing when
// it is not one.
std::optional<std::vector<std::string>> parseStrings(const std::string& text);
// A GVariant string ('a') or string array, quoted as gsettings reads it.
std::string quote(const std::string& value);
std::string quote(const std::vector<std::string>& values);
}  // namespace gvariant
