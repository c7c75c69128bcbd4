/*
 * Carries one request from a second start to the running launcher over a Unix socket and reports
 * whether it was answered. defaultSocketName and socketPath settle where the socket is, and
 * askRunning connects, sends one line and reads the reply. The socket is non-blocking, and its
 * waits share one deadline, so a stalled launcher cannot hold the caller much beyond the timeout.
 * Failures of any kind come back as plain false, without a reason.
 */
#include "app/InstanceHandoff.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace handoff {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, since poll reads a negative timeout as "wait forever"; a deadline already passed
// gives 0, a poll that returns at once.
int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(0, left));
}

// Waits until fd is ready for events or the deadline passes.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, remainingMs(deadline));
        // Errors and hang-ups also count as ready; the send or recv that follows finds out which
        // it was.
        if (n > 0) return true;
        // A signal restarts the wait with only the time that is left, not the whole timeout.
        if (n == 0 || errno != EINTR) return false;
    }
}

}  // namespace

std::string defaultSocketName() {
    const std::string base = "tilora-" + std::to_string(::getuid());
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    // The variable alone is not enough: it must name an existing directory, otherwise the bare
    // name is returned and socketPath places it.
    if (runtime && *runtime && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) {
        std::string path = runtime;
        if (path.back() != '/') path += '/';
        path += base;
        // A socket address holds 108 bytes on Linux, the final zero included; staying under 100
        // keeps clear of that.
        if (path.size() < 100) return path;
    }
    return base;
}

std::string socketPath(const std::string& name) {
    if (!name.empty() && name.front() == '/') return name;
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp && *tmp ? tmp : "/tmp";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // "tilora-1000" with TMPDIR=/var/tmp/ gives /var/tmp/tilora-1000. A folder of "/" alone keeps
    // its slash.
    return folder + "/" + name;
}

bool isValidActivationToken(std::string_view token) {
    if (token.empty() || token.size() > maxTokenSize) return false;
    // Spaces and control characters are refused because a newline ends the message: a token
    // holding one would cut the request short.
    return std::all_of(token.begin(), token.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

bool askRunning(const std::string& path, Ask ask, std::string_view activationToken, int timeoutMs) {
    // Fixed once, so time spent on connecting is taken from what is left for sending and reading.
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    bool ok = false;
    do {
        // A live server's kernel accepts at once; a full backlog answers EAGAIN.
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            if (errno != EAGAIN && errno != EINPROGRESS && errno != EINTR) break;
            if (!waitFor(fd, POLLOUT, deadline)) break;
            int error = 0;
            socklen_t size = sizeof error;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) break;
        }
        // An invalid token does not stop the request; the form without a token is sent instead.
        const bool withToken = isValidActivationToken(activationToken);
        std::string message;
        if (ask == Ask::toggle)
            message = withToken ? std::string(toggleWithToken) + std::string(activationToken) + "\n" : std::string(toggle);
        else
            message = withToken ? std::string(activate) + std::string(activationToken) + "\n" : std::string(request);
        std::size_t sent = 0;
        bool failed = false;
        while (sent < message.size() && !failed) {
            // MSG_NOSIGNAL turns a connection closed by the other side into an error here; without
            // it SIGPIPE would end the program. A short send goes on from the bytes already sent.
            const ssize_t n = ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
            if (n > 0) sent += static_cast<std::size_t>(n);
            else if (n < 0 && errno == EINTR) continue;
            else if (n < 0 && errno == EAGAIN) failed = !waitFor(fd, POLLOUT, deadline);
            else failed = true;
        }
        if (failed) break;
        std::string answer;
        while (answer.size() < reply.size()) {
            char buffer[8];
            // Asks for no more than the reply still lacks, at most 3 bytes for "ok\n", so the
            // buffer of 8 is never overrun.
            const ssize_t n = ::recv(fd, buffer, reply.size() - answer.size(), 0);
            if (n > 0) answer.append(buffer, static_cast<std::size_t>(n));
            else if (n < 0 && errno == EINTR) continue;
            else if (n < 0 && errno == EAGAIN) {
                if (!waitFor(fd, POLLIN, deadline)) break;
            } else break;  // closed, or an error
        }
        // Whatever was read before a timeout or a close is compared as a whole, so a partial "ok"
        // is a failure.
        ok = answer == reply;
    } while (false);
    ::close(fd);
    return ok;
}

std::string activationTokenOfThisStart() {
    const char* id = std::getenv("DESKTOP_STARTUP_ID");
    // A variable that is set but empty counts as absent.
    if (!id || !*id) id = std::getenv("XDG_ACTIVATION_TOKEN");
    return id ? id : "";
}

}  // namespace handoff
