// User defaults: the property-list file store, the typed read forms, and
// each settings key's default when its value is absent or unusable.
#include <gtest/gtest.h>

#include <cmath>

#include "MemoryLog.h"
#include "TestSupport.h"
#include "model/Preferences.h"

using namespace testing_support;

namespace {

// Returns the entries beside the given file whose names start with its full name plus
// ".unreadable-", so "a.plist" matches "a.plist.unreadable-1" but not "a.plist" itself. The parent
// folder has to exist, because directory_iterator throws otherwise. The order is whatever the
// directory gives, so callers check the size before they index the result.
std::vector<fs::path> keptAsideFiles(const fs::path& file) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(file.parent_path()))
        if (e.path().filename().string().starts_with(file.filename().string() + ".unreadable-")) out.push_back(e.path());
    return out;
}

// Writes through one store, lets it go out of scope, then reads the same path through a second
// store. Nothing can pass from the first object's memory, so the values must have come from the
// file.
TEST(PlistFileDefaults, ValuesSurviveReopeningWithTheirTypes) {
    TempDir dir;
    fs::path file = dir / "config" / "com.corvanta.Tilora.plist";  // the folder does not exist yet
    MemoryLog log;
    {
        // The second argument makes the store writable. A path whose folder does not exist counts
        // as missing, not as undecodable, and the writes below have to create the folder.
        PlistFileDefaults d(file, true, &log);
        EXPECT_EQ(d.openStatus(), PlistFileDefaults::OpenStatus::missing);
        d.setBool("yes", true);
        d.setBool("no", false);
        d.setObject("count", std::int64_t{42});
        d.setObject("negative", std::int64_t{-7});
        d.setObject("ratio", 0.5);
        // A real without a fraction must not come back as the integer 2, which is why it is
        // checked beside 0.5.
        d.setObject("whole", 2.0);
        d.setObject("text", std::string("日本語 <&> \"q\""));
        // An empty string has to stay a stored value, distinct from the absent key checked at the
        // end.
        d.setObject("empty", std::string());
        // Text that looks like a number must stay text and not turn into an integer or a bool on
        // reading.
        d.setObject("numeric", std::string("1"));
        d.setObject("count", std::int64_t{43});  // the last write wins
    }
    // Checked after the store is destroyed, so the test does not depend on whether the file is
    // written at each set or only at the end.
    EXPECT_TRUE(readFile(file).starts_with("<?xml")) << "an XML property list";

    PlistFileDefaults back(file, false, &log);
    EXPECT_EQ(back.openStatus(), PlistFileDefaults::OpenStatus::ok);
    const std::map<std::string, DefaultsValue> expected = {
        {"yes", true},
        {"no", false},
        {"count", std::int64_t{43}},
        {"negative", std::int64_t{-7}},
        {"ratio", 0.5},
        {"whole", 2.0},
        {"text", std::string("日本語 <&> \"q\"")},
        {"empty", std::string()},
        {"numeric", std::string("1")},
    };
    for (const auto& [key, value] : expected) {
        auto got = back.object(key);
        // ASSERT rather than EXPECT, because the next lines dereference the optional.
        ASSERT_TRUE(got) << key;
        // Comparing the variant index separately makes a type change, such as 2.0 read as integer
        // 2, show up as such in the failure message.
        EXPECT_EQ(got->index(), value.index()) << key << " keeps its type";
        EXPECT_EQ(*got, value) << key;
    }
    EXPECT_FALSE(back.object("absent"));
    // Covers both stores: neither starting without a file nor an ordinary write and read may log a
    // line.
    EXPECT_TRUE(log.lines.empty());
}

