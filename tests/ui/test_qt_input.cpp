// Qt key and wheel events as the store sees them: key codes, scroll phases,
// delta units and signs, checked on the fields and on the pages they turn.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QWheelEvent>
#include <string>
#include <vector>

#include "StoreSeed.h"
#include "TestSupport.h"
#include "window/QtInput.h"

using namespace testing_support;

namespace {

// Builds Qt key and wheel events by hand and checks what the qtinput translation makes of them,
// first field by field and then through a store. The table tests pass each event to toKeyEvent or
// toScrollEvent and compare the result. The last test sends wheel events through Pages, which
// translates each one, hands it to handleScrollWheel and moves the scheduler on, so a wrong sign
// or unit ends on a wrong page. Every case there gets a new Pages, so no page or half-finished
// gesture carries over from the case before.
QKeyEvent press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    return QKeyEvent(QEvent::KeyPress, key, mods);
}

// The order here is angle, then pixels; the QWheelEvent constructor takes pixels first. Angles are
// in Qt's eighths of a degree, so 120 is one ordinary notch.
QWheelEvent wheel(QPoint angle, QPoint pixels = {}, Qt::ScrollPhase phase = Qt::NoScrollPhase,
                  bool inverted = false) {
    return QWheelEvent(QPointF(10, 10), QPointF(10, 10), pixels, angle, Qt::NoButton, Qt::NoModifier, phase,
                       inverted);
}

}  // namespace

TEST(QtInput, KeysTheStoreHandlesGetTheirCodes) {
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        int code;
    };
    // Keypad, Control and Shift come along on three rows, and the expected code stays that of the
    // bare key.
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, keycode::returnKey},
        {Qt::Key_Enter, Qt::KeypadModifier, keycode::enter},
        {Qt::Key_Escape, Qt::NoModifier, keycode::escape},
        {Qt::Key_Left, Qt::NoModifier, keycode::left},
        {Qt::Key_Right, Qt::ControlModifier, keycode::right},  // Command-Right turns a page like Right
        {Qt::Key_Down, Qt::NoModifier, keycode::down},
        {Qt::Key_Up, Qt::ShiftModifier, keycode::up},
    };
    for (const auto& c : cases) {
        const auto e = press(c.key, c.mods);
        const auto out = qtinput::toKeyEvent(e);
        // Stops here on an empty result, because the next line reads through the optional.
        ASSERT_TRUE(out.has_value()) << c.key;
        EXPECT_EQ(out->keyCode, c.code) << c.key;
    }
}

TEST(QtInput, OtherKeysAndNonPressesGoOnUntouched) {
    for (int key : {Qt::Key_A, Qt::Key_Space, Qt::Key_Tab, Qt::Key_Backspace, Qt::Key_PageDown, Qt::Key_Home})
        EXPECT_FALSE(qtinput::toKeyEvent(press(key)).has_value()) << key;
    // A release or a shortcut probe of Escape must not count as a second key-down.
    EXPECT_FALSE(qtinput::toKeyEvent(QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier)).has_value());
    EXPECT_FALSE(
        qtinput::toKeyEvent(QKeyEvent(QEvent::ShortcutOverride, Qt::Key_Escape, Qt::NoModifier)).has_value());
}

TEST(QtInput, ScrollPhasesDeltasAndInversion) {
    struct Case {
        const char* what;
        QPoint angle, pixels;
        Qt::ScrollPhase phase;
        bool inverted;
        // A gesture and its inertia are told apart by field: ScrollMomentum leaves the phase at
        // none and sets only the momentum, while begin, update and end set only the phase.
        unsigned expPhase, expMomentum;
        // The unit depends on the phase. Without one it is lines: angle / 120, so 15 gives 0.125,
        // or pixels / 10 when there is no angle, so -30 gives -3. With one it is points: the
        // pixels as they are, or ten per notch when there are none, so -120 gives -10.
        double dx, dy;
    };
    const Case cases[] = {
        {"wheel notch down, in lines", {0, -120}, {}, Qt::NoScrollPhase, false, scrollphase::none,
         scrollphase::none, 0, -1},
        {"horizontal wheel notch", {120, 0}, {}, Qt::NoScrollPhase, false, scrollphase::none, scrollphase::none, 1,
         0},
        {"high-resolution wheel step", {0, 15}, {}, Qt::NoScrollPhase, true, scrollphase::none, scrollphase::none, 0,
         0.125},
        // A phase-less wheel that also reports pixels (macOS does) is still measured in lines.
        {"wheel with pixels too", {0, -120}, {0, -20}, Qt::NoScrollPhase, false, scrollphase::none,
         scrollphase::none, 0, -1},
        {"pixels only, no phase", {}, {0, -30}, Qt::NoScrollPhase, false, scrollphase::none, scrollphase::none, 0,
         -3},
        {"touchpad begins", {0, 0}, {0, 0}, Qt::ScrollBegin, true, scrollphase::began, scrollphase::none, 0, 0},
        {"touchpad moves, in points", {50, 4}, {25, 2}, Qt::ScrollUpdate, true, scrollphase::changed,
         scrollphase::none, 25, 2},
        {"gesture without pixels", {-120, 0}, {}, Qt::ScrollUpdate, false, scrollphase::changed, scrollphase::none,
         -10, 0},
        {"fingers lift", {}, {}, Qt::ScrollEnd, false, scrollphase::ended, scrollphase::none, 0, 0},
        {"inertia", {60, 0}, {30, 0}, Qt::ScrollMomentum, false, scrollphase::none, scrollphase::changed, 30, 0},
    };
    for (const auto& c : cases) {
        const auto e = wheel(c.angle, c.pixels, c.phase, c.inverted);
        const ScrollEvent s = qtinput::toScrollEvent(e);
        EXPECT_EQ(s.phase, c.expPhase) << c.what;
        EXPECT_EQ(s.momentumPhase, c.expMomentum) << c.what;
        EXPECT_DOUBLE_EQ(s.deltaX, c.dx) << c.what;
        EXPECT_DOUBLE_EQ(s.deltaY, c.dy) << c.what;
        // Inversion is only passed along. It does not flip the deltas: the inverted step of 15
        // still gives +0.125.
        EXPECT_EQ(s.inverted, c.inverted) << c.what;
    }
}

