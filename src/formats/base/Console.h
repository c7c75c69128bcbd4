#pragma once
// Standard error: the one place the program writes its lines to it (the
// system log's copy, timing marks, debug lines, command-line errors).
#include <string_view>

namespace console {

// The line and a newline on standard error, written whole.
void writeLine(std::string_view line);
// A debug line, written only while TILORA_DEBUG is set.
void debugLine(std::string_view line);

}  // namespace console
