// Process entry: migrate the predecessor's data, read the settings, then
// either render a picture of the launcher (--render-png) or run as the one
// launcher of this user: a second start asks the running one to show itself.
#include <syslog.h>

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/AppDelegate.h"
#include "app/HeadlessPicture.h"
#include "app/SingleInstance.h"
#include "model/IconCache.h"
#include "model/Migration.h"
#include "model/Preferences.h"
#include "platform/Defaults.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/SystemLog.h"
#include "platform/Workspace.h"
#include "platform/qt/QtScheduler.h"
#include "views/DarkAppearance.h"

namespace {
const char* argumentAfter(int argc, char** argv, const char* name) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
    return nullptr;
}
}  // namespace

int main(int argc, char** argv) {
    openlog("Tilora", LOG_PID, LOG_USER);
    SyslogLog log;

    // A picture needs no screen.
    const char* pictureFile = argumentAfter(argc, argv, "--render-png");
    if (pictureFile && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    const auto home = paths::homeDirectory();
    const auto configDir = paths::configDirectory();
    const auto appSupport = paths::applicationSupportDirectory();

    // Settings: one file per domain; without a config folder they live in memory only.
    std::unique_ptr<Defaults> defaults;
    if (configDir)
        defaults = std::make_unique<PlistFileDefaults>(
            PlistFileDefaults::fileForDomain(*configDir, prefs::ownDomain), true, &log);
    else
        defaults = std::make_unique<MemoryDefaults>();
    // The predecessor's settings are read only while the migration runs.
    std::unique_ptr<PlistFileDefaults> predecessor;
    migrateFromPredecessor(
        *defaults,
        [&]() -> const Defaults* {
            if (!configDir) return nullptr;
            predecessor = std::make_unique<PlistFileDefaults>(
                PlistFileDefaults::fileForDomain(*configDir, prefs::predecessorDomain), false, &log);
            if (predecessor->openStatus() == PlistFileDefaults::OpenStatus::undecodable) {
                log.log("Tilora: 以前の設定ファイルを読めませんでした: " + predecessor->file().string());
                return nullptr;
            }
            return predecessor.get();
        },
        appSupport);
    predecessor.reset();

    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tilora"));
    app.setQuitOnLastWindowClosed(false);
    applyDarkAppearance(app);

    std::unique_ptr<SingleInstance> instance;
    if (!pictureFile) {
        instance = std::make_unique<SingleInstance>();
        if (instance->askRunningToShow()) return 0;
        if (!instance->listen()) {
            // Another start won the race: it shows itself when asked.
            if (instance->askRunningToShow()) return 0;
            log.log("Tilora: 起動中の確認ができません: " + instance->error().toStdString());
        }
    }
    // The Dock-icon setting has nothing to act on here: desktops without a Dock
    // show running windows in their own task bars.
    (void)prefs::readShowInDock(*defaults);

    std::optional<std::filesystem::path> layoutFile;
    if (appSupport && home)
        layoutFile = *appSupport / "Tilora" / "layout.json";
    else
        log.log("Tilora: ホームフォルダが分からないため、並びを読み込まず保存もしません");
    // Saves cut short by a crash or a power cut leave their temporary copies;
    // only the one running instance may clear them (a picture run does not).
    if (instance) {
        if (layoutFile) files::removeStaleTemporaries(*layoutFile);
        if (configDir) files::removeStaleTemporaries(PlistFileDefaults::fileForDomain(*configDir, prefs::ownDomain));
    }

    LinuxWorkspace workspace;
    IconCache::shared().setProvider([&workspace](const std::string& path) { return workspace.iconForFile(path); });
    QtScheduler scheduler;
    std::optional<std::string> homeText;
    if (home) homeText = home->string();
    AppDelegate delegate(StoreEnvironment{scheduler, *defaults, workspace, log, IconCache::shared(), layoutFile,
                                          defaultScanRoots(homeText)},
                         app.arguments());

    if (pictureFile) {
        const char* sizeText = argumentAfter(argc, argv, "--screen-size");
        const QSize size = parseScreenSize(QString::fromUtf8(sizeText ? sizeText : "1440x900"));
        delegate.store().load();
        delegate.store().reload();
        const QString error = renderLauncherPicture(delegate.store(), size, QString::fromLocal8Bit(pictureFile));
        if (!error.isEmpty()) {
            std::fprintf(stderr, "Tilora: 画像を書き出せませんでした: %s\n", error.toLocal8Bit().constData());
            return 1;
        }
        return 0;
    }

    QObject::connect(instance.get(), &SingleInstance::showRequested, &delegate,
                     [&delegate] { delegate.applicationShouldHandleReopen(); });
    QTimer::singleShot(0, &delegate, [&delegate] { delegate.applicationDidFinishLaunching(); });
    return app.exec();
}
