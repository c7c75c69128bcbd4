#pragma once
// The animation curves of the store's changes: ease-out with a duration, or
// a spring with response, damping fraction and blend duration.

struct Animation {
    enum class Kind { easeOut, spring };
    Kind kind = Kind::easeOut;
    double duration = 0;         // ease-out
    double response = 0;         // spring
    double dampingFraction = 0;  // spring
    double blendDuration = 0;    // spring

    static Animation easeOut(double duration) { return {Kind::easeOut, duration, 0, 0, 0}; }
    static Animation spring(double response, double dampingFraction, double blendDuration = 0) {
        return {Kind::spring, 0, response, dampingFraction, blendDuration};
    }
    bool operator==(const Animation&) const = default;
};

// The one curve of every page change.
inline const Animation pageFlipAnimation = Animation::spring(0.38, 0.9, 0);

// The named curves of the store's animated changes.
namespace curves {
inline const Animation mergeHighlight = Animation::easeOut(0.15);
inline const Animation gapHighlight = Animation::easeOut(0.12);
inline const Animation reorderSpring = Animation::spring(0.3, 0.82, 0);
// Drops, opening, dissolving, gaps and favourites.
inline const Animation dropSpring = Animation::spring(0.3, 0.85, 0);
inline const Animation folderClose = Animation::easeOut(0.18);
inline const Animation selectionToggle = Animation::easeOut(0.12);
inline const Animation selectionClear = Animation::easeOut(0.15);
}  // namespace curves
