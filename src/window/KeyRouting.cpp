/*
 * Offers a key press to the takers in keyOrder and stops at the first that accepts it.
 */
#include "window/KeyRouting.h"

const KeyTakers::Take& KeyTakers::of(KeyTaker taker) const {
    switch (taker) {
    case KeyTaker::summoning: return summoning;
    case KeyTaker::menuKeys: return menuKeys;
    case KeyTaker::ring: return ring;
    case KeyTaker::store: return store;
    }
    return store;
}

std::optional<KeyTaker> offerKey(const QKeyEvent& event, const KeyTakers& takers) {
    // An unset taker is skipped before the call, because calling an empty std::function throws.
    for (KeyTaker taker : keyOrder)
        if (const auto& take = takers.of(taker); take && take(event)) return taker;
    return std::nullopt;
}
