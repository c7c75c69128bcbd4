/*
 * Supports a probe that times how a spawned command's picture comes to the screen. The option
 * parser yields the command and the area to watch, and the child is spawned at a moment read from
 * the monotonic clock. A showing is begun once its trigger is set, then gathers frames with two
 * times each, the stamp and the receipt. The final reading picks one of those clocks, turns the
 * frames into figures, and these are printed with the child's exit fields as a single line on
 * standard output.
 */
#include "ProbeSupport.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "store/GridGeometry.h"
#include "store/GridMetrics.h"

extern char** environ;

namespace showing {

// Seconds and nanoseconds are joined into one double: 12 s and 345678900 ns give 12345.6789.
double nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void die(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", probeName, message.c_str());
    std::exit(2);
}

std::string ms(std::optional<double> v) {
    if (!v) return "none";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", *v);
    return text;
}

std::optional<Options> parseOptions(int argc, char** argv, const std::vector<std::string>& childModes) {
    Options o;
    int i = 1;
    // Options end at the first word without a leading dash, so later dashed words belong to the
    // command: "--area grid prog --quiet-ms 5" leaves quietMs at its default and passes
    // "--quiet-ms" and "5" to prog.
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return std::nullopt;
        const char* value = argv[++i];
        if (arg == "--area") o.area = value;
        else if (arg == "--quiet-ms") o.quietMs = std::atof(value);
        else if (arg == "--timeout-ms") o.timeoutMs = std::atof(value);
        else if (arg == "--child") {
            o.child = value;
            if (std::find(childModes.begin(), childModes.end(), o.child) == childModes.end()) return std::nullopt;
        } else return std::nullopt;
    }
    if (i >= argc) return std::nullopt;
    o.command = argv[i++];
    // These are pointers into argv, not copies, so argv must outlive the options.
    for (; i < argc; ++i) o.args.push_back(argv[i]);
    // atof gives 0 for text that is no number, so such a value is turned down here too.
    if (o.quietMs <= 0 || o.timeoutMs <= 0) return std::nullopt;
    return o;
}

Rect watchedArea(const std::string& spec, int w, int h, const char* screen) {
    if (spec == "full") return {0, 0, w, h};
    if (spec == "grid") {
        // The launcher covers the screen and its pages view sits under the
        // search strip; the grid is framed in the page.
        const GridMetrics m = gridMetrics(w, h);
        // The frame is relative to the page, hence the search strip's height is added to y below.
        const geometry::Rect frame = geometry::gridFrame(m, geometry::pageSize(m, w));
        return {static_cast<int>(frame.x), static_cast<int>(m.searchAreaHeight + frame.y),
                static_cast<int>(frame.width), static_cast<int>(frame.height)};
    }
    Rect r;
    // On a 1920 x 1080 screen "100,50,300,200" passes, while "1800,0,300,200" ends the probe
    // because 1800 + 300 exceeds 1920.
    if (std::sscanf(spec.c_str(), "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) != 4 || r.w <= 0 || r.h <= 0 || r.x < 0 ||
        r.y < 0 || r.x + r.w > w || r.y + r.h > h)
        die(std::string("--area: full, grid or X,Y,W,H within the ") + screen);
    return r;
}

// The trigger must be set before this call, as lastChange starts from it.
void Showing::begin(std::uint64_t startHash, bool quietFromTrigger) {
    frames.clear();
    receipts.clear();
    changeSeen = quietFromTrigger;
    lastChange = trigger;
    lastHash = startHash;
    quiet = false;
}

void Showing::add(double shown, double receipt, const Signature& s) {
    // Frames and receipts grow together, one entry each, so an index means the same screenshot in
    // both.
    frames.push_back({shown - trigger, s.hash, s.changed});
    receipts.push_back(receipt - trigger);
    if (s.hash != lastHash) {
        lastHash = s.hash;
        // Kept as an absolute clock time, unlike the stored receipts, because quietAt compares it
        // with the current time.
        lastChange = receipt;
        changeSeen = true;
    }
}

double Child::start(const std::vector<char*>& args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, 2, 1);  // our standard output is the result line
    std::vector<char*> argv{args.begin(), args.end()};
    argv.push_back(nullptr);
    // The terminating null is already in the list, so a size below 2 means no command was given.
    if (argv.size() < 2) die("spawn: no command");
    pid_t spawned = 0;
    // Read before the spawn, so the cost of starting the process counts in the times measured from
    // it.
    const double moment = nowMs();
    const int err = posix_spawnp(&spawned, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) die(std::string("cannot start ") + argv[0] + ": " + std::strerror(err));
    pid = spawned;
    return moment;
}

