#include "app/AppDelegate.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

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
    refusalNotice_.reset();
    shortcutOffer_.reset();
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
    // Switching to another application hides the launcher (once the report
    // has stood a moment: the showing's life tells a stale one).
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive && controller_) controller_->applicationDeactivated();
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
        QPointer<AppDelegate> self = this;
        store_->scheduler().after(0.3, [self] {
            if (!self || !self->hotKey_) return;
            self->hotKey_->retryIfRefused();
            if (self->hotKey_->holdsTheKey() && self->refusalNotice_) self->refusalNotice_->keyHeld();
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
    Scheduler& scheduler = store_->scheduler();
    connect(controller_->window(), &LauncherWindow::framePainted, this,
            [&scheduler, setUpOnce] { scheduler.post(setUpOnce); }, Qt::SingleShotConnection);
    scheduler.after(1.0, setUpOnce);
}

void AppDelegate::setUpSummoning() {
    QPointer<AppDelegate> delegate = this;
    refusalNotice_ = std::make_unique<RefusalNotice>(
        defaults_, log_, [delegate] { return delegate && delegate->controller_ && delegate->store_->visible(); },
        platform_.shortcutAdvice);
    // Alt+Space offered in the desktop's own keyboard settings, where the loader knows them.
    shortcutOffer_ = std::make_unique<ShortcutOffer>(
        defaults_, platform_.makeDesktopShortcut ? platform_.makeDesktopShortcut() : nullptr);
    shortcutOffer_->reviewGiven();
    refusalNotice_->offerDesktopShortcut(shortcutOffer_.get(), [delegate] {
        if (delegate) delegate->acceptShortcutOffer();
    });
    if (shortcutOffer_->given() && shortcutOffer_->desktop())
        shortcutOffer_->desktop()->deliverPresses([delegate] {
            if (delegate && delegate->controller_) delegate->controller_->toggle();
        });
    // Told after the launcher went: a notice over the search field would hide what is typed.
    store_->addObserver([delegate](StoreField field, const std::optional<Animation>&) {
        if (field != StoreField::visible || !delegate) return;
        delegate->store_->scheduler().post([delegate] {
            if (delegate && delegate->refusalNotice_ && !delegate->store_->visible())
                delegate->refusalNotice_->launcherHidden();
        });
    });
    hotKey_ = std::make_unique<HotKey>(
        HotKey::spaceKey, HotKey::optionModifier,
        [delegate] {
            if (delegate && delegate->controller_) delegate->controller_->toggle();
        },
        store_->scheduler(), log_, platform_.makeHotKeyService,
        [delegate](const HotKey::Refusal& refusal) {
            if (delegate && delegate->refusalNotice_) delegate->refusalNotice_->refused(refusal);
        });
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

void AppDelegate::acceptShortcutOffer() {
    if (!shortcutOffer_) return;
    const ShortcutOffer::Outcome outcome = shortcutOffer_->accept();
    log_.notify(outcome.summary, outcome.body);
    if (outcome.changed) shortcutGiven();
}

void AppDelegate::shortcutGiven() {
    QPointer<AppDelegate> delegate = this;
    if (shortcutOffer_ && shortcutOffer_->desktop())
        shortcutOffer_->desktop()->deliverPresses([delegate] {
            if (delegate && delegate->controller_) delegate->controller_->toggle();
        });
    // The window manager lets go of the key once it has read its changed settings.
    store_->scheduler().after(0.5, [delegate] {
        if (delegate && delegate->hotKey_) delegate->hotKey_->retryIfRefused();
    });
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
    menuCommands_->hotKeyHeld = [delegate] { return delegate && delegate->hotKey_ && delegate->hotKey_->holdsTheKey(); };
    menuCommands_->shortcutOffer = shortcutOffer_.get();
    menuCommands_->shortcutGiven = [delegate] {
        if (delegate) delegate->shortcutGiven();
    };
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
    // The same commands from the launcher by keyboard (the Menu key in the search field).
    if (controller_)
        controller_->window()->rootView()->environment().commandsMenu = [delegate]() -> QMenu* {
            return delegate && delegate->menuCommands_ ? statusmenu::commandsMenu(*delegate->menuCommands_) : new QMenu;
        };
}

void AppDelegate::applicationShouldHandleReopen(const QByteArray& activationToken) {
    if (!controller_) return;
    controller_->show();
    // The start that asked carries the desktop's permission to take the focus.
    if (!activationToken.isEmpty()) platform_.windowHints->activateWith(*controller_->window(), activationToken);
}

void AppDelegate::applicationShouldToggle(const QByteArray& activationToken) {
    if (!controller_) return;
    if (controller_->window()->isVisible() && store_->visible())
        controller_->hide();
    else
        applicationShouldHandleReopen(activationToken);
}

bool AppDelegate::launchedInBackground() const {
    // Login items on this system are started with the argument too.
    return arguments_.contains(QStringLiteral("--background"));
}
