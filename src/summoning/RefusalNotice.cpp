/*
 * Decides whether, when and how a refused shortcut is told. refused() drops a refusal after an
 * accepted offer or for a remembered reason, keeps it while the launcher is shown, and otherwise
 * hands it to tell(). launcherHidden() delivers the kept one, and keyHeld() forgets both the kept
 * refusal and the remembered reason.
 */
#include "summoning/RefusalNotice.h"

#include "model/Preferences.h"
#include "platform/Defaults.h"
#include "platform/SystemLog.h"
#include "formats/base/Text.h"
#include "summoning/ShortcutOffer.h"

RefusalNotice::RefusalNotice(Defaults& defaults, SystemLog& log, std::function<bool()> launcherShown,
                             std::string advice)
    : defaults_(defaults), log_(log), launcherShown_(std::move(launcherShown)), advice_(std::move(advice)) {}

const std::string& RefusalNotice::rememberedKey() { return prefs::shortcutRefusalTold; }

// The offer is not owned and must outlive this object and any question still open, whose "no"
// calls it.
void RefusalNotice::offerDesktopShortcut(ShortcutOffer* offer, std::function<void()> accept) {
    offer_ = offer;
    accept_ = std::move(accept);
}

void RefusalNotice::refused(const HotKey::Refusal& refusal) {
    if (offer_ && offer_->given()) return;
    // Told already, at this start or an earlier one: the same words again
    // at every login would only be noise.
    if (defaults_.stringForKey(rememberedKey()) == refusal.reason) return;
    if (launcherShown_ && launcherShown_()) {
        // Not remembered as told yet. A newer refusal replaces the kept one, so only the last is
        // told.
        kept_ = refusal;
        return;
    }
    tell(refusal);
}

void RefusalNotice::keyHeld() {
    kept_.reset();
    // An empty string stands for nothing told; the settings are written only when there is a
    // reason to clear.
    if (defaults_.stringForKey(rememberedKey()).value_or("").empty()) return;
    defaults_.setObject(rememberedKey(), std::string());
}

void RefusalNotice::launcherHidden() {
    if (!kept_) return;
    const HotKey::Refusal refusal = *kept_;
    // Emptied before telling, so the same refusal cannot be delivered twice.
    kept_.reset();
    tell(refusal);
}

void RefusalNotice::tell(const HotKey::Refusal& refusal) {
    defaults_.setObject(rememberedKey(), refusal.reason);
    if (offer_ && offer_->worthAsking()) {
        const std::string holder = offer_->holder();
        // The callback captures the offer instead of this, so answering does not depend on the
        // notice still existing.
        ShortcutOffer* offer = offer_;
        log_.ask(holder.empty() ? text::localized("Alt+Space でランチャーを呼び出せません")
                                : text::filledIn(text::localized("Alt+Space は %1 が使っています"), holder),
                 text::localized("デスクトップのキーボード設定を変えて、Alt+Space を Tilora に割り当てられます。"
                                 "変えてよければ「Alt+Space を Tilora に割り当てる」を選んでください"
                                 " (タスクトレイのメニューの「ショートカットを設定…」からもできます)。"
                                 "設定は、そう選んだときだけ変えます。"),
                 {text::localized("Alt+Space を Tilora に割り当てる"), text::localized("割り当てない"), accept_,
                  [offer] { offer->decline(); }});
        return;
    }
    log_.notify(text::localized("Alt+Space でランチャーを呼び出せません"),
                text::filledIn(text::localized("理由: %1。"), text::localized(refusal.reason)) +
                    text::localized(advice_.c_str()));
}
