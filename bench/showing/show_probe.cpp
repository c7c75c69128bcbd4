// What a person sees after summoning a window, under X: the moment of the
// trigger (a spawned command, or a key pressed through XTest), the map of the
// first top-level window after it, and a screenshot of the watched area
// through MIT-SHM on every damage report of the root window.
//
//   tilora_show_probe [OPTIONS] spawn COMMAND [ARG...]
//   tilora_show_probe [OPTIONS] key COMBO       a key with modifiers, e.g. alt+space
//   tilora_show_probe [OPTIONS] hide KEY        press KEY, wait for a top-level window to unmap
//   tilora_show_probe [OPTIONS] pages KEY       press KEY until the watched area no longer changes
//
//   --area full|grid|X,Y,W,H  the watched area; grid: the launcher's grid on this screen (full)
//   --quiet-ms N      a showing has ended after N ms without a change of the watched area (600)
//   --timeout-ms N    give up after N ms (15000)
//   --child kill|wait|leave   after a spawn: end the program and wait for its window to go;
//                     wait for it to exit, with its maximum resident size; or leave it running (wait)
//
// Prints one line of name=value pairs, times in ms from the trigger ("none"
// when not seen); SHOW_PROBE_TRACE=1 lists every frame on standard error,
// SHOW_PROBE_SAVE=FOLDER writes each screenshot there (slow: for a look only). Exit status 0 when every figure was seen, 1 when one was
// not, 2 on a usage or X error.
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ProbeSupport.h"

const char* const showing::probeName = "tilora_show_probe";

namespace {

using showing::die;
using showing::ms;
using showing::nowMs;
using showing::Options;
using showing::Rect;
using showing::Signature;

// A pixel differs from the reference when a channel is off by more than this:
// the black backdrop has no noise, and a faint first frame of a fade still counts.
constexpr int channelThreshold = 16;

// Keysyms of the key names the scripts use.
std::optional<xcb_keysym_t> keysymNamed(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    static const std::pair<const char*, xcb_keysym_t> table[] = {
        {"alt", 0xffe9},   {"ctrl", 0xffe3},  {"shift", 0xffe1}, {"space", 0x20},      {"escape", 0xff1b},
        {"right", 0xff53}, {"left", 0xff51},  {"next", 0xff56},  {"page_down", 0xff56}, {"return", 0xff0d},
    };
    for (const auto& [n, sym] : table)
        if (name == n) return sym;
    return std::nullopt;
}

class Probe {
public:
    explicit Probe(const Options& o) : options_(o) {
        int screenNumber = 0;
        c_ = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(c_)) die("cannot connect to the X server");
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
        for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
        screen_ = it.data;
        root_ = screen_->root;
        area_ = showing::watchedArea(o.area, screen_->width_in_pixels, screen_->height_in_pixels, "screen");

