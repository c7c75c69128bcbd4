#pragma once
// Whether the toolkit will find a display, asked of the display servers
// before the application object exists (whose failure to connect aborts).
#include <string>

#include "app/CommandLine.h"

// Empty when the toolkit will find a screen for the platforms the options
// or the environment choose; otherwise why not, in one line for the user.
// platform, when given, gets the platform the toolkit will use ("wayland",
// "xcb", "offscreen"...; empty when none answers or the system decides).
std::string missingDisplay(const command_line::Options& options, std::string* platform = nullptr);
