/*
 * Tries the display servers one after another and names the first platform whose server answers,
 * or builds the message that says none did. missingDisplay takes the platform list from the
 * options, else from QT_QPA_PLATFORM, else "wayland;xcb", and probes the entries in that order. X
 * is probed through the X11 helper when that is built in, Wayland by connecting to its socket. Off
 * Linux no server is asked: both the message and the platform come back empty.
 */
#include "app/DisplayProbe.h"

#include <QString>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif
#ifdef TILORA_WITH_X11
#include "platform/x11/X11Connection.h"
#endif

#include "formats/base/Text.h"

namespace {
#if defined(__linux__)
bool xServerReachable(const char* display) {
    if (!display && !std::getenv("DISPLAY")) return false;
#ifdef TILORA_WITH_X11
    return x11::serverReachable(display);
#else
    return false;  // built without X11: an X server is of no use
#endif
}

bool waylandReachable(bool named) {
    // libwayland takes WAYLAND_SOCKET as the number of a descriptor that is connected already, so
    // there is no socket path to try.
    if (std::getenv("WAYLAND_SOCKET")) return true;
    const char* env = std::getenv("WAYLAND_DISPLAY");
    // The default socket is tried only for a platform list that was asked for; with the built-in
    // list an unset WAYLAND_DISPLAY moves the search on to xcb.
    if (!env && !named) return false;
    // "wayland-1" with XDG_RUNTIME_DIR=/run/user/1000 becomes /run/user/1000/wayland-1; an
    // absolute path stays as it is.
    std::string path = env && *env ? env : "wayland-0";
    if (path[0] != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime) return false;
        path = std::string(runtime) + "/" + path;
    }
    sockaddr_un address{};
    // Equal length is refused too: the copy below includes the terminating zero.
    if (path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}
#endif

}  // namespace

#if defined(__linux__)
namespace {
// The first platform of the list the options or the environment give (Qt's
// own default otherwise) whose display server answers: the one the toolkit
// will use. Empty: none answers.
std::string reachablePlatform(const command_line::Options& options) {
    std::string platforms = options.platform ? options.platform : qEnvironmentVariable("QT_QPA_PLATFORM").toStdString();
    if (platforms.empty()) platforms = "wayland;xcb";
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = platforms.find(';', start);
        // For "wayland;xcb" the first pass finds end at 7 and takes "wayland"; the second starts
        // at 8, finds no semicolon and takes the rest. Empty entries are passed over.
        std::string name = platforms.substr(start, end == std::string::npos ? std::string::npos : end - start);
        name = name.substr(0, name.find(':'));  // "xcb:option=value"
        if (name == "xcb") {
            if (xServerReachable(options.display)) return name;
        } else if (name.rfind("wayland", 0) == 0) {
            if (waylandReachable(options.platform || std::getenv("QT_QPA_PLATFORM"))) return name;
        } else if (!name.empty()) {
            return name;  // offscreen, minimal, vnc, eglfs...: no display server to ask
        }
        if (end == std::string::npos) return {};
        start = end + 1;
    }
}
}  // namespace
#endif

std::string missingDisplay(const command_line::Options& options, std::string* platform) {
#if defined(__linux__)
    const std::string reachable = reachablePlatform(options);
    if (platform) *platform = reachable;
    if (!reachable.empty()) return {};
    const char* display = options.display ? options.display : std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const std::string unset = text::localized("未設定");
    return text::filledIn(text::localized("ディスプレイに接続できません (DISPLAY=%1, WAYLAND_DISPLAY=%2)。"
                                          "デスクトップのセッションの中で Tilora を起動してください"),
                          display ? display : unset, wayland ? wayland : unset);
#else
    (void)options;
    if (platform) platform->clear();
    return {};
#endif
}
