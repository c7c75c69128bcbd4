#pragma once
// One-time take-over of the predecessor's (Orvale's) settings and layout.
#include <filesystem>
#include <functional>
#include <optional>

class Defaults;

// openPredecessor opens the predecessor's settings domain (null when it
// cannot be opened); it is called only when the migration runs, so a damaged
// file of the predecessor is never read again once migrated.
// applicationSupport: nothing when the system cannot say; the layout copy is
// then skipped.
using PredecessorOpener = std::function<const Defaults*()>;
void migrateFromPredecessor(Defaults& own, const PredecessorOpener& openPredecessor,
                            const std::optional<std::filesystem::path>& applicationSupport);
