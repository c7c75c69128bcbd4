#pragma once
// The life of a showing, from the summons to the panel leaving the screen:
//
//   hidden -> presenting -> appearing -> shown -> hiding -> hidden
//
// The one place that writes the store's `visible`, owns the appearance step
// (one turn after the panel is up, or at its first expose) and the end of the
// 0.18 s fade, and decides what a show, a hide, a toggle or a loss of focus
// does in each state. Plain code on the store's scheduler: everything it asks
// of the window comes through a ShowingPanel.
#include <cstdint>

#include "platform/Scheduler.h"

class LauncherStore;

// The window's side of a showing (the window controller).
class ShowingPanel {
public:
    virtual ~ShowingPanel() = default;
    // Runs a showing up to the panel's activation: the screen under the
    // pointer, the store prepared, the panel covering that screen in front,
    // the launcher's events and Dock timer running. False, with nothing
    // done, when there is no screen.
    virtual bool present() = 0;
    // `visible` has just become true: the views start their appearance now.
    virtual void appeared() = 0;
    // A hide has begun: events and the Dock timer no longer reach the launcher.
    virtual void stopListening() = 0;
    // The fade is over: the panel leaves the screen.
    virtual void takeOff() = 0;
    // Whether one of the application's windows holds the focus.
    virtual bool applicationActive() const = 0;
};

class ShowingLife {
public:
    enum class State {
        hidden,      // panel off screen, not visible
        presenting,  // the panel is being put up (inside present())
        appearing,   // panel on screen, the appearance step still to come
        shown,       // panel on screen, visible
        hiding,      // visible no more, the panel stays for the fade
    };
    // The views' fade out; the panel leaves the screen when it has run.
    static constexpr double fadeSeconds = 0.18;
    // How long the application must stay inactive, with no showing since,
    // for a report of its deactivation to hide the launcher. X11 reports it
    // a moment after the panel lost the focus, so the report of a hide can
    // arrive just after the next show.
    static constexpr double deactivationSettleSeconds = 0.15;

    ShowingLife(LauncherStore& store, ShowingPanel& panel);
    ~ShowingLife();
    ShowingLife(const ShowingLife&) = delete;
    ShowingLife& operator=(const ShowingLife&) = delete;

    State state() const { return state_; }
    // On screen and visible: what a toggle hides.
    bool fullyShown() const { return state_ == State::shown; }
    // How many showings have put the panel up.
    std::uint64_t showings() const { return showings_; }

    // Shows the launcher on the screen under the pointer; while shown, moves
    // it there and prepares the store again. A hide still fading out ends
    // here, its store part done at once.
    void show();
    // Starts closing the launcher; the panel leaves 0.18 s later. Nothing
    // when hidden; a hide already fading keeps its end.
    void hide();
    // Hides the fully shown launcher, else shows it.
    void toggle();
    // The panel's window was exposed: a pending appearance comes now, so
    // that its first paint shows the grid.
    void exposed();
    // The panel lost the keyboard focus: the shown launcher hides.
    void panelLostFocus();
    // The application was reported inactive: hides when it still is a
    // moment later and no showing came since.
    void applicationDeactivated();

private:
    void appear();
    void endHide();
    void cancel(TaskHandle& task);

    LauncherStore& store_;
    ShowingPanel& panel_;
    State state_ = State::hidden;
    std::uint64_t showings_ = 0;
    bool hideWhilePresenting_ = false;
    TaskHandle appearing_;    // the posted appearance step
    TaskHandle fading_;       // the end of the fade
    TaskHandle deactivated_;  // the check of a deactivation report
};

const char* toString(ShowingLife::State state);