// An array and a date have no settings type, so their keys read as absent. They must not spoil the
// rest: the open status stays ok and the other four keys load with their types.
TEST(PlistFileDefaults, ReadsAHandWrittenFileAndIgnoresTypesThatAreNotSettings) {
    TempDir dir;
    fs::path file = dir / "com.apple.dock.plist";
    // The raw string opens directly with the XML declaration, since XML allows nothing before it,
    // not even a newline.
    writeFile(file, R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>orientation</key>
	<string>left</string>
	<key>wvous-tl-corner</key>
	<integer>5</integer>
	<key>autohide</key>
	<true/>
	<key>tilesize</key>
	<real>48.5</real>
	<key>persistent-apps</key>
	<array><string>x</string></array>
	<key>mod-count</key>
	<date>2024-01-01T00:00:00Z</date>
</dict>
</plist>
)");
    PlistFileDefaults d(file, false, nullptr);
    EXPECT_EQ(d.openStatus(), PlistFileDefaults::OpenStatus::ok);
    EXPECT_EQ(d.object("orientation"), DefaultsValue(std::string("left")));
    EXPECT_EQ(d.object("wvous-tl-corner"), DefaultsValue(std::int64_t{5}));
    EXPECT_EQ(d.object("autohide"), DefaultsValue(true));
    EXPECT_EQ(d.object("tilesize"), DefaultsValue(48.5));
    EXPECT_FALSE(d.object("persistent-apps"));
    EXPECT_FALSE(d.object("mod-count"));
}

// Runs three kinds of bad content: text that is not XML, a well-formed list whose root is an array
// instead of a dictionary, and a file cut off in the middle of a value.
TEST(PlistFileDefaults, AnUndecodableFileIsKeptAsideBeforeTheFirstWrite) {
    for (const std::string& garbage : {std::string("this is not a property list"),
                                      std::string("<?xml version=\"1.0\"?><plist><array><string>a</string></array></plist>"),
                                      std::string("<?xml version=\"1.0\"?><plist><dict><key>sortOrder</key><string>na")}) {
        SCOPED_TRACE(garbage);
        // A fresh folder for each sample keeps files set aside in an earlier round out of the
        // count below.
        TempDir dir;
        fs::path file = dir / "com.corvanta.Tilora.plist";
        writeFile(file, garbage);
        MemoryLog log;

        PlistFileDefaults d(file, true, &log);
        EXPECT_EQ(d.openStatus(), PlistFileDefaults::OpenStatus::undecodable);
        // Matters most for the truncated sample, which does contain this key with the partial
        // value "na". A half-read value must not leak out.
        EXPECT_FALSE(d.object("sortOrder"));
        EXPECT_EQ(readFile(file), garbage) << "opening alone changes nothing";
        EXPECT_TRUE(log.lines.empty());

        d.setObject("sortOrder", std::string("genre"));
        // The second write shows that setting aside happens once: after two writes there is still
        // one kept file and one log line.
        d.setBool("showInDock", false);

        auto aside = keptAsideFiles(file);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readFile(aside[0]), garbage);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_TRUE(log.lines[0].starts_with("Tilora: ")) << log.lines[0];

        // The replacement file must be a valid list holding both new values, so the setting aside
        // did not cost either write.
        PlistFileDefaults reopened(file, false, nullptr);
        EXPECT_EQ(reopened.openStatus(), PlistFileDefaults::OpenStatus::ok);
        EXPECT_EQ(reopened.object("sortOrder"), DefaultsValue(std::string("genre")));
        EXPECT_EQ(reopened.object("showInDock"), DefaultsValue(false));
    }
}

// With the writable flag false, a set changes only the values in memory. Both starting points are
// covered: an unreadable file keeps its bytes and gets no copy beside it, and a missing file is
// not created.
TEST(PlistFileDefaults, AReadOnlyDomainNeverTouchesItsFile) {
    TempDir dir;
    fs::path garbled = dir / "com.corvanta.Orvale.plist";
    writeFile(garbled, "garbage");
    PlistFileDefaults predecessor(garbled, false, nullptr);
    predecessor.setBool("x", true);
    EXPECT_EQ(predecessor.object("x"), DefaultsValue(true)) << "kept in memory";
    EXPECT_EQ(readFile(garbled), "garbage");
    EXPECT_TRUE(keptAsideFiles(garbled).empty());

    PlistFileDefaults missing(dir / "com.apple.dock.plist", false, nullptr);
    missing.setBool("x", true);
    EXPECT_FALSE(fs::exists(dir / "com.apple.dock.plist"));
}

