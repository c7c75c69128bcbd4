/*
 * Finds a bundle's property list and, through it, the bundle's icon. Reading by path goes through
 * the folder-relative reader with AT_FDCWD, so both keep the same rules, and iconFile works from
 * the dictionary they return. A failure at a step comes back as an empty optional, with no reason
 * given.
 */
#include "formats/BundleInfo.h"

#include <fcntl.h>

#include <algorithm>
#include <filesystem>
#include <limits>

#include "formats/base/Files.h"

namespace fs = std::filesystem;

namespace bundle {

namespace {
constexpr std::size_t maxInfoPlist = 8 * 1024 * 1024;
}

std::optional<Plist> readInfoPlist(const std::string& bundlePath) { return readInfoPlistAt(AT_FDCWD, bundlePath); }

std::optional<Plist> readInfoPlistAt(int folderFd, const std::string& bundleName) {
    for (const char* rel : {"/Contents/Info.plist", "/Info.plist"}) {
        // Only a missing file leads on to the flat layout: a file that is unreadable, empty or
        // malformed ends the search.
        auto read = files::readWholeAt(folderFd, bundleName + rel, maxInfoPlist);
        if (read.status == files::ReadStatus::missing) continue;
        if (read.status != files::ReadStatus::ok || read.data.empty()) return std::nullopt;
        auto root = plist::parse(read.data);
        if (!root || !root->isDict()) return std::nullopt;
        return root;
    }
    return std::nullopt;
}

std::optional<std::string> stringValue(const Plist& dict, const char* key) { return plist::stringValue(dict, key); }

std::optional<std::string> iconFile(const std::string& bundlePath) {
    auto info = readInfoPlist(bundlePath);
    if (!info) return std::nullopt;
    auto name = stringValue(*info, "CFBundleIconFile");
    // A slash would let the name point to another folder.
    if (!name || name->empty() || name->find('/') != std::string::npos) return std::nullopt;
    fs::path resources = fs::path(bundlePath) / "Contents" / "Resources";
    std::error_code ec;
    const fs::path realBundle = fs::canonical(bundlePath, ec);
    if (ec) return std::nullopt;
    for (const std::string& candidate : {*name, *name + ".png", *name + ".svg", *name + ".icns"}) {
        fs::path p = resources / candidate;
        if (!fs::is_regular_file(p, ec)) continue;
        // A link (of the file or of a folder on the way) may lead out of the
        // bundle; only a file that really lies inside it is its icon.
        fs::path real = fs::canonical(p, ec);
        if (ec) continue;
        // Compared by path component, so /a/Foo.app2/x does not count as inside /a/Foo.app.
        auto [rest, _] = std::mismatch(realBundle.begin(), realBundle.end(), real.begin(), real.end());
        if (rest == realBundle.end()) return p.string();
    }
    return std::nullopt;
}

}  // namespace bundle
