#include "model/AppScan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>
#include <utility>

#include "formats/BundleInfo.h"
#include "formats/DesktopEntry.h"
#include "platform/Files.h"
#include "platform/Text.h"

std::vector<ScanRoot> defaultScanRoots(const std::optional<std::string>& home) {
    std::vector<ScanRoot> roots = {
        {"/System/Applications", 1},
        {"/System/Applications/Utilities", 1},
        {"/Applications", 2},
    };
    if (home) roots.push_back({*home + "/Applications", 2});
#ifndef __APPLE__
    // Relative XDG paths are invalid and ignored, as the base-directory rules say.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/')
        roots.push_back({std::string(dataHome) + "/applications", 0, ScanRoot::Kind::desktopEntries});
    else if (home)
        roots.push_back({*home + "/.local/share/applications", 0, ScanRoot::Kind::desktopEntries});
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    for (std::size_t start = 0; start <= dirs.size();) {
        auto colon = dirs.find(':', start);
        if (colon == std::string::npos) colon = dirs.size();
        std::string dir = dirs.substr(start, colon - start);
        if (!dir.empty() && dir[0] == '/') {
            while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
            roots.push_back({dir + "/applications", 0, ScanRoot::Kind::desktopEntries});
        }
        start = colon + 1;
    }
#endif
    return roots;
}

// One full scan with a cache: what it watches, and what it records for the
// next scan to check instead of listing the folders again.
struct ScanPass {
    ScanCache& cache;
    bool complete = true;  // every folder listed and watched, nothing failed on the way
    std::size_t listed = 0;
    // Where the stamp of the next folder opened goes: a root's, or a folder's
    // reached through a link. The folder listed is the one stamped.
    std::optional<files::FileStamp>* opening = nullptr;

    void watch(int folderFd, const std::string& name = {}) {
        if (cache.watch.watch(folderFd, name) == FolderWatch::Added::failed) complete = false;
    }
    // A folder about to be listed was opened (folderFd < 0: it was not).
    // Watched before it is listed, so that a later change shows as an event.
    void opened(int folderFd) {
        if (folderFd >= 0) {
            if (opening) *opening = files::stampOfOpen(folderFd);
            ++listed;
            watch(folderFd);
        }
        opening = nullptr;
    }
    void restamp(std::string path, std::optional<files::FileStamp> stamp) {
        cache.watched.restamps.push_back({std::move(path), stamp, std::nullopt, false});
    }
    void verdict(const std::string& tryExec, bool found) {
        auto [it, added] = cache.watched.tryExec.emplace(tryExec, found);
        // The program came or went during the scan: entries were judged both ways.
        if (!added && it->second != found) complete = false;
    }
};

namespace {
void scanBundles(const std::string& path, int depth, std::unordered_set<std::string>& taken,
                 std::vector<AppInfo>& result, std::vector<std::string>* unlisted, ScanCache* cache, ScanPass* pass);
std::optional<files::FileStamp> infoPlistStamp(int folderFd, const std::string& bundleName);

// Whether nothing the last full scan saw changed: nothing came from the watch
// (already drained), and what the watch cannot see is as it was.
bool unchangedSinceFullScan(const ScanCache& cache, const std::vector<ScanRoot>& roots,
                            const desktop::Context& context) {
    const ScanCache::Watched& last = cache.watched;
    if (!last.complete || last.roots != roots) return false;
    // A root made, removed, or replaced by another folder or link.
    for (std::size_t i = 0; i < roots.size(); ++i)
        if (files::stampOf(roots[i].path) != last.rootStamps[i]) return false;
    // What links lead to may change anywhere.
    for (const auto& r : last.restamps) {
        if (files::stampOf(r.path) != r.stamp) return false;
        if (r.bundle && infoPlistStamp(AT_FDCWD, r.path) != r.info) return false;
    }
    for (const auto& [program, found] : last.tryExec)
        if (desktop::findExecutable(program, context.path).has_value() != found) return false;
    return true;
}
}  // namespace

