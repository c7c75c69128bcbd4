/*
 * Starts programs, application bundles and the desktop's opener as detached processes, and picks
 * icons for files. The start routes end in spawnDetached, which forks twice and hears of a failed
 * start through a pipe. startProgram and openApplication first go through withActivation, which
 * may run the rest later, once a token arrives; the opener is spawned at once without one.
 * ownVariables is shared by the whole process and filters the environment of each spawned program.
 */
#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "formats/BundleInfo.h"
#include "formats/DesktopEntry.h"
#include "formats/base/Files.h"
#include "formats/base/Paths.h"
#include "platform/SystemLog.h"
#include "formats/base/Text.h"
#include "platform/Workspace.h"
#include "platform/ActivationTokens.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Every descriptor from 3 up closes at exec; the launcher's own must not leak
// into the programs it starts. Only async-signal-safe calls: runs after fork.
void closeOnExecFrom3() {
    // The range is marked close-on-exec rather than closed, so the child can still report a
    // failure through its pipe until exec succeeds.
    if (syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC) == 0) return;
    const long max = sysconf(_SC_OPEN_MAX);
    // Used when the system call fails, as on a kernel without it. A limit of 1024 scans 3 to 1023;
    // an unknown limit (-1) or 1048576 scans up to 65535.
    for (int fd = 3; fd < (max > 0 && max < 65536 ? max : 65536); ++fd) {
        int flags = fcntl(fd, F_GETFD);
        if (flags >= 0) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

// The variables the launcher was started with to identify its own start, and
// those it set for itself.
std::vector<std::string>& ownVariables() {
    // The "=" belongs to each prefix, so a variable whose name merely begins the same way is not
    // matched.
    static std::vector<std::string> names{"DESKTOP_STARTUP_ID=", "XDG_ACTIVATION_TOKEN="};
    return names;
}
bool isOwnVariable(const char* entry) {
    for (const std::string& prefix : ownVariables())
        if (std::strncmp(entry, prefix.c_str(), prefix.size()) == 0) return true;
    return false;
}

}  // namespace

// Takes the bare name and applies to every later spawnDetached, whichever LinuxWorkspace was used.
void LinuxWorkspace::leaveOutOfPrograms(const std::string& name) { ownVariables().push_back(name + "="); }

// Returns nothing once exec has succeeded, otherwise a message. It blocks until then, but not for
// the program's own run. The middle process exits at once and is reaped here, so the program is no
// child of the launcher and leaves no zombie behind.
std::optional<std::string> LinuxWorkspace::spawnDetached(const std::vector<std::string>& argv,
                                                         const std::string& workingDirectory,
                                                         const std::vector<std::string>& extraEnvironment) {
    if (argv.empty()) return std::string("no program");
    std::string folder = workingDirectory;
    if (folder.empty()) folder = paths::homeDirectory().value_or(fs::path("/")).string();
    // Everything the child needs is made before fork: it must not allocate.
    std::vector<char*> args;
    // These pointers borrow from argv, which must stay unchanged until the fork; exec does not
    // write through them.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    // Inherited startup variables go first, then the caller's are appended, so a new token does
    // not stand beside a stale one.
    for (char** e = environ; e && *e; ++e)
        if (!isOwnVariable(*e)) env.push_back(*e);
    for (const auto& e : extraEnvironment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    // Failures come back through a close-on-exec pipe as the step that
    // failed and its errno; success closes it.
    enum Step : int { forking, enteringFolder, executing };
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return std::string(std::strerror(errno));
    pid_t child = fork();
    if (child < 0) {
        // Saved first, because close may overwrite errno.
        int err = errno;
        close(pipeFds[0]);
        close(pipeFds[1]);
        return std::string(std::strerror(err));
    }
    if (child == 0) {
        // Signals as a fresh process has them: nothing blocked, nothing caught or ignored.
        sigset_t none;
        // A blocked mask and ignored signals would survive exec. The calls for SIGKILL and SIGSTOP
        // fail, which does no harm.
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction dfl{};
        dfl.sa_handler = SIG_DFL;
        for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);
        // A new session cuts the tie to the launcher's terminal. The second fork then leaves the
        // program without session leadership, so it cannot gain a controlling terminal by opening
        // one.
        setsid();
        pid_t grandchild = fork();
        if (grandchild < 0) {
            const int failure[2] = {forking, errno};
            (void)!write(pipeFds[1], failure, sizeof failure);
            _exit(1);
        }
        if (grandchild > 0) _exit(0);
        // Its own standard streams: none of the launcher's terminal or log.
        int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
        if (devnull >= 0) {
            dup2(devnull, STDIN_FILENO);
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
        }
        closeOnExecFrom3();
        // Comes before exec, so a relative program path is resolved against this folder.
        if (chdir(folder.c_str()) != 0) {
            const int failure[2] = {enteringFolder, errno};
            (void)!write(pipeFds[1], failure, sizeof failure);
            _exit(127);
        }
        // No PATH search happens here: args[0] has to be a path. execve returns only on failure.
        execve(args[0], args.data(), env.data());
        const int failure[2] = {executing, errno};
        (void)!write(pipeFds[1], failure, sizeof failure);
        _exit(127);
    }
    // The parent's write end has to go first, or the read below would never see the end of the
    // pipe.
    close(pipeFds[1]);
    int status = 0;
    // Only reaps the middle process; its status is not looked at, since the outcome comes through
    // the pipe.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int failure[2] = {};
    ssize_t n;
    do {
        n = read(pipeFds[0], failure, sizeof failure);
    } while (n < 0 && errno == EINTR);
    close(pipeFds[0]);
    // Exec closes the last write end, so a successful start reads 0 bytes. A failure is two ints,
    // small enough for the pipe to deliver whole: {2, ENOENT} becomes "No such file or directory:
    // " and the program.
    if (n != static_cast<ssize_t>(sizeof failure)) return std::nullopt;
    const std::string cause = std::strerror(failure[1]);
    if (failure[0] == enteringFolder) return text::localized("作業フォルダに移れません: ") + folder + " (" + cause + ")";
    return cause + ": " + argv[0];
}

