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

#include "model/BundleInfo.h"
#include "model/DesktopEntry.h"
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

std::vector<AppInfo> scanApplications(const std::vector<ScanRoot>& roots, std::vector<std::string>* unlisted,
                                      ScanCache* cache) {
    std::unordered_set<std::string> taken;
    std::vector<AppInfo> result;
    EntryScan entries{desktop::Context::fromEnvironment(), {}, {}, cache};
    if (cache) {
        // Entries are judged and named in the desktop's context: another one judges them all anew.
        std::string context;
        for (const auto& d : entries.context.currentDesktops) context += d + ':';
        context += '\n' + entries.context.locale + '\n';
        for (const auto& p : entries.context.path) context += p + ':';
        if (context != cache->context) {
            cache->files.clear();
            cache->context = std::move(context);
        }
        ++cache->scans;
        cache->readPaths.clear();
    }
    for (const auto& root : roots) {
        if (root.kind == ScanRoot::Kind::bundles)
            scanFolder(root.path, root.depth, taken, result, unlisted, cache);
        else
            scanEntryFolder(root.path, entries, result, unlisted);
    }
    // Files the scan no longer met are forgotten.
    if (cache) std::erase_if(cache->files, [&](const auto& item) { return item.second.scan != cache->scans; });
    return result;
}

