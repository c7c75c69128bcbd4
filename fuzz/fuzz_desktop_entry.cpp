// The desktop-entry parser and everything the scan and the launch derive
// from an entry: exclusion, the localised name, genre, search terms and
// command line.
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
    if (auto argv = desktop::commandLine(*entry, "/fuzz/entry.desktop", context)) {
        // A command always has a program, and no argument holds a NUL.
        if (argv->empty() || argv->front().empty()) __builtin_trap();
        for (const std::string& arg : *argv)
            if (arg.find('\0') != std::string::npos) __builtin_trap();
    }
    return 0;
}