std::vector<AppInfo> scanApplications(const std::vector<ScanRoot>& roots, std::vector<std::string>* unlisted,
                                      ScanCache* cache) {
    std::unordered_set<std::string> taken;
    std::vector<AppInfo> result;
    EntryScan entries{desktop::Context::fromEnvironment(), {}, {}, cache};
    std::optional<ScanPass> pass;
    std::vector<std::string> ownUnlisted;
    if (cache) {
        // Entries are judged and named in the desktop's context: another one judges them all anew.
        std::string context;
        for (const auto& d : entries.context.currentDesktops) context += d + ':';
        context += '\n' + entries.context.locale + '\n';
        for (const auto& p : entries.context.path) context += p + ':';
        if (context != cache->context) {
            cache->files.clear();
            cache->context = std::move(context);
            cache->watched.complete = false;
        }
        cache->readPaths.clear();
        // Read at every scan, so that what waits is what changed since the last one.
        const bool changed = cache->watch.drain() == FolderWatch::Changes::some;
        if (!changed && unchangedSinceFullScan(*cache, roots, entries.context)) {
            cache->lastScanWasFull = false;
            cache->foldersListed = 0;
            result.reserve(cache->watched.order.size());
            for (const AppInfo* record : cache->watched.order) result.push_back(*record);
            return result;
        }
        ++cache->scans;
        cache->watched = {};
        cache->watched.roots = roots;
        cache->watched.rootStamps.resize(roots.size());
        cache->watch.beginRound();
        pass.emplace(ScanPass{*cache});
        entries.pass = &*pass;
        if (!unlisted) unlisted = &ownUnlisted;
    }
    const std::size_t unlistedBefore = unlisted ? unlisted->size() : 0;
    for (std::size_t i = 0; i < roots.size(); ++i) {
        const ScanRoot& root = roots[i];
        if (pass) {
            // A root that cannot be opened keeps this stamp: a root made later differs from it.
            cache->watched.rootStamps[i] = files::stampOf(root.path);
            pass->opening = &cache->watched.rootStamps[i];
        }
        if (root.kind == ScanRoot::Kind::bundles)
            scanBundles(root.path, root.depth, taken, result, unlisted, cache, pass ? &*pass : nullptr);
        else
            scanEntryFolder(root.path, entries, result, unlisted);
    }
    if (cache) {
        // Files the scan no longer met are forgotten.
        std::erase_if(cache->files, [&](const auto& item) { return item.second.scan != cache->scans; });
        cache->watch.endRound();
        // The next scan gives the records kept in the cache, in this order.
        ScanCache::Watched& watched = cache->watched;
        bool complete = pass->complete && unlisted->size() == unlistedBefore;
        watched.order.reserve(result.size());
        for (const AppInfo& info : result) {
            auto it = complete ? cache->files.find(info.path) : cache->files.end();
            if (it == cache->files.end() || !it->second.record) {
                complete = false;  // a record not kept (its file could not be stamped)
                break;
            }
            watched.order.push_back(&*it->second.record);
        }
        watched.complete = complete;
        if (!complete) watched = {};
        cache->lastScanWasFull = true;
        cache->foldersListed = pass->listed;
    }
    return result;
}

namespace {

struct FolderEntry {
    std::string name;
    unsigned char type;  // DT_* as the listing reports it; DT_UNKNOWN when it cannot tell
};

// Lists an open folder (the descriptor stays open for the caller). failed,
// when given, is set when the listing could not be made or was cut short.
std::vector<FolderEntry> listFolder(int folderFd, bool* failed = nullptr) {
    std::vector<FolderEntry> entries;
    int listFd = dup(folderFd);
    DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0) close(listFd);
        if (failed) *failed = true;
        return entries;
    }
    for (;;) {
        errno = 0;
        dirent* e = readdir(dir);
        if (!e) {
            if (errno != 0 && failed) *failed = true;
            break;
        }
        std::string name = e->d_name;
        if (name != "." && name != "..") entries.push_back({std::move(name), e->d_type});
    }
    closedir(dir);
    return entries;
}

std::string resolveSymlinks(const std::string& path) {
    char buf[PATH_MAX];
    if (realpath(path.c_str(), buf)) return buf;
    // A dangling or cyclic link does not resolve itself; resolve the folders
    // above it, so that the same link reached through a linked folder is
    // still one entry.
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return path;
    if (!realpath(path.substr(0, slash).c_str(), buf)) return path;
    return std::string(buf) + path.substr(slash);
}

