#include "platform/FolderWatch.h"

#include <utility>

#if defined(__linux__)
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

FolderWatch::~FolderWatch() { close(); }

FolderWatch::FolderWatch(FolderWatch&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      round_(other.round_),
      rounds_(std::move(other.rounds_)) {
    other.rounds_.clear();
}

FolderWatch& FolderWatch::operator=(FolderWatch&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        round_ = other.round_;
        rounds_ = std::move(other.rounds_);
        other.rounds_.clear();
    }
    return *this;
}

void FolderWatch::close() {
#if defined(__linux__)
    if (fd_ >= 0) ::close(fd_);
#endif
    fd_ = -1;
    rounds_.clear();
}

#if defined(__linux__)

namespace {
// What a change made by another machine does not reach: the kernel only
// reports the changes made through this one.
bool isSharedOverNetwork(long type) {
    switch (static_cast<unsigned long>(type)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x00C36400:  // Ceph
    case 0x5346414F:  // AFS
    case 0x6B414653:  // kAFS
    case 0x01021997:  // 9P (folders shared with a virtual machine)
    case 0x65735546:  // FUSE (sshfs and the like)
    case 0x73757245:  // Coda
    case 0x01161970:  // GFS2
    case 0x7461636F:  // OCFS2
    case 0x0BD00BD0:  // Lustre
        return true;
    default:
        return false;
    }
}

constexpr std::uint32_t changeEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                       IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
}  // namespace

void FolderWatch::beginRound() {
    ++round_;
    if (fd_ >= 0) return;
    // Close-on-exec: the applications the program starts must not inherit it.
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Folders are named through /proc/self/fd, which watches exactly the
    // folder that was opened; without it nothing can be watched.
    if (fd_ >= 0 && access("/proc/self/fd", X_OK) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

FolderWatch::Added FolderWatch::watch(int folderFd, const std::string& name) {
    if (fd_ < 0) return Added::failed;
    std::string path = "/proc/self/fd/" + std::to_string(folderFd);
    if (!name.empty()) path += "/" + name;
    struct statfs fs {};
    if (statfs(path.c_str(), &fs) != 0) {
        const int err = errno;
        return err == ENOENT || err == ENOTDIR || err == ELOOP ? Added::absent : Added::failed;
    }
    if (isSharedOverNetwork(fs.f_type)) return Added::failed;
    const int wd = inotify_add_watch(fd_, path.c_str(), changeEvents | IN_ONLYDIR);
    if (wd < 0) {
        const int err = errno;
        return err == ENOENT || err == ENOTDIR || err == ELOOP ? Added::absent : Added::failed;
    }
    rounds_[wd] = round_;
    return Added::watched;
}

void FolderWatch::endRound() {
    if (fd_ < 0) return;
    // Removing a watch queues an IN_IGNORED event, which drain() passes over.
    for (auto it = rounds_.begin(); it != rounds_.end();) {
        if (it->second != round_) {
            inotify_rm_watch(fd_, it->first);
            it = rounds_.erase(it);
        } else {
            ++it;
        }
    }
}

FolderWatch::Changes FolderWatch::drain() {
    if (fd_ < 0) return Changes::none;
    Changes changes = Changes::none;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) return Changes::some;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
            // A watch ended: removed here, or by the kernel after the folder's
            // deletion or unmount, which came as events of their own.
            if (event.mask == IN_IGNORED) {
                rounds_.erase(event.wd);
                continue;
            }
            // Everything else, the queue's overflow included, is a change.
            changes = Changes::some;
        }
    }
    return changes;
}

#else

void FolderWatch::beginRound() { ++round_; }
FolderWatch::Added FolderWatch::watch(int, const std::string&) { return Added::failed; }
void FolderWatch::endRound() {}
FolderWatch::Changes FolderWatch::drain() { return Changes::none; }

#endif
