// What xfconf-query and gsettings print, read by the desktop's shortcut
// settings: every command answers with the bytes given. A string array read
// from them, written again, reads back the same.
#include <cstdint>
#include <string>

#include "platform/linux/DesktopShortcutCinnamon.h"
#include "platform/linux/DesktopShortcutGnome.h"
#include "platform/linux/DesktopShortcutMate.h"
#include "platform/linux/DesktopShortcutXfce.h"
#include "platform/linux/GSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::size_t calls = 0;
    CommandRunner run = [&](const std::vector<std::string>&) {
        ++calls;
        return CommandResult{0, bytes};
    };
    DesktopShortcutXfce xfce(run);
    (void)xfce.holder();
    (void)xfce.startsTilora();
    (void)xfce.giveAltSpace();
    DesktopShortcutGnome gnome(run);
    (void)gnome.holder();
    (void)gnome.startsTilora();
    (void)gnome.giveAltSpace();
    DesktopShortcutCinnamon cinnamon(run);
    (void)cinnamon.holder();
    (void)cinnamon.startsTilora();
    (void)cinnamon.giveAltSpace();
    DesktopShortcutMate mate(run);
    (void)mate.holder();
    (void)mate.startsTilora();
    (void)mate.giveAltSpace();
    // One command a line read at most, and a few more: nothing loops on its own answers.
    if (calls > 4 * (size + 16)) __builtin_trap();
    if (const auto list = gvariant::parseStrings(bytes)) {
        if (gvariant::parseStrings(gvariant::quote(*list)) != list) __builtin_trap();
    }
    return 0;
}
