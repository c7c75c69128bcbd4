#pragma once
// Animation curves and the change notification of the store: observers
// are told before every assignment to a published field, together with the
// curve of the animation transaction in force.
#include <functional>
#include <map>
#include <optional>
#include <utility>

struct Animation {
    enum class Kind { easeOut, spring };
    Kind kind = Kind::easeOut;
    double duration = 0;         // ease-out
    double response = 0;         // spring
    double dampingFraction = 0;  // spring
    double blendDuration = 0;    // spring

    static Animation easeOut(double duration) { return {Kind::easeOut, duration, 0, 0, 0}; }
    static Animation spring(double response, double dampingFraction, double blendDuration = 0) {
        return {Kind::spring, 0, response, dampingFraction, blendDuration};
    }
    bool operator==(const Animation&) const = default;
};

// The one curve of every page change.
inline const Animation pageFlipAnimation = Animation::spring(0.38, 0.9, 0);

// The named curves of the store's animated changes.
namespace curves {
inline const Animation mergeHighlight = Animation::easeOut(0.15);
inline const Animation gapHighlight = Animation::easeOut(0.12);
inline const Animation reorderSpring = Animation::spring(0.3, 0.82, 0);
// Drops, opening, dissolving, gaps and favourites.
inline const Animation dropSpring = Animation::spring(0.3, 0.85, 0);
inline const Animation folderClose = Animation::easeOut(0.18);
inline const Animation selectionToggle = Animation::easeOut(0.12);
inline const Animation selectionClear = Animation::easeOut(0.15);
}  // namespace curves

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
