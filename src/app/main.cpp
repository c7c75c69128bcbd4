// Process entry: migrate the predecessor's data, read the settings, load the
// layout, reload the catalogue, then run the event loop until terminated.
#include <syslog.h>

#include <QCoreApplication>
#include <QTimer>
#include <memory>

#include "model/Preferences.h"
#include "model/Migration.h"
#include "platform/Defaults.h"
#include "platform/Paths.h"
#include "platform/SystemLog.h"
#include "platform/Workspace.h"
#include "platform/qt/QtScheduler.h"
#include "store/LauncherStore.h"

int main(int argc, char** argv) {
    openlog("Tilora", LOG_PID, LOG_USER);
    SyslogLog log;

    const auto home = paths::homeDirectory();
    const auto configDir = paths::configDirectory();
    const auto appSupport = paths::applicationSupportDirectory();

    // Settings: one file per domain; without a config folder they live in memory only.
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<Defaults> predecessor;
    if (configDir) {
        defaults = std::make_unique<PlistFileDefaults>(
            PlistFileDefaults::fileForDomain(*configDir, prefs::ownDomain), true, &log);
        auto old = std::make_unique<PlistFileDefaults>(
            PlistFileDefaults::fileForDomain(*configDir, prefs::predecessorDomain), false, &log);
        if (old->openStatus() != PlistFileDefaults::OpenStatus::undecodable) predecessor = std::move(old);
    } else {
        defaults = std::make_unique<MemoryDefaults>();
    }
    migrateFromPredecessor(*defaults, predecessor.get(), appSupport);

    QCoreApplication app(argc, argv);
    // "--background" is accepted: with no launcher window yet, every start is a background start.

    std::optional<std::filesystem::path> layoutFile;
    if (appSupport && home)
        layoutFile = *appSupport / "Tilora" / "layout.json";
    else
        log.log("Tilora: ホームフォルダが分からないため、並びを読み込まず保存もしません");

    LinuxWorkspace workspace;
    IconCache::shared().setProvider([&workspace](const std::string& path) { return workspace.iconForFile(path); });
    QtScheduler scheduler;
    std::optional<std::string> homeText;
    if (home) homeText = home->string();
    LauncherStore store(StoreEnvironment{scheduler, *defaults, workspace, log, IconCache::shared(), layoutFile,
                                         defaultScanRoots(homeText)});

    QTimer::singleShot(0, &app, [&store] {
        store.load();
        store.reload();
    });
    return app.exec();
}
