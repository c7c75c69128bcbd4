// A showing's life: what a show, a hide, a toggle, a loss of focus, an
// expose and a deactivation report do in each state, and when its scheduled
// steps (the appearance, the end of the fade, the check of a report) run,
// over a fake panel and the manual clock.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "TestSupport.h"
#include "summoning/ShowingLife.h"

using namespace testing_support;
using State = ShowingLife::State;

namespace {

struct FakePanel : ShowingPanel {
    bool screen = true;  // present() finds a screen
    bool active = true;  // the application holds the focus
    bool onScreen = false;
    bool listening = false;
    int presents = 0;
    int appearances = 0;
    int takeOffs = 0;
    // Run inside the next present(), while the panel is being put up.
    std::function<void()> duringPresent;

    bool present() override {
        ++presents;
        if (!screen) return false;
        onScreen = true;
        listening = true;
        if (auto during = std::exchange(duringPresent, nullptr)) during();
        return true;
    }
    void appeared() override { ++appearances; }
    void stopListening() override { listening = false; }
    void takeOff() override {
        onScreen = false;
        ++takeOffs;
    }
    bool applicationActive() const override { return active; }
};

struct Life {
    StoreFixture f;
    FakePanel panel;
    LauncherStore& store = f.make();
    ShowingLife life{store, panel};

    // Brings the machine to a state the way a person does. Presenting is
    // reached from hidden, by an event that comes inside the panel's present().
    void reach(State state) {
        switch (state) {
        case State::hidden:
        case State::presenting: break;
        case State::appearing: life.show(); break;
        case State::shown:
            life.show();
            f.scheduler.runPending();
            break;
        case State::hiding:
            life.show();
            f.scheduler.runPending();
            life.hide();
            break;
        }
        ASSERT_EQ(life.state(), state == State::presenting ? State::hidden : state);
    }
    // What a hide's end clears: a typed query stands for it.
    bool preparedForHide() const { return store.query().empty(); }
};

enum class Event { show, showWithoutScreen, hide, toggle, panelLostFocus, exposed, deactivated, deactivatedButActive };

const char* toString(Event e) {
    switch (e) {
    case Event::show: return "show";
    case Event::showWithoutScreen: return "show, no screen";
    case Event::hide: return "hide";
    case Event::toggle: return "toggle";
    case Event::panelLostFocus: return "panel lost focus";
    case Event::exposed: return "exposed";
    case Event::deactivated: return "deactivated";
    case Event::deactivatedButActive: return "deactivated, active again";
    }
    return "?";
}

void send(Life& l, Event e) {
    switch (e) {
    case Event::show: l.life.show(); break;
    case Event::showWithoutScreen:
        l.panel.screen = false;
        l.life.show();
        break;
    case Event::hide: l.life.hide(); break;
    case Event::toggle: l.life.toggle(); break;
    case Event::panelLostFocus: l.life.panelLostFocus(); break;
    case Event::exposed: l.life.exposed(); break;
    case Event::deactivated:
        l.panel.active = false;
        l.life.applicationDeactivated();
        break;
    case Event::deactivatedButActive: l.life.applicationDeactivated(); break;
    }
}

}  // namespace

