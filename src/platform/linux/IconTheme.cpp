#include "platform/linux/IconTheme.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace icon_theme {
namespace {
std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) return std::nullopt;
    return std::string(v);
}

std::vector<std::string> splitColons(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, ':'))
        if (!part.empty() && part.front() == '/') out.push_back(part);
    return out;
}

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
    if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) > 64 * 1024) return std::nullopt;
    std::ifstream in(file);
    std::string line;
    std::optional<std::string> found;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos || trim(line.substr(0, eq)) != key) continue;
        const std::string value = trim(line.substr(eq + 1));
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
}  // namespace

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
    if (e.dataHome && e.dataHome->front() == '/')
        out.push_back(fs::path(*e.dataHome) / "icons");
    else if (e.home)
        out.push_back(*e.home / ".local/share/icons");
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
    for (const fs::path& dir : configs)
        for (const char* gtk : {"gtk-3.0", "gtk-4.0"})
            if (auto name = settingIn(dir / gtk / "settings.ini", "gtk-icon-theme-name")) return name;
    if (e.home)
        if (auto name = settingIn(*e.home / ".gtkrc-2.0", "gtk-icon-theme-name")) return name;
    return std::nullopt;
}

std::string chooseTheme(const Environment& e, const std::optional<std::string>& desktopTheme,
                        const std::optional<std::string>& xsettingsTheme) {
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
        out.push_back(files::stampOf(dir.string()));
        if (!out.back()) continue;
        std::error_code ec;
        fs::directory_iterator it(dir, ec), end;
        std::vector<fs::path> themes;
        for (; !ec && it != end && themes.size() < maxThemeFolders; it.increment(ec)) themes.push_back(it->path());
        // Listing order is the file system's: sorted, the same folders give the same stamps.
        std::sort(themes.begin(), themes.end());
        for (const fs::path& theme : themes) {
            out.push_back(files::stampOf(theme.string()));
            out.push_back(files::stampOf((theme / "index.theme").string()));
            out.push_back(files::stampOf((theme / "icon-theme.cache").string()));
        }
    }
    return out;
}

std::string fallbackTheme(const Environment& e, const std::string& chosen) {
    const std::vector<fs::path> paths = searchPaths(e);
    for (const char* standard : standardThemes)
        if (standard != chosen && installed(paths, standard)) return standard;
    return "hicolor";
}

}  // namespace icon_theme
