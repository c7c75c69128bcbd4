/*
 * Chooses the advice for setting up a shortcut by hand: a configuration line for sway, general
 * words for other desktops.
 */
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ShortcutAdvice.h"
#include "formats/base/Text.h"

namespace {
// Finds word anywhere in the lowercased list, so "Sway:wlroots" matches "sway"; word itself must
// be lowercase.
bool hasWord(const char* list, const char* word) {
    if (!list) return false;
    std::string lower(list);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find(word) != std::string::npos;
}
}  // namespace

const char* shortcutAdvice(const char* (*environment)(const char*)) {
    // A caller may supply its own lookup; null means the real environment.
    auto get = environment ? environment : [](const char* name) -> const char* { return std::getenv(name); };
    // sway is configured by its file only: the one line to add.
    if ((get("SWAYSOCK") && *get("SWAYSOCK")) || hasWord(get("XDG_CURRENT_DESKTOP"), "sway"))
        return text::translatable(
            "sway の設定ファイルに次の行を加えると、Alt+Space でランチャーを表示・非表示できます: "
            "bindsym Mod1+space exec tilora --toggle");
    return text::translatable(
        "デスクトップの設定で、コマンド tilora --toggle を実行するショートカットを追加すると、"
        "そのキーでランチャーを表示・非表示できます。");
}
