// The store's change notification: every assignment to a published field is
// announced before it happens, with the animation transaction in force.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "StoreSeed.h"
#include "StoreTestHelpers.h"
#include "TestSupport.h"

using namespace testing_support;
using namespace store_test;

// Built on a bare announcer rather than a store, so the log holds nothing but the two callbacks
// and their order can be compared whole.
TEST(StoreNotify, EveryAssignmentIsAnnouncedAlsoOfAnEqualValueBeforeItsDidSet) {
    ChangeAnnouncer announcer;
    std::vector<std::string> log;
    announcer.addObserver([&](StoreField field, const std::optional<Animation>&) {
        log.push_back("announce " + std::to_string(static_cast<int>(field)));
    });
    // didSet is handed the replaced value. Assigning 1 over 1 logs "didSet 1", and assigning 2
    // over that 1 logs "didSet 1" again, so both rounds of the expected log read alike.
    Published<int> value(announcer, StoreField::page, 1, [&](const int& old) {
        log.push_back("didSet " + std::to_string(old));
    });
    value = 1;
    value = 2;
    EXPECT_EQ(value.get(), 2);
    const std::string page = std::to_string(static_cast<int>(StoreField::page));
    EXPECT_EQ(log, (std::vector<std::string>{"announce " + page, "didSet 1", "announce " + page, "didSet 1"}));
}

TEST(StoreNotify, ObserversAreToldBeforeTheValueChanges) {
    StoreFixture f;
    LauncherStore& store = f.make();
    std::vector<std::string> seenA, seenB;
    // The observer reads the store during the announcement and so gets the outgoing text: setting
    // "a" records "", setting "b" records "a". The returned number is kept because removal needs
    // it.
    int a = store.addObserver([&](StoreField field, const std::optional<Animation>&) {
        if (field == StoreField::query) seenA.push_back(store.query());
    });
    store.addObserver([&](StoreField field, const std::optional<Animation>&) {
        if (field == StoreField::query) seenB.push_back(store.query());
    });

    store.setQuery("a");
    store.setQuery("b");
    EXPECT_EQ(seenA, (std::vector<std::string>{"", "a"}));
    EXPECT_EQ(seenB, seenA);

    store.removeObserver(a);
    // With the first observer gone, this change reaches the second one alone, which records the
    // outgoing "b".
    store.setQuery("c");
    EXPECT_EQ(seenA.size(), 2u);
    EXPECT_EQ(seenB, (std::vector<std::string>{"", "a", "b"}));
}

TEST(StoreNotify, ObserverSeesTheTransactionInForceAndNestingRestoresIt) {
    StoreFixture f;
    LauncherStore& store = f.make();
    std::vector<std::optional<Animation>> seen;
    // A query change can assign other fields too, such as the highlight, so the filter keeps one
    // entry per setQuery.
    store.addObserver([&](StoreField field, const std::optional<Animation>& t) {
        if (field == StoreField::query) seen.push_back(t);
    });
    const Animation fade = Animation::easeOut(0.18);

    store.withAnimation(fade, [&] {
        store.setQuery("1");
        store.withAnimation(pageFlipAnimation, [&] { store.setQuery("2"); });
        store.setQuery("3");
        // An inner nullopt is a transaction of its own: it switches the outer fade off for "4",
        // and "5" gets the fade back.
        store.withAnimation(std::nullopt, [&] { store.setQuery("4"); });
        store.setQuery("5");
    });
    store.setQuery("6");

    const std::vector<std::optional<Animation>> expected = {fade, pageFlipAnimation, fade, std::nullopt, fade,
                                                            std::nullopt};
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(store.transaction().has_value());
}

TEST(StoreNotify, OperationsAnnounceWhatTheyAssign) {
    StoreFixture f;
    const fs::path root = f.dir / "Applications";
    makeBundle(root, "A");
    f.roots = {{root.string(), 2}};
    LauncherStore& store = f.make();
    store.reload();
    // Attached after the first reload, so the assignments that filled the store are not counted.
    AnnouncementCounter announced(store);

    // An unchanged reload assigns nothing, so nothing is drawn again for it;
    // a new application is assigned to the table and the arrangement once each.
    store.reload();
    EXPECT_EQ(announced.total(), 0);
    makeBundle(root, "B");
    store.reload();
    EXPECT_EQ(announced[StoreField::apps], 1);
    EXPECT_EQ(announced[StoreField::items], 1);
    // One for the table and one for the arrangement make up the total, so no other field was
    // assigned along the way.
    EXPECT_EQ(announced.total(), 2);

    // Trimming announces once per removed gap.
    auto items = store.items();
    // Two applications and three gaps make five items; trimming takes the gaps off one by one and
    // leaves two.
    for (int i = 0; i < 3; ++i) items.push_back(LaunchItem::gap(Uuid::random()));
    store_seed::items(store, items);
    announced.reset();
    store.trimTrailingGaps();
    EXPECT_EQ(announced[StoreField::items], 3);
    EXPECT_EQ(store.items().size(), 2u);

    // An empty multi-selection is not reassigned.
    announced.reset();
    store.clearSelection();
    EXPECT_EQ(announced.total(), 0);
    store_seed::selected(store, std::set<std::string>{"app:x"});
    // Seeding the selection may announce as well, so the count starts again before the call under
    // test.
    announced.reset();
    store.clearSelection();
    EXPECT_EQ(announced[StoreField::selected], 1);
}
