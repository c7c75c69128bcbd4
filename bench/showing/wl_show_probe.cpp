// What a person sees after a spawned command, under a wlroots compositor
// (sway): the moment of the spawn, and a copy of the watched area of the
// output at every output frame that changed it (screen copy with damage).
//
//   tilora_wl_show_probe [OPTIONS] spawn COMMAND [ARG...]
//
//   --area full|grid|X,Y,W,H  the watched area; grid: the launcher's grid on this output (full)
//   --quiet-ms N      a showing has ended after N ms without a change of the watched area (600)
//   --timeout-ms N    give up after N ms (15000)
//   --child kill|wait  after the spawn: end the program and wait for the output to show what it
//                     showed before; or wait for it to exit, with its maximum resident size (wait)
//
// Prints one line of name=value pairs, times in ms from the spawn ("none" when
// not seen); SHOW_PROBE_TRACE=1 lists every frame on standard error. Exit
// status 0 when every figure was seen, 1 when one was not, 2 on a usage or
// Wayland error.
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "FrameReading.h"
#include "store/GridGeometry.h"
#include "store/GridMetrics.h"
#include "wlr-screencopy-client.h"

extern char** environ;

namespace {

double nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "tilora_wl_show_probe: %s\n", message.c_str());
    std::exit(2);
}

