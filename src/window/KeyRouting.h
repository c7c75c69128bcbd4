#pragma once
// The way of a key press on the launcher's window: who is offered it, in
// this order. The first that takes it ends its way; a key none takes goes on
// to the focused control (normally the search field).
//   summoning  the summoning key: it hides the launcher and is never typed
//   menuKeys   the main menu's key equivalents, its edit commands among them
//              (they act on the focused text field)
//   ring       the keyboard's focus ring and the top bar's buttons
//              (KeyboardFocus: Tab, the grid's keys, the Menu key)
//   store      the store's keys (handleKeyDown: pages, the search
//              highlight, Return, Escape)
#include <array>
#include <functional>
#include <optional>

class QKeyEvent;

enum class KeyTaker { summoning, menuKeys, ring, store };
inline constexpr std::array<KeyTaker, 4> keyOrder{KeyTaker::summoning, KeyTaker::menuKeys, KeyTaker::ring,
                                                  KeyTaker::store};

struct KeyTakers {
    using Take = std::function<bool(const QKeyEvent&)>;
    Take summoning, menuKeys, ring, store;  // each true when it took the key; unset takes nothing
    const Take& of(KeyTaker taker) const;
};

// Offers the key to each taker in keyOrder; the one that took it, if any.
std::optional<KeyTaker> offerKey(const QKeyEvent& event, const KeyTakers& takers);
