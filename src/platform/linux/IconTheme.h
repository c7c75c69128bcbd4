#pragma once
// Which icon theme to draw desktop entries' icons from, and where themes
// live, as the freedesktop icon theme rules and the desktops' own settings say.
// Plain reading of files; the drawing side hands the answer to its toolkit.
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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

// One folder of a theme, as its index.theme describes it. Sizes are in
// points; a folder's pixels are its size times its scale.
struct IconDirectory {
    enum class Type { fixed, scalable, threshold };
    std::string path;  // relative to the theme's folder
    int size = 0;
    int scale = 1;
    Type type = Type::threshold;
    int minSize = 0, maxSize = 0;  // the size when not given
    int threshold = 2;
};

// What a theme's index.theme says: the themes it inherits and its icon
// folders (Directories, then ScaledDirectories), in its order. Read within
// limits: a file over maxIndexBytes is not read, longer lines, folders and
// names past the counts below are left out, as are folders without a
// plausible Size or whose path could lead out of the theme.
inline constexpr std::size_t maxIndexBytes = 1024 * 1024;
inline constexpr std::size_t maxIndexLine = 256 * 1024;
inline constexpr std::size_t maxIndexDirectories = 4096;
inline constexpr std::size_t maxInherits = 32;
inline constexpr int maxIconSize = 8192;
inline constexpr int maxIconScale = 16;
struct ThemeIndex {
    std::vector<std::string> inherits;
    std::vector<IconDirectory> directories;
};
ThemeIndex parseThemeIndex(std::string_view text);

// The installed themes' icon files, each theme read once (its index and the
// names in its folders) and kept: drop the finder when the theme folders
// change. Not safe to use from two threads at once.
class IconFinder {
public:
    // Files of one theme listed at most; themes in one lookup chain at most.
    static constexpr std::size_t maxFilesPerTheme = 200000;
    static constexpr std::size_t maxChain = 64;

    explicit IconFinder(std::vector<std::filesystem::path> searchPaths) : paths_(std::move(searchPaths)) {}

    // The themes a name is looked for in, in order: theme, the themes it
    // inherits (depth first, each once), then fallback's the same way, then
    // hicolor.
    std::vector<std::string> chain(const std::string& theme, const std::string& fallback = "hicolor");

    // The PNG to draw name from at pixels x pixels (scale: the screen's
    // device pixel ratio) instead of what the first theme of the chain that
    // has name (in any format) would give by size alone, which may be its
    // scalable picture: that theme's PNG at least as large as pixels (or
    // within a Threshold folder's threshold of it) closest to it, by the icon
    // theme rules' distance of a folder to a size; on a tie the folder of the
    // screen's scale, then the smaller, then the first listed. Nothing when
    // that theme has no such PNG, or no theme has name.
    std::optional<std::filesystem::path> largerPng(const std::string& theme, const std::string& fallback,
                                                   const std::string& name, int pixels, int scale);

private:
    enum class Kind { png, svg, xpm };
    struct Found {
        std::size_t directory;
        std::size_t root;
        Kind kind;
    };
    struct Theme {
        std::vector<std::filesystem::path> roots;  // its folder in each search path that has one
        ThemeIndex index;
        std::unordered_map<std::string, std::vector<Found>> files;  // by name without extension
    };
    const Theme& theme(const std::string& name);
    void addChain(const std::string& name, std::vector<std::string>& out);
    std::vector<std::filesystem::path> paths_;
    std::map<std::string, Theme> themes_;
};

}  // namespace icon_theme