namespace {
// Four pages of applications; events go through the translation into the store.
struct Pages : StoreFixture {
    LauncherStore& s = make();
    Pages() {
        std::unordered_map<std::string, AppInfo> table;
        std::vector<LaunchItem> list;
        // With more pages after page 1, a swipe that turned two would end on page 2 and not be
        // stopped at the last page.
        for (int i = 0; i < 140; ++i) {
            const std::string name = "App" + std::to_string(i);
            const std::string path = "/Applications/" + name + ".app";
            table.emplace(path, AppInfo::make(path, name, name, std::nullopt, std::nullopt));
            list.push_back(LaunchItem::app(path));
        }
        store_seed::install(*this, std::move(table));
        store_seed::items(s, std::move(list));
    }
    void send(const QWheelEvent& e) {
        s.handleScrollWheel(qtinput::toScrollEvent(e));
        // Spaces the events of a case out in the scheduler's time: the seven steps of the full
        // swipe span 0.35.
        scheduler.advance(0.05);
    }
};
}  // namespace

TEST(QtInput, WheelAndSwipesTurnPagesTheRightWay) {
    struct Step {
        QPoint angle, pixels;
        Qt::ScrollPhase phase;
        bool inverted;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        // Counted from 0, where a new store starts; going back from there stays at 0.
        int page;
    };
    // The three slow steps add up to -75, less than one notch of 120. The light swipe moves 30
    // points in all and turns nothing, the full one 160 and turns one page; the 200 points of
    // inertia after it must not turn another.
    const Case cases[] = {
        {"one notch down turns to the next page", {{{0, -120}, {}, Qt::NoScrollPhase, false}}, 1},
        {"one notch right turns to the next page", {{{-120, 0}, {}, Qt::NoScrollPhase, false}}, 1},
        {"a notch down on an inverted wheel goes back", {{{0, -120}, {}, Qt::NoScrollPhase, true}}, 0},
        {"slow touchpad steps without phases turn nothing",
         {{{0, -20}, {}, Qt::NoScrollPhase, false},
          {{0, -30}, {}, Qt::NoScrollPhase, false},
          {{0, -25}, {}, Qt::NoScrollPhase, false}},
         0},
        {"a light swipe turns nothing",
         {{{}, {}, Qt::ScrollBegin, true},
          {{-30, 0}, {-15, 0}, Qt::ScrollUpdate, true},
          {{-30, 0}, {-15, 0}, Qt::ScrollUpdate, true},
          {{}, {}, Qt::ScrollEnd, true}},
         0},
        {"a full swipe turns one page, its inertia none",
         {{{}, {}, Qt::ScrollBegin, true},
          {{-60, 0}, {-30, 0}, Qt::ScrollUpdate, true},
          {{-60, 0}, {-30, 0}, Qt::ScrollUpdate, true},
          {{-200, 0}, {-100, 0}, Qt::ScrollUpdate, true},
          {{}, {}, Qt::ScrollEnd, true},
          {{-200, 0}, {-100, 0}, Qt::ScrollMomentum, true},
          {{-200, 0}, {-100, 0}, Qt::ScrollMomentum, true}},
         1},
    };
    for (const auto& c : cases) {
        Pages f;
        for (const auto& step : c.steps) f.send(wheel(step.angle, step.pixels, step.phase, step.inverted));
        EXPECT_EQ(f.s.page(), c.page) << c.what;
    }
}
