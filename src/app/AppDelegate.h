#pragma once
// The application's delegate: owns the store and the window controller and
// wires them together when launching has finished.
#include <QObject>
#include <QMenuBar>
#include <QStringList>
#include <memory>

#include "store/LauncherStore.h"
#include "summoning/HotCorner.h"
#include "summoning/HotKey.h"
#include "summoning/RefusalNotice.h"
#include "summoning/ShortcutOffer.h"
#include "window/LauncherWindowController.h"
#include "app/StatusMenu.h"
#include "app/QtMenuHost.h"

struct Platform;

class AppDelegate : public QObject {
    Q_OBJECT
public:
    // `platform`: the system's backends, which outlive the delegate.
    AppDelegate(StoreEnvironment environment, ViewServices services, Platform& platform, QStringList arguments);
    ~AppDelegate() override;

    // Loads the layout, reloads the catalogue, creates the window controller,
    // observes deactivation and screen changes, and shows the launcher unless
    // started in the background.
    void applicationDidFinishLaunching();
    // The user opened the running application again (a second start).
    // A second start asked to show the launcher, with its activation token (or none).
    void applicationShouldHandleReopen(const QByteArray& activationToken = {});
    // A second start with --toggle: hides a shown launcher, else shows it as a reopen does.
    void applicationShouldToggle(const QByteArray& activationToken = {});
    bool launchedInBackground() const;

    LauncherStore& store() { return *store_; }
    LauncherWindowController* controller() const { return controller_.get(); }
    // The hot-corner watcher, once launching has finished: the status menu sets
    // its corner and calls start().
    HotCornerWatcher* hotCorner() const { return hotCorner_.get(); }
    StatusMenu* statusItem() const { return statusItem_.get(); }

private:
    // The hot key, the hot corner and the status item.
    void setUpSummoning();
    // The yes to the offer of Alt+Space in the desktop's settings, from the notice.
    void acceptShortcutOffer();
    // After a yes that changed the desktop's settings: the key is asked for
    // again (it may be free now), and presses the desktop hands over toggle.
    void shortcutGiven();
    std::unique_ptr<LauncherStore> store_;
    std::unique_ptr<LauncherWindowController> controller_;
    SystemLog& log_;
    std::unique_ptr<ShortcutOffer> shortcutOffer_;  // Alt+Space in the desktop's settings, on a yes
    std::unique_ptr<RefusalNotice> refusalNotice_;  // tells the user once when the key is not ours
    std::unique_ptr<HotKey> hotKey_;  // Option+Space (Alt+Space here) toggles the launcher
    Defaults& defaults_;
    std::unique_ptr<PointerScreens> pointerScreens_;
    std::unique_ptr<HotCornerWatcher> hotCorner_;  // the chosen screen corner toggles the launcher
    // The status item and the commands of its menu.
    Workspace& workspace_;
    std::unique_ptr<LoginItem> loginItem_;
    std::unique_ptr<Defaults> dockSettings_;  // read anew for every menu
    std::unique_ptr<QtMenuHost> menuHost_;
    std::unique_ptr<menus::MenuCommands> menuCommands_;
    std::unique_ptr<StatusMenu> statusItem_;
    std::unique_ptr<QMenuBar> mainMenuBar_;  // macOS only
    void buildMainMenu();
    void setUpStatusItem();
    QStringList arguments_;
    Platform& platform_;
    ViewServices services_;
};
