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
#include <spawn.h>
#include <sys/ipc.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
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

extern char** environ;

namespace {

double nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "tilora_show_probe: %s\n", message.c_str());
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
    std::string command;
    std::vector<char*> args;  // after the command word
};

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
        area_ = watchedArea(o.area);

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
        trigger_ = nowMs();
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
        trigger_ = nowMs();
        fakeKey(code, true);
        fakeKey(code, false);
        xcb_flush(c_);
        std::optional<double> unmapped;
        waitFor([&](xcb_generic_event_t* ev) {
            if ((ev->response_type & 0x7f) != XCB_UNMAP_NOTIFY) return false;
            if (reinterpret_cast<xcb_unmap_notify_event_t*>(ev)->event != root_) return false;
            unmapped = nowMs() - trigger_;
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
            trigger_ = nowMs();
            observe(before, true);
            moved = capture().hash != before;
            if (moved) ++seen;
        }
        std::printf("pages=%d\n", seen);
        return moved ? 1 : 0;
    }

private:
    struct Signature {
        std::uint64_t hash = 0;
        std::uint64_t changed = 0;
    };

    Rect watchedArea(const std::string& spec) const {
        const int w = screen_->width_in_pixels, h = screen_->height_in_pixels;
        if (spec == "full") return {0, 0, w, h};
        if (spec == "grid") {
            // The pages view sits under the search strip; the grid is framed in the page.
            const GridMetrics m = gridMetrics(w, h);
            const geometry::Rect frame = geometry::gridFrame(m, geometry::pageSize(m, w));
            return {static_cast<int>(frame.x), static_cast<int>(m.searchAreaHeight + frame.y),
                    static_cast<int>(frame.width), static_cast<int>(frame.height)};
        }
        Rect r;
        if (std::sscanf(spec.c_str(), "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) != 4 || r.w <= 0 || r.h <= 0 || r.x < 0 ||
            r.y < 0 || r.x + r.w > w || r.y + r.h > h)
            die("--area: full, grid or X,Y,W,H within the screen");
        return r;
    }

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
        Signature s;
        // Four hash lanes, so the multiplications do not wait on each other.
        std::uint64_t lane[4] = {1469598103934665603ull, 1099511628211ull, 7809847782465536322ull, 14695981039346656ull};
        const std::size_t n = reference_.size();
        std::uint64_t changed = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t v = pixels_[i] & 0xffffffu, r = reference_[i] & 0xffffffu;
            lane[i & 3] = (lane[i & 3] ^ v) * 1099511628211ull;
            if (v != r) {
                const int db = std::abs(static_cast<int>(v & 0xff) - static_cast<int>(r & 0xff));
                const int dg = std::abs(static_cast<int>((v >> 8) & 0xff) - static_cast<int>((r >> 8) & 0xff));
                const int dr = std::abs(static_cast<int>(v >> 16) - static_cast<int>(r >> 16));
                changed += std::max({db, dg, dr}) > channelThreshold;
            }
        }
        s.hash = lane[0] ^ (lane[1] * 31) ^ (lane[2] * 961) ^ (lane[3] * 29791);
        s.changed = changed;
        return s;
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
        frames_.clear();
        receipts_.clear();
        captureMs_.clear();
        changeSeen_ = quietFromTrigger;
        lastChange_ = trigger_;
        lastHash_ = start;
        const int fd = xcb_get_file_descriptor(c_);
        quiet_ = false;
        for (;;) {
            while (xcb_generic_event_t* ev = xcb_poll_for_event(c_)) {
                handle(ev);
                free(ev);
            }
            if (xcb_connection_has_error(c_)) die("the X connection broke");
            reap(false);
            const double now = nowMs();
            if (changeSeen_ && now - lastChange_ >= options_.quietMs) {
                quiet_ = true;
                return;
            }
            if (now - trigger_ >= options_.timeoutMs) return;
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
            if (const char* folder = std::getenv("SHOW_PROBE_SAVE")) save(folder, frames_.size());
            frames_.push_back({serverToClient(notify->timestamp) - trigger_, s.hash, s.changed});
            receipts_.push_back(receipt - trigger_);
            if (s.hash != lastHash_) {
                lastHash_ = s.hash;
                lastChange_ = receipt;
                changeSeen_ = true;
            }
        } else if (type == XCB_MAP_NOTIFY) {
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(ev);
            if (map->event == root_ && !mapped_) {
                mapped_ = receipt - trigger_;
                window_ = map->window;
            }
        }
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

    int finishChild() {
        std::vector<std::pair<std::string, std::string>> extra{{"pid", std::to_string(child_)}};
        if (options_.child == "kill") {
            if (!exited_) kill(child_, SIGTERM);
            const double begin = nowMs();
            while (!exited_ && nowMs() - begin < 3000) {
                reap(false);
                if (!exited_) usleep(5000);
            }
            if (!exited_) {
                kill(child_, SIGKILL);
                reap(true);
            }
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
            const double begin = nowMs();
            while (!exited_ && nowMs() - begin < options_.timeoutMs) {
                reap(false);
                if (!exited_) usleep(2000);
            }
            if (exited_) {
                extra.emplace_back("exit", WIFEXITED(status_) ? std::to_string(WEXITSTATUS(status_))
                                                              : "signal" + std::to_string(WTERMSIG(status_)));
                extra.emplace_back("maxrss_kb", std::to_string(maxRssKb_));
            } else {
                extra.emplace_back("exit", "running");
            }
        } else if (exited_) {
            // Left running, but it ended during the showing.
            extra.emplace_back("exit", WIFEXITED(status_) ? std::to_string(WEXITSTATUS(status_))
                                                          : "signal" + std::to_string(WTERMSIG(status_)));
        }
        int code = report(extra);
        if (options_.child == "wait" && (!exited_ || !WIFEXITED(status_) || WEXITSTATUS(status_) != 0)) code = 1;
        if (options_.child == "leave" && exited_) code = 1;
        return code;
    }

    int report(const std::vector<std::pair<std::string, std::string>>& extra) {
        // Server time stamps if they agree with the moments the reports were read:
        // never after them, and not far before.
        bool serverClock = true;
        double lagMax = 0;
        for (std::size_t i = 0; i < frames_.size(); ++i) {
            const double lag = receipts_[i] - frames_[i].ms;
            lagMax = std::max(lagMax, lag);
            if (lag < -2 || lag > 200) serverClock = false;
        }
        if (!serverClock)
            for (std::size_t i = 0; i < frames_.size(); ++i) frames_[i].ms = receipts_[i];

        if (std::getenv("SHOW_PROBE_TRACE")) {
            std::fprintf(stderr, "server clock pinned within %.2f ms; trigger at %.1f ms of the monotonic clock\n",
                         calibrationRoundTrip_ / 2, trigger_);
            for (std::size_t i = 0; i < frames_.size(); ++i)
                std::fprintf(stderr, "frame %zu: %.1f ms (read at %.1f, screenshot and hash %.1f ms), %llu pixels changed, hash %016llx\n",
                             i, frames_[i].ms, receipts_[i], captureMs_[i], static_cast<unsigned long long>(frames_[i].changed),
                             static_cast<unsigned long long>(frames_[i].hash));
        }
        const showing::Reading r = showing::readFrames(frames_);
        std::optional<double> first, settled;
        double settledShare = 0, firstShare = 0;
        if (r.first) {
            first = frames_[*r.first].ms;
            firstShare = static_cast<double>(frames_[*r.first].changed) / static_cast<double>(frames_.back().changed);
        }
        if (r.settled && quiet_) settled = frames_[*r.settled].ms;
        if (!frames_.empty())
            settledShare = static_cast<double>(frames_.back().changed) / (static_cast<double>(area_.w) * area_.h);
        std::printf("mapped_ms=%s first_ms=%s settled_ms=%s frames=%zu first_share=%.2f settled_share=%.3f clock=%s "
                    "lag_max_ms=%.1f",
                    ms(mapped_).c_str(), ms(first).c_str(), ms(settled).c_str(), frames_.size(), firstShare,
                    settledShare, serverClock ? "server" : "receipt", lagMax);
        for (const auto& [k, v] : extra) std::printf(" %s=%s", k.c_str(), v.c_str());
        std::printf("\n");
        return mapped_ && first && settled ? 0 : 1;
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

    double trigger_ = 0;
    std::vector<showing::Frame> frames_;
    std::vector<double> receipts_;
    std::vector<double> captureMs_;
    std::optional<double> mapped_;
    xcb_window_t window_ = 0;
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
    std::fputs("usage: tilora_show_probe [--area full|grid|X,Y,W,H] [--quiet-ms N] [--timeout-ms N]\n"
               "                         [--child kill|wait|leave] spawn COMMAND [ARG...]\n"
               "       tilora_show_probe [OPTIONS] key COMBO | hide KEY | pages KEY\n",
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
            if (o.child != "kill" && o.child != "wait" && o.child != "leave") usage();
        } else usage();
    }
    if (i >= argc) usage();
    o.command = argv[i++];
    for (; i < argc; ++i) o.args.push_back(argv[i]);
    if (o.quietMs <= 0 || o.timeoutMs <= 0) usage();

    Probe probe(o);
    if (o.command == "spawn") return probe.spawn();
    if (o.args.size() != 1) usage();
    if (o.command == "key") return probe.key(o.args[0]);
    if (o.command == "hide") return probe.hide(o.args[0]);
    if (o.command == "pages") return probe.pages(o.args[0]);
    usage();
}
