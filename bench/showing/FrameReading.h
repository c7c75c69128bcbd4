#pragma once
// What the screenshots of one showing say: when the picture first showed and
// when it settled. Plain data; the probe fills it from the screen.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace showing {

// One screenshot of the watched area, taken on a damage report.
struct Frame {
    double ms = 0;            // since the trigger
    std::uint64_t hash = 0;   // of the watched area's pixels
    std::uint64_t changed = 0;  // pixels of the watched area that differ from the reference
};

struct Reading {
    std::optional<std::size_t> first;    // the first frame showing the picture
    std::optional<std::size_t> settled;  // the first frame of the final, unchanging stretch
};

// A frame shows the picture once at least `share` of the pixels that differ
// from the reference in the last frame differ in it too: a faint first frame
// of a fade counts, a half-drawn or nearly empty one does not. The picture
// settled at the first frame from which on every frame equals the last one.
inline Reading readFrames(const std::vector<Frame>& frames, double share = 0.5) {
    Reading r;
    if (frames.empty() || frames.back().changed == 0) return r;  // nothing was drawn
    const Frame& last = frames.back();
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (frames[i].changed > 0 && static_cast<double>(frames[i].changed) >= share * static_cast<double>(last.changed)) {
            r.first = i;
            break;
        }
    std::size_t s = frames.size() - 1;
    while (s > 0 && frames[s - 1].hash == last.hash) --s;
    r.settled = s;
    return r;
}

}  // namespace showing
