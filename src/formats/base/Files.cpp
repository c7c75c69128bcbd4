/*
 * Stamps files, replaces them whole, reads them up to a size limit, and moves one aside under a
 * new name. The path forms of stamping and reading hand over to the folder-relative forms with
 * AT_FDCWD, so both take the same steps. Writing and clearing leftovers share the link resolution
 * and the temporary-name prefix, which is how the second finds what an interrupted write left
 * behind. No state is kept between calls.
 */
#include "formats/base/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>

namespace fs = std::filesystem;

namespace files {

namespace {
FileStamp stampFrom(const struct stat& st) {
    FileStamp stamp;
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.mode = static_cast<std::uint32_t>(st.st_mode);
#ifdef __APPLE__
    stamp.modifiedSec = st.st_mtimespec.tv_sec;
    stamp.modifiedNsec = st.st_mtimespec.tv_nsec;
    stamp.changedSec = st.st_ctimespec.tv_sec;
    stamp.changedNsec = st.st_ctimespec.tv_nsec;
#else
    stamp.modifiedSec = st.st_mtim.tv_sec;
    stamp.modifiedNsec = st.st_mtim.tv_nsec;
    stamp.changedSec = st.st_ctim.tv_sec;
    stamp.changedNsec = st.st_ctim.tv_nsec;
#endif
    return stamp;
}
}  // namespace

std::optional<FileStamp> stampOf(const std::string& path) { return stampAt(AT_FDCWD, path); }

// Flags of 0 make fstatat follow links, so a link's stamp is that of the file it points to, and a
// dangling link gives nothing.
std::optional<FileStamp> stampAt(int folderFd, const std::string& name) {
    struct stat st {};
    if (::fstatat(folderFd, name.c_str(), &st, 0) != 0) return std::nullopt;
    return stampFrom(st);
}

std::optional<FileStamp> stampOfOpen(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return stampFrom(st);
}

fs::path resolveLinks(const fs::path& path) {
    fs::path current = path;
    std::error_code ec;
    // Forty hops, as the system allows: a loop ends as the path it reached.
    for (int hop = 0; hop < 40 && fs::is_symlink(current, ec); ++hop) {
        fs::path target = fs::read_symlink(current, ec);
        if (ec) break;
        // A relative target counts from the link's own folder: /a/b/link to ../c becomes
        // /a/b/../c, left unnormalized.
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return current;
}

namespace {
std::string temporaryPrefix(const fs::path& path) { return "." + path.filename().string() + "."; }

// mkstemp's six characters.
bool isTemporaryName(const std::string& name, const std::string& prefix) {
    // For "a.conf" the prefix is ".a.conf.", 8 characters, so only names of exactly 14 can match.
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}
}  // namespace

// Links are resolved as in writeAtomically, so the search is in the folder where its temporaries
// are made. A temporary still being written matches too, so this must not overlap a write of the
// same path.
std::size_t removeStaleTemporaries(const fs::path& path) {
    const fs::path target = resolveLinks(path);
    const std::string prefix = temporaryPrefix(target);
    std::error_code ec;
    std::size_t removed = 0;
    fs::directory_iterator it(target.parent_path().empty() ? fs::path(".") : target.parent_path(), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeEc;
        // Only our own regular files: never a link, never a folder.
        if (!isTemporaryName(name, prefix) || !it->is_regular_file(typeEc) || it->is_symlink(typeEc)) continue;
        std::error_code rmEc;
        if (fs::remove(it->path(), rmEc)) ++removed;
    }
    return removed;
}

// Returns nothing on success, else the error text. The data goes to a temporary in the target's
// own folder, as rename cannot cross file systems; readers then find either the old content or the
// new.
std::optional<std::string> writeAtomically(const fs::path& requested, const std::string& data) {
    // A link (a dotfiles setup) stays a link: the file it points to is replaced.
    const fs::path path = resolveLinks(requested);
    std::error_code linkEc;
    // Still a link after all the hops means a loop; going on would let rename replace the link
    // itself.
    if (fs::is_symlink(path, linkEc)) return std::string(std::strerror(ELOOP)) + " (" + requested.string() + ")";
    std::string tmpl = (path.parent_path() / (temporaryPrefix(path) + "XXXXXX")).string();
    int fd = mkstemp(tmpl.data());
    if (fd < 0) return std::string(std::strerror(errno)) + " (" + path.string() + ")";
    // The error number is passed by value because close and unlink may change errno.
    auto fail = [&](int err) {
        close(fd);
        unlink(tmpl.c_str());
        return std::string(std::strerror(err)) + " (" + path.string() + ")";
    };
    struct stat old {};
    // mkstemp creates the file as 0600, so the old file's permission bits are copied over, or 0644
    // is set when there is none.
    fchmod(fd, stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    std::size_t written = 0;
    while (written < data.size()) {
        ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        written += static_cast<std::size_t>(n);
    }
    // The data must be on disk before the rename, or a crash could leave the new name on
    // incomplete content.
    if (fsync(fd) != 0) return fail(errno);
    // fail() would close the descriptor a second time, so from here on the cleanup only unlinks.
    if (close(fd) != 0) {
        int err = errno;
        unlink(tmpl.c_str());
        return std::string(std::strerror(err)) + " (" + path.string() + ")";
    }
    if (rename(tmpl.c_str(), path.c_str()) != 0) {
        int err = errno;
        unlink(tmpl.c_str());
        return std::string(std::strerror(err)) + " (" + path.string() + ")";
    }
    // The new name itself must reach the disk too.
    int dirFd = open(path.parent_path().empty() ? "." : path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The replacement has already happened, so a failure to sync the folder is not reported.
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return std::nullopt;
}

ReadResult readWhole(const fs::path& path, std::size_t maxBytes) { return readWholeAt(AT_FDCWD, path.string(), maxBytes); }

ReadResult readWholeAt(int folderFd, const std::string& relativePath, std::size_t maxBytes) {
    // Non-blocking, so that a named pipe in place of a file cannot stall us;
    // only regular files are read.
    int fd = openat(folderFd, relativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        int err = errno;
        return {err == ENOENT || err == ENOTDIR ? ReadStatus::missing : ReadStatus::unreadable, {}, std::strerror(err)};
    }
    struct stat st {};
    // The check is on the open descriptor, so it describes the very file that is read, even if the
    // path is replaced meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return {ReadStatus::unreadable, {}, "not a regular file"};
    }
    if (static_cast<std::size_t>(st.st_size) > maxBytes) {
        close(fd);
        return {ReadStatus::tooLarge, {}, "file too large"};
    }
    // Read to the size the file has; no last read is needed to find the end.
    std::string data(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < data.size()) {
        ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            close(fd);
            return {ReadStatus::unreadable, {}, std::strerror(err)};
        }
        // The file shrank after fstat; the resize below drops the unfilled zero bytes. Bytes added
        // after fstat are not read.
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    data.resize(got);
    close(fd);
    return {ReadStatus::ok, std::move(data), {}};
}

std::optional<fs::path> keepAside(const fs::path& path) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
    std::error_code ec;
    fs::path target = path;
    target += std::string(".unreadable-") + stamp;
    // The stamp counts whole seconds, so a second file set aside within one gets "-2", the next
    // "-3". An error makes exists return false, which ends the loop with ec set.
    for (int n = 2; fs::exists(target, ec); ++n) {
        target = path;
        target += std::string(".unreadable-") + stamp + "-" + std::to_string(n);
    }
    if (ec) return std::nullopt;  // the folder cannot even be looked into
    fs::rename(path, target, ec);
    if (ec) return std::nullopt;
    return target;
}

}  // namespace files
