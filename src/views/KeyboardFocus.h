#pragma once
// The keyboard's way through the launcher beside the search field: Tab and
// Shift+Tab between the search field, the star, the sort button and the grid
// (in an open folder between its items and its name); in the grid the arrows,
// Home, End, Page Up and Page Down move a focus ring over the tiles (where it
// goes is the store's word: moveRing), Return or Space presses the tile, the
// Menu key or Shift+F10 opens its menu; in the search field they open the
// application's commands. Keys it does not take go on to the store's own handling.
#include <functional>
#include <string>

class QKeyEvent;
class LauncherRootView;
class TileBase;

class KeyboardFocus {
public:
    explicit KeyboardFocus(LauncherRootView& root);
    // True when the key was taken.
    bool handleKey(const QKeyEvent& event);
    // Puts the keyboard where the focus state says (after a menu, a folder, a showing).
    void restore();
    // A new showing starts in the search field.
    void reset();
    // Tells assistive technology where the keyboard is now (after a menu closed).
    void sayWhere();
    // The store changed what the grid shows: keep the ring on a tile that is there.
    void followStore();
    // The tile the keyboard acts on now: under the ring, else the highlighted search result.
    TileBase* currentTile() const;
    // What a ring that cannot move does to be heard (a beep; tests count it).
    void setEdgeCue(std::function<void()> cue) { edgeCue_ = std::move(cue); }

private:
    void moveTo(int target);
    void ringTile(const std::string& key);
    void openMenu(TileBase* tile);
    // The key of the folder open in the store now, empty for none.
    std::string storeFolderKey() const;
    LauncherRootView& root_;
    std::string openFolderKey_;  // the folder open when the ring was last placed
    std::function<void()> edgeCue_;
};
