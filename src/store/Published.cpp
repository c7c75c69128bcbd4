/*
 * Keeps the observers by token and hands each one the field about to change, with the curve that
 * withAnimation has put in force.
 */
#include "store/Published.h"

#include <vector>

int ChangeAnnouncer::addObserver(Observer observer) {
    // Tokens only count up, so the map tells observers in order of registration.
    int token = nextToken_++;
    observers_.emplace(token, std::move(observer));
    return token;
}

void ChangeAnnouncer::removeObserver(int token) { observers_.erase(token); }

void ChangeAnnouncer::withAnimation(const std::optional<Animation>& curve, const std::function<void()>& body) {
    std::optional<Animation> outer = std::exchange(transaction_, curve);
    body();
    transaction_ = outer;
}

void ChangeAnnouncer::announce(StoreField field) {
    if (observers_.empty()) return;
    // Observers may add or remove observers while being told.
    std::vector<Observer> current;
    current.reserve(observers_.size());
    for (const auto& [token, o] : observers_) current.push_back(o);
    for (const auto& o : current) o(field, transaction_);
}
