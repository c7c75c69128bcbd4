/*
 * Launches applications, folders and URLs as detached processes, and makes the icon object for a
 * file. openApplication turns a .desktop path into an argument list through entryCommand, or a
 * bundle into its executable's path, and hands that to spawnDetached; the reveal and URL methods
 * go straight to spawnDetached. Errors travel as text: an optional that is empty on success, or
 * the string side of a variant.
 */
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "formats/BundleInfo.h"
#include "formats/DesktopEntry.h"
#include "platform/Files.h"
#include "platform/Workspace.h"

namespace fs = std::filesystem;

// Forks twice: the first child starts a new session, forks the program and exits, so the program
// is never a child the caller must reap. The call returns once exec has succeeded or a step has
// failed, not when the program ends. execv does no PATH search, so argv[0] has to be a path.
std::optional<std::string> LinuxWorkspace::spawnDetached(const std::vector<std::string>& argv,
                                                         const std::string& workingDirectory) {
    if (argv.empty()) return std::string("no program");
    const char* cwd = workingDirectory.empty() ? nullptr : workingDirectory.c_str();
    // Everything the child needs is made before fork: it must not allocate.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Exec failures come back through a close-on-exec pipe; success closes it.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return std::string(std::strerror(errno));
    pid_t child = fork();
    if (child < 0) {
        // Saved first, because close may change errno.
        int err = errno;
        close(pipeFds[0]);
        close(pipeFds[1]);
        return std::string(std::strerror(err));
    }
    if (child == 0) {
        setsid();
        pid_t grandchild = fork();
        if (grandchild < 0) {
            int err = errno;
            (void)!write(pipeFds[1], &err, sizeof err);
            _exit(1);
        }
        if (grandchild > 0) _exit(0);
        int devnull = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (devnull >= 0) dup2(devnull, STDIN_FILENO);
        if (cwd && chdir(cwd) != 0) {
            int err = errno;
            (void)!write(pipeFds[1], &err, sizeof err);
            _exit(127);
        }
        execv(args[0], args.data());
        int err = errno;
        (void)!write(pipeFds[1], &err, sizeof err);
        _exit(127);
    }
    // The parent's own write end has to go before the read below, or end of file would never come
    // after a successful exec.
    close(pipeFds[1]);
    int status = 0;
    // Reaps the first child, which exits at once; its status is not used because failures arrive
    // through the pipe.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int err = 0;
    ssize_t n;
    do {
        n = read(pipeFds[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    close(pipeFds[0]);
    // A whole int means some step in a child failed. After a successful exec the last write end is
    // closed, read gives 0 and the call reports success.
    if (n == static_cast<ssize_t>(sizeof err)) return std::string(std::strerror(err)) + ": " + argv[0];
    return std::nullopt;
}

std::variant<LinuxWorkspace::EntryCommand, std::string> LinuxWorkspace::entryCommand(const std::string& entryPath) {
    auto read = files::readWhole(entryPath, desktop::maxEntryBytes);
    if (read.status != files::ReadStatus::ok) return read.error + ": " + entryPath;
    auto entry = desktop::parse(read.data);
    if (!entry) return "デスクトップエントリを読めません: " + entryPath;
    const desktop::Context context = desktop::Context::fromEnvironment();
    auto command = desktop::commandLine(*entry, entryPath, context);
    if (!command) return "Exec がありません: " + entryPath;
    // The program is looked up before any terminal is put in front, so a missing program is
    // reported here and not inside a terminal window.
    auto program = desktop::findExecutable(command->front(), context.path);
    if (!program) return std::string(std::strerror(ENOENT)) + ": " + command->front();
    command->front() = *program;
    EntryCommand out{std::move(*command), entry->string("Path").value_or("")};
    if (entry->boolean("Terminal")) {
        // The user's terminal: $TERMINAL, else the system's choice, else xterm; "-e" runs the command.
        std::optional<std::string> terminal;
        if (const char* chosen = std::getenv("TERMINAL"); chosen && *chosen) terminal = desktop::findExecutable(chosen, context.path);
        for (const char* name : {"x-terminal-emulator", "xterm"})
            if (!terminal) terminal = desktop::findExecutable(name, context.path);
        if (!terminal) return "端末が見つかりません: " + entryPath;
        // With Terminal set, {"/usr/bin/top", "-d", "5"} becomes {"/usr/bin/xterm", "-e",
        // "/usr/bin/top", "-d", "5"} when xterm is the one found.
        out.argv.insert(out.argv.begin(), {*terminal, "-e"});
    }
    return out;
}

void LinuxWorkspace::openApplication(const std::string& path, Completion completion) {
    std::optional<std::string> error;
    if (path.ends_with(".desktop")) {
        auto command = entryCommand(path);
        if (auto* failure = std::get_if<std::string>(&command))
            error = *failure;
        else
            error = spawnDetached(std::get<EntryCommand>(command).argv, std::get<EntryCommand>(command).workingDirectory);
        // The completion runs before this method returns, with an empty optional on success.
        if (completion) completion(error);
        return;
    }
    auto info = bundle::readInfoPlist(path);
    std::string executable = info ? bundle::stringValue(*info, "CFBundleExecutable").value_or("") : "";
    std::error_code ec;
    if (!fs::is_directory(path, ec)) {
        // ec is set when the path could not be examined; a path that exists but is no folder
        // leaves it clear and gets the fixed text.
        error = (ec ? ec.message() + ": " : std::string("アプリケーションが見つかりません: ")) + path;
    } else if (executable.empty() || executable.find('/') != std::string::npos) {
        error = "実行ファイルが指定されていません: " + path;
    } else {
        error = spawnDetached({(fs::path(path) / "Contents" / "MacOS" / executable).string()});
    }
    if (completion) completion(error);
}

void LinuxWorkspace::revealInFileManager(const std::string& path) {
    // Open the enclosing folder with the desktop's opener.
    spawnDetached({"/usr/bin/xdg-open", fs::path(path).parent_path().string()});
}

void LinuxWorkspace::openURL(const std::string& url) { spawnDetached({"/usr/bin/xdg-open", url}); }

// An unreadable entry or a missing icon still gives an image object, made from an empty name,
// never a null pointer.
std::shared_ptr<const IconImage> LinuxWorkspace::iconForFile(const std::string& path) {
    if (path.ends_with(".desktop")) {
        auto read = files::readWhole(path, desktop::maxEntryBytes);
        auto entry = read.status == files::ReadStatus::ok ? desktop::parse(read.data) : std::nullopt;
        return std::make_shared<ThemeIconImage>(entry ? entry->string("Icon").value_or("") : "");
    }
    return std::make_shared<IconFileImage>(bundle::iconFile(path).value_or(""));
}
