#pragma once
// Moments of a showing on standard error, for finding where time goes:
// TILORA_TRACE=1 prints "trace <ms of the monotonic clock> <what>" lines.
namespace trace {

bool enabled();
void mark(const char* what);

}  // namespace trace
