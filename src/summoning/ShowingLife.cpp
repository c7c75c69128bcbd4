#include "summoning/ShowingLife.h"

#include <utility>

#include "store/LauncherStore.h"

ShowingLife::ShowingLife(LauncherStore& store, ShowingPanel& panel) : store_(store), panel_(panel) {}

ShowingLife::~ShowingLife() {
    cancel(appearing_);
    cancel(fading_);
    cancel(deactivated_);
}

void ShowingLife::cancel(TaskHandle& task) {
    if (task) task->cancel();
    task = nullptr;
}

void ShowingLife::show() {
    // A show while the panel is being put up is that showing.
    if (state_ == State::presenting) return;
    const State before = std::exchange(state_, State::presenting);
    // A hide still fading ends here, and its end must not take this showing's
    // panel away. What that end does for the store is done now: every
    // showing starts with an empty field and the pages.
    if (before == State::hiding) {
        cancel(fading_);
        store_.prepareForHide();
    }
    // A deactivation reported before this showing is stale: the showing activates the application.
    cancel(deactivated_);
    hideWhilePresenting_ = false;
    if (!panel_.present()) {
        // No screen: nothing changed, but a fade that was running ends now.
        state_ = before;
        if (before == State::hiding) {
            state_ = State::hidden;
            panel_.takeOff();
        }
        return;
    }
    ++showings_;
    cancel(appearing_);
    if (before == State::shown) {
        // Already visible: moved and prepared again, nothing to appear.
        state_ = State::shown;
    } else {
        // The appearance step runs on the next turn, or at the panel's first
        // expose if that comes sooner (its paint would otherwise show no grid).
        state_ = State::appearing;
        appearing_ = store_.scheduler().post([this] { appear(); });
    }
    if (std::exchange(hideWhilePresenting_, false)) hide();
}

void ShowingLife::appear() {
    if (state_ != State::appearing) return;
    cancel(appearing_);
    state_ = State::shown;
    store_.setVisible(true);
    panel_.appeared();
}

void ShowingLife::exposed() {
    if (state_ == State::appearing) appear();
}

void ShowingLife::hide() {
    switch (state_) {
    case State::hidden:
    case State::hiding: return;  // nothing to hide; a fade keeps its own end
    case State::presenting:
        // Done once the panel is up: the hide wins over the showing.
        hideWhilePresenting_ = true;
        return;
    case State::appearing:
    case State::shown: break;
    }
    cancel(appearing_);
    state_ = State::hiding;
    store_.setVisible(false);
    panel_.stopListening();
    fading_ = store_.scheduler().after(fadeSeconds, [this] { endHide(); });
}

void ShowingLife::endHide() {
    if (state_ != State::hiding) return;
    fading_ = nullptr;
    state_ = State::hidden;
    panel_.takeOff();
    store_.prepareForHide();
}

void ShowingLife::toggle() {
    if (fullyShown())
        hide();
    else
        show();
}

void ShowingLife::panelLostFocus() {
    if (state_ == State::shown) hide();
}

void ShowingLife::applicationDeactivated() {
    // Each report waits afresh; a showing in the meantime cancels the wait.
    cancel(deactivated_);
    deactivated_ = store_.scheduler().after(deactivationSettleSeconds, [this] {
        deactivated_ = nullptr;
        if (!panel_.applicationActive()) hide();
    });
}

const char* toString(ShowingLife::State state) {
    switch (state) {
    case ShowingLife::State::hidden: return "hidden";
    case ShowingLife::State::presenting: return "presenting";
    case ShowingLife::State::appearing: return "appearing";
    case ShowingLife::State::shown: return "shown";
    case ShowingLife::State::hiding: return "hiding";
    }
    return "?";
}