        // The damage extension wants XFixes negotiated first (its regions).
        if (!xcb_get_extension_data(c_, &xcb_xfixes_id)->present) die("no XFIXES extension");
        free(xcb_xfixes_query_version_reply(c_, xcb_xfixes_query_version(c_, 5, 0), nullptr));
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c_, &xcb_damage_id);
        if (!damage->present) die("no DAMAGE extension");
        damageEvent_ = damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(c_, xcb_damage_query_version(c_, 1, 1), nullptr));
        if (!xcb_get_extension_data(c_, &xcb_shm_id)->present) die("no MIT-SHM extension");
        if (!xcb_get_extension_data(c_, &xcb_test_id)->present) die("no XTEST extension");

        // One shared segment holds a screenshot of the watched area (32 bits a pixel).
        const std::size_t bytes = static_cast<std::size_t>(area_.w) * area_.h * 4;
        shmId_ = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (shmId_ < 0) die(std::string("shmget: ") + std::strerror(errno));
        pixels_ = static_cast<const std::uint32_t*>(shmat(shmId_, nullptr, 0));
        if (pixels_ == reinterpret_cast<const std::uint32_t*>(-1)) die(std::string("shmat: ") + std::strerror(errno));
        seg_ = xcb_generate_id(c_);
        if (xcb_generic_error_t* e = xcb_request_check(c_, xcb_shm_attach_checked(c_, seg_, shmId_, 0))) {
            free(e);
            die("the X server cannot attach the shared segment");
        }
        shmctl(shmId_, IPC_RMID, nullptr);

        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        calibrateServerClock();
        keys_ = xcb_key_symbols_alloc(c_);
    }

    ~Probe() {
        xcb_key_symbols_free(keys_);
        xcb_disconnect(c_);
        shmdt(pixels_);
    }

    int spawn() {
        startWatching();
        showing_.trigger = child_.start(options_.args);
        observe(referenceHash_);
        return finishChild();
    }

    int key(const std::string& combo) {
        std::vector<xcb_keycode_t> codes;
        std::size_t start = 0;
        for (;;) {
            const std::size_t plus = combo.find('+', start);
            codes.push_back(keycode(combo.substr(start, plus == std::string::npos ? std::string::npos : plus - start)));
            if (plus == std::string::npos) break;
            start = plus + 1;
        }
        startWatching();
        for (std::size_t i = 0; i + 1 < codes.size(); ++i) fakeKey(codes[i], true);
        roundTrip();
        drainDamage();
        showing_.trigger = nowMs();
        fakeKey(codes.back(), true);
        xcb_flush(c_);
        for (std::size_t i = codes.size(); i-- > 0;) fakeKey(codes[i], false);
        xcb_flush(c_);
        observe(referenceHash_);
        return report({});
    }

    int hide(const std::string& name) {
        const xcb_keycode_t code = keycode(name);
        roundTrip();
        drainEvents();
        showing_.trigger = nowMs();
        fakeKey(code, true);
        fakeKey(code, false);
        xcb_flush(c_);
        std::optional<double> unmapped;
        waitFor([&](xcb_generic_event_t* ev) {
            if ((ev->response_type & 0x7f) != XCB_UNMAP_NOTIFY) return false;
            if (reinterpret_cast<xcb_unmap_notify_event_t*>(ev)->event != root_) return false;
            unmapped = nowMs() - showing_.trigger;
            return true;
        }, options_.timeoutMs);
        std::printf("unmapped_ms=%s\n", ms(unmapped).c_str());
        return unmapped ? 0 : 1;
    }

    // Presses the key, waits for the watched area to settle, and again, until a
    // press changes nothing there: the number of pictures seen, the first included.
    int pages(const std::string& name) {
        const xcb_keycode_t code = keycode(name);
        startWatching();
        int seen = 1;
        bool moved = true;
        const double begin = nowMs();
        while (moved && nowMs() - begin < options_.timeoutMs) {
            const std::uint64_t before = capture().hash;
            fakeKey(code, true);
            fakeKey(code, false);
            xcb_flush(c_);
            showing_.trigger = nowMs();
            observe(before, true);
            moved = capture().hash != before;
            if (moved) ++seen;
        }
        std::printf("pages=%d\n", seen);
        return moved ? 1 : 0;
    }

