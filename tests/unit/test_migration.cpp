// One-time take-over of the predecessor's settings and layout file.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "model/Migration.h"

using namespace testing_support;

namespace {

// Runs migrateFromPredecessor on settings objects and folders that the tests fill themselves, then
// checks what reached this launcher's side. own is the destination, predecessor the source, and
// support the folder that holds both launchers' layout folders. The flag migratedFromOrvale,
// stored in own, links one run to the next: once it is set, a later run copies neither settings
// nor layout. Tests that migrate twice, or that reuse own, therefore depend on whether the flag is
// still there.
struct MigrationFixture : ::testing::Test {
    TempDir dir;
    MemoryDefaults own;
    MemoryDefaults predecessor;
    // Members are initialised in declaration order, so support has to stay after dir and before
    // the two layout paths built from it.
    fs::path support = dir / "support";
    fs::path oldLayout = support / "Orvale" / "layout.json";
    fs::path newLayout = support / "Tilora" / "layout.json";

    // A null result from the opener stands for a predecessor that has no settings at all, which
    // differs from one whose settings are empty.
    void migrate(bool withPredecessor = true) {
        migrateFromPredecessor(
            own, [&]() -> const Defaults* { return withPredecessor ? &predecessor : nullptr; }, support);
    }
};

TEST_F(MigrationFixture, CopiesThePredecessorsSettingsInTheirOwnTypesButNotOwnValues) {
    predecessor.values = {
        {"sortOrder", std::string("genre")},
        {"favoritesOnly", true},
        {"hotCorner", std::string("topLeft")},
        {"showInDock", std::string("NO")},  // carried as it is; its reader decides
        {"showFavoriteBadge", false},       // not taken over
        {"somethingElse", std::int64_t{3}},
    };
    own.values = {{"sortOrder", std::string("name")}};

    migrate();

    // The whole map is compared, so a key carried over by mistake, such as showFavoriteBadge or
    // somethingElse, fails just as a missing one does.
    EXPECT_EQ(own.values, (std::map<std::string, DefaultsValue>{
                              {"sortOrder", std::string("name")},  // set in this launcher: wins
                              {"favoritesOnly", true},
                              {"hotCorner", std::string("topLeft")},
                              {"showInDock", std::string("NO")},
                              {"migratedFromOrvale", true},
                          }));
}

TEST_F(MigrationFixture, LayoutIsCopiedByteForByteWhenThisLauncherHasNone) {
    // The byte order mark in the middle and the text after the JSON would not survive parsing and
    // writing out again, so only a plain copy matches.
    const std::string bytes = "{ \"items\" : [], \"hidden\" : [] }\n\xEF\xBB\xBF odd bytes kept";
    writeFile(oldLayout, bytes);
    // The folder must be absent first, so that the migration has to create it along with the file.
    ASSERT_FALSE(fs::exists(support / "Tilora"));

    migrate();

    EXPECT_EQ(readFile(newLayout), bytes);
    EXPECT_EQ(readFile(oldLayout), bytes) << "the predecessor's file is left in place";
}

TEST_F(MigrationFixture, AnExistingLayoutIsNeverReplaced) {
    writeFile(oldLayout, "old");
    writeFile(newLayout, "mine");
    migrate();
    EXPECT_EQ(readFile(newLayout), "mine");
    EXPECT_EQ(own.values.at("migratedFromOrvale"), DefaultsValue(true));
}

TEST_F(MigrationFixture, WithNothingToTakeOverOnlyTheFlagIsSet) {
    for (bool withPredecessor : {true, false}) {
        SCOPED_TRACE(withPredecessor ? "empty predecessor" : "no predecessor domain");
        // Without this reset the flag from the first pass would stop the second one, and its write
        // count would stay at 0 instead of 1.
        own.values.clear();
        own.writes = 0;
        migrate(withPredecessor);
        EXPECT_EQ(own.values, (std::map<std::string, DefaultsValue>{{"migratedFromOrvale", true}}));
        EXPECT_EQ(own.writes, 1);
        EXPECT_FALSE(fs::exists(support / "Tilora"));
    }
}

TEST_F(MigrationFixture, NoPredecessorDomainStillCopiesTheLayout) {
    writeFile(oldLayout, "layout");
    migrate(false);
    EXPECT_EQ(readFile(newLayout), "layout");
}

TEST_F(MigrationFixture, RunsOnlyOnceEvenIfPredecessorDataAppearsLater) {
    migrate();
    ASSERT_EQ(own.values.at("migratedFromOrvale"), DefaultsValue(true));

    predecessor.values = {{"sortOrder", std::string("genre")}, {"showInDock", false}};
    writeFile(oldLayout, "late");
    // Cleared after the first run has written its flag, so 0 below means the second run wrote
    // nothing, not even the flag again.
    own.writes = 0;
    migrate();

    EXPECT_EQ(own.writes, 0);
    EXPECT_FALSE(own.values.contains("sortOrder"));
    EXPECT_FALSE(fs::exists(newLayout));
}

TEST_F(MigrationFixture, DeletingTheLayoutAfterTheFlagDoesNotBringTheOldOneBack) {
    writeFile(oldLayout, "old");
    migrate();
    ASSERT_TRUE(fs::exists(newLayout));
    fs::remove(newLayout);
    migrate();
    EXPECT_FALSE(fs::exists(newLayout));
}

TEST_F(MigrationFixture, AFailedCopyOrMissingSupportFolderStillSetsTheFlag) {
    writeFile(oldLayout, "old");
    // A plain file with the folder's name makes the copy impossible. The flag is set all the same,
    // so a failed copy is not tried again at the next start.
    writeFile(support / "Tilora", "a file where the folder should be");
    migrate();
    EXPECT_EQ(own.values.at("migratedFromOrvale"), DefaultsValue(true));

    MemoryDefaults fresh;
    predecessor.values = {{"favoritesOnly", true}};
    // A new settings object is needed because own already carries the flag. Without a support
    // folder the layout is skipped, but the settings are still taken over.
    migrateFromPredecessor(fresh, [&] { return &predecessor; }, std::nullopt);
    EXPECT_EQ(fresh.values, (std::map<std::string, DefaultsValue>{{"favoritesOnly", true}, {"migratedFromOrvale", true}}));
}

TEST_F(MigrationFixture, AFlagStoredInAnotherFormStillCounts) {
    // The flag is read as a plain Boolean.
    own.values = {{"migratedFromOrvale", std::int64_t{1}}};
    predecessor.values = {{"sortOrder", std::string("genre")}};
    migrate();
    EXPECT_FALSE(own.values.contains("sortOrder"));
}

}  // namespace

TEST_F(MigrationFixture, ThePredecessorsSettingsAreOpenedOnlyWhileMigrating) {
    int opened = 0;
    auto opener = [&]() -> const Defaults* {
        ++opened;
        return &predecessor;
    };
    migrateFromPredecessor(own, opener, support);
    EXPECT_EQ(opened, 1);
    // Once migrated, a damaged file of the predecessor is never read again.
    migrateFromPredecessor(own, opener, support);
    EXPECT_EQ(opened, 1);
}
