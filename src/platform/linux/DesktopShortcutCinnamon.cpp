/*
 * Reads and changes Cinnamon's keyboard settings by running gsettings through the given command
 * runner. A custom shortcut is a name in one list plus a relocated schema holding its name,
 * command and binding, so each lookup goes from the list to the entries. The two queries treat
 * unreadable settings as if nothing were set, while the change stops with an error before writing.
 * The change frees the key from the window menu, fills in the shortcut's entry and writes the list
 * last, since the list is what Cinnamon watches.
 */
#include "platform/linux/DesktopShortcutCinnamon.h"

#include <algorithm>

#include "formats/base/Text.h"
#include "platform/linux/GSettings.h"

using gsettings::isAltSpace;
using gsettings::programOf;

namespace {

const std::string windowKeys = "org.cinnamon.desktop.keybindings.wm";
const std::string windowMenu = "activate-window-menu";
const std::string keybindings = "org.cinnamon.desktop.keybindings";
const std::string customList = "custom-list";
const std::string customSchema = "org.cinnamon.desktop.keybindings.custom-keybinding";
// Cinnamon's settings add and remove this name to make the list change, which
// is what makes Cinnamon read the custom keybindings again.
const std::string touchEntry = "__dummy__";

// The schema has no fixed path of its own; each shortcut's name completes the path where its keys
// are kept.
std::string relocated(const std::string& name) {
    return gsettings::relocated(customSchema, "/org/cinnamon/desktop/keybindings/custom-keybindings/" + name + "/");
}

// Leaves only names that stand for a shortcut: the touch entry and empty strings have no settings
// behind them.
std::vector<std::string> customNames(const std::vector<std::string>& list) {
    std::vector<std::string> names;
    std::copy_if(list.begin(), list.end(), std::back_inserter(names),
                 [](const std::string& n) { return n != touchEntry && !n.empty(); });
    return names;
}

// A failed read gives an empty list here, which is enough for the queries. giveAltSpace reads the
// list itself because it must tell failure from emptiness.
std::vector<std::string> customNames(const CommandRunner& run) {
    return customNames(gsettings::getStrings(run, keybindings, customList).value_or(std::vector<std::string>{}));
}

bool runsTilora(const CommandRunner& run, const std::string& name) {
    const auto command = gsettings::getString(run, relocated(name), "command");
    return command && programOf(*command) == "tilora";
}

// Cinnamon's settings number their shortcuts custom0, custom1...: the first free one.
std::string freeName(const std::vector<std::string>& names) {
    // Gaps are filled: with custom0 and custom2 taken, the result is custom1. The loop ends
    // because the list is finite.
    for (int n = 0;; ++n) {
        std::string name = "custom" + std::to_string(n);
        if (std::find(names.begin(), names.end(), name) == names.end()) return name;
    }
}

}  // namespace

DesktopShortcutCinnamon::DesktopShortcutCinnamon(CommandRunner run) : run_(std::move(run)) {}

std::string DesktopShortcutCinnamon::holder() {
    // The window menu is looked at first, so it is the one named when a custom shortcut has the
    // key as well.
    if (const auto keys = gsettings::getStrings(run_, windowKeys, windowMenu)) {
        if (std::any_of(keys->begin(), keys->end(), isAltSpace))
            return text::localized("Cinnamon のウィンドウメニュー");
    }
    for (const auto& name : customNames(run_)) {
        // A Cinnamon shortcut's binding is a list of keys, so one match among several is enough.
        const auto binding = gsettings::getStrings(run_, relocated(name), "binding");
        if (!binding || std::none_of(binding->begin(), binding->end(), isAltSpace)) continue;
        const auto command = gsettings::getString(run_, relocated(name), "command").value_or("");
        // Tilora's own shortcut does not count as a holder; the search goes on to the remaining
        // names.
        if (programOf(command) != "tilora") return programOf(command);
    }
    return {};
}

bool DesktopShortcutCinnamon::startsTilora() {
    for (const auto& name : customNames(run_)) {
        if (!runsTilora(run_, name)) continue;
        const auto binding = gsettings::getStrings(run_, relocated(name), "binding");
        // Any key will do here, not just Alt+Space; a binding that holds only empty strings counts
        // as no key.
        if (binding && std::any_of(binding->begin(), binding->end(), [](const std::string& b) { return !b.empty(); }))
            return true;
    }
    return false;
}

