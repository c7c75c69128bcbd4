#pragma once
// The status menu on a tray icon, and the menus drawn from the menu model
// (the main menu bar too).
#include <QIcon>
#include <QObject>
#include <QKeySequence>
#include <functional>
#include <memory>

#include "app/Menus.h"

class QMenu;
class QMenuBar;
class QSystemTrayIcon;
class LauncherStore;
class LauncherWindowController;

namespace statusmenu {
// Fills menu with the model's items, submenus included; choosing an item
// calls perform with a copy of it.
void fill(QMenu& menu, const menus::Menu& model, const std::function<void(const menus::MenuItem&)>& perform);
// Empties menu, deleting its submenus and their items too.
void clear(QMenu& menu);
// A new menu of the status menu's commands, built from their current states
// (the launcher's own way to them by keyboard).
QMenu* commandsMenu(menus::MenuCommands& commands);
// Command as Ctrl (Command on macOS), option as Alt.
QKeySequence keySequence(const menus::KeyEquivalent& key);
// The tray's icon: the grid symbol, white in a dark outline, drawn here.
QIcon trayIcon();
// The windows' icon (task bars show it): the installed "tilora" icon of the
// icon theme by name, else the tray's.
QIcon applicationIcon();
}  // namespace statusmenu

// The tray icon with the grid symbol; its menu is rebuilt from the model
// every time it is about to open. Without a tray on the desktop there is no
// icon, and nothing else changes.
class StatusMenu : public QObject {
    Q_OBJECT
public:
    explicit StatusMenu(menus::MenuCommands& commands, QObject* parent = nullptr);
    ~StatusMenu() override;

    QMenu* menu() const { return menu_.get(); }
    QSystemTrayIcon* trayIcon() const { return tray_; }
    // Replaces the menu's items with a fresh build.
    void rebuild();

private:
    menus::MenuCommands& commands_;
    std::unique_ptr<QMenu> menu_;
    QSystemTrayIcon* tray_ = nullptr;
#ifdef Q_OS_MACOS
    std::unique_ptr<QMenu> dockMenu_;  // the Dock icon's menu, from the same model
#endif
};

// The main menu as a menu bar (the application, edit and window menus; on
// macOS the system shows it while the application is active). Hiding and
// quitting go to the host, the about item shows the version line, the window
// menu and the edit commands go to the launcher's controller.
std::unique_ptr<QMenuBar> mainMenuBar(menus::MenuHost& host, std::function<LauncherWindowController*()> controller,
                                      std::string versionLine);
