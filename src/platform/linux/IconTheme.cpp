/*
 * Picks the icon theme to use from the environment, settings files and installed folders, and
 * finds PNG files in themes. The free functions work from an Environment: searchPaths() gives the
 * folders that chooseTheme(), fallbackTheme() and folderStamps() look in. IconFinder takes such
 * folders, loads a theme through theme() the first time its name comes up and keeps it, so later
 * lookups don't see changes on disk. largerPng() walks the chain built from the chosen and the
 * fallback theme and ranks the files of the first theme that has the name. File system errors are
 * treated as something not being there.
 */
#include "platform/linux/IconTheme.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <set>
#include <fstream>
#include <sstream>
#include <system_error>
#include <tuple>

namespace fs = std::filesystem;

namespace icon_theme {
namespace {
// An empty variable counts as unset, so a value returned here has at least one character and
// callers may call front() on it.
std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) return std::nullopt;
    return std::string(v);
}

// Keeps absolute folders only: "/a::b:/c" gives "/a" and "/c".
std::vector<std::string> splitColons(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, ':'))
        if (!part.empty() && part.front() == '/') out.push_back(part);
    return out;
}

// Strips double quotes along with blanks, so a quoted theme name and a bare one read the same.
std::string trim(std::string s) {
    const auto notSpace = [](unsigned char c) { return c != ' ' && c != '\t' && c != '\r' && c != '"'; };
    while (!s.empty() && !notSpace(static_cast<unsigned char>(s.back()))) s.pop_back();
    std::size_t b = 0;
    while (b < s.size() && !notSpace(static_cast<unsigned char>(s[b]))) ++b;
    return s.substr(b);
}

// A theme name is one folder name: nothing that could lead elsewhere.
bool plausibleName(const std::string& name) {
    return !name.empty() && name.size() < 256 && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

// The value of key in a small settings file ("key = value" or "key=\"value\""),
// reading at most 64 kB of it.
std::optional<std::string> settingIn(const fs::path& file, const std::string& key) {
    std::error_code ec;
    // When file_size() fails it returns the largest possible number, so such a file is refused
    // here as well.
    if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) > 64 * 1024) return std::nullopt;
    std::ifstream in(file);
    std::string line;
    std::optional<std::string> found;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        // The whole key has to match, so a line commented out with "#" in front of the key is
        // passed over.
        if (eq == std::string::npos || trim(line.substr(0, eq)) != key) continue;
        const std::string value = trim(line.substr(eq + 1));
        // The last plausible value wins; an implausible one after it doesn't erase it.
        if (plausibleName(value)) found = value;
    }
    return found;
}

// The desktops' own themes, in the order they are preferred when nothing names one.
constexpr const char* standardThemes[] = {"Adwaita", "breeze", "Papirus", "elementary", "gnome", "oxygen", "Tango",
                                          "HighContrast"};