std::optional<Date> creationDate(int folderFd, const std::string& name) {
#ifdef __APPLE__
    struct stat sb {};
    if (fstatat(folderFd, name.c_str(), &sb, 0) != 0) return std::nullopt;
    auto since = std::chrono::seconds(sb.st_birthtimespec.tv_sec) + std::chrono::nanoseconds(sb.st_birthtimespec.tv_nsec);
    return Date(std::chrono::duration_cast<Date::duration>(since));
#else
    struct statx st {};
    if (statx(folderFd, name.c_str(), 0, STATX_BTIME, &st) != 0) return std::nullopt;
    if (!(st.stx_mask & STATX_BTIME)) return std::nullopt;
    auto since = std::chrono::seconds(st.stx_btime.tv_sec) + std::chrono::nanoseconds(st.stx_btime.tv_nsec);
    return Date(std::chrono::duration_cast<Date::duration>(since));
#endif
}

// Opens a folder to scan. A missing path, a file or a broken link is no
// folder; anything else (no permission, I/O error, too many open files) is
// one we could not read, and goes to unlisted. -1 when not opened.
int openScanFolder(const std::string& path, std::vector<std::string>* unlisted) {
    const int folderFd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        const int err = errno;
        if (unlisted && err != ENOENT && err != ENOTDIR && err != ELOOP && err != ENAMETOOLONG)
            unlisted->push_back(path);
    }
    return folderFd;
}

bool isFolder(int folderFd, const FolderEntry& entry) {
    if (entry.type == DT_DIR) return true;
    if (entry.type != DT_LNK && entry.type != DT_UNKNOWN) return false;
    struct stat st {};
    return fstatat(folderFd, entry.name.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
}

// A symbolic link: what it leads to can change without a change in its folder.
bool isLink(int folderFd, const FolderEntry& entry) {
    if (entry.type != DT_UNKNOWN) return entry.type == DT_LNK;
    struct stat st {};
    return fstatat(folderFd, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode);
}

}  // namespace

namespace {
// The stamp of a bundle's Info.plist, where the reader looks for it.
std::optional<files::FileStamp> infoPlistStamp(int folderFd, const std::string& bundleName) {
    for (const char* rel : {"/Contents/Info.plist", "/Info.plist"})
        if (auto stamp = files::stampAt(folderFd, bundleName + rel)) return stamp;
    return std::nullopt;
}
}  // namespace

namespace {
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
}  // namespace

