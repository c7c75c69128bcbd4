#include "app/Composition.h"

#include <syslog.h>

#include <QTimer>

#include "app/AppDelegate.h"
#include "app/SingleInstance.h"
#include "model/IconCache.h"
#include "model/Migration.h"
#include "model/Preferences.h"
#include "platform/Defaults.h"
#include "formats/base/Files.h"
#include "formats/base/Paths.h"
#include "formats/base/Trace.h"
#include "platform/Workspace.h"
#include "app/PlatformLoader.h"
#include "platform/qt/QtScheduler.h"
#include "platform/qt/TerminationSignals.h"
#include "views/Animator.h"
#include "views/DarkAppearance.h"
#include "views/icons/IconImages.h"

Composition::Composition(int& argc, char** argv, bool forPicture, const std::string& activationToken) {
    openlog("Tilora", LOG_PID, LOG_USER);

    const auto home = paths::homeDirectory();
    const auto configDir = paths::configDirectory();
    const auto appSupport = paths::applicationSupportDirectory();

    // Settings: one file per domain; without a config folder they live in memory only.
    if (configDir)
        defaults_ = std::make_unique<PlistFileDefaults>(
            PlistFileDefaults::fileForDomain(*configDir, prefs::ownDomain), true, &log_);
    else
        defaults_ = std::make_unique<MemoryDefaults>();
    // The predecessor's settings are read only while the migration runs.
    std::unique_ptr<PlistFileDefaults> predecessor;
    migrateFromPredecessor(
        *defaults_,
        [&]() -> const Defaults* {
            if (!configDir) return nullptr;
            predecessor = std::make_unique<PlistFileDefaults>(
                PlistFileDefaults::fileForDomain(*configDir, prefs::predecessorDomain), false, &log_);
            if (predecessor->openStatus() == PlistFileDefaults::OpenStatus::undecodable) {
                log_.log("Tilora: 以前の設定ファイルを読めませんでした: " + predecessor->file().string());
                return nullptr;
            }
            return predecessor.get();
        },
        appSupport);
    predecessor.reset();

    trace::mark("toolkit");
    app_ = std::make_unique<QApplication>(argc, argv);
    trace::mark("toolkit ready");
    app_->setApplicationName(QStringLiteral("Tilora"));
    app_->setDesktopFileName(QStringLiteral("tilora"));  // the installed tilora.desktop, on X11 and Wayland
    app_->setQuitOnLastWindowClosed(false);
    applyDarkAppearance(*app_);

    if (!forPicture) {
        // A logout, a closed terminal or Ctrl+C end the launcher as its quit
        // command does: what is held is saved and the socket goes.
        endSignals_ = std::make_unique<TerminationSignals>([] { QCoreApplication::quit(); });
        instance_ = std::make_unique<SingleInstance>();
        if (!instance_->listen()) {
            // Another start won the race: it shows itself when asked.
            const auto ask = app_->arguments().contains(QStringLiteral("--toggle")) ? handoff::Ask::toggle : handoff::Ask::show;
            if (instance_->askRunning(ask, 1000, QByteArray::fromStdString(activationToken))) {
                handedOver_ = true;
                return;
            }
            log_.log("Tilora: 起動中の確認ができません: " + instance_->error());
        }
    }
    std::optional<std::filesystem::path> layoutFile;
    if (appSupport && home)
        layoutFile = *appSupport / "Tilora" / "layout.json";
    else
        log_.log("Tilora: ホームフォルダが分からないため、並びを読み込まず保存もしません");
    // Saves cut short by a crash or a power cut leave their temporary copies;
    // only the one running instance may clear them (a picture run does not).
    if (instance_) {
        if (layoutFile) files::removeStaleTemporaries(*layoutFile);
        if (configDir) files::removeStaleTemporaries(PlistFileDefaults::fileForDomain(*configDir, prefs::ownDomain));
    }

    // Which system runs is decided here, once: every backend is made for it.
    platform_ = platform_loader::load(workers_);
    // Failures the user must hear of are told in the desktop's notifications too.
    if (!forPicture) {
        notifier_ = platform_loader::makeNotifier(platform_->system);
        if (notifier_) log_.setNotifier(notifier_.get());
    }
    workspace_ = platform_loader::makeWorkspace(platform_->system, log_);
    icons_ = std::make_unique<IconCache>(
        [workspace = workspace_.get()](const std::string& path) { return workspace->iconForFile(path); });
    iconImages_ = std::make_unique<IconImages>(*icons_, drawingWorkers_);
    animator_ = std::make_unique<Animator>();
    scheduler_ = std::make_unique<QtScheduler>();
    std::optional<std::string> homeText;
    if (home) homeText = home->string();
    delegate_ = std::make_unique<AppDelegate>(StoreEnvironment{*scheduler_, workers_, *defaults_, *workspace_, log_, *icons_,
                                                               layoutFile, defaultScanRoots(homeText)},
                                              views(), *platform_, app_->arguments());
}

Composition::~Composition() = default;

ViewServices Composition::views() { return ViewServices{*animator_, *iconImages_, workers_}; }

int Composition::run() {
    QObject::connect(instance_.get(), &SingleInstance::showRequested, delegate_.get(),
                     [delegate = delegate_.get()](const QByteArray& token) { delegate->applicationShouldHandleReopen(token); });
    QObject::connect(instance_.get(), &SingleInstance::toggleRequested, delegate_.get(),
                     [delegate = delegate_.get()](const QByteArray& token) { delegate->applicationShouldToggle(token); });
    QTimer::singleShot(0, delegate_.get(), [delegate = delegate_.get()] { delegate->applicationDidFinishLaunching(); });
    trace::mark("event loop");
    return app_->exec();
}
