#include "app/SingleInstance.h"

#include "formats/base/Trace.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <utility>

#include "app/InstanceHandoff.h"

namespace {

const QByteArray request(handoff::request.data(), qsizetype(handoff::request.size()));
const QByteArray activate(handoff::activate.data(), qsizetype(handoff::activate.size()));
const QByteArray toggle(handoff::toggle.data(), qsizetype(handoff::toggle.size()));
const QByteArray toggleWithToken(handoff::toggleWithToken.data(), qsizetype(handoff::toggleWithToken.size()));
const QByteArray reply(handoff::reply.data(), qsizetype(handoff::reply.size()));
constexpr qsizetype maxTokenSize = qsizetype(handoff::maxTokenSize);
// A server reads no more than this from one connection, and drops a client that
// has not sent a full request within idleMs.
constexpr qint64 readCap = 256;
constexpr int idleMs = 1000;
// Long enough for a live server's kernel to accept; a dead socket refuses at once.
constexpr int probeMs = 200;

// Whether more bytes could still make a request of what has come so far (no line end yet).
bool couldBecomeRequest(const QByteArray& received) {
    for (const QByteArray& whole : {request, activate, toggle, toggleWithToken})
        if (whole.startsWith(received)) return true;
    const QByteArray* prefix = received.startsWith(activate) ? &activate
                               : received.startsWith(toggleWithToken) ? &toggleWithToken
                                                                      : nullptr;
    if (!prefix) return false;
    const QByteArray token = received.mid(prefix->size());
    return token.size() <= maxTokenSize && std::all_of(token.begin(), token.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

// The lock that makes "is the socket dead? then replace it" one step among
// racing starts: an exclusive flock on a file beside the socket. The kernel
// lets go of it when its holder dies, so no lock is ever stale. The holder
// removes the file before it lets go; a start that locked a file already
// removed (its inode no longer at the path) tries again.
class StartupLock {
public:
    StartupLock(std::string path, int waitMs) : path_(std::move(path)) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        for (;;) {
            fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd_ < 0) return;
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                struct stat held {}, named {};
                if (::fstat(fd_, &held) == 0 && ::stat(path_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
                    held.st_ino == named.st_ino)
                    return;
            } else if (errno != EWOULDBLOCK && errno != EINTR) {
                release();
                return;
            }
            ::close(fd_);
            fd_ = -1;
            if (std::chrono::steady_clock::now() >= deadline) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~StartupLock() {
        if (fd_ < 0) return;
        ::unlink(path_.c_str());
        release();
    }
    StartupLock(const StartupLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    void release() {
        ::close(fd_);
        fd_ = -1;
    }
    std::string path_;
    int fd_ = -1;
};

// True when something accepts connections at path (whether or not it answers yet).
bool someoneListens(const std::string& path) {
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    bool live = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (!live && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        live = ::poll(&p, 1, probeMs) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    ::close(fd);
    return live;
}

// Listens at path on a socket only this user can reach: it is bound in a
// private folder beside path, made unreachable by others, then renamed into
// place (a rename replaces whatever is there). -1 with errno when it fails.
int listenPrivately(const std::string& path) {
    sockaddr_un address{};
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    std::string privateFolder = folder + "/.tilora-XXXXXX";
    if (privateFolder.size() + 8 >= sizeof address.sun_path || path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    if (!::mkdtemp(privateFolder.data())) return -1;  // mode 0700
    const std::string bound = privateFolder + "/socket";
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, bound.c_str(), bound.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              ::chmod(bound.c_str(), 0600) == 0 && ::listen(fd, 16) == 0 && ::rename(bound.c_str(), path.c_str()) == 0;
    const int failure = errno;
    if (!ok) {
        if (fd >= 0) ::close(fd);
        fd = -1;
        ::unlink(bound.c_str());
    }
    ::rmdir(privateFolder.c_str());
    errno = failure;
    return fd;
}

// One client's connection: what it sent so far, dropped after idleMs.
class Connection : public QObject {
public:
    Connection(int fd, QObject* parent, std::function<void(handoff::Ask, const QByteArray&)> shown)
        : QObject(parent), fd_(fd), shown_(std::move(shown)), readable_(fd, QSocketNotifier::Read, this) {
        connect(&readable_, &QSocketNotifier::activated, this, [this] { read(); });
        QTimer::singleShot(idleMs, this, [this] { end(); });
    }
    ~Connection() override {
        if (fd_ >= 0) ::close(fd_);
    }

private:
    void read() {
        char buffer[readCap];
        const ssize_t n = ::recv(fd_, buffer, std::size_t(readCap - received_.size()), 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (n <= 0) return end();  // closed before a whole request
        received_.append(buffer, n);
        // Only an exact request counts; anything else ends the connection unanswered.
        const qsizetype lineEnd = received_.indexOf('\n');
        if (lineEnd < 0) {
            if (!couldBecomeRequest(received_) || received_.size() >= readCap) end();
            return;
        }
        const QByteArray line = received_.left(lineEnd + 1);
        QByteArray token;
        bool toggles = false;
        if (line.startsWith(activate) || line.startsWith(toggleWithToken)) {
            toggles = line.startsWith(toggleWithToken);
            const qsizetype from = toggles ? toggleWithToken.size() : activate.size();
            token = line.mid(from, line.size() - from - 1);
            if (!SingleInstance::isValidActivationToken(token)) return end();
        } else if (line == toggle) {
            toggles = true;
        } else if (line != request) {
            return end();
        }
        // One request a connection.
        (void)::send(fd_, reply.constData(), std::size_t(reply.size()), MSG_NOSIGNAL);
        end();
        trace::mark("show requested");
        shown_(toggles ? handoff::Ask::toggle : handoff::Ask::show, token);
    }
    void end() {
        readable_.setEnabled(false);
        deleteLater();
    }

    int fd_;
    QByteArray received_;
    std::function<void(handoff::Ask, const QByteArray&)> shown_;
    QSocketNotifier readable_;
};

}  // namespace

SingleInstance::SingleInstance(std::string name) : name_(std::move(name)) {}

std::string SingleInstance::defaultName() { return handoff::defaultSocketName(); }

bool SingleInstance::isValidActivationToken(const QByteArray& token) {
    return handoff::isValidActivationToken(std::string_view(token.constData(), std::size_t(token.size())));
}

bool SingleInstance::askRunningToShow(int timeoutMs, const QByteArray& activationToken) {
    return askRunning(handoff::Ask::show, timeoutMs, activationToken);
}

bool SingleInstance::askRunning(handoff::Ask ask, int timeoutMs, const QByteArray& activationToken) {
    return handoff::askRunning(handoff::socketPath(name_), ask,
                                     std::string_view(activationToken.constData(), std::size_t(activationToken.size())),
                                     timeoutMs);
}

SingleInstance::~SingleInstance() { close(); }

void SingleInstance::close() {
    if (listenFd_ < 0) return;
    delete incoming_;
    incoming_ = nullptr;
    ::close(listenFd_);
    listenFd_ = -1;
    // Only the file this instance made: a later instance may have replaced it.
    struct stat st {};
    const std::string path = handoff::socketPath(name_);
    if (::lstat(path.c_str(), &st) == 0 && st.st_dev == socketDevice_ && st.st_ino == socketInode_) ::unlink(path.c_str());
}

bool SingleInstance::listen() {
    error_.clear();
    if (listenFd_ >= 0) return true;

    // Racing starts take turns here, so one never removes the socket another has just made.
    const std::string path = handoff::socketPath(name_);
    const StartupLock lock(path + ".lock", 3000);
    if (!lock.held()) {
        error_ = "could not take the start-up lock " + path + ".lock: " + std::strerror(errno);
        return false;
    }

    // The socket is renamed into place, replacing whatever is there, a live
    // instance's socket included: so look first. Something that accepts is a
    // live instance; anything else was left behind by a run that ended without
    // closing it, and is replaced.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && someoneListens(path)) {
        error_ = "another instance is running on " + name_;
        return false;
    }
    const int fd = listenPrivately(path);
    if (fd < 0) {
        error_ = "cannot listen on " + name_ + ": " + std::strerror(errno);
        return false;
    }
    if (::lstat(path.c_str(), &st) == 0) {
        socketDevice_ = st.st_dev;
        socketInode_ = st.st_ino;
    }
    listenFd_ = fd;
    incoming_ = new QSocketNotifier(listenFd_, QSocketNotifier::Read, this);
    connect(incoming_, &QSocketNotifier::activated, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::accept() {
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // EAGAIN: none left; anything else: the next report tries again
        }
        new Connection(fd, this, [this](handoff::Ask ask, const QByteArray& token) {
            if (ask == handoff::Ask::toggle)
                emit toggleRequested(token);
            else
                emit showRequested(token);
        });
    }
}
