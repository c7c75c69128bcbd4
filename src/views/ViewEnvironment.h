#pragma once
// What every view shares: the store, the current geometry, the services, the
// keyboard's focus, and the one open menu.
#include <QMenu>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "store/LauncherStore.h"
#include "store/TileCommands.h"
#include "views/Layouter.h"
#include "views/ViewServices.h"

class DragController;

// Where the keyboard is: the search field (the default), the star, the sort
// button, the grid with one tile under the focus ring, or the open folder's name.
enum class KeyTarget { search, star, sort, grid, folderName };
struct KeyFocus {
    KeyTarget target = KeyTarget::search;
    std::string tileKey;  // the tile under the ring while target is grid
    bool ringsTile(const std::string& key) const { return target == KeyTarget::grid && tileKey == key; }
};

struct ViewEnvironment {
    ViewEnvironment(LauncherStore& s, ViewServices services)
        : store(s), animator(services.animator), icons(services.icons), workers(services.workers),
          layout(s.metrics(), QSizeF(1280, 800)) {}
    LauncherStore& store;
    Animator& animator;
    IconImages& icons;
    Workers& workers;
    Layouter layout;
    // Runs the drags that tiles start; lives as long as the root view.
    DragController* drags = nullptr;
    // The menu open now, if any: opening another closes it.
    QPointer<QMenu> openMenu;
    // Called as any menu of the launcher closes (the keyboard goes back to the search field).
    std::function<void()> menuClosed;
    // The application's own commands (those of the tray's menu) as a menu, for
    // the keyboard; none where the application gives none.
    std::function<QMenu*()> commandsMenu;
    KeyFocus keyFocus;

    // Builds a menu of tile commands and opens it at the pointer.
    void popUp(const std::vector<TileMenuEntry>& entries, const QPoint& screenPos, bool onFirstItem = false);
    // Opens menu with active highlighted (none: nothing, as for the pointer), so
    // that the keyboard and a screen reader start on an item.
    void popUp(QMenu* menu, const QPoint& screenPos, QAction* active = nullptr);
    // Opened by the keyboard: on its first item.
    void popUpOnFirstItem(QMenu* menu, const QPoint& screenPos);
};
