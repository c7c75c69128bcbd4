/*
 * Reads and changes Xfce's keyboard shortcuts by running xfconf-query through the given command
 * runner. One listing of the whole channel is parsed into a map from property path to value, and
 * every question is answered from that map. Window manager actions and commands are two separate
 * trees, each with a default and a custom branch of which one is in force. The change makes the
 * custom branch complete before switching a tree to it, then removes or sets the single key.
 */
#include "platform/linux/DesktopShortcutXfce.h"

#include <map>
#include <optional>

#include "formats/base/Text.h"

namespace {

const std::string channel = "xfce4-keyboard-shortcuts";
const std::string altSpace = "<Alt>space";
const std::string toggleCommand = "tilora --toggle";

using Properties = std::map<std::string, std::string>;

// `xfconf-query -l -v`: one property a line, its path, spaces, its value.
std::optional<Properties> readChannel(const CommandRunner& run) {
    const CommandResult listed = run({"xfconf-query", "-c", channel, "-l", "-v"});
    // A failed command gives nothing, as distinct from a channel without properties, so
    // giveAltSpace can report the error.
    if (listed.status != 0) return std::nullopt;
    Properties properties;
    std::size_t start = 0;
    while (start < listed.output.size()) {
        std::size_t end = listed.output.find('\n', start);
        // A last line without a newline runs to the end of the output; start then lies past the
        // end and the loop stops.
        if (end == std::string::npos) end = listed.output.size();
        const std::string line = listed.output.substr(start, end - start);
        start = end + 1;
        const std::size_t gap = line.find(' ');
        // Property paths begin with a slash; other lines are not properties.
        if (line.empty() || line[0] != '/') continue;
        if (gap == std::string::npos) {
            properties[line] = "";
            continue;
        }
        // The value starts after the padding and keeps its own spaces, so "tilora --toggle" stays
        // whole.
        const std::size_t value = line.find_first_not_of(' ', gap);
        properties[line.substr(0, gap)] = value == std::string::npos ? "" : line.substr(value);
    }
    return properties;
}

// xfwm4 and xfsettingsd read a tree's custom branch once its override is
// set, else its defaults.
bool customInForce(const Properties& p, const std::string& tree) {
    // A missing override counts as not set, which leaves the defaults in force.
    const auto it = p.find("/" + tree + "/custom/override");
    return it != p.end() && it->second == "true";
}

// Looks only in the branch in force, so a key left in the other branch is not reported. A property
// with an empty value counts as not bound.
std::optional<std::string> bound(const Properties& p, const std::string& tree) {
    const std::string branch = customInForce(p, tree) ? "/custom/" : "/default/";
    const auto it = p.find("/" + tree + branch + altSpace);
    if (it == p.end() || it->second.empty()) return std::nullopt;
    return it->second;
}

// The program a command line starts, without its folder.
std::string programOf(const std::string& command) {
    // For "/usr/bin/tilora --toggle" the first space is at 15 and the last slash at 8, which
    // leaves "tilora". Without a space the whole text is taken.
    std::string first = command.substr(0, command.find(' '));
    if (const auto slash = first.rfind('/'); slash != std::string::npos) first = first.substr(slash + 1);
    return first;
}

}  // namespace

DesktopShortcutXfce::DesktopShortcutXfce(CommandRunner run) : run_(std::move(run)) {}

std::string DesktopShortcutXfce::holder() {
    const auto p = readChannel(run_);
    if (!p) return {};
    // The window manager's tree is asked before the commands, so its action is the one named if
    // both have the key.
    if (const auto action = bound(*p, "xfwm4")) {
        if (*action == "popup_menu_key") return text::localized("xfwm4 (ウィンドウメニュー)");
        return "xfwm4 (" + *action + ")";
    }
    if (const auto command = bound(*p, "commands"); command && programOf(*command) != "tilora")
        return programOf(*command);
    return {};
}

bool DesktopShortcutXfce::startsTilora() {
    const auto p = readChannel(run_);
    if (!p) return false;
    const std::string branch = customInForce(*p, "commands") ? "/commands/custom/" : "/commands/default/";
    for (const auto& [path, value] : *p)
        if (path.rfind(branch, 0) == 0 && path != branch + "override" && programOf(value) == "tilora") return true;
    return false;
}

DesktopShortcut::Change DesktopShortcutXfce::giveAltSpace() {
    Change change;
    const auto p = readChannel(run_);
    if (!p) {
        change.error = text::localized("Xfce の設定 (xfconf) を読めませんでした");
        return change;
    }
    auto query = [this](std::vector<std::string> arguments) {
        // Each call begins with the program and channel, so callers pass only what differs.
        arguments.insert(arguments.begin(), {"xfconf-query", "-c", channel});
        return run_(arguments).status == 0;
    };
    // A tree still on its defaults gets them as its custom branch first, as
    // Xfce's own settings do before changing one key: the other keys stay.
    auto takeCustom = [&](const std::string& tree) {
        // The map was read before any write, so this tells how the tree stood at the start. A tree
        // already on its custom branch needs no copying.
        if (customInForce(*p, tree)) return true;
        const std::string defaults = "/" + tree + "/default/";
        for (const auto& [path, value] : *p) {
            if (path.rfind(defaults, 0) != 0) continue;
            const std::string custom = "/" + tree + "/custom/" + path.substr(defaults.size());
            if (!query({"-p", custom, "-n", "-t", "string", "-s", value})) return false;
        }
        // Set only after every default was copied: switching earlier would put a half-filled
        // branch in force and lose the user's other shortcuts.
        return query({"-p", "/" + tree + "/custom/override", "-n", "-t", "bool", "-s", "true"});
    };
    // True for any xfwm4 action on Alt+Space, whichever it is.
    const bool windowMenuHeld = bound(*p, "xfwm4").has_value();
    bool ok = true;
    if (windowMenuHeld)
        ok = takeCustom("xfwm4") && query({"-r", "-p", "/xfwm4/custom/" + altSpace});
    // Reached with the key free in xfwm4's tree, or not at all if freeing it failed. The -n option
    // creates the property if it is missing, and creating needs the type.
    ok = ok && takeCustom("commands") &&
         query({"-p", "/commands/custom/" + altSpace, "-n", "-t", "string", "-s", toggleCommand});
    if (!ok) {
        change.error = text::localized("Xfce の設定 (xfconf) に書き込めませんでした");
        return change;
    }
    change.done = true;
    change.changed = windowMenuHeld
                         ? text::localized("Xfce のキーボードショートカットで、Alt+Space をウィンドウメニュー (xfwm4) から外し、"
                                           "コマンド tilora --toggle に割り当てました。")
                         : text::localized("Xfce のキーボードショートカットで、Alt+Space をコマンド tilora --toggle に割り当てました。");
    change.undo = text::localized(
        "元に戻すには、Xfce の設定の「キーボード」→「アプリケーションショートカット」で tilora --toggle を削除し、"
        "「ウィンドウマネージャー」→「キーボード」で「ウィンドウメニュー」に Alt+Space を割り当ててください。");
    return change;
}
