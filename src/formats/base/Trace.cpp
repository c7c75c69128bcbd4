/*
 * Prints timestamped lines through the console when the environment asks for them, and otherwise
 * does no more than test a flag.
 */
#include "formats/base/Trace.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "formats/base/Console.h"

namespace trace {

bool enabled() {
    // Decided once, at the first call; a value starting with 0, even "01", means off.
    static const bool on = [] {
        const char* v = std::getenv("TILORA_TRACE");
        return v && *v && *v != '0';
    }();
    return on;
}

void mark(const char* what) {
    if (!enabled()) return;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    char ms[64];
    std::snprintf(ms, sizeof ms, "%.1f", static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6);
    console::writeLine(std::string("trace ") + ms + " " + what);
}

}  // namespace trace
