#pragma once
// The command line, read the same way by the program and by its quick front
// (which hands a second start to the running launcher before any toolkit is loaded).
#include <string>

#include "app/InstanceHandoff.h"

namespace command_line {

// The text of --help, in the user's language.
std::string usage();

struct Options {
    bool help = false;
    bool version = false;
    bool toggle = false;  // a second start hides a shown launcher instead of showing it again
    const char* pictureFile = nullptr;
    const char* screenSize = nullptr;
    const char* platform = nullptr;  // Qt's own -platform
    const char* display = nullptr;   // Qt's own -display
    std::string error;
};

// Ours, and the toolkit's own options (which a session manager may pass back).
Options parse(int argc, char** argv);

// A start that shows the launcher, and so may be handed to a running one:
// no error, no help, version or picture.
inline bool showsTheLauncher(const Options& o) { return o.error.empty() && !o.help && !o.version && !o.pictureFile; }
// What such a start asks of a running launcher.
inline handoff::Ask askOf(const Options& o) { return o.toggle ? handoff::Ask::toggle : handoff::Ask::show; }

}  // namespace command_line
