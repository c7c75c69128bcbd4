// Process entry: a second start asks the running launcher to show itself and
// exits; otherwise migrate the predecessor's data, read the settings, then
// either render a picture of the launcher (--render-png) or run as the one
// launcher of this user.
#include <syslog.h>

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "app/DisplayProbe.h"
#include "app/HeadlessPicture.h"
#include "app/InstanceHandoff.h"
#include "app/SingleInstance.h"
#include "model/IconCache.h"
#include "model/Migration.h"
#include "model/Preferences.h"
#include "platform/Defaults.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/SystemLog.h"
#include "platform/Workers.h"
#include "platform/Workspace.h"
#include "platform/qt/QtScheduler.h"
#include "views/DarkAppearance.h"
#include "platform/Trace.h"

#ifndef TILORA_VERSION
#define TILORA_VERSION "?"
#endif

using command_line::Options;

int main(int argc, char** argv) {
    trace::mark("main");
    const Options options = command_line::parse(argc, argv);
    if (!options.error.empty()) {
        std::fprintf(stderr, "tilora: %s (see tilora --help)\n", options.error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(command_line::usage, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("Tilora %s\n", TILORA_VERSION);
        return 0;
    }

    // What the desktop gave this start to take the focus with, handed to a
    // running instance. Read before the toolkit starts: it takes the variable away.
    const std::string token = handoff::activationTokenOfThisStart();

    // A second start only asks the running launcher to show itself: before any
    // toolkit object, setting or display connection, so that it is quick and
    // works without a display. The front has asked already when it started this.
    const char* asked = std::getenv(handoff::frontAskedVariable);
    const bool frontAsked = asked && std::strcmp(asked, "1") == 0;
    unsetenv(handoff::frontAskedVariable);  // not for the applications it starts
    if (command_line::showsTheLauncher(options) && !frontAsked &&
        handoff::askRunningToShow(handoff::socketPath(handoff::defaultSocketName()), token, 1000))
        return 0;

    // A picture needs no screen.
    const char* pictureFile = options.pictureFile;
    if (pictureFile && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !options.platform)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else if (!pictureFile) {
        const std::string missing = missingDisplay(options);
        if (!missing.empty()) {
            std::fprintf(stderr, "tilora: %s\n", missing.c_str());
            return 1;
        }
    }

    openlog("Tilora", LOG_PID, LOG_USER);
    SyslogLog log;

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

    trace::mark("toolkit");
    QApplication app(argc, argv);
    trace::mark("toolkit ready");
    app.setApplicationName(QStringLiteral("Tilora"));
    app.setQuitOnLastWindowClosed(false);
    applyDarkAppearance(app);

    std::unique_ptr<SingleInstance> instance;
    if (!pictureFile) {
        instance = std::make_unique<SingleInstance>();
        if (!instance->listen()) {
            // Another start won the race: it shows itself when asked.
            if (instance->askRunningToShow(1000, QByteArray::fromStdString(token))) return 0;
            log.log("Tilora: 起動中の確認ができません: " + instance->error().toStdString());
        }
    }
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
    // Declared before the delegate: the store's jobs end before their workers do.
    ThreadWorkers workers;
    std::optional<std::string> homeText;
    if (home) homeText = home->string();
    AppDelegate delegate(StoreEnvironment{scheduler, workers, *defaults, workspace, log, IconCache::shared(), layoutFile,
                                          defaultScanRoots(homeText)},
                         app.arguments());

    if (pictureFile) {
        const char* sizeText = options.screenSize;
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
                     [&delegate](const QByteArray& token) { delegate.applicationShouldHandleReopen(token); });
    QTimer::singleShot(0, &delegate, [&delegate] { delegate.applicationDidFinishLaunching(); });
    trace::mark("event loop");
    return app.exec();
}
