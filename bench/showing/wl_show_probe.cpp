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
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ProbeSupport.h"
#include "wlr-screencopy-client.h"

const char* const showing::probeName = "tilora_wl_show_probe";

namespace {

using showing::die;
using showing::nowMs;
using showing::Options;
using showing::Rect;
using showing::Signature;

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
        area_ = showing::watchedArea(o.area, outputWidth_, outputHeight_, "output");
        for (Slot& s : slots_) s.probe = this;
    }

    ~Probe() { wl_display_disconnect(display_); }

    int spawn() {
        startWatching();
        showing_.trigger = child_.start(options_.args);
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

    Signature read(const std::uint32_t* pixels) const {
        showing::SignatureSum sum(channelThreshold);
        const std::size_t rowWords = stride_ / 4;
        for (std::uint32_t y = 0; y < bufferHeight_; ++y) {
            const std::uint32_t* row = pixels + y * rowWords;
            const std::uint32_t* ref = reference_.data() + static_cast<std::size_t>(y) * bufferWidth_;
            for (std::uint32_t x = 0; x < bufferWidth_; ++x) sum.add(x, row[x], ref[x]);
        }
        return sum.result();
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
        if (watching_) showing_.add(shown, receipt, sig);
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
            child_.reap(false);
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
        watching_ = true;
    }

    // Collects frames from the trigger until the watched area has been quiet
    // for the quiet period after its first change, or the time is up.
    void observe() {
        showing_.begin(referenceHash_);
        pump(options_.timeoutMs, [&] { return showing_.quietAt(nowMs(), options_.quietMs); });
        showing_.quiet = showing_.quietAt(nowMs(), options_.quietMs);
        watching_ = false;
    }

    int finishChild() {
        showing::Fields extra{{"pid", std::to_string(child_.pid)}};
        if (options_.child == "kill") {
            child_.end([&](double limit) { pump(limit, [&] { return child_.exited; }); });
            // Its picture is gone from the output before the next run looks at it.
            const bool back = [&] {
                pump(3000, [&] { return lastHashSeen_ == referenceHash_; });
                return lastHashSeen_ == referenceHash_;
            }();
            extra.emplace_back("restored", back ? "yes" : "no");
        } else {
            pump(options_.timeoutMs, [&] { return child_.exited; });
            child_.addExitFields(extra);
        }
        int code = report(extra);
        if (options_.child == "wait" && !child_.exitedCleanly()) code = 1;
        return code;
    }

    int report(const showing::Fields& extra) {
        // The compositor's frame times are of the same monotonic clock; they
        // are used if they agree with the moments the copies were read.
        const showing::Figures f = showing::readShowing(showing_, -0.5, area_);
        const std::vector<showing::Frame>& frames = showing_.frames;
        if (std::getenv("SHOW_PROBE_TRACE")) {
            std::fprintf(stderr, "watched area %dx%d at %d,%d of a %dx%d output; trigger at %.1f ms\n", area_.w, area_.h,
                         area_.x, area_.y, outputWidth_, outputHeight_, showing_.trigger);
            for (std::size_t i = 0; i < frames.size(); ++i)
                std::fprintf(stderr, "frame %zu: %.2f ms (read at %.2f), %llu pixels changed, hash %016llx\n", i,
                             frames[i].ms, showing_.receipts[i], static_cast<unsigned long long>(frames[i].changed),
                             static_cast<unsigned long long>(frames[i].hash));
        }
        showing::printFigures(f, frames.size(), "compositor", extra);
        return f.first && f.settled ? 0 : 1;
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

    showing::Showing showing_;
    showing::Child child_;
};

[[noreturn]] void usage() {
    std::fputs("usage: tilora_wl_show_probe [--area full|grid|X,Y,W,H] [--quiet-ms N] [--timeout-ms N]\n"
               "                            [--child kill|wait] spawn COMMAND [ARG...]\n",
               stderr);
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> parsed = showing::parseOptions(argc, argv, {"kill", "wait"});
    if (!parsed || parsed->command != "spawn") usage();
    Probe probe(*parsed);
    return probe.spawn();
}