private:
    xcb_keycode_t keycode(const std::string& name) {
        const auto sym = keysymNamed(name);
        if (!sym) die("unknown key " + name);
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(keys_, *sym);
        if (!codes || codes[0] == XCB_NO_SYMBOL) die("no key code for " + name);
        const xcb_keycode_t code = codes[0];
        free(codes);
        return code;
    }

    void fakeKey(xcb_keycode_t code, bool press) {
        xcb_test_fake_input(c_, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }

    void roundTrip() { free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    // The server's time stamps are milliseconds of its own clock: a change of a
    // property on a window of ours, answered with its time, pins that clock to ours
    // within half the best round trip.
    void calibrateServerClock() {
        const xcb_window_t own = xcb_generate_id(c_);
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c_, 0, own, root_, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_EVENT_MASK, &mask);
        double best = 1e9;
        for (int i = 0; i < 8; ++i) {
            const double t0 = nowMs();
            xcb_change_property(c_, XCB_PROP_MODE_APPEND, own, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
            xcb_flush(c_);
            std::optional<xcb_timestamp_t> time;
            while (!time) {
                xcb_generic_event_t* ev = xcb_wait_for_event(c_);
                if (!ev) die("the X connection closed");
                if ((ev->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                    reinterpret_cast<xcb_property_notify_event_t*>(ev)->window == own)
                    time = reinterpret_cast<xcb_property_notify_event_t*>(ev)->time;
                free(ev);
            }
            const double t1 = nowMs();
            if (t1 - t0 < best) {
                best = t1 - t0;
                serverBase_ = *time;
                // A time stamp of T stands for [T, T + 1) ms.
                clientBase_ = (t0 + t1) / 2 - 0.5;
            }
        }
        xcb_destroy_window(c_, own);
        calibrationRoundTrip_ = best;
    }

    double serverToClient(xcb_timestamp_t t) const {
        return clientBase_ + static_cast<double>(static_cast<std::int32_t>(t - serverBase_));
    }

    void startWatching() {
        damage_ = xcb_generate_id(c_);
        xcb_damage_create(c_, damage_, root_, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        reference_.assign(static_cast<std::size_t>(area_.w) * area_.h, 0);
        grab();
        std::memcpy(reference_.data(), pixels_, reference_.size() * 4);
        referenceHash_ = capture().hash;
        drainDamage();
    }

    void grab() {
        xcb_generic_error_t* error = nullptr;
        auto* reply = xcb_shm_get_image_reply(
            c_,
            xcb_shm_get_image(c_, root_, static_cast<std::int16_t>(area_.x), static_cast<std::int16_t>(area_.y),
                              static_cast<std::uint16_t>(area_.w), static_cast<std::uint16_t>(area_.h), ~0u,
                              XCB_IMAGE_FORMAT_Z_PIXMAP, seg_, 0),
            &error);
        if (!reply || error) die("the screenshot failed (a screen of 24 or 32 bits a pixel is needed)");
        free(reply);
    }

    Signature capture() {
        grab();
        showing::SignatureSum sum(channelThreshold);
        const std::size_t n = reference_.size();
        for (std::size_t i = 0; i < n; ++i) sum.add(i, pixels_[i], reference_[i]);
        return sum.result();
    }

    // The screenshot in the shared segment as a PPM file, for a look at what was counted.
    void save(const std::string& folder, std::size_t index) const {
        const std::string name = folder + "/frame-" + std::to_string(index) + ".ppm";
        FILE* f = std::fopen(name.c_str(), "wb");
        if (!f) return;
        std::fprintf(f, "P6\n%d %d\n255\n", area_.w, area_.h);
        std::vector<unsigned char> row(static_cast<std::size_t>(area_.w) * 3);
        for (int y = 0; y < area_.h; ++y) {
            for (int x = 0; x < area_.w; ++x) {
                const std::uint32_t v = pixels_[static_cast<std::size_t>(y) * area_.w + x];
                row[3 * x] = static_cast<unsigned char>(v >> 16);
                row[3 * x + 1] = static_cast<unsigned char>(v >> 8);
                row[3 * x + 2] = static_cast<unsigned char>(v);
            }
            std::fwrite(row.data(), 1, row.size(), f);
        }
        std::fclose(f);
    }

    void drainDamage() {
        xcb_damage_subtract(c_, damage_, XCB_NONE, XCB_NONE);
        roundTrip();
        drainEvents();
    }

    void drainEvents() {
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c_)) free(ev);
    }

    // Runs the event loop until `done` takes an event, or the time is up.
    template <class Done>
    void waitFor(Done done, double timeoutMs) {
        const double begin = nowMs();
        for (;;) {
            while (xcb_generic_event_t* ev = xcb_poll_for_event(c_)) {
                const bool finished = done(ev);
                free(ev);
                if (finished) return;
            }
            if (xcb_connection_has_error(c_)) die("the X connection broke");
            const double left = timeoutMs - (nowMs() - begin);
            if (left <= 0) return;
            pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
            poll(&p, 1, static_cast<int>(std::min(left, 50.0)) + 1);
        }
    }

    // Collects frames from the trigger until the watched area has been quiet
    // for the quiet period after its first change (or after the trigger, with
    // quietFromTrigger), or the time is up. `start` is the hash before the trigger.
    void observe(std::uint64_t start, bool quietFromTrigger = false) {
        showing_.begin(start, quietFromTrigger);
        captureMs_.clear();
        const int fd = xcb_get_file_descriptor(c_);
        for (;;) {
            while (xcb_generic_event_t* ev = xcb_poll_for_event(c_)) {
                handle(ev);
                free(ev);
            }
            if (xcb_connection_has_error(c_)) die("the X connection broke");
            child_.reap(false);
            const double now = nowMs();
            if (showing_.quietAt(now, options_.quietMs)) {
                showing_.quiet = true;
                return;
            }
            if (now - showing_.trigger >= options_.timeoutMs) return;
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, 20);
        }
    }

    void handle(xcb_generic_event_t* ev) {
        const double receipt = nowMs();
        const int type = ev->response_type & 0x7f;
        if (type == damageEvent_) {
            const auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(ev);
            xcb_damage_subtract(c_, damage_, XCB_NONE, XCB_NONE);
            const Signature s = capture();
            captureMs_.push_back(nowMs() - receipt);
            if (const char* folder = std::getenv("SHOW_PROBE_SAVE")) save(folder, showing_.frames.size());
            showing_.add(serverToClient(notify->timestamp), receipt, s);
        } else if (type == XCB_MAP_NOTIFY) {
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(ev);
            if (map->event == root_ && !mapped_) {
                mapped_ = receipt - showing_.trigger;
                window_ = map->window;
            }
        }
    }

    int finishChild() {
        showing::Fields extra{{"pid", std::to_string(child_.pid)}};
        if (options_.child == "kill") {
            child_.end([&](double limit) { child_.pollExit(limit, 5000); });
            // Its window is gone before the next run looks at the screen.
            if (window_) {
                bool gone = false;
                waitFor([&](xcb_generic_event_t* ev) {
                    const int t = ev->response_type & 0x7f;
                    if (t == XCB_UNMAP_NOTIFY) gone = reinterpret_cast<xcb_unmap_notify_event_t*>(ev)->window == window_;
                    else if (t == XCB_DESTROY_NOTIFY) gone = reinterpret_cast<xcb_destroy_notify_event_t*>(ev)->window == window_;
                    return gone;
                }, 3000);
            }
        } else if (options_.child == "wait") {
            child_.pollExit(options_.timeoutMs, 2000);
            child_.addExitFields(extra);
        } else if (child_.exited) {
            // Left running, but it ended during the showing.
            extra.emplace_back("exit", child_.exitText());
        }
        int code = report(extra);
        if (options_.child == "wait" && !child_.exitedCleanly()) code = 1;
        if (options_.child == "leave" && child_.exited) code = 1;
        return code;
    }

    int report(const showing::Fields& extra) {
        // Server time stamps if they agree with the moments the reports were read:
        // never after them, and not far before.
        const showing::Figures f = showing::readShowing(showing_, -2, area_);
        const std::vector<showing::Frame>& frames = showing_.frames;
        if (std::getenv("SHOW_PROBE_TRACE")) {
            std::fprintf(stderr, "server clock pinned within %.2f ms; trigger at %.1f ms of the monotonic clock\n",
                         calibrationRoundTrip_ / 2, showing_.trigger);
            for (std::size_t i = 0; i < frames.size(); ++i)
                std::fprintf(stderr, "frame %zu: %.1f ms (read at %.1f, screenshot and hash %.1f ms), %llu pixels changed, hash %016llx\n",
                             i, frames[i].ms, showing_.receipts[i], captureMs_[i], static_cast<unsigned long long>(frames[i].changed),
                             static_cast<unsigned long long>(frames[i].hash));
        }
        std::printf("mapped_ms=%s ", ms(mapped_).c_str());
        showing::printFigures(f, frames.size(), "server", extra);
        return mapped_ && f.first && f.settled ? 0 : 1;
    }

    Options options_;
    xcb_connection_t* c_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    xcb_window_t root_ = 0;
    Rect area_;
    int damageEvent_ = -1;
    xcb_damage_damage_t damage_ = 0;
    int shmId_ = -1;
    xcb_shm_seg_t seg_ = 0;
    const std::uint32_t* pixels_ = nullptr;
    std::vector<std::uint32_t> reference_;
    std::uint64_t referenceHash_ = 0;
    xcb_key_symbols_t* keys_ = nullptr;
    xcb_timestamp_t serverBase_ = 0;
    double clientBase_ = 0;
    double calibrationRoundTrip_ = 0;

    showing::Showing showing_;
    std::vector<double> captureMs_;  // how long each screenshot and its hash took
    std::optional<double> mapped_;
    xcb_window_t window_ = 0;
    showing::Child child_;
};

[[noreturn]] void usage() {
    std::fputs("usage: tilora_show_probe [--area full|grid|X,Y,W,H] [--quiet-ms N] [--timeout-ms N]\n"
               "                         [--child kill|wait|leave] spawn COMMAND [ARG...]\n"
               "       tilora_show_probe [OPTIONS] key COMBO | hide KEY | pages KEY\n",
               stderr);
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> parsed = showing::parseOptions(argc, argv, {"kill", "wait", "leave"});
    if (!parsed) usage();
    const Options& o = *parsed;
    Probe probe(o);
    if (o.command == "spawn") return probe.spawn();
    if (o.args.size() != 1) usage();
    if (o.command == "key") return probe.key(o.args[0]);
    if (o.command == "hide") return probe.hide(o.args[0]);
    if (o.command == "pages") return probe.pages(o.args[0]);
    usage();
}
