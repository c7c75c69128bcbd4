// Interface probe: show latency, page-flip frame paints, resident memory and
// hidden idle cost of the real launcher window on Qt's offscreen platform,
// over fixture bundles with PNG icons. Each section runs in a fresh process
// (the program starts itself again) and prints its own table rows.
//
//   tilora_ui_bench [--runs N]            every section but churn (10,000 applications: slow)
//   tilora_ui_bench --section show|flip|memory|idle|drag|churn [--runs N] [--frames-only]
// UIBENCH_TRACE=1 prints the paints of each show and the start of each flip on stderr.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Fixture.h"

extern char** environ;

using namespace ui_bench;

namespace {

// Runs this program again for one section, in a fresh process.
int runChild(const char* self, const std::string& section, const std::string& runs) {
    std::vector<std::string> args = {self, "--section", section, "--runs", runs};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0) return 1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// The offscreen platform with one screen of the given size.
void useOffscreenScreen(QSize size) {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
    const fs::path config = fs::temp_directory_path() / ("tilora-uibench-screen-" + std::to_string(getpid()) + ".json");
    std::ofstream(config) << "{\"screens\":[{\"name\":\"bench\",\"x\":0,\"y\":0,\"width\":" << size.width()
                          << ",\"height\":" << size.height() << ",\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}";
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.string()).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::string section;
    int runs = 0;
    bool framesOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--section" && i + 1 < argc) section = argv[++i];
        else if (a == "--runs" && i + 1 < argc) runs = std::atoi(argv[++i]);
        else if (a == "--frames-only") framesOnly = true;
    }
    if (section.empty()) {
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        int failed = 0;
        for (const char* s : {"show", "flip", "memory", "idle", "drag"})
            failed += runChild(argv[0], s, std::to_string(runs)) != 0;
        return failed;
    }
    useOffscreenScreen(section == "flip" || section == "drag" ? QSize(2560, 1440) : QSize(1920, 1080));
    // The offscreen platform warns on every raise(): keep the tables readable.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && !text.contains(QLatin1String("does not support raise")) &&
            !text.contains(QLatin1String("XDG_RUNTIME_DIR")))
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    if (section == "show") sectionShow(runs > 0 ? runs : 9);
    else if (section == "flip") sectionFlip(runs > 0 ? runs : 8, framesOnly);
    else if (section == "memory") sectionMemory();
    else if (section == "churn") sectionChurn(runs > 0 ? runs : 3);
    else if (section == "idle") sectionIdle(10);
    else if (section == "drag") sectionDrag(runs);
    else {
        std::fprintf(stderr, "unknown section %s\n", section.c_str());
        return 2;
    }
    std::fflush(stdout);
    return 0;
}