// Each row: a state, an event arriving in it; the state, `visible`, the
// panel and the store at once, then the state once every step has run (1 s later).
TEST(ShowingLife, EveryEventInEveryState) {
    const struct Row {
        State from;
        Event event;
        State now;
        bool visible;
        bool onScreen;
        bool listening;
        int presents;  // present() calls the event made
        bool prepared;  // the store was prepared for a hide (at once)
        State later;
        bool laterOnScreen;
    } rows[] = {
        // from hidden
        {State::hidden, Event::show, State::appearing, false, true, true, 1, false, State::shown, true},
        {State::hidden, Event::showWithoutScreen, State::hidden, false, false, false, 1, false, State::hidden, false},
        {State::hidden, Event::hide, State::hidden, false, false, false, 0, false, State::hidden, false},
        {State::hidden, Event::toggle, State::appearing, false, true, true, 1, false, State::shown, true},
        {State::hidden, Event::panelLostFocus, State::hidden, false, false, false, 0, false, State::hidden, false},
        {State::hidden, Event::exposed, State::hidden, false, false, false, 0, false, State::hidden, false},
        {State::hidden, Event::deactivated, State::hidden, false, false, false, 0, false, State::hidden, false},
        // from presenting (the event comes inside the panel's present(), a show from hidden)
        {State::presenting, Event::show, State::appearing, false, true, true, 1, false, State::shown, true},
        {State::presenting, Event::hide, State::hiding, false, true, false, 1, false, State::hidden, false},
        {State::presenting, Event::toggle, State::appearing, false, true, true, 1, false, State::shown, true},
        {State::presenting, Event::panelLostFocus, State::appearing, false, true, true, 1, false, State::shown, true},
        {State::presenting, Event::exposed, State::appearing, false, true, true, 1, false, State::shown, true},
        // a report made while the panel is put up is not stale: the application was left
        {State::presenting, Event::deactivated, State::appearing, false, true, true, 1, false, State::hidden, false},
        // from appearing
        {State::appearing, Event::show, State::appearing, false, true, true, 1, false, State::shown, true},
        {State::appearing, Event::showWithoutScreen, State::appearing, false, true, true, 1, false, State::shown, true},
        {State::appearing, Event::hide, State::hiding, false, true, false, 0, false, State::hidden, false},
        {State::appearing, Event::toggle, State::appearing, false, true, true, 1, false, State::shown, true},
        {State::appearing, Event::panelLostFocus, State::appearing, false, true, true, 0, false, State::shown, true},
        {State::appearing, Event::exposed, State::shown, true, true, true, 0, false, State::shown, true},
        {State::appearing, Event::deactivated, State::appearing, false, true, true, 0, false, State::hidden, false},
        {State::appearing, Event::deactivatedButActive, State::appearing, false, true, true, 0, false, State::shown, true},
        // from shown
        {State::shown, Event::show, State::shown, true, true, true, 1, false, State::shown, true},
        {State::shown, Event::showWithoutScreen, State::shown, true, true, true, 1, false, State::shown, true},
        {State::shown, Event::hide, State::hiding, false, true, false, 0, false, State::hidden, false},
        {State::shown, Event::toggle, State::hiding, false, true, false, 0, false, State::hidden, false},
        {State::shown, Event::panelLostFocus, State::hiding, false, true, false, 0, false, State::hidden, false},
        {State::shown, Event::exposed, State::shown, true, true, true, 0, false, State::shown, true},
        {State::shown, Event::deactivated, State::shown, true, true, true, 0, false, State::hidden, false},
        {State::shown, Event::deactivatedButActive, State::shown, true, true, true, 0, false, State::shown, true},
        // from hiding: a show ends the fade, doing its store part at once
        {State::hiding, Event::show, State::appearing, false, true, true, 1, true, State::shown, true},
        {State::hiding, Event::showWithoutScreen, State::hidden, false, false, false, 1, true, State::hidden, false},
        {State::hiding, Event::hide, State::hiding, false, true, false, 0, false, State::hidden, false},
        {State::hiding, Event::toggle, State::appearing, false, true, true, 1, true, State::shown, true},
        {State::hiding, Event::panelLostFocus, State::hiding, false, true, false, 0, false, State::hidden, false},
        {State::hiding, Event::exposed, State::hiding, false, true, false, 0, false, State::hidden, false},
        {State::hiding, Event::deactivated, State::hiding, false, true, false, 0, false, State::hidden, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("from ") + toString(row.from) + ", " + toString(row.event));
        Life l;
        l.reach(row.from);
        l.store.setQuery("typed");
        const int presentsBefore = l.panel.presents;
        if (row.from == State::presenting) {
            l.panel.duringPresent = [&] {
                EXPECT_EQ(l.life.state(), State::presenting);
                send(l, row.event);
            };
            l.life.show();
        } else {
            send(l, row.event);
        }
        EXPECT_EQ(l.life.state(), row.now);
        EXPECT_EQ(l.store.visible(), row.visible);
        EXPECT_EQ(l.panel.onScreen, row.onScreen);
        EXPECT_EQ(l.panel.listening, row.listening);
        EXPECT_EQ(l.panel.presents - presentsBefore, row.presents);
        EXPECT_EQ(l.preparedForHide(), row.prepared);
        EXPECT_EQ(l.life.fullyShown(), row.now == State::shown);

        l.f.scheduler.advance(1);
        EXPECT_EQ(l.life.state(), row.later) << "1 s later";
        EXPECT_EQ(l.store.visible(), row.later == State::shown) << "1 s later";
        EXPECT_EQ(l.panel.onScreen, row.laterOnScreen) << "1 s later";
        // A showing that ends hidden went through a hide's end; one that ends shown appeared once.
        if (row.later == State::hidden && row.from != State::hidden)
            EXPECT_TRUE(l.preparedForHide()) << "the hide's end prepared the store";
        if (row.later == State::shown) EXPECT_GE(l.panel.appearances, 1);
        EXPECT_EQ(l.f.scheduler.pendingCount(), 0u) << "nothing left scheduled";
    }
}

