#pragma once
// What the X and the Wayland probes share: the clock, the options, the watched
// area, the screenshots' signature, the record of a showing, the spawned
// command and the result line. Each probe keeps its own way to the screen.
#include <sys/types.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FrameReading.h"

namespace showing {

// The probe's name in its messages; each probe defines it.
extern const char* const probeName;

// Milliseconds of the monotonic clock.
double nowMs();

// A usage or display error: the message on standard error, exit status 2.
[[noreturn]] void die(const std::string& message);

// A time in ms with one decimal, or "none".
std::string ms(std::optional<double> v);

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

// The options, the command word and its arguments; nullopt on a usage error.
// `childModes` are the values --child takes here.
std::optional<Options> parseOptions(int argc, char** argv, const std::vector<std::string>& childModes);

// The area --area names on a screen of w x h; `screen` names it in the error.
Rect watchedArea(const std::string& spec, int w, int h, const char* screen);

struct Signature {
    std::uint64_t hash = 0;
    std::uint64_t changed = 0;  // pixels off the reference by more than the threshold
};

// Sums a screenshot against its reference, pixel by pixel: a hash of four
// lanes (so the multiplications do not wait on each other), and the pixels
// where a channel is off by more than `threshold`.
class SignatureSum {
public:
    explicit SignatureSum(int threshold) : threshold_(threshold) {}

    // `lane` picks the hash lane by the pixel's place.
    void add(std::size_t lane, std::uint32_t pixel, std::uint32_t reference) {
        const std::uint32_t v = pixel & 0xffffffu, r = reference & 0xffffffu;
        lane_[lane & 3] = (lane_[lane & 3] ^ v) * 1099511628211ull;
        if (v != r) {
            const int d0 = std::abs(static_cast<int>(v & 0xff) - static_cast<int>(r & 0xff));
            const int d1 = std::abs(static_cast<int>((v >> 8) & 0xff) - static_cast<int>((r >> 8) & 0xff));
            const int d2 = std::abs(static_cast<int>(v >> 16) - static_cast<int>(r >> 16));
            changed_ += std::max({d0, d1, d2}) > threshold_;
        }
    }

    Signature result() const {
        return {lane_[0] ^ (lane_[1] * 31) ^ (lane_[2] * 961) ^ (lane_[3] * 29791), changed_};
    }

private:
    int threshold_;
    std::uint64_t lane_[4] = {1469598103934665603ull, 1099511628211ull, 7809847782465536322ull, 14695981039346656ull};
    std::uint64_t changed_ = 0;
};

// The frames of one showing, from its trigger until the watched area has been
// quiet for the quiet period after its first change.
struct Showing {
    double trigger = 0;
    std::vector<Frame> frames;
    std::vector<double> receipts;  // when each frame was read, ms since the trigger
    std::uint64_t lastHash = 0;
    double lastChange = 0;
    bool changeSeen = false;
    bool quiet = false;

    // A new showing from `startHash`; with quietFromTrigger the quiet period
    // counts from the trigger, not from the first change.
    void begin(std::uint64_t startHash, bool quietFromTrigger = false);
    // A frame shown at `shown` and read at `receipt` (both of the monotonic clock).
    void add(double shown, double receipt, const Signature& s);
    bool quietAt(double now, double quietMs) const { return changeSeen && now - lastChange >= quietMs; }
};

using Fields = std::vector<std::pair<std::string, std::string>>;

// The command a probe spawns and times.
struct Child {
    pid_t pid = -1;
    bool exited = false;
    int status = 0;
    long maxRssKb = 0;

    // Spawns args (the command first) with its standard output on our standard
    // error, since ours is the result line; returns the moment of the spawn.
    double start(const std::vector<char*>& args);
    void reap(bool block);
    // Reaps until it exited or `limitMs` passed, a look every `stepUs`.
    void pollExit(double limitMs, unsigned stepUs);
    // SIGTERM, up to 3 s for it to end by `waitUpTo(ms)`, then SIGKILL.
    template <class Wait>
    void end(Wait waitUpTo);
    std::string exitText() const;
    // exit= and maxrss_kb= after a wait for it, or exit=running.
    void addExitFields(Fields& extra) const;
    bool exitedCleanly() const;
};

// What the frames say, on the clock of the stamps or, where they disagree
// with the receipts (a lag outside [minLag, 200] ms), of the receipts.
struct Figures {
    bool stampClock = true;
    double lagMax = 0;
    std::optional<double> first, settled;
    double firstShare = 0, settledShare = 0;
};
Figures readShowing(Showing& s, double minLag, const Rect& area);

// "first_ms=... lag_max_ms=..." and the extra fields, to the end of the line.
void printFigures(const Figures& f, std::size_t frames, const char* stampClock, const Fields& extra);

template <class Wait>
void Child::end(Wait waitUpTo) {
    if (!exited) kill(pid, SIGTERM);
    waitUpTo(3000.0);
    if (!exited) {
        kill(pid, SIGKILL);
        reap(true);
    }
}

}  // namespace showing
