// The XSETTINGS property another X client publishes, and the icon theme
// chosen from it.
#include <cstdint>
#include <string_view>

#include "platform/linux/IconTheme.h"
#include "platform/linux/XSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto settings = xsettings::parse(bytes);
    if (!settings) return 0;
    if (settings->values.size() > xsettings::maxSettings) __builtin_trap();
    for (const auto& [name, value] : settings->values) {
        if (!xsettings::validName(name)) __builtin_trap();
        // Every value was read from the bytes given: none is longer.
        if (const auto* text = std::get_if<std::string>(&value); text && text->size() > size) __builtin_trap();
    }
    // Nothing is installed under this home: the name is checked and refused
    // without touching anything outside it.
    icon_theme::Environment env;
    env.home = "/nonexistent-fuzz-home";
    env.dataDirs = "/nonexistent-fuzz-data";
    env.configDirs = "/nonexistent-fuzz-config";
    if (icon_theme::chooseTheme(env, std::nullopt, settings->string(xsettings::iconThemeKey)) != "hicolor")
        __builtin_trap();
    return 0;
}
