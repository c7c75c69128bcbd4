#include "platform/qt/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace {
constexpr int handled[3] = {SIGTERM, SIGHUP, SIGINT};
// The pipe's writing end, for the handler; one set of handlers per process.
volatile std::sig_atomic_t writeEnd = -1;
}  // namespace

void TerminationSignals::handle(int) {
    // Only async-signal-safe calls here. A full pipe already holds a request.
    const int saved = errno;
    const int fd = writeEnd;
    if (fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    }
    errno = saved;
}

TerminationSignals::TerminationSignals(std::function<void()> quit) : quit_(std::move(quit)) {
    int ends[2];
    if (writeEnd >= 0 || ::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    readEnd_ = ends[0];
    writeEnd = ends[1];
    notifier_ = new QSocketNotifier(readEnd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::read);
    struct sigaction action {};
    action.sa_handler = &TerminationSignals::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i) {
        sigaction(handled[i], nullptr, &earlier_[i]);
        // One the starter ignores stays ignored (nohup, a background job's SIGINT).
        if (earlier_[i].sa_handler != SIG_IGN) sigaction(handled[i], &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals() {
    if (!notifier_) return;
    for (int i = 0; i < 3; ++i) sigaction(handled[i], &earlier_[i], nullptr);
    delete notifier_;
    const int fd = writeEnd;
    writeEnd = -1;
    ::close(fd);
    ::close(readEnd_);
}

void TerminationSignals::read() {
    char bytes[64];
    while (::read(readEnd_, bytes, sizeof bytes) > 0) {
    }
    if (quit_) quit_();
}
