#include "model/DesktopLaunch.h"

#include <filesystem>

#include "formats/DesktopEntry.h"
#include "formats/base/Files.h"
#include "formats/base/Text.h"

namespace fs = std::filesystem;

namespace desktop_launch {

std::optional<std::vector<std::string>> terminalPrefix(const Finder& find) {
    // xdg-terminal-exec takes the command itself; the others need their
    // option that ends their own arguments.
    struct Known {
        const char* name;
        std::vector<std::string> before;
    };
    static const Known known[] = {
        {"xdg-terminal-exec", {}},
        {"x-terminal-emulator", {"-e"}},
        {"gnome-terminal", {"--"}},
        {"konsole", {"-e"}},
        {"xfce4-terminal", {"-x"}},
        {"mate-terminal", {"-x"}},
        {"lxterminal", {"-e"}},
        {"qterminal", {"-e"}},
        {"tilix", {"-e"}},
        {"terminator", {"-x"}},
        {"alacritty", {"-e"}},
        {"kitty", {}},
        {"foot", {}},
        {"xterm", {"-e"}},
    };
    for (const Known& k : known) {
        if (auto program = find(k.name)) {
            std::vector<std::string> prefix{*program};
            prefix.insert(prefix.end(), k.before.begin(), k.before.end());
            return prefix;
        }
    }
    return std::nullopt;
}

std::variant<ProgramStart, std::string> programFor(const std::string& entryPath) {
    auto read = files::readWhole(entryPath, desktop::maxEntryBytes);
    if (read.status != files::ReadStatus::ok) return read.error + ": " + entryPath;
    auto entry = desktop::parse(read.data);
    if (!entry) return text::localized("デスクトップエントリを読めません: ") + entryPath;
    const desktop::Context context = desktop::Context::fromEnvironment();
    auto command = desktop::commandLine(*entry, entryPath, context);
    if (!command) return text::localized("Exec がありません: ") + entryPath;
    auto program = desktop::findExecutable(command->front(), context.path);
    if (!program) return text::localized("プログラムが見つかりません: ") + command->front();
    command->front() = *program;
    ProgramStart out;
    out.argv = std::move(*command);
    out.workingDirectory = entry->string("Path").value_or("");
    out.wmClass = entry->string("StartupWMClass").value_or("");
    out.startupNotify = entry->boolean("StartupNotify") || !out.wmClass.empty();
    out.name = entry->localized("Name", context.locale).value_or(fs::path(entryPath).stem().string());
    out.icon = entry->string("Icon").value_or("");
    out.applicationId = fs::path(entryPath).stem().string();
    if (entry->boolean("Terminal")) {
        auto terminal = terminalPrefix([&](const std::string& name) { return desktop::findExecutable(name, context.path); });
        if (!terminal) return text::localized("端末が見つかりません: ") + entryPath;
        out.argv.insert(out.argv.begin(), terminal->begin(), terminal->end());
    }
    return out;
}

}  // namespace desktop_launch
