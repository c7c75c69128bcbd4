#pragma once
// The folders the program reads and writes. Empty when the system cannot
// say (no home folder).
#include <filesystem>
#include <optional>

namespace paths {
std::optional<std::filesystem::path> homeDirectory();
// $XDG_DATA_HOME, else ~/.local/share (Linux); ~/Library/Application Support (macOS).
std::optional<std::filesystem::path> applicationSupportDirectory();
// $XDG_CONFIG_HOME, else ~/.config: where the defaults files live on Linux.
std::optional<std::filesystem::path> configDirectory();
}  // namespace paths