LinuxWorkspace::LinuxWorkspace(SystemLog* log) : log_(log) {}
LinuxWorkspace::~LinuxWorkspace() = default;

void LinuxWorkspace::useActivationTokens(std::unique_ptr<ActivationTokens> tokens) { tokens_ = std::move(tokens); }

// Calls start with the variables to add: none without a token source or when the token is empty,
// else the same token under both names.
void LinuxWorkspace::withActivation(const std::string& applicationId, std::function<void(std::vector<std::string>)> start) {
    if (!tokens_) {
        start({});
        return;
    }
    tokens_->request(applicationId, [start = std::move(start)](const std::string& token) {
        if (token.empty()) return start({});
        start({"XDG_ACTIVATION_TOKEN=" + token, "DESKTOP_STARTUP_ID=" + token});  // the latter for older toolkits
    });
}

void LinuxWorkspace::startProgram(const ProgramStart& program, Completion completion) {
    // The program and completion are captured by value, since the token may come after this call
    // has returned.
    withActivation(program.applicationId, [this, program, completion = std::move(completion)](std::vector<std::string> extra) {
        startWith(program, std::move(extra), completion);
    });
}

void LinuxWorkspace::startWith(const ProgramStart& program, std::vector<std::string> extra, const Completion& completion) {
    // A startup identity is made only when no activation token came, so a program gets one or the
    // other. For "/usr/bin/foo" the third field is "foo".
    std::optional<StartupIdentity> identity;
    if (program.startupNotify && !program.argv.empty() && extra.empty())
        identity = beginStartup({program.name, program.icon, fs::path(program.argv.front()).filename().string(),
                                 program.wmClass, program.applicationId});
    if (identity) extra.push_back(identity->variable + "=" + identity->value);
    std::optional<std::string> error = spawnDetached(program.argv, program.workingDirectory, extra);
    // Nothing will start under this identity, so it is withdrawn before the caller hears of the
    // error.
    if (error && identity) cancelStartup(*identity);
    if (completion) completion(error);
}

void LinuxWorkspace::openApplication(const std::string& path, Completion completion) {
    std::optional<std::string> error;
    auto info = bundle::readInfoPlist(path);
    std::string executable = info ? bundle::stringValue(*info, "CFBundleExecutable").value_or("") : "";
    std::error_code ec;
    if (!fs::is_directory(path, ec)) {
        error = ec ? ec.message() + ": " + path
                   : text::filledIn(text::localized("アプリケーションが見つかりません: %1"), path);
    } else if (executable.empty() || executable.find('/') != std::string::npos) {
        // The name must be a plain file name: a slash could lead out of the bundle's
        // Contents/MacOS folder.
        error = text::filledIn(text::localized("実行ファイルが指定されていません: %1"), path);
    }
    if (error) {
        if (completion) completion(error);
        return;
    }
    const std::string program = (fs::path(path) / "Contents" / "MacOS" / executable).string();
    withActivation({}, [program, completion = std::move(completion)](std::vector<std::string> extra) {
        std::optional<std::string> error = spawnDetached({program}, {}, extra);
        if (completion) completion(error);
    });
}

// True means that the opener started, not that it could open the target.
bool LinuxWorkspace::openWithOpener(const std::string& target, const std::string& what) {
    // The desktop's opener, wherever PATH has it.
    std::optional<std::string> error;
    if (auto opener = desktop::findExecutable("xdg-open", desktop::Context::fromEnvironment().path))
        error = spawnDetached({*opener, target});
    else
        error = text::localized("開くためのプログラム (xdg-open) が見つかりません");
    if (!error) return true;
    // The first text carries what untranslated, the second its translation; that is why callers
    // pass it through text::translatable.
    if (log_) log_->tell("Tilora: " + what + ": " + *error, text::localized(what), *error + "\n" + target);
    return false;
}

void LinuxWorkspace::revealInFileManager(const std::string& path) {
    // The enclosing folder, with the desktop's opener.
    openWithOpener(fs::path(path).parent_path().string(), text::translatable("ファイルマネージャで表示できませんでした"));
}

void LinuxWorkspace::openURL(const std::string& url) { openWithOpener(url, text::translatable("アドレスを開けませんでした")); }

std::shared_ptr<const IconImage> LinuxWorkspace::iconForFile(const std::string& path) {
    if (desktop::isEntryFile(path)) {
        auto read = files::readWhole(path, desktop::maxEntryBytes);
        auto entry = read.status == files::ReadStatus::ok ? desktop::parse(read.data) : std::nullopt;
        // An entry that cannot be read or parsed, or has no Icon, still yields an image object,
        // with an empty name.
        return std::make_shared<ThemeIconImage>(entry ? entry->string("Icon").value_or("") : "");
    }
    return std::make_shared<IconFileImage>(bundle::iconFile(path).value_or(""));
}
