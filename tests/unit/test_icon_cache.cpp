// The icon cache: one provider request per path until a prune drops it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/IconCache.h"

namespace {

// Logs the paths it is asked for, in order, so a test can tell a cache hit (no new entry) from a
// fetch. The returned function points back at this struct, which must therefore outlive the cache.
// It makes a new image per call, so equal pointers prove that the cache kept the first one.
struct CountingProvider {
    std::vector<std::string> requests;
    IconCache::Provider provider() {
        return [this](const std::string& path) {
            requests.push_back(path);
            return std::make_shared<IconFileImage>(path);
        };
    }
};

TEST(IconCache, AsksTheProviderOncePerPathAndHandsOutTheSameImage) {
    CountingProvider p;
    IconCache cache(p.provider());
    auto first = cache.icon("/Apps/A.app");
    auto again = cache.icon("/Apps/A.app");  // e.g. a page tile and a folder preview
    auto other = cache.icon("/Apps/B.app");
    EXPECT_EQ(p.requests, (std::vector<std::string>{"/Apps/A.app", "/Apps/B.app"}));
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    auto file = std::dynamic_pointer_cast<const IconFileImage>(other);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->file, "/Apps/B.app");
}

TEST(IconCache, PruneDropsEntriesAndAPrunedPathIsFetchedAgain) {
    CountingProvider p;
    IconCache cache(p.provider());
    cache.icon("/Apps/Kept.app");
    auto removed = cache.icon("/Apps/Removed.app");
    // The predicate says what stays: true keeps an entry, false drops it.
    cache.prune([](const std::string& path) { return path == "/Apps/Kept.app"; });
    EXPECT_EQ(cache.size(), 1u);

    cache.icon("/Apps/Kept.app");
    auto reinstalled = cache.icon("/Apps/Removed.app");
    EXPECT_EQ(p.requests,
              (std::vector<std::string>{"/Apps/Kept.app", "/Apps/Removed.app", "/Apps/Removed.app"}));
    // The old image is still held by `removed`, so its address cannot be reused and the pointer
    // comparison is reliable.
    EXPECT_NE(reinstalled, removed);
}

TEST(IconCache, AlwaysYieldsAnImageEvenWithoutOne) {
    int calls = 0;
    IconCache cache([&](const std::string&) {
        ++calls;
        return std::shared_ptr<const IconImage>();
    });
    EXPECT_NE(cache.icon("/gone.app"), nullptr);
    EXPECT_NE(cache.icon("/gone.app"), nullptr);
    EXPECT_EQ(calls, 1) << "the stand-in image is cached like any other";

    // A null provider must not be called; icon() still has to yield an image.
    IconCache noProvider(nullptr);
    EXPECT_NE(noProvider.icon("/x.app"), nullptr);
}

}  // namespace