TEST(PlistFileDefaults, ASettingsFileThatIsNotAReadableFileGivesTheDefaults) {
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const fs::path folder = dir / "folder.plist", fifo = dir / "fifo.plist", locked = dir / "locked.plist";
    fs::create_directories(folder);
    // Opening a FIFO for reading normally waits for a writer. None exists here, so a store that
    // did a plain blocking open would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // The content is valid and stores true, the opposite of the default, so a false from the
    // reader proves that the file was not read.
    writeFile(locked, "<plist><dict><key>favoritesOnly</key><true/></dict></plist>");
    ::chmod(locked.c_str(), 0600);
    for (const fs::path& file : {folder, fifo}) {
        SCOPED_TRACE(file.filename().string());
        PlistFileDefaults d(file, false, nullptr);  // a FIFO must not block the start
        EXPECT_EQ(d.openStatus(), PlistFileDefaults::OpenStatus::undecodable);
        EXPECT_FALSE(prefs::readFavoritesOnly(d));
        EXPECT_EQ(prefs::readSortOrder(d), SortOrder::custom);
    }
    // Root ignores permission bits and could read a 0600 file, so this check runs as another user.
    // That user must still get through the temporary folder, hence its 0755 mode. The lambda
    // reports success as 0.
    EXPECT_EQ(asUnprivilegedUser([&] {
                  PlistFileDefaults d(locked, false, nullptr);
                  return d.openStatus() == PlistFileDefaults::OpenStatus::undecodable && !prefs::readFavoritesOnly(d) ? 0 : 1;
              }),
              0);
}

