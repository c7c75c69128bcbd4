// The settings reader on arbitrary file contents, with the typed reads the
// launcher makes at start. Each input is written to one in-memory file made
// once per process and reopened by its path, so nothing is left behind when
// a crash ends the process.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "PlistChecks.h"
#include "model/Preferences.h"
#include "platform/Defaults.h"

namespace {
int fd = -1;
std::filesystem::path file;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fd = ::memfd_create("tilora-fuzz-settings", 0);
    if (fd < 0) std::abort();
    file = "/proc/self/fd/" + std::to_string(fd);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (::ftruncate(fd, 0) != 0) std::abort();
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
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
