// Listing and opening the folders of a scan.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "model/ScanParts.h"

namespace scan_detail {

// Lists an open folder (the descriptor stays open for the caller). failed,
// when given, is set when the listing could not be made or was cut short.
std::vector<FolderEntry> listFolder(int folderFd, bool* failed) {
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

}  // namespace scan_detail
