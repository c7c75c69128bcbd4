/*
 * Turns a desktop entry file into something that can be started. programFor reads and parses the
 * file, builds the command line, swaps the program's name for the path found, fills in the folder,
 * icon and startup fields, and puts the terminal's prefix in front last. Whatever stops it comes
 * back as a text in place of the result. actionsOf reads the file on its own to list the actions
 * that can be offered, and their ids are what programFor takes as actionID.
 */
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
    // The table's order is the order of preference, so moving a row changes which terminal wins
    // where several are installed. With only konsole and xterm found, the prefix is konsole's path
    // followed by -e.
    for (const Known& k : known) {
        if (auto program = find(k.name)) {
            std::vector<std::string> prefix{*program};
            prefix.insert(prefix.end(), k.before.begin(), k.before.end());
            return prefix;
        }
    }
    return std::nullopt;
}

std::variant<ProgramStart, std::string> programFor(const std::string& entryPath, const std::string& actionID) {
    auto read = files::readWhole(entryPath, desktop::maxEntryBytes);
    if (read.status != files::ReadStatus::ok) return read.error + ": " + entryPath;
    auto entry = desktop::parse(read.data);
    if (!entry) return text::localized("デスクトップエントリを読めません: ") + entryPath;
    const desktop::Action* action = nullptr;
    // An empty actionID leaves action null and the entry's own keys apply. An id the entry lacks
    // is an error, so the entry's main command is not started in its place.
    if (!actionID.empty() && !(action = entry->action(actionID)))
        return text::localized("デスクトップエントリにこのアクションがありません: ") + actionID;
    const desktop::Context context = desktop::Context::fromEnvironment();
    auto command = desktop::commandLine(*entry, entryPath, context, action);
    if (auto* fault = std::get_if<desktop::ExecFault>(&command))
        return (*fault == desktop::ExecFault::missing ? text::localized("Exec がありません: ")
                                                      : text::localized("Exec を読めません: ")) +
               entryPath;
    // The checks below take the first character of the first word, so they rely on a command
    // without a fault having a non-empty program.
    auto& argv = std::get<std::vector<std::string>>(command);
    // A relative program would be looked for in one folder and run from another.
    if (argv.front().front() != '/' && argv.front().find('/') != std::string::npos)
        return text::localized("Exec のプログラムが相対パスです: ") + argv.front();
    auto program = desktop::findExecutable(argv.front(), context.path);
    if (!program) return text::localized("プログラムが見つかりません: ") + argv.front();
    argv.front() = *program;
    ProgramStart out;
    out.workingDirectory = entry->string("Path").value_or("");
    // With an error code is_directory does not throw: a folder that cannot be examined counts as
    // absent.
    std::error_code ec;
    if (!out.workingDirectory.empty() && !fs::is_directory(out.workingDirectory, ec))
        return text::localized("作業フォルダがありません: ") + out.workingDirectory;
    out.argv = std::move(argv);
    out.wmClass = entry->string("StartupWMClass").value_or("");
    // Naming a window class is enough to turn startup notification on, even where StartupNotify is
    // missing or false.
    out.startupNotify = entry->boolean("StartupNotify") || !out.wmClass.empty();
    out.name = entry->localized("Name", context.locale).value_or(fs::path(entryPath).stem().string());
    out.icon = entry->string("Icon").value_or("");
    if (action) out.icon = action->keys.string("Icon").value_or(out.icon);
    // Only the last extension goes: org.example.Editor.desktop gives org.example.Editor.
    out.applicationId = fs::path(entryPath).stem().string();
    if (entry->boolean("Terminal")) {
        auto terminal = terminalPrefix([&](const std::string& name) { return desktop::findExecutable(name, context.path); });
        if (!terminal) return text::localized("端末が見つかりません: ") + entryPath;
        // The prefix goes before the finished command, so /usr/bin/top in xterm becomes xterm's
        // path, -e, /usr/bin/top.
        out.argv.insert(out.argv.begin(), terminal->begin(), terminal->end());
    }
    return out;
}

std::vector<ActionChoice> actionsOf(const std::string& entryPath) {
    std::vector<ActionChoice> out;
    auto read = files::readWhole(entryPath, desktop::maxEntryBytes);
    if (read.status != files::ReadStatus::ok) return out;
    auto entry = desktop::parse(read.data);
    if (!entry) return out;
    const std::string locale = desktop::Context::fromEnvironment().locale;
    for (const desktop::Action& action : entry->actions) {
        std::string name = action.keys.localized("Name", locale).value_or("");
        if (name.empty() || !action.keys.has("Exec")) continue;
        out.push_back({action.id, std::move(name), action.keys.string("Icon").value_or("")});
    }
    return out;
}

}  // namespace desktop_launch
