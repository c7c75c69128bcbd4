/*
 * Prints timestamped marks while tracing is on; the environment is read once, at the first call.
 */
#include "platform/Trace.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace trace {

bool enabled() {
    static const bool on = [] {
        const char* v = std::getenv("TILORA_TRACE");
        // Unset, empty or starting with 0 means off.
        return v && *v && *v != '0';
    }();
    return on;
}

void mark(const char* what) {
    if (!enabled()) return;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    std::fprintf(stderr, "trace %.1f %s\n", static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6, what);
}

}  // namespace trace