DesktopShortcut::Change DesktopShortcutCinnamon::giveAltSpace() {
    Change change;
    auto set = [this](const std::string& schema, const std::string& key, const std::string& value) {
        return gsettings::set(run_, schema, key, value);
    };
    const auto list = gsettings::getStrings(run_, keybindings, customList);
    const auto menuKeys = gsettings::getStrings(run_, windowKeys, windowMenu);
    // Both values are needed to work out the new ones, so nothing is written if either is
    // unreadable.
    if (!list || !menuKeys) {
        change.error = text::localized("Cinnamon のキーボード設定 (GSettings) を読めませんでした");
        return change;
    }
    const auto keptMenuKeys = gsettings::withoutAltSpace(*menuKeys);
    // A shorter list means Alt+Space was among the menu's keys: two keys in and one out gives
    // true. Other keys of the menu are kept.
    const bool movedMenu = keptMenuKeys.size() != menuKeys->size();
    // A shortcut that runs Tilora already (given before, or the user's own) gains the key; else a new one.
    const auto names = customNames(*list);
    const auto own =
        std::find_if(names.begin(), names.end(), [this](const std::string& n) { return runsTilora(run_, n); });
    const std::string name = own != names.end() ? *own : freeName(names);
    const bool isNew = own == names.end();
    std::string shown = isNew ? "" : gsettings::getString(run_, relocated(name), "name").value_or("");
    // The name is repeated in the messages below so that the user can find the entry; an entry
    // without a name is shown as Tilora.
    if (shown.empty()) shown = "Tilora";
    auto binding = isNew ? std::vector<std::string>{}
                         : gsettings::getStrings(run_, relocated(name), "binding").value_or(std::vector<std::string>{});
    // Added to the keys already there, so a shortcut the user had on another key keeps working on
    // it too.
    if (std::none_of(binding.begin(), binding.end(), isAltSpace)) binding.push_back("<Alt>space");
    // The list changes either way, so Cinnamon reads the shortcuts again.
    std::vector<std::string> newList = *list;
    // For an existing custom0, the list [custom0] becomes [custom0, __dummy__], and the next call
    // turns it back into [custom0]. A new shortcut changes the list by its own name, so it needs
    // no touch entry.
    if (isNew) {
        newList.push_back(name);
    } else if (const auto touch = std::find(newList.begin(), newList.end(), touchEntry); touch != newList.end()) {
        newList.erase(touch);
    } else {
        newList.push_back(touchEntry);
    }
    // The order matters: the menu lets go of the key first, and the list comes last so that
    // Cinnamon finds a complete entry when it reads again. The first failed write stops the rest.
    // Name and command are written only for a new shortcut, which leaves an existing one's command
    // as the user has it.
    const bool ok = (!movedMenu || set(windowKeys, windowMenu, gvariant::quote(keptMenuKeys))) &&
                    (!isNew || set(relocated(name), "name", gvariant::quote(shown))) &&
                    (!isNew || set(relocated(name), "command", gvariant::quote(std::string("tilora --toggle")))) &&
                    set(relocated(name), "binding", gvariant::quote(binding)) &&
                    set(keybindings, customList, gvariant::quote(newList));
    if (!ok) {
        change.error = text::localized("Cinnamon のキーボード設定 (GSettings) に書き込めませんでした");
        return change;
    }
    change.done = true;
    change.changed = text::filledIn(
        movedMenu ? text::localized("Cinnamon のキーボード設定で、ウィンドウメニューを Alt+Space から外し、"
                                    "Alt+Space でコマンド tilora --toggle を実行するカスタムショートカット「%1」を加えました。")
                  : text::localized("Cinnamon のキーボード設定に、Alt+Space でコマンド tilora --toggle を実行する"
                                    "カスタムショートカット「%1」を加えました。"),
        shown);
    change.undo = text::filledIn(
        text::localized("元に戻すには、Cinnamon の「システム設定」→「キーボード」→「ショートカット」で、"
                        "「カスタムショートカット」の「%1」を削除し、"
                        "「ウィンドウ」の「ウィンドウメニューのアクティブ化」に Alt+Space を割り当ててください。"),
        shown);
    return change;
}
