/*
 * Walks the arguments once, left to right, and sorts each into an option of ours, an option of the
 * toolkit or an error, so a start can be judged without loading Qt. The first error ends the walk
 * and stays in the result as text for the caller. The string pointers in the result point into
 * argv, so argv must outlive it.
 */
#include "app/CommandLine.h"

#include <set>

namespace command_line {

const char* const usage =
    "Usage: tilora [--background]\n"
    "       tilora --render-png FILE [--screen-size WxH]\n"
    "       tilora --help | --version\n"
    "\n"
    "A full-screen launcher of the installed applications. Summon it with Alt+Space,\n"
    "the hot corner chosen in its tray menu, the tray icon, or by running tilora again.\n"
    "\n"
    "Options:\n"
    "  --background          start hidden (as at login); summon it later\n"
    "  --render-png FILE     draw the launcher into a PNG file without a screen, then exit\n"
    "  --screen-size WxH     the screen size of that picture (default 1440x900)\n"
    "  --help                show this text and exit\n"
    "  --version             show the version and exit\n"
    "\n"
    "Only one Tilora runs per user: starting it again asks the running one to show\n"
    "the launcher, and the second start exits at once.\n"
    "\n"
    "Files:\n"
    "  layout     $XDG_DATA_HOME/Tilora/layout.json (default ~/.local/share)\n"
    "  settings   $XDG_CONFIG_HOME/com.corvanta.Tilora.plist (default ~/.config)\n"
    "  read once from the predecessor: $XDG_DATA_HOME/Orvale/layout.json,\n"
    "             $XDG_CONFIG_HOME/com.corvanta.Orvale.plist\n";

Options parse(int argc, char** argv) {
    // Each of these takes the following word as its value. Without the table, "-style fusion"
    // would be refused as an unknown option.
    static const std::set<std::string> qtWithValue{"-platform", "-platformpluginpath", "-platformtheme", "-plugin",
                                                   "-display", "-style", "-stylesheet", "-session", "-name",
                                                   "-title", "-visual", "-geometry", "-qwindowgeometry",
                                                   "-qwindowtitle", "-qwindowicon"};
    static const std::set<std::string> qtFlags{"-reverse", "-widgetcount", "-nograb", "-dograb", "-sync"};
    Options o;
    for (int i = 1; i < argc && o.error.empty(); ++i) {
        const std::string arg = argv[i];
        // Advancing i here keeps the value from being read as an option itself, whatever it looks
        // like. As the last word, "--render-png" has nothing after it and gives "option
        // --render-png needs a value".
        auto value = [&](const char*& into) {
            if (i + 1 < argc) into = argv[++i];
            else o.error = "option " + arg + " needs a value";
        };
        // The order of the tests matters: -platform and -display are also in qtWithValue, but are
        // caught earlier so that their values are kept for the display probe. A repeated option
        // overwrites the earlier value.
        if (arg == "--help" || arg == "-h") o.help = true;
        else if (arg == "--version") o.version = true;
        else if (arg == "--background") continue;
        else if (arg == "--render-png") value(o.pictureFile);
        else if (arg == "--screen-size") value(o.screenSize);
        else if (arg == "-platform") value(o.platform);
        else if (arg == "-display") value(o.display);
        else if (qtWithValue.count(arg)) {
            // The value is consumed and dropped, yet a missing one is still an error.
            const char* ignored = nullptr;
            value(ignored);
        } else if (qtFlags.count(arg) || arg.rfind("-style=", 0) == 0 || arg.rfind("-qmljsdebugger=", 0) == 0)
            continue;
        else if (!arg.empty() && arg[0] == '-') o.error = "unknown option " + arg;
        else o.error = "unexpected argument " + arg;
    }
    return o;
}

}  // namespace command_line