void Child::reap(bool block) {
    if (pid <= 0 || exited) return;
    int st = 0;
    rusage usage{};
    const pid_t r = wait4(pid, &st, block ? 0 : WNOHANG, &usage);
    // With WNOHANG a running child gives 0 and a failed wait gives -1; both leave the record
    // untouched.
    if (r == pid) {
        exited = true;
        status = st;
        maxRssKb = usage.ru_maxrss;
    }
}

void Child::pollExit(double limitMs, unsigned stepUs) {
    const double begin = nowMs();
    while (!exited && nowMs() - begin < limitMs) {
        reap(false);
        if (!exited) usleep(stepUs);
    }
}

std::string Child::exitText() const {
    // Meaningful only once the child was reaped: exit code 3 gives "3", an end by SIGTERM gives
    // "signal15".
    return WIFEXITED(status) ? std::to_string(WEXITSTATUS(status)) : "signal" + std::to_string(WTERMSIG(status));
}

void Child::addExitFields(Fields& extra) const {
    if (exited) {
        extra.emplace_back("exit", exitText());
        extra.emplace_back("maxrss_kb", std::to_string(maxRssKb));
    } else {
        extra.emplace_back("exit", "running");
    }
}

bool Child::exitedCleanly() const { return exited && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// Rewrites the times in s.frames when the stamps are rejected, so the caller's frames are then on
// the receipt clock.
Figures readShowing(Showing& s, double minLag, const Rect& area) {
    Figures f;
    std::vector<Frame>& frames = s.frames;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const double lag = s.receipts[i] - frames[i].ms;
        f.lagMax = std::max(f.lagMax, lag);
        // One lag out of range rejects the stamps for the whole showing, so that first and settled
        // never mix two clocks; lagMax still reports the lag by the stamps.
        if (lag < minLag || lag > 200) f.stampClock = false;
    }
    if (!f.stampClock)
        for (std::size_t i = 0; i < frames.size(); ++i) frames[i].ms = s.receipts[i];

    const Reading r = readFrames(frames);
    if (r.first) {
        f.first = frames[*r.first].ms;
        // The divisor is not zero: readFrames gives a first frame only if the last one has changed
        // pixels.
        f.firstShare = static_cast<double>(frames[*r.first].changed) / static_cast<double>(frames.back().changed);
    }
    // Without the quiet period the last stretch might still have changed, so the settled time
    // stays empty and prints as "none".
    if (r.settled && s.quiet) f.settled = frames[*r.settled].ms;
    if (!frames.empty())
        f.settledShare = static_cast<double>(frames.back().changed) / (static_cast<double>(area.w) * area.h);
    return f;
}

void printFigures(const Figures& f, std::size_t frames, const char* stampClock, const Fields& extra) {
    std::printf("first_ms=%s settled_ms=%s frames=%zu first_share=%.2f settled_share=%.3f clock=%s lag_max_ms=%.1f",
                ms(f.first).c_str(), ms(f.settled).c_str(), frames, f.firstShare, f.settledShare,
                f.stampClock ? stampClock : "receipt", f.lagMax);
    for (const auto& [k, v] : extra) std::printf(" %s=%s", k.c_str(), v.c_str());
    std::printf("\n");
}

}  // namespace showing
