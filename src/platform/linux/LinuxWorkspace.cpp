#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "model/BundleInfo.h"
#include "platform/Workspace.h"

namespace fs = std::filesystem;

std::optional<std::string> LinuxWorkspace::spawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return std::string("no program");
    // Everything the child needs is made before fork: it must not allocate.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Exec failures come back through a close-on-exec pipe; success closes it.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return std::string(std::strerror(errno));
    pid_t child = fork();
    if (child < 0) {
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
        execv(args[0], args.data());
        int err = errno;
        (void)!write(pipeFds[1], &err, sizeof err);
        _exit(127);
    }
    close(pipeFds[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int err = 0;
    ssize_t n;
    do {
        n = read(pipeFds[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    close(pipeFds[0]);
    if (n == static_cast<ssize_t>(sizeof err)) return std::string(std::strerror(err)) + ": " + argv[0];
    return std::nullopt;
}

void LinuxWorkspace::openApplication(const std::string& path, Completion completion) {
    std::optional<std::string> error;
    auto info = bundle::readInfoPlist(path);
    std::string executable = info ? bundle::stringValue(*info, "CFBundleExecutable").value_or("") : "";
    std::error_code ec;
    if (!fs::is_directory(path, ec)) {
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

std::shared_ptr<const IconImage> LinuxWorkspace::iconForFile(const std::string& path) {
    return std::make_shared<IconFileImage>(bundle::iconFile(path).value_or(""));
}
