#include "window/QtInput.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace qtinput {

std::optional<KeyEvent> toKeyEvent(const QKeyEvent& event) {
    if (event.type() != QEvent::KeyPress) return std::nullopt;
    switch (event.key()) {
    case Qt::Key_Return: return KeyEvent{keycode::returnKey};
    case Qt::Key_Enter: return KeyEvent{keycode::enter};
    case Qt::Key_Escape: return KeyEvent{keycode::escape};
    case Qt::Key_Left: return KeyEvent{keycode::left};
    case Qt::Key_Right: return KeyEvent{keycode::right};
    case Qt::Key_Down: return KeyEvent{keycode::down};
    case Qt::Key_Up: return KeyEvent{keycode::up};
    default: return std::nullopt;
    }
}

// Phases. The store reads a phase of none as a conventional wheel and anything
// else as a two-finger gesture, and ignores every event with a momentum phase.
//   NoScrollPhase   phase none,    momentum none     (mouse wheel; X11 touchpads)
//   ScrollBegin     phase began,   momentum none
//   ScrollUpdate    phase changed, momentum none
//   ScrollEnd       phase ended,   momentum none
//   ScrollMomentum  phase none,    momentum changed  (inertia after the fingers lift)
// Qt sends one ScrollEnd both for the lift of the fingers and for the end of the
// momentum, and a single event cannot tell which. Both become the gesture's end:
// its delta is zero in practice, and after a page turn the store ignores the rest
// of the gesture anyway.
//
// Deltas. A wheel (phase none) is measured in lines, as the Mac reports a wheel
// without precise deltas: one notch is 1 line, above the store's 0.3 threshold,
// so every notch can turn a page, while the small steps of a high-resolution wheel
// or an X11 touchpad (a few eighths of a notch each) turn nothing until they come
// in faster. A gesture is measured in points from Qt's pixel delta, against the
// store's 40-point threshold.
ScrollEvent toScrollEvent(const QWheelEvent& event) {
    ScrollEvent out;
    out.inverted = event.inverted();

    switch (event.phase()) {
    case Qt::NoScrollPhase: break;
    case Qt::ScrollBegin: out.phase = scrollphase::began; break;
    case Qt::ScrollUpdate: out.phase = scrollphase::changed; break;
    case Qt::ScrollEnd: out.phase = scrollphase::ended; break;
    case Qt::ScrollMomentum: out.momentumPhase = scrollphase::changed; break;
    }

    const QPoint angle = event.angleDelta();
    const QPoint pixels = event.pixelDelta();
    const bool gesture = out.phase != scrollphase::none || out.momentumPhase != scrollphase::none;
    double x = 0, y = 0;
    if (gesture && !pixels.isNull()) {
        x = pixels.x();
        y = pixels.y();
    } else if (!angle.isNull()) {
        const double scale = gesture ? pointsPerLine / angleUnitsPerLine : 1.0 / angleUnitsPerLine;
        x = angle.x() * scale;
        y = angle.y() * scale;
    } else if (!pixels.isNull()) {
        x = pixels.x() / pointsPerLine;
        y = pixels.y() / pointsPerLine;
    }
    out.deltaX = x;
    out.deltaY = y;
    return out;
}

}  // namespace qtinput
