#include "summoning/RefusalNotice.h"

#include "model/Preferences.h"
#include "platform/Defaults.h"
#include "platform/SystemLog.h"
#include "formats/base/Text.h"

RefusalNotice::RefusalNotice(Defaults& defaults, SystemLog& log, std::function<bool()> launcherShown,
                             std::string advice)
    : defaults_(defaults), log_(log), launcherShown_(std::move(launcherShown)), advice_(std::move(advice)) {}

const std::string& RefusalNotice::rememberedKey() { return prefs::shortcutRefusalTold; }

void RefusalNotice::refused(const HotKey::Refusal& refusal) {
    // Told already, at this start or an earlier one: the same words again
    // at every login would only be noise.
    if (defaults_.stringForKey(rememberedKey()) == refusal.reason) return;
    if (launcherShown_ && launcherShown_()) {
        kept_ = refusal;
        return;
    }
    tell(refusal);
}

void RefusalNotice::keyHeld() {
    kept_.reset();
    if (defaults_.stringForKey(rememberedKey()).value_or("").empty()) return;
    defaults_.setObject(rememberedKey(), std::string());
}

void RefusalNotice::launcherHidden() {
    if (!kept_) return;
    const HotKey::Refusal refusal = *kept_;
    kept_.reset();
    tell(refusal);
}

void RefusalNotice::tell(const HotKey::Refusal& refusal) {
    defaults_.setObject(rememberedKey(), refusal.reason);
    log_.notify(text::localized("Alt+Space でランチャーを呼び出せません"),
                text::filledIn(text::localized("理由: %1。"), text::localized(refusal.reason)) +
                    text::localized(advice_.c_str()));
}
