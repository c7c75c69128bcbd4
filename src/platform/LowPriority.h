#pragma once
// Work that may wait: the calling thread yields to others (a nice value 10
// above its own) while the guard lives. Not idle-only: a thread the main
// thread ends up waiting for must still progress on a busy machine. Where
// raising it back is not allowed, the thread keeps the lower priority.
#include <algorithm>
#include <cerrno>
#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

class LowPriority {
public:
    LowPriority() {
#if defined(__linux__)
        tid_ = static_cast<id_t>(::syscall(SYS_gettid));
        errno = 0;
        const int nice = ::getpriority(PRIO_PROCESS, tid_);
        if (errno == 0 && ::setpriority(PRIO_PROCESS, tid_, std::min(nice + 10, 19)) == 0) {
            previous_ = nice;
            changed_ = true;
        }
#endif
    }
    ~LowPriority() {
#if defined(__linux__)
        if (changed_) ::setpriority(PRIO_PROCESS, tid_, previous_);
#endif
    }
    LowPriority(const LowPriority&) = delete;
    LowPriority& operator=(const LowPriority&) = delete;

private:
#if defined(__linux__)
    id_t tid_ = 0;
    int previous_ = 0;
#endif
    bool changed_ = false;
};
