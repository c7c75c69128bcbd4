// Hostile files that crashed an earlier reader or that the fuzz targets
// found: every file of tests/regressions/<reader>/ goes to its reader, which
// must return within a time bound with a well-formed result or nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "MemoryLog.h"
#include "../../fuzz/PlistChecks.h"
#include "TestSupport.h"
#include "formats/DesktopEntry.h"
#include "model/LayoutFile.h"
#include "model/Preferences.h"
#include "platform/Defaults.h"
#include "formats/PropertyList.h"
#include "platform/SystemLog.h"
#include "platform/linux/XSettings.h"

using namespace testing_support;

namespace {

// Each reader feeds one file to its parser and checks what comes back.
using Reader = std::function<void(const fs::path&)>;

// Feeds the raw bytes to the layout decoder, whose result is a variant. A rejected file must come
// with a message that is not empty; for an accepted one, coming back at all is the test.
void readLayout(const fs::path& file) {
    auto result = decodeLayout(readFile(file));
    if (auto* err = std::get_if<LayoutDecodeError>(&result)) {
        EXPECT_FALSE(err->message.empty());
    }
}

void readPlist(const fs::path& file) {
    const std::string bytes = readFile(file);
    // Every file goes through all three entry points whatever its format, so the XML parser also
    // meets binary files and the binary parser XML ones. Each result is judged on its own.
    for (const auto& parsed : {plist::parse(bytes), plist::parseXml(bytes), plist::parseBinary(bytes)})
        if (auto problem = fuzzcheck::problemWith(parsed)) ADD_FAILURE() << problem;
}

// This reader opens a path instead of taking bytes, so the file is first copied into a temporary
// folder under the name the preferences domain maps to.
void readSettings(const fs::path& file) {
    TempDir dir;
    const fs::path domain = PlistFileDefaults::fileForDomain(dir.path(), prefs::ownDomain);
    fs::copy_file(file, domain);
    MemoryLog log;
    const PlistFileDefaults d(domain, /*writable=*/false, &log);
    const bool ok = d.openStatus() == PlistFileDefaults::OpenStatus::ok;
    // The copy was just made, so the file may be found undecodable but must not be reported as
    // missing.
    EXPECT_NE(d.openStatus(), PlistFileDefaults::OpenStatus::missing);
    for (const std::string& key : {prefs::showInDock, prefs::hotCorner, prefs::favoritesOnly, prefs::showFavoriteBadge,
                                   prefs::sortOrder, prefs::migratedFromOrvale, std::string("wvous-tl-corner")}) {
        // A file that failed to decode must give no value for these keys. The typed getters below
        // are still called on it, since they too must return.
        if (!ok) {
            EXPECT_FALSE(d.object(key)) << key << " read from an undecodable file";
        }
        if (auto s = d.stringForKey(key)) {
            EXPECT_TRUE(fuzzcheck::readableText(*s)) << key;
        }
        (void)d.boolForKey(key);
        (void)d.integerForKey(key);
    }
    (void)prefs::readSortOrder(d);
    (void)prefs::readHotCorner(d);
    (void)prefs::readShowInDock(d);
}

void readDesktopEntry(const fs::path& file) {
    auto entry = desktop::parse(readFile(file));
    if (!entry) return;
    desktop::Context context;
    // A fixed locale makes the localized lookups independent of the machine's environment.
    context.locale = "ja_JP";
    (void)desktop::exclusionReason(*entry, context);
    if (auto name = entry->localized("Name", context.locale)) EXPECT_TRUE(fuzzcheck::readableText(*name));
    const auto command = desktop::commandLine(*entry, file.string(), context);
    // Only a result that holds arguments is checked, and its first one, the program, must not be
    // empty. The other alternative counts as a proper refusal.
    if (auto* argv = std::get_if<std::vector<std::string>>(&command)) {
        EXPECT_FALSE(argv->front().empty());
    }
    EXPECT_LE(entry->actions.size(), desktop::maxActions);
    for (const desktop::Action& action : entry->actions) {
        if (auto name = action.keys.localized("Name", context.locale)) {
            EXPECT_TRUE(fuzzcheck::readableText(*name));
        }
        // The same entry again, now with the action passed in, so the command is built for that
        // action.
        auto command = desktop::commandLine(*entry, file.string(), context, &action);
        if (auto* argv = std::get_if<std::vector<std::string>>(&command)) {
            EXPECT_FALSE(argv->front().empty());
        }
    }
}

void readXSettings(const fs::path& file) {
    const auto settings = xsettings::parse(readFile(file));
    if (!settings) return;
    EXPECT_LE(settings->values.size(), xsettings::maxSettings);
    for (const auto& [name, value] : settings->values) EXPECT_TRUE(xsettings::validName(name)) << name;
}

TEST(ParserRegressions, EveryHostileFileReturnsQuicklyWithAWellFormedResult) {
    const struct {
        const char* folder;
        Reader read;
    } readers[] = {
        {"layout", readLayout},
        {"plist", readPlist},
        {"settings", readSettings},
        {"desktop_entry", readDesktopEntry},
        {"xsettings", readXSettings},
    };
    const fs::path root = fs::path(TILORA_SOURCE_DIR) / "tests" / "regressions";
    for (const auto& reader : readers) {
        std::size_t files = 0;
        for (const auto& entry : fs::directory_iterator(root / reader.folder)) {
            // Sub-folders are neither read nor counted.
            if (!entry.is_regular_file()) continue;
            ++files;
            SCOPED_TRACE(entry.path().string());
            const auto start = std::chrono::steady_clock::now();
            reader.read(entry.path());
            // The time covers the whole reader, including loading the file and, for settings, the
            // copy. Taking exactly two seconds already fails.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        }
        // Without this count an empty folder would pass with nothing tested.
        EXPECT_GT(files, 0u) << "no cases in " << (root / reader.folder);
    }
}

}  // namespace
