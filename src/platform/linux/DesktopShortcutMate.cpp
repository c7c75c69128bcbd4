/*
 * Reads and changes the keyboard settings of MATE's window manager by running gsettings through
 * the given command runner. Marco has a fixed set of numbered commands, with the keys in one
 * schema and the command lines in another. readSlots joins the two by number, and the queries and
 * the change all work on its result. The change therefore adds nothing to a list: it picks an
 * existing slot and overwrites it, and fails when none is suitable.
 */
#include "platform/linux/DesktopShortcutMate.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "formats/base/Text.h"
#include "platform/linux/GSettings.h"

using gsettings::isAltSpace;
using gsettings::programOf;

namespace {

const std::string windowKeys = "org.mate.Marco.window-keybindings";
const std::string windowMenu = "activate-window-menu";
const std::string globalKeys = "org.mate.Marco.global-keybindings";
const std::string commands = "org.mate.Marco.keybinding-commands";
const int slots = 12;  // run-command-1 to run-command-12

// The number ties the two schemas together: slot 3 has its key in run-command-3 and its command
// line in command-3.
std::string keyOf(int slot) { return "run-command-" + std::to_string(slot); }
std::string commandOf(int slot) { return "command-" + std::to_string(slot); }

// Marco takes "disabled" (and an empty text) for no key.
bool unbound(const std::string& accelerator) { return accelerator.empty() || accelerator == "disabled"; }
// Empty text and text of spaces alone both count as no command.
bool blank(const std::string& command) { return command.find_first_not_of(' ') == std::string::npos; }

// The number is kept because skipped slots make a position in the vector differ from it: if slot 2
// is left out, the second element is slot 3.
struct Slot {
    int number;
    std::string key;
    std::string command;
};
// Marco's numbered commands and their keys; nothing when they cannot be read.
std::optional<std::vector<Slot>> readSlots(const CommandRunner& run) {
    const auto keys = gsettings::getAll(run, globalKeys);
    // The second schema is read only if the first one could be.
    const auto lines = keys ? gsettings::getAll(run, commands) : std::nullopt;
    if (!keys || !lines) return std::nullopt;
    std::vector<Slot> found;
    for (int n = 1; n <= slots; ++n) {
        const auto key = keys->find(keyOf(n));
        const auto command = lines->find(commandOf(n));
        // A slot needs both halves; if either schema lacks its entry, the slot is left out.
        if (key == keys->end() || command == lines->end()) continue;
        auto accelerator = gsettings::stringOf(key->second);
        auto commandLine = gsettings::stringOf(command->second);
        // A slot whose text cannot be read is left alone.
        if (accelerator && commandLine) found.push_back({n, std::move(*accelerator), std::move(*commandLine)});
    }
    return found;
}

}  // namespace

DesktopShortcutMate::DesktopShortcutMate(CommandRunner run) : run_(std::move(run)) {}

std::string DesktopShortcutMate::holder() {
    // Marco keeps one key for the window menu, so this is a string and not a list. An unreadable
    // value counts as not holding Alt+Space.
    if (const auto menu = gsettings::getString(run_, windowKeys, windowMenu); menu && isAltSpace(*menu))
        return text::localized("MATE のウィンドウメニュー");
    for (const auto& slot : readSlots(run_).value_or(std::vector<Slot>{})) {
        // Unreadable slots were turned into an empty list above, so in that case no holder is
        // reported. A slot running Tilora is passed over.
        if (isAltSpace(slot.key) && programOf(slot.command) != "tilora") return programOf(slot.command);
    }
    return {};
}

bool DesktopShortcutMate::startsTilora() {
    const auto found = readSlots(run_).value_or(std::vector<Slot>{});
    return std::any_of(found.begin(), found.end(), [](const Slot& slot) {
        // The slot's key may be any key, but there must be one, since a command without a key
        // cannot be started from the keyboard.
        return !unbound(slot.key) && programOf(slot.command) == "tilora";
    });
}

DesktopShortcut::Change DesktopShortcutMate::giveAltSpace() {
    Change change;
    auto set = [this](const std::string& schema, const std::string& key, const std::string& value) {
        return gsettings::set(run_, schema, key, value);
    };
    const auto menu = gsettings::getString(run_, windowKeys, windowMenu);
    const auto found = menu ? readSlots(run_) : std::nullopt;
    // An empty result is treated like a failed read: with no slot there is nothing to choose from.
    if (!menu || !found || found->empty()) {
        change.error = text::localized("MATE のキーボード設定 (GSettings) を読めませんでした");
        return change;
    }
    // A slot that runs Tilora already, else the first with neither key nor command.
    auto chosen = std::find_if(found->begin(), found->end(),
                               [](const Slot& slot) { return programOf(slot.command) == "tilora"; });
    // With firefox in slot 1, slot 2 free and Tilora in slot 3, slot 3 is chosen; without Tilora
    // there, slot 2 is. A slot with only a key or only a command is the user's and is not taken.
    if (chosen == found->end()) {
        chosen = std::find_if(found->begin(), found->end(),
                              [](const Slot& slot) { return unbound(slot.key) && blank(slot.command); });
    }
    if (chosen == found->end()) {
        change.error = text::localized("MATE のウィンドウマネージャ Marco に、空いているコマンドの枠がありません");
        return change;
    }
    const bool movedMenu = isAltSpace(*menu);
    // The menu is turned off first so the key is free. The command is written before its key, so
    // Alt+Space never starts whatever the slot held before. A slot that ran Tilora on another key
    // gets Alt+Space in its place.
    const bool ok = (!movedMenu || set(windowKeys, windowMenu, gvariant::quote(std::string("disabled")))) &&
                    set(commands, commandOf(chosen->number), gvariant::quote(std::string("tilora --toggle"))) &&
                    set(globalKeys, keyOf(chosen->number), gvariant::quote(std::string("<Alt>space")));
    if (!ok) {
        change.error = text::localized("MATE のキーボード設定 (GSettings) に書き込めませんでした");
        return change;
    }
    // The slot's number goes into both messages, because the undo command must name the same slot
    // that was written.
    const std::string number = std::to_string(chosen->number);
    change.done = true;
    change.changed = text::filledIn(
        movedMenu ? text::localized("MATE のウィンドウマネージャ Marco の設定で、ウィンドウメニューを Alt+Space から外し、"
                                    "Alt+Space でコマンド tilora --toggle を実行するコマンド %1 を設定しました。")
                  : text::localized("MATE のウィンドウマネージャ Marco の設定で、"
                                    "Alt+Space でコマンド tilora --toggle を実行するコマンド %1 を設定しました。"),
        number);
    change.undo = text::filledIn(
        text::localized("元に戻すには、端末で gsettings reset org.mate.Marco.global-keybindings run-command-%1 を実行し、"
                        "MATE のコントロールセンターの「キーボードショートカット」で、「ウィンドウの管理」の"
                        "「ウィンドウ・メニューをアクティブにする」に Alt+Space を割り当ててください。"),
        number);
    return change;
}
