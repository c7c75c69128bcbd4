/*
 * Finds per-user folders from environment variables or, where those give nothing usable, from the
 * home folder. An unset, empty or relative variable counts as absent, so every path returned is
 * absolute. The folders themselves are not created or checked for existence.
 */
#include "formats/base/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace fs = std::filesystem;

namespace {
std::optional<fs::path> absoluteEnv(const char* name) {
    const char* v = std::getenv(name);
    if (v && *v && v[0] == '/') return fs::path(v);
    return std::nullopt;
}
}  // namespace

namespace paths {

std::optional<fs::path> homeDirectory() {
    if (auto home = absoluteEnv("HOME")) return home;
    // Reached when HOME is unusable, with the real user id; getpwuid gives null for a user without
    // an entry.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') return fs::path(pw->pw_dir);
    return std::nullopt;
}

std::optional<fs::path> applicationSupportDirectory() {
#ifdef __APPLE__
    if (auto home = homeDirectory()) return *home / "Library" / "Application Support";
    return std::nullopt;
#else
    if (auto xdg = absoluteEnv("XDG_DATA_HOME")) return xdg;
    if (auto home = homeDirectory()) return *home / ".local" / "share";
    return std::nullopt;
#endif
}

std::optional<fs::path> configDirectory() {
    if (auto xdg = absoluteEnv("XDG_CONFIG_HOME")) return xdg;
    if (auto home = homeDirectory()) return *home / ".config";
    return std::nullopt;
}

}  // namespace paths
