#pragma once
// The desktop's own keyboard settings, where Alt+Space can be given to
// Tilora when its own registration is refused: what holds the key there,
// and the one change the user agreed to. Never changed without that yes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class DesktopShortcut {
public:
    virtual ~DesktopShortcut() = default;

    // What the desktop's settings bind to Alt+Space now, in words (a
    // program and its action); empty when nothing there, or not known.
    virtual std::string holder() = 0;
    // The desktop already starts Tilora on a key of its settings: a
    // shortcut the user set up, or the one given earlier.
    virtual bool startsTilora() = 0;

    struct Change {
        bool done = false;
        std::string changed;  // what was written, in words (localized)
        std::string undo;     // how the user takes it back (localized)
        std::string error;    // when not done: why (localized)
    };
    // Frees Alt+Space from the action holding it and binds it to
    // `tilora --toggle` (or to the press handed to deliverPresses).
    virtual Change giveAltSpace() = 0;

    // Where the desktop hands the press to the program rather than running
    // a command: called for each press of the key given. Elsewhere nothing.
    virtual void deliverPresses(std::function<void()> pressed) { (void)pressed; }
};

// A program and its arguments run without a shell: its exit status (-1 when
// it could not be run or took too long) and what it wrote to standard output.
struct CommandResult {
    int status = -1;
    std::string output;
};
using CommandRunner = std::function<CommandResult(const std::vector<std::string>& arguments)>;
