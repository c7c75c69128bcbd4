#pragma once
// Runs a program with its arguments as a list (no shell), waits for it a
// bounded time and keeps a bounded part of its standard output.
#include "platform/DesktopShortcut.h"

CommandResult runCommand(const std::vector<std::string>& arguments);
