// Process entry: parses the command line; a second start asks the running
// launcher to show itself and exits; otherwise checks the display and composes
// the program, then either renders a picture of the launcher (--render-png) or
// runs as the one launcher of this user.
#include <QByteArray>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "app/Composition.h"
#include "app/DisplayProbe.h"
#include "app/HeadlessPicture.h"
#include "app/InstanceHandoff.h"
#include "formats/base/Console.h"
#include "platform/SystemLog.h"
#include "formats/base/Text.h"
#include "formats/base/Trace.h"
#include "formats/base/Translations.h"
#include "app/PlatformLoader.h"

#ifndef TILORA_VERSION
#define TILORA_VERSION "?"
#endif

using command_line::Options;

namespace {
// The user's language's table, from the share/locale folder of this launcher's
// prefix: plain files, so the command line's texts have it before any toolkit starts.
void useTranslations(const char* argv0) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) self = std::filesystem::absolute(argv0, ec);
    const std::string problem = translations::useUsersTable(translations::localeDirFor(self));
    if (!problem.empty()) SyslogLog().log("Tilora: 翻訳を読めませんでした: " + problem);
}
}  // namespace

int main(int argc, char** argv) {
    trace::mark("main");
    useTranslations(argv[0]);
    const Options options = command_line::parse(argc, argv);
    if (!options.error.empty()) {
        console::writeLine("tilora: " + text::filledIn(text::localized("%1 (tilora --help を参照)"), options.error));
        return 2;
    }
    if (options.help) {
        std::fputs(command_line::usage().c_str(), stdout);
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
        handoff::askRunning(handoff::socketPath(handoff::defaultSocketName()), command_line::askOf(options), token, 1000))
        return 0;

    // A picture needs no screen.
    const char* pictureFile = options.pictureFile;
    if (pictureFile && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !options.platform)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else if (!pictureFile) {
        std::string platform;
        const std::string missing = missingDisplay(options, &platform);
        if (!missing.empty()) {
            console::writeLine("tilora: " + missing);
            return 1;
        }
        // What must be chosen for the toolkit's platform before the toolkit starts.
        platform_loader::prepareToolkit(platform, options.platform != nullptr);
    }

    Composition program(argc, argv, pictureFile != nullptr, token);
    if (program.handedOver()) return 0;
    if (pictureFile)
        return writeLauncherPictureFile(program.delegate().store(), program.views(), pictureFile, options.screenSize);
    return program.run();
}
