/*
 * Describes the launcher's menus and alerts as plain data and carries out what is chosen from
 * them. buildMenu turns the current settings, store and hot key state into items, each with a
 * command and, where one command serves several rows, a represented string; perform takes such an
 * item back and acts on the store, the settings or the host. The main menu is a separate table,
 * searched by mainMenuCommand for a pressed key. The dock icon and hot corner choices are read
 * once at construction and kept in members, which perform must update together with the stored
 * settings.
 */
#include "app/Menus.h"

#include "summoning/ShortcutOffer.h"

#include "model/Preferences.h"
#include "platform/Defaults.h"
#include "formats/base/Text.h"
#include "platform/Workspace.h"
#include "store/LauncherStore.h"

namespace menus {

// The raw names are what the settings store and what perform checks a choice against, so changing
// one orphans a saved choice. "off" has an empty dock key, as it has no corner to clash with.
const std::vector<CornerChoice>& corners() {
    static const std::vector<CornerChoice> list = {
        {"off", text::translatable("使わない"), ""},
        {"topLeft", text::translatable("左上"), "wvous-tl-corner"},
        {"topRight", text::translatable("右上"), "wvous-tr-corner"},
        {"bottomLeft", text::translatable("左下"), "wvous-bl-corner"},
        {"bottomRight", text::translatable("右下"), "wvous-br-corner"},
    };
    return list;
}

const std::vector<OtherApp>& otherApps() {
    static const std::vector<OtherApp> list = {
        {"Orvale", "orvale", text::translatable("以前のアプリケーションランチャー")},
    };
    return list;
}

// Drops the last character of the root before adding the query, whereas otherAppAddress keeps the
// root whole and puts the page after it.
std::string homePageAddress() { return siteRoot.substr(0, siteRoot.size() - 1) + linkQuery; }
std::string otherAppAddress(const std::string& page) { return siteRoot + page + linkQuery; }

namespace {
// A usable web address: http(s), a host, and no spaces or control characters.
bool validAddress(const std::string& url) {
    const auto scheme = url.find("://");
    if (scheme == std::string::npos || (url.substr(0, scheme) != "https" && url.substr(0, scheme) != "http"))
        return false;
    // With "https" the separator is found at 5, so the host must begin at 8; an address that ends
    // there, or has a slash there, has no host.
    if (url.size() <= scheme + 3 || url[scheme + 3] == '/') return false;
    // Unsigned, because bytes of UTF-8 text above 0x7f would be negative in a signed char and be
    // refused as control characters.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

MenuItem separator() {
    MenuItem item;
    item.separator = true;
    return item;
}

// The title is the lookup key for the translation, so callers pass the untranslated text.
MenuItem item(std::string title, Command action, KeyEquivalent key = {}) {
    MenuItem i;
    i.title = text::localized(title);
    i.action = action;
    i.key = std::move(key);
    return i;
}

MenuItem submenuItem(std::string title, std::vector<MenuItem> items) {
    MenuItem i;
    i.title = text::localized(title);
    i.submenu = std::move(items);
    // Set apart from the list itself, so an item with an empty submenu still counts as one.
    i.hasSubmenu = true;
    return i;
}
}  // namespace

std::string versionLine(const std::optional<std::string>& version, const std::optional<std::string>& build) {
    // A missing part is shown as a question mark: version 1.2 without a build number ends in "1.2
    // (?)".
    return text::filledIn(text::localized("バージョン %1 (%2)"), version.value_or("?"), build.value_or("?"));
}

namespace {
std::optional<std::string> nonEmpty(const char* value) {
    // A build that defines the macro as an empty string has no version, which versionLine then
    // shows as "?".
    return *value ? std::optional<std::string>(value) : std::nullopt;
}
}  // namespace

std::optional<std::string> builtVersion() { return nonEmpty(TILORA_MENU_VERSION); }
std::optional<std::string> builtNumber() { return nonEmpty(TILORA_MENU_BUILD); }

std::string cornerTitle(const CornerChoice& corner, const Defaults* dock) {
    std::string title = text::localized(corner.label);
    // The tests run in this order to keep the read from a null dock and from an empty key. Values
    // of 0 and 1 are not treated as a clash.
    if (dock && *corner.dockKey && prefs::readDockCorner(*dock, corner.dockKey) > 1)
        title += text::localized("（macOS のホットコーナーと重なっています）");
    return title;
}

// Built anew on each call, so its texts follow the language in force. In the braces the first flag
// is Command and the second, left out here, Option.
std::vector<Menu> mainMenu() {
    return {
        {"",
         {item("Tilora について", Command::about), separator(),
          item("Tilora を隠す", Command::hideApplication, {"h", true}),
          item("Tilora を終了", Command::quit, {"q", true})}},
        {text::localized("編集"),
         {item("取り消す", Command::undo, {"z", true}), separator(), item("カット", Command::cut, {"x", true}),
          item("コピー", Command::copy, {"c", true}), item("ペースト", Command::paste, {"v", true}),
          item("すべてを選択", Command::selectAll, {"a", true})}},
        {text::localized("ウインドウ"), {item("閉じる", Command::hideLauncher, {"w", true})}},
    };
}

Command mainMenuCommand(const std::string& key, bool command, bool option, bool shift) {
    // Shift makes another key equivalent (Ctrl+Shift+Z is not undo here).
    if (shift) return Command::none;
    const KeyEquivalent pressed{key, command, option};
    // Items without a key are skipped; otherwise an empty key with no modifiers could match one of
    // them, such as the about item. The first match wins, so a key should appear only once in the
    // table.
    for (const auto& menu : mainMenu())
        for (const auto& i : menu.items)
            if (!i.separator && !i.key.key.empty() && i.key == pressed) return i.action;
    return Command::none;
}

// The confirming button must stay first: perform resets the layout on answer 0 and leaves it alone
// on any other.
Alert resetAlert() {
    return {text::localized("並びを最初の状態に戻しますか？"),
            text::localized("作ったフォルダと並べ替えはなくなります。アプリそのものは消えません。"),
            {text::localized("戻す"), text::localized("キャンセル")}};
}

// An empty holder means the program using the key is not known by name, and the text then speaks
// of another program. Here too answer 0 means yes.
Alert shortcutAlert(const std::string& holder) {
    const std::string why = holder.empty() ? text::localized("Alt+Space はほかのプログラムが使っています。")
                                           : text::filledIn(text::localized("Alt+Space は今 %1 が使っています。"), holder);
    return {text::localized("Alt+Space を Tilora に割り当てますか？"),
            why + text::localized("デスクトップのキーボード設定を変えて、Alt+Space でランチャーを表示・非表示できるようにします"
                                  " (コマンド tilora --toggle)。変えたところと元に戻す方法は、このあとお知らせします。"),
            {text::localized("割り当てる"), text::localized("割り当てない")},
            Alert::Kind::question};
}

MenuCommands::MenuCommands(Environment env)
    : env_(std::move(env)),
      dockIconShown_(prefs::readShowInDock(env_.defaults)),
      corner_(prefs::readHotCorner(env_.defaults)) {}

// Changes nothing and reads the state at the time of the call, so the menu has to be built again
// for its check marks and enabled rows to follow a change.
Menu MenuCommands::buildMenu(bool includeQuit) const {
    Menu menu;
    auto& items = menu.items;
    // hotKeyHeld is an optional callback; when unset, the key counts as not held.
    const bool keyIsOurs = hotKeyHeld && hotKeyHeld();
    // The desktop's shortcut Tilora set on a yes runs tilora --toggle on Alt+Space.
    const bool desktopGivesKey = shortcutOffer && shortcutOffer->given();
    // Alt+Space is shown only when it really opens the launcher, through the launcher's own hot
    // key or through the desktop's shortcut.
    items.push_back(item("Tilora を開く", Command::showLauncher,
                         keyIsOurs || desktopGivesKey ? KeyEquivalent{" ", false, true} : KeyEquivalent{}));
    // Offered only while neither way gives the key, so setting up a shortcut cannot be chosen on
    // top of a working one.
    if (shortcutOffer && shortcutOffer->possible() && !keyIsOurs && !desktopGivesKey)
        items.push_back(item("ショートカットを設定…", Command::setUpShortcut));
    items.push_back(separator());
    items.push_back(item("アプリを読み込み直す", Command::reloadApps));
    MenuItem unhide = item("隠したアプリを元に戻す", Command::unhideApps);
    // With nothing hidden the row stays visible but greyed; its command is cleared too, so passing
    // it to perform does nothing.
    if (env_.store.hidden().empty()) {
        unhide.action = Command::none;
        unhide.enabled = false;
    }
    items.push_back(unhide);
    items.push_back(item("並びを最初の状態に戻す…", Command::resetLayout));
    items.push_back(separator());

    // Null when there is no dock to read or its settings are not available; cornerTitle then
    // leaves out the clash note.
    const Defaults* dock = env_.dockDefaults ? env_.dockDefaults() : nullptr;
    std::vector<MenuItem> cornerItems;
    for (const auto& corner : corners()) {
        MenuItem c = item(cornerTitle(corner, dock), Command::chooseHotCorner);
        c.represented = corner.raw;
        // Without a listener for the choice no corner is ticked, matching perform, which ignores a
        // choice in that case.
        c.checked = hotCornerChosen && corner_ == corner.raw;
        c.checkable = !hotCornerUnavailable;
        // The rows are kept so the user sees what exists, but they lose command, tick and
        // checkability, and the line added after them gives the reason.
        if (hotCornerUnavailable) {
            c.action = Command::none;
            c.enabled = false;
            c.checked = false;
        }
        cornerItems.push_back(c);
    }
    if (hotCornerUnavailable) {
        cornerItems.push_back(separator());
        MenuItem why = item(text::localized("Wayland ではポインタが画面の隅に来たことを知ることができないため、使えません"),
                            Command::none);
        why.enabled = false;
        cornerItems.push_back(why);
    }
    items.push_back(submenuItem("ホットコーナー", std::move(cornerItems)));

    MenuItem badge = item("お気に入りの★を表示", Command::toggleFavoriteBadge);
    badge.checked = env_.store.showFavoriteBadge();
    badge.checkable = true;
    items.push_back(badge);
    if (env_.hasDock) {
        MenuItem dockIcon = item("Dock にアイコンを表示", Command::toggleDockIcon);
        dockIcon.checked = dockIconShown_;
        dockIcon.checkable = true;
        items.push_back(dockIcon);
    }
    MenuItem login = item("ログイン時に起動", Command::toggleLoginItem);
    // Asked of the login item each time rather than remembered, so a change made outside the
    // launcher shows in the next menu.
    login.checked = env_.loginItem.enabled();
    login.checkable = true;
    items.push_back(login);
    items.push_back(separator());

    std::vector<MenuItem> others;
    for (const auto& app : otherApps()) {
        const std::string title = app.name + " — " + text::localized(app.description);
        MenuItem o = item(title, Command::openOtherApp);
        // The page travels in the item; perform builds the address from it and needs no list of
        // its own.
        o.represented = app.page;
        others.push_back(o);
    }
    items.push_back(submenuItem("ほかのアプリ", std::move(others)));
    MenuItem version;  // its text is looked up already
    version.title = versionLine(env_.version, env_.build);
    version.action = Command::none;
    version.enabled = false;
    items.push_back(version);
    items.push_back(item("アップデートの確認・ほかのアプリはこちら", Command::openHomePage));
    if (includeQuit) {
        items.push_back(separator());
        items.push_back(item("Tilora を終了", Command::quit, {"q", true}));
    }
    return menu;
}

// Takes the item rather than just its command, since a corner or another application is told apart
// only by the represented string.
void MenuCommands::perform(const MenuItem& chosen) {
    auto& store = env_.store;
    switch (chosen.action) {
    case Command::showLauncher: env_.host.showLauncher(); break;
    case Command::hideLauncher:
    case Command::hideApplication: env_.host.hideLauncher(); break;
    case Command::quit: env_.host.quit(); break;
    case Command::reloadApps: store.reload(); break;
    case Command::unhideApps: store.unhideApps(); break;
    case Command::resetLayout:
        // The layout is lost for good, so it is reset only after the first button was chosen;
        // closing or cancelling must give another number.
        if (env_.host.runAlert(resetAlert()) == 0) store.resetLayout();
        break;
    case Command::chooseHotCorner: {
        bool known = false;
        for (const auto& corner : corners()) known = known || chosen.represented == corner.raw;
        // Only a name from corners() may reach the settings, and nothing is stored when no one
        // listens for the choice.
        if (!known || !hotCornerChosen) break;
        // The member goes first, then the stored setting, then the listener, which thus finds both
        // up to date.
        corner_ = chosen.represented;
        prefs::writeHotCorner(env_.defaults, corner_);
        hotCornerChosen(corner_);
        break;
    }
    case Command::setUpShortcut: {
        // Asked again because the state may have changed between building the menu and choosing
        // from it.
        if (!shortcutOffer || !shortcutOffer->possible()) break;
        if (env_.host.runAlert(shortcutAlert(shortcutOffer->holder())) != 0) {
            // Any answer but the first is passed on as a refusal, not merely ignored.
            shortcutOffer->decline();
            break;
        }
        const ShortcutOffer::Outcome outcome = shortcutOffer->accept();
        // The outcome is told whether or not anything changed, as information or as a warning; the
        // listener hears only of a real change.
        env_.host.runAlert({outcome.summary, outcome.body, {text::localized("OK")},
                            outcome.changed ? Alert::Kind::information : Alert::Kind::warning});
        if (outcome.changed && shortcutGiven) shortcutGiven();
        break;
    }
    case Command::toggleFavoriteBadge: store.toggleFavoriteBadge(); break;
    case Command::toggleDockIcon: {
        // Remembered before the switch, as the last step depends on which way it went.
        const bool wasShown = dockIconShown_;
        env_.defaults.setBool(prefs::showInDock, !wasShown);
        dockIconShown_ = !wasShown;
        env_.host.applyDockIcon(dockIconShown_);
        // Turning the icon on must not leave the application in front.
        if (!wasShown && !env_.host.launcherFullyShown()) env_.host.hideApplication();
        break;
    }
    case Command::toggleLoginItem:
        // setEnabled returns a text only on failure. On success nothing is stored here, as
        // buildMenu asks the login item itself.
        if (auto error = env_.loginItem.setEnabled(!env_.loginItem.enabled())) env_.host.showError(*error);
        break;
    case Command::openOtherApp: {
        if (chosen.represented.empty()) break;
        const std::string url = otherAppAddress(chosen.represented);
        // Checked after the address is put together, so a page holding a space or control
        // character is dropped without a word.
        if (validAddress(url)) env_.workspace.openURL(url);
        break;
    }
    case Command::openHomePage:
        if (validAddress(homePageAddress())) env_.workspace.openURL(homePageAddress());
        break;
    // Reached by rows without a command, and by the about and editing commands of the main menu,
    // which are not carried out here.
    default: break;
    }
}

}  // namespace menus
