#pragma once
// The application's menus as plain data (titles, order, check marks,
// availability, key equivalents, submenus) and the commands behind them.
// The status menu is built anew from the current states each time it opens;
// the toolkit side only draws a Menu and reports which item was chosen.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/LoginItem.h"

class Defaults;
class LauncherStore;
class ShortcutOffer;
class Workspace;

namespace menus {

enum class Command {
    none,
    // main menu, through the focused widget or the application
    about,
    hideApplication,
    quit,
    undo,
    cut,
    copy,
    paste,
    selectAll,
    // the delegate's commands
    showLauncher,
    hideLauncher,
    reloadApps,
    unhideApps,
    resetLayout,
    chooseHotCorner,
    setUpShortcut,
    toggleFavoriteBadge,
    toggleDockIcon,
    toggleLoginItem,
    openOtherApp,
    openHomePage,
};

// A key with its modifiers. "command" is Command on macOS, Ctrl elsewhere.
struct KeyEquivalent {
    std::string key;  // one character, or empty for none
    bool command = false;
    bool option = false;
    bool operator==(const KeyEquivalent&) const = default;
};

struct MenuItem {
    bool separator = false;
    std::string title;
    Command action = Command::none;
    KeyEquivalent key;
    bool checked = false;
    // A toggle (on or off), or one choice of several: shown with its check mark's place.
    bool checkable = false;
    // An item with no action and no submenu is shown disabled.
    bool enabled = true;
    std::string represented;  // a corner's raw value, an other application's page
    std::vector<MenuItem> submenu;
    bool hasSubmenu = false;
};

struct Menu {
    std::string title;
    std::vector<MenuItem> items;
};

// The screen corners in menu order, with their raw values and labels.
struct CornerChoice {
    const char* raw;
    const char* label;
    const char* dockKey;  // the Dock's own setting for that corner; empty for "off"
};
const std::vector<CornerChoice>& corners();

// One of the maker's other applications.
struct OtherApp {
    std::string name;
    std::string page;  // path segment on the maker's site
    std::string description;
};
const std::vector<OtherApp>& otherApps();

// The maker's site, ending in "/".
inline const std::string siteRoot = "https://tilora.example/";
inline const std::string linkQuery = "/?utm_source=tilora&utm_medium=app";
std::string homePageAddress();
std::string otherAppAddress(const std::string& page);

// "バージョン 1.2 (34)", "?" for a missing value.
std::string versionLine(const std::optional<std::string>& version, const std::optional<std::string>& build);
// This build's version (the project's) and build number (its commit count, or
// its date where the sources are no repository); nothing when the build gave none.
std::optional<std::string> builtVersion();
std::optional<std::string> builtNumber();

// The title of a corner's item: its label, with the overlap note when the
// Dock has its own action there (a value above 1). No Dock settings: no note.
std::string cornerTitle(const CornerChoice& corner, const Defaults* dock);

// The menu bar: application menu, edit menu, window menu.
std::vector<Menu> mainMenu();
// The command a key with Command/Ctrl held stands for in the main menu.
Command mainMenuCommand(const std::string& key, bool command, bool option, bool shift);

// The confirmation before resetting the arrangement.
struct Alert {
    std::string message;
    std::string informative;
    std::vector<std::string> buttons;  // the first is the default
    enum class Kind { warning, question, information } kind = Kind::warning;
};
Alert resetAlert();
// The offer of Alt+Space in the desktop's settings; `holder` names what holds
// the key (empty: not known).
Alert shortcutAlert(const std::string& holder);

// What the commands need from the toolkit side.
class MenuHost {
public:
    virtual ~MenuHost() = default;
    virtual void showLauncher() = 0;
    virtual void hideLauncher() = 0;
    // Activates the application and runs the alert modally; returns the
    // index of the chosen button, or -1 when closed without a choice.
    virtual int runAlert(const Alert& alert) = 0;
    // Activates the application and shows an error modally.
    virtual void showError(const std::string& text) = 0;
    // Applies the Dock-icon state (the activation policy on macOS).
    virtual void applyDockIcon(bool shown) = 0;
    // The launcher is on screen and visible.
    virtual bool launcherFullyShown() const = 0;
    // Hides the application (after turning the Dock icon on while hidden).
    virtual void hideApplication() = 0;
    virtual void quit() = 0;
};

// The status and Dock menus' states and commands.
class MenuCommands {
public:
    struct Environment {
        LauncherStore& store;
        Defaults& defaults;           // the program's own settings
        Workspace& workspace;         // opens the web links
        LoginItem& loginItem;
        MenuHost& host;
        // The Dock's settings, read anew for every menu; nothing when unavailable.
        std::function<const Defaults*()> dockDefaults;
        std::optional<std::string> version;
        std::optional<std::string> build;
        // The system has a Dock: only then is its icon's item offered.
        bool hasDock = true;
    };
    explicit MenuCommands(Environment env);

    // Tells the hot-corner watcher of a newly chosen corner (its raw value).
    // Without one there is no watcher: no check marks, and choosing does nothing.
    std::function<void(std::string)> hotCornerChosen;
    // Where no corner can be watched (a Wayland session: a client never sees
    // the pointer outside its own windows): the corners are shown disabled,
    // with a line saying why.
    bool hotCornerUnavailable = false;
    // Whether Alt+Space (Option+Space) is Tilora's now: the first item shows
    // the key only then. Unset: no hot key, no key shown.
    std::function<bool()> hotKeyHeld;
    // The offer to give Alt+Space to Tilora in the desktop's settings: its
    // command beside the first item while the key is not Tilora's. Unset:
    // not offered. `shortcutGiven` runs after a yes that changed the settings.
    ShortcutOffer* shortcutOffer = nullptr;
    std::function<void()> shortcutGiven;

    Menu buildMenu(bool includeQuit) const;
    // Runs the command of a chosen item.
    void perform(const MenuItem& item);

    bool dockIconShown() const { return dockIconShown_; }
    const std::string& hotCorner() const { return corner_; }

private:
    Environment env_;
    bool dockIconShown_;  // read once, at entry
    std::string corner_;
};

}  // namespace menus