std::string ms(std::optional<double> v) {
    if (!v) return "none";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", *v);
    return text;
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct Options {
    std::string area = "full";
    double quietMs = 600;
    double timeoutMs = 15000;
    std::string child = "wait";
    std::vector<char*> args;  // the command and its arguments
};

// A pixel differs from the reference when a channel is off by more than this.
// Twice X's: under Wayland no screen is grabbed, and the launcher's plain fill
// over a black output comes to about 18-21 of 255, which must read as backdrop,
// not as the grid.
constexpr int channelThreshold = 32;

class Probe;

// One copy request of the watched area and the buffer it is copied into.
struct Slot {
    Probe* probe = nullptr;
    zwlr_screencopy_frame_v1* frame = nullptr;
    wl_buffer* buffer = nullptr;
    const std::uint32_t* pixels = nullptr;
    bool withDamage = true;
};

class Probe {
public:
    explicit Probe(const Options& o) : options_(o) {
        display_ = wl_display_connect(nullptr);
        if (!display_) die("cannot connect to the Wayland display");
        wl_registry* registry = wl_display_get_registry(display_);
        static const wl_registry_listener registryListener = {&Probe::global, &Probe::globalRemove};
        wl_registry_add_listener(registry, &registryListener, this);
        wl_display_roundtrip(display_);
        if (!manager_) die("the compositor offers no screen copy (zwlr_screencopy_manager_v1)");
        if (!output_ || !shm_) die("the compositor offers no output or no shared memory");
        if (managerVersion_ < 2) die("the screen copy is older than version 2 (no copy with damage)");
        static const wl_output_listener outputListener = {&Probe::outputGeometry, &Probe::outputMode,
                                                          &Probe::outputDone,     &Probe::outputScale,
                                                          &Probe::outputText,     &Probe::outputText};
        wl_output_add_listener(output_, &outputListener, this);
        wl_display_roundtrip(display_);
        if (outputWidth_ <= 0 || outputHeight_ <= 0) die("the output has no current mode");
        area_ = watchedArea(o.area);
        for (Slot& s : slots_) s.probe = this;
    }

    ~Probe() { wl_display_disconnect(display_); }

    int spawn() {
        startWatching();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, 2, 1);  // our standard output is the result line
        std::vector<char*> argv{options_.args.begin(), options_.args.end()};
        argv.push_back(nullptr);
        if (argv.size() < 2) die("spawn: no command");
        pid_t pid = 0;
        trigger_ = nowMs();
        const int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (err != 0) die(std::string("cannot start ") + argv[0] + ": " + std::strerror(err));
        child_ = pid;
        observe();
        return finishChild();
    }

private:
    // --- the registry and the output
    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version) {
        auto* self = static_cast<Probe*>(data);
        if (!std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name)) {
            self->managerVersion_ = std::min<std::uint32_t>(version, 3);
            self->manager_ = static_cast<zwlr_screencopy_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_screencopy_manager_v1_interface, self->managerVersion_));
        } else if (!std::strcmp(interface, wl_output_interface.name) && !self->output_) {
            self->output_ = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
        } else if (!std::strcmp(interface, wl_shm_interface.name)) {
            self->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        }
    }
    static void globalRemove(void*, wl_registry*, std::uint32_t) {}
    static void outputGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                               const char*, const char*, std::int32_t) {}
    static void outputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t w, std::int32_t h, std::int32_t) {
        auto* self = static_cast<Probe*>(data);
        if (flags & WL_OUTPUT_MODE_CURRENT) {
            self->outputWidth_ = w;
            self->outputHeight_ = h;
        }
    }
    static void outputDone(void*, wl_output*) {}
    static void outputScale(void*, wl_output*, std::int32_t) {}
    static void outputText(void*, wl_output*, const char*) {}

    Rect watchedArea(const std::string& spec) const {
        const int w = outputWidth_, h = outputHeight_;
        if (spec == "full") return {0, 0, w, h};
        if (spec == "grid") {
            // The launcher covers the output; the grid lies as under X.
            const GridMetrics m = gridMetrics(w, h);
            const geometry::Rect frame = geometry::gridFrame(m, geometry::pageSize(m, w));
            return {static_cast<int>(frame.x), static_cast<int>(m.searchAreaHeight + frame.y),
                    static_cast<int>(frame.width), static_cast<int>(frame.height)};
        }
        Rect r;
        if (std::sscanf(spec.c_str(), "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) != 4 || r.w <= 0 || r.h <= 0 || r.x < 0 ||
            r.y < 0 || r.x + r.w > w || r.y + r.h > h)
            die("--area: full, grid or X,Y,W,H within the output");
        return r;
    }

    // --- copies of the watched area
    static const zwlr_screencopy_frame_v1_listener* frameListener() {
        static const zwlr_screencopy_frame_v1_listener l = {&Probe::frameBuffer, &Probe::frameFlags,
                                                            &Probe::frameReady, &Probe::frameFailed,
                                                            &Probe::frameDamage, &Probe::frameDmabuf,
                                                            &Probe::frameBufferDone};
        return &l;
    }

    // Asks for the next copy into the slot's buffer; the copy itself is sent
    // once the compositor has said which buffer it takes.
    void request(Slot& s) {
        s.frame = zwlr_screencopy_manager_v1_capture_output_region(manager_, 0, output_, area_.x, area_.y, area_.w,
                                                                   area_.h);
        zwlr_screencopy_frame_v1_add_listener(s.frame, frameListener(), &s);
        wl_display_flush(display_);
    }

    static void frameBuffer(void* data, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t w,
                            std::uint32_t h, std::uint32_t stride) {
        auto& s = *static_cast<Slot*>(data);
        s.probe->takeBufferShape(format, w, h, stride);
        if (s.probe->managerVersion_ < 3) s.probe->copy(s);
    }
    static void frameFlags(void*, zwlr_screencopy_frame_v1*, std::uint32_t) {}
    static void frameReady(void* data, zwlr_screencopy_frame_v1* frame, std::uint32_t secHi, std::uint32_t secLo,
                           std::uint32_t nsec) {
        auto& s = *static_cast<Slot*>(data);
        const double receipt = nowMs();
        zwlr_screencopy_frame_v1_destroy(frame);
        s.frame = nullptr;
        const double shown =
            static_cast<double>((static_cast<std::uint64_t>(secHi) << 32) | secLo) * 1e3 + static_cast<double>(nsec) / 1e6;
        s.probe->ready(s, shown, receipt);
    }
    static void frameFailed(void* data, zwlr_screencopy_frame_v1*) {
        static_cast<Slot*>(data)->probe->failed_ = true;
    }
    static void frameDamage(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t,
                            std::uint32_t) {}
    static void frameDmabuf(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {}
    static void frameBufferDone(void* data, zwlr_screencopy_frame_v1*) {
        auto& s = *static_cast<Slot*>(data);
        s.probe->copy(s);
    }

    // The two slots' buffers, in one shared-memory pool, once the shape is known.
    void takeBufferShape(std::uint32_t format, std::uint32_t w, std::uint32_t h, std::uint32_t stride) {
        if (slots_[0].buffer) {
            if (format != format_ || w != bufferWidth_ || h != bufferHeight_ || stride != stride_)
                die("the compositor changed the copies' buffer shape");
            return;
        }
        if (format != WL_SHM_FORMAT_XRGB8888 && format != WL_SHM_FORMAT_ARGB8888 &&
            format != WL_SHM_FORMAT_XBGR8888 && format != WL_SHM_FORMAT_ABGR8888)
            die("the compositor offers copies in a format of other than 32 bits a pixel");
        format_ = format, bufferWidth_ = w, bufferHeight_ = h, stride_ = stride;
        const std::size_t bytes = static_cast<std::size_t>(stride) * h;
        const int fd = memfd_create("wl-show-probe", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(2 * bytes)) != 0) die(std::string("memfd: ") + std::strerror(errno));
        void* map = mmap(nullptr, 2 * bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (map == MAP_FAILED) die(std::string("mmap: ") + std::strerror(errno));
        wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<std::int32_t>(2 * bytes));
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            slots_[i].buffer = wl_shm_pool_create_buffer(pool, static_cast<std::int32_t>(i * bytes),
                                                         static_cast<std::int32_t>(w), static_cast<std::int32_t>(h),
                                                         static_cast<std::int32_t>(stride), format);
            slots_[i].pixels = reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(map) + i * bytes);
        }
        wl_shm_pool_destroy(pool);
        close(fd);
    }

    void copy(Slot& s) {
        if (s.withDamage) zwlr_screencopy_frame_v1_copy_with_damage(s.frame, s.buffer);
        else zwlr_screencopy_frame_v1_copy(s.frame, s.buffer);
        wl_display_flush(display_);
    }

    struct Signature {
        std::uint64_t hash = 0;
        std::uint64_t changed = 0;
    };

    Signature read(const std::uint32_t* pixels) const {
        Signature sig;
        std::uint64_t lane[4] = {1469598103934665603ull, 1099511628211ull, 7809847782465536322ull, 14695981039346656ull};
        const std::size_t rowWords = stride_ / 4;
        for (std::uint32_t y = 0; y < bufferHeight_; ++y) {
            const std::uint32_t* row = pixels + y * rowWords;
            const std::uint32_t* ref = reference_.data() + static_cast<std::size_t>(y) * bufferWidth_;
            for (std::uint32_t x = 0; x < bufferWidth_; ++x) {
                const std::uint32_t v = row[x] & 0xffffffu, r = ref[x] & 0xffffffu;
                lane[x & 3] = (lane[x & 3] ^ v) * 1099511628211ull;
                if (v != r) {
                    const int d0 = std::abs(static_cast<int>(v & 0xff) - static_cast<int>(r & 0xff));
                    const int d1 = std::abs(static_cast<int>((v >> 8) & 0xff) - static_cast<int>((r >> 8) & 0xff));
                    const int d2 = std::abs(static_cast<int>(v >> 16) - static_cast<int>(r >> 16));
                    sig.changed += std::max({d0, d1, d2}) > channelThreshold;
                }
            }
        }
        sig.hash = lane[0] ^ (lane[1] * 31) ^ (lane[2] * 961) ^ (lane[3] * 29791);
        return sig;
    }

    void ready(Slot& s, double shown, double receipt) {
        if (!s.withDamage) {
            // The reference: the watched area as it is before the trigger.
            reference_.resize(static_cast<std::size_t>(bufferWidth_) * bufferHeight_);
            for (std::uint32_t y = 0; y < bufferHeight_; ++y)
                std::memcpy(reference_.data() + static_cast<std::size_t>(y) * bufferWidth_,
                            s.pixels + y * (stride_ / 4), bufferWidth_ * 4);
            referenceHash_ = read(s.pixels).hash;
            haveReference_ = true;
            return;
        }
        // The next request goes out before this copy is read: one of the two
        // slots is always waiting for the output's next change. Nothing is
        // copied into this buffer before the compositor answers the request.
        request(s);
        const Signature sig = read(s.pixels);
        lastHashSeen_ = sig.hash;
        if (!watching_) return;
        frames_.push_back({shown - trigger_, sig.hash, sig.changed});
        receipts_.push_back(receipt - trigger_);
        if (sig.hash != lastHash_) {
            lastHash_ = sig.hash;
            lastChange_ = receipt;
            changeSeen_ = true;
        }
    }

    // Runs the event loop for up to `ms`, or until `done` holds.
    template <class Done>
    void pump(double ms, Done done) {
        const double begin = nowMs();
        const int fd = wl_display_get_fd(display_);
        while (!done()) {
            if (failed_) die("the compositor could not copy the output");
            const double left = ms - (nowMs() - begin);
            if (left <= 0) return;
            while (wl_display_prepare_read(display_) != 0) wl_display_dispatch_pending(display_);
            if (wl_display_flush(display_) < 0 && errno != EAGAIN) die("the Wayland connection broke");
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(std::min(left, 20.0)) + 1) > 0) {
                if (wl_display_read_events(display_) < 0) die("the Wayland connection broke");
            } else {
                wl_display_cancel_read(display_);
            }
            if (wl_display_dispatch_pending(display_) < 0) die("the Wayland connection broke");
            reap(false);
        }
    }

    void startWatching() {
        // The reference first, by a plain copy of the next output frame.
        Slot& first = slots_[0];
        first.withDamage = false;
        request(first);
        pump(3000, [&] { return haveReference_; });
        if (!haveReference_) die("no copy of the output within 3 s");
        first.withDamage = true;
        // Then two copies with damage. The first of them may come back at
        // once with what is already there: it is let through before the trigger.
        request(slots_[0]);
        request(slots_[1]);
        pump(150, [] { return false; });
        lastHash_ = referenceHash_;
        watching_ = true;
    }

    // Collects frames from the trigger until the watched area has been quiet
    // for the quiet period after its first change, or the time is up.
    void observe() {
        frames_.clear();
        receipts_.clear();
        changeSeen_ = false;
        lastChange_ = trigger_;
        pump(options_.timeoutMs, [&] { return changeSeen_ && nowMs() - lastChange_ >= options_.quietMs; });
        quiet_ = changeSeen_ && nowMs() - lastChange_ >= options_.quietMs;
        watching_ = false;
    }

    void reap(bool block) {
        if (child_ <= 0 || exited_) return;
        int status = 0;
        rusage usage{};
        const pid_t r = wait4(child_, &status, block ? 0 : WNOHANG, &usage);
        if (r == child_) {
            exited_ = true;
            status_ = status;
            maxRssKb_ = usage.ru_maxrss;
        }
    }

    std::string exitText() const {
        return WIFEXITED(status_) ? std::to_string(WEXITSTATUS(status_)) : "signal" + std::to_string(WTERMSIG(status_));
    }

    int finishChild() {
        std::vector<std::pair<std::string, std::string>> extra{{"pid", std::to_string(child_)}};
        if (options_.child == "kill") {
            if (!exited_) kill(child_, SIGTERM);
            pump(3000, [&] { return exited_; });
            if (!exited_) {
                kill(child_, SIGKILL);
                reap(true);
            }
            // Its picture is gone from the output before the next run looks at it.
            const bool back = [&] {
                pump(3000, [&] { return lastHashSeen_ == referenceHash_; });
                return lastHashSeen_ == referenceHash_;
            }();
            extra.emplace_back("restored", back ? "yes" : "no");
        } else {
            pump(options_.timeoutMs, [&] { return exited_; });
            if (exited_) {
                extra.emplace_back("exit", exitText());
                extra.emplace_back("maxrss_kb", std::to_string(maxRssKb_));
            } else {
                extra.emplace_back("exit", "running");
            }
        }
        int code = report(extra);
        if (options_.child == "wait" && (!exited_ || !WIFEXITED(status_) || WEXITSTATUS(status_) != 0)) code = 1;
        return code;
    }

    int report(const std::vector<std::pair<std::string, std::string>>& extra) {
        // The compositor's frame times are of the same monotonic clock; they
        // are used if they agree with the moments the copies were read.
        bool compositorClock = true;
        double lagMax = 0;
        for (std::size_t i = 0; i < frames_.size(); ++i) {
            const double lag = receipts_[i] - frames_[i].ms;
            lagMax = std::max(lagMax, lag);
            if (lag < -0.5 || lag > 200) compositorClock = false;
        }
        if (!compositorClock)
            for (std::size_t i = 0; i < frames_.size(); ++i) frames_[i].ms = receipts_[i];

        if (std::getenv("SHOW_PROBE_TRACE")) {
            std::fprintf(stderr, "watched area %dx%d at %d,%d of a %dx%d output; trigger at %.1f ms\n", area_.w, area_.h,
                         area_.x, area_.y, outputWidth_, outputHeight_, trigger_);
            for (std::size_t i = 0; i < frames_.size(); ++i)
                std::fprintf(stderr, "frame %zu: %.2f ms (read at %.2f), %llu pixels changed, hash %016llx\n", i,
                             frames_[i].ms, receipts_[i], static_cast<unsigned long long>(frames_[i].changed),
                             static_cast<unsigned long long>(frames_[i].hash));
        }
        const showing::Reading r = showing::readFrames(frames_);
        std::optional<double> first, settled;
        double firstShare = 0, settledShare = 0;
        if (r.first) {
            first = frames_[*r.first].ms;
            firstShare = static_cast<double>(frames_[*r.first].changed) / static_cast<double>(frames_.back().changed);
        }
        if (r.settled && quiet_) settled = frames_[*r.settled].ms;
        if (!frames_.empty())
            settledShare = static_cast<double>(frames_.back().changed) / (static_cast<double>(area_.w) * area_.h);
        std::printf("first_ms=%s settled_ms=%s frames=%zu first_share=%.2f settled_share=%.3f clock=%s lag_max_ms=%.1f",
                    ms(first).c_str(), ms(settled).c_str(), frames_.size(), firstShare, settledShare,
                    compositorClock ? "compositor" : "receipt", lagMax);
        for (const auto& [k, v] : extra) std::printf(" %s=%s", k.c_str(), v.c_str());
        std::printf("\n");
        return first && settled ? 0 : 1;
    }

    Options options_;
    wl_display* display_ = nullptr;
    wl_output* output_ = nullptr;
    wl_shm* shm_ = nullptr;
    zwlr_screencopy_manager_v1* manager_ = nullptr;
    std::uint32_t managerVersion_ = 0;
    std::int32_t outputWidth_ = 0, outputHeight_ = 0;
    Rect area_;

    std::array<Slot, 2> slots_;
    std::uint32_t format_ = 0, bufferWidth_ = 0, bufferHeight_ = 0, stride_ = 0;
    bool failed_ = false;
    std::vector<std::uint32_t> reference_;
    std::uint64_t referenceHash_ = 0;
    bool haveReference_ = false;
    std::uint64_t lastHashSeen_ = 0;
    bool watching_ = false;

    double trigger_ = 0;
    std::vector<showing::Frame> frames_;
    std::vector<double> receipts_;
    std::uint64_t lastHash_ = 0;
    double lastChange_ = 0;
    bool changeSeen_ = false;
    bool quiet_ = false;

    pid_t child_ = -1;
    bool exited_ = false;
    int status_ = 0;
    long maxRssKb_ = 0;
};

[[noreturn]] void usage() {
    std::fputs("usage: tilora_wl_show_probe [--area full|grid|X,Y,W,H] [--quiet-ms N] [--timeout-ms N]\n"
               "                            [--child kill|wait] spawn COMMAND [ARG...]\n",
               stderr);
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) usage();
        const char* value = argv[++i];
        if (arg == "--area") o.area = value;
        else if (arg == "--quiet-ms") o.quietMs = std::atof(value);
        else if (arg == "--timeout-ms") o.timeoutMs = std::atof(value);
        else if (arg == "--child") {
            o.child = value;
            if (o.child != "kill" && o.child != "wait") usage();
        } else usage();
    }
    if (i >= argc || std::string(argv[i]) != "spawn") usage();
    for (++i; i < argc; ++i) o.args.push_back(argv[i]);
    if (o.quietMs <= 0 || o.timeoutMs <= 0) usage();
    Probe probe(o);
    return probe.spawn();
}
