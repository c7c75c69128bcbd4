#pragma once
// Work that may wait: the calling thread yields to others (a nice value 10
// above its own) while the guard lives. Not idle-only: a thread the main
// thread ends up waiting for must still progress on a busy machine.
//
// Raising the priority back needs CAP_SYS_NICE or a nice limit that allows
// it, which a desktop session seldom has. A thread of the program's own may
// then keep the lower priority; a thread it shares with others (Qt's pool,
// which also runs the slices of the main thread's paints) is lowered only
// when it can be raised back.
#include <algorithm>
#include <cerrno>
#if defined(__linux__)
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

class LowPriority {
public:
    enum class Thread { own, shared };

    explicit LowPriority(Thread thread = Thread::own) {
#if defined(__linux__)
        tid_ = static_cast<id_t>(::syscall(SYS_gettid));
        errno = 0;
        const int nice = ::getpriority(PRIO_PROCESS, tid_);
        if (errno != 0) return;
        if (thread == Thread::shared && !mayRaiseBackTo(nice)) return;
        if (::setpriority(PRIO_PROCESS, tid_, std::min(nice + 10, 19)) == 0) {
            previous_ = nice;
            changed_ = true;
        }
#else
        (void)thread;
#endif
    }
    ~LowPriority() {
#if defined(__linux__)
        if (changed_) ::setpriority(PRIO_PROCESS, tid_, previous_);
#endif
    }
    LowPriority(const LowPriority&) = delete;
    LowPriority& operator=(const LowPriority&) = delete;

    // Whether an unprivileged thread may set its nice value back down to
    // nice: RLIMIT_NICE allows values from 20 - limit up.
    static bool niceLimitAllows(int nice, unsigned long long limit) {
        return 20 - static_cast<long long>(std::min<unsigned long long>(limit, 40)) <= nice;
    }

private:
#if defined(__linux__)
    static bool mayRaiseBackTo(int nice) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (::syscall(SYS_capget, &header, data) == 0 && (data[CAP_SYS_NICE / 32].effective & (1u << (CAP_SYS_NICE % 32))))
            return true;
        rlimit limit{};
        if (::getrlimit(RLIMIT_NICE, &limit) != 0) return false;
        return niceLimitAllows(nice, limit.rlim_cur);
    }
    id_t tid_ = 0;
    int previous_ = 0;
#endif
    bool changed_ = false;
};