// The steps' times: the appearance one turn after the panel is up, the panel
// gone 0.18 s after the first hide, and a deactivation report that counts
// only when it still holds 0.15 s later with no showing since.
TEST(ShowingLife, WhenTheScheduledStepsRun) {
    {
        SCOPED_TRACE("the appearance comes on the next turn");
        Life l;
        l.life.show();
        EXPECT_FALSE(l.store.visible());
        EXPECT_EQ(l.panel.appearances, 0);
        l.f.scheduler.runPending();
        EXPECT_TRUE(l.store.visible());
        EXPECT_EQ(l.panel.appearances, 1);
        // An expose after the appearance does not make it again.
        l.life.exposed();
        EXPECT_EQ(l.panel.appearances, 1);
    }
    {
        SCOPED_TRACE("a second hide during the fade keeps the first one's end");
        Life l;
        l.reach(State::shown);
        l.store.setQuery("typed");
        l.life.hide();
        l.f.scheduler.advance(0.1);
        l.life.hide();
        l.f.scheduler.advance(0.07);
        EXPECT_TRUE(l.panel.onScreen) << "the panel stays for the 0.18 s fade";
        EXPECT_FALSE(l.preparedForHide());
        l.f.scheduler.advance(0.01);
        EXPECT_FALSE(l.panel.onScreen);
        EXPECT_EQ(l.panel.takeOffs, 1);
        EXPECT_TRUE(l.preparedForHide());
        EXPECT_EQ(l.life.state(), State::hidden);
    }
    {
        SCOPED_TRACE("a show when the fade's end is already due is not undone by it");
        Life l;
        l.reach(State::shown);
        l.f.scheduler.after(ShowingLife::fadeSeconds, [&] { l.life.show(); });
        l.life.hide();
        l.f.scheduler.advance(0.5);
        EXPECT_EQ(l.life.state(), State::shown);
        EXPECT_TRUE(l.panel.onScreen);
        EXPECT_EQ(l.panel.takeOffs, 0) << "the panel never left the screen";
    }
    {
        SCOPED_TRACE("a report, then a showing within its wait: stale");
        Life l;
        l.reach(State::shown);
        l.panel.active = false;
        l.life.applicationDeactivated();
        l.f.scheduler.advance(0.1);
        l.life.show();
        l.f.scheduler.advance(1);
        EXPECT_EQ(l.life.state(), State::shown);
    }
    {
        SCOPED_TRACE("a report hides once it has stood 0.15 s, and each report waits afresh");
        Life l;
        l.reach(State::shown);
        l.panel.active = false;
        l.life.applicationDeactivated();
        l.f.scheduler.advance(0.1);
        l.life.applicationDeactivated();
        l.f.scheduler.advance(0.14);
        EXPECT_EQ(l.life.state(), State::shown);
        l.f.scheduler.advance(0.01);
        EXPECT_EQ(l.life.state(), State::hiding);
    }
    {
        SCOPED_TRACE("the machine gone, nothing it scheduled runs");
        StoreFixture f;
        FakePanel panel;
        LauncherStore& store = f.make();
        {
            ShowingLife life{store, panel};
            life.show();
            f.scheduler.runPending();
            life.hide();
            life.applicationDeactivated();
        }
        EXPECT_EQ(f.scheduler.pendingCount(), 0u);
        f.scheduler.advance(1);
        EXPECT_TRUE(panel.onScreen) << "no end of the fade ran";
    }
}
