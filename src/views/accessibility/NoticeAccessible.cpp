/*
 * Gives a grid notice its spoken text and, where a hint is a button, a press action. The item's
 * type decides: a BottomHint supplies its own text, and another item gets the fixed favourites
 * message.
 */
#include "views/accessibility/NoticeAccessible.h"

#include "store/LauncherStore.h"
#include "views/PageNotices.h"
#include "views/accessibility/AccessibleScene.h"

namespace a11y {

QString NoticeAccessible::name() const {
    if (auto* hint = dynamic_cast<BottomHint*>(item())) return hint->text;
    return localizedQ("お気に入りはまだありません") + QStringLiteral(" ") +
           localizedQ("アプリを右クリック(またはメニューキー / Shift+F10)して「お気に入りに追加」を選んでください");
}

QStringList NoticeAccessible::actions() const {
    auto* hint = dynamic_cast<BottomHint*>(item());
    return hint && hint->isButton ? QStringList{pressAction()} : QStringList{};
}

// The name needs no check here, since doAction() lets through only what actions() lists.
void NoticeAccessible::act(const QString&) { store().showCustomOrder(); }

}  // namespace a11y
