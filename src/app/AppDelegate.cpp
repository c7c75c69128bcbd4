#include "app/AppDelegate.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "app/MainMenuKeys.h"
#include "app/PlatformLoader.h"
#include "model/Preferences.h"
#include "formats/base/Paths.h"
#include "formats/base/Trace.h"

AppDelegate::AppDelegate(StoreEnvironment environment, ViewServices services, Platform& platform, QStringList arguments)
    : store_(std::make_unique<LauncherStore>(std::move(environment))),
      log_(environment.log),
      defaults_(environment.defaults),
      workspace_(environment.workspace),
      arguments_(std::move(arguments)),
      platform_(platform),
      services_(services) {}

AppDelegate::~AppDelegate() {
    mainMenuBar_.reset();
    // The status menu's commands reach the controller and the watcher.
    statusItem_.reset();
    menuCommands_.reset();
    // The hot corner's action reaches the controller too.
    hotCorner_.reset();
    // Releases the shortcut before the controller its action reaches goes.
    hotKey_.reset();
    // The controller refers to the store: it goes first (writing a save still held for the first frame).
    controller_.reset();
}

void AppDelegate::applicationDidFinishLaunching() {
    menuHost_ = std::make_unique<QtMenuHost>(*store_, [this] { return controller_.get(); });
    buildMainMenu();
    trace::mark("launched");
    store_->load();
    trace::mark("loaded");
    // The applications are listed on a worker thread while the window is made.
    store_->scanAhead();
    // The grid measured for the screen it will most likely be shown on: the
    // views are laid out once, and the first page's icons are started at the
    // size the first frame draws them.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        store_->measureFor(screen->geometry().width(), screen->geometry().height());
    // In the foreground a showing follows at once: the window is made for it,
    // and the reload below stands for that showing's.
    controller_ = std::make_unique<LauncherWindowController>(
        *store_, services_, platform_.window(), launchedInBackground() ? ShowingPlan::warm() : ShowingPlan::coldStart());
    controller_->keyEquivalents = mainMenuKeys(*controller_);
    trace::mark("window made");
    store_->reload();
    trace::mark("reloaded");
    // Switching to another application hides the launcher. X11 reports the
    // application inactive a moment after its window lost the focus, so the
    // report of a hide can arrive just after the next show: only a state
    // that is still inactive a little later, with no showing since, counts.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive || !controller_) return;
        QPointer<AppDelegate> self = this;
        const std::uint64_t shows = controller_->showCount();
        store_->scheduler().after(0.15, [self, shows] {
            // A showing since the report makes it stale: that showing activates the application.
            if (self && self->controller_ && self->controller_->showCount() == shows &&
                QGuiApplication::applicationState() != Qt::ApplicationActive)
                self->controller_->hide();
        });
    });
    // So does any change of the screens: added, removed, resized or rearranged.
    auto screensChanged = [this] {
        if (controller_) controller_->hide();
    };
    auto watchScreen = [this, screensChanged](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, screensChanged);
    };
    for (QScreen* screen : QGuiApplication::screens()) watchScreen(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [screensChanged, watchScreen](QScreen* screen) {
        watchScreen(screen);
        screensChanged();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, screensChanged);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, screensChanged);

    // A shortcut refused at start (another program held it) is asked for
    // again at each showing: the user may have freed it since. After the
    // appearance's zoom (0.18 s): its round trips must not cost a frame.
    connect(controller_.get(), &LauncherWindowController::shown, this, [this] {
        QTimer::singleShot(300, this, [this] {
            if (hotKey_) hotKey_->retryIfRefused();
        });
    });

    if (launchedInBackground()) {
        setUpSummoning();
        return;
    }
    controller_->show();
    // The hot key, the hot corner and the status item ask the display server
    // for a few answers each: once the first frame is on its way, not before
    // it (or a moment later, should no frame come).
    QPointer<AppDelegate> self = this;
    auto setUpOnce = [self] {
        if (!self) return;
        if (!self->hotKey_) self->setUpSummoning();
    };
    connect(controller_->window(), &LauncherWindow::framePainted, this,
            [setUpOnce] { QTimer::singleShot(0, setUpOnce); }, Qt::SingleShotConnection);
    QTimer::singleShot(1000, this, setUpOnce);
}

