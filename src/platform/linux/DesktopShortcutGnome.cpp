/*
 * Reads and changes GNOME's keyboard settings by running gsettings through the given command
 * runner. The media-keys plugin keeps a list of full paths, and each path holds one custom
 * shortcut's name, command and binding. The queries walk that whole list and take unreadable
 * settings as empty. The change works on one fixed path of Tilora's own, so repeating it rewrites
 * the same entry instead of adding another.
 */
#include "platform/linux/DesktopShortcutGnome.h"

#include <algorithm>

#include "formats/base/Text.h"
#include "platform/linux/GSettings.h"

using gsettings::getString;
using gsettings::isAltSpace;
using gsettings::programOf;

namespace {

const std::string windowKeys = "org.gnome.desktop.wm.keybindings";
const std::string windowMenu = "activate-window-menu";
const std::string mediaKeys = "org.gnome.settings-daemon.plugins.media-keys";
const std::string customList = "custom-keybindings";
const std::string customSchema = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
// GSettings requires a relocated path to begin and end with a slash. The list must contain this
// exact text, since giveAltSpace looks for it by plain comparison.
const std::string ownPath = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/tilora/";

// An unreadable list counts as having no shortcuts, which suits the queries; giveAltSpace does its
// own read to notice the failure.
std::vector<std::string> customPaths(const CommandRunner& run) {
    return gsettings::getStrings(run, mediaKeys, customList).value_or(std::vector<std::string>{});
}

std::string relocated(const std::string& path) { return gsettings::relocated(customSchema, path); }

}  // namespace

DesktopShortcutGnome::DesktopShortcutGnome(CommandRunner run) : run_(std::move(run)) {}

std::string DesktopShortcutGnome::holder() {
    // The window menu's setting is a list of keys, unlike the single string in a custom shortcut's
    // binding.
    if (const auto keys = gsettings::getStrings(run_, windowKeys, windowMenu)) {
        if (std::any_of(keys->begin(), keys->end(), isAltSpace)) return text::localized("GNOME のウィンドウメニュー");
    }
    for (const auto& path : customPaths(run_)) {
        const auto binding = getString(run_, relocated(path), "binding");
        // A shortcut whose binding cannot be read is passed over like one on another key.
        if (!binding || !isAltSpace(*binding)) continue;
        const auto command = getString(run_, relocated(path), "command").value_or("");
        // An Alt+Space shortcut that already runs Tilora is no obstacle, so the search continues
        // past it.
        if (programOf(command) != "tilora") return programOf(command);
    }
    return {};
}

bool DesktopShortcutGnome::startsTilora() {
    for (const auto& path : customPaths(run_)) {
        const auto command = getString(run_, relocated(path), "command");
        const auto binding = getString(run_, relocated(path), "binding");
        // Both parts must be there: a Tilora command without a key cannot be started from the
        // keyboard. Which key it is does not matter.
        if (command && programOf(*command) == "tilora" && binding && !binding->empty()) return true;
    }
    return false;
}

DesktopShortcut::Change DesktopShortcutGnome::giveAltSpace() {
    Change change;
    auto set = [this](const std::string& schema, const std::string& key, const std::string& value) {
        return gsettings::set(run_, schema, key, value);
    };
    const auto paths = gsettings::getStrings(run_, mediaKeys, customList);
    const auto menuKeys = gsettings::getStrings(run_, windowKeys, windowMenu);
    // Checked before the first write, because an unreadable list taken as empty would be written
    // back with the user's other shortcuts missing.
    if (!paths || !menuKeys) {
        change.error = text::localized("GNOME のキーボード設定 (GSettings) を読めませんでした");
        return change;
    }
    const auto keptMenuKeys = gsettings::withoutAltSpace(*menuKeys);
    // Removing Alt+Space shortens the list, so a different size means the menu held it. With equal
    // sizes the menu's setting is not written.
    const bool movedMenu = keptMenuKeys.size() != menuKeys->size();
    std::vector<std::string> newPaths = *paths;
    // Appended only when absent: a second call leaves the list as it was and does not register the
    // path twice.
    if (std::find(newPaths.begin(), newPaths.end(), ownPath) == newPaths.end()) newPaths.push_back(ownPath);
    // The menu gives up the key before the shortcut takes it, and the path joins the list only
    // after name, command and binding are in place. Each step runs only if the one before it
    // succeeded.
    const bool ok = (!movedMenu || set(windowKeys, windowMenu, gvariant::quote(keptMenuKeys))) &&
                    set(relocated(ownPath), "name", gvariant::quote(std::string("Tilora"))) &&
                    set(relocated(ownPath), "command", gvariant::quote(std::string("tilora --toggle"))) &&
                    set(relocated(ownPath), "binding", gvariant::quote(std::string("<Alt>space"))) &&
                    set(mediaKeys, customList, gvariant::quote(newPaths));
    if (!ok) {
        change.error = text::localized("GNOME のキーボード設定 (GSettings) に書き込めませんでした");
        return change;
    }
    change.done = true;
    // The text mentions the window menu only when its key was really taken away.
    change.changed = movedMenu ? text::localized(
                                     "GNOME のキーボード設定で、ウィンドウメニューを Alt+Space から外し、"
                                     "Alt+Space でコマンド tilora --toggle を実行するカスタムショートカット「Tilora」を加えました。")
                               : text::localized(
                                     "GNOME のキーボード設定に、Alt+Space でコマンド tilora --toggle を実行する"
                                     "カスタムショートカット「Tilora」を加えました。");
    change.undo = text::localized(
        "元に戻すには、GNOME の設定の「キーボード」→「キーボードショートカット」で、カスタムショートカット「Tilora」を削除し、"
        "「ウィンドウ」の「ウィンドウメニューを表示する」に Alt+Space を割り当ててください。");
    return change;
}
