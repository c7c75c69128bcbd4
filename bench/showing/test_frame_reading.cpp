// The probe's reading of a showing's screenshots: which frame first shows the
// picture, and where the final unchanging stretch begins.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "FrameReading.h"

using showing::Frame;

namespace {

struct Case {
    const char* what;
    std::vector<Frame> frames;  // ms, hash, changed pixels
    // Both are indexes into frames, not times; nullopt means that no frame shows a picture.
    std::optional<std::size_t> first, settled;
};

TEST(FrameReading, FirstFrameAndSettled) {
    // In the fade, 600 of the last frame's 1000 pixels counts as the picture but 120 does not, so
    // first is 2; frames 4 and 5 share hash 5, so settled is 4.
    const Case cases[] = {
        {"a fade: the faint frame with half the pixels counts, the nearly empty one does not",
         {{10, 1, 0}, {20, 2, 120}, {30, 3, 600}, {40, 4, 950}, {50, 5, 1000}, {60, 5, 1000}}, 2, 4},
        {"a stale picture flashes at the map: settled is where the last stretch begins",
         {{10, 9, 1000}, {20, 2, 0}, {30, 3, 500}, {40, 9, 1000}}, 0, 3},
        {"one frame", {{8, 7, 2000}}, 0, 0},
        {"frames that only repeat the reference: nothing was drawn", {{10, 1, 0}, {20, 1, 0}}, std::nullopt, std::nullopt},
        {"the last frame is not the fullest: the share is of the last one",
         {{10, 1, 300}, {20, 2, 800}, {30, 3, 400}}, 0, 2},
    };
    for (const Case& c : cases) {
        const showing::Reading r = showing::readFrames(c.frames);
        // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and what tells
        // which one failed.
        EXPECT_EQ(r.first, c.first) << c.what;
        EXPECT_EQ(r.settled, c.settled) << c.what;
    }
    // With no frames there is no last one to take a share of.
    EXPECT_FALSE(showing::readFrames({}).first);
}

}  // namespace