void AppDelegate::setUpSummoning() {
    QPointer<AppDelegate> delegate = this;
    hotKey_ = std::make_unique<HotKey>(HotKey::spaceKey, HotKey::optionModifier, [delegate] {
        if (delegate && delegate->controller_) delegate->controller_->toggle();
    }, store_->scheduler(), log_, platform_.makeHotKeyService);
    // Where the pointer cannot be watched, no corner is, and no timer samples it in vain.
    if (platform_.makePointerScreens) {
        pointerScreens_ = platform_.makePointerScreens();
        hotCorner_ = std::make_unique<HotCornerWatcher>(store_->scheduler(), defaults_, *pointerScreens_, [delegate] {
            if (delegate && delegate->controller_) delegate->controller_->toggle();
        });
    }
    setUpStatusItem();
    trace::mark("summoning set up");
}

void AppDelegate::buildMainMenu() {
#ifdef Q_OS_MACOS
    mainMenuBar_ = mainMenuBar(*menuHost_, [this] { return controller_.get(); },
                               menus::versionLine(menus::builtVersion(), menus::builtNumber()));
#else
    // Linux desktops show no application menu bar: the main menu is the
    // launcher's key equivalents (Ctrl+W, Ctrl+H, Ctrl+Q and the edit keys),
    // routed by the window controller.
#endif
}

void AppDelegate::setUpStatusItem() {
    loginItem_ = platform_.makeLoginItem(log_);
    menuCommands_ = std::make_unique<menus::MenuCommands>(menus::MenuCommands::Environment{
        *store_, defaults_, workspace_, *loginItem_, *menuHost_,
        [this]() -> const Defaults* {
            // The Dock's own settings; a damaged file counts as a domain that cannot be opened.
            dockSettings_.reset();
            auto config = paths::configDirectory();
            if (!config) return nullptr;
            auto dock = std::make_unique<PlistFileDefaults>(PlistFileDefaults::fileForDomain(*config, prefs::dockDomain),
                                                            false, nullptr);
            if (dock->openStatus() == PlistFileDefaults::OpenStatus::undecodable) return nullptr;
            dockSettings_ = std::move(dock);
            return dockSettings_.get();
        },
        menus::builtVersion(), menus::builtNumber(),
#ifdef Q_OS_MACOS
        true,
#else
        false,  // Linux desktops have no Dock
#endif
    });
    QPointer<AppDelegate> delegate = this;
    menuCommands_->hotCornerUnavailable = !platform_.makePointerScreens;
    menuCommands_->hotCornerChosen = [delegate](std::string raw) {
        if (!delegate || !delegate->hotCorner_) return;
        if (auto corner = screen_corner::fromRawValue(raw)) {
            delegate->hotCorner_->corner = *corner;
            delegate->hotCorner_->start();
        }
    };
#ifdef Q_OS_MACOS
    menuHost_->applyDockIcon(menuCommands_->dockIconShown());
#endif
    statusItem_ = std::make_unique<StatusMenu>(*menuCommands_);
}

void AppDelegate::applicationShouldHandleReopen(const QByteArray& activationToken) {
    if (!controller_) return;
    controller_->show();
    // The start that asked carries the desktop's permission to take the focus.
    if (!activationToken.isEmpty()) platform_.windowHints->activateWith(*controller_->window(), activationToken);
}

bool AppDelegate::launchedInBackground() const {
    // Login items on this system are started with the argument too.
    return arguments_.contains(QStringLiteral("--background"));
}
