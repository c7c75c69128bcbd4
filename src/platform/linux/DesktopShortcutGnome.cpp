#include "platform/linux/DesktopShortcutGnome.h"

#include <algorithm>
#include <cctype>

#include "platform/Text.h"

namespace gvariant {

namespace {
void skipSpace(const std::string& t, std::size_t& i) {
    while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
}
std::optional<std::string> parseString(const std::string& t, std::size_t& i) {
    if (i >= t.size() || (t[i] != '\'' && t[i] != '"')) return std::nullopt;
    const char quoteMark = t[i++];
    std::string out;
    while (i < t.size() && t[i] != quoteMark) {
        if (t[i] == '\\' && i + 1 < t.size()) ++i;
        out += t[i++];
    }
    if (i >= t.size()) return std::nullopt;
    ++i;
    return out;
}
}  // namespace

std::optional<std::vector<std::string>> parseStrings(const std::string& text) {
    std::size_t i = 0;
    skipSpace(text, i);
    if (text.compare(i, 3, "@as") == 0) i += 3;
    skipSpace(text, i);
    if (i >= text.size() || text[i] != '[') return std::nullopt;
    ++i;
    std::vector<std::string> values;
    skipSpace(text, i);
    if (i < text.size() && text[i] == ']') return values;
    for (;;) {
        skipSpace(text, i);
        auto value = parseString(text, i);
        if (!value) return std::nullopt;
        values.push_back(std::move(*value));
        skipSpace(text, i);
        if (i < text.size() && text[i] == ',') {
            ++i;
            continue;
        }
        if (i < text.size() && text[i] == ']') return values;
        return std::nullopt;
    }
}

std::string quote(const std::string& value) {
    std::string out = "'";
    for (char c : value) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

std::string quote(const std::vector<std::string>& values) {
    if (values.empty()) return "@as []";
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + quote(values[i]);
    return out + "]";
}

}  // namespace gvariant

namespace {

const std::string windowKeys = "org.gnome.desktop.wm.keybindings";
const std::string windowMenu = "activate-window-menu";
const std::string mediaKeys = "org.gnome.settings-daemon.plugins.media-keys";
const std::string customList = "custom-keybindings";
const std::string customSchema = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
const std::string ownPath = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/tilora/";

bool isAltSpace(std::string accelerator) {
    std::transform(accelerator.begin(), accelerator.end(), accelerator.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return accelerator == "<alt>space" || accelerator == "<mod1>space";
}

std::string programOf(const std::string& command) {
    std::string first = command.substr(0, command.find(' '));
    if (const auto slash = first.rfind('/'); slash != std::string::npos) first = first.substr(slash + 1);
    return first;
}

std::optional<std::string> get(const CommandRunner& run, const std::string& schema, const std::string& key) {
    CommandResult r = run({"gsettings", "get", schema, key});
    if (r.status != 0) return std::nullopt;
    while (!r.output.empty() && (r.output.back() == '\n' || r.output.back() == ' ')) r.output.pop_back();
    return r.output;
}

std::optional<std::string> getString(const CommandRunner& run, const std::string& schema, const std::string& key) {
    const auto text = get(run, schema, key);
    if (!text) return std::nullopt;
    // A string array of one holds the same text as a string: read both the same way.
    auto list = gvariant::parseStrings("[" + *text + "]");
    if (!list || list->size() != 1) return std::nullopt;
    return (*list)[0];
}

std::vector<std::string> customPaths(const CommandRunner& run) {
    const auto text = get(run, mediaKeys, customList);
    if (!text) return {};
    return gvariant::parseStrings(*text).value_or(std::vector<std::string>{});
}

std::string relocated(const std::string& path) { return customSchema + ":" + path; }

}  // namespace

DesktopShortcutGnome::DesktopShortcutGnome(CommandRunner run) : run_(std::move(run)) {}

std::string DesktopShortcutGnome::holder() {
    if (const auto keys = get(run_, windowKeys, windowMenu)) {
        const auto list = gvariant::parseStrings(*keys).value_or(std::vector<std::string>{});
        if (std::any_of(list.begin(), list.end(), isAltSpace)) return text::localized("GNOME のウィンドウメニュー");
    }
    for (const auto& path : customPaths(run_)) {
        const auto binding = getString(run_, relocated(path), "binding");
        if (!binding || !isAltSpace(*binding)) continue;
        const auto command = getString(run_, relocated(path), "command").value_or("");
        if (programOf(command) != "tilora") return programOf(command);
    }
    return {};
}

bool DesktopShortcutGnome::startsTilora() {
    for (const auto& path : customPaths(run_)) {
        const auto command = getString(run_, relocated(path), "command");
        const auto binding = getString(run_, relocated(path), "binding");
        if (command && programOf(*command) == "tilora" && binding && !binding->empty()) return true;
    }
    return false;
}

DesktopShortcut::Change DesktopShortcutGnome::giveAltSpace() {
    Change change;
    auto set = [this](const std::string& schema, const std::string& key, const std::string& value) {
        return run_({"gsettings", "set", schema, key, value}).status == 0;
    };
    const auto listText = get(run_, mediaKeys, customList);
    const auto menuText = get(run_, windowKeys, windowMenu);
    const auto paths = listText ? gvariant::parseStrings(*listText) : std::nullopt;
    const auto menuKeys = menuText ? gvariant::parseStrings(*menuText) : std::nullopt;
    if (!paths || !menuKeys) {
        change.error = text::localized("GNOME のキーボード設定 (GSettings) を読めませんでした");
        return change;
    }
    std::vector<std::string> keptMenuKeys;
    std::copy_if(menuKeys->begin(), menuKeys->end(), std::back_inserter(keptMenuKeys),
                 [](const std::string& k) { return !isAltSpace(k); });
    const bool movedMenu = keptMenuKeys.size() != menuKeys->size();
    std::vector<std::string> newPaths = *paths;
    if (std::find(newPaths.begin(), newPaths.end(), ownPath) == newPaths.end()) newPaths.push_back(ownPath);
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
