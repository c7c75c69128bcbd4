#pragma once
// What a click on a tile and the commands of its menu do. The views only
// call these; the decisions stay with the store.
#include <functional>
#include <string>
#include <vector>

#include "model/LaunchItem.h"
#include "formats/base/Text.h"

// The title of the command that shows an application in the file manager:
// the Finder on macOS, the desktop's file manager elsewhere.
#ifdef __APPLE__
inline constexpr const char* revealTitle = text::translatable("Finderで表示");
#else
inline constexpr const char* revealTitle = text::translatable("ファイルマネージャで表示");
#endif

class LauncherStore;

// Main and favourites tiles can be selected; the other contexts always open.
bool isSelectableContext(const TileContext& context);

// A click on an application or folder tile, with the modifier bits held at
// that moment (modifier::command, modifier::shift).
void clickTile(LauncherStore& store, const LaunchItem& item, const TileContext& context, unsigned modifiers);
// A click on a gap tile: like a click on empty space.
void clickGapTile(LauncherStore& store);

struct TileMenuEntry {
    std::string title;             // empty for a separator
    std::function<void()> action;  // empty for a separator
    std::string icon = {};         // a theme icon's name or an image file; empty: none
    bool isSeparator() const { return title.empty(); }
};

// The menu of an application or folder tile, built when it opens. A desktop
// entry's own actions follow "開く", set apart by a separator.
std::vector<TileMenuEntry> tileMenu(LauncherStore& store, const LaunchItem& item, const TileContext& context);
// The menu of a gap tile.
std::vector<TileMenuEntry> gapMenu(LauncherStore& store, const std::string& gapKey);
