// The desktop-entry parser and everything the scan and the launch derive
// from an entry: exclusion, the localised name, genre, search terms, command
// line, and the entry's actions with their names and command lines.
#include <algorithm>
#include <cstdint>
#include <string>

#include "formats/DesktopEntry.h"
#include "formats/base/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    auto entry = desktop::parse(bytes);
    if (!entry) return 0;
    desktop::Context context;
    context.locale = "ja_JP";
    context.currentDesktops = {"GNOME", "XFCE"};
    context.path = {"/nonexistent-fuzz-path"};
    (void)desktop::exclusionReason(*entry, context);
    // Whatever is shown must be text the layout file can hold.
    if (auto name = entry->localized("Name", context.locale); name && !text::isValidUtf8(*name)) __builtin_trap();
    (void)desktop::genreLabel(entry->list("Categories"));
    // What search is given must be text too.
    for (const std::string& term : desktop::searchTerms(*entry, context.locale))
        if (!text::isValidUtf8(term)) __builtin_trap();
    // A command always has a program, and no argument holds a NUL.
    auto checkCommand = [](const std::variant<std::vector<std::string>, desktop::ExecFault>& command) {
        const auto* argv = std::get_if<std::vector<std::string>>(&command);
        if (!argv) return;
        if (argv->empty() || argv->front().empty()) __builtin_trap();
        for (const std::string& arg : *argv)
            if (arg.find('\0') != std::string::npos) __builtin_trap();
    };
    checkCommand(desktop::commandLine(*entry, "/fuzz/entry.desktop", context));
    // The actions: bounded, each listed once, its name text, its command as sound as the entry's.
    if (entry->actions.size() > desktop::maxActions) __builtin_trap();
    const auto listed = entry->list("Actions");
    for (const desktop::Action& action : entry->actions) {
        if (action.id.empty() || entry->action(action.id) != &action) __builtin_trap();
        if (std::find(listed.begin(), listed.end(), action.id) == listed.end()) __builtin_trap();
        if (auto name = action.keys.localized("Name", context.locale); name && !text::isValidUtf8(*name)) __builtin_trap();
        checkCommand(desktop::commandLine(*entry, "/fuzz/entry.desktop", context, &action));
    }
    return 0;
}