namespace {
// Sub-folders of an applications folder deeper than this are not looked into.
constexpr int maxEntryDepth = 8;

// A desktop entry file as read: its bytes (nothing when it is not a regular
// file of at most maxEntryBytes, or cannot be opened), birth time and stamp.
struct EntryRead {
    std::optional<std::string> data;
    std::optional<Date> created;
    std::optional<files::FileStamp> stamp;
    bool otherNames = false;  // it has hard links besides this one
    int openError = 0;        // errno when it could not be opened or stamped
};

// A desktop entry's bytes and birth time with one statx on the open file:
// every show scans them all, so the system calls are counted. Only regular
// files, never a named pipe (opened without blocking).
EntryRead readEntryFile(int folderFd, const std::string& name) {
    EntryRead out;
#ifdef __APPLE__
    out.stamp = files::stampAt(folderFd, name);
    auto read = files::readWholeAt(folderFd, name, desktop::maxEntryBytes);
    if (read.status != files::ReadStatus::ok) return out;
    out.created = creationDate(folderFd, name);
    out.data = std::move(read.data);
    return out;
#else
    const int fd = openat(folderFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        out.openError = errno;
        return out;
    }
    struct statx st {};
    if (statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) {
        out.openError = errno;
    } else {
        files::FileStamp s;
        s.device = makedev(st.stx_dev_major, st.stx_dev_minor);
        s.inode = st.stx_ino;
        s.size = st.stx_size;
        s.mode = st.stx_mode;
        s.modifiedSec = st.stx_mtime.tv_sec;
        s.modifiedNsec = st.stx_mtime.tv_nsec;
        s.changedSec = st.stx_ctime.tv_sec;
        s.changedNsec = st.stx_ctime.tv_nsec;
        out.stamp = s;
        out.otherNames = S_ISREG(st.stx_mode) && st.stx_nlink > 1;
    }
    if (out.stamp && S_ISREG(st.stx_mode) && st.stx_size <= desktop::maxEntryBytes) {
        if (st.stx_mask & STATX_BTIME) {
            auto since = std::chrono::seconds(st.stx_btime.tv_sec) + std::chrono::nanoseconds(st.stx_btime.tv_nsec);
            out.created = Date(std::chrono::duration_cast<Date::duration>(since));
        }
        std::string data(static_cast<std::size_t>(st.stx_size), '\0');
        std::size_t got = 0;
        while (got < data.size()) {
            const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        data.resize(got);
        out.data = std::move(data);
    }
    close(fd);
    return out;
#endif
}

// Errors that say what the file is (missing, a dangling link, not allowed,
// not a file): they last until the file or its folder changes. Others (out of
// descriptors or memory, I/O) may be gone at the next look.
bool lastsUntilAChange(int error) {
    switch (error) {
    case ENOENT: case ENOTDIR: case ELOOP: case EACCES: case EPERM: case ENXIO: case ENODEV: case ENAMETOOLONG:
        return true;
    default:
        return false;
    }
}

void scanEntrySubfolder(const std::string& base, const std::string& relative, int depth, EntryScan& scan,
                        std::vector<AppInfo>& result, std::vector<std::string>* unlisted) {
    const std::string path = relative.empty() ? base : base + "/" + relative;
    const int folderFd = openScanFolder(path, unlisted);
    ScanPass* pass = scan.pass;
    if (pass) pass->opened(folderFd);
    if (folderFd < 0) return;
    // A folder reached twice (links that loop, or two roots that are one) is read once.
    struct stat st {};
    const bool stamped = fstat(folderFd, &st) == 0;
    if (!stamped || !scan.visitedFolders.insert({st.st_dev, st.st_ino}).second) {
        if (pass && !stamped) pass->complete = false;
        close(folderFd);
        return;
    }
    bool listFailed = false;
    auto entries = listFolder(folderFd, &listFailed);
    if (pass && listFailed) pass->complete = false;
    // The listing's order is the file system's: sort, so that which of two
    // same-named entries wins does not depend on it.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const FolderEntry& e : entries) {
        if (e.name.starts_with(".") || !text::isValidUtf8(e.name)) continue;
        const std::string rel = relative.empty() ? e.name : relative + "/" + e.name;
        if (e.name.ends_with(".desktop")) {
            // An earlier folder's entry of the same ID hides this one, even a hidden one.
            if (!scan.ids.insert(desktop::desktopFileId(rel)).second) continue;
            const std::string full = base + "/" + rel;
            // A link's target, or a file with other names, may be edited
            // where this folder's watch does not see it: it is stamped again
            // at the next scan.
            const bool link = pass && isLink(folderFd, e);
            ScanCache* cache = scan.cache;
            if (cache) {
                auto it = cache->files.find(full);
                std::optional<files::FileStamp> stamp;
                if (it != cache->files.end() && (stamp = files::stampAt(folderFd, e.name)) == it->second.stamp) {
                    // Unchanged: only what lies outside the file is judged again.
                    const auto& made = it->second;
                    if (pass && (link || made.otherNames)) pass->restamp(full, stamp);
                    if (!made.tryExec.empty()) {
                        const bool found = desktop::findExecutable(made.tryExec, scan.context.path).has_value();
                        if (pass) pass->verdict(made.tryExec, found);
                        if (!found) {
                            cache->files.erase(it);
                            continue;
                        }
                    }
                    it->second.scan = cache->scans;
                    if (made.record) result.push_back(*made.record);
                    continue;
                }
                cache->readPaths.push_back(full);
            }
            EntryRead read = readEntryFile(folderFd, e.name);
            if (pass) {
                if (link || read.otherNames) pass->restamp(full, read.stamp);
                if (read.openError && !lastsUntilAChange(read.openError)) pass->complete = false;
            }
            if (!read.data) continue;
            auto entry = desktop::parse(*read.data);
            std::optional<AppInfo> record;
            const auto reason = entry ? desktop::exclusionReason(*entry, scan.context)
                                      : std::optional<std::string>("not an entry");
            if (!reason) {
                const std::string id = desktop::desktopFileId(rel);
                AppInfo info = AppInfo::make(full, *entry->localized("Name", scan.context.locale),
                                             id.substr(0, id.size() - 8), read.created,
                                             desktop::genreLabel(entry->list("Categories")));
                info.setSearchTerms(desktop::searchTerms(*entry, scan.context.locale));
                record = std::move(info);
            }
            // The verdict on the program TryExec names, where the entry's fate hangs on it.
            if (pass && entry) {
                if (reason == "TryExec")
                    pass->verdict(entry->string("TryExec").value_or(""), false);
                else if (auto program = entry->string("TryExec"); record && program)
                    pass->verdict(*program, true);
            }
            // An entry left out for its TryExec alone is read again next time,
            // when the program may be there.
            if (cache && read.stamp && reason != "TryExec")
                cache->files[full] =
                    ScanCache::Made{*read.stamp, std::nullopt, record,
                                    record ? entry->string("TryExec").value_or("") : "", cache->scans, read.otherNames};
            if (record) result.push_back(std::move(*record));
        } else if (depth < maxEntryDepth) {
            // A link may come to lead to a folder, or to another one.
            const bool link = pass && isLink(folderFd, e);
            if (link) pass->restamp(base + "/" + rel, files::stampAt(folderFd, e.name));
            if (isFolder(folderFd, e)) {
                if (link) pass->opening = &scan.cache->watched.restamps.back().stamp;
                scanEntrySubfolder(base, rel, depth + 1, scan, result, unlisted);
            }
        }
    }
    close(folderFd);
}
}  // namespace

