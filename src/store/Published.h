#pragma once
// The store's change notification: observers are told before every
// assignment to a published field, together with the curve of the animation
// transaction in force.
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "store/Animation.h"

enum class StoreField {
    items, apps, hidden, favorites, favoritesOnly, showFavoriteBadge, sortOrder, page, query, selection,
    openFolderID, dragging, selected, dragGroup, mergeTarget, gapHover, visible, focusTick, metrics,
};

class ChangeAnnouncer {
public:
    using Observer = std::function<void(StoreField field, const std::optional<Animation>& transaction)>;

    int addObserver(Observer observer);
    void removeObserver(int token);

    // Runs body with curve as the transaction in force (nested calls restore the outer one).
    void withAnimation(const std::optional<Animation>& curve, const std::function<void()>& body);
    const std::optional<Animation>& transaction() const { return transaction_; }

    void announce(StoreField field);

private:
    std::map<int, Observer> observers_;
    int nextToken_ = 1;
    std::optional<Animation> transaction_;
};

// A field whose every assignment, also of an equal value, is announced
// first. didSet runs after the assignment with the old value.
template <class T>
class Published {
public:
    using DidSet = std::function<void(const T& old)>;

    Published(ChangeAnnouncer& announcer, StoreField field, T initial, DidSet didSet = {})
        : announcer_(announcer), field_(field), value_(std::move(initial)), didSet_(std::move(didSet)) {}
    Published(const Published&) = delete;

    Published& operator=(T value) {
        announcer_.announce(field_);
        if (didSet_) {
            T old = std::exchange(value_, std::move(value));
            didSet_(old);
        } else {
            value_ = std::move(value);
        }
        return *this;
    }
    Published& operator=(const Published& other) { return *this = T(other.value_); }

    const T& get() const { return value_; }
    // The value to change in place without announcing it: only for data no
    // view shows (what a search alone reads, filled in after the fact).
    T& unannounced() { return value_; }
    const T& operator()() const { return value_; }
    operator const T&() const { return value_; }
    const T* operator->() const { return &value_; }
    const T& operator*() const { return value_; }

    friend bool operator==(const Published& a, const T& b) { return a.value_ == b; }

private:
    ChangeAnnouncer& announcer_;
    StoreField field_;
    T value_;
    DidSet didSet_;
};
