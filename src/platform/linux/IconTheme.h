#pragma once
// Which icon theme to draw desktop entries' icons from, and where themes
// live, as the freedesktop icon theme rules and the desktops' own settings say.
// Plain reading of files; the drawing side hands the answer to its toolkit.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "formats/base/Files.h"

namespace icon_theme {

struct Environment {
    std::optional<std::filesystem::path> home;
    std::optional<std::string> dataHome;    // $XDG_DATA_HOME
    std::optional<std::string> dataDirs;    // $XDG_DATA_DIRS
    std::optional<std::string> configHome;  // $XDG_CONFIG_HOME
    std::optional<std::string> configDirs;  // $XDG_CONFIG_DIRS
    std::optional<std::filesystem::path> systemConfig;  // /etc, for the system's own GTK settings
    static Environment current();
};

// The folders that hold icon themes, in lookup order: ~/.icons,
// $XDG_DATA_HOME/icons, each $XDG_DATA_DIRS folder's icons.
std::vector<std::filesystem::path> searchPaths(const Environment& env);

// The theme the user chose in the GTK settings (gtk-3.0 and gtk-4.0
// settings.ini in the user's and the system's configuration folders, then
// ~/.gtkrc-2.0), if any.
std::optional<std::string> configuredTheme(const Environment& env);

// The theme to use: the toolkit's own (desktopTheme, when it names one other
// than hicolor), else the one the X settings manager names (xsettingsTheme)
// if it is installed, else the configured one if it is installed, else the
// first installed of the standard desktop themes, else "hicolor".
std::string chooseTheme(const Environment& env, const std::optional<std::string>& desktopTheme,
                        const std::optional<std::string>& xsettingsTheme = std::nullopt);

// The stamps of what a toolkit reads once from each theme and keeps: every
// search path, each theme folder in it (at most maxThemeFolders a path), its
// index.theme and its icon-theme.cache. A package that installs icons
// refreshes the cache, a new theme changes its search path: either changes
// these. A stamp that cannot be read is nothing.
inline constexpr std::size_t maxThemeFolders = 256;
std::vector<std::optional<files::FileStamp>> folderStamps(const Environment& env);

// Where a name missing from the chosen theme, the themes it inherits and
// hicolor is looked for last: the first installed standard desktop theme
// other than chosen, else "hicolor".
std::string fallbackTheme(const Environment& env, const std::string& chosen);

}  // namespace icon_theme