bool installed(const std::vector<fs::path>& paths, const std::string& theme) {
    std::error_code ec;
    for (const fs::path& dir : paths)
        if (fs::is_regular_file(dir / theme / "index.theme", ec)) return true;
    return false;
}
std::string_view trimSpaces(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::vector<std::string> splitCommas(std::string_view s) {
    std::vector<std::string> out;
    while (!s.empty()) {
        const auto comma = s.find(',');
        const std::string_view part = trimSpaces(s.substr(0, comma));
        if (!part.empty()) out.emplace_back(part);
        if (comma == std::string_view::npos) break;
        s.remove_prefix(comma + 1);
    }
    return out;
}

// A whole decimal number within [low, high], else nothing.
std::optional<int> numberIn(std::string_view text, int low, int high) {
    text = trimSpaces(text);
    int value = 0;
    // from_chars() stops at the first character that is no digit, so "48px" fails the test on end,
    // and a number too large for int fails the one on ec.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

// A folder inside the theme's: relative, and no step out of it.
bool plausibleFolder(const std::string& path) {
    // A leading slash has to be refused because joining an absolute path to the theme's folder
    // would replace that folder.
    if (path.empty() || path.size() > 4096 || path.front() == '/' || path.find('\0') != std::string::npos) return false;
    for (const auto& part : fs::path(path))
        if (part == ".." || part == ".") return false;
    return true;
}

// How far a folder's icons are from a size, in pixels, as the icon theme
// rules measure it (a Threshold folder by its size and threshold).
long distanceTo(const IconDirectory& d, long pixels) {
    // The limits are multiplied by the scale to compare in pixels. A Threshold folder of size 48,
    // threshold 2 and scale 1 covers 46 to 50, so 52 pixels is at distance 2 and 47 at 0.
    const long s = d.scale;
    long low = 0, high = 0;
    switch (d.type) {
    case IconDirectory::Type::fixed: low = high = d.size * s; break;
    case IconDirectory::Type::scalable: low = d.minSize * s, high = d.maxSize * s; break;
    case IconDirectory::Type::threshold: low = (d.size - d.threshold) * s, high = (d.size + d.threshold) * s; break;
    }
    if (pixels < low) return low - pixels;
    if (pixels > high) return pixels - high;
    return 0;
}
}  // namespace

// Works in two passes, since a folder's group may stand before or after the list that names it:
// first the lists and groups are collected, then the listed folders are joined with their groups.
// A group that no list names is dropped.
ThemeIndex parseThemeIndex(std::string_view text) {
    ThemeIndex out;
    if (text.size() > maxIndexBytes) return out;
    std::vector<std::string> listed;
    // Left optional so that the second pass can tell a missing value from a given one; some
    // defaults depend on Size, which may come later in the group.
    struct Fields {
        std::optional<int> size, scale, minSize, maxSize, threshold;
        std::optional<IconDirectory::Type> type;
    };
    std::map<std::string, Fields, std::less<>> groups;
    std::string group;
    bool inThemeGroup = false;
    // Points into groups, whose elements stay in place when others are added. Null means the keys
    // being read belong to no folder.
    Fields* fields = nullptr;
    while (!text.empty()) {
        const auto newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // The line is taken off the text before any of the skips below, so the loop moves on
        // whatever the line holds.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (line.size() > maxIndexLine) continue;
        line = trimSpaces(line);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // Cleared before the header is checked, so keys under a malformed header don't land in
            // the group before it.
            fields = nullptr;
            inThemeGroup = false;
            if (line.back() != ']') continue;
            group.assign(line.substr(1, line.size() - 2));
            if (group == "Icon Theme") {
                inThemeGroup = true;
            } else if (groups.size() < maxIndexDirectories || groups.count(group)) {
                // A group that appears twice goes on filling the same fields. Past the limit a new
                // group leaves fields null and its keys are ignored.
                fields = &groups[group];
            }
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = trimSpaces(line.substr(0, eq)), value = trimSpaces(line.substr(eq + 1));
        if (inThemeGroup) {
            if (key == "Inherits") {
                // A repeated Inherits replaces the one before, while the folder lists below add
                // up.
                out.inherits.clear();
                for (std::string& name : splitCommas(value))
                    if (plausibleName(name) && out.inherits.size() < maxInherits &&
                        std::find(out.inherits.begin(), out.inherits.end(), name) == out.inherits.end())
                        out.inherits.push_back(std::move(name));
            } else if (key == "Directories" || key == "ScaledDirectories") {
                for (std::string& name : splitCommas(value))
                    if (listed.size() < maxIndexDirectories) listed.push_back(std::move(name));
            }
        } else if (fields) {
            // A value out of range stores nothing, even over an earlier good one: "Size=0" makes
            // the folder drop out below, and "Scale=99" ends as the default 1.
            if (key == "Size") fields->size = numberIn(value, 1, maxIconSize);
            else if (key == "Scale") fields->scale = numberIn(value, 1, maxIconScale);
            else if (key == "MinSize") fields->minSize = numberIn(value, 1, maxIconSize);
            else if (key == "MaxSize") fields->maxSize = numberIn(value, 1, maxIconSize);
            else if (key == "Threshold") fields->threshold = numberIn(value, 0, maxIconSize);
            else if (key == "Type") {
                if (value == "Fixed") fields->type = IconDirectory::Type::fixed;
                else if (value == "Scalable") fields->type = IconDirectory::Type::scalable;
                else if (value == "Threshold") fields->type = IconDirectory::Type::threshold;
            }
        }
    }
    std::set<std::string> seen;
    for (std::string& path : listed) {
        // A folder listed twice keeps its first place.
        if (!plausibleFolder(path) || !seen.insert(path).second) continue;
        const auto g = groups.find(path);
        if (g == groups.end() || !g->second.size) continue;
        const Fields& f = g->second;
        IconDirectory d;
        d.size = *f.size;
        d.scale = f.scale.value_or(1);
        d.type = f.type.value_or(IconDirectory::Type::threshold);
        // A group with only "Size=48" becomes a Threshold folder of scale 1 and threshold 2, with
        // both limits at 48.
        d.minSize = f.minSize.value_or(d.size);
        d.maxSize = f.maxSize.value_or(d.size);
        d.threshold = f.threshold.value_or(2);
        d.path = std::move(path);
        out.directories.push_back(std::move(d));
    }
    return out;
}

const IconFinder::Theme& IconFinder::theme(const std::string& name) {
    if (auto it = themes_.find(name); it != themes_.end()) return it->second;
    // The entry is made before anything is checked, so a bad or missing name is kept as an empty
    // theme and not searched for again. References to entries stay valid as more themes are added,
    // as std::map doesn't move them.
    Theme& t = themes_[name];
    if (!plausibleName(name)) return t;
    std::error_code ec;
    for (const fs::path& dir : paths_)
        if (fs::is_directory(dir / name, ec)) t.roots.push_back(dir / name);
    // The index is the first one found; the folders it names are looked in
    // under every search path.
    for (const fs::path& root : t.roots) {
        auto read = files::readWhole(root / "index.theme", maxIndexBytes);
        if (read.status != files::ReadStatus::ok) continue;
        t.index = parseThemeIndex(read.data);
        break;
    }
    std::size_t listedFiles = 0;
    for (std::size_t d = 0; d < t.index.directories.size(); ++d) {
        for (std::size_t r = 0; r < t.roots.size(); ++r) {
            // A listed folder missing under this root sets ec and the loop is passed over, which
            // is usual when a theme is spread over several search paths.
            fs::directory_iterator it(t.roots[r] / t.index.directories[d].path, ec), end;
            for (; !ec && it != end && listedFiles < maxFilesPerTheme; it.increment(ec)) {
                const std::string file = it->path().filename().string();
                // Needs a four-character extension and at least one character before it; this also
                // keeps the substr() below in range.
                if (file.size() < 5) continue;
                const std::string_view ext = std::string_view(file).substr(file.size() - 4);
                Kind kind;
                if (ext == ".png") kind = Kind::png;
                else if (ext == ".svg") kind = Kind::svg;
                else if (ext == ".xpm") kind = Kind::xpm;
                else continue;
                // The same name in several folders gathers several entries. They hold indexes into
                // directories and roots, from which largerPng() builds the path again.
                t.files[file.substr(0, file.size() - 4)].push_back({d, r, kind});
                ++listedFiles;
            }
        }
    }
    return t;
}

void IconFinder::addChain(const std::string& name, std::vector<std::string>& out) {
    // Refusing names already in the list is also what ends a cycle of themes that inherit each
    // other. hicolor is left out here because chain() puts it last, after the fallback's themes
    // too.
    if (name == "hicolor" || out.size() >= maxChain || std::find(out.begin(), out.end(), name) != out.end()) return;
    out.push_back(name);
    const std::vector<std::string> parents = theme(name).index.inherits;  // a copy: theme() may add to themes_
    for (const std::string& parent : parents) addChain(parent, out);
}

// If X inherits Y and the fallback is Z, the result is X, Y, Z, hicolor. The limit in addChain()
// doesn't count the final hicolor, so there can be maxChain + 1 names.
std::vector<std::string> IconFinder::chain(const std::string& chosen, const std::string& fallback) {
    std::vector<std::string> out;
    addChain(chosen, out);
    addChain(fallback, out);
    out.push_back("hicolor");
    return out;
}

std::optional<fs::path> IconFinder::largerPng(const std::string& chosen, const std::string& fallback,
                                              const std::string& name, int pixels, int scale) {
    if (pixels <= 0 || name.empty()) return std::nullopt;
    for (const std::string& themeName : chain(chosen, fallback)) {
        const Theme& t = theme(themeName);
        const auto found = t.files.find(name);
        // Only a theme without the name in any format passes the search on to the next.
        if (found == t.files.end()) continue;
        // The first theme that has the icon decides, as in any lookup.
        const Found* best = nullptr;
        long bestDistance = 0;
        const auto pixelsOf = [&](const Found& f) {
            const IconDirectory& d = t.index.directories[f.directory];
            return long(d.size) * d.scale;
        };
        for (const Found& f : found->second) {
            if (f.kind != Kind::png) continue;
            const IconDirectory& d = t.index.directories[f.directory];
            const long distance = distanceTo(d, pixels);
            // Lets a slightly smaller picture through: for 48 pixels, a Threshold folder of 46
            // with threshold 2 covers 44 to 48 and is accepted. A Scalable folder of size 32 that
            // reaches 64 is at distance 0 too, but its PNG is skipped as too small.
            const bool withinThreshold = d.type == IconDirectory::Type::threshold && distance == 0;
            if (pixelsOf(f) < pixels && !withinThreshold) continue;
            const auto rank = [&](const Found& g, long dist) {
                const IconDirectory& gd = t.index.directories[g.directory];
                // Compared from left to right, and false sorts before true, so a matching scale
                // wins a tie: for 48 pixels at scale 2, size 24 at scale 2 beats size 48 at scale
                // 1. The two indexes at the end settle what is left, by listed folder and then by
                // search path.
                return std::tuple(dist, gd.scale != scale, pixelsOf(g), g.directory, g.root);
            };
            if (!best || rank(f, distance) < rank(*best, bestDistance)) {
                best = &f;
                bestDistance = distance;
            }
        }
        // The theme has the name, but only as SVG, XPM or PNGs that are too small; later themes
        // are not tried.
        if (!best) return std::nullopt;
        return t.roots[best->root] / t.index.directories[best->directory].path / (name + ".png");
    }
    return std::nullopt;
}

// Takes the variables as they are; relative XDG folders are turned away by the functions that use
// them.
Environment Environment::current() {
    Environment e;
    if (auto h = env("HOME")) e.home = fs::path(*h);
    e.dataHome = env("XDG_DATA_HOME");
    e.dataDirs = env("XDG_DATA_DIRS");
    e.configHome = env("XDG_CONFIG_HOME");
    e.configDirs = env("XDG_CONFIG_DIRS");
    e.systemConfig = fs::path("/etc");
    return e;
}

std::vector<fs::path> searchPaths(const Environment& e) {
    std::vector<fs::path> out;
    if (e.home) out.push_back(*e.home / ".icons");
    // A relative folder is treated like an unset one. front() needs a non-empty string, which
    // current() ensures; an Environment filled in otherwise has to keep to that.
    if (e.dataHome && e.dataHome->front() == '/')
        out.push_back(fs::path(*e.dataHome) / "icons");
    else if (e.home)
        out.push_back(*e.home / ".local/share/icons");
    // The default stands in only for an unset variable: one that is set but has no absolute folder
    // adds nothing.
    for (const std::string& dir : splitColons(e.dataDirs.value_or("/usr/local/share:/usr/share")))
        out.push_back(fs::path(dir) / "icons");
    return out;
}

std::optional<std::string> configuredTheme(const Environment& e) {
    std::vector<fs::path> configs;
    if (e.configHome && e.configHome->front() == '/')
        configs.push_back(*e.configHome);
    else if (e.home)
        configs.push_back(*e.home / ".config");
    for (const std::string& dir : splitColons(e.configDirs.value_or("/etc/xdg"))) configs.push_back(dir);
    if (e.systemConfig) configs.push_back(*e.systemConfig);
    // The folder counts before the GTK version, so the user's gtk-4.0 file is preferred to the
    // system's gtk-3.0 one.
    for (const fs::path& dir : configs)
        for (const char* gtk : {"gtk-3.0", "gtk-4.0"})
            if (auto name = settingIn(dir / gtk / "settings.ini", "gtk-icon-theme-name")) return name;
    if (e.home)
        if (auto name = settingIn(*e.home / ".gtkrc-2.0", "gtk-icon-theme-name")) return name;
    return std::nullopt;
}

std::string chooseTheme(const Environment& e, const std::optional<std::string>& desktopTheme,
                        const std::optional<std::string>& xsettingsTheme) {
    // The toolkit's theme is taken without checking that it is installed, unlike the candidates
    // below. hicolor counts as no choice, since it ends every chain anyway.
    if (desktopTheme && plausibleName(*desktopTheme) && *desktopTheme != "hicolor") return *desktopTheme;
    const std::vector<fs::path> paths = searchPaths(e);
    if (xsettingsTheme && plausibleName(*xsettingsTheme) && installed(paths, *xsettingsTheme)) return *xsettingsTheme;
    if (auto configured = configuredTheme(e); configured && installed(paths, *configured)) return *configured;
    for (const char* standard : standardThemes)
        if (installed(paths, standard)) return standard;
    return "hicolor";
}

std::vector<std::optional<files::FileStamp>> folderStamps(const Environment& e) {
    std::vector<std::optional<files::FileStamp>> out;
    for (const fs::path& dir : searchPaths(e)) {
        // The stamp is added even when it is nothing, so a search path that appears later changes
        // the result.
        out.push_back(files::stampOf(dir.string()));
        if (!out.back()) continue;
        std::error_code ec;
        fs::directory_iterator it(dir, ec), end;
        std::vector<fs::path> themes;
        for (; !ec && it != end && themes.size() < maxThemeFolders; it.increment(ec)) themes.push_back(it->path());
        // Listing order is the file system's: sorted, the same folders give the same stamps.
        std::sort(themes.begin(), themes.end());
        for (const fs::path& theme : themes) {
            // Unreadable stamps keep their places here too. A readable search path with two
            // entries gives 1 + 2 * 3 = 7 stamps.
            out.push_back(files::stampOf(theme.string()));
            out.push_back(files::stampOf((theme / "index.theme").string()));
            out.push_back(files::stampOf((theme / "icon-theme.cache").string()));
        }
    }
    return out;
}

// Skips the chosen theme, as the chain already holds it: with Adwaita chosen and breeze installed,
// the answer is breeze.
std::string fallbackTheme(const Environment& e, const std::string& chosen) {
    const std::vector<fs::path> paths = searchPaths(e);
    for (const char* standard : standardThemes)
        if (standard != chosen && installed(paths, standard)) return standard;
    return "hicolor";
}

}  // namespace icon_theme
