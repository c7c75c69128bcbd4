// An icon theme's index.theme, and the lookup of a PNG in a theme it describes.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/linux/IconTheme.h"

namespace fs = std::filesystem;

namespace {
// A search path holding one theme, "F", whose index is the input: made once.
const fs::path& scratch() {
    static const fs::path dir = [] {
        std::string name = (fs::temp_directory_path() / "fuzz-icon-theme-XXXXXX").string();
        if (!mkdtemp(name.data())) std::abort();
        fs::create_directories(fs::path(name) / "F/48x48/apps");
        std::ofstream(fs::path(name) / "F/48x48/apps/x.png") << "png";
        return fs::path(name);
    }();
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const icon_theme::ThemeIndex index = icon_theme::parseThemeIndex(text);
    if (index.directories.size() > icon_theme::maxIndexDirectories || index.inherits.size() > icon_theme::maxInherits)
        __builtin_trap();
    for (const icon_theme::IconDirectory& d : index.directories) {
        if (d.size < 1 || d.size > icon_theme::maxIconSize || d.scale < 1 || d.scale > icon_theme::maxIconScale ||
            d.minSize < 1 || d.maxSize > icon_theme::maxIconSize || d.threshold < 0)
            __builtin_trap();
        if (d.path.empty() || d.path.front() == '/') __builtin_trap();
        for (const auto& part : fs::path(d.path))
            if (part == "..") __builtin_trap();
    }
    for (const std::string& name : index.inherits)
        if (name.empty() || name.find('/') != std::string::npos || name == "..") __builtin_trap();

    // The same index on disk: the lookup neither fails nor leaves the theme's folder.
    std::ofstream(scratch() / "F/index.theme", std::ios::binary | std::ios::trunc) << text;
    icon_theme::IconFinder finder({scratch()});
    if (const auto png = finder.largerPng("F", "hicolor", "x", 40, 1)) {
        const fs::path rel = png->lexically_relative(scratch());
        if (rel.empty() || *rel.begin() != "F" || png->filename() != "x.png") __builtin_trap();
    }
    return 0;
}