namespace {

struct FolderEntry {
    std::string name;
    unsigned char type;  // DT_* as the listing reports it; DT_UNKNOWN when it cannot tell
};

// Lists an open folder (the descriptor stays open for the caller).
std::vector<FolderEntry> listFolder(int folderFd) {
    std::vector<FolderEntry> entries;
    int listFd = dup(folderFd);
    if (listFd < 0) return entries;
    DIR* dir = fdopendir(listFd);
    if (!dir) {
        close(listFd);
        return entries;
    }
    while (dirent* e = readdir(dir)) {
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

}  // namespace

namespace {
// The stamp of a bundle's Info.plist, where the reader looks for it.
std::optional<files::FileStamp> infoPlistStamp(int folderFd, const std::string& bundleName) {
    for (const char* rel : {"/Contents/Info.plist", "/Info.plist"})
        if (auto stamp = files::stampAt(folderFd, bundleName + rel)) return stamp;
    return std::nullopt;
}
}  // namespace

void scanFolder(const std::string& path, int depth, std::unordered_set<std::string>& taken,
                std::vector<AppInfo>& result, std::vector<std::string>* unlisted, ScanCache* cache) {
    // realpath costs a readlink per path component. An entry that is not a
    // link resolves to the resolved folder plus its name, so the folder is
    // resolved once and only links (or entries of unknown type) on their own.
    // Entries are reached relative to the open folder, which spares the
    // kernel a walk of the whole path for every file.
    const int folderFd = openScanFolder(path, unlisted);
    if (folderFd < 0) return;
    std::optional<std::string> resolvedFolder;
    for (const FolderEntry& entry : listFolder(folderFd)) {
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
            if (!taken.insert(resolved).second) continue;
            // The bundle folder's stamp covers its name and creation; the
            // Info.plist's covers the genre.
            std::optional<files::FileStamp> stamp, info;
            if (cache) {
                stamp = files::stampAt(folderFd, name);
                info = infoPlistStamp(folderFd, name);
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
        } else if (depth >= 2 && isFolder(folderFd, entry)) {
            scanFolder(full, depth - 1, taken, result, unlisted, cache);
        }
    }
    close(folderFd);
}

namespace {
// Sub-folders of an applications folder deeper than this are not looked into.
constexpr int maxEntryDepth = 8;

// A desktop entry's bytes and birth time with one statx on the open file:
// every show scans them all, so the system calls are counted. Only regular
// files, never a named pipe (opened without blocking).
// stamp receives the stamps of the file read.
std::optional<std::string> readEntryFile(int folderFd, const std::string& name, std::optional<Date>& created,
                                         std::optional<files::FileStamp>& stamp) {
#ifdef __APPLE__
    stamp = files::stampAt(folderFd, name);
    auto read = files::readWholeAt(folderFd, name, desktop::maxEntryBytes);
    if (read.status != files::ReadStatus::ok) return std::nullopt;
    created = creationDate(folderFd, name);
    return std::move(read.data);
#else
    const int fd = openat(folderFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> out;
    struct statx st {};
    if (statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &st) == 0 && S_ISREG(st.stx_mode) &&
        st.stx_size <= desktop::maxEntryBytes) {
        files::FileStamp s;
        s.device = makedev(st.stx_dev_major, st.stx_dev_minor);
        s.inode = st.stx_ino;
        s.size = st.stx_size;
        s.mode = st.stx_mode;
        s.modifiedSec = st.stx_mtime.tv_sec;
        s.modifiedNsec = st.stx_mtime.tv_nsec;
        s.changedSec = st.stx_ctime.tv_sec;
        s.changedNsec = st.stx_ctime.tv_nsec;
        stamp = s;
        if (st.stx_mask & STATX_BTIME) {
            auto since = std::chrono::seconds(st.stx_btime.tv_sec) + std::chrono::nanoseconds(st.stx_btime.tv_nsec);
            created = Date(std::chrono::duration_cast<Date::duration>(since));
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
        out = std::move(data);
    }
    close(fd);
    return out;
#endif
}

void scanEntrySubfolder(const std::string& base, const std::string& relative, int depth, EntryScan& scan,
                        std::vector<AppInfo>& result, std::vector<std::string>* unlisted) {
    const std::string path = relative.empty() ? base : base + "/" + relative;
    const int folderFd = openScanFolder(path, unlisted);
    if (folderFd < 0) return;
    // A folder reached twice (links that loop, or two roots that are one) is read once.
    struct stat st {};
    if (fstat(folderFd, &st) != 0 || !scan.visitedFolders.insert({st.st_dev, st.st_ino}).second) {
        close(folderFd);
        return;
    }
    auto entries = listFolder(folderFd);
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
            ScanCache* cache = scan.cache;
            if (cache) {
                auto it = cache->files.find(full);
                if (it != cache->files.end() && files::stampAt(folderFd, e.name) == it->second.stamp) {
                    // Unchanged: only what lies outside the file is judged again.
                    const auto& made = it->second;
                    if (!made.tryExec.empty() && !desktop::findExecutable(made.tryExec, scan.context.path)) {
                        cache->files.erase(it);
                        continue;
                    }
                    it->second.scan = cache->scans;
                    if (made.record) result.push_back(*made.record);
                    continue;
                }
                cache->readPaths.push_back(full);
            }
            std::optional<Date> created;
            std::optional<files::FileStamp> stamp;
            auto data = readEntryFile(folderFd, e.name, created, stamp);
            if (!data) continue;
            auto entry = desktop::parse(*data);
            std::optional<AppInfo> record;
            const auto reason = entry ? desktop::exclusionReason(*entry, scan.context)
                                      : std::optional<std::string>("not an entry");
            if (!reason) {
                const std::string id = desktop::desktopFileId(rel);
                AppInfo info = AppInfo::make(full, *entry->localized("Name", scan.context.locale),
                                             id.substr(0, id.size() - 8), created,
                                             desktop::genreLabel(entry->list("Categories")));
                info.setSearchTerms(desktop::searchTerms(*entry, scan.context.locale));
                record = std::move(info);
            }
            // An entry left out for its TryExec alone is read again next time,
            // when the program may be there.
            if (cache && stamp && reason != "TryExec")
                cache->files[full] = ScanCache::Made{*stamp, std::nullopt, record,
                                                     record ? entry->string("TryExec").value_or("") : "", cache->scans};
            if (record) result.push_back(std::move(*record));
        } else if (depth < maxEntryDepth && isFolder(folderFd, e)) {
            scanEntrySubfolder(base, rel, depth + 1, scan, result, unlisted);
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