void scanEntryFolder(const std::string& path, EntryScan& scan, std::vector<AppInfo>& result,
                     std::vector<std::string>* unlisted) {
    scanEntrySubfolder(path, "", 0, scan, result, unlisted);
}

std::optional<std::string> genreLabel(std::string_view declaredCategory) {
    // One pass over the text, like a plain replace-all: a prefix that only
    // forms once another is removed stays.
    const std::string_view prefix = "public.app-category.";
    std::string reduced;
    for (std::size_t pos = 0; pos < declaredCategory.size();) {
        if (declaredCategory.substr(pos, prefix.size()) == prefix) {
            pos += prefix.size();
        } else {
            reduced += declaredCategory[pos++];
        }
    }
    if (reduced.ends_with("games")) return text::localized("ゲーム");
    static const std::pair<const char*, const char*> table[] = {
        {"productivity", "仕事効率化"},
        {"utilities", "ユーティリティ"},
        {"developer-tools", "開発"},
        {"graphics-design", "グラフィック＆デザイン"},
        {"photography", "写真"},
        {"video", "ビデオ"},
        {"music", "ミュージック"},
        {"entertainment", "エンターテインメント"},
        {"social-networking", "ソーシャル"},
        {"education", "教育"},
        {"business", "ビジネス"},
        {"finance", "ファイナンス"},
        {"lifestyle", "ライフスタイル"},
        {"news", "ニュース"},
        {"reference", "辞書／辞典／その他"},
        {"travel", "旅行"},
        {"weather", "天気"},
        {"healthcare-fitness", "ヘルスケア＆フィットネス"},
        {"medical", "医療"},
        {"sports", "スポーツ"},
    };
    for (const auto& [key, value] : table)
        if (reduced == key) return text::localized(value);
    return std::nullopt;
}

std::optional<std::string> genreLabelForBundleAt(const std::string& bundlePath) {
    if (bundlePath.ends_with(".desktop")) return desktop::genreLabelForEntryAt(bundlePath);
    return genreLabelForBundleAt(AT_FDCWD, bundlePath);
}

std::optional<std::string> genreLabelForBundleAt(int folderFd, const std::string& bundleName) {
    auto info = bundle::readInfoPlistAt(folderFd, bundleName);
    if (!info) return std::nullopt;
    auto category = bundle::stringValue(*info, "LSApplicationCategoryType");
    if (!category) return std::nullopt;
    return genreLabel(*category);
}
