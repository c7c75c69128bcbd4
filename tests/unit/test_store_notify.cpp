// The store's change notification: every assignment to a published field is
// announced before it happens, with the animation transaction in force.
#include <gtest/gtest.h>

#include <functional>

#include "StoreTestHelpers.h"
#include "TestSupport.h"

using namespace testing_support;
using namespace store_test;

TEST(StoreNotify, EveryAssignmentIsAnnouncedAlsoOfAnEqualValue) {
    using Assign = std::function<void(LauncherStore&)>;
    const std::pair<StoreField, Assign> cases[] = {
        {StoreField::items, [](LauncherStore& s) { s.items = s.items(); }},
        {StoreField::apps, [](LauncherStore& s) { s.apps = s.apps(); }},
        {StoreField::hidden, [](LauncherStore& s) { s.hidden = s.hidden(); }},
        {StoreField::favorites, [](LauncherStore& s) { s.favorites = s.favorites(); }},
        {StoreField::favoritesOnly, [](LauncherStore& s) { s.favoritesOnly = s.favoritesOnly(); }},
        {StoreField::showFavoriteBadge, [](LauncherStore& s) { s.showFavoriteBadge = s.showFavoriteBadge(); }},
        {StoreField::sortOrder, [](LauncherStore& s) { s.sortOrder = s.sortOrder(); }},
        {StoreField::page, [](LauncherStore& s) { s.page = s.page(); }},
        {StoreField::query, [](LauncherStore& s) { s.query = s.query(); }},
        {StoreField::selection, [](LauncherStore& s) { s.selection = s.selection(); }},
        {StoreField::openFolderID, [](LauncherStore& s) { s.openFolderID = s.openFolderID(); }},
        {StoreField::dragging, [](LauncherStore& s) { s.dragging = s.dragging(); }},
        {StoreField::selected, [](LauncherStore& s) { s.selected = s.selected(); }},
        {StoreField::dragGroup, [](LauncherStore& s) { s.dragGroup = s.dragGroup(); }},
        {StoreField::mergeTarget, [](LauncherStore& s) { s.mergeTarget = s.mergeTarget(); }},
        {StoreField::gapHover, [](LauncherStore& s) { s.gapHover = s.gapHover(); }},
        {StoreField::visible, [](LauncherStore& s) { s.visible = s.visible(); }},
        {StoreField::focusTick, [](LauncherStore& s) { s.focusTick = s.focusTick(); }},
        {StoreField::metrics, [](LauncherStore& s) { s.metrics = s.metrics(); }},
    };
    for (const auto& [field, assign] : cases) {
        SCOPED_TRACE(static_cast<int>(field));
        StoreFixture f;
        LauncherStore& store = f.make();
        AnnouncementCounter announced(store);
        assign(store);
        EXPECT_EQ(announced[field], 1);
    }
}

TEST(StoreNotify, ObserversAreToldBeforeTheValueChanges) {
    StoreFixture f;
    LauncherStore& store = f.make();
    std::vector<int> seenA, seenB;
    int a = store.addObserver([&](StoreField, const std::optional<Animation>&) { seenA.push_back(store.page()); });
    store.addObserver([&](StoreField, const std::optional<Animation>&) { seenB.push_back(store.page()); });

    store.page = 4;
    store.page = 7;
    EXPECT_EQ(seenA, (std::vector<int>{0, 4}));
    EXPECT_EQ(seenB, seenA);

    store.removeObserver(a);
    store.page = 9;
    EXPECT_EQ(seenA.size(), 2u);
    EXPECT_EQ(seenB, (std::vector<int>{0, 4, 7}));
}

TEST(StoreNotify, ObserverSeesTheTransactionInForceAndNestingRestoresIt) {
    StoreFixture f;
    LauncherStore& store = f.make();
    std::vector<std::optional<Animation>> seen;
    store.addObserver([&](StoreField, const std::optional<Animation>& t) { seen.push_back(t); });
    const Animation fade = Animation::easeOut(0.18);

    store.withAnimation(fade, [&] {
        store.page = 1;
        store.withAnimation(pageFlipAnimation, [&] { store.page = 2; });
        store.page = 3;
        store.withAnimation(std::nullopt, [&] { store.page = 4; });
        store.page = 5;
    });
    store.page = 6;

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
    AnnouncementCounter announced(store);

    // An unchanged reload assigns nothing, so nothing is drawn again for it;
    // a new application is assigned to the table and the arrangement once each.
    store.reload();
    EXPECT_EQ(announced.total(), 0);
    makeBundle(root, "B");
    store.reload();
    EXPECT_EQ(announced[StoreField::apps], 1);
    EXPECT_EQ(announced[StoreField::items], 1);
    EXPECT_EQ(announced.total(), 2);

    // Trimming announces once per removed gap.
    auto items = store.items();
    for (int i = 0; i < 3; ++i) items.push_back(LaunchItem::gap(Uuid::random()));
    store.items = items;
    announced.reset();
    store.trimTrailingGaps();
    EXPECT_EQ(announced[StoreField::items], 3);
    EXPECT_EQ(store.items().size(), 2u);

    // An empty multi-selection is not reassigned.
    announced.reset();
    store.clearSelection();
    EXPECT_EQ(announced.total(), 0);
    store.selected = {"app:x"};
    announced.reset();
    store.clearSelection();
    EXPECT_EQ(announced[StoreField::selected], 1);
}
