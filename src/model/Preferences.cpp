/*
 * Reads settings so that callers get a usable value whatever is stored: missing or unsuitable
 * entries turn into defaults here. The writers store values in the form the readers expect.
 */
#include "model/Preferences.h"

#include "platform/Defaults.h"

namespace prefs {

namespace {
bool objectAsBool(const Defaults& d, const std::string& key, bool fallback) {
    auto v = d.object(key);
    if (!v) return fallback;
    // A stored number or string holds no bool, so it gives the fallback as a missing key does.
    if (auto b = std::get_if<bool>(&*v)) return *b;
    return fallback;
}
}  // namespace

bool readShowInDock(const Defaults& d) { return objectAsBool(d, showInDock, true); }
bool readShowFavoriteBadge(const Defaults& d) { return objectAsBool(d, showFavoriteBadge, true); }
bool readFavoritesOnly(const Defaults& d) { return d.boolForKey(favoritesOnly); }
bool readMigratedFromOrvale(const Defaults& d) { return d.boolForKey(migratedFromOrvale); }

SortOrder readSortOrder(const Defaults& d) { return sortOrderFromStored(d.stringForKey(sortOrder).value_or("")); }

std::string readHotCorner(const Defaults& d) {
    auto s = d.stringForKey(hotCorner);
    // The comparison is exact, so "TopLeft" reads as "off".
    for (const char* raw : {"off", "topLeft", "topRight", "bottomLeft", "bottomRight"})
        if (s && *s == raw) return raw;
    return "off";
}

std::string readDockOrientation(const Defaults& dock) {
    auto s = dock.stringForKey("orientation");
    if (s && (*s == "left" || *s == "right" || *s == "bottom")) return *s;
    return "bottom";
}

long long readDockCorner(const Defaults& dock, const std::string& key) { return dock.integerForKey(key); }

void writeSortOrder(Defaults& d, SortOrder order) { d.setObject(sortOrder, std::string(storedString(order))); }
// Stored unchecked; an unknown corner is turned into "off" by readHotCorner on the next read.
void writeHotCorner(Defaults& d, const std::string& corner) { d.setObject(hotCorner, corner); }

}  // namespace prefs
