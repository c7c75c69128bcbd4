/*
 * Remembers in the settings how the user answered the offer of Alt+Space, and changes the
 * desktop's binding on a yes. Any stored answer stops further asking, but only "given" makes
 * given() true. Without a desktop_ nothing is asked or changed.
 */
#include "summoning/ShortcutOffer.h"

#include "model/Preferences.h"
#include "platform/Defaults.h"
#include "formats/base/Text.h"

namespace {
const std::string declinedAnswer = "declined", givenAnswer = "given", usersOwnAnswer = "usersOwn";
}

ShortcutOffer::ShortcutOffer(Defaults& defaults, std::unique_ptr<DesktopShortcut> desktop)
    : defaults_(defaults), desktop_(std::move(desktop)) {}

const std::string& ShortcutOffer::rememberedKey() { return prefs::shortcutOfferAnswer; }

bool ShortcutOffer::given() const { return defaults_.stringForKey(rememberedKey()) == givenAnswer; }

bool ShortcutOffer::worthAsking() {
    if (!desktop_) return false;
    if (!defaults_.stringForKey(rememberedKey()).value_or("").empty()) return false;
    if (desktop_->startsTilora()) {
        // This query also writes: a shortcut that already starts Tilora is stored as an answer,
        // which ends the asking.
        defaults_.setObject(rememberedKey(), usersOwnAnswer);
        return false;
    }
    return true;
}

std::string ShortcutOffer::holder() { return desktop_ ? desktop_->holder() : std::string(); }

ShortcutOffer::Outcome ShortcutOffer::accept() {
    Outcome outcome;
    if (!desktop_) return outcome;
    const DesktopShortcut::Change change = desktop_->giveAltSpace();
    // A failed change leaves the stored answer alone, so the offer can be made again.
    if (!change.done) {
        outcome.summary = text::localized("ショートカットを設定できませんでした");
        outcome.body = change.error;
        return outcome;
    }
    defaults_.setObject(rememberedKey(), givenAnswer);
    outcome.changed = true;
    outcome.summary = text::localized("Alt+Space で Tilora を表示・非表示できるようにしました");
    outcome.body = change.changed + "\n" + change.undo;
    return outcome;
}

void ShortcutOffer::decline() {
    // A late "no" to an open question must not undo a yes given elsewhere.
    if (!given()) defaults_.setObject(rememberedKey(), declinedAnswer);
}

void ShortcutOffer::reviewGiven() {
    // When the binding no longer starts Tilora, the yes becomes a no: given() stops silencing
    // refusals, yet the question is not asked again.
    if (given() && desktop_ && !desktop_->startsTilora()) defaults_.setObject(rememberedKey(), declinedAnswer);
}
