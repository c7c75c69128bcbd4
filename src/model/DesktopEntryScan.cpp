// The desktop entries of an applications folder and its sub-folders.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "model/Genres.h"
#include "model/ScanParts.h"
#include "formats/base/Text.h"

using namespace scan_detail;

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
        if (desktop::isEntryFile(e.name)) {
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
