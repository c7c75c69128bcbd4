#pragma once
// What starting a desktop entry runs, worked out from the entry: its Exec
// command line with the program made absolute, wrapped in the user's
// terminal when the entry asks for one, the folder to run it in and what the
// desktop's startup feedback needs. The workspace only starts the result.
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/Workspace.h"

namespace desktop_launch {

// The program the entry at entryPath starts (its action actionID's, when
// one is given), or an error text that says what is wrong. An action starts
// as the entry does: its own Exec, with the entry's field codes, working
// folder, terminal and startup fields.
std::variant<ProgramStart, std::string> programFor(const std::string& entryPath, const std::string& actionID = {});

// An action of an entry as its tile's menu offers it: the name in the
// user's language and the icon (a theme name or a file; empty: none).
struct ActionChoice {
    std::string id, name, icon;
    bool operator==(const ActionChoice&) const = default;
};
// The actions of the entry at entryPath that can be started: those with a
// name and an Exec. None when the file cannot be read.
std::vector<ActionChoice> actionsOf(const std::string& entryPath);

// The terminal a Terminal=true entry runs in, and the arguments before the
// command: xdg-terminal-exec, else x-terminal-emulator, else the first
// known terminal found. find looks a program up on PATH.
using Finder = std::function<std::optional<std::string>(const std::string& name)>;
std::optional<std::vector<std::string>> terminalPrefix(const Finder& find);

}  // namespace desktop_launch
