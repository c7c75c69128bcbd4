// The settings reader on arbitrary file contents, with the typed reads the
// launcher makes at start. Each input is written to one file in a folder of
// this process's own, and the domain reopened on it.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "PlistChecks.h"
#include "model/Preferences.h"
#include "platform/Defaults.h"

namespace {

namespace fs = std::filesystem;

fs::path folder;

void removeFolder() {
    std::error_code ec;
    fs::remove_all(folder, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A memory file system when there is one: ten times the executions of a disk.
    std::error_code ec;
    const fs::path base = ::access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm") : fs::temp_directory_path(ec);
    std::string pattern = (base / "tilora-fuzz-settings-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    folder = pattern;
    std::atexit(removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path file = PlistFileDefaults::fileForDomain(folder, prefs::ownDomain);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) std::abort();
    }
    const PlistFileDefaults d(file, /*writable=*/false, nullptr);
    if (d.openStatus() == PlistFileDefaults::OpenStatus::missing) fuzzcheck::fail("written file reported missing");
    for (const std::string& key : {prefs::showInDock, prefs::hotCorner, prefs::favoritesOnly, prefs::showFavoriteBadge,
                                   prefs::sortOrder, prefs::migratedFromOrvale}) {
        if (d.openStatus() != PlistFileDefaults::OpenStatus::ok && d.object(key))
            fuzzcheck::fail("a value from an undecodable file");
        if (auto s = d.stringForKey(key); s && !fuzzcheck::readableText(*s)) fuzzcheck::fail("unreadable setting kept");
        (void)d.boolForKey(key);
        (void)d.integerForKey(key);
    }
    (void)prefs::readShowInDock(d);
    (void)prefs::readShowFavoriteBadge(d);
    (void)prefs::readFavoritesOnly(d);
    (void)prefs::readSortOrder(d);
    (void)prefs::readHotCorner(d);
    (void)prefs::readDockOrientation(d);
    (void)prefs::readDockCorner(d, "wvous-tl-corner");
    return 0;
}