// The rules the table pins: a nonzero number is true, negatives included; reals are cut toward
// zero, so 2.9 gives 2 and -2.9 gives -2; the string form returns stored strings only and does not
// format numbers or bools. Text has its own bool rule: "1" is true, yet "42" is false although it
// reads as integer 42.
TEST(Defaults, PlainReadFormsConvertStoredValues) {
    MemoryDefaults d;
    d.values = {
        {"boolTrue", true},     {"boolFalse", false},        {"int0", std::int64_t{0}},
        {"int7", std::int64_t{7}}, {"intNeg", std::int64_t{-3}}, {"real", 2.9},
        {"realNeg", -2.9},      {"realZero", 0.0},           {"YES", std::string("YES")},
        {"yes", std::string("yes")}, {"True", std::string("True")}, {"one", std::string("1")},
        {"NO", std::string("NO")}, {"word", std::string("abc")}, {"empty", std::string()},
        {"num", std::string("42")}, {"huge", 1e300},        {"nan", std::nan("")},
    };
    // The optional string separates a stored empty string, expected as "", from a key with no
    // string at all, expected as nullopt.
    struct Row {
        const char* key;
        bool asBool;
        std::int64_t asInteger;
        std::optional<std::string> asString;
    };
    // "absent" is deliberately not among the stored values, so its row shows what each form gives
    // for a missing key.
    const Row rows[] = {
        {"absent", false, 0, std::nullopt},
        {"boolTrue", true, 1, std::nullopt},
        {"boolFalse", false, 0, std::nullopt},
        {"int0", false, 0, std::nullopt},
        {"int7", true, 7, std::nullopt},
        {"intNeg", true, -3, std::nullopt},
        {"real", true, 2, std::nullopt},
        {"realNeg", true, -2, std::nullopt},
        {"realZero", false, 0, std::nullopt},
        {"YES", true, 0, "YES"},
        {"yes", true, 0, "yes"},
        {"True", true, 0, "True"},
        {"one", true, 1, "1"},
        {"NO", false, 0, "NO"},
        {"word", false, 0, "abc"},
        {"empty", false, 0, ""},
        {"num", false, 42, "42"},
        // Reals no 64-bit integer can hold read as 0, not as undefined behaviour.
        {"huge", true, 0, std::nullopt},
        {"nan", true, 0, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(d.boolForKey(row.key), row.asBool);
        EXPECT_EQ(d.integerForKey(row.key), row.asInteger);
        EXPECT_EQ(d.stringForKey(row.key), row.asString);
    }
}

// Each key through its own reader, as text, so one table covers them all.
std::string readKey(const Defaults& d, const std::string& key) {
    auto yesNo = [](bool b) { return std::string(b ? "true" : "false"); };
    if (key == prefs::showInDock) return yesNo(prefs::readShowInDock(d));
    if (key == prefs::showFavoriteBadge) return yesNo(prefs::readShowFavoriteBadge(d));
    if (key == prefs::favoritesOnly) return yesNo(prefs::readFavoritesOnly(d));
    if (key == prefs::migratedFromOrvale) return yesNo(prefs::readMigratedFromOrvale(d));
    if (key == prefs::sortOrder) return std::string(storedString(prefs::readSortOrder(d)));
    if (key == prefs::hotCorner) return prefs::readHotCorner(d);
    if (key == "orientation") return prefs::readDockOrientation(d);
    // A key not matched above is taken as a Dock corner and its number is returned as text, so 5
    // becomes "5". A misspelt settings key in the table also ends up here, and gets a number where
    // its row expects a word.
    return std::to_string(prefs::readDockCorner(d, key));
}

// The readers differ in strictness. The two show flags accept only a real bool, so a stored "NO"
// or 0 still gives true, while favoritesOnly converts, so integer 1 gives true. The named choices
// match by exact case: "Name" falls back to custom and "TopLeft" to off. Dock corners convert as
// well, so "12" gives 12 and 3.0 gives 3.
TEST(Preferences, EachKeyFallsBackToItsDefaultWhenAbsentOrUnusable) {
    struct Row {
        std::string key;
        std::optional<DefaultsValue> stored;
        std::string expected;
    };
    const Row rows[] = {
        {"showInDock", std::nullopt, "true"},
        {"showInDock", false, "false"},
        {"showInDock", true, "true"},
        {"showInDock", std::string("false"), "true"},
        {"showInDock", std::string("NO"), "true"},
        {"showInDock", std::int64_t{0}, "true"},
        {"showInDock", 0.0, "true"},

        {"showFavoriteBadge", std::nullopt, "true"},
        {"showFavoriteBadge", false, "false"},
        {"showFavoriteBadge", std::string("0"), "true"},
        {"showFavoriteBadge", std::int64_t{0}, "true"},

        {"favoritesOnly", std::nullopt, "false"},
        {"favoritesOnly", true, "true"},
        {"favoritesOnly", false, "false"},
        {"favoritesOnly", std::int64_t{1}, "true"},
        {"favoritesOnly", std::string("abc"), "false"},

        {"sortOrder", std::nullopt, "custom"},
        {"sortOrder", std::string("custom"), "custom"},
        {"sortOrder", std::string("name"), "name"},
        {"sortOrder", std::string("created"), "created"},
        {"sortOrder", std::string("genre"), "genre"},
        {"sortOrder", std::string("Name"), "custom"},
        {"sortOrder", std::string("GENRE"), "custom"},
        {"sortOrder", std::string("date"), "custom"},
        {"sortOrder", std::int64_t{1}, "custom"},
        {"sortOrder", true, "custom"},

        {"hotCorner", std::nullopt, "off"},
        {"hotCorner", std::string("off"), "off"},
        {"hotCorner", std::string("topLeft"), "topLeft"},
        {"hotCorner", std::string("topRight"), "topRight"},
        {"hotCorner", std::string("bottomLeft"), "bottomLeft"},
        {"hotCorner", std::string("bottomRight"), "bottomRight"},
        {"hotCorner", std::string("TopLeft"), "off"},
        {"hotCorner", std::string("top-left"), "off"},
        {"hotCorner", std::string(""), "off"},
        {"hotCorner", std::int64_t{2}, "off"},

        {"migratedFromOrvale", std::nullopt, "false"},
        {"migratedFromOrvale", true, "true"},

        {"orientation", std::nullopt, "bottom"},
        {"orientation", std::string("left"), "left"},
        {"orientation", std::string("right"), "right"},
        {"orientation", std::string("bottom"), "bottom"},
        {"orientation", std::string("top"), "bottom"},
        {"orientation", std::string("Left"), "bottom"},
        {"orientation", std::int64_t{1}, "bottom"},

        {"wvous-tl-corner", std::nullopt, "0"},
        {"wvous-tr-corner", std::int64_t{5}, "5"},
        {"wvous-bl-corner", std::string("12"), "12"},
        {"wvous-br-corner", 3.0, "3"},
    };
    for (const auto& row : rows) {
        // A new store for each row keeps the rows independent, as the same key appears many times
        // with different values.
        MemoryDefaults d;
        // Without a stored value the map stays empty, so the reader meets a truly absent key.
        if (row.stored) d.values[row.key] = *row.stored;
        EXPECT_EQ(readKey(d, row.key), row.expected)
            << row.key << (row.stored ? " stored" : " absent") << " (variant index "
            << (row.stored ? static_cast<int>(row.stored->index()) : -1) << ")";
    }
}

TEST(Preferences, EmptyDefaultsGiveTheStartingSettings) {
    MemoryDefaults d;
    EXPECT_TRUE(prefs::readShowInDock(d));
    EXPECT_EQ(prefs::readHotCorner(d), "off");
    EXPECT_FALSE(prefs::readFavoritesOnly(d));
    EXPECT_TRUE(prefs::readShowFavoriteBadge(d));
    EXPECT_EQ(prefs::readSortOrder(d), SortOrder::custom);
    // Readers must not write their fallback into the store, or an absent key could no longer be
    // told from one that was set.
    EXPECT_TRUE(d.values.empty()) << "reading registers nothing";
}

// Each value written here is the opposite of, or differs from, its default, so a lost write would
// show up as the default after reopening.
TEST(Preferences, WrittenSettingsSurviveARestart) {
    TempDir dir;
    fs::path file = PlistFileDefaults::fileForDomain(dir.path(), prefs::ownDomain);
    {
        PlistFileDefaults d(file, true, nullptr);
        prefs::writeSortOrder(d, SortOrder::genre);
        prefs::writeHotCorner(d, "bottomLeft");
        d.setBool(prefs::showInDock, false);
        d.setBool(prefs::favoritesOnly, true);
        d.setBool(prefs::showFavoriteBadge, false);
        // Checks the stored form, not just the round trip: a change to the text would still read
        // back through matching code, but would orphan settings files already on disk.
        EXPECT_EQ(d.object(prefs::sortOrder), DefaultsValue(std::string("genre"))) << "stored as its raw string";
    }
    // Pins the name that fileForDomain builds from the domain, because a different name would make
    // existing settings look missing.
    EXPECT_EQ(file.filename(), "com.corvanta.Tilora.plist");
    PlistFileDefaults d(file, true, nullptr);
    EXPECT_EQ(prefs::readSortOrder(d), SortOrder::genre);
    EXPECT_EQ(prefs::readHotCorner(d), "bottomLeft");
    EXPECT_FALSE(prefs::readShowInDock(d));
    EXPECT_TRUE(prefs::readFavoritesOnly(d));
    EXPECT_FALSE(prefs::readShowFavoriteBadge(d));
}

}  // namespace
