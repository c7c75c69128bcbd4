#pragma once
// One-time take-over of the predecessor's (Orvale's) settings and layout.
#include <filesystem>
#include <optional>

class Defaults;

// predecessor: the predecessor's settings domain, or null when it cannot be
// opened. applicationSupport: nothing when the system cannot say; the layout
// copy is then skipped.
void migrateFromPredecessor(Defaults& own, const Defaults* predecessor,
                            const std::optional<std::filesystem::path>& applicationSupport);
