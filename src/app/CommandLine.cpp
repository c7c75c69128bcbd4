/*
 * Turns the program's arguments into an Options value and supplies the help text. The parser walks
 * the arguments once, left to right, and reports trouble only through the error field: it prints
 * nothing and ends nothing. Qt's own options pass through unreported, though the values of
 * -platform and -display are kept as well.
 */
#include "app/CommandLine.h"

#include <set>

#include "formats/base/Text.h"

namespace command_line {

// The options are written out by hand here, so one added to parse() needs its line in this text
// too.
std::string usage() {
    return text::localized(
        "使い方: tilora [--background | --toggle]\n"
        "        tilora --render-png ファイル [--screen-size 幅x高さ]\n"
        "        tilora --help | --version\n"
        "\n"
        "インストールされているアプリケーションを並べる全画面のランチャーです。Alt+Space、\n"
        "トレイメニューで選んだホットコーナー、トレイアイコン、またはもう一度 tilora を\n"
        "実行すると現れます。\n"
        "\n"
        "オプション:\n"
        "  --background          隠れたまま起動し (ログイン時のように)、あとで呼び出します\n"
        "  --toggle              表示中のランチャーを隠し、隠れていれば表示します\n"
        "                        (デスクトップのショートカットに割り当てるコマンドです)\n"
        "  --render-png ファイル 画面なしでランチャーを PNG ファイルに描いて終了します\n"
        "  --screen-size 幅x高さ その画像の画面の大きさ (既定は 1440x900)\n"
        "  --help                この説明を表示して終了します\n"
        "  --version             バージョンを表示して終了します\n"
        "\n"
        "Tilora はユーザーごとに一つだけ動きます: もう一度起動すると、動いている Tilora に\n"
        "ランチャーの表示を頼み、二度目の起動はすぐに終わります。\n"
        "\n"
        "ファイル:\n"
        "  並び       $XDG_DATA_HOME/Tilora/layout.json (既定は ~/.local/share)\n"
        "  設定       $XDG_CONFIG_HOME/com.corvanta.Tilora.plist (既定は ~/.config)\n"
        "  以前のアプリから一度だけ読むもの: $XDG_DATA_HOME/Orvale/layout.json、\n"
        "             $XDG_CONFIG_HOME/com.corvanta.Orvale.plist\n");
}

Options parse(int argc, char** argv) {
    static const std::set<std::string> qtWithValue{"-platform", "-platformpluginpath", "-platformtheme", "-plugin",
                                                   "-display", "-style", "-stylesheet", "-session", "-name",
                                                   "-title", "-visual", "-geometry", "-qwindowgeometry",
                                                   "-qwindowtitle", "-qwindowicon"};
    static const std::set<std::string> qtFlags{"-reverse", "-widgetcount", "-nograb", "-dograb", "-sync"};
    Options o;
    // The first error ends the walk, so later arguments stay unread.
    for (int i = 1; i < argc && o.error.empty(); ++i) {
        const std::string arg = argv[i];
        // Moves i past the value, so the loop never judges it as an option. Whatever follows is
        // taken: "--render-png --toggle" names a file "--toggle". The pointer is argv's own, not a
        // copy.
        auto value = [&](const char*& into) {
            if (i + 1 < argc) into = argv[++i];
            else o.error = text::filledIn(text::localized("オプション %1 には値が必要です"), arg);
        };
        // -platform and -display are also in qtWithValue; tested after that set, their values
        // would be dropped.
        if (arg == "--help" || arg == "-h") o.help = true;
        else if (arg == "--version") o.version = true;
        else if (arg == "--background") continue;
        else if (arg == "--toggle") o.toggle = true;
        else if (arg == "--render-png") value(o.pictureFile);
        else if (arg == "--screen-size") value(o.screenSize);
        else if (arg == "-platform") value(o.platform);
        else if (arg == "-display") value(o.display);
        else if (qtWithValue.count(arg)) {
            // Read only to step over it: in "-geometry 800x600" the size would otherwise count as
            // an extra argument.
            const char* ignored = nullptr;
            value(ignored);
        } else if (qtFlags.count(arg) || arg.rfind("-style=", 0) == 0 || arg.rfind("-qmljsdebugger=", 0) == 0)
            continue;
        else if (!arg.empty() && arg[0] == '-') o.error = text::filledIn(text::localized("不明なオプション %1"), arg);
        else o.error = text::filledIn(text::localized("余分な引数 %1"), arg);
    }
    // Fields set before an error remain: "--help --bogus" returns both help and an error.
    return o;
}

}  // namespace command_line
