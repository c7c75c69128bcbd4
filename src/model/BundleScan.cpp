// The application bundles of a folder and its sub-folders.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

#include "formats/BundleInfo.h"
#include "model/Genres.h"
#include "model/ScanParts.h"
#include "formats/base/Text.h"

namespace scan_detail {

// The stamp of a bundle's Info.plist, where the reader looks for it.
std::optional<files::FileStamp> infoPlistStamp(int folderFd, const std::string& bundleName) {
    for (const char* rel : {"/Contents/Info.plist", "/Info.plist"})
        if (auto stamp = files::stampAt(folderFd, bundleName + rel)) return stamp;
    return std::nullopt;
}

// Whether a bundle's record depends on something its folders' watches do not
// see: the bundle is a link, or its Contents folder or Info.plist is one, or
// the Info.plist has other names (hard links) it may be edited through.
bool bundleNeedsRestamp(int folderFd, const FolderEntry& entry) {
    if (isLink(folderFd, entry)) return true;
    for (const char* rel : {"/Contents", "/Contents/Info.plist", "/Info.plist"}) {
        struct stat st {};
        if (fstatat(folderFd, (entry.name + rel).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink > 1)) return true;
    }
    return false;
}

void scanBundles(const std::string& path, int depth, std::unordered_set<std::string>& taken,
                 std::vector<AppInfo>& result, std::vector<std::string>* unlisted, ScanCache* cache, ScanPass* pass) {
    // realpath costs a readlink per path component. An entry that is not a
    // link resolves to the resolved folder plus its name, so the folder is
    // resolved once and only links (or entries of unknown type) on their own.
    // Entries are reached relative to the open folder, which spares the
    // kernel a walk of the whole path for every file.
    const int folderFd = openScanFolder(path, unlisted);
    if (pass) pass->opened(folderFd);
    if (folderFd < 0) return;
    std::optional<std::string> resolvedFolder;
    bool listFailed = false;
    for (const FolderEntry& entry : listFolder(folderFd, &listFailed)) {
        const std::string& name = entry.name;
        if (name.starts_with(".")) continue;
        // Names the layout file cannot hold (JSON is UTF-8) cannot be arranged.
        if (!text::isValidUtf8(name)) continue;
        std::string full = path + "/" + name;
        if (name.ends_with(".app")) {
            std::string resolved;
            if (entry.type != DT_LNK && entry.type != DT_UNKNOWN) {
                if (!resolvedFolder) {
                    char buf[PATH_MAX];
                    resolvedFolder = realpath(path.c_str(), buf) ? std::string(buf) : std::string();
                }
                if (!resolvedFolder->empty()) resolved = (*resolvedFolder == "/" ? "" : *resolvedFolder) + "/" + name;
            }
            if (resolved.empty()) resolved = resolveSymlinks(full);
            if (!taken.insert(resolved).second) {
                // Which path names the bundle depends on where the link leads.
                if (pass && isLink(folderFd, entry)) pass->restamp(full, files::stampAt(folderFd, name));
                continue;
            }
            // The bundle's folder and its Contents are watched before they are stamped.
            if (pass) {
                pass->watch(folderFd, name);
                pass->watch(folderFd, name + "/Contents");
            }
            // The bundle folder's stamp covers its name and creation; the
            // Info.plist's covers the genre.
            std::optional<files::FileStamp> stamp, info;
            if (cache) {
                stamp = files::stampAt(folderFd, name);
                info = infoPlistStamp(folderFd, name);
                if (pass && bundleNeedsRestamp(folderFd, entry))
                    cache->watched.restamps.push_back({full, stamp, info, true});
                auto it = cache->files.find(full);
                if (stamp && it != cache->files.end() && it->second.stamp == *stamp && it->second.info == info &&
                    it->second.record) {
                    it->second.scan = cache->scans;
                    result.push_back(*it->second.record);
                    continue;
                }
            }
            std::string fileName = name.substr(0, name.size() - 4);
            // The display name is the entry's own name, without the extension.
            result.push_back(AppInfo::make(full, fileName, fileName, creationDate(folderFd, name),
                                           genreLabelForBundleAt(folderFd, name)));
            if (cache) {
                cache->readPaths.push_back(full);
                if (stamp) cache->files[full] = ScanCache::Made{*stamp, info, result.back(), {}, cache->scans};
            }
        } else if (depth >= 2) {
            // A link may come to lead to a folder, or to another one.
            const bool link = pass && isLink(folderFd, entry);
            if (link) pass->restamp(full, files::stampAt(folderFd, name));
            if (isFolder(folderFd, entry)) {
                if (link) pass->opening = &cache->watched.restamps.back().stamp;
                scanBundles(full, depth - 1, taken, result, unlisted, cache, pass);
            }
        }
    }
    if (pass && listFailed) pass->complete = false;
    close(folderFd);
}

}  // namespace scan_detail
