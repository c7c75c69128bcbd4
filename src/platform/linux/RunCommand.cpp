/*
 * Spawns the program with its output on a pipe, reads that pipe until it ends or the deadline
 * passes, then reaps the process. Both limits are the constants below.
 */
#include "platform/linux/RunCommand.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>

extern char** environ;

namespace {
constexpr std::size_t outputLimit = 1 << 20;
constexpr int secondsAllowed = 10;
}  // namespace

CommandResult runCommand(const std::vector<std::string>& arguments) {
    CommandResult result;
    if (arguments.empty()) return result;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate lacks the pipe's close-on-exec flag, so only standard output survives into the
    // program.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Our own copy of the write end would keep the pipe from ever ending.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(secondsAllowed);
    bool timedOut = false;
    char buffer[4096];
    for (;;) {
        // Recomputed each round, so interruptions and partial output do not extend the deadline.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Output past the limit is read and dropped, lest the program block on a full pipe. The
        // last kept block may overshoot by up to 4095 bytes.
        if (result.output.size() < outputLimit) result.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Exit code 3 gives 3; a timeout or death by signal gives -1.
    result.status = !timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
