// The `tilora` command: a small program without the toolkit. A second start
// only has to ask the running launcher to show itself, and loading the toolkit's
// libraries alone takes longer than the whole request; so this asks first, and
// starts the launcher itself (libexec/tilora/tilora beside this bin folder) only
// when none answered, or for anything else the command line asks for.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/CommandLine.h"
#include "app/InstanceHandoff.h"
#include "formats/base/Console.h"
#include "formats/base/Text.h"
#include "formats/base/Trace.h"
#include "formats/base/Translations.h"

namespace {

// The folder this program was started from.
std::string ownFolder(const char* argv0) {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string self = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string(argv0 ? argv0 : "");
    const std::size_t slash = self.rfind('/');
    return slash == std::string::npos ? std::string(".") : self.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
    trace::mark("front");
    const command_line::Options options = command_line::parse(argc, argv);
    if (command_line::showsTheLauncher(options)) {
        if (handoff::askRunning(handoff::socketPath(handoff::defaultSocketName()), command_line::askOf(options),
                                      handoff::activationTokenOfThisStart(), 1000))
            return 0;
        setenv(handoff::frontAskedVariable, "1", 1);
    }
    const std::string program = ownFolder(argv[0]) + "/../libexec/tilora/tilora";
    execv(program.c_str(), argv);
    const int failure = errno;
    // The tables are where the launcher would have looked.
    translations::useUsersTable(translations::localeDirFor(program));
    console::writeLine("tilora: " +
                       text::filledIn(text::localized("%1 を起動できません: %2"), program, std::strerror(failure)));
    return 1;
}
