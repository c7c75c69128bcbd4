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

// The program the entry at entryPath starts, or an error text that names
// what is missing.
std::variant<ProgramStart, std::string> programFor(const std::string& entryPath);

// The terminal a Terminal=true entry runs in, and the arguments before the
// command: xdg-terminal-exec, else x-terminal-emulator, else the first
// known terminal found. find looks a program up on PATH.
using Finder = std::function<std::optional<std::string>(const std::string& name)>;
std::optional<std::vector<std::string>> terminalPrefix(const Finder& find);

}  // namespace desktop_launch
