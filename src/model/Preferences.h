#pragma once
// The settings keys, each with its read form and default.
#include <string>

#include "model/LaunchItem.h"
#include "platform/DockSystem.h"

class Defaults;

namespace prefs {
inline const std::string showInDock = "showInDock";
inline const std::string hotCorner = "hotCorner";
inline const std::string favoritesOnly = "favoritesOnly";
inline const std::string showFavoriteBadge = "showFavoriteBadge";
inline const std::string sortOrder = "sortOrder";
inline const std::string migratedFromOrvale = "migratedFromOrvale";
// The reason of the last refusal of Alt+Space the user was told of; empty
// once the key was Tilora's again.
inline const std::string shortcutRefusalTold = "shortcutRefusalTold";
// The answer to the offer of Alt+Space in the desktop's settings: "given"
// (a yes, written), "declined", or "usersOwn" (the desktop started Tilora
// on a key already); empty or missing while never asked.
inline const std::string shortcutOfferAnswer = "shortcutOfferAnswer";

inline const std::string ownDomain = "com.corvanta.Tilora";
inline const std::string predecessorDomain = "com.corvanta.Orvale";
inline const std::string& dockDomain = dockPreferencesDomain;

// Read as an object: only a stored Boolean counts; anything else is true.
bool readShowInDock(const Defaults& d);
bool readShowFavoriteBadge(const Defaults& d);
// Read as a plain Boolean: absent is false.
bool readFavoritesOnly(const Defaults& d);
bool readMigratedFromOrvale(const Defaults& d);
// A raw value of the order, exactly; anything else is custom.
SortOrder readSortOrder(const Defaults& d);
// A ScreenCorner raw value ("off", "topLeft", "topRight", "bottomLeft",
// "bottomRight"), exactly; anything else is "off".
std::string readHotCorner(const Defaults& d);

// The Dock's settings, read only.
std::string readDockOrientation(const Defaults& dock);  // "left", "right" or "bottom"
long long readDockCorner(const Defaults& dock, const std::string& key);  // "wvous-tl-corner"...; absent 0

void writeSortOrder(Defaults& d, SortOrder order);
void writeHotCorner(Defaults& d, const std::string& corner);
}  // namespace prefs
